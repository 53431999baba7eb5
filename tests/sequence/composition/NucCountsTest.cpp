// The nucleotide counters: variable-site frequencies, site counts with
// frequency shares, the per-sequence tables of the frequency report, gap
// runs as pseudo-substitutions and aligned dinucleotide pairs.

#include <gtest/gtest.h>

#include "sequence/SequenceTestSupport.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/NucFreq.h"
#include "support/RunErrorChecks.h"

namespace korvi::sequence {
namespace {

using testing::RunErrorNumber;

TEST(NucCounts, VariableSiteFrequenciesCountBasesOfVariableSitesOnly) {
    std::array<double, 4> f{};
    ASSERT_TRUE(GetVarSiteBaseFreq({"ACGU", "ACGA", "ACNU"}, 3, 4, f));
    EXPECT_DOUBLE_EQ(f[0], 0.2);
    EXPECT_DOUBLE_EQ(f[1], 0.0);
    EXPECT_DOUBLE_EQ(f[2], 0.4);
    EXPECT_DOUBLE_EQ(f[3], 0.4);
    // No variable site: undefined, and the caller's values stay.
    f = {9, 9, 9, 9};
    EXPECT_FALSE(GetVarSiteBaseFreq({"ACGU", "ACGU"}, 2, 4, f));
    EXPECT_EQ(f[0], 9);
}

TEST(NucCounts, SiteCountsShareCodesByTheFrequenciesPassedIn) {
    const auto shares = BuildSiteBaseShares({0.3, 0.1, 0.2, 0.4});
    const auto counts = GetSiteBaseCountAmbig({"ARB?", "CNT-", "Aa-U"}, 4, 3, shares);
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_DOUBLE_EQ(counts[0][0], 2);  // A twice
    EXPECT_DOUBLE_EQ(counts[0][1], 1);  // C
    EXPECT_DOUBLE_EQ(counts[1][0], 0.6);  // R: A 0.3 / 0.5, G 0.2 / 0.5; N and 'a' count nothing
    EXPECT_DOUBLE_EQ(counts[1][2], 0.4);
    EXPECT_NEAR(counts[2][1], 1.0 / 7, 1e-15);  // B over C, G, U
    EXPECT_NEAR(counts[2][2], 2.0 / 7, 1e-15);
    EXPECT_NEAR(counts[2][3], 4.0 / 7, 1e-15);
    EXPECT_DOUBLE_EQ(counts[3][0], 0.3);  // '?' adds the frequencies; U adds 1
    EXPECT_DOUBLE_EQ(counts[3][3], 1.4);
    // Codes whose bases are all absent cannot be resolved and add nothing.
    const auto onlyAC = BuildSiteBaseShares({0.5, 0.5, 0, 0});
    EXPECT_DOUBLE_EQ(GetSiteBaseCountAmbig({"K"}, 1, 1, onlyAC)[0][2], 0.0);
    EXPECT_EQ(RunErrorNumber([&] { GetSiteBaseCountAmbig({"AC"}, 3, 1, shares); }), 9);
}

TEST(NucCounts, FrequencyTablesOfEachSequence) {
    struct Case {
        std::string seq;
        std::array<double, 4> bases;
        double gc;
        std::vector<std::pair<int, double>> dinucs;  // (4 first + second, count); the rest 0
        double dinucSum;
    };
    const std::vector<Case> cases{
        {"ACGU", {1, 1, 1, 1}, 50, {{1, 1}, {6, 1}, {11, 1}}, 3},
        {"ARG", {1.5, 0, 1.5, 0}, 50, {{0, 0.5}, {2, 1}, {10, 0.5}}, 2},
        {"AC-GU", {1, 1, 1, 1}, 50, {{1, 1}, {11, 1}}, 2},
        {"RY", {0.5, 0.5, 0.5, 0.5}, 50, {{1, 0.25}, {3, 0.25}, {9, 0.25}, {11, 0.25}}, 1},
        {"N?", {0.25, 0.25, 0.25, 0.25}, 50, {}, 0},
        {"B", {0, 1.0 / 3, 1.0 / 3, 1.0 / 3}, 200.0 / 3, {}, 0},
    };
    for (const Case& c : cases) {
        const auto t = CountNucDinucAmbig({c.seq}, {"s"}, true, true);
        for (int b = 0; b < 4; ++b) EXPECT_NEAR(t.nucCount[0][b], c.bases[b], 1e-12) << c.seq;
        EXPECT_NEAR(t.gc[0], c.gc, 1e-12) << c.seq;
        std::array<double, 16> expected{};
        for (auto [k, v] : c.dinucs) expected[k] = v;
        for (int k = 0; k < 16; ++k) EXPECT_NEAR(t.dinucCount[0][k], expected[k], 1e-12) << c.seq << " " << k;
        EXPECT_NEAR(t.dinucSum[0], c.dinucSum, 1e-12) << c.seq;
    }
    const auto raw = CountNucDinucAmbig({"R", "ACGU"}, {"a", "b"}, true, false);
    EXPECT_EQ(raw.codeCount[0][4], 1);  // the letter itself, never shared
    EXPECT_DOUBLE_EQ(raw.nucCount[1][0], 1);  // nothing of the first sequence
    EXPECT_TRUE(raw.dinucCount.empty());
}

TEST(NucCounts, SequencesWithoutBasesAreRefusedByName) {
    EXPECT_EQ(RunErrorNumber([] { CountNucDinucAmbig({"ACGU", "NN--"}, {"good", "bad"}, false, false); }), 6);
    EXPECT_NE(test::Raised([] { CountNucDinucAmbig({"NN--"}, {"bad"}, false, false); }).description.find("bad"),
              std::string::npos);
    EXPECT_EQ(RunErrorNumber([] { CountNucDinucAmbig({"ACZ"}, {"z"}, false, false); }), 9);
    EXPECT_EQ(RunErrorNumber([] { CountNucDinucAmbig({""}, {"e"}, false, false); }), 9);
}

TEST(NucCounts, CountingMovesTheProgressBar) {
    testing::RecordingProgress progress;
    CountNucDinucAmbig({"A", "C", "G"}, {"a", "b", "c"}, false, false, &progress);
    EXPECT_EQ(progress.range, std::make_pair(0.0, 3.0));
    EXPECT_EQ(progress.values, (std::vector<double>{0, 1, 2, 0}));
}

TEST(NucCounts, GapRunsBecomePseudoSubstitutions) {
    PairCounts S{}, N{};
    std::int32_t L = 8;
    GetPairFreqGapRuns("AGUAGUAG", "AG---UAG", S, N, L);
    EXPECT_EQ(L, 8);
    EXPECT_DOUBLE_EQ(N[0][0], 2);
    EXPECT_DOUBLE_EQ(N[1][1], 2);
    EXPECT_DOUBLE_EQ(N[3][3], 1);
    EXPECT_NEAR(N[0][1], 1.0 / 3, 1e-15);
    EXPECT_NEAR(N[0][2], 5.0 / 24, 1e-15);
    EXPECT_NEAR(S[1][0], 2.0 / 3, 1e-15);
    EXPECT_NEAR(S[3][2], 2.0 / 3, 1e-15);
    EXPECT_NEAR(S[2][0], 5.0 / 12, 1e-15);
}

TEST(NucCounts, AlignedDinucleotidePairsFillASymmetricTable) {
    // ACGC against ACGA, and a window with an unresolved site skipped.
    const std::vector<std::vector<std::uint8_t>> code{{0, 1, 2, 1}, {0, 1, 2, 0}, {0, 4, 2, 1}};
    DinucPairTable table{};
    CountDinucSubstitutions(code, 4, {{0, 1}}, table);
    EXPECT_EQ(table[1][1], 2);
    EXPECT_EQ(table[6][6], 2);
    EXPECT_EQ(table[9][8], 1);
    EXPECT_EQ(table[8][9], 1);
    DinucPairTable skipped{};
    CountDinucSubstitutions(code, 4, {{0, 2}}, skipped);
    int total = 0;
    for (const auto& row : skipped)
        for (int v : row) total += v;
    EXPECT_EQ(total, 2);  // only GC against GC
}

}  // namespace
}  // namespace korvi::sequence
