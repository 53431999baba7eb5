#pragma once
// A FIFO that no one writes to, for the tests of the roads that must refuse
// it before they open it: a reader's open of a FIFO waits for a writer, so a
// road that lost its refusal would hold its test for ever. Here a writer
// that writes nothing stands by, so that such an open returns, the FIFO
// reads as empty, and the test fails on the missing refusal instead.

#include <atomic>
#include <string>
#include <thread>

namespace korvi::test {

class SilentFifo {
public:
    // Makes the FIFO at `path`, which must not exist; a test asserts ok().
    explicit SilentFifo(std::string path);
    ~SilentFifo();
    SilentFifo(const SilentFifo&) = delete;
    SilentFifo& operator=(const SilentFifo&) = delete;

    bool ok() const { return made_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool made_ = false;
    std::atomic<bool> ending_{false};
    std::thread writer_;
};

}  // namespace korvi::test
