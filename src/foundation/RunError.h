#pragma once
// A run-time error: the program's one error type. Numbers follow the classic
// run-time error numbering (53 file not found, 11 division by zero, ...), so
// that the error dispatcher can pick its box by number.

#include <exception>
#include <string>
#include <utility>

namespace korvi {

// The error numbers the program raises itself.
namespace errnum {
inline constexpr int UserDefined = 1;       // raised by PropagateError
inline constexpr int InvalidCall = 5;       // invalid procedure call or argument
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileMode = 54;
inline constexpr int FileAlreadyOpen = 55;
inline constexpr int DeviceIOError = 57;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int InvalidUseOfNull = 94;
inline constexpr int DialogCancelled = 32755;
}  // namespace errnum

class RunError : public std::exception {
public:
    RunError(int number, std::string source, std::string description);

    const char* what() const noexcept override { return description_.c_str(); }
    int number() const noexcept { return number_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }

    // Handlers extend the chains as the error travels outwards.
    void appendSource(const std::string& text) { source_ += text; }
    void appendDescription(const std::string& text) { description_ += text; }

    // What the user can act on: the file, the line and the text that failed.
    // The error box shows it below its own text, so that the box keeps its
    // number and title yet says where to look.
    const std::string& context() const noexcept { return context_; }
    RunError& setContext(std::string context) {
        context_ = std::move(context);
        return *this;
    }

private:
    int number_;
    std::string source_;
    std::string description_;
    std::string context_;
};

// The standard text of a run-time error number ("File not found" for 53);
// a generic text for numbers without one.
std::string StandardErrorText(int number);

// Throws a RunError with the standard text of its number as description.
[[noreturn]] void RaiseError(int number, const std::string& source = "KORVI");

}  // namespace korvi
