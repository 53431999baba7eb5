#include "foundation/LargeMemory.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

#include "foundation/HugePages.h"

namespace korvi {

namespace {

// Blocks below this size come from the reusable heap instead of their own mapping.
constexpr int kOwnMappingFrom = 256 << 20;
// Free memory at the top of the heap beyond this much goes back to the system.
constexpr int kReturnAbove = 512 << 20;

}  // namespace

void KeepLargeBlocksForReuse() {
    mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom);
    mallopt(M_TRIM_THRESHOLD, kReturnAbove);
}

HeapHeadroom::~HeapHeadroom() {
    if (filler_.joinable()) filler_.join();
}

void HeapHeadroom::keep() {
    if (unavailable_ || mallinfo2().keepcost >= bytes_) return;
    // The block comes from the top and goes back to it when freed: the top
    // then spans it, with the advice in place.
    const std::size_t grown = 2 * bytes_;
    void* block = std::malloc(grown);
    if (!block) return;
    AskForHugePages(block, grown);
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    std::free(block);
    // A block of its own mapping went back to the system: nothing to keep.
    unavailable_ = mallinfo2().keepcost < bytes_;
    if (unavailable_) return;
    if (filler_.joinable()) filler_.join();
    // Faulting in never changes what free memory holds; should the heap
    // shrink meanwhile, the kernel just refuses the rest.
    filler_ = std::thread([start, grown] {
        constexpr std::uintptr_t kPage = 4096;
        const std::uintptr_t first = (start + kPage - 1) & ~(kPage - 1);
        madvise(reinterpret_cast<void*>(first), start + grown - first, MADV_POPULATE_WRITE);
    });
}

}  // namespace korvi
