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

// Work that will keep many small blocks (the records of a large file, the
// pieces cut from a hundred thousand records) faults the heap in page by page
// as it grows, and each fresh page is cleared on the spot. Such work holds one
// of these meanwhile: the heap's free top is grown to `bytes` in one step, on
// huge pages that a second thread faults in ahead of the work, and freeing
// inside the scope hands none of it back. Work whose total is not known
// asks for less and calls keep() now and then: whenever less than `bytes` is
// left free, the top grows by twice as much. Does nothing unless
// KeepLargeBlocksForReuse was called, or when the thread's blocks do not come
// from the main heap.
class HeapReserve {
public:
    explicit HeapReserve(std::size_t bytes);
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

    void keep();

private:
    void grow(std::size_t bytes);

    std::size_t bytes_;
    bool active_ = false;
    std::atomic<bool> stopFaulting_{false};
    std::thread faulting_;
};

}  // namespace korvi
