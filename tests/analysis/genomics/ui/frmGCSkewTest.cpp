// The skew and Z-curve options window: default sizes from the sequence
// length or the number of CDSs, the CDS question, the size checks that keep
// the window open, the captions of the skew pairs and the reduced Z-curve
// layout.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "analysis/genomics/ui/frmGCSkew.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::genomics {
namespace {

using test::Click;
using test::Control;

// Makes n names of which only the first can be chosen; the others are s1, s2 and so on, without a
// bar.
std::vector<std::string> Names(int n, const std::string& first = "s") {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(i == 0 ? first : "s" + std::to_string(i));
    return names;
}

QString Text(frmGCSkew& w, const char* box) { return Control<QLineEdit>(w, box)->text(); }

class GCSkewWindow : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }
    test::ScriptedHost ui;
    // Holds a reference to ui and therefore has to be declared after it.
    test::UseHost use{ui};
};

// The fourth constructor argument tells whether the sequences are CDSs; without it the codon
// position box stays disabled and the sizes are in bases.
TEST_F(GCSkewWindow, DefaultSizesFollowTheLengthOrTheNumberOfCDSs) {
    // Short sequences get no less than a window of 10 and a step of 5, while 5000000 bases give a
    // window of 50000, a hundredth of the length, and a step of 2000.
    const std::pair<int, std::pair<QString, QString>> byLength[] = {
        {999, {"10", "5"}}, {1000, {"10", "5"}}, {5000000, {"50000", "2000"}}};
    for (const auto& [length, sizes] : byLength) {
        frmGCSkew w(frmGCSkew::Mode::Skew, length, Names(1), false);
        EXPECT_EQ(Text(w, "txtWinSize"), sizes.first) << length;
        EXPECT_EQ(Text(w, "txtStepSize"), sizes.second) << length;
        EXPECT_FALSE(Control<QCheckBox>(w, "chkChooseCP")->isEnabled());
    }
    // Here the sizes count CDSs: 4000 of them give a window of 40 and a step of half that, and at
    // 600000 the step is 2000 although half the window would be 3000.
    const std::pair<int, std::pair<QString, QString>> byCDSs[] = {
        {50, {"5", "2"}}, {500, {"10", "5"}}, {4000, {"40", "20"}}, {600000, {"6000", "2000"}}};
    for (const auto& [n, sizes] : byCDSs) {
        frmGCSkew w(frmGCSkew::Mode::Skew, 5000, Names(n, "b0001|C12_90"), true);
        w.show();
        // Ticking the box changes the unit from bases to CDSs, so sizes and captions change
        // together. The sequence list is disabled and the codon position group enabled.
        Click(w, "chkChooseCP");
        EXPECT_EQ(Text(w, "txtWinSize"), sizes.first) << n;
        EXPECT_EQ(Text(w, "txtStepSize"), sizes.second) << n;
        EXPECT_EQ(Control<QLabel>(w, "lblWinSize")->text(), "Window size (NumCDS):");
        EXPECT_FALSE(Control<QListWidget>(w, "lstSeq")->isEnabled());
        EXPECT_TRUE(Control<QGroupBox>(w, "frCodonPos")->isEnabled());
        // The second click unticks the box, and the sizes are worked out from the length again:
        // 5000 bases give a window of 50.
        Click(w, "chkChooseCP");
        EXPECT_EQ(Text(w, "txtWinSize"), "50");
        EXPECT_EQ(Control<QLabel>(w, "lblStepSize")->text(), "Step size (bp):");
        EXPECT_TRUE(Control<QListWidget>(w, "lstSeq")->isEnabled());
    }
}

// The question needs both signs at once: more than ten sequences and a bar in the name. Ten names
// with a bar and eleven without one each miss one condition, and the box then stays disabled.
TEST_F(GCSkewWindow, OnlyManyNamesWithABarBringTheCDSQuestion) {
    struct Case {
        int n;
        std::string first;
        bool asked;
    };
    const Case cases[] = {{11, "ECDH10B_0005|5234", true}, {10, "ECDH10B_0005|5234", false}, {11, "plain", false}};
    for (const Case& c : cases) {
        // The host is shared by the three cases and keeps its messages, so only growth during this
        // case shows that a question was asked.
        const std::size_t before = ui.messages.size();
        if (c.asked) ui.answerMessage(MsgResult::Yes);
        bool enabled = false;
        // The callback is set up before the call that opens the window. It copies the state into a
        // local because the window is out of reach once the call returns.
        test::WhenShown<frmGCSkew>(
            [&](frmGCSkew& w) { enabled = Control<QCheckBox>(w, "chkChooseCP")->isEnabled(); });
        // No button is pressed in the window, so the call yields no options.
        EXPECT_FALSE(frmGCSkew::GetGCSkewOpt(5000, c.n, Names(c.n, c.first)));
        EXPECT_EQ(ui.messages.size() > before, c.asked) << c.n << c.first;
        if (c.asked) {
            EXPECT_EQ(ui.messages.back().text, "Are sequences in KORVI coding sequences (CDSs) extracted by KORVI?");
        }
        EXPECT_EQ(enabled, c.asked);
    }
}

TEST_F(GCSkewWindow, SizeChecksKeepTheWindowOpen) {
    // The smallest window is 2 and the smallest step 1. The text must be a whole number from end
    // to end, so "1.5abc" is refused rather than read as 1, and the message names the box, its
    // text and the range.
    const std::tuple<QString, QString, std::string> cases[] = {
        {"1", "5", "The box \"Window size (bp)\" holds \"1\", which is not a whole number from 2 to 2147483647."},
        {"x", "5", "The box \"Window size (bp)\" holds \"x\", which is not a whole number from 2 to 2147483647."},
        {"10", "1.5abc",
         "The box \"Step length (bp)\" holds \"1.5abc\", which is not a whole number from 1 to 2147483647."},
        {"10", "0", "The box \"Step length (bp)\" holds \"0\", which is not a whole number from 1 to 2147483647."}};
    for (const auto& [win, step, message] : cases) {
        frmGCSkew w(frmGCSkew::Mode::Skew, 5000, Names(2), false);
        w.show();
        Control<QLineEdit>(w, "txtWinSize")->setText(win);
        Control<QLineEdit>(w, "txtStepSize")->setText(step);
        ui.answerMessage(MsgResult::OK);
        Click(w, "cmdGo");
        EXPECT_TRUE(w.isVisible());
        // A refused Go leaves no options behind, so a caller cannot pick up half-checked sizes.
        EXPECT_FALSE(w.skewOptions());
        // Stops here if no message came, since back() on an empty list is undefined.
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, message);
    }
}

TEST_F(GCSkewWindow, GoReturnsTheChosenOptions) {
    // The first function opens the window and returns its result; the second works the controls
    // while it is open.
    const auto opt = test::WhileShown<frmGCSkew, std::optional<GCSkewOptions>>(
        [] { return frmGCSkew::GetGCSkewOpt(5000, 2, Names(2)); },
        [](frmGCSkew& w) {
            auto* type = Control<QComboBox>(w, "cboSkewType");
            type->setCurrentIndex(1);
            // The handler is called directly after the index is set, so the two captions are
            // checked for the new pair of skews.
            w.cboSkewType_Click();
            EXPECT_EQ(Control<QRadioButton>(w, "optOptimalWinsizeGC")->text(), "by CT skew");
            EXPECT_EQ(Control<QRadioButton>(w, "optOptimalWinsizeAT")->text(), "by GA skew");
            Click(w, "optOptimalWinsizeAT");
            Click(w, "optWinStart");
            Click(w, "chkCircular");
            // One click turns this off, as the box starts out ticked; the circular box starts
            // unticked and is turned on.
            Click(w, "chkGraphOut");
            Control<QListWidget>(w, "lstSeq")->setCurrentRow(1);
            Control<QLineEdit>(w, "txtWinSize")->setText("200");
            Control<QLineEdit>(w, "txtStepSize")->setText("20");
            Click(w, "cmdGo");
        });
    // The fields below may only be read if Go was accepted.
    ASSERT_TRUE(opt);
    EXPECT_EQ(opt->lWinSize, 200);
    EXPECT_EQ(opt->lStepSize, 20);
    // The value 2 stands for the choice "by GA skew" clicked above.
    EXPECT_EQ(opt->WinSize012, 2);
    EXPECT_EQ(opt->GC0TC1, 1);
    EXPECT_FALSE(opt->bGraphicOut);
    // The list row is passed on as it is, counted from 0.
    EXPECT_EQ(opt->lSeqInd, 1);
    EXPECT_TRUE(opt->bCircular);
    EXPECT_FALSE(opt->bChooseCP);
    EXPECT_FALSE(opt->bMidWinForX);
    // The codon position was not touched, so this is the value the window starts with.
    EXPECT_EQ(opt->CP1234, 3);
}

TEST_F(GCSkewWindow, ZCurveModeShowsOnlyTheSequenceAndTheStart) {
    const auto opt = test::WhileShown<frmGCSkew, std::optional<ZCurveOptions>>(
        [] { return frmGCSkew::GetZCurveOpt(5000, 2, Names(2)); },
        [this](frmGCSkew& w) {
            EXPECT_FALSE(Control<QLineEdit>(w, "txtWinSize")->isVisible());
            EXPECT_FALSE(Control<QComboBox>(w, "cboSkewType")->isVisible());
            // The start box appears only once the sequence is marked as circular.
            EXPECT_FALSE(Control<QLineEdit>(w, "txtStart")->isVisible());
            Click(w, "chkCircular");
            EXPECT_TRUE(Control<QLineEdit>(w, "txtStart")->isVisible());
            // ZCurve itself would take a start below 1 as 1; the window is stricter and asks for a
            // number from 1 upwards.
            Control<QLineEdit>(w, "txtStart")->setText("-4");
            ui.answerMessage(MsgResult::OK);
            Click(w, "cmdGo");  // a start before the first base is refused, not moved
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(ui.messages.back().text,
                      "The box \"Start at\" holds \"-4\", which is not a whole number from 1 to 2147483647.");
            // The same window is corrected and sent again, which shows that a refusal does not
            // block a later Go.
            Control<QLineEdit>(w, "txtStart")->setText("3");
            Click(w, "cmdGo");
        });
    ASSERT_TRUE(opt);
    EXPECT_EQ(opt->lStart, 3);
    EXPECT_TRUE(opt->bCircular);
    EXPECT_TRUE(opt->bGraphicOut);

    // A cancelled Z-curve opening leaves the next skew opening whole.
    test::WhenShown<frmGCSkew>([](frmGCSkew& w) { Click(w, "cmdCancel"); });
    EXPECT_FALSE(frmGCSkew::GetZCurveOpt(5000, 2, Names(2)));
    // This opening follows one in the reduced layout, so the controls hidden there must be visible
    // again.
    test::WhenShown<frmGCSkew>([](frmGCSkew& w) {
        EXPECT_TRUE(Control<QLineEdit>(w, "txtWinSize")->isVisible());
        EXPECT_TRUE(Control<QGroupBox>(w, "frWinsize")->isVisible());
    });
    EXPECT_FALSE(frmGCSkew::GetGCSkewOpt(5000, 2, Names(2)));
}

}  // namespace
}  // namespace korvi::analysis::genomics
