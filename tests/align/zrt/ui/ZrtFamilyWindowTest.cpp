// The seven parameter windows of the ZRT program family, through their
// public methods: defaults, the option pair, each window's checks with its
// messages and the values handed back.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

#include "align/zrt/ui/frmZRTFamily.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::align {
namespace {

// The lookup matches both object name and widget class, so a control that is renamed or changes
// its class fails the test with its name printed.
template <class T>
T* Field(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// A click runs its handlers before it returns, so messages and reset fields can be inspected on
// the next line.
void Go(QWidget& w) { Field<QPushButton>(w, "cmdDone")->click(); }

// Each test runs a window through its static call, which fills these shared variables on
// acceptance. The host must be declared before use, which refers to it, and so outlives it on
// destruction.
class ZrtFamilyWindows : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget is created.
    void SetUp() override { test::EnsureQApplication(); }
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, i = 0, index = -1;
    // Both start opposite to what the first test expects back, so a value that was not written
    // would show.
    bool matrix = false, stop = true;
};

TEST_F(ZrtFamilyWindows, GlobalAlignmentForNucleotidesOpensOnTheMatrix) {
    // The handler is registered before the call because the call blocks while its modal window is
    // open. The handler then drives the window from inside, and Go ends it if the checks pass.
    test::WhenModalNamed("frmZRTGAP", [](QWidget& w) {
        EXPECT_EQ(Field<QComboBox>(w, "cboSubMat")->count(), 2);
        EXPECT_FALSE(Field<QCheckBox>(w, "chkHasStop")->isVisibleTo(&w));
        EXPECT_TRUE(Field<QRadioButton>(w, "optSubMat")->isChecked());
        Go(w);
    });
    ASSERT_TRUE(frmZRTGAP::GetGAPParam(true, a, b, c, matrix, index, stop));
    EXPECT_TRUE(matrix);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(stop);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 3);
    // A later call closed by its close box hands back nothing.
    test::WhenModalNamed("frmZRTGAP", [](QWidget& w) { w.close(); });
    // A marker value that the cancelled call must leave in place.
    index = 42;
    EXPECT_FALSE(frmZRTGAP::GetGAPParam(false, a, b, c, matrix, index, stop));
    EXPECT_EQ(index, 42);
}

TEST_F(ZrtFamilyWindows, ContextDependentAlignmentChecksInItsOrder) {
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    test::WhenModalNamed("frmZRTCDA", [](QWidget& w) {
        EXPECT_TRUE(Field<QCheckBox>(w, "chkHasStop")->isVisibleTo(&w));
        // Selects simple scoring, so that the mismatch box is checked at all.
        Field<QRadioButton>(w, "optMismatch")->setChecked(true);
        Field<QLineEdit>(w, "txtMismatch")->setText("0");
        Go(w);
        // A refusal puts the default back and leaves the window open, so the same handler can go
        // on to the next field.
        EXPECT_EQ(Field<QLineEdit>(w, "txtMismatch")->text(), "-5");
        Field<QLineEdit>(w, "txtExtension")->setText("0");
        Go(w);
        EXPECT_EQ(Field<QLineEdit>(w, "txtExtension")->text(), "3");
        Field<QLineEdit>(w, "txtMatch")->setText("0");  // a bonus of 0 passes
        Go(w);
    });
    ASSERT_TRUE(frmZRTCDA::GetCDAParam(false, a, b, c, d, e, matrix, index, stop));
    EXPECT_EQ(ui.messages.at(0).text, "Mismatch value should be a negative integer. Set to default.");
    EXPECT_EQ(ui.messages.at(0).title, "");
    EXPECT_EQ(ui.messages.at(1).text, "Gap-mExtend penalties should be positive. Set to default.");
    EXPECT_FALSE(matrix);
    // The reset default is handed back, not the refused 0.
    EXPECT_EQ(b, -5);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(e, 12);
}

TEST_F(ZrtFamilyWindows, SearchWindowsAndTheirSpecialFields) {
    // Local similarity: the mismatch option and its default.
    test::WhenModalNamed("frmZRTSIM", [](QWidget& w) {
        Field<QRadioButton>(w, "Option1")->setChecked(true);
        Go(w);
    });
    ASSERT_TRUE(frmZRTSIM::GetSIMParam(true, a, b, c, d, matrix, index, stop));
    EXPECT_EQ(a, 10);
    // The mismatch default depends on the window: -15 for nucleotides here, -5 for proteins in the
    // context-dependent alignment.
    EXPECT_EQ(b, -15);
    EXPECT_FALSE(matrix);

    // DNA-protein search: minimum length 4 refused; word size 6 asks, No
    // puts 4 back, Yes takes it.
    for (int k = 0; k < 2; ++k) ui.answerMessage(MsgResult::OK);
    // Answers are used in the order the messages appear: the two OKs go to the refusals of minimum
    // length 4 and word size 0, then No and Yes to the two questions about word size 6.
    ui.answerMessage(MsgResult::No);
    ui.answerMessage(MsgResult::Yes);
    test::WhenModalNamed("frmZRTDPS", [](QWidget& w) {
        // Unlike the global alignment window, this one opens on simple scoring.
        EXPECT_TRUE(Field<QRadioButton>(w, "optMismatch")->isChecked());
        Field<QLineEdit>(w, "txtMinLenCGP")->setText("4");
        Go(w);
        // 5 is the smallest length accepted. With it in place the checks get as far as the word
        // size, which is refused next.
        Field<QLineEdit>(w, "txtMinLenCGP")->setText("5");
        Field<QLineEdit>(w, "txtWord")->setText("0");
        Go(w);
        Field<QLineEdit>(w, "txtWord")->setText("6");
        Go(w);
        EXPECT_EQ(Field<QLineEdit>(w, "txtWord")->text(), "4");
        Field<QLineEdit>(w, "txtWord")->setText("6");
        Go(w);
    });
    ASSERT_TRUE(frmZRTDPS::GetDPSParam(a, b, c, d, e, f, g, h, i, matrix, index, index));
    EXPECT_EQ(ui.messages.at(0).text, "The minimum length for constant-cost insertion is 5.");
    EXPECT_EQ(ui.messages.at(1).text, "The amino acid word size should be positive");
    EXPECT_EQ(a, 5);
    EXPECT_EQ(d, 4000);
    // The word size confirmed with Yes is handed back as typed.
    EXPECT_EQ(i, 6);

    // Nucleotide-to-amino-acid alignment: always the amino-acid list.
    test::WhenModalNamed("frmZRTLAPNAP", [](QWidget& w) {
        EXPECT_EQ(Field<QComboBox>(w, "cboSubMat")->currentText(), "Blosum62");
        EXPECT_TRUE(Field<QCheckBox>(w, "chkHasStop")->isVisibleTo(&w));
        Field<QCheckBox>(w, "chkHasStop")->setChecked(true);
        Go(w);
    });
    ASSERT_TRUE(frmZRTLAPNAP::GetLAPParam(a, b, c, d, matrix, index, stop));
    // Position 7 of the amino-acid list is Blosum62, the entry the window showed as selected.
    EXPECT_EQ(index, 7);
    EXPECT_TRUE(stop);
    EXPECT_EQ(c, 10);
}

TEST_F(ZrtFamilyWindows, LocalContentTakesTheInequalityAsTyped) {
    ui.answerMessage(MsgResult::OK);
    // Starts non-empty so that handing back an empty inequality is visible as a change.
    std::string inequality = "old";
    test::WhenModalNamed("frmZRTLCP", [](QWidget& w) {
        EXPECT_NE(Field<QLabel>(w, "lblHint")->text().indexOf("CG > 0.1 RY"), -1);
        Field<QLineEdit>(w, "txtMinLen")->setText("0");
        Go(w);
        EXPECT_EQ(Field<QLineEdit>(w, "txtMinLen")->text(), "10");
        // 1 is the lowest length that passes; the inequality box is still empty and does not hold
        // the window open.
        Field<QLineEdit>(w, "txtMinLen")->setText("1");
        Go(w);
    });
    ASSERT_TRUE(frmZRTLCP::GetLCPParam(a, inequality));
    EXPECT_EQ(ui.messages.at(0).text, "The minimum length must be a positive integer > 0.");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(inequality, "");
    // The three-sequence window refuses a negative gap opening.
    ui.answerMessage(MsgResult::OK);
    test::WhenModalNamed("frmZRTGTA", [](QWidget& w) {
        Field<QLineEdit>(w, "txtGapOpen")->setText("-1");
        Go(w);
        // The refusal leaves the window open, so the handler has to cancel it or the call would
        // not return.
        Field<QPushButton>(w, "cmdCancel")->click();
    });
    EXPECT_FALSE(frmZRTGTA::GetGTAParam(true, a, b, c, matrix, index, stop));
    // The last message is taken because the host still holds the one from the previous window.
    EXPECT_EQ(ui.messages.back().text, "The gap-open penalty is a nonnegative integer.");
}

TEST_F(ZrtFamilyWindows, AFieldThatIsNoWholeNumberIsRefusedNamingItAndWhatWasTyped) {
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    test::WhenModalNamed("frmZRTGAP", [](QWidget& w) {
        // A fraction is refused rather than rounded to 5 or cut to 4. The 4 found afterwards is
        // the default being put back, as the message below confirms.
        Field<QLineEdit>(w, "txtGapOpen")->setText("4.6");
        Go(w);
        EXPECT_EQ(Field<QLineEdit>(w, "txtGapOpen")->text(), "4");
        // Reading just the leading digits would accept this as 3; the whole text has to be a
        // number.
        Field<QLineEdit>(w, "txtGapExtend")->setText("3abc");
        Go(w);
        Field<QPushButton>(w, "cmdCancel")->click();
    });
    EXPECT_FALSE(frmZRTGAP::GetGAPParam(true, a, b, c, matrix, index, stop));
    // Exactly two messages, one for each refused text, so cancelling adds none.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages.at(0).text,
              "The box \"Gap-open penalties ( >=0 )\" holds \"4.6\", which is not a whole number of 0 or more.");
    EXPECT_EQ(ui.messages.at(1).text,
              "The box \"Gap-extend penalties ( >=0 )\" holds \"3abc\", which is not a whole number of 0 or more.");
}

}  // namespace
}  // namespace korvi::align
