#pragma once
// Reading a RunError without its class: code that only needs to know whether
// a step failed, and with what number and text, includes this header instead
// of foundation/RunError.h, so that it is not rebuilt when the class changes.

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace korvi {

// What a caught RunError said.
struct CaughtError {
    int number = 0;
    std::string source;
    std::string description;
    std::string context;
    bool refusal = false;  // a sentence of ours (RunError::isRefusal)
};

class RunError;
// What the error says, as a CaughtError.
CaughtError Caught(const RunError& error);

// Raises the caught error again as it was: number, texts, context and kind.
[[noreturn]] void RaiseAgain(const CaughtError& error);

// Runs the step; the RunError it threw, or nothing when it ran through.
// Other exceptions pass on.
std::optional<CaughtError> CatchRunError(const std::function<void()>& step);

// Runs the step and tells whether it stopped on a RunError of one of these
// numbers; an error of any other number passes on unchanged.
bool StoppedOnError(std::initializer_list<int> numbers, const std::function<void()>& step);

}  // namespace korvi
