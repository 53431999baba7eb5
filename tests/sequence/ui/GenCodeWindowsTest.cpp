// The genetic-code window and the 5' UTR options window with the command
// that shows it: controls, captions, checks of the entries, and what the
// windows hand back after Run, Cancel and the close box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "foundation/ui/FixedPitchFont.h"
#include "sequence/CodonView.h"
#include "sequence/GenCode.h"
#include "sequence/ui/frmAnalyze5UTR.h"
#include "sequence/ui/frmShowCode.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::sequence {
namespace {

// A missing child is reported under its name but does not end the test; the caller receives the
// null pointer.
template <class T>
T* Control(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Presses the button with mouse events instead of calling its slot, so the path a user takes is
// the one that runs.
void Click(QWidget& window, const char* button) {
    QTest::mouseClick(Control<QPushButton>(window, button), Qt::LeftButton);
}

using test::WhileShown;

// Fixture for windows that read program-wide state. The tests overwrite the sequence buffer and
// the code table behind tSeq and tGenCode, so both are put in order after each test to keep one
// test from affecting the next.
class GenCodeWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        saved_ = tSeq();
    }
    void TearDown() override {
        tSeq() = saved_;
        std::string name;
        // The table is not saved beforehand; code 1 is simply loaded again. The name is an output
        // the fixture has no use for.
        GetGenCode(1, tGenCode(), name);
    }
    test::ScriptedHost ui;
    test::UseHost use{ui};

private:
    SeqBuffer saved_;
};

// Loads table 2 and then table 1, to show that title and text follow the table current when the
// window is built.
TEST_F(GenCodeWindows, CodeWindowShowsTheCurrentCode) {
    std::string name;
    GetGenCode(2, tGenCode(), name);
    frmShowCode window;
    EXPECT_EQ(window.windowTitle().toStdString(), "Translation Table: 2");
    ASSERT_TRUE(Control<QGroupBox>(window, "frFrame"));
    auto* text = Control<QPlainTextEdit>(window, "txtGenCode");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(DrawsAtFixedPitch(text->font()));
    std::string expected = FormatGenCodeTable(tGenCode());
    // The formatted table ends its lines with CR LF, while the text box gives back LF alone.
    std::erase(expected, '\r');
    EXPECT_EQ(text->toPlainText().toStdString(), expected);
    // UGA is a stop in the standard code but Trp in table 2, so this cell proves that the second
    // table was loaded.
    EXPECT_NE(expected.find(" UGA  Trp(W) "), std::string::npos);

    GetGenCode(1, tGenCode(), name);
    // The first function makes the blocking call and supplies the result, the second works on the
    // window while it is up. ShowGenCodeWindow's own result is not used, so true is returned to
    // fill the bool.
    WhileShown<frmShowCode, bool>([] { ShowGenCodeWindow(); return true; }, [](frmShowCode& shown) {
        EXPECT_EQ(shown.windowTitle().toStdString(), "Translation Table: 1");
        const std::string table = shown.findChild<QPlainTextEdit*>("txtGenCode")->toPlainText().toStdString();
        // Takes the line after the first line break at or beyond position 60. A row has four cells
        // of 13 characters, hence 52.
        EXPECT_EQ(table.substr(table.find('\n', 60) + 1, 52), " UUU  Phe(F)  UCU  Ser(S)  UAU  Tyr(Y)  UGU  Cys(C) ");
    });
}

TEST_F(GenCodeWindows, OptionsStartFromTheirDefaults) {
    frmAnalyze5UTR window;
    EXPECT_EQ(window.windowTitle().toStdString(), "5' UTR analysis");
    EXPECT_EQ(Control<QGroupBox>(window, "frSD")->title().toStdString(), "Shine-Dalgarno binding details");
    EXPECT_EQ(Control<QLineEdit>(window, "txtMinMatchL")->text().toStdString(), "4");
    EXPECT_EQ(Control<QLineEdit>(window, "txtMaxMatchL")->text().toStdString(), "12");
    // These 13 letters leave room for the default maximum of 12, which may not exceed their
    // number.
    EXPECT_EQ(Control<QLineEdit>(window, "txtRRNA")->text().toStdString(), "GAUCACCUCCUUA");
    auto* triplets = Control<QCheckBox>(window, "chkTripletOE");
    EXPECT_EQ(triplets->text().toStdString(), "Observed and expected triplets in three frames");
    EXPECT_FALSE(triplets->isChecked());
    EXPECT_EQ(Control<QPushButton>(window, "cmdRun")->text().toStdString(), "Run");
    EXPECT_EQ(Control<QPushButton>(window, "cmdCancel")->text().toStdString(), "Cancel");
}

TEST_F(GenCodeWindows, RunHandsBackTheEntries) {
    std::int32_t minL = 0, maxL = 0;
    std::string rRNA;
    bool triplets = false;
    const bool accepted = WhileShown<frmAnalyze5UTR, bool>(
        [&] { return frmAnalyze5UTR::Get5UTR_Param(minL, maxL, rRNA, triplets); },
        [](frmAnalyze5UTR& w) {
            w.findChild<QLineEdit*>("txtMinMatchL")->setText("5");
            // The blanks around the entry must be gone from the value handed back.
            w.findChild<QLineEdit*>("txtRRNA")->setText("  GAUCACCUCCUUAGG ");
            QTest::mouseClick(w.findChild<QCheckBox*>("chkTripletOE"), Qt::LeftButton);
            Click(w, "cmdRun");
        });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(minL, 5);
    // The box was not touched, so its default replaces the caller's 0.
    EXPECT_EQ(maxL, 12);
    EXPECT_EQ(rRNA, "GAUCACCUCCUUAGG");
    EXPECT_TRUE(triplets);
    EXPECT_TRUE(ui.messages.empty());
}

// Each case spoils one box and leaves the others at their defaults: 2 is below 3, 15 exceeds the
// 13 letters of the rRNA, and 3 is below the minimum of 4. GAUCA is also shorter than the maximum
// of 12, so its message shows that the rRNA length is checked first.
TEST_F(GenCodeWindows, AWrongEntryKeepsTheWindowOpenWithTheFocusOnIt) {
    struct Case {
        const char* box;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"txtMinMatchL", "2", "The minimum match length should be 3 or longer"},
        {"txtRRNA", "GAUCA", "The 3'-end of the ssu rRNA should be at least 6 nt for the result to make any sense."},
        {"txtMaxMatchL", "15",
         "The maximum match length should not be longer than the length of the 3'-end of rRNA"},
        {"txtMaxMatchL", "3", "The maximum match length should not be shorter than the minimum match length."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.answerMessage(MsgResult::OK);
        // Values that the window's defaults would not produce, so any write by a refused run is
        // noticed.
        std::int32_t minL = -1, maxL = -1;
        std::string rRNA = "kept";
        bool triplets = false;
        const bool accepted = WhileShown<frmAnalyze5UTR, bool>(
            [&] { return frmAnalyze5UTR::Get5UTR_Param(minL, maxL, rRNA, triplets); },
            [&](frmAnalyze5UTR& w) {
                auto* box = w.findChild<QLineEdit*>(c.box);
                box->setText(c.text);
                // The focus is first moved to a different box, so finding it on the wrong entry
                // proves that the check put it there.
                Control<QLineEdit>(w, "txtMinMatchL")->setFocus();
                if (std::string(c.box) == "txtMinMatchL") Control<QLineEdit>(w, "txtRRNA")->setFocus();
                Click(w, "cmdRun");
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(w.focusWidget(), box);
                // Ends the blocking call, which counts as not accepted.
                w.close();  // the close box
            });
        EXPECT_FALSE(accepted);
        EXPECT_EQ(minL, -1);
        EXPECT_EQ(rRNA, "kept");
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, c.message);
        EXPECT_EQ(ui.messages.back().buttons, MsgButtons::OK);
    }
}

TEST_F(GenCodeWindows, CancelLeavesTheValues) {
    std::int32_t minL = -1, maxL = -1;
    std::string rRNA = "kept";
    // Starts as true because the check box starts unchecked; a value copied back on Cancel would
    // turn it false.
    bool triplets = true;
    // The extra parentheses keep the macro from splitting its argument at the comma in the
    // template list.
    EXPECT_FALSE((WhileShown<frmAnalyze5UTR, bool>(
        [&] { return frmAnalyze5UTR::Get5UTR_Param(minL, maxL, rRNA, triplets); },
        [](frmAnalyze5UTR& w) { Click(w, "cmdCancel"); })));
    EXPECT_EQ(minL, -1);
    EXPECT_EQ(rRNA, "kept");
    EXPECT_TRUE(triplets);
}

TEST_F(GenCodeWindows, TheCommandNeedsNonProteinLeaders) {
    // With an empty buffer the command stops at a message and opens no window.
    tSeq() = SeqBuffer{};
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(Run5UTRAnalysis());
    EXPECT_EQ(ui.messages.back().text,
              "Open a sequence file containing 5' UTR sequences, e.g., each with 30 nt upstream of CDS.");

    tSeq().sSeq = {"AUGAAA"};
    tSeq().sSeqName = {"a"};
    tSeq().lNumSeq = 1;
    tSeq().lSeqLen = 6;
    // The buffer is otherwise filled in, so the type alone causes this refusal, and the message
    // names it.
    tSeq().sSeqType = "Standard";
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(Run5UTRAnalysis());
    EXPECT_NE(ui.messages.back().text.find("The sequences in KORVI are Standard."), std::string::npos);
}

TEST_F(GenCodeWindows, TheCommandRunsOnTheBuffer) {
    // The first leader holds AAGGAGGU, which pairs with ACCUCCUU in the default rRNA, an 8-letter
    // match within the limits of 4 and 12. The second has only C before its AUGC.
    tSeq().sSeq = {"CCAAGGAGGUCCAUGC", "CCCCCCCCCCCCAUGC"};
    tSeq().sSeqName = {"lead1", "lead2"};
    tSeq().lNumSeq = 2;
    tSeq().lSeqLen = 16;
    tSeq().bAligned = true;
    tSeq().sSeqType = "NonProtein";
    // Serves twice: as input for the expected report and to show that the command leaves the
    // buffer unchanged.
    const SeqBuffer before = tSeq();
    const auto report = WhileShown<frmAnalyze5UTR, std::optional<std::string>>(
        [] { return Run5UTRAnalysis(); },
        [](frmAnalyze5UTR& w) {
            QTest::mouseClick(w.findChild<QCheckBox*>("chkTripletOE"), Qt::LeftButton);
            Click(w, "cmdRun");
        });
    ASSERT_TRUE(report);
    UTRParam param;
    param.bTripletOE = true;
    test::ScriptedHost quiet;
    // Apart from the triplet option param keeps its own defaults, so the reports agree only if the
    // window starts from equivalent ones.
    EXPECT_EQ(*report, Analyze5UTR(before, param, quiet.progress()));
    EXPECT_NE(report->find("AAGGAGGU"), std::string::npos);
    EXPECT_EQ(tSeq(), before);
}

}  // namespace
}  // namespace korvi::sequence
