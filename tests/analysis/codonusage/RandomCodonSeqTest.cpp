// Random coding sequences: no stop codon under any code, the sense codons in
// their given proportions (checked by R's chisq.test), and the frequencies
// that cannot give a coding sequence refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "analysis/codonusage/mGPR.h"
#include "foundation/DOSOutput.h"
#include "foundation/Host.h"
#include "foundation/Random.h"
#include "sequence/GenCode.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::analysis::codonusage {
namespace {

// Discards the range and keeps just the latest value. The start value of -1 lets a test tell a
// reported 0 from no report at all.
struct QuietProgress : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double v) override { last = v; }
    double last = -1;
};

// Gives one amino acid letter per codon index, with '*' for a stop; the tests rely on that mark to
// find the stops of a code.
std::array<char, 64> CodeLetters(int id) {
    sequence::GenCodeTable code;
    std::string shortName;
    sequence::GetGenCode(id, code, shortName);
    return code.AAByCodon;
}

std::array<long, 64> CountCodons(const std::vector<std::string>& seqs) {
    std::array<long, 64> counts{};
    // Reads in frame from the first letter. Testing k + 2 against the size skips an incomplete
    // last codon and handles an empty sequence without unsigned underflow.
    for (const auto& s : seqs)
        for (std::size_t k = 0; k + 2 < s.size(); k += 3) ++counts[sequence::CodonIndex(s[k], s[k + 1], s[k + 2])];
    return counts;
}

TEST(RandomCodonSeq, NoStopUnderStandardOrMitochondrialCode) {
    Random::global().seed(115);
    QuietProgress progress;
    for (int id : {1, 2}) {
        const auto letters = CodeLetters(id);
        // Mode 1 takes 12 weights, four letters (A, C, G, U) for each codon position; mode 2 takes
        // 64, one per codon index.
        for (int mode : {1, 2}) {
            // Heavy weight on the stops and on A (AGA and AGG are stops of code 2).
            std::vector<double> freq = mode == 1 ? std::vector<double>{5, 1, 3, 1, 1, 1, 5, 1, 5, 1, 5, 1}
                                                 : std::vector<double>(64, 1.0);
            if (mode == 2) {
                for (int c = 0; c < 64; ++c)
                    if (letters[c] == '*') freq[c] = 50;
            }
            std::vector<std::string> seqs;
            // Lengths are in codons, so 7 gives 21 letters and 2000 gives 6000; 0 must still yield
            // an entry, an empty one.
            RandomCodonSeq(3, {0, 7, 2000}, mode, freq, letters, seqs, progress);
            ASSERT_EQ(seqs.size(), 3u);
            EXPECT_EQ(seqs[0], "");
            EXPECT_EQ(seqs[1].size(), 21u);
            EXPECT_EQ(seqs[2].size(), 6000u);
            EXPECT_EQ(seqs[2].find_first_not_of("ACGU"), std::string::npos);
            const auto counts = CountCodons(seqs);
            for (int c = 0; c < 64; ++c)
                if (letters[c] == '*') { EXPECT_EQ(counts[c], 0) << "code " << id << " codon " << c; }
            EXPECT_EQ(progress.last, 0);
        }
    }
}

// An empty string from RandomCodonFreqProblem means the weights are usable; other text is the
// reason for refusal.
TEST(RandomCodonSeq, RefusesFrequenciesWithoutSenseWeight) {
    const auto standard = CodeLetters(1);
    std::vector<double> onlyStops(64, 0.0);
    onlyStops[48 + 8] = 1;  // UAA
    EXPECT_NE(RandomCodonFreqProblem(2, onlyStops, standard), "");
    std::vector<double> negative(64, 1.0);
    negative[5] = -1;
    EXPECT_NE(RandomCodonFreqProblem(2, negative, standard), "");
    // Only U at position 1, A at 2, A or G at 3: UAA and UAG only.
    EXPECT_NE(RandomCodonFreqProblem(1, {0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0}, standard), "");
    // Position 2 has no weight at all, so the product is zero for each codon.
    EXPECT_NE(RandomCodonFreqProblem(1, {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}, standard), "");
    EXPECT_EQ(RandomCodonFreqProblem(1, {0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1}, standard), "");  // UAC, UAU
    QuietProgress progress;
    std::vector<std::string> seqs;
    // The generator must refuse the same weights itself, even when the caller has not checked them
    // first.
    EXPECT_TRUE(test::RaisesRunError([&] { RandomCodonSeq(1, {3}, 2, onlyStops, standard, seqs, progress); }, test::ErrorKind::Refusal, 5));
}

// Each file holds a count and a weight per row. Dividing by the sum lets the weights stay
// unnormalised, and one p-value is printed per file, in argument order.
const char* const kChiSquare = R"(
for (f in commandArgs(TRUE)) {
  d <- read.table(f)
  cat(chisq.test(d$V1, p = d$V2 / sum(d$V2))$p.value, "\n")
}
)";

// Unnormalised weights, stops weighted too: the sense codons come out in
// proportion to their weights, and in the position mode to the products of
// their letters' weights.
TEST(RandomCodonSeq, SenseCodonsFollowTheirWeightsByChiSquare) {
    // A fixed seed keeps the draws, and so the p-values, the same from run to run.
    Random::global().seed(62);
    const auto letters = CodeLetters(1);
    QuietProgress progress;
    std::vector<double> codonWeights(64);
    for (int c = 0; c < 64; ++c) codonWeights[c] = 1 + c % 7;
    const std::vector<double> positionWeights{1, 2, 3, 4, 2, 2, 1, 5, 3, 1, 1, 1};
    test::TempFolder folder;
    std::string script;
    for (int mode : {2, 1}) {
        const std::vector<double>& w = mode == 2 ? codonWeights : positionWeights;
        std::vector<std::string> seqs;
        RandomCodonSeq(1, {100000}, mode, w, letters, seqs, progress);
        const auto counts = CountCodons(seqs);
        std::string table;
        for (int c = 0; c < 64; ++c) {
            // Stops are left out so that R normalises over sense codons alone; a weighted stop
            // with a count of zero would ruin the fit.
            if (letters[c] == '*') continue;
            // The index splits into base-4 digits, first letter highest: UCA is 52, digits 3, 1,
            // 0, so its weight is w[3] * w[5] * w[8] = 4 * 2 * 3 = 24.
            const double expected = mode == 2 ? w[c] : w[c / 16] * w[4 + c / 4 % 4] * w[8 + c % 4];
            table += std::to_string(counts[c]) + " " + std::to_string(expected) + "\n";
        }
        test::WriteWholeFile(folder / ("mode" + std::to_string(mode) + ".txt"), table);
    }
    DOSOutput dos;
    std::string error, output;
    ASSERT_TRUE(dos.ExecuteCommand(
        {{"/usr/bin/Rscript", "-e", kChiSquare, folder / "mode2.txt", folder / "mode1.txt"}, ""}, error, true, output))
        << error;
    std::istringstream in(output);
    // The labels must follow the order of the files on the command line, mode 2 before mode 1.
    for (const char* mode : {"codon", "position"}) {
        // If R prints no number, p ends as -1 or 0, and the check below fails either way.
        double p = -1;
        in >> p;
        EXPECT_GT(p, 0.001) << mode << " mode";
    }
}

}  // namespace
}  // namespace korvi::analysis::codonusage
