// Random sequences replacing or joining the buffer, and one simulated data
// set taking its place.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Random.h"
#include "sequence/editing/RandomSeqs.h"
#include "sequence/editing/SimulatedSet.h"

namespace korvi::sequence {
namespace {

// Names run s1, s2 and so on. The length is that of the first sequence and the record is marked
// aligned whatever the lengths are, so {"ACG", "ACGUACGU"} gives lSeqLen 3 and bAligned true. The
// sizes are read before the list is moved away.
SeqBuffer Buffer(std::vector<std::string> seqs, const std::string& type) {
    SeqBuffer b;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("s" + std::to_string(i + 1));
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs[0].size());
    b.sSeq = std::move(seqs);
    b.sSeqType = type;
    b.bAligned = true;
    return b;
}

TEST(RandomSeqStart, CountsTheAlphabetOnly) {
    bool nuc = false;
    std::vector<double> freq;
    RandomSeqStart(Buffer({"ACGU", "AA-N"}, "NonProtein"), nuc, freq);
    EXPECT_TRUE(nuc);
    // A occurs three times and C, G and U once each, so A gets 3/6. The gap and the N stay out of
    // the total as well, which is 6 and not 8.
    EXPECT_EQ(freq, (std::vector<double>{0.5, 1.0 / 6, 1.0 / 6, 1.0 / 6}));
    // A "Z" (beyond the count table of old) and other codes are not counted.
    RandomSeqStart(Buffer({"AZXB*", "RA"}, "AA"), nuc, freq);
    EXPECT_FALSE(nuc);
    ASSERT_EQ(freq.size(), 20u);
    // "AZXB*" adds one A and "RA" one A and one R, so A has 2 of 3 and R 1 of 3.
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
    EXPECT_EQ(five.lNumSeq, 8);
    // Numbering goes on from the five sequences already there, so the three new ones are RndSeq6
    // to RndSeq8.
    EXPECT_EQ(five.sSeqName[5], "RndSeq6");
    EXPECT_EQ(five.sSeqName[7], "RndSeq8");
    EXPECT_EQ(five.sSeq[4], "ACGUA");
    EXPECT_EQ(five.sSeq[6].find_first_of("AU"), std::string::npos);  // zero frequencies never drawn
    EXPECT_TRUE(five.bAligned);
    StoreRandomSeqs(five, 2, false, 7, true, {0.25, 0.25, 0.25, 0.25}, true);
    EXPECT_FALSE(five.bAligned);  // from every sequence, not the first and last alone

    SeqBuffer aa = Buffer({"ARND"}, "AA");
    StoreRandomSeqs(aa, 4, false, 50, false, std::vector<double>(20, 0.05), false);
    EXPECT_EQ(aa.sSeq[3].size(), 50u);
    EXPECT_EQ(aa.sSeq[3].find_first_not_of("ARNDCQEGHILKMFPSTWYV"), std::string::npos);
    EXPECT_EQ(aa.sSeqType, "AA");
    EXPECT_FALSE(aa.bIsRNA);

    SeqBuffer lengths = Buffer({"ACG", "ACGUACGU"}, "NonProtein");
    // With the third argument true, a new sequence takes the length of the one at its place in the
    // old buffer, here 3 and 8, and the common length of 0 plays no part.
    StoreRandomSeqs(lengths, 2, true, 0, true, {0.25, 0.25, 0.25, 0.25}, false);
    EXPECT_EQ(lengths.sSeq[0].size(), 3u);
    EXPECT_EQ(lengths.sSeq[1].size(), 8u);

    // An empty text means no objection. Amino acids may not join nucleotides, nor the reverse, but
    // replacing is free of this rule, codon data count as nucleotides, and an empty buffer accepts
    // amino acids.
    EXPECT_NE(RandomSeqAppendProblem(Buffer({"ACGU"}, "NonProtein"), false, true), "");
    EXPECT_NE(RandomSeqAppendProblem(Buffer({"ARN"}, "AA"), true, true), "");
    EXPECT_EQ(RandomSeqAppendProblem(Buffer({"ARN"}, "AA"), true, false), "");
    EXPECT_EQ(RandomSeqAppendProblem(Buffer({"ACGU"}, "Standard"), true, true), "");
    EXPECT_EQ(RandomSeqAppendProblem(SeqBuffer{}, false, true), "");
}

// 10^5 residues follow the chosen frequencies (chi-square at 1 %).
TEST(RandomSeqs, DrawsFollowTheFrequencies) {
    // The fixed seed gives the same draws in each run; with a free one, even a right generator
    // would fail about once in a hundred runs.
    Random::global().seed(12345);
    SeqBuffer b;
    const std::vector<double> freq{0.1, 0.2, 0.3, 0.4};
    StoreRandomSeqs(b, 10, false, 10000, true, freq, false);
    double counts[4] = {};
    for (const auto& s : b.sSeq)
        for (const char c : s) counts[std::string("ACGU").find(c)] += 1;
    double chi = 0;
    // Expected are 10000, 20000, 30000 and 40000 letters, so an A count of 10100 would add 100 *
    // 100 / 10000 = 1. The four counts have a fixed total, hence three degrees of freedom.
    for (int k = 0; k < 4; ++k) chi += std::pow(counts[k] - 1e5 * freq[k], 2) / (1e5 * freq[k]);
    EXPECT_LT(chi, 11.345);  // qchisq(0.99, 3)
}

TEST(SimulatedSet, KindsAndTypes) {
    EXPECT_EQ(SimulationKindOf(Buffer({"A"}, "AA")), 2);
    EXPECT_EQ(SimulationKindOf(Buffer({"A"}, "NonProtein")), 1);
    EXPECT_EQ(SimulationKindOf(Buffer({"A"}, "VertMtDNA")), 3);
    EXPECT_EQ(SimulationKindOf(SeqBuffer{}), 3);

    GenCodeTable code;
    std::string shortName;
    GetGenCode(2, code, shortName);
    EXPECT_EQ(ShortNameOfCode(code), "VertMtDNA");
    SeqBuffer b = Buffer({"ACG"}, "AA");
    // Kind 3 replaces the type "AA" by the short name of the code table handed in and sets the
    // reading frame to 1.
    StoreSimulatedSet(b, 3, {"AUGAAA", "AUGAAG"}, {"S1", "S2"}, 2, 6, code);
    EXPECT_EQ(b.sSeqType, "VertMtDNA");
    EXPECT_EQ(b.iReadingFrame, 1);
    EXPECT_TRUE(b.bIsRNA);
    EXPECT_TRUE(b.bAligned);
    EXPECT_EQ(b.lSeqLen, 6);
    // Works on the buffer left by the call above: kind 2 does not touch the reading frame, so the
    // 1 stored there must still be present.
    StoreSimulatedSet(b, 2, {"MKT"}, {"S1"}, 1, 3, code);
    EXPECT_EQ(b.sSeqType, "AA");
    EXPECT_FALSE(b.bIsRNA);
    EXPECT_EQ(b.iReadingFrame, 1);  // kept
    StoreSimulatedSet(b, 1, {"ACGU"}, {"S1"}, 1, 4, code);
    EXPECT_EQ(b.sSeqType, "NonProtein");
    EXPECT_TRUE(b.bIsRNA);
}

}  // namespace
}  // namespace korvi::sequence
