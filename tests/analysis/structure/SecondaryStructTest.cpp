// The matrix of structure distances against a reference tree edit distance
// written here, its length correction against R's lm, and the distance of
// two sequences' folds.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/structure/ReferenceTreeDistance.h"
#include "analysis/structure/RnaFold.h"
#include "analysis/structure/RnaFoldLib.h"
#include "analysis/structure/SecondaryStruct.h"
#include "foundation/LineBreak.h"
#include "foundation/WorkerLease.h"
#include "support/Leases.h"
#include "support/TempFolder.h"

namespace korvi::analysis::structure {
namespace {

using testing::ParseForest;
using testing::ReferenceDistance;

// Sequences of different lengths: raw distances, the matrix of the structure
// module, and R's answer for the same raw distances.
TEST(GetStructDistMat, CorrectsForLengthLikeRsLm) {
    // The standard fixes mt19937's output, and the bases are drawn with a plain remainder, so a
    // given seed gives the same sequences on each platform and a failure can be repeated.
    std::mt19937 rng(9);
    static const char bases[] = "ACGU";
    std::vector<std::string> seqs;
    for (int k = 0; k < 8; ++k) {
        std::string s;
        // n is drawn once, in the loop's initialiser, and lies between 30 and 69. The fit below
        // needs lengths that differ, since it regresses distance on the product of two lengths.
        for (int l = 0, n = 30 + static_cast<int>(rng() % 40); l < n; ++l) s += bases[rng() % 4];
        seqs.push_back(s);
    }
    const int n = static_cast<int>(seqs.size());
    // getDistMatCol takes the sequences end to end in one string and finds their borders from
    // lengths, so both must be filled in the same order.
    std::string joined;
    std::vector<std::int32_t> lengths;
    for (const auto& s : seqs) {
        joined += s;
        lengths.push_back(static_cast<std::int32_t>(s.size()));
    }
    std::vector<double> raw;
    // A return of 1 means success. The three switches 0, 0, 1 and the temperature must match the
    // GetStructDistMat calls below, or the two would describe different folds.
    ASSERT_EQ(getDistMatCol(0, 0, 1, joined, n, lengths, 37, raw), 1);
    std::vector<double> packed;
    ASSERT_TRUE(GetStructDistMat({0, 0, 1}, 37, seqs, n, packed, false));
    std::vector<double> square;
    ASSERT_TRUE(GetStructDistMat({0, 0, 1}, 37, seqs, n, square, true));

    test::TempFolder folder;
    {
        std::ofstream in(folder.path() + "/in.txt");
        // Seventeen significant digits carry a double through text unchanged. With the default
        // six, R would fit other numbers and the 1e-12 tolerance could not hold.
        in.precision(17);
        // Pairs run row by row below the diagonal: (1,0), (2,0), (2,1), and so on. Pair (k,l)
        // therefore stands at k(k-1)/2 + l, and (3,1) is entry 4. The 8 sequences give 28 pairs.
        for (int k = 1, p = 0; k < n; ++k)
            for (int l = 0; l < k; ++l, ++p) in << raw[p] << " " << lengths[l] * double(lengths[k]) << "\n";
    }
    {
        std::ofstream script(folder.path() + "/check.R");
        // R takes the residuals of distance on length product and stretches them from 0 to 1. The
        // block around the stream closes the file before Rscript opens it.
        script << "d <- read.table('in.txt')\n"
                  "r <- residuals(lm(V1 ~ V2, data = d))\n"
                  "s <- (r - min(0, r)) / (max(0, r) - min(0, r))\n"
                  "cat(sprintf('%.17g', s), sep = '\\n', file = 'scaled.txt')\n";
    }
    // The script names its files without a folder, so the shell must change into the temporary one
    // first.
    ASSERT_EQ(std::system(("cd " + folder.path() + " && Rscript --vanilla check.R >/dev/null 2>&1").c_str()),
              0)
        << "Rscript (r-base) must run";
    std::ifstream scaled(folder.path() + "/scaled.txt");
    for (int p = 0; p < n * (n - 1) / 2; ++p) {
        // If the file is missing or too short, expected stays 0, so pairs with a larger scaled
        // distance fail instead of comparing against leftover data.
        double expected = 0;
        scaled >> expected;
        EXPECT_NEAR(packed[p], expected, 1e-12) << "pair " << p;
    }
    // The square form holds the same values below the diagonal, zeros elsewhere.
    for (int k = 0, p = 0; k < n; ++k)
        for (int l = 0; l < n; ++l) {
            // p moves on only below the diagonal, which walks the packed form in its own order
            // while k and l cover the whole square.
            if (l < k) EXPECT_EQ(square[k * n + l], packed[p++]);
            else EXPECT_EQ(square[k * n + l], 0.0);
        }
}

// The pairs' distances are measured on the lease's workers, no more at once
// than it allows, and are the same on one thread as on many.
TEST(GetStructDistMat, PairsKeepToTheLeaseWithTheSameDistances) {
    std::mt19937 rng(5);
    std::string joined;
    const int n = 60;
    for (int k = 0; k < n * 40; ++k) joined += "ACGU"[rng() % 4];
    const std::vector<std::int32_t> lengths(n, 40);
    // Each call measures the same input into a fresh vector. The check inside is an EXPECT because
    // ASSERT returns without a value and cannot stand in a lambda that returns one.
    const auto distances = [&] {
        std::vector<double> raw;
        EXPECT_EQ(getDistMatCol(0, 0, 0, joined, n, lengths, 37, raw), 1);
        return raw;
    };
    // The lambda is called on the spot so that its one-thread lease ends before the loop below
    // creates leases of its own.
    const std::vector<double> alone = [&] {
        const test::LeaseOf lease(1);
        return distances();
    }();
    ASSERT_EQ(alone.size(), static_cast<std::size_t>(n * (n - 1) / 2));
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const test::LeaseOf lease(way.threads, way.cores);
        // The peak is reset just before the measurement, so that threads of an earlier way do not
        // count against this one's limit.
        ResetThreadsAtWorkPeak();
        // The vectors are compared exactly, with no tolerance: the number of threads may not
        // change a single value or its place.
        EXPECT_EQ(distances(), alone);
        EXPECT_LE(ThreadsAtWorkPeak(), way.most);
    }
}

// The pairs are measured in chunks: every pair of 63 sequences (1,953 pairs,
// the last one alone in its chunk) holds the reference distance between the
// two structures, each fold taken from the two-sequence road.
TEST(GetStructDistMat, EveryPairOfEveryChunkHoldsTheReferenceDistance) {
    std::mt19937 rng(17);
    const int n = 63;
    std::vector<std::string> seqs;
    std::string joined;
    for (int k = 0; k < n; ++k) {
        // The ends GGGAC and GUCCC can pair with each other over five bases, so a stem is within
        // reach of each sequence while the 14 random bases between them vary the fold. The total
        // is 24 bases, the length passed to getDistMatCol below.
        std::string s = "GGGAC";
        for (int l = 0; l < 14; ++l) s += "ACGU"[rng() % 4];
        seqs.push_back(s + "GUCCC");
        joined += seqs.back();
    }
    std::vector<std::string> structures(n);
    for (int k = 0; k < n; ++k) {
        std::string first, aligned1, aligned2;
        double e1 = 0, e2 = 0, distance = 0;
        // Only the second sequence's structure is kept. seqs[0] is a constant partner, and for k =
        // 0 it is compared with itself.
        ASSERT_EQ(getTreeDist(0, 0, 0, seqs[0], seqs[k], 37, first, structures[k], aligned1, aligned2, e1, e2, distance),
                  1);
    }
    std::vector<double> raw;
    ASSERT_EQ(getDistMatCol(0, 0, 0, joined, n, std::vector<std::int32_t>(n, 24), 37, raw), 1);
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(n * (n - 1) / 2));
    std::map<std::string, int> memo;
    int differing = 0;
    for (int k = 1, p = 0; k < n; ++k)
        for (int l = 0; l < k; ++l, ++p) {
            // Both parse positions start again at 0 for each pair, since each structure is read
            // from its first character.
            std::size_t i = 0, j = 0;
            const int expected = ReferenceDistance(ParseForest(structures[k], i), ParseForest(structures[l], j), memo);
            EXPECT_EQ(raw[p], expected) << "pair " << p << ": " << structures[k] << " " << structures[l];
            differing += expected > 0;
        }
    // For 63 sequences the bound is 63 * 62 / 4 = 976, so at least 977 of the 1,953 pairs, more
    // than half, must have a distance above zero.
    EXPECT_GT(differing, n * (n - 1) / 4) << "the structures must differ for the pairs to tell";
    EXPECT_NE(structures[n - 1], structures[n - 2]) << "the last pair must tell";
}

TEST(GetStructDistMat, EqualLengthsAreScaledByTheLargestAndEqualValuesGiveZeros) {
    // Identical sequences have only zero distances, so there is no largest value to divide by. The
    // result must be zeros, not the NaN of 0 / 0.
    const std::vector<std::string> same{"GGGGAAACCCC", "GGGGAAACCCC", "GGGGAAACCCC"};
    std::vector<double> D;
    ASSERT_TRUE(GetStructDistMat({}, 37, same, 3, D, false));
    EXPECT_EQ(D, (std::vector<double>{0, 0, 0}));
    // All three have 23 bases, so the length product is the same for each pair and leaves nothing
    // to correct for. The second has only A and cannot pair at all, which keeps some distances
    // above zero.
    const std::vector<std::string> seqs{"GGGGAAACCCCAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAAAAAAA",
                                        "GGGGAAACCCCAGGGGAAACCCC"};
    ASSERT_TRUE(GetStructDistMat({}, 37, seqs, 3, D, false));
    std::vector<double> raw;
    std::string joined = seqs[0] + seqs[1] + seqs[2];
    ASSERT_EQ(getDistMatCol(0, 0, 0, joined, 3, {23, 23, 23}, 37, raw), 1);
    const double top = *std::max_element(raw.begin(), raw.end());
    ASSERT_GT(top, 0);
    for (int p = 0; p < 3; ++p) EXPECT_DOUBLE_EQ(D[p], raw[p] / top);
}

TEST(StructDist2Seq, ReportsOptionsStructuresAlignmentAndDistance) {
    std::string out, error;
    ASSERT_TRUE(StructDist2Seq({0, 1, 0}, 37, "GGGGAAACCCC", "GGGAAACCCAA", "first", "b", out, error));
    // The second switch is the one set in both calls. In the header it turns "Closing GU Pair
    // allowed" to No and leaves the other two at Yes.
    const std::string fold1 = FoldMFE("GGGGAAACCCC", {false, true, false}, 37).structure;
    EXPECT_EQ(out.substr(0, out.find("Original")),
              "Edit distance between two structurally aligned sequences" + kCrLf + kCrLf + "Options:" + kCrLf +
                  "GU Pair allowed: Yes" + kCrLf + "Closing GU Pair allowed: No" + kCrLf + "Lonely pair allowed: Yes" +
                  kCrLf + "Folding temperature: 37" + kCrLf + kCrLf);
    // The structure is indented by six blanks, the width of "first" and one space, so that it
    // stands under its bases.
    EXPECT_NE(out.find("first GGGGAAACCCC" + kCrLf + "      " + fold1 + kCrLf + "e1 = "), std::string::npos);
    EXPECT_NE(out.find("Aligned structure:" + kCrLf + "first "), std::string::npos);
    EXPECT_NE(out.find(kCrLf + "Distance = "), std::string::npos);
    // One base more than kMaxFoldLength makes the call return false with this fixed error text.
    EXPECT_FALSE(StructDist2Seq({}, 37, std::string(kMaxFoldLength + 1, 'A'), "GGGAAACCC", "a", "b", out, error));
    EXPECT_EQ(error, "Error in StructDist2Seq");
}

}  // namespace
}  // namespace korvi::analysis::structure
