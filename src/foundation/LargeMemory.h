#pragma once

#include <atomic>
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

// Asks for huge pages on the whole pages of a block of 64 MB or more and
// faults them in at once, on every core, so that filling a fresh block of
// hundreds of megabytes does not take one page fault per 4 KB. Smaller blocks
// are left as they are. Harmless where the system offers neither.
void FaultInOnHugePages(void* data, std::size_t bytes);

// A reader that is about to keep about `bytes` in many small blocks (the
// records of a large file) holds one of these meanwhile: the heap grows by
// that much in one step, faulted in on huge pages, and freeing inside the
// scope hands none of it back. Does nothing unless KeepLargeBlocksForReuse
// was called, or when the thread's blocks do not come from the main heap.
class HeapReserve {
public:
    explicit HeapReserve(std::size_t bytes);
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

private:
    bool active_ = false;
    std::atomic<bool> stopFaulting_{false};
    std::thread faulting_;
};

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
