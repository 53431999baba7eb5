// The "Process GenBank File" window and the custom splicing window, driven by
// clicks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "seqio/databases/ui/frmGBCustomSplice.h"
#include "seqio/databases/ui/frmReadGBHuge.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::seqio {
namespace {

using test::Click;
using test::Control;
using test::WhenShown;

// Drives two modal dialogs the way a user would, then checks the values they hand back and the
// message boxes they raise. A dialog call blocks until its window closes, so a test first queues
// the answers to the expected boxes in `ui`, then registers a handler with WhenShown, and calls
// the dialog last. The handler clicks and types while the call is blocked, and what it learns
// inside is kept in captured locals or checked on the spot. `use` is declared after `ui`, so it is
// destroyed first and the installed host never outlives its object.
class GenBankWindows : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

// The base flags for a locus with coding sequences and nothing else marked; a test that needs
// another feature sets it on the copy.
GBIndex CDSOnly() {
    GBIndex flags;
    flags.bHasCDS = true;
    return flags;
}

// Chooses `option`, ticks what `tick` names, types `number`, presses OK.
std::optional<GBChoice> Choose(const GBIndex& flags, const QString& option, std::vector<QString> tick = {},
                               const QString& number = {}) {
    // Stays empty when the dialog returns false. Callers dereference the result without a check,
    // so they must pass input that the window accepts.
    std::optional<GBChoice> result;
    WhenShown<frmReadGBHuge>([&](frmReadGBHuge& w) {
        // The option goes first and the number last, so that typed text is not replaced by a width
        // the window fills in for the option.
        Click(w, option);
        for (const QString& name : tick) Click(w, name);
        // With no number given the box keeps what the window put there, which is how the
        // optUpStreamCDS case comes to read 50.
        if (!number.isEmpty()) Control<QLineEdit>(w, "txtNumNuc")->setText(number);
        Click(w, "cmdDone");
    });
    GBChoice choice;
    if (frmReadGBHuge::GetWhat2X(flags, choice)) result = choice;
    return result;
}

TEST_F(GenBankWindows, OptionsFollowTheFeatureFlags) {
    // Empty flags disable the choices that depend on a feature, while the whole sequence and
    // custom splicing stay available. The window is built directly and never run, so no handler is
    // needed.
    frmReadGBHuge none(GBIndex{});
    for (const char* name : {"optCDS", "optExonFromCDS", "optFirst", "optMid", "optLast", "optAll3",
                             "optIntronFromCDS", "optExonIntronCDS", "optExonExonCDS", "optUpStreamCDS",
                             "optDownStreamCDS", "optmRNA", "optrRNA", "opttRNA", "optExonFromFeature"})
        EXPECT_FALSE(Control<QRadioButton>(none, name)->isEnabled()) << name;
    EXPECT_TRUE(Control<QRadioButton>(none, "optWhole")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(none, "optCustom")->isEnabled());
    EXPECT_EQ(Control<QComboBox>(none, "cboAddToSeqName")->currentText(), "Nothing");
}

TEST_F(GenBankWindows, CodesWidthsAndNames) {
    GBIndex all = CDSOnly();
    all.bHastRNA = true;
    EXPECT_EQ(Choose(all, "optCDS")->What2X, 1);
    EXPECT_EQ(Choose(all, "optCDS", {"chkComplete"})->What2X, 2);
    EXPECT_EQ(Choose(all, "optMid", {})->What2X, 7);
    // Spaces around the numbers and the comma are ignored: " 2 , 4 " gives 2 for the first width
    // and 4 for the second.
    const GBChoice junction = *Choose(all, "optExonIntronCDS", {}, " 2 , 4 ");
    EXPECT_EQ(junction.What2X, 12);
    EXPECT_EQ(junction.NumNuc, 2);
    EXPECT_EQ(junction.NumNuc2, 4);
    // A single number serves both sides of the junction, so "8" gives 8 and 8.
    const GBChoice ee = *Choose(all, "optExonExonCDS", {}, "8");
    EXPECT_EQ(ee.NumNuc, 8);
    EXPECT_EQ(ee.NumNuc2, 8);
    EXPECT_EQ(Choose(all, "optUpStreamCDS")->NumNuc, 50);
    // "Between" counts only while it is shown.
    const GBChoice exons = *Choose(all, "optCDS", {"chkBetween", "optExonFromCDS"});
    // The names in `tick` are clicked in order and may be radio buttons too, so optExonFromCDS
    // replaces optCDS after the box was ticked.
    EXPECT_FALSE(exons.bBetween);
    EXPECT_EQ(exons.What2X, 3);
    EXPECT_TRUE(Choose(all, "optCDS", {"chkBetween", "chkLocation", "optLocusTag"})->bBetween);
    // A protein ID was picked before switching to tRNA, yet the source comes back as Any. The next
    // check shows that a picked source does survive while optCDS stays chosen.
    const GBChoice tRNA = *Choose(all, "optCDS", {"optProteinID", "opttRNA"});
    EXPECT_EQ(tRNA.What2X, 32);
    EXPECT_EQ(tRNA.Gene0Product1ProteinID2LocusTag3Note4Any5, IDSource::Any);
    EXPECT_EQ(Choose(all, "optCDS", {"optLocusTag"})->Gene0Product1ProteinID2LocusTag3Note4Any5, IDSource::LocusTag);
}

TEST_F(GenBankWindows, BadWidthsKeepTheWindowOpenAndCancelAsks) {
    const char* const widths[] = {"0,12", "5abc,12", "2.5,3", "1 2"};
    // One OK for each refused entry, two flanks and four pairs, then No and Yes for the two
    // presses of Cancel: eight boxes in all.
    for (int refused = 0; refused < 2 + std::ssize(widths); ++refused) ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::No);
    ui.answerMessage(MsgResult::Yes);
    bool stayedOpen = false;
    WhenShown<frmReadGBHuge>([&](frmReadGBHuge& w) {
        Click(w, "optUpStreamCDS");
        // A flank is one number. "50x" shows that digits followed by other characters are refused,
        // not read as 50.
        for (const char* flank : {"fifty", "50x"}) {
            Control<QLineEdit>(w, "txtNumNuc")->setText(flank);
            Click(w, "cmdDone");
        }
        Click(w, "optExonIntronCDS");
        // The four entries fail for different reasons: a zero width, letters after digits, a
        // fraction, and two numbers with no comma between them.
        for (const char* typed : widths) {
            Control<QLineEdit>(w, "txtNumNuc")->setText(typed);
            Click(w, "cmdDone");
        }
        Click(w, "cmdCancel");  // No: stays open
        // Visibility has to be read here, between the two presses, because the window is gone once
        // the dialog call returns.
        stayedOpen = w.isVisible();
        Click(w, "cmdCancel");  // Yes
    });
    GBChoice choice;
    EXPECT_FALSE(frmReadGBHuge::GetWhat2X(CDSOnly(), choice));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(ui.messages.size(), 8u);
    // rfind with position 0 tests for a prefix. Messages 0 and 1 belong to the flanks, 2 to 5 to
    // the pairs, and 6 and 7 to the cancel questions.
    EXPECT_EQ(ui.messages[1].text.rfind("\"50x\" is no flank length.", 0), 0u) << ui.messages[1].text;
    for (std::size_t k = 0; k < std::size(widths); ++k)
        EXPECT_EQ(ui.messages[2 + k].text.rfind(std::string("\"") + widths[k] + "\" is no pair of widths.", 0), 0u)
            << ui.messages[2 + k].text;
    EXPECT_EQ(ui.messages[6].text, "Do you really want to cancel the operation?");
}

// Loci of 8, 10 and 12 bases. The different lengths let a test tell which locus was used and make
// a range valid in one but too long for another.
sequence::SeqBuffer Loci() {
    sequence::SeqBuffer loci;
    loci.sSeq = {"ACGTACGT", "AACTTTGCAA", "ACGUACGUACGU"};
    loci.sSeqName = {"L1", "L2", "L3"};
    loci.lNumSeq = 3;
    return loci;
}

TEST_F(GenBankWindows, CustomSplicingPressesAndDone) {
    sequence::SeqBuffer loci = Loci();
    // Only the range 9..12 raises a box; the other two presses of cmdSplice pass without one.
    ui.answerMessage(MsgResult::OK);  // "Careless input error!"
    WhenShown<frmGBCustomSplice>([&](frmGBCustomSplice& w) {
        EXPECT_EQ(Control<QListWidget>(w, "lstLocusSeqLen")->item(1)->text(), "10");
        // Row 1 is L2, the locus of 10 bases, and the splices below are all cut from it.
        Control<QListWidget>(w, "lstLOCUS")->setCurrentRow(1);
        auto* spec = Control<QPlainTextEdit>(w, "txtSpec");
        // A tab or a space may part the name from the range, and blank lines are skipped. For b,
        // 1..3 and 6..8 of AACTTTGCAA join to AACTGC, whose reverse complement is GCAGUU, with U
        // written opposite A.
        spec->setPlainText("a\t1..3\n\nb complement(join(1..3,6..8))\n\n");
        Click(w, "cmdSplice");
        EXPECT_TRUE(spec->toPlainText().isEmpty());
        // Position 12 lies past the end of the 10 bases, so the entry is refused and the text
        // stays for correction. An accepted entry empties the box.
        spec->setPlainText("c 9..12");
        Click(w, "cmdSplice");
        EXPECT_FALSE(spec->toPlainText().isEmpty());
        spec->setPlainText("c 9..10");
        Click(w, "cmdSplice");
        Click(w, "cmdDone");
    });
    ASSERT_TRUE(frmGBCustomSplice::CustomSplicing(loci));
    // Splices from separate presses pile up in order, and the refused c leaves no trace beside the
    // corrected one.
    EXPECT_EQ(loci.sSeqName, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(loci.sSeq, (std::vector<std::string>{"AAC", "GCAGUU", "AA"}));
    // The length is that of the longest splice: 6 for b, against 3 and 2.
    EXPECT_EQ(loci.lSeqLen, 6);
    EXPECT_EQ(ui.messages.at(0).title, "Careless input error!");
}

TEST_F(GenBankWindows, EachToEachWithExclusionAndCancel) {
    sequence::SeqBuffer loci = Loci();
    ui.answerMessage(MsgResult::OK);  // the mode's information box
    WhenShown<frmGBCustomSplice>([&](frmGBCustomSplice& w) {
        // The exclusion box is hidden at first, so the mode must be clicked before it.
        EXPECT_FALSE(Control<QCheckBox>(w, "chkExclusion")->isVisible());
        Click(w, "chkEachSpecToEachLocus");
        Click(w, "chkExclusion");
        // Line n applies to locus n, and exclusion keeps what lies outside the ranges. Taking 6..8
        // from the 8 bases of L1 leaves ACGTA; taking 1..2 and 11..12 from the 12 of L3 leaves
        // GUACGUAC.
        Control<QPlainTextEdit>(w, "txtSpec")->setPlainText("x 6..8\ny 3..5\nz 1..2,11..12");
        Click(w, "cmdSplice");
        Click(w, "cmdDone");
    });
    ASSERT_TRUE(frmGBCustomSplice::CustomSplicing(loci));
    EXPECT_EQ(loci.sSeq, (std::vector<std::string>{"ACGTA", "TGCAAAA", "GUACGUAC"}));

    sequence::SeqBuffer kept = Loci();
    WhenShown<frmGBCustomSplice>([&](frmGBCustomSplice& w) {
        Control<QPlainTextEdit>(w, "txtSpec")->setPlainText("a 1..3");
        // The splice is accepted before Cancel, so the test shows that finished work is dropped
        // too and the caller's buffer is untouched.
        Click(w, "cmdSplice");
        Click(w, "cmdCancel");
    });
    EXPECT_FALSE(frmGBCustomSplice::CustomSplicing(kept));
    EXPECT_EQ(kept.sSeq, Loci().sSeq);
}

}  // namespace
}  // namespace korvi::seqio
