#include "foundation/LargeMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/HugePages.h"
#include "foundation/WorkerLease.h"

namespace korvi {

namespace {

// Blocks below this size come from the reusable heap instead of their own mapping.
constexpr int kOwnMappingFrom = 256 << 20;
// Free memory at the top of the heap beyond this much goes back to the system.
constexpr int kReturnAbove = 512 << 20;
// The C library's own growth step of the heap beyond a request.
constexpr int kDefaultTopPad = 128 << 10;
constexpr std::uintptr_t kHugePage = 2 << 20;
// How far beyond the top of the heap the block that makes it grow reaches
// (well below kOwnMappingFrom, so that it comes from the heap).
constexpr std::size_t kProbeBeyondTop = 64 << 20;
// Preparing memory pays only when it saves many faults.
constexpr std::size_t kWorthReserving = 64 << 20;

bool keepsLargeBlocks = false;

}  // namespace

void KeepLargeBlocksForReuse() {
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kReturnAbove);
    keepsLargeBlocks = true;
}

namespace {

// The whole huge pages of the block, asked for as huge pages; empty when the
// block is too small to pay for the extra mapping that the advice splits off
// the heap.
std::pair<char*, std::size_t> AdviseHugePages(void* data, std::size_t bytes) {
    if (bytes < kWorthReserving) return {nullptr, 0};
    // A hint: without it the pages still come, one fault per 4 KB.
    AskForHugePages(data, bytes);
    return WholeHugePages(data, bytes);
}

// Faults the pages in, a step at a time, until `stop` is set.
void FaultIn(char* start, std::size_t bytes, const std::atomic<bool>& stop) {
    constexpr std::size_t kStep = 32 << 20;
    for (std::size_t done = 0; done < bytes && !stop; done += kStep)
        madvise(start + done, std::min(kStep, bytes - done), MADV_POPULATE_WRITE);
}

}  // namespace

void FaultInOnHugePages(void* data, std::size_t bytes) {
    const auto [start, length] = AdviseHugePages(data, bytes);
    if (length == 0) return;
    // The faulting thread clears each fresh page: the work is shared out.
    const std::size_t pages = length / kHugePage;
    const auto parts = std::min(static_cast<std::size_t>(LeasedThreads()), pages);
    const std::atomic<bool> never{false};
    const auto first = start;  // not every compiler lets a lambda take a structured binding
    RunParts(parts, [&](std::size_t part, bool) {
        const std::size_t from = pages * part / parts * kHugePage, to = pages * (part + 1) / parts * kHugePage;
        FaultIn(first + from, to - from, never);
    });
}

HeapReserve::HeapReserve(std::size_t bytes) : bytes_(bytes) {
    if (!keepsLargeBlocks) return;
    active_ = true;
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    const std::size_t topFree = mallinfo2().keepcost;
    if (bytes >= kWorthReserving && topFree < bytes) grow(bytes - topFree);
}

HeapReserve::~HeapReserve() {
    // Work that ends early (a bad file) does not wait for the rest.
    stopFaulting_ = true;
    if (faulting_.joinable()) faulting_.join();
    if (keepsLargeBlocks) mallopt(M_TRIM_THRESHOLD, kReturnAbove);
}

void HeapReserve::keep() {
    if (active_ && mallinfo2().keepcost < bytes_) grow(2 * bytes_);
}

void HeapReserve::grow(std::size_t bytes) {
    const std::size_t topFree = mallinfo2().keepcost;
    const std::size_t step = std::min<std::size_t>(bytes, INT_MAX - kHugePage);
    char* const before = static_cast<char*>(sbrk(0));
    // A block too big for the top of the heap makes the heap grow, and the
    // padding makes it grow by the whole step at once. The block is tens of
    // megabytes beyond the top, or the whole step: a smaller one may be
    // served from a freed block lower in the heap, which leaves the heap as
    // it was. Freeing the block while the trim threshold stands keeps the
    // grown heap.
    const std::size_t beyondTop = std::min<std::size_t>(step, kProbeBeyondTop);
    mallopt(M_TOP_PAD, static_cast<int>(step - beyondTop));
    // (volatile: a block freed unused may otherwise be dropped by the compiler)
    void* volatile probe = malloc(topFree + beyondTop);
    free(probe);
    mallopt(M_TOP_PAD, kDefaultTopPad);
    // A thread whose blocks come from a heap of its own leaves the break as it was.
    char* const after = static_cast<char*>(sbrk(0));
    if (after <= before) {
        active_ = false;
        return;
    }
    // The work fills the heap from its start while the rest is faulted in,
    // when the lease has a core for it; else the work faults its pages in.
    const auto [start, length] = AdviseHugePages(before, static_cast<std::size_t>(after - before));
    if (faulting_.joinable()) faulting_.join();
    if (LeasedThreads() < 2) return;
    try {
        faulting_ = std::thread(FaultIn, start, length, std::cref(stopFaulting_));
    } catch (const std::system_error&) {
        // No thread to spare: the work faults its pages in as it goes.
    }
}

}  // namespace korvi
