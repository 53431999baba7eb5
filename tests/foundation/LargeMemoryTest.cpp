#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/LargeMemory.h"

using namespace korvi;

// The heap grows once, when the reserve is taken: making the blocks and
// freeing some of them (and the growing list's old arrays) inside it leave
// the program break where it is.
TEST(HeapReserve, TheHeapGrowsOnceForTheReservedBlocks) {
    KeepLargeBlocksForReuse();
    constexpr std::size_t kBlock = 10000, kCount = 10000;
    const HeapReserve reserve(kBlock * kCount + (16 << 20));
    const void* const grown = sbrk(0);
    std::vector<std::string> blocks;
    for (std::size_t i = 0; i < kCount; ++i) {
        blocks.emplace_back(kBlock, static_cast<char>('A' + i % 26));
        if (i % 1000 == 999) blocks.resize(blocks.size() - 500);
    }
    EXPECT_EQ(sbrk(0), grown);
    for (std::size_t i = 0; i < blocks.size(); i += 997) EXPECT_EQ(blocks[i], std::string(kBlock, blocks[i][0]));
}
