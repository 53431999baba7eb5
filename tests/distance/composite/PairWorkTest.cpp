// The pairs of a composite fit cut into chunks: every item falls in exactly
// one chunk and the chunks' sums add up as one plain loop over the items
// adds them (the same bits, on one thread or three), at counts on both sides
// of a chunk's end and at random counts over several chunks.

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "distance/composite/PairWork.h"
#include "support/Leases.h"

namespace korvi::distance::composite {
namespace {

TEST(PairWork, ChunksCoverEveryItemOnceAndSumInTheOrderOfAPlainLoop) {
    std::mt19937 rng(1216);
    std::vector<double> values(2000);
    // Terms of very different sizes, so that another order of adding gives other bits.
    for (double& v : values) v = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng), static_cast<int>(rng() % 60) - 30);
    for (const std::int32_t threads : {1, 3}) {
        const test::LeaseOf lease(threads);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
            std::vector<std::size_t> counts{0, 1, chunk - 1, chunk, chunk + 1, 2 * chunk - 1, 2 * chunk, 2 * chunk + 1};
            for (int k = 0; k < 4; ++k) counts.push_back(rng() % (5 * chunk + 1));
            for (const std::size_t count : counts) {
                SCOPED_TRACE(std::to_string(count) + " items in chunks of " + std::to_string(chunk) + " on " +
                             std::to_string(threads) + " threads");
                std::vector<int> seen(count, 0);
                std::mutex guard;
                ForChunks(count, chunk, [&](std::size_t begin, std::size_t end) {
                    EXPECT_EQ(begin % chunk, 0u);
                    EXPECT_TRUE(end - begin == chunk || end == count) << begin << ".." << end;
                    const std::lock_guard<std::mutex> hold(guard);
                    for (std::size_t i = begin; i < end; ++i) ++seen[i];
                });
                EXPECT_EQ(seen, std::vector<int>(count, 1));

                // The plain loop: chunk by chunk, each chunk's sum added to the total in turn.
                double plain = 0.0;
                for (std::size_t begin = 0; begin < count; begin += chunk) {
                    double part = 0.0;
                    for (std::size_t i = begin; i < std::min(count, begin + chunk); ++i) part += values[i];
                    plain += part;
                }
                const double summed = SumChunks(count, chunk, [&](std::size_t begin, std::size_t end) {
                    double part = 0.0;
                    for (std::size_t i = begin; i < end; ++i) part += values[i];
                    return part;
                });
                EXPECT_EQ(summed, plain);
            }
        }
    }
}

}  // namespace
}  // namespace korvi::distance::composite
