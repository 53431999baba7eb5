// The pruned closest-pair search of the clustering matrix against a plain
// scan of every live pair, on matrices of few distinct values (so that ties
// are everywhere) through merges, removals and compactions.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "tree/build/ClusterMatrix.h"

namespace korvi::tree {
namespace {

struct Pair {
    bool found = false;
    std::size_t a = 0, b = 0;
};

// Every live pair in scan order, the first strictly smallest one kept.
Pair PlainScan(const ClusterMatrix& dist, double h, const std::vector<double>& sums, double limit) {
    Pair best;
    double bestValue = limit;
    for (std::size_t b = 1; b < dist.rows(); ++b)
        for (std::size_t a = 0; a < b && dist.live(b); ++a) {
            if (!dist.live(a)) continue;
            const double q = h * dist.get(a, b) - sums[a] - sums[b];
            if (q < bestValue) best = {true, a, b}, bestValue = q;
        }
    return best;
}

TEST(ClusterMatrix, PrunedSearchFindsThePairOfThePlainScan) {
    std::mt19937_64 rng(7);
    // Rows are scanned in blocks of 16: sizes on both sides of a block's end.
    for (const int n : {5, 15, 16, 17, 32, 33, 40, 150}) {
        std::uniform_int_distribution<int> small(0, 4);
        std::vector<std::string> names;
        std::vector<double> cells;
        for (int k = 0; k < n; ++k) names.push_back("t" + std::to_string(k));
        for (std::size_t k = 0; k < numeric::PairCount(n); ++k) cells.push_back(small(rng));
        std::vector<int> order(n);
        for (int k = 0; k < n; ++k) order[k] = k;
        ClusterMatrix dist(numeric::DistMatrix(names, cells), order);

        std::vector<double> sums(n);
        for (int live = n; live > 2; --live) {
            // Sums of few values make ties; spread ones make close calls.
            std::uniform_real_distribution<double> spread(0.0, 12.0);
            for (double& s : sums) s = live % 2 ? small(rng) * 3.0 : spread(rng);
            const double h = live - 2;
            const Pair expected = PlainScan(dist, h, sums, 1e42);
            Pair got;
            got.found = dist.closestPair(h, sums, 1e42, got.a, got.b);
            ASSERT_EQ(got.found, expected.found) << n << " OTUs, " << live << " live";
            ASSERT_EQ(got.a, expected.a) << n << " OTUs, " << live << " live";
            ASSERT_EQ(got.b, expected.b) << n << " OTUs, " << live << " live";
            // A limit below every criterion finds nothing.
            std::size_t a = 0, b = 0;
            EXPECT_FALSE(dist.closestPair(h, sums, -1e9, a, b));

            // Merge the pair: new distances (lower and higher) for a, b gone.
            for (std::size_t x = 0; x < dist.rows(); ++x)
                if (x != got.a && x != got.b && dist.live(x)) dist.set(got.a, x, small(rng) * 0.5);
            dist.kill(got.b);
            dist.compactIfSparse([&](std::size_t from, std::size_t to) { sums[to] = sums[from]; });
        }
    }
}

}  // namespace
}  // namespace korvi::tree
