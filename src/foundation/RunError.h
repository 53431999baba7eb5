#pragma once
// A run-time error: the program's one error type. Numbers follow the classic
// run-time error numbering (53 file not found, 11 division by zero, ...), so
// that the error dispatcher can pick its box by number.

#include <exception>
#include <string>
#include <utility>

#include "foundation/RaiseError.h"

namespace korvi {

class RunError : public std::exception {
public:
    RunError(int number, std::string source, std::string description);

    // A refusal carries a sentence of ours: why the input or the request
    // cannot be taken. The dispatcher shows it in a plain box; every other
    // error is unexpected and gets the Abort/Retry/Ignore box of its number.
    // Only the raise site knows which it is, so a refusal is made by Refuse
    // (or here) and never read from its text: RaiseError and PropagateError
    // always raise an unexpected error, whatever their description says.
    static RunError Refusal(int number, std::string source, std::string description);
    bool isRefusal() const noexcept { return refusal_; }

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
    bool refusal_ = false;
};

}  // namespace korvi
