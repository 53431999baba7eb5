// The two-group weight matrix: its constant term, undefined cells, the report
// and the third set, with the weights checked by an R script of the formula.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "analysis/motifs/pwm/TwoGroupPWM.h"
#include "foundation/DOSOutput.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

// Checks the two-group weights as numbers and the report as text. Weights come straight from
// TwoGroupWeights, while report tests call TwoGroupPWM, which asks its questions through the
// installed host. Those tests therefore queue their answers on ui_ before the call and then search
// the returned string.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class TwoGroup : public ::testing::Test {
protected:
    // The host pointer refers to a member of the fixture, so TearDown resets it before ui_ is
    // destroyed.
    void SetUp() override { setHost(&ui_); }
    void TearDown() override { setHost(nullptr); }
    test::ScriptedHost ui_;
    const std::vector<std::string> pos_{"ACGT", "ACGA", "TCGA"};
    const std::vector<std::string> posNames_{"p1", "p2", "p3"};
    // The last two entries test letter handling: the gap and the N in A-NA count as A, and lower
    // case counts like upper case.
    const std::vector<std::string> neg_{"GCTA", "ACTT", "AGTA", "CCGA", "A-NA", "acgu"};
    const std::vector<std::string> negNames_{"n1", "n2", "n3", "n4", "n5", "a-rather-long-name"};
};

TEST_F(TwoGroup, EqualGroupsHaveNoConstantTerm) {
    const auto W = TwoGroupWeights(pos_, 3, 4, pos_, 3, "ACGU", 0.0001);
    for (double w : W)
        if (!std::isnan(w)) { EXPECT_NEAR(w, 0, 1e-14); }
    // The same count and total in groups of 3 and 6 leave log2(6/3) = 1.
    const auto twice = TwoGroupWeights(pos_, 3, 4, {"ACGT", "ACGA", "TCGA", "GGGG", "GGGG", "GGGG"}, 6, "ACGU", 0.0001);
    // Cells are stored letter by letter, so an index is letter * length + site, both from 0. Equal
    // totals give equal pseudocounts, which cancel.
    EXPECT_NEAR(twice[1 * 4 + 1], 1, 1e-14);  // C at site 2: 3 of 3 against 3 of 6, totals 3 and 3
}

TEST_F(TwoGroup, ZeroRatiosAreNotAvailable) {
    // With alpha 0 nothing is added to the counts, so a zero count reaches the ratio unchanged.
    const auto W = TwoGroupWeights({"AA"}, 1, 2, {"CC"}, 1, "ACGU", 0);
    EXPECT_TRUE(std::isnan(W[0]));      // A: 1 against 0
    EXPECT_TRUE(std::isnan(W[2 * 2]));  // G: 0 against 0
}

TEST_F(TwoGroup, WeightsEqualAnRScriptOfTheFormula) {
    const auto W = TwoGroupWeights(pos_, 3, 4, neg_, 6, "ACGU", 0.01);
    test::TempFolder folder;
    // These are the fixture's groups as the weights must read them: T as U, A-NA as AAAA, acgu as
    // ACGU.
    std::ofstream(folder / "g.txt") << "ACGU ACGA UCGA\nGCUA ACUU AGUA CCGA AAAA ACGU\n";
    const char* script = R"(
g <- strsplit(readLines(commandArgs(TRUE)[1]), " "); a <- c("A","C","G","U")
cnt <- function(s) { M <- do.call(rbind, strsplit(s, "")); t(sapply(a, function(x) colSums(M == x))) }
c1 <- cnt(g[[1]]); c2 <- cnt(g[[2]]); L <- ncol(c1)
b1 <- 0.01 * rowSums(c1) / L; b2 <- 0.01 * rowSums(c2) / L
W <- log2((c1 + b1) / (c2 + b2)) + log2(length(g[[2]]) / length(g[[1]]))
cat(sprintf("%.17g", as.vector(t(W))))
)";
    DOSOutput dos;
    std::string error, output;
    // The script travels as one argument, and the path after it becomes its commandArgs(TRUE)[1].
    ASSERT_TRUE(dos.ExecuteCommand({{"/usr/bin/Rscript", "-e", script, folder / "g.txt"}, ""}, error, true, output));
    std::istringstream in(output);
    // The script transposes its matrix before printing, so values arrive in the order of W, all
    // sites of A first.
    for (double w : W) {
        double expected;
        ASSERT_TRUE(in >> expected);
        EXPECT_NEAR(w, expected, 1e-12);
    }
}

TEST_F(TwoGroup, ReportWithoutAThirdSet) {
    ui_.answerMessage(MsgResult::No);
    std::string out;
    ASSERT_TRUE(TwoGroupPWM(pos_, posNames_, 3, 4, neg_, negNames_, 6, "ACGU", 90, out, 0.0001));
    EXPECT_EQ(out.rfind("Two-Group Position weight matrix output:\r\n\r\nPart I. Frequencies\r\n", 0), 0u);
    // A occurs 1 + 2 + 1 = 4 times in pos_ and 1 + 1 + 2 + 1 + 4 + 1 = 10 times in neg_, where
    // A-NA gives 4.
    EXPECT_TRUE(Holds(out, "A    " + std::string(11, ' ') + "4" + std::string(10, ' ') + "10\r\n"));
    EXPECT_TRUE(Holds(out, "alpha = 0.0001 is added"));
    EXPECT_TRUE(Holds(out, "Code           1           2           3           4\r\n"));
    EXPECT_TRUE(Holds(out, "\r\na-rather"));  // cut to the POS name width
    EXPECT_EQ(out.substr(out.size() - 6), "\r\n\r\n\r\n");
}

TEST_F(TwoGroup, CancelledThirdSetLeavesAnEmptyTable) {
    ui_.answerMessage(MsgResult::Yes);
    // An empty file name stands for the cancelled dialog; the call must still succeed.
    ui_.answerFile("");
    std::string out;
    ASSERT_TRUE(TwoGroupPWM(pos_, posNames_, 3, 4, neg_, negNames_, 6, "ACGU", 90, out, 0.0001));
    EXPECT_TRUE(Holds(out, "ScorePOS of sequences in file \r\n\r\nSeqname         ScorePOS\r\n"));
    EXPECT_EQ(out.substr(out.size() - 26), "Seqname         ScorePOS\r\n");
}

TEST_F(TwoGroup, ThirdSetIsScored) {
    test::TempFolder folder;
    // t2 has 2 letters against a matrix of 4 sites, so it gets no score.
    std::ofstream(folder / "t.fas") << ">t1\nacgt\n>t2\nAC\n";
    ui_.answerMessage(MsgResult::Yes);
    ui_.answerFile(folder / "t.fas");
    std::string out;
    ASSERT_TRUE(TwoGroupPWM(pos_, posNames_, 3, 4, neg_, negNames_, 6, "ACGU", 90, out, 0.0001));
    EXPECT_TRUE(Holds(out, "\r\nt1      "));
    EXPECT_TRUE(Holds(out, "\r\nt2               skipped\r\n"));
}

TEST_F(TwoGroup, ShortSequencesAreNamed) {
    // Both b and c are too short, and the first is named; an empty result means that none is.
    EXPECT_EQ(FirstShortSequence({"ACGU", "AC", "A"}, {"a", "b", "c"}, 3, 4), "b");
    EXPECT_EQ(FirstShortSequence({"ACGU"}, {"a"}, 1, 4), "");
}

}  // namespace
}  // namespace korvi::motifs
