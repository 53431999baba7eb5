#include "support/SilentFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvi::test {

SilentFifo::SilentFifo(std::string path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    if (!made_) return;
    // Each open by a reader meets this writer's, which closes at once: the
    // reader reads the end of the data.
    writer_ = std::thread([this] {
        while (!ending_) {
            const int end = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            if (end < 0) return;
            ::close(end);
        }
    });
}

// A reader held open until the writer has ended lets its last open return,
// whether it was waiting already or comes to it after `ending_` was set.
SilentFifo::~SilentFifo() {
    if (!made_) return;
    ending_ = true;
    const int reader = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_.join();
    if (reader >= 0) ::close(reader);
}

}  // namespace korvi::test
