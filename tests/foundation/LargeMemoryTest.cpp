// The heap reserve: the heap grows in large steps while many small blocks are
// appended, and the blocks taken from it are plain usable memory; a large
// block faulted in on the lease's workers keeps its bytes.

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LargeMemory.h"
#include "foundation/WorkerLease.h"
#include "support/Leases.h"

namespace {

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

// Work of unknown total keeps free space at the top as it goes.
TEST(HeapReserve, KeepsFreeSpaceAtTheTopWhileBlocksAreTaken) {
    KeepLargeBlocksForReuse();
    constexpr std::size_t kBytes = 16 << 20;
    HeapReserve headroom(kBytes);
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

// A large block's pages are faulted in by the lease's workers, no more at
// once than it allows, and the block stays plain zeroed memory.
TEST(FaultInOnHugePages, ABlockIsFaultedInWithinTheLease) {
    constexpr std::size_t kBytes = std::size_t{72} << 20;
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const test::LeaseOf lease(way.threads, way.cores);
        std::vector<char> block(kBytes);
        ResetThreadsAtWorkPeak();
        FaultInOnHugePages(block.data(), block.size());
        EXPECT_LE(ThreadsAtWorkPeak(), way.most);
        EXPECT_GE(ThreadsAtWorkPeak(), 1) << "the pages were faulted in outside the lease";
        EXPECT_EQ(std::count(block.begin(), block.end(), 0), static_cast<std::ptrdiff_t>(kBytes));
    }
}

// A block that several threads fault in at once keeps what was written in
// it before, to its last byte, and takes what is written after.
TEST(FaultInOnHugePages, ABlockFaultedInOnSeveralThreadsKeepsItsBytes) {
    constexpr std::size_t kBytes = (96 << 20) + 12345, kStride = 4096;
    const std::unique_ptr<char[]> block(new char[kBytes]);
    const auto byteAt = [](std::size_t at, int round) { return static_cast<char>((at / kStride + round) % 251); };
    for (std::size_t at = 0; at < kBytes; at += kStride) block[at] = byteAt(at, 0);
    block[kBytes - 1] = 'z';
    FaultInOnHugePages(block.get(), kBytes);
    std::size_t kept = 0;
    for (std::size_t at = 0; at < kBytes; at += kStride) kept += block[at] == byteAt(at, 0);
    EXPECT_EQ(kept, (kBytes + kStride - 1) / kStride);
    EXPECT_EQ(block[kBytes - 1], 'z');
    for (std::size_t at = 0; at < kBytes; at += kStride) block[at] = byteAt(at, 1);
    EXPECT_EQ(block[kBytes - kBytes % kStride], byteAt(kBytes - kBytes % kStride, 1));
}

}  // namespace
