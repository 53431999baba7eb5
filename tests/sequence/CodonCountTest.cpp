// Codon counts and codon comparisons.

#include <gtest/gtest.h>

#include <numeric>

#include "sequence/CodonCount.h"
#include "support/RunErrorChecks.h"

namespace korvi::sequence {
namespace {

// Checks codon counts over 64 slots, the table of codon pairs of two aligned sequences, and the
// comparison of codons site by site. The bases have the codes A 0, C 1, G 2 and U 3, and a codon's
// slot is 16, 4 and 1 times its three codes added up, so AUG is 0 + 12 + 2 = 14. Several outputs
// are given other values before a call, to tell a result that is replaced from one that is added
// to or left alone.
TEST(CodonCounts, OnlyCleanWholeCodonsCount) {
    std::array<double, 64> counts;
    counts.fill(7);
    AddCodonCounts("AUGAUGNNNUA", counts, false);
    EXPECT_EQ(counts[14], 2);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), 0.0), 2);
    AddCodonCounts("AUGAUGNNNUA", counts, true);
    EXPECT_EQ(counts[14], 4);

    std::array<std::int64_t, 64> all;
    all.fill(9);
    // The total of 3 is two AAC and one UUU. AAN, the codon with a gap and the lower-case aac add
    // nothing.
    CountCodons({"AANAAC", "UUUAAC-AA", "aac"}, 3, all);
    EXPECT_EQ(all[1], 2);   // AAC; AAN does not alias AAA
    EXPECT_EQ(all[0], 0);
    EXPECT_EQ(all[63], 1);  // UUU
    EXPECT_EQ(std::accumulate(all.begin(), all.end(), std::int64_t{0}), 3);
}

TEST(CodonCounts, PairsOfAlignedCodons) {
    numeric::Matrix pairs;
    GetCodonPairCounts("AUGAAA", "AUGAAG", pairs);
    ASSERT_EQ(pairs.rows(), 64u);
    EXPECT_EQ(pairs(14, 14), 1);
    EXPECT_EQ(pairs(0, 2), 1);
    double total = 0;
    for (std::size_t k = 0; k < 64 * 64; ++k) total += pairs.data()[k];
    // Two codon pairs were compared, so a total of 2 shows that no other cell was touched.
    EXPECT_EQ(total, 2);

    numeric::Matrix kept(2, 2, 5.0);
    // Four letters make no whole number of codons, and the next call has unequal lengths. Both are
    // refused before the matrix is resized or written.
    EXPECT_REFUSAL(GetCodonPairCounts("AUGA", "AUGA", kept));
    EXPECT_REFUSAL(GetCodonPairCounts("AUGAAA", "AUG", kept));
    EXPECT_EQ(kept, numeric::Matrix(2, 2, 5.0));
}

TEST(CodonCompare, DifferencePatternsAndSingleDifferences) {
    EXPECT_EQ(GetCodonDiffPattern("AUG", "AUG"), "000");
    EXPECT_EQ(GetCodonDiffPattern("AUG", "AUA"), "001");
    EXPECT_EQ(GetCodonDiffPattern("AUG", "GUA"), "101");
    EXPECT_EQ(GetCodonDiffPattern("AUG", "CCC"), "111");
    EXPECT_EQ(GetCodonDiffPattern("AUG", "GUG"), "100");

    EXPECT_TRUE(IsTransitionCode(0, 2));
    EXPECT_TRUE(IsTransitionCode(1, 3));
    EXPECT_TRUE(IsTransitionCode(3, 1));
    EXPECT_FALSE(IsTransitionCode(0, 1));
    EXPECT_FALSE(IsTransitionCode(0, 3));
    EXPECT_FALSE(IsTransitionCode(2, 2));

    std::int16_t position = -1, kind = -1;
    EXPECT_TRUE(GetSingleDiffCodonSite({0, 3, 2}, {2, 3, 2}, position, kind));  // AUG, GUG
    EXPECT_EQ(position, 0);
    // Kind 0 is a transition, here A to G; kind 1 below is a transversion, G to C. Positions count
    // from 0.
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(GetSingleDiffCodonSite({0, 3, 2}, {0, 3, 1}, position, kind));  // AUG, AUC
    EXPECT_EQ(position, 2);
    EXPECT_EQ(kind, 1);
    // Set back to -1 to show that a false result, for two differences or for none, leaves both
    // outputs alone.
    position = kind = -1;
    EXPECT_FALSE(GetSingleDiffCodonSite({0, 3, 2}, {2, 1, 2}, position, kind));  // AUG, GCG
    EXPECT_FALSE(GetSingleDiffCodonSite({0, 3, 2}, {0, 3, 2}, position, kind));
    EXPECT_EQ(position, -1);
    EXPECT_EQ(kind, -1);
}

TEST(CodonCompare, TransitionsAndTransversionsByCodonPosition) {
    std::array<double, 4> ts, tv;
    CountTsTvByCodonPos("AUG", "GUA", 3, ts, tv);
    // A to G at position 1 and G to A at position 3 are each 1 of 3 sites; the fourth slot is the
    // sum of the three.
    EXPECT_EQ(ts, (std::array<double, 4>{1.0 / 3, 0, 1.0 / 3, 2.0 / 3}));
    EXPECT_EQ(tv, (std::array<double, 4>{0, 0, 0, 0}));

    // Sites beyond the last whole codon are not compared; N and gaps add nothing.
    CountTsTvByCodonPos("ACGUANC", "CAAC-GU", 7, ts, tv);
    // Sites: A-C tv, C-A tv, G-A ts, U-C ts, A-gap, N-G.
    EXPECT_EQ(ts, (std::array<double, 4>{1.0 / 7, 0, 1.0 / 7, 2.0 / 7}));
    // The shares are taken over the stated length of 7, though the seventh site is not compared
    // and two others add nothing.
    EXPECT_EQ(tv, (std::array<double, 4>{1.0 / 7, 1.0 / 7, 0, 2.0 / 7}));
}

TEST(CodonCompare, NoSitesOrTooShortFail) {
    std::array<double, 4> ts, tv;
    // The length is the divisor of the shares, so zero sites end in error 11 and not in a
    // division.
    EXPECT_REFUSAL(CountTsTvByCodonPos("", "", 0, ts, tv), 11);
    EXPECT_TRUE_ERROR(CountTsTvByCodonPos("AUG", "AU", 3, ts, tv));
}

}  // namespace
}  // namespace korvi::sequence
