// The heap headroom: free space kept at the heap's top while many small
// blocks are appended, and the blocks taken from it are plain usable memory.

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "foundation/LargeMemory.h"

namespace {

TEST(HeapHeadroom, KeepsFreeSpaceAtTheTopWhileBlocksAreTaken) {
    korvi::KeepLargeBlocksForReuse();
    constexpr std::size_t kBytes = 16 << 20;
    korvi::HeapHeadroom headroom(kBytes);
    std::vector<std::string> pieces;
    for (int round = 0; round < 3; ++round) {
        headroom.keep();
        EXPECT_GE(mallinfo2().keepcost, kBytes) << round;
        // Enough small blocks to use up the headroom between two calls.
        for (int k = 0; k < 6000; ++k) pieces.emplace_back(3000, static_cast<char>('a' + round));
    }
    EXPECT_EQ(pieces.front(), std::string(3000, 'a'));
    EXPECT_EQ(pieces.back(), std::string(3000, 'c'));
}

}  // namespace
