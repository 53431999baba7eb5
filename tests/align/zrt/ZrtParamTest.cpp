/*
 * Exercises the layer between the parameter texts a user types and the aligner. CheckZrtParamGo
 * turns the texts into a ZrtParam, or shows a message and returns the field at fault. MapAlign
 * takes that ZrtParam, replaces the sequences with their aligned rows and writes out the matrix it
 * used, which ZrtReport then turns into a report. Messages go to a scripted host that supplies the
 * answers, so nothing waits for a user.
 */
#include "align/zrt/mZRT.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "align/pairwise/SubMatFiles.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

std::string WithoutGaps(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
    return s;
}

TEST(ZrtParam, DefaultsListsAndReportNames) {
    const ZrtDefaultTexts dna = ZrtDefaults(true), aa = ZrtDefaults(false);
    EXPECT_EQ(std::vector<std::string>({dna.minLen, dna.gapOpen, dna.gapExtend, dna.match, dna.mismatch}),
              std::vector<std::string>({"24", "5", "2", "1", "-2"}));
    EXPECT_EQ(std::vector<std::string>({aa.minLen, aa.gapOpen, aa.gapExtend, aa.match, aa.mismatch}),
              std::vector<std::string>({"15", "11", "1", "5", "-1"}));
    EXPECT_EQ(ZrtMatrixList(true), (std::vector<std::string>{"Standard IUB", "Transition bias"}));
    EXPECT_EQ(ZrtMatrixList(false).size(), 25u);
    // The default is an index into the list, so it is checked through the name it selects.
    EXPECT_EQ(ZrtMatrixList(true).at(static_cast<std::size_t>(ZrtDefaultMatrix(true))), "Transition bias");
    EXPECT_EQ(ZrtMatrixList(false).at(static_cast<std::size_t>(ZrtDefaultMatrix(false))), "Blosum62");
    // Here true means protein, whereas for the defaults and lists above true means nucleotides.
    // The names can differ as well: nucleotide matrix 0 is listed as "Standard IUB" but reported
    // as "International IUB".
    EXPECT_EQ(ZrtMatrixReportName(true, 21), "StructGapPep");
    EXPECT_EQ(ZrtMatrixReportName(true, 24), "JohnsonOverington");
    EXPECT_EQ(ZrtMatrixReportName(true, 7), "Blosum62");
    EXPECT_EQ(ZrtMatrixReportName(false, 0), "International IUB");
    ZrtParam simple;
    simple.bUseSubMat = false;
    simple.lMatch = 10;
    simple.lMismatch = -5;
    // The gap values 5 and 2 are the initial ones of ZrtParam, as the test does not set them. The
    // matrix text must not appear under simple scoring.
    EXPECT_EQ(ZrtReport(false, simple, "ignored"),
              "Simple scoring scheme used:\r\nMatch score = 10\r\nMismatch score = -5\r\nGap open = 5\r\n"
              "Gap extension = 2\r\n");
}

TEST(ZrtParam, GoChecksInOrderWithTheirMessages) {
    test::ScriptedHost ui;
    test::UseHost use{ui};
    // One answer for each case below, since each is refused with one message.
    for (int k = 0; k < 7; ++k) ui.answerMessage(MsgResult::OK);
    struct Case {
        const char *minLen, *match, *mismatch, *open, *extend;
        bool matrix;
        ZrtField field;
        const char* message;
    };
    // Several rows hold more than one bad value, so the field returned shows which check runs
    // first. The third and fourth rows have the same texts: with simple scoring the mismatch of 0
    // is refused, while with a matrix that check is skipped and the gap opening of -1 is reported.
    const Case cases[] = {
        {"0", "0", "1", "-1", "-1", true, ZrtField::MinLen,
         "The minimum length for constant-cost insertion is a positive integer."},
        {"5", "0", "1", "1", "1", true, ZrtField::Match, "Match score should be a positive integer."},
        {"5", "2", "0", "-1", "1", false, ZrtField::Mismatch, "Mismatch score should be smaller than 0."},
        {"5", "2", "0", "-1", "1", true, ZrtField::GapOpen,
         "The gap-open penalty is a nonnegative integer. It should be greater than 0."},
        {"5", "2", "-1", "0", "-3", false, ZrtField::GapExtend,
         "The gap-extend penalty is a nonnegative integer. It should be greater than 0."},
        {"x", "2", "-1", "0", "0", false, ZrtField::MinLen,
         "The box \"Minimum length for constant-cost insertion\" holds \"x\", which is not a whole number of 1 or "
         "more."},
        {"5", "2", "-1", "0", "0.4", false, ZrtField::GapExtend,
         "The box \"Gap extension\" holds \"0.4\", which is not a whole number of 0 or more."},
    };
    for (const Case& c : cases) {
        ZrtParam p;
        EXPECT_EQ(CheckZrtParamGo(c.minLen, c.match, c.mismatch, c.open, c.extend, c.matrix, 0, false, p), c.field);
        EXPECT_EQ(ui.messages.back().text, c.message);
        EXPECT_EQ(ui.messages.back().title, "");
    }
    ZrtParam p;
    ASSERT_EQ(CheckZrtParamGo("1", "10", "-5", "0", "0", false, 3, true, p), ZrtField::None);  // zero penalties pass
    EXPECT_EQ(p.lMinLenForConstPenalty, 1);
    EXPECT_EQ(p.lMismatch, -5);
    EXPECT_FALSE(p.bUseSubMat);
    EXPECT_TRUE(p.bKeepOriginalOrder);
}

TEST(ZrtParam, MapAlignKeepsOrReordersAndReportsTheMatrix) {
    const std::vector<std::string> input{"MKVLAAG", "MKLAAG", "MRVLG*", "MKVAG"};
    const std::vector<std::string> names{"a", "b", "c", "d"};
    ZrtParam p;
    p.lSubMatInd = 7;
    p.bKeepOriginalOrder = true;
    std::vector<std::string> seqs = input, keptNames = names;
    std::string error, out;
    ASSERT_TRUE(MapAlign(seqs, 4, true, p, error, out, nullptr)) << error;
    for (std::size_t k = 0; k < seqs.size(); ++k) EXPECT_EQ(WithoutGaps(seqs[k]), input[k]);
    // A "*" in the data: the 24-letter alphabet, its last row labelled "*".
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 24);
    // The text ends in a newline, so the search starts before it and finds the newline ahead of
    // the last row.
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1, 1), "*");
    EXPECT_EQ(ZrtReport(true, p, out).substr(0, 36), "Substitution matrix used: Blosum62\r\n");

    p.bKeepOriginalOrder = false;
    seqs = input;
    // With reordering allowed, the names are passed along to be permuted together with the rows.
    ASSERT_TRUE(MapAlign(seqs, 4, true, p, error, out, &keptNames));
    for (std::size_t k = 0; k < seqs.size(); ++k) {
        // The name leads back to the input index. An unknown name would give 4, and at() would
        // then throw.
        const std::size_t from = static_cast<std::size_t>(std::find(names.begin(), names.end(), keptNames[k]) - names.begin());
        EXPECT_EQ(WithoutGaps(seqs[k]), input.at(from));
    }

    // Simple scoring leaves the matrix text alone; a refused matrix record
    // raises to the caller with the buffer untouched.
    p.bUseSubMat = false;
    out = "untouched";
    seqs = {"ACGU", "AGU"};
    ASSERT_TRUE(MapAlign(seqs, 2, false, p, error, out));
    EXPECT_EQ(out, "untouched");
    p.bUseSubMat = true;
    p.lSubMatInd = 19;
    // The earlier call overwrote seqs, so it is reloaded to make the comparison after the error
    // meaningful.
    seqs = input;
    EXPECT_TRUE_ERROR(MapAlign(seqs, 4, true, p, error, out), 1);
    EXPECT_EQ(seqs, input);
}

}  // namespace
}  // namespace korvi::align
