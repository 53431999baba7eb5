#pragma once
// The error numbers, their standard texts and the calls that raise them.
// Most code only ever raises, so it includes this small header; code that
// catches or extends a RunError includes foundation/RunError.h (or reads a
// caught error through foundation/CatchError.h).

#include <string>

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

// The standard text of a run-time error number ("File not found" for 53);
// a generic text for numbers without one.
std::string StandardErrorText(int number);

// Throws a RunError with the standard text of its number as description.
[[noreturn]] void RaiseError(int number, const std::string& source = "KORVI");

// Throws a RunError with this description: an unexpected error (a state the
// user cannot cause, a program's output that cannot be read, a file the
// system would not read or write), shown in the Abort/Retry/Ignore box of its
// number with the description, where Retry runs the failed step again. A
// sentence that refuses the user's input is raised with Refuse instead.
[[noreturn]] void RaiseError(int number, const std::string& source, const std::string& description);

// Throws a RunError with this description and the context the error box
// shows below it (the file, the line or the text that failed).
[[noreturn]] void RaiseError(int number, const std::string& source, const std::string& description,
                             const std::string& context);

// Throws a refusal: the user's input or request cannot be used, and this
// sentence says why (what was wrong, where, what to do). The dispatcher shows
// it in a plain box without Retry, since the same input would be refused
// again.
[[noreturn]] void Refuse(int number, const std::string& source, const std::string& description);

// A refusal with the context its box shows below the sentence (the file, the
// line or the value that was refused).
[[noreturn]] void Refuse(int number, const std::string& source, const std::string& description,
                         const std::string& context);

}  // namespace korvi
