// The ZRT parameter window and the alignment command: defaults by data
// kind, the matrix box, a refused value put back, Go and the close box;
// "Align Sequences Using Clustalw" on short buffers aligning through it.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>

#include "align/zrt/ui/frmZRTAlnParam.h"
#include "app/frmStart.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::align {
namespace {

// Finds a control by its object name anywhere below w, so the tests depend on those names and on
// the widget type T. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
template <class T>
T* Child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// The scripted host stands in for the user's answers and records the messages shown. ui must be
// declared before use: use is built from it and is destroyed first.
class ZrtWindow : public ::testing::Test {
protected:
    // Qt needs the application object before the first widget is constructed, and each test body
    // builds widgets.
    void SetUp() override { test::EnsureQApplication(); }
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

TEST_F(ZrtWindow, OpensWithTheDefaultsOfTheDataKind) {
    frmZRTAlnParam dna(true, false), aa(false, true);
    EXPECT_EQ(Child<QLineEdit>(dna, "txtMinLenForConstPenalty")->text(), "24");
    EXPECT_EQ(Child<QLineEdit>(dna, "txtMisMatch")->text(), "-2");
    EXPECT_EQ(Child<QComboBox>(dna, "cboSubMat")->count(), 2);
    EXPECT_EQ(Child<QComboBox>(dna, "cboSubMat")->currentText(), "Transition bias");
    EXPECT_FALSE(Child<QComboBox>(dna, "cboSubMat")->isEditable());
    EXPECT_EQ(Child<QLineEdit>(aa, "txtGapOpen")->text(), "11");
    EXPECT_EQ(Child<QComboBox>(aa, "cboSubMat")->count(), 25);
    EXPECT_EQ(Child<QComboBox>(aa, "cboSubMat")->currentText(), "Blosum62");
    // These windows are never shown, so isVisible() would be false for every control;
    // isVisibleTo() tells whether the control would appear if its window did.
    EXPECT_FALSE(Child<QCheckBox>(aa, "chkKeepOriginalOrder")->isVisibleTo(&aa));
    // The matrix box shows the list or the two scores.
    EXPECT_TRUE(Child<QComboBox>(dna, "cboSubMat")->isVisibleTo(&dna));
    EXPECT_FALSE(Child<QLineEdit>(dna, "txtMatch")->isVisibleTo(&dna));
    Child<QCheckBox>(dna, "chkSubMat")->click();
    EXPECT_FALSE(Child<QComboBox>(dna, "cboSubMat")->isVisibleTo(&dna));
    EXPECT_TRUE(Child<QLineEdit>(dna, "txtMatch")->isVisibleTo(&dna));
}

TEST_F(ZrtWindow, GoPutsARefusedDefaultBackAndHandsOverTheValues) {
    // The starting values differ from the expected results (open 0 against 5, matrix true against
    // false), so a value that was not handed over fails its check.
    std::int32_t lc = 0, open = 0, extend = 0, match = 0, mismatch = 0, index = -1;
    bool matrix = true, keep = false;
    // The answer is queued before the window opens, because the refusal asks for it while
    // GetAlnParam is still running.
    ui.answerMessage(MsgResult::OK);
    test::WhenModalNamed("frmZRTAlnParam", [](QWidget& w) {
        Child<QLineEdit>(w, "txtGapOpen")->setText("-3");
        // This first Go is refused for the -3, which leaves the window open for the remaining
        // steps; the second Go is accepted and ends the call.
        Child<QPushButton>(w, "cmdDone")->click();
        EXPECT_EQ(Child<QLineEdit>(w, "txtGapOpen")->text(), "5");  // back to the default
        // Switches from the matrix list to the two scores, which is why matrix comes back false
        // and mismatch holds the untouched default of -2.
        Child<QCheckBox>(w, "chkSubMat")->click();
        Child<QLineEdit>(w, "txtMinLenForConstPenalty")->setText("3");
        Child<QCheckBox>(w, "chkKeepOriginalOrder")->click();
        Child<QPushButton>(w, "cmdDone")->click();
    });
    ASSERT_TRUE(frmZRTAlnParam::GetAlnParam(true, lc, open, extend, match, mismatch, matrix, index, false, keep));
    EXPECT_EQ(ui.messages.at(0).text, "The gap-open penalty is a nonnegative integer. It should be greater than 0.");
    EXPECT_EQ(lc, 3);
    EXPECT_EQ(open, 5);
    EXPECT_EQ(mismatch, -2);
    EXPECT_FALSE(matrix);
    EXPECT_TRUE(keep);

    // 99 is a marker: closing the window must return false and leave the caller's variable as it
    // was.
    lc = 99;
    test::WhenModalNamed("frmZRTAlnParam", [](QWidget& w) { w.close(); });
    EXPECT_FALSE(frmZRTAlnParam::GetAlnParam(false, lc, open, extend, match, mismatch, matrix, index, false, keep));
    EXPECT_EQ(lc, 99);
}

// A word, trailing letters, a decimal comma or a fraction is refused naming
// the box and what was typed, never read from its leading digits nor rounded;
// the box gets its default back and the window stays open.
TEST_F(ZrtWindow, GoRefusesWhatIsNoWholeNumberNamingTheBoxAndTheRange) {
    struct Case {
        const char* box;
        const char* typed;
        const char* sentence;
    };
    // The range in each sentence depends on the box: 1 or more, 0 or more, or below 0. "2.5" and
    // "-1.5" lie inside their ranges, so it is the fraction alone that gets them refused.
    const Case cases[] = {
        {"txtMinLenForConstPenalty", "abc",
         "The box \"Minimum length for constant-cost insertion\" holds \"abc\", which is not a whole number of 1 or "
         "more."},
        {"txtGapOpen", "1.5abc", "The box \"Gap Open Penalty\" holds \"1.5abc\", which is not a whole number of 0 or more."},
        {"txtGapExtend", "2.5", "The box \"Gap extension\" holds \"2.5\", which is not a whole number of 0 or more."},
        {"txtMatch", "0,5", "The box \"Match score\" holds \"0,5\", which is not a whole number of 1 or more."},
        {"txtMisMatch", "-1.5", "The box \"Mismatch score\" holds \"-1.5\", which is not a whole number below 0."},
    };
    for (const Case& c : cases) {
        ui.answerMessage(MsgResult::OK);
        std::int32_t lc = 0, open = 0, extend = 0, match = 0, mismatch = 0, index = -1;
        bool matrix = true, keep = false;
        // Capturing c by reference is sound because the window is driven within this same pass of
        // the loop.
        test::WhenModalNamed("frmZRTAlnParam", [&c](QWidget& w) {
            Child<QCheckBox>(w, "chkSubMat")->click();  // the two scores shown
            QLineEdit* box = Child<QLineEdit>(w, c.box);
            // Read before typing, so the test compares with the default the window really opened
            // with and repeats no numbers here.
            const QString opened = box->text();
            box->setText(c.typed);
            Child<QPushButton>(w, "cmdDone")->click();
            EXPECT_TRUE(w.isVisible()) << c.box;
            EXPECT_EQ(box->text(), opened) << c.box;
            Child<QPushButton>(w, "cmdCancel")->click();
        });
        EXPECT_FALSE(frmZRTAlnParam::GetAlnParam(true, lc, open, extend, match, mismatch, matrix, index, false, keep));
        // Must stop the test when there is no message, since back() on an empty list is undefined.
        ASSERT_FALSE(ui.messages.empty()) << c.box;
        EXPECT_EQ(ui.messages.back().text, c.sentence);
        // Emptied so that the next case cannot pass the check above on this case's message.
        ui.messages.clear();
    }
}

TEST_F(ZrtWindow, ShortSequencesAreAlignedByTheClustalCommand) {
    using namespace sequence;
    app::frmStart window;
    SeqBuffer& b = tSeq();
    // A separate copy of the letters, since the alignment rewrites b.sSeq and the result is
    // compared with what went in.
    const std::vector<std::string> input{"ACGUACGU", "ACGACGU", "ACGUAGU"};
    b.sSeq = input;
    b.sSeqName = {"x", "y", "z"};
    b.lNumSeq = 3;
    // The length of the longest sequence; the other two have 7 letters, so they need at least one
    // gap each.
    b.lSeqLen = 8;
    b.bAligned = false;
    b.sSeqType = "NonProtein";
    test::WhenModalNamed("frmZRTAlnParam", [](QWidget& w) {
        // Keeps the input order, without which row k of the result need not belong to input[k] in
        // the loop below.
        Child<QCheckBox>(w, "chkKeepOriginalOrder")->click();
        Child<QPushButton>(w, "cmdDone")->click();
    });
    window.runCommand("AlignClustal");
    EXPECT_TRUE(b.bAligned);
    EXPECT_EQ(b.lSeqLen, static_cast<std::int32_t>(b.sSeq[0].size()));
    // An alignment may only insert gaps: with every '-' removed each row must give back its input,
    // and all rows must be equally long.
    for (std::size_t k = 0; k < input.size(); ++k) {
        std::string bare = b.sSeq[k];
        bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
        EXPECT_EQ(bare, input[k]);
        EXPECT_EQ(b.sSeq[k].size(), b.sSeq[0].size());
    }
    const std::string shown = window.RichTextBox1()->toPlainText().toStdString();
    EXPECT_NE(shown.find("Substitution matrix used: Transition bias"), std::string::npos) << shown;

    // Proteins of five letters or more go to Clustal; a cancel changes nothing.
    b.sSeq = {"MKV", "MKL"};
    b.lNumSeq = 2;
    b.sSeqType = "AA";
    // The first run left this true; it has to be reset for the check after the cancel to mean
    // anything.
    b.bAligned = false;
    test::WhenModalNamed("frmZRTAlnParam", [](QWidget& w) { Child<QPushButton>(w, "cmdCancel")->click(); });
    window.runCommand("AlignClustal");
    EXPECT_FALSE(b.bAligned);
    EXPECT_EQ(b.sSeq[0], "MKV");
    // The sequence and undo buffers are not owned by this test, so the undo steps are cleared
    // rather than left for whatever runs next.
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
}

}  // namespace
}  // namespace korvi::align
