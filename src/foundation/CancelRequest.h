#pragma once
// The Stop of long runs. Long loops poll between their steps; once the user
// has pressed Stop beside the progress bar (or Esc) the run leaves with the
// cancel error, 32755 "Cancel was selected.", which the command guard passes
// on without a box. A loop polls before a step changes anything the user
// owns, so a stopped run leaves the user's data as it was.
//
//     for (int k = 0; k < n; ++k) {
//         ThrowIfCancelled("FitAllPairs");
//         ...one step...
//     }

#include <cstddef>
#include <exception>
#include <functional>

namespace korvi {

// Whether the user has asked the running work to stop. The Stop belongs to
// the Host's progress, whichever bar the loop draws on.
bool CancelRequested();

// Leaves the run with the cancel error when the user has asked to stop.
void ThrowIfCancelled(const char* source);

// Whether the error is the cancel error: code that turns errors into messages
// of its own lets this one travel on to the guard of the command.
bool IsCancel(const std::exception& error);

// A pass over a long text asks whether to stop once for every 64 KiB it
// moves on, so that a text of ordinary size never asks: a tree file of a
// million tips takes seconds to read.
class TextStopPoll {
public:
    static constexpr std::size_t kBytes = std::size_t{1} << 16;
    explicit TextStopPoll(const char* source, std::size_t from = 0) : source_(source), next_(from + kBytes) {}
    // Leaves with the cancel error when the pass has reached `position`,
    // 64 KiB past its last poll, and the user has asked to stop.
    void at(std::size_t position) {
        if (position < next_) return;
        next_ = position + kBytes;
        ThrowIfCancelled(source_);
    }

private:
    const char* source_;
    std::size_t next_;
};

// Runs `work`: true when it ran to its end, false when it left through the
// cancel error. Every other error travels on.
bool RunUnlessCancelled(const std::function<void()>& work);

}  // namespace korvi
