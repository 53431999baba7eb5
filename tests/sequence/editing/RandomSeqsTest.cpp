// Random sequences replacing or joining the buffer: the alphabet counted,
// names, types and refusals, and draws that follow the frequencies.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Random.h"
#include "sequence/editing/EditingTestSupport.h"
#include "sequence/editing/RandomSeqs.h"

namespace korvi::sequence {
namespace {

using testing::Buffer;

// Covers the two halves of making random sequences: RandomSeqStart, which derives the alphabet and
// the starting frequencies from a buffer, and StoreRandomSeqs, which draws sequences and replaces
// or extends the buffer with them. The draws come from the global generator, so the tests that
// draw seed it first. RandomSeqAppendProblem is checked for the mixtures of types it refuses.
TEST(RandomSeqStart, CountsTheAlphabetOnly) {
    bool nuc = false;
    std::vector<double> freq;
    RandomSeqStart(Buffer({"ACGU", "AA-N"}, "NonProtein"), nuc, freq);
    EXPECT_TRUE(nuc);
    // A occurs once in "ACGU" and twice in "AA-N", so it has 3 of the 6 counted letters; the gap
    // and the N are left out of the total as well.
    EXPECT_EQ(freq, (std::vector<double>{0.5, 1.0 / 6, 1.0 / 6, 1.0 / 6}));
    // A "Z" (beyond the count table of old) and other codes are not counted.
    RandomSeqStart(Buffer({"AZXB*", "RA"}, "AA"), nuc, freq);
    EXPECT_FALSE(nuc);
    ASSERT_EQ(freq.size(), 20u);
    // Of "AZXB*" and "RA" only A, A and R count, which gives 2/3 and 1/3 at the first two places
    // of the amino-acid order.
    EXPECT_DOUBLE_EQ(freq[0], 2.0 / 3);
    EXPECT_DOUBLE_EQ(freq[1], 1.0 / 3);
    // Nothing counted: equal frequencies.
    RandomSeqStart(Buffer({"0101", "----"}, "Binary"), nuc, freq);
    EXPECT_EQ(freq, std::vector<double>(4, 0.25));
}

TEST(RandomSeqs, ReplaceAppendNamesTypesAndRefusals) {
    Random::global().seed(11);
    SeqBuffer b;
    StoreRandomSeqs(b, 10, false, 1000, true, {0.25, 0.25, 0.25, 0.25}, false);
    EXPECT_EQ(b.lNumSeq, 10);
    EXPECT_EQ(b.lSeqLen, 1000);
    EXPECT_EQ(b.sSeqName.front(), "RndSeq1");
    EXPECT_EQ(b.sSeqName.back(), "RndSeq10");
    EXPECT_EQ(b.sSeqType, "NonProtein");
    EXPECT_TRUE(b.bIsRNA);
    EXPECT_TRUE(b.bAligned);
    EXPECT_EQ(b.sSeq[9].find_first_not_of("ACGU"), std::string::npos);

    SeqBuffer five = Buffer({"ACGUA", "ACGUA", "ACGUA", "ACGUA", "ACGUA"}, "NonProtein");
    StoreRandomSeqs(five, 3, false, 5, true, {0, 0.5, 0.5, 0}, true);
    // Five kept sequences plus three new ones; the numbering goes on from the position in the
    // buffer, so the first new name is RndSeq6.
    EXPECT_EQ(five.lNumSeq, 8);
    EXPECT_EQ(five.sSeqName[5], "RndSeq6");
    EXPECT_EQ(five.sSeqName[7], "RndSeq8");
    EXPECT_EQ(five.sSeq[4], "ACGUA");
    EXPECT_EQ(five.sSeq[6].find_first_of("AU"), std::string::npos);  // zero frequencies never drawn
    EXPECT_TRUE(five.bAligned);
    // The new sequences have 7 sites and the earlier ones 5, so the buffer can no longer count as
    // aligned.
    StoreRandomSeqs(five, 2, false, 7, true, {0.25, 0.25, 0.25, 0.25}, true);
    EXPECT_FALSE(five.bAligned);  // from every sequence, not the first and last alone

    SeqBuffer aa = Buffer({"ARND"}, "AA");
    StoreRandomSeqs(aa, 4, false, 50, false, std::vector<double>(20, 0.05), false);
    EXPECT_EQ(aa.sSeq[3].size(), 50u);
    EXPECT_EQ(aa.sSeq[3].find_first_not_of("ARNDCQEGHILKMFPSTWYV"), std::string::npos);
    EXPECT_EQ(aa.sSeqType, "AA");
    EXPECT_FALSE(aa.bIsRNA);

    SeqBuffer lengths = Buffer({"ACG", "ACGUACGU"}, "NonProtein");
    // With the third argument true the length argument of 0 is not used: each new sequence takes
    // the length of the one it replaces, here 3 and 8.
    StoreRandomSeqs(lengths, 2, true, 0, true, {0.25, 0.25, 0.25, 0.25}, false);
    EXPECT_EQ(lengths.sSeq[0].size(), 3u);
    EXPECT_EQ(lengths.sSeq[1].size(), 8u);

    // Refused are amino acids joining nucleotides and the reverse. Replacing is always possible,
    // "Standard" counts as nucleotides, and an empty buffer takes either kind.
    EXPECT_NE(RandomSeqAppendProblem(Buffer({"ACGU"}, "NonProtein"), false, true), "");
    EXPECT_NE(RandomSeqAppendProblem(Buffer({"ARN"}, "AA"), true, true), "");
    EXPECT_EQ(RandomSeqAppendProblem(Buffer({"ARN"}, "AA"), true, false), "");
    EXPECT_EQ(RandomSeqAppendProblem(Buffer({"ACGU"}, "Standard"), true, true), "");
    EXPECT_EQ(RandomSeqAppendProblem(SeqBuffer{}, false, true), "");
}

// 10^5 residues follow the chosen frequencies (chi-square at 1 %).
TEST(RandomSeqs, DrawsFollowTheFrequencies) {
    // The fixed seed makes the statistic the same on each run, so the 1 % limit cannot fail by
    // chance.
    Random::global().seed(12345);
    SeqBuffer b;
    const std::vector<double> freq{0.1, 0.2, 0.3, 0.4};
    StoreRandomSeqs(b, 10, false, 10000, true, freq, false);
    double counts[4] = {};
    for (const auto& s : b.sSeq)
        for (const char c : s) counts[std::string("ACGU").find(c)] += 1;
    double chi = 0;
    // The expected counts are 10000, 20000, 30000 and 40000; four classes with a fixed total leave
    // the three degrees of freedom of the limit below.
    for (int k = 0; k < 4; ++k) chi += std::pow(counts[k] - 1e5 * freq[k], 2) / (1e5 * freq[k]);
    EXPECT_LT(chi, 11.345);  // qchisq(0.99, 3)
}

}  // namespace
}  // namespace korvi::sequence
