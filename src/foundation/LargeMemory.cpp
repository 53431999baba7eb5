#include "foundation/LargeMemory.h"

#include <malloc.h>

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

}  // namespace korvi
