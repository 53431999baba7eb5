// The one-group weight matrix: doublets, consensus ties, the report layout,
// and the scoring of another set.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "analysis/motifs/pwm/ComputePWM.h"
#include "analysis/motifs/pwm/PWMScoreSet.h"
#include "analysis/motifs/pwm/PwmTexts.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "support/QuietProgress.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

using test::QuietProgress;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Splits at CR LF only. Blank lines stay as empty entries, so they count in the indexes the tests
// use, and text after the last CR LF is dropped.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    return lines;
}

// The host is set to a member of the fixture and reset in TearDown, before that member is
// destroyed. Answers a test needs must be queued on ui_ before the call that asks for them.
class PWMRun : public ::testing::Test {
protected:
    void SetUp() override { setHost(&ui_); }
    void TearDown() override { setHost(nullptr); }
    test::ScriptedHost ui_;
    QuietProgress progress_;
    const std::vector<std::string> seqs_{"ACGTA", "ACGAA", "TCGAC", "ACCTA"};
    const std::vector<std::string> names_{"s1", "s2", "s3", "s4"};
};

// Four sequences of 5 letters hold 4 overlapping doublets each, hence N = 16. Label 6 is 4 * 1 +
// 2, C followed by G, so its background is 0.2 * 0.3 = 0.06.
TEST_F(PWMRun, UserDoubletBackgroundIsTheProductOfLetterFrequencies) {
    PWMOptions o;
    o.lBgCode = 3;
    o.bDoublet = true;
    o.dblBg = {0.1, 0.2, 0.3, 0.4};
    PWMResult r;
    ASSERT_TRUE(BuildPWM(seqs_, 4, 5, o, progress_, r));
    ASSERT_EQ(r.ns, 16);
    EXPECT_EQ(r.labels[6], "CG");
    EXPECT_NEAR(r.q[6], 0.06, 1e-15);
    EXPECT_EQ(r.N, 16);
    std::string out;
    o.bShowGraphs = false;
    ASSERT_TRUE(ComputePWM(seqs_, names_, 4, 5, o, progress_, out));
    EXPECT_TRUE(Has(out, "CG = 0.06,"));
    EXPECT_TRUE(Has(out, "PWM with neighboring doublet.\r\n"));
    const auto lines = Lines(out);
    // The rulers widen by 12 characters per state: 32 + 16 * 12 = 224 and 6 + 16 * 12 = 198, where
    // single letters give 80 and 54.
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(224, '=')), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(198, '=')), lines.end());
}

TEST_F(PWMRun, ConsensusTiesGoToTheEarlierLetterAndTReadsAsU) {
    PWMOptions o;
    o.lBgCode = 2;
    PWMResult r;
    ASSERT_TRUE(BuildPWM({"AT", "CT", "gu"}, 3, 2, o, progress_, r));
    // Site 1: A, C and G once each: the tie goes to A. Site 2: three U.
    EXPECT_EQ(r.consensus, "AU");
    // Row 3 is U, and it collects the T of both upper-case sequences and the u of the third.
    EXPECT_EQ(r.c(3, 1), 3);
    EXPECT_EQ(r.c(2, 0), 1);  // lower case counts as upper case
}

// The second site holds a gap, an N and an asterisk. Counting and scoring treat the gap
// differently: it adds nothing to c(0, 1), yet the first sequence still receives the weight w(0,
// 1) for it.
TEST_F(PWMRun, GapsAreNotCountedButScoreAsTheFirstLetter) {
    PWMOptions o;
    o.lBgCode = 2;
    PWMResult r;
    ASSERT_TRUE(BuildPWM({"A-", "AN", "A*"}, 3, 2, o, progress_, r));
    EXPECT_EQ(r.c(0, 1), 2);  // N and * as A, the gap not at all
    EXPECT_NEAR(r.scores[0], r.w(0, 0) + r.w(0, 1), 1e-12);
}

// Both G and U are missing here, but the expected message names only G. The call returns false and
// must leave the caller's text as it was.
TEST_F(PWMRun, AMissingLetterRefusesTheInputBackgroundByName) {
    PWMOptions o;
    std::string out = "kept";
    ui_.answerMessage(MsgResult::OK);
    EXPECT_FALSE(ComputePWM({"AC", "AC"}, {"a", "b"}, 2, 2, o, progress_, out));
    EXPECT_EQ(out, "kept");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, std::string(pwmtext::kZeroBg1) + "G" + pwmtext::kZeroBg2);
}

TEST_F(PWMRun, DoubletsAreRefusedForAminoAcids) {
    PWMOptions o;
    o.sAlphabet = pwmtext::kAlphabetAA;
    // With this code the missing letters do not matter, so the refusal comes from the doublet
    // option.
    o.lBgCode = 2;
    o.bDoublet = true;
    PWMResult r;
    EXPECT_REFUSAL(BuildPWM({"AR", "RA"}, 2, 2, o, progress_, r), 5);
}

TEST_F(PWMRun, ReportLayoutWithInputBackground) {
    PWMOptions o;
    std::string out;
    ASSERT_TRUE(ComputePWM(seqs_, names_, 4, 5, o, progress_, out));
    const auto lines = Lines(out);
    // These lines are checked by position, so one line more or less in the heading shifts them
    // all.
    EXPECT_EQ(lines[0], pwmtext::kTitle);
    EXPECT_EQ(lines[2], ".");
    EXPECT_EQ(lines[4], pwmtext::kTable0);
    EXPECT_EQ(lines[8], "A    " + FormatNumFixed(8, 12, 0) + "   0.4000");  // 8 A of 20 letters
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(80, '=')), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(54, '=')), lines.end());
    EXPECT_TRUE(Has(out, "alpha = 0.05000 is added"));
    EXPECT_TRUE(Has(out, "Seqname        PWM_Score\r\ns1      "));
    // The two charts: counts, then weights, one series per letter.
    ASSERT_EQ(ui_.charts.size(), 2u);
    EXPECT_EQ(ui_.charts[0].graphType, 6);
    EXPECT_EQ(ui_.charts[1].yName, "PWM");
    EXPECT_EQ(ui_.charts[1].series.size(), 4u);
    EXPECT_TRUE(ui_.charts[1].yAllowNegative);
}

// Each letter occurs once per site, and 4 sequences at an equal background expect 4 * 0.25 = 1, so
// the chi-square is 0. The row must then end after the site field of 6, four letter columns of 12
// and one more column of 12: 66 characters.
TEST_F(PWMRun, SiteAtItsExpectationShowsNoP) {
    PWMOptions o;
    o.lBgCode = 2;
    o.bShowGraphs = false;
    std::string out;
    ASSERT_TRUE(ComputePWM({"AA", "CC", "GG", "UU"}, {"a", "b", "c", "d"}, 4, 2, o, progress_, out));
    const auto lines = Lines(out);
    // rfind with position 0 tests only the start of the line, which finds the row of site 1
    // wherever the table stands.
    const auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("1     ", 0) == 0; });
    ASSERT_NE(row, lines.end());
    EXPECT_EQ(row->size(), 6u + 4 * 12 + 12);
}

// Adds a matrix of length 3 and sets of records built in memory, so scoring can be tested without
// reading a file.
class PWMOtherSet : public PWMRun {
protected:
    PWMResult Matrix() {
        PWMOptions o;
        o.lBgCode = 2;
        PWMResult r;
        EXPECT_TRUE(BuildPWM({"ACG", "ACG", "ACC"}, 3, 3, o, progress_, r));
        return r;
    }
    static seqio::SeqRecords Set(const std::vector<std::string>& seqs) {
        seqio::SeqRecords set;
        set.sSeq = seqs;
        // Names run parallel to the sequences, from x1 upwards.
        for (std::size_t i = 0; i < seqs.size(); ++i) set.sSeqName.push_back("x" + std::to_string(i + 1));
        set.lNumSeq = static_cast<std::int32_t>(seqs.size());
        return set;
    }
};

TEST_F(PWMOtherSet, SetOfTheMatrixLengthIsScoredWholeAndOthersAreSkipped) {
    const auto r = Matrix();
    const auto text = ScorePWMSet(r, "ACGU", "f.fas", Set({"acg", "ACGU", "tcg"}), 8, progress_);
    const auto lines = Lines(text);
    EXPECT_EQ(lines[0], "Score of sequences in file f.fas");
    EXPECT_EQ(lines[3], "x1      " + FormatNumFixed(r.w(0, 0) + r.w(1, 1) + r.w(2, 2), 16, 4));
    EXPECT_EQ(lines[4], "x2      " + PadFixed("skipped", 16, false));
    // The lower-case t is scored with the weight of U, row 3.
    EXPECT_EQ(lines[5], "x3      " + FormatNumFixed(r.w(3, 0) + r.w(1, 1) + r.w(2, 2), 16, 4));
}

// No sequence here has the matrix length of 3, so windows are scored instead. SiteInd counts from
// 0: in TTACGT the best window, ACG, starts at 2.
TEST_F(PWMOtherSet, WindowRoadFindsTheEarliestBestWindow) {
    const auto r = Matrix();
    const auto text = ScorePWMSet(r, "ACGU", "f.fas", Set({"ACGAC", "AC", "TTACGT"}), 8, progress_);
    const auto lines = Lines(text);
    EXPECT_EQ(lines[0], "Maximum PWMS for each of the input sequences in file f.fas");
    EXPECT_EQ(lines[2], "Seqname    SiteInd       Best PWMS Fragment");
    EXPECT_EQ(lines[3].substr(0, 18), "x1               0");
    // Name and site fill 18 characters, the score 16 and a blank one, so the fragment starts at
    // 35.
    EXPECT_EQ(lines[3].substr(35), "ACG");
    EXPECT_EQ(lines[4].substr(0, 18), "x3               2");  // x2 is shorter than the matrix
    EXPECT_EQ(lines[4].substr(35), "ACG");
    EXPECT_EQ(lines[6], "Summary stats:");
    // ACGAC has 3 windows, AC none and TTACGT 4.
    EXPECT_EQ(lines[7], "Total Number of 3-mers: 7");
}

// The two sequences offer a single stretch of 3 letters, and one score has no standard deviation.
TEST_F(PWMOtherSet, OneWindowGivesNoSpread) {
    const auto text = ScorePWMSet(Matrix(), "ACGU", "f.fas", Set({"ACG", "AC"}), 8, progress_);
    EXPECT_TRUE(Has(text, "Std : n/a\r\nSE:   n/a\r\n"));
}

TEST_F(PWMOtherSet, FileWithoutRecordsIsSaid) {
    test::TempFolder folder;
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is picked.
    std::ofstream(folder / "empty.fas") << "no records here\n";
    ui_.answerFile(folder / "empty.fas");
    ui_.answerMessage(MsgResult::OK);
    const auto text = ScoreAnotherSet(Matrix(), "ACGU", 8, progress_);
    EXPECT_TRUE(Has(ui_.messages.at(0).text, pwmtext::kNoRecord));
    EXPECT_TRUE(Has(text, "Score of sequences in file " + (folder / "empty.fas")));
}

}  // namespace
}  // namespace korvi::motifs
