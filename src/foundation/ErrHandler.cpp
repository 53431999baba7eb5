#include "foundation/ErrHandler.h"

#include <new>
#include <stdexcept>

#include "foundation/Host.h"

namespace korvi {

namespace {
thread_local RunError* currentError = nullptr;
}

ErrorBox ErrorBoxFor(int number, const RunError* current) {
    // Placeholder until the full table of boxes lands.
    std::string text = "Error number: " + std::to_string(number);
    if (current) text += ", " + current->description();
    return {"Erorr!", text};
}

std::string StandardErrorText(int number) {
    return "Application-defined or object-defined error " + std::to_string(number);
}

ErrorAction HandleError(int number) {
    const ErrorBox box = ErrorBoxFor(number, currentError);
    const MsgResult pressed =
        host().messageBox({box.text, MsgButtons::AbortRetryIgnore, MsgIcon::Critical, box.title, 1});
    switch (pressed) {
        case MsgResult::Retry: return ErrorAction::Retry;
        case MsgResult::Ignore: return ErrorAction::Ignore;
        default: return ErrorAction::Abort;
    }
}

void PropagateError(const std::string& source, const std::string& description) {
    if (!currentError) throw RunError(errnum::UserDefined, source, description);
    currentError->appendSource(", " + source + "\r\n");
    currentError->appendDescription(", " + description + "\r\n");
}

RunError* CurrentError() { return currentError; }

ErrorScope::ErrorScope(RunError& error) : previous_(currentError) { currentError = &error; }

ErrorScope::~ErrorScope() { currentError = previous_; }

RunError ToRunError(std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const RunError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return RunError(errnum::OutOfMemory, "KORVI", StandardErrorText(errnum::OutOfMemory));
    } catch (const std::out_of_range& e) {
        return RunError(errnum::SubscriptOutOfRange, "KORVI", e.what());
    } catch (const std::overflow_error& e) {
        return RunError(errnum::Overflow, "KORVI", e.what());
    } catch (const std::invalid_argument& e) {
        return RunError(errnum::InvalidCall, "KORVI", e.what());
    } catch (const std::domain_error& e) {
        return RunError(errnum::InvalidCall, "KORVI", e.what());
    } catch (const std::exception& e) {
        return RunError(errnum::UserDefined, "KORVI", e.what());
    } catch (...) {
        return RunError(errnum::UserDefined, "KORVI", "Unknown error");
    }
}

StepResult GuardStep(const std::function<void()>& step, const GuardOptions& options) {
    for (;;) {
        ErrorAction action;
        try {
            step();
            return StepResult::Done;
        } catch (...) {
            RunError error = ToRunError(std::current_exception());
            ErrorScope scope(error);
            if (options.quietCancel && error.number() == errnum::DialogCancelled) return StepResult::Cancelled;
            if (options.onError) options.onError(error);
            action = HandleError(error.number());
        }
        if (action == ErrorAction::Ignore) return StepResult::Ignored;
        if (action == ErrorAction::Abort) return StepResult::Aborted;
    }
}

void GuardCommand(const std::function<void()>& handler) noexcept {
    try {
        GuardStep(handler);
    } catch (...) {
        // The box itself failed (no memory left to show it): nothing more can
        // be done safely, and the program must go on.
    }
}

}  // namespace korvi
