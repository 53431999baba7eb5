// The pair counters and the all-pairs drivers: gap runs, ambiguity codes,
// pair order, to-last vectors, undefined pairs, and the GTR repair.

#include <gtest/gtest.h>

#include <cmath>

#include "DistanceTestSupport.h"
#include "distance/NucPairs.h"
#include "distance/PairLoop.h"
#include "distance/mGTRDist.h"
#include "distance/mGapDist.h"
#include "distance/mGenDist.h"
#include "distance/mGenDistAA.h"
#include "distance/mGenDistNuc.h"
#include "sequence/composition/NucFreq.h"
#include "support/RunErrorChecks.h"

namespace korvi::distance {
namespace {

using sequence::PairCounts;

TEST(PairCounts, GapRunsAmbiguityAndTheBitMaskCounter) {
    const auto ambig = sequence::GetAmbigBaseProb({0.4, 0.1, 0.2, 0.3});
    struct Case {
        const char *a, *b;
        std::int32_t L;
    };
    for (const Case& c : {Case{"ACGU", "ACGU", 4}, Case{"AAGC", "GAGU", 4}, Case{"AC--CA", "ACUUCA", 4},
                          Case{"AC-GA", "AC-AA", 4}, Case{"ACG--", "ACGUU", 3}, Case{"AR", "AG", 1},
                          Case{"RR", "AG", 2}, Case{"NNNN", "ACGU", 0}, Case{"AU-C-GG", "A-UCG-G", 3}}) {
        PairCounts S{}, N{};
        std::int32_t L = static_cast<std::int32_t>(std::string(c.a).size());
        sequence::GetPairFreq(c.a, c.b, S, N, L, ambig);
        EXPECT_EQ(L, c.L) << c.a << " " << c.b;
        // The bit-mask counter agrees with the site scan.
        const std::vector<std::string> seqs{c.a, c.b};
        const NucPairs pairs(seqs, 2, static_cast<std::int32_t>(seqs[0].size()));
        const auto fast = pairs.Count(0, 1);
        if (std::string(c.a) != "RR") { EXPECT_EQ(fast.N, N) << c.a; }
        EXPECT_EQ(fast.L, L) << c.a;
    }
    PairCounts S{}, N{};
    std::int32_t L = 2;
    sequence::GetPairFreq("RR", "AG", S, N, L, ambig);
    EXPECT_DOUBLE_EQ(N[0][0], 0.8);
    EXPECT_DOUBLE_EQ(N[1][0], 0.2);
    EXPECT_DOUBLE_EQ(N[0][1], 0.8);
    EXPECT_DOUBLE_EQ(N[1][1], 0.2);
    // Frequencies with two bases absent leave their codes unresolved instead of failing.
    const auto partial = sequence::GetAmbigBaseProb({0.5, 0.0, 0.5, 0.0});
    EXPECT_EQ(partial.prob(0, 'M'), 0.5);
    EXPECT_EQ(partial.prob(1, 'K'), 0.0);
    L = 2;
    EXPECT_REFUSAL(sequence::GetPairFreq("Ac", "AC", S, N, L, ambig));
    std::array<double, 4> f{};
    EXPECT_FALSE(sequence::GetBaseFreqAmbig({"NN--"}, 1, {4}, f, sequence::BaseOrder::ACGU));
    ASSERT_TRUE(sequence::GetBaseFreqAmbig({"AAR?"}, 1, {4}, f, sequence::BaseOrder::ACGU));
    EXPECT_EQ(f, (std::array<double, 4>{0.6875, 0.0625, 0.1875, 0.0625}));
}

TEST(NucDrivers, PairOrderToLastAndUndefinedPairs) {
    const std::vector<std::string> seqs{"ACGUACGUAC", "ACGUACGUAA", "ACGAACGUUC", "CCGUACGAAC"};
    const auto jc = JC69DistMatrix(seqs, 4, 10);
    ASSERT_EQ(jc.size(), 6u);
    const NucPairs pairs(seqs, 4, 10);
    std::size_t k = 0;
    for (std::size_t i = 1; i < 4; ++i)
        for (std::size_t j = 0; j < i; ++j) {
            double d = 0;
            GetJC69Dist(pairs.PDiff(i, j), d);
            EXPECT_EQ(jc[k++], d);
        }
    const auto square = PackedToLowerSquare(jc, 4);
    EXPECT_EQ(square(3, 1), jc[4]);
    EXPECT_EQ(square(1, 3), 0.0);
    std::vector<double> last(5, -1.0);
    TN93DistToLast(seqs, 4, 10, last, 0);
    const auto tn = TN93DistMatrix(seqs, 4, 10, 0);
    EXPECT_EQ(last[0], tn[3]);
    EXPECT_EQ(last[2], tn[5]);
    EXPECT_EQ(last[3], -1.0);
    // Pairs without a common site, saturated pairs and p = 1.
    const std::vector<std::string> apart{"ACGU----", "----ACGU", "AAAACCCC"};
    for (const auto& d : {PDistMatrix(apart, 3, 8, false), JC69DistMatrix(apart, 3, 8), K80DistMatrix(apart, 3, 8),
                          TN84DistMatrix(apart, 3, 8), F84DistMatrix(apart, 3, 8, 0.5), TN93DistMatrix(apart, 3, 8, 0.5),
                          LogDetDistMatrix(apart, 3, 8), Lake94DistMatrix(apart, 3, 8)})
        EXPECT_EQ(d[0], kUndefinedDist);
    EXPECT_EQ(PDistMatrix({"AAAA", "CCCC"}, 2, 4, true)[0], kUndefinedDist);
    EXPECT_NEAR(PDistMatrix({"AAAA", "AACC"}, 2, 4, true)[0], std::log(2.0), 1e-15);
    EXPECT_EQ(PDistMatrix({"AAAA", "AACC"}, 2, 4, true), PDistMatrix({"AAAA", "AACC"}, 2, 4, true));
    std::vector<double> one(1);
    PDistToLast({"AAAA", "AACC"}, 2, 4, one, true);
    EXPECT_EQ(one[0], PDistMatrix({"AAAA", "AACC"}, 2, 4, true)[0]);
    // Identical sequences: 0 under every model; Lake94 needs all four bases.
    const std::vector<std::string> same{"ACGUACGU", "ACGUACGU"};
    for (const auto& d : {PDistMatrix(same, 2, 8, true), JC69DistMatrix(same, 2, 8), K80DistMatrix(same, 2, 8),
                          TN84DistMatrix(same, 2, 8), F84DistMatrix(same, 2, 8, 0), TN93DistMatrix(same, 2, 8, 0),
                          LogDetDistMatrix(same, 2, 8), Lake94DistMatrix(same, 2, 8), GTRDistMatrix(same, 2, 8)})
        EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(Lake94DistMatrix({"AACC", "AACC"}, 2, 4)[0], kUndefinedDist);
    EXPECT_EQ(LogDetDistMatrix({"AACCG", "AACCA"}, 2, 5)[0], F84DistMatrix({"AACCG", "AACCA"}, 2, 5, 0)[0]);
    EXPECT_REFUSAL(JC69DistMatrix({"acgu", "ACGU"}, 2, 4));
}

TEST(NucDrivers, TN84ReceivesBaseCountsInPairOrder) {
    // C and G counts differ between the sequences; the driver equals the
    // formula with the counts in the order A, G, C, U.
    const std::vector<std::string> seqs{"ACCCGUAAGU", "AGCGGUAAGU"};
    const NucPairs pairs(seqs, 2, 10);
    const auto c = pairs.Count(1, 0);
    double d = 0, var = 0;
    GetPairTN84DistVar(c.S, c.L, {3, 4, 1, 2}, {3, 2, 3, 2}, d, var);
    EXPECT_DOUBLE_EQ(TN84DistMatrix(seqs, 2, 10)[0], d);
}

TEST(NucDrivers, GTRRepairChangesOnlyFailedPairs) {
    // Sequence 2 swaps A and C at six sites: its pair matrix with sequence 0
    // has a negative eigenvalue and no logarithm, while F84 is defined.
    const std::vector<std::string> seqs{"AAAAACCCCCGGGGGUUUUU", "AAAAACCCCCGGGGGUUUUA", "ACCCACAAACGGGGGUUUUU"};
    const auto d = GTRDistMatrix(seqs, 3, 20);
    numeric::Matrix F(4, 4);
    const NucPairs pairs(seqs, 3, 20);
    const auto c = pairs.Count(1, 0);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) F(a, b) = c.N[a][b];
    double gtr = 0;
    ASSERT_TRUE(GTRDistFromDivergence(F, 4, gtr, 9));
    EXPECT_DOUBLE_EQ(d[0], gtr);
    EXPECT_NE(d[1], kUndefinedDist);
    EXPECT_TRUE(std::isfinite(d[1]) && d[1] > 0);
    // To the last: one pair fails and is repaired; when both fail nothing
    // can be scaled and they stay undefined.
    std::vector<double> last(2);
    GTRDistToLast({seqs[0], seqs[2], seqs[1]}, 3, 20, last);
    EXPECT_TRUE(last[0] > 0 && last[0] < kUndefinedDist);
    EXPECT_TRUE(last[1] > 0 && last[1] < kUndefinedDist);
    GTRDistToLast(seqs, 3, 20, last);
    EXPECT_EQ(last, (std::vector<double>{kUndefinedDist, kUndefinedDist}));
}

TEST(PairRoutines, PoissonVarianceAndLogDetScale) {
    double d = 0, var = 0;
    const std::string a = "AAAAAAAAAA", b = "AACAAAAAAC";
    ASSERT_TRUE(GetPairPoissonDist(a, b, d, var, true));
    EXPECT_NEAR(d, 0.223144, 1e-6);
    EXPECT_NEAR(var, 0.2 / (0.8 * 10), 1e-15);  // p / ((1 - p) L)
    GetPairPoissonDist(a, b, d, var, false);
    EXPECT_NEAR(var, 0.016, 1e-15);
    GetPairPoissonDist("A-?N", "AAAA", d, var, false);  // '-' and '?' left out; N against A differs
    EXPECT_EQ(d, 0.5);
    GetPairPoissonDist("AC", "GU", d, var, true);
    EXPECT_EQ(d, kUndefinedDist);
    // Base counts on twice the scale of the pair counts change nothing.
    const auto N = testing::HundredSiteN();
    double d1 = 0, d2 = 0, v1 = 0, v2 = 0;
    ASSERT_TRUE(GetPairLogDetDistVar(N, 100, {27, 26, 24, 23}, {26, 26, 24, 24}, d1, v1));
    ASSERT_TRUE(GetPairLogDetDistVar(N, 100, {54, 52, 48, 46}, {52, 52, 48, 48}, d2, v2));
    EXPECT_NEAR(d1, d2, 1e-12);
    EXPECT_TRUE(GetPairTN84DistVar(testing::SumsOf(sequence::PairCounts{}), 10, {}, {}, d, var));
    EXPECT_EQ(d, 0.0);
}

TEST(AADrivers, WorkedValuesGapsAndUndefinedPairs) {
    const std::vector<std::string> seqs{"ACDE", "ACDF"};
    EXPECT_NEAR(AADistMatrix(seqs, 2, 4, 0)[0], 0.25, 1e-15);
    EXPECT_NEAR(AADistMatrix(seqs, 2, 4, 1)[0], 0.287682, 1e-6);
    EXPECT_NEAR(AADistMatrix(seqs, 2, 4, 2)[0], 0.361875, 1e-6);
    EXPECT_EQ(AADistMatrix({"A-X", "-AA"}, 2, 3, 0)[0], 1.0);
    EXPECT_EQ(AADistMatrix({"AC--", "--AC"}, 2, 4, 0)[0], kUndefinedDist);
    std::vector<double> last(1);
    AADistToLast({"AC--", "--AC"}, 2, 4, last, 0);
    EXPECT_EQ(last[0], kUndefinedDist);
    for (int model : {1, 2}) EXPECT_EQ(AADistMatrix({"AAAA", "CCCC"}, 2, 4, model)[0], kUndefinedDist);
    for (int model : {0, 1, 2}) EXPECT_EQ(AADistMatrix({"ACDE", "ACDE"}, 2, 4, model)[0], 0.0);
    // Paralinear and LogDet of a pair missing an amino acid: undefined.
    EXPECT_EQ(AALake94DistMatrix(seqs, 2, 4)[0], kUndefinedDist);
    EXPECT_EQ(AALogDetDistMatrix(seqs, 2, 4)[0], kUndefinedDist);
    // Every amino acid on the diagonal: identical sequences at 0.
    const std::string all = "ARNDCQEGHILKMFPSTWYVARNDCQEGHILKMFPSTWYV";
    EXPECT_NEAR(AALake94DistMatrix({all, all}, 2, 40)[0], 0.0, 1e-12);
    EXPECT_NEAR(AALogDetDistMatrix({all, all}, 2, 40)[0], 0.0, 1e-12);
    std::string codons;
    for (const char* a : {"A", "C", "G", "U"})
        for (const char* b : {"A", "C", "G", "U"})
            for (const char* c : {"A", "C", "G", "U"}) codons += std::string(a) + b + c;
    EXPECT_NEAR(CodonLogDetDistMatrix({codons, codons}, 2, 192)[0], 0.0, 1e-12);
    EXPECT_EQ(CodonLogDetDistMatrix({codons, codons}, 2, 192), CodonLogDetDistMatrix({codons, codons}, 2, 192));
    double d = 0, var = -1;
    EXPECT_TRUE(GetPairAALake94DistVar(all, all, d, var));
    EXPECT_NEAR(d, 0.0, 1e-12);
    EXPECT_NEAR(var, 0.0, 1e-12);
}

}  // namespace
}  // namespace korvi::distance
