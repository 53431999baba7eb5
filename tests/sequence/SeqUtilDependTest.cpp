// Reconstruction-report readers, pair labels, 5'-site deletion, CpG odds
// ratios, flanking counts, base codes and the ambiguity-sharing base counts.

#include <gtest/gtest.h>

#include <cmath>

#include "sequence/composition/NucFreq.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtilDepend.h"
#include "sequence/SequenceTestSupport.h"
#include "support/LocaleSwitch.h"

namespace korvi::sequence {
namespace {

using testing::RunErrorNumber;

// Exercises the readers of reconstruction reports, the pair labels and several counts over
// nucleotide sequences. The two texts below feed the readers, which return sequences through their
// arguments but put the branches into the shared lists behind sPairLabel and lNumPair.
// BuildPairLabels writes the same lists and they outlive a test, so tests that compare old labels
// with new ones set them first. The remaining tests use short sequences whose counts can be
// followed by hand.
const std::string kMarginalReport =
    "Supplemental results\r\n\r\n((1, 2), 3);\r\n\r\n   4..5     5..1  \r\n\r\n"
    "List of extant and reconstructed sequences\r\n\r\n     2     6\r\n\r\n"
    "Human    TCA TTG\r\nnode #7  TCA TTG\r\n\r\nOverall accuracy\r\n";

// A List line about the sites comes before the lower-case list line that heads the sequences, so
// the reader must get past the first one. Unlike the marginal report, this one states neither the
// number of sequences nor their length.
const std::string kParsimonyReport =
    "(1) Branch lengths and substitution pattern\n   4..5     5..1     5..2\n  0.1 0.2 0.3\n"
    "List of most parsimonious reconstructions (MPRs) at each site\nand then more\n\n   1  AA:  A  |\n\n"
    "list of extant and reconstructed sequences\n\nHuman    TCA TTG\nnode #7  TCA TTG\n";

TEST(RstReaders, MarginalReport) {
    std::string text = kMarginalReport;
    std::vector<std::string> seqs, names;
    std::int32_t count = 0, length = 0;
    ReadPAMLRst(text, seqs, names, count, length);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(names, (std::vector<std::string>{"Human", "node #7"}));
    // This reader drops the blank between codons and turns T into U; the parsimony reader drops
    // the blank but keeps T.
    EXPECT_EQ(seqs, (std::vector<std::string>{"UCAUUG", "UCAUUG"}));
    EXPECT_EQ(sPairLabel(), (std::vector<std::string>{"4..5", "5..1"}));
    EXPECT_EQ(lNumPair(), 2);
    EXPECT_EQ(text.find('\r'), std::string::npos);  // line breaks normalised in the caller's text
}

TEST(RstReaders, ParsimonyReportKeepsItsLastLine) {
    // Three labels before and three branches after leave the count at 3 either way. Only the label
    // itself, 2..3 before and 5..2 after, shows that the report replaced them.
    BuildPairLabels(3);
    std::string text = kParsimonyReport;
    text.pop_back();  // the last line has no line break
    std::vector<std::string> seqs, names;
    std::int32_t count = 0, length = 0;
    ReadRstMP(text, seqs, names, count, length);
    EXPECT_EQ(names, (std::vector<std::string>{"Human ", "node#7"}));
    EXPECT_EQ(seqs, (std::vector<std::string>{"TCATTG", "TCATTG"}));
    EXPECT_EQ(length, 6);
    EXPECT_EQ(lNumPair(), 3);
    EXPECT_EQ(sPairLabel()[2], "5..2");  // the report's branches replace the pair labels

    std::string many = kParsimonyReport;
    // The 2 sequences of the report and 148 more make 150. With no count to go by, the reader has
    // to carry on to the end of the text.
    for (int i = 0; i < 148; ++i) many += "s" + std::to_string(i) + " ACG\n";
    ReadRstMP(many, seqs, names, count, length);
    EXPECT_EQ(count, 150);
    EXPECT_EQ(seqs.size(), 150u);
}

// The "List" line in either case is found under a locale whose "i" and "I"
// are no case pair.
TEST(RstReaders, ReadUnderATurkishLocale) {
    test::LocaleSwitch turkish(test::kTurkishLocale);
    // Under another locale the checks below would pass without proving anything, so the test fails
    // here if the switch did not take.
    ASSERT_TRUE(turkish.Taken());
    std::vector<std::string> seqs, names;
    std::int32_t count = 0, length = 0;
    std::string marginal = kMarginalReport;
    ReadPAMLRst(marginal, seqs, names, count, length);
    EXPECT_EQ(seqs, (std::vector<std::string>{"UCAUUG", "UCAUUG"}));
    std::string parsimony = kParsimonyReport;
    ReadRstMP(parsimony, seqs, names, count, length);
    EXPECT_EQ(names, (std::vector<std::string>{"Human ", "node#7"}));
    EXPECT_TRUE(IsAncestralFileName("/d/out.rst"));
    EXPECT_TRUE(IsAncestralFileName("/d/OUT.MP"));
    // The ending of the name decides, not its stem.
    EXPECT_FALSE(IsAncestralFileName("/d/rst.fas"));
}

TEST(RstReaders, IncompleteReportsChangeNothing) {
    std::vector<std::string> seqs = {"KEEP"}, names = {"kept"};
    std::int32_t count = 1, length = 4;
    // The single label 1..2 differs from the 3..1 and 3..2 in the broken reports, so labels stored
    // before a failure would be noticed.
    BuildPairLabels(2);
    // The texts fail at different stages: no tree, no branches, no list, too few sequences, no
    // length beside the count, and a name that runs into its bases without a blank.
    const std::vector<std::string> cases = {
        "no tree here\n",
        "(1,2);\nno branches\n",
        "(1,2);\n 3..1 3..2\nno list\n",
        "(1,2);\n 3..1 3..2\nList\n\n  3  6\n\nA  ACG\nB  ACG\n",  // cut off after two of three
        "(1,2);\n 3..1 3..2\nList\n\n  3\n",
        "(1,2);\n 3..1 3..2\nList\n\n  2  6\n\nHumanACGTTT\nB ACG\n",
    };
    // Each text is copied because the readers take it by reference and may rewrite it.
    for (std::string text : cases) {
        EXPECT_EQ(RunErrorNumber([&] { ReadPAMLRst(text, seqs, names, count, length); }), 62) << text;
        EXPECT_EQ(seqs, std::vector<std::string>{"KEEP"});
        EXPECT_EQ(count, 1);
        EXPECT_EQ(sPairLabel(), std::vector<std::string>{"1..2"});
    }
    for (std::string text : {std::string("Branch lengths\n 1..2\nList\n\n\n"), std::string("nothing\n"),
                             std::string("Branch length\n 1..2\nList\nnoblankline\n")}) {
        EXPECT_EQ(RunErrorNumber([&] { ReadRstMP(text, seqs, names, count, length); }), 62) << text;
        EXPECT_EQ(names, std::vector<std::string>{"kept"});
    }
}

TEST(PairLabels, PaddedToTheDigitsOfTheCount) {
    BuildPairLabels(3);
    EXPECT_EQ(sPairLabel(), (std::vector<std::string>{"1..2", "1..3", "2..3"}));
    EXPECT_EQ(lNumPair(), 3);
    BuildPairLabels(10);
    // Ten sequences make 10 * 9 / 2 = 45 pairs, and since 10 has two digits, the smaller numbers
    // get a leading zero.
    ASSERT_EQ(lNumPair(), 45);
    EXPECT_EQ(sPairLabel().front(), "01..02");
    EXPECT_EQ(sPairLabel().back(), "09..10");
    // A single sequence forms no pair.
    EXPECT_EQ(RunErrorNumber([] { BuildPairLabels(1); }), 9);
}

TEST(FivePrimeDeletion, ReadingFrameFollows) {
    struct Case {
        std::int32_t n;
        std::string type;
        std::int16_t frame, newFrame;
    };
    // For coding types the new frame is ((frame - 1 - n) mod 3) + 1: four sites off frame 1 give
    // (-4 mod 3) + 1 = 3, because the codon that began at site 7 now begins at site 3. For AA and
    // NonProtein the frame stays as it was.
    const Case cases[] = {{4, "Standard", 1, 3}, {3, "Standard", 1, 1}, {1, "Standard", 2, 1},
                          {2, "Standard", 3, 1}, {4, "AA", 1, 1},       {2, "NonProtein", 1, 1}};
    for (const Case& c : cases) {
        std::vector<std::string> seqs = {"ACGUACGU", "ACG"};
        std::int16_t frame = c.frame;
        std::int32_t length = 8;
        DeleteFivePrimeSites(c.n, seqs, true, c.type, frame, 2, length);
        EXPECT_EQ(frame, c.newFrame) << c.n << c.type;
        EXPECT_EQ(length, 8 - c.n);
        EXPECT_EQ(seqs[0].size(), 8u - c.n);
    }
    std::vector<std::string> seqs = {"ACG"};
    std::int16_t frame = 1;
    std::int32_t length = 3;
    DeleteFivePrimeSites(5, seqs, false, "Standard", frame, 1, length);
    EXPECT_EQ(seqs[0], "");
    EXPECT_EQ(length, 0);  // not below zero
}

TEST(CpGOddsRatios, OneAndBothStrands) {
    std::vector<double> cpg, second, cpa, gc;
    DinucOddsRatios({"ACGU", "AAAA"}, 2, false, cpg, second, cpa, gc);
    // The ratio is the CpG count times the sequence length over C times G: 1 * 4 / (1 * 1). The
    // length is 4, not the 3 dinucleotides.
    EXPECT_DOUBLE_EQ(cpg[0], 4.0);
    EXPECT_DOUBLE_EQ(gc[0], 0.5);
    EXPECT_TRUE(std::isnan(cpg[1]));  // no C and no G: no ratio, not a number shown
    EXPECT_EQ(gc[1], 0.0);
    // Both strands: CGCA has C 2, G 1, A 1; merged C = G = 3, A = U = 1;
    // CpG is self-complementary (doubled to 2), CpA joins UpG (1).
    DinucOddsRatios({"CGCA"}, 1, true, cpg, second, cpa, gc);
    // Both strands together hold 2 * 4 = 8 bases, so CpG gives 8 * 2 / (3 * 3) and the merged CpA
    // and UpG give 8 * 1 / (3 * 1).
    EXPECT_DOUBLE_EQ(cpg[0], 2 * 4 * 2.0 / 9);
    EXPECT_DOUBLE_EQ(second[0], 2 * 4 * 1.0 / 3);
    // The merged class is reported once, in second, so this one stays at zero.
    EXPECT_EQ(cpa[0], 0.0);
    EXPECT_DOUBLE_EQ(gc[0], 0.75);
}

TEST(FlankingCounts, OccurrencesOfAMotif) {
    std::vector<std::int32_t> bases, left, right, pairs;
    const auto run = [&](const std::vector<std::string>& seqs) {
        std::vector<std::int32_t> lengths;
        for (const auto& s : seqs) lengths.push_back(static_cast<std::int32_t>(s.size()));
        EXPECT_TRUE(GetFlankingCount(seqs, static_cast<std::int32_t>(seqs.size()), lengths, "CG", 2, "ACGU", bases,
                                     left, right, pairs));
    };
    run({"ACGU"});
    EXPECT_EQ(bases, (std::vector<std::int32_t>{1, 1, 1, 1, 0}));
    EXPECT_EQ(left, (std::vector<std::int32_t>{1, 0, 0, 0}));
    EXPECT_EQ(right, (std::vector<std::int32_t>{0, 0, 0, 1}));
    ASSERT_EQ(pairs.size(), 16u);
    // The cell is 4 * left + right in the order of ACGU: A on the left is 0 and U on the right is
    // 3.
    EXPECT_EQ(pairs[3], 1);
    run({"CGAA", "AACG"});
    // One motif opens its sequence and the other closes its own, so each has a single flank and no
    // pair. A left count of 1, not 2, also shows that the counts of the previous run are gone.
    EXPECT_EQ(left[0], 1);
    EXPECT_EQ(right[0], 1);
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), 0), 16);
    run({"ACGNCGU"});
    EXPECT_EQ(left, (std::vector<std::int32_t>{1, 0, 0, 0}));
    EXPECT_EQ(right, (std::vector<std::int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), 0), 16);  // both pairs have an N flank: none counted
    // A letter outside ACGU goes into the fifth count.
    EXPECT_EQ(bases[4], 1);
    std::vector<std::int32_t> lengths = {4};
    EXPECT_EQ(RunErrorNumber([&] { GetFlankingCount({"ACGU"}, 1, lengths, "", 0, "ACGU", bases, left, right, pairs); }), 5);
}

TEST(BaseCodes, MatrixOfCodes) {
    const auto codes = EncodeNucMatrix({"ACGT", "U-AC"}, 2, 4);
    // U is 3, but T gets 4, the same code as the gap in the next row.
    EXPECT_EQ(codes[0], (std::vector<std::uint8_t>{0, 1, 2, 4}));
    EXPECT_EQ(codes[1], (std::vector<std::uint8_t>{3, 4, 0, 1}));
    // A length beyond the end of a sequence is refused, and so is a letter without a code, such as
    // Z below.
    EXPECT_EQ(RunErrorNumber([] { EncodeNucMatrix({"AC"}, 1, 3); }), 9);
    EXPECT_EQ(RunErrorNumber([] { EncodeNucMatrix({"AZ"}, 1, 2); }), 9);
}

TEST(IUPACCounts, SharesOfAmbiguityCodes) {
    struct Case {
        std::string seq;
        std::array<double, 4> bases;
        std::vector<std::tuple<int, int, double>> pairs;  // every non-zero cell
    };
    // A code is split evenly over its bases, and a pair gets the product of both shares: B and D
    // stand for three bases each, so each of their nine cells gets 1/3 * 1/3 = 1/9.
    const double q = 0.25, t = 1.0 / 3, n = 1.0 / 9;
    // Cells are indexed by first base, then second. The gap and N add nothing and break the chain
    // of pairs, whereas ? counts as a quarter of each base.
    const std::vector<Case> cases = {
        {"ACGU", {1, 1, 1, 1}, {{0, 1, 1}, {1, 2, 1}, {2, 3, 1}}},
        {"AR", {1.5, 0, 0.5, 0}, {{0, 0, 0.5}, {0, 2, 0.5}}},
        {"CRA", {1.5, 1, 0.5, 0}, {{1, 0, 0.5}, {1, 2, 0.5}, {0, 0, 0.5}, {2, 0, 0.5}}},
        {"?A", {1.25, q, q, q}, {{0, 0, q}, {1, 0, q}, {2, 0, q}, {3, 0, q}}},
        {"BD", {t, t, 2 * t, 2 * t},
         {{1, 0, n}, {1, 2, n}, {1, 3, n}, {2, 0, n}, {2, 2, n}, {2, 3, n}, {3, 0, n}, {3, 2, n}, {3, 3, n}}},
        {"A-NG", {1, 0, 1, 0}, {}},
        {"R", {0.5, 0, 0.5, 0}, {}},
    };
    for (const Case& c : cases) {
        // The counts and the table start with leftover values, so a function that added to them or
        // skipped a cell would fail.
        std::array<double, 4> counts{9, 9, 9, 9};
        std::array<std::array<double, 4>, 4> table;
        for (auto& row : table) row.fill(5);
        GetPairFreqIUPAC(c.seq, counts, &table);
        for (int b = 0; b < 4; ++b) EXPECT_NEAR(counts[b], c.bases[b], 1e-15) << c.seq;
        std::array<std::array<double, 4>, 4> expected{};
        for (const auto& [x, y, v] : c.pairs) expected[x][y] = v;
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y) EXPECT_NEAR(table[x][y], expected[x][y], 1e-15) << c.seq << x << y;
    }
    std::array<double, 4> counts{3, 3, 3, 3};
    EXPECT_EQ(RunErrorNumber([&] { GetPairFreqIUPAC("acgu", counts); }), 9);
    EXPECT_EQ(RunErrorNumber([&] { GetPairFreqIUPAC("", counts); }), 9);
    // The refused calls left the caller's counts untouched.
    EXPECT_EQ(counts[0], 3);
}

}  // namespace
}  // namespace korvi::sequence
