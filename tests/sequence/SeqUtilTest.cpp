// Consensus, random sequences and the other small sequence helpers.

#include <gtest/gtest.h>

#include "foundation/Random.h"
#include "sequence/GenCode.h"
#include "sequence/SeqUtil.h"
#include "sequence/SequenceTestSupport.h"

namespace korvi::sequence {
namespace {

using testing::RunErrorNumber;
using Seqs = std::vector<std::string>;

TEST(SeqHelpers, AlignedTestAndTypeIds) {
    SeqBuffer buffer;
    // The third sequence is shorter, so a check of the first one or two passes and a check of all
    // three fails: the second argument sets how many are looked at.
    buffer.sSeq = {"ACG", "ACG", "AC"};
    EXPECT_TRUE(SeqsAreAligned(buffer, 1));
    EXPECT_TRUE(SeqsAreAligned(buffer, 2));
    EXPECT_FALSE(SeqsAreAligned(buffer, 3));

    // The 7 shows whether a call writes code at all: it survives "Binary" and "standard", and
    // "VertMtDNA" replaces it with 2.
    std::int16_t type = -1, code = 7;
    SeqTypeToIDs("Binary", type, code);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(code, 7);
    SeqTypeToIDs("standard", type, code);
    EXPECT_EQ(code, 7);
    SeqTypeToIDs("VertMtDNA", type, code);
    EXPECT_EQ(code, 2);
}

TEST(RandomSequences, FromFrequencies) {
    Random::global().seed(11);
    Seqs seqs;
    // Three frequencies describe four bases. U gets what they leave of 1, so {0, 0, 0} in the next
    // call yields U throughout.
    RandomSeqFromFreq(2, {50, 3}, true, {1, 0, 0}, seqs);
    EXPECT_EQ(seqs, (Seqs{std::string(50, 'A'), "AAA"}));
    RandomSeqFromFreq(1, {40}, true, {0, 0, 0}, seqs);
    EXPECT_EQ(seqs[0], std::string(40, 'U'));
    std::vector<double> onlyW(20, 0.0);
    onlyW[17] = 1;
    RandomSeqFromFreq(1, {30}, false, onlyW, seqs);
    EXPECT_EQ(seqs[0], std::string(30, 'W'));
    // A base drawn at 0.25 in 20000 trials has a standard deviation of sqrt(20000 * 0.25 * 0.75),
    // about 61, so the margin of 300 is nearly five of them.
    RandomSeqFromFreq(1, {20000}, true, {0.25, 0.25, 0.25}, seqs);
    for (char base : std::string("ACGU")) {
        const auto count = std::count(seqs[0].begin(), seqs[0].end(), base);
        EXPECT_NEAR(count, 5000, 300) << base;
    }
}

TEST(Consensus, MajorityWithTiesToTheGlobalCounts) {
    // Column 1 ties A with C; the A in column 2 breaks the tie.
    EXPECT_EQ(ConsensusNucSeq({"AA", "AC", "CG", "CA"}, 4, 2), "AA");
    // Column 1 ties A and C at two; over both columns C has five and A two, so C wins.
    EXPECT_EQ(ConsensusNucSeq({"AC", "AC", "CG", "CC"}, 4, 2), "CC");
    EXPECT_EQ(ConsensusNucSeq({"AG", "AU", "CG", "CU"}, 4, 2), "AG");  // a full tie keeps the earlier letter
    // R, R, C: A, G and C one each; C is the most frequent overall.
    EXPECT_EQ(ConsensusNucSeq({"RC", "RC", "CC"}, 3, 2), "CC");
    EXPECT_EQ(ConsensusNucSeq({"-G", "-G", "NU"}, 3, 2), "GG");  // a gap column takes the commonest base
    EXPECT_EQ(ConsensusNucSeq({}, 0, 0), "");
    EXPECT_EQ(RunErrorNumber([] { ConsensusNucSeq({"ACG", "AC"}, 2, 3); }), 9);
    EXPECT_EQ(RunErrorNumber([] { ConsensusNucSeq({"Ac"}, 1, 2); }), 9);
}

TEST(SeqHelpers, AlphabetIndicesAndNameLines) {
    std::vector<std::int32_t> lengths;
    // N is not in the alphabet and gets 0, the same index as A, so the codes alone cannot tell the
    // two apart.
    const auto coded = EncodeSeqsByAlphabet({"ACGT", "N"}, 2, "ACGT", lengths);
    // The length 4 is needed, since a string built from the bare literal would end at its leading
    // zero.
    EXPECT_EQ(coded[0], std::string("\0\1\2\3", 4));
    EXPECT_EQ(coded[1], std::string(1, '\0'));
    EXPECT_EQ(lengths, (std::vector<std::int32_t>{4, 1}));

    // The blank inside the sequence of s1 is dropped, and neither the empty line nor the one with
    // a single word yields a record.
    std::string text = "s1 AC GT\r\n\r\nlonely\r\ns2\tACG\r\n";
    Seqs seqs, names;
    std::int32_t count = -1, length = -1;
    bool equal = true;
    ParseNameSeqLines(text, seqs, names, count, length, equal);
    EXPECT_EQ(names, (Seqs{"s1", "s2"}));
    EXPECT_EQ(seqs, (Seqs{"ACGT", "ACG"}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(length, 4);
    EXPECT_FALSE(equal);
    EXPECT_EQ(text.find('\t'), std::string::npos);
    // No line here holds both a name and a sequence, so the results of the first call must be
    // cleared, not kept.
    text = "none\nhere\n";
    ParseNameSeqLines(text, seqs, names, count, length, equal);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(seqs.empty());
}

TEST(SeqHelpers, IsoformReport) {
    std::string report;
    // The second isoform has exons 1 and 3 only, so exon 2 is reported as Skipped and its length
    // 20 is paired with Null.
    ReportIsoformAlignment({"g|1", "g|2", "g|3", "g|1", "g|3"}, {10, 20, 30, 11, 33}, 5, report);
    const auto row = [](const std::string& a, const std::string& b) {
        return std::string(12 - a.size(), ' ') + a + std::string(12 - b.size(), ' ') + b + "\r\n";
    };
    EXPECT_EQ(report, "Isoform alignment for gene: g\r\n\r\n" + row("1", "1") + row("2", "Skipped") + row("3", "3") +
                          "\r\nExon length:\r\n\r\n" + row("10", "11") + row("20", "Null") + row("30", "33"));
    // Exon numbers beyond 32 bits, NaN and infinities count as none, as words do.
    std::string odd, words;
    ReportIsoformAlignment({"g|1", "g|1e20", "g|nan", "g|-inf"}, {10, 20, 30, 40}, 4, odd);
    ReportIsoformAlignment({"g|1", "g|x", "g|y", "g|z"}, {10, 20, 30, 40}, 4, words);
    EXPECT_EQ(odd, words);
}

TEST(SeqHelpers, UnderscoreNamesGoLast) {
    Seqs seqs = {"a", "b", "c", "d"}, names = {"A", "B_x", "C", "D_y"};
    // The sequences move along with their names. The order among the moved names is not kept: D_y
    // ends up before B_x.
    MoveUnderscoreNamesLast(seqs, names, 4);
    EXPECT_EQ(names, (Seqs{"A", "C", "D_y", "B_x"}));
    EXPECT_EQ(seqs, (Seqs{"a", "c", "d", "b"}));
}

}  // namespace
}  // namespace korvi::sequence
