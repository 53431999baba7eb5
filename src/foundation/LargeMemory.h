#pragma once

#include <cstddef>
#include <thread>

namespace korvi {

// Analyses allocate and free arrays of tens of megabytes again and again (a
// chart's points, a matrix, a file's text). By default the C library hands
// each such block back to the system when it is freed, and the next one is
// faulted in page by page again, which on virtual machines costs more than
// the work done on the data. Called once at start-up, this keeps freed large
// blocks in the process for reuse (up to a bounded amount).
void KeepLargeBlocksForReuse();

// Work that appends many small blocks (a hundred thousand sequences) faults
// the heap in page by page as it grows, and each fresh page is cleared on the
// spot. Told now and then during such work, this keeps at least `bytes` free
// at the heap's top (growing it by twice as much when short), asks for huge
// pages there and has a second thread fault them in ahead of the work. Works
// after KeepLargeBlocksForReuse (with `bytes` below its own-mapping size);
// harmless otherwise.
class HeapHeadroom {
public:
    explicit HeapHeadroom(std::size_t bytes) : bytes_(bytes) {}
    HeapHeadroom(const HeapHeadroom&) = delete;
    HeapHeadroom& operator=(const HeapHeadroom&) = delete;
    ~HeapHeadroom();
    void keep();

private:
    std::size_t bytes_;
    bool unavailable_ = false;
    std::thread filler_;
};

}  // namespace korvi
