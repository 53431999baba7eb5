// Amino-acid alphabet tables, counting utilities, the protein test and the
// amino-acid adaptation index.

#include <gtest/gtest.h>

#include "sequence/AAAlphabet.h"
#include "sequence/AASeqUtil.h"
#include "sequence/SequenceTestSupport.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

using testing::RecordingProgress;
using testing::RunErrorNumber;

TEST(AAIndexTable, ClassesOfCodes) {
    const auto table = BuildAAIndexTable();
    const std::pair<char, int> cases[] = {{'A', 0}, {'V', 19}, {'*', 20}, {'B', 21}, {'Z', 21},
                                          {'X', 21}, {'-', 21}, {'?', 21}, {'\0', 21}, {'W', 17}};
    for (const auto& [code, cls] : cases) EXPECT_EQ(table[static_cast<unsigned char>(code)], cls) << code;
    // A lower-case letter is an error through ClassOfCode; it does not fall into class 21 with the
    // gaps and ambiguity codes.
    EXPECT_EQ(RunErrorNumber([&] { ClassOfCode(table, 'a', "test"); }), 9);
}

TEST(AACounts, TotalsFromCodonsAndUnresolvedSites) {
    std::array<double, 21> totals{};
    CountAATotals({"A-X*"}, 1, 4, totals);
    // A goes to its own slot, while the gap, the X and the stop share slot 20, which makes 3.
    EXPECT_EQ(totals[0], 1);
    EXPECT_EQ(totals[20], 3);
    // The stated length of 3 exceeds the two letters present. The check comes before any counting,
    // so the totals keep their values.
    EXPECT_EQ(RunErrorNumber([&] { CountAATotals({"A-"}, 1, 3, totals); }), 9);
    EXPECT_EQ(totals[0], 1);  // nothing added by the refused call

    std::array<std::int32_t, 20> fromCodons{};
    // Three codons (those of the first sequence) are read; ATG with T is no codon.
    CountAAFromCodons({"AUGUAA---UU", "ATGAUGAUGAUG"}, 2, fromCodons);
    // Slot 12 is M. The first sequence gives one AUG, as the stop, the gap codon and the
    // incomplete UU add nothing. Of ATG, AUG and AUG in the second, two count, and its fourth
    // codon is not read.
    EXPECT_EQ(fromCodons[12], 3);
    int all = 0;
    for (int c : fromCodons) all += c;
    EXPECT_EQ(all, 3);

    std::vector<std::string> seqs = {"AB-C", "ACDC"};
    std::int32_t length = 4;
    DeleteUnresolvedAASites(seqs, length, 2, true);
    // With true, a site unresolved in one sequence is removed from all of them: B and the gap take
    // columns 2 and 3 out of both rows.
    EXPECT_EQ(seqs, (std::vector<std::string>{"AC", "AC"}));
    EXPECT_EQ(length, 2);
    seqs = {"AB-C", "ACDC"};
    // With false each sequence loses only its own unresolved letters, so the rows may end with
    // different lengths. The length goes in as 2 from the call before and comes back as 4, that of
    // the longest row.
    DeleteUnresolvedAASites(seqs, length, 2, false);
    EXPECT_EQ(seqs, (std::vector<std::string>{"AC", "ACDC"}));
    EXPECT_EQ(length, 4);
    seqs = {"X-", "?B"};  // nothing left
    length = 2;
    DeleteUnresolvedAASites(seqs, length, 2, true);
    EXPECT_EQ(seqs, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(length, 0);
}

TEST(AACounts, PairsResidueCodesAndDipeptides) {
    const auto table = BuildAAIndexTable();
    numeric::Matrix pairs(22, 22, 9.0);
    // The first call wipes the nines. With true, the X and R pair is left out; with false, as
    // below, it is counted in row 21, column 1.
    CountAAPairs("AX", "AR", table, pairs, true);
    EXPECT_EQ(pairs(0, 0), 1);
    EXPECT_EQ(pairs(21, 1), 0);
    CountAAPairs("AX", "AR", table, pairs, false);
    EXPECT_EQ(pairs(21, 1), 1);
    numeric::Matrix small(20, 20, 5.0);
    // Class 21 needs a 22 by 22 matrix, so a smaller one is refused before anything is written to
    // it.
    EXPECT_EQ(RunErrorNumber([&] { CountAAPairs("AX", "AR", table, small, false); }), 9);
    EXPECT_EQ(small, numeric::Matrix(20, 20, 5.0));

    std::vector<std::int32_t> counts(3, 4);
    CountResidueCodes("AAC-", counts, "AC-", false);
    // With false the old fours are cleared first, giving A 2, C 1 and gap 1. The same call with
    // true adds to them, which doubles each count.
    EXPECT_EQ(counts, (std::vector<std::int32_t>{2, 1, 1}));
    CountResidueCodes("AAC-", counts, "AC-", true);
    EXPECT_EQ(counts, (std::vector<std::int32_t>{4, 2, 2}));

    // Neither array is set beforehand, so the first call has to pass false, which starts the
    // counts from zero.
    std::array<double, 22> singles;
    std::array<std::array<double, 21>, 21> di;
    CountAAAndDipeptides("AC*G", singles, di, table, false);
    EXPECT_EQ(singles[0] + singles[4] + singles[20] + singles[7], 4);
    // The pairs are A with C, C with the stop, and the stop with G. A stop is a full member of the
    // 21 by 21 table.
    EXPECT_EQ(di[0][4], 1);
    EXPECT_EQ(di[4][20], 1);
    EXPECT_EQ(di[20][7], 1);
    CountAAAndDipeptides("AXC", singles, di, table, false);
    EXPECT_EQ(singles[0], 1);
    EXPECT_EQ(singles[4], 1);
    EXPECT_EQ(singles[21], 1);
    double pairTotal = 0;
    for (const auto& row : di)
        for (double v : row) pairTotal += v;
    // Both pairs of AXC involve X, whose class 21 lies outside the table, and A is not paired with
    // C across it. The zero total also shows that the earlier pairs were cleared.
    EXPECT_EQ(pairTotal, 0);
    // Longer than a 16-bit counter reaches.
    CountAAAndDipeptides(std::string(40000, 'A'), singles, di, table, false);
    EXPECT_EQ(singles[0], 40000);
    // n letters have n - 1 neighbouring pairs.
    EXPECT_EQ(di[0][0], 39999);
}

TEST(AACounts, CodonsUnderAnAlignedProtein) {
    const std::string nucleotides = "CAUGGCCAAAGAUUUGGCUUAA";  // frame 2: AUG GCC AAA GAU UUG GCU UAA
    std::string message;
    // Each residue takes the next codon and a gap in the protein becomes three gaps. The closing
    // UAA is dropped because no residue is left for it.
    const std::string aligned = AlignCodonsToAA(nucleotides, "s1", "M-AKDLA", 7, message, tGenCode().AAByCodon);
    EXPECT_EQ(aligned, "AUG---GCCAAAGAUUUGGCU");
    EXPECT_FALSE(message.empty());  // the note on the dropped first nucleotide
    // Nineteen nucleotides hold six codons after the first is dropped, but the protein has seven
    // residues, so W finds no codon.
    EXPECT_EQ(RunErrorNumber([&] {
                  AlignCodonsToAA(nucleotides.substr(0, 19), "s1", "M-AKDLAW", 8, message, tGenCode().AAByCodon);
              }),
              9);
}

TEST(ProteinText, LettersAndTheQuestion) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // Nucleotide letters alone are no protein, and text with plenty of other amino-acid letters is
    // one; neither case asks the user.
    EXPECT_FALSE(IsProteinText({"ACGT"}));
    EXPECT_TRUE(IsProteinText({"MK", "LE"}));
    EXPECT_TRUE(ui.inputs.empty());
    ui.answerInput("1");
    // A lone E among nucleotide letters is ambiguous, so the user decides: "1" means protein,
    // while "2" or no answer at all gives false.
    EXPECT_TRUE(IsProteinText({"ACGTE"}));
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].title, "Input");
    EXPECT_EQ(ui.inputs[0].defaultText, "1");
    EXPECT_NE(ui.inputs[0].prompt.find("containing E which"), std::string::npos);
    ui.answerInput("2");
    EXPECT_FALSE(IsProteinText({"ACGTE"}));
    ui.answerInput(std::nullopt);
    EXPECT_FALSE(IsProteinText({"ACGTE"}));
}

std::array<double, 20> Reference() {
    std::array<double, 20> ref;
    // A straight ramp from 0.5 to 0.5 + 19 * 0.25 = 5.25. Counts that rise or fall evenly over the
    // same letters therefore give an index of 1 or -1.
    for (int k = 0; k < 20; ++k) ref[k] = 0.5 + k * 0.25;
    return ref;
}

// A protein with count k + 1 of the k-th letter of "ACDEFGHIKLMNPQRSTVWY"
// (reversed when `decreasing`).
std::string LinearProtein(bool decreasing) {
    const std::string letters = "ACDEFGHIKLMNPQRSTVWY";
    std::string p;
    // The counts 1 to 20 add up to 210 letters in either direction.
    for (int k = 0; k < 20; ++k) p += std::string(decreasing ? 20 - k : k + 1, letters[k]);
    return p;
}

TEST(AAAI, IndicesDetailsAndTable) {
    RecordingProgress progress;
    std::vector<double> index;
    std::string report = "head\r\n";
    const std::vector<std::string> seqs = {"ACDEFGHIKLMNPQRSTVWY", LinearProtein(false) + "-*X",
                                           LinearProtein(true), LinearProtein(false)};
    ComputeAAAI(seqs, {"flat", "up", "down", "up again"}, 4, Reference(), false, report, index, progress);
    ASSERT_EQ(index.size(), 4u);
    // The first sequence has each residue once. Counts without any spread give 0 rather than a
    // failed division.
    EXPECT_EQ(index[0], 0.0);
    EXPECT_NEAR(index[1], 1.0, 1e-12);
    EXPECT_NEAR(index[2], -1.0, 1e-12);
    EXPECT_EQ(index[3], index[1]);  // gaps, stops and X change nothing
    // SeqLen is the full text length: "up" shows 213, its 210 residues plus the gap, stop and X
    // that the index ignores.
    EXPECT_EQ(report, "head\r\n"
                      "SeqName                 SeqLen       AAAI\r\n" +
                          std::string(42, '-') +
                          "\r\n"
                          "flat                        20   0.00000\r\n"
                          "up                         213   1.00000\r\n"
                          "down                       210  -1.00000\r\n"
                          "up again                   210   1.00000\r\n");

    report.clear();
    ComputeAAAI({seqs[2]}, {"down"}, 1, Reference(), false, report, index, progress);
    EXPECT_EQ(report, "AAAI = -1.000\r\n");  // the 6-character field keeps the first six
    report.clear();
    ComputeAAAI({seqs[1]}, {"up"}, 1, Reference(), true, report, index, progress);
    const std::string head = "Output for sequence: up\r\nAA  ObsFreq         w\r\n" + std::string(33, '=') + "\r\n";
    EXPECT_EQ(report.substr(0, head.size()), head);
    EXPECT_NE(report.find("  A         1     0.500\r\n"), std::string::npos);
    EXPECT_NE(report.find("  Y        20     5.250\r\n"), std::string::npos);
    // The closing line is 13 characters and three CRLF pairs, 19 in all. Unlike -1.0000, the value
    // 1.0000 fits the six-character field whole.
    EXPECT_EQ(report.substr(report.size() - 19), "AAAI = 1.0000\r\n\r\n\r\n");
}

}  // namespace
}  // namespace korvi::sequence
