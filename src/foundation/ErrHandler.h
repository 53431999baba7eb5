#pragma once
// The central error dispatcher: one box per error number with Abort, Retry and
// Ignore, the "current error" that handlers extend, and the guards that give
// every step and every command the same reaction to a failure.
//
// Usage in a procedure that handles its errors:
//
//     if (GuardStep([&] { text = ReadOneFile(path); }) == StepResult::Aborted)
//         return result;   // Abort leaves the procedure
//     // Done or Ignored: go on with the next step
//
// and at the top of every command handler or window event:
//
//     GuardCommand([&] { ...the handler's body... });

#include <exception>
#include <functional>
#include <string>

namespace korvi {

class RunError;

// The buttons of the error box, with the values callers test.
enum class ErrorAction : short { Abort = 3, Retry = 4, Ignore = 5 };

// Title and text of the box for an error number, followed by the current
// error's context when it has one. `current` supplies the
// description and source shown for error 1 (may be null); for other numbers
// a description the box does not already show (a platform message, a
// sentence of the raise site, or what handlers appended) follows the box's
// own text with the source, so that every unexpected error says what failed
// and where.
struct ErrorBox {
    std::string title;
    std::string text;
};
ErrorBox ErrorBoxFor(int number, const RunError* current);

// The plain box of a refusal: its sentence, then its context (the file, the
// line and the value it is about).
ErrorBox RefusalBoxFor(const RunError& refusal);

// Shows the Abort/Retry/Ignore box for the number through the Host (critical
// icon, Abort the default button) and returns the button pressed.
ErrorAction HandleError(int number);

// Outside a handler: throws error 1 with this source and description, an
// unexpected error whose box shows both (a refusal is raised with Refuse).
// Inside a handler: appends ", " + text + CR LF to the current error's source
// and description, and returns normally.
void PropagateError(const std::string& source, const std::string& description);

// The error being handled by the innermost handler, or null.
RunError* CurrentError();

// Marks a handler: while it lives, `error` is the current error.
class ErrorScope {
public:
    explicit ErrorScope(RunError& error);
    ~ErrorScope();
    ErrorScope(const ErrorScope&) = delete;
    ErrorScope& operator=(const ErrorScope&) = delete;

private:
    RunError* previous_;
};

// Turns whatever was thrown into a RunError: RunError as it is, bad_alloc 7,
// out_of_range 9, overflow_error 6, invalid_argument and domain_error 5, any
// other exception 1 with its message.
RunError ToRunError(std::exception_ptr thrown);

enum class StepResult { Done, Ignored, Aborted, Cancelled };

struct GuardOptions {
    // A cancelled file or folder dialog or a stopped run (32755) leaves
    // quietly with Cancelled instead of showing a box.
    bool quietCancel = false;
    // Runs inside the handler before the box, with the error current
    // (for example to PropagateError the procedure's own name).
    std::function<void(RunError&)> onError;
};

// Runs one step. On an unexpected error shows HandleError's box: Retry runs
// the step again, Ignore returns Ignored (go on after the step), Abort
// returns Aborted (leave the procedure). A refusal shows its sentence in a
// plain box with OK and returns Aborted: the same input would only be
// refused again.
StepResult GuardStep(const std::function<void()>& step, const GuardOptions& options = {});

// The outermost guard of a command handler or window event: nothing escapes
// it. Retry runs the handler again; Abort, Ignore and the OK of a refusal
// leave it. A cancel
// (32755: a run the user stopped) leaves it quietly.
void GuardCommand(const std::function<void()>& handler) noexcept;

}  // namespace korvi
