#pragma once
// Large buffers that are written once from end to end (report text, big
// matrices) pay for every 4 KB page on first touch; on machines where that
// touch is dear, 2 MB pages cut the count by 512.

#include <cstddef>
#include <utility>

namespace korvi {

// The whole 2 MB blocks inside [data, data + bytes): their start and length,
// or {nullptr, 0} when there is none.
std::pair<char*, std::size_t> WholeHugePages(void* data, std::size_t bytes) noexcept;

// Asks the kernel to back the whole 2 MB blocks inside [data, data + bytes)
// with huge pages. Only a hint: nothing happens where the kernel says no.
void AskForHugePages(void* data, std::size_t bytes) noexcept;

}  // namespace korvi
