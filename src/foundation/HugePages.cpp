/*
 * Rounds a buffer inward to 2 MB boundaries and hands madvise that part alone.
 */
#include "foundation/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace korvi {

std::pair<char*, std::size_t> WholeHugePages(void* data, std::size_t bytes) noexcept {
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    // A buffer within one block puts last below first (3 MB to 3.5 MB gives 2 against 4), where
    // the unsigned difference would wrap.
    if (last <= first) return {nullptr, 0};
    return {reinterpret_cast<char*>(first), last - first};
}

void AskForHugePages(void* data, std::size_t bytes) noexcept {
    const auto [start, length] = WholeHugePages(data, bytes);
    if (length > 0) madvise(start, length, MADV_HUGEPAGE);
}

}  // namespace korvi
