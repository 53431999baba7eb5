// The composition windows: the amino-acid frequency window, the
// nucleotide-difference window, the nucleotide frequency window and the
// site-specific frequency options: their lists, checks, messages and what
// they hand back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

#include "sequence/SeqBuffer.h"
#include "sequence/composition/ui/frmAAFreq.h"
#include "sequence/composition/ui/frmNucDiff.h"
#include "sequence/composition/ui/frmNucFreq.h"
#include "sequence/composition/ui/frmSiteSpecFreq.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::sequence {
namespace {

// Drives the four composition windows over the shared buffer that tSeq() returns. The fixture
// fills that buffer through Load before a window is built and puts the old content back
// afterwards. Widgets are looked up by object name and worked through Click and Select, while
// message boxes, file dialogs and trees end up in the scripted host ui_, whose answers must be
// queued before the click that needs them. Some windows are built directly and read through done()
// and result() or report(); the static entry points run under WhileShown, with one callable to
// open the window and one to work it.
template <class T>
T* Control(QWidget& window, const char* name) {
    // findChild searches all descendants and matches both the object name and the type T, so a
    // renamed widget or one of another class gives null; the expectation then prints the name that
    // was looked for.
    T* control = window.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// A click as the button's own click() makes it, so that a window whose
// layout has not been laid out yet takes it too.
void Click(QWidget& window, const char* button) { Control<QPushButton>(window, button)->click(); }

QListWidget& List(QWidget& window, const char* name) { return *Control<QListWidget>(window, name); }

// Texts come back in row order as plain strings, so that a whole list can be compared with one
// expected vector.
std::vector<std::string> Items(QListWidget& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.count(); ++i) items.push_back(list.item(i)->text().toStdString());
    return items;
}

// Clearing first makes the selection exactly the given rows. Each row must exist, because item()
// returns null outside the list.
void Select(QListWidget& list, std::initializer_list<int> rows) {
    list.clearSelection();
    for (int r : rows) list.item(r)->setSelected(true);
}

using test::WhileShown;

class CompositionWindows : public ::testing::Test {
protected:
    // Qt needs a QApplication before the first widget is constructed, hence its place here and not
    // in the tests.
    void SetUp() override {
        test::EnsureQApplication();
        saved_ = tSeq();
    }
    // The buffer is global to the process, so without this the sequences loaded here would leak
    // into later tests.
    void TearDown() override { tSeq() = saved_; }
    // n sequences named "seq1", ... of the given texts (cycled).
    static void Load(std::int32_t n, const std::vector<std::string>& texts, const std::string& type, bool aligned) {
        SeqBuffer& b = tSeq();
        // Resets every field, so that a second Load in the same test starts from nothing.
        b = {};
        for (std::int32_t i = 0; i < n; ++i) {
            // The modulo cycles through the texts: with three texts, sequences 1, 4, 7 and 10
            // share the first one. The texts must not be empty, here and for texts[0] below.
            b.sSeq.push_back(texts[static_cast<std::size_t>(i) % texts.size()]);
            b.sSeqName.push_back("seq" + std::to_string(i + 1));
        }
        b.lNumSeq = n;
        // Only the first text sets this length, even where the others differ: the lengths 150, 480
        // and 300 used further down give 150.
        b.lSeqLen = static_cast<std::int32_t>(texts[0].size());
        b.sSeqType = type;
        b.bAligned = aligned;
        b.bIsRNA = true;
    }
    test::ScriptedHost ui_;
    // Must stay declared after ui_: members are built in declaration order and destroyed in
    // reverse, so the host outlives the object that refers to it.
    test::UseHost use_{ui_};

private:
    SeqBuffer saved_;
};

// Compared in full with the message of both the amino-acid and the nucleotide frequency window;
// the pair list of the difference window has its own wording.
constexpr const char* kSelectHelp =
    "Please select sequences in the left (by highlighting) and click them to the right. Then click the Go button.";

TEST_F(CompositionWindows, AminoAcidWindowListsPicksAndRuns) {
    Load(12, {"MKVLAAGHW", "MKVIAAGHW"}, "AA", false);
    frmAAFreq window(false, "AA and di-AA frequencies", "/d/p.fas");
    EXPECT_EQ(window.windowTitle().toStdString(), "AA and di-AA frequencies");
    QListWidget& left = List(window, "List1");
    QListWidget& right = List(window, "List2");
    ASSERT_EQ(left.count(), 12);
    // Item numbers are padded to the width of the largest one: 12 sequences give "01.", while the
    // five sequences of a later test give "1.".
    EXPECT_EQ(Items(left)[0], "01. seq1");
    EXPECT_EQ(right.count(), 0);
    // Go with nothing on the right brings up the help text and leaves the window open and not
    // done.
    ui_.answerMessage(MsgResult::OK);
    Click(window, "cmdDone");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, kSelectHelp);
    EXPECT_EQ(ui_.messages[0].title, "Help");
    EXPECT_FALSE(window.done());
    // The rows are picked as 10 then 2, yet the right list keeps the order of the left one: row 2
    // is "03. seq3" and row 10 is "11. seq11".
    Select(left, {10, 2});
    Click(window, "cmdShiftRight");
    EXPECT_EQ(Items(right), (std::vector<std::string>{"03. seq3", "11. seq11"}));
    Control<QCheckBox>(window, "chkNeighbor")->setChecked(true);
    Click(window, "cmdDone");
    ASSERT_TRUE(window.done());
    // rfind with position 0 can match only at the start, so a result of 0 means that the report
    // begins with this text.
    EXPECT_EQ(window.result().rfind("Total number of sequences: 2\r\n", 0), 0u);
}

TEST_F(CompositionWindows, AminoAcidPickerAndCloseBox) {
    Load(4, {"MKV"}, "AA", false);
    // The starting values 7 and 9 differ from the expected answer, which shows that both outputs
    // are overwritten and not appended to.
    std::vector<std::int32_t> chosen{7};
    std::int32_t count = 9;
    const bool picked = WhileShown<frmAAFreq, bool>(
        [&] { return frmAAFreq::GetSeqInd(chosen, count, "Computing protein isoelectric point"); },
        [&](frmAAFreq& w) {
            Select(List(w, "List1"), {3, 1});
            Click(w, "cmdShiftRight");
            Click(w, "cmdDone");
        });
    EXPECT_TRUE(picked);
    // The picked indices are zero-based rows in ascending order, although row 3 was named first.
    EXPECT_EQ(chosen, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(count, 2);
    // Left without pressing Go, GetSeqInd still returns true; only the count of 0 tells a caller
    // that nothing was chosen.
    EXPECT_TRUE((WhileShown<frmAAFreq, bool>([&] { return frmAAFreq::GetSeqInd(chosen, count, "t"); },
                                            [](frmAAFreq&) {})));
    EXPECT_EQ(count, 0);
    std::string out = "kept";
    // Unlike the picker, DoAAFreq reports the closed window with false and leaves the caller's
    // string as it was.
    EXPECT_FALSE((WhileShown<frmAAFreq, bool>([&] { return frmAAFreq::DoAAFreq(out, "t", ""); }, [](frmAAFreq&) {})));
    EXPECT_EQ(out, "kept");
}

TEST_F(CompositionWindows, NucleotideDifferencePairMode) {
    Load(10, {"ACGUACGUAC", "ACGAACGUAC", "ACGAACGUUC"}, "NonProtein", true);
    frmNucDiff window({tSeq().sSeq, tSeq().sSeqName, 10, true, "/d/a.fas"}, false, false);
    EXPECT_EQ(window.windowTitle().toStdString(), "Nucleotide Differences");
    QListWidget& left = List(window, "List1");
    // Ten sequences make 10 * 9 / 2 = 45 pairs, one row each.
    ASSERT_EQ(left.count(), 45);
    EXPECT_EQ(Items(left)[0], "01..02");
    EXPECT_EQ(Control<QComboBox>(window, "cboGenDist")->currentText().toStdString(), "F84");
    auto* outMat = Control<QCheckBox>(window, "chkOutMat");
    // The matrix option follows the selection: off while no pair is chosen, on once all pairs are
    // moved over.
    EXPECT_FALSE(outMat->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(window, "cboOG")->isVisibleTo(&window));
    Click(window, "cmdShiftRightAll");
    EXPECT_TRUE(outMat->isEnabled());
    // Checked on purpose, so that moving the pairs back can be seen to clear the option as well as
    // disable it.
    outMat->setChecked(true);
    Click(window, "cmdShiftLeftAll");
    EXPECT_FALSE(outMat->isEnabled());
    EXPECT_FALSE(outMat->isChecked());
    // Site-wise asks first; No keeps the window as it was.
    ui_.answerMessage(MsgResult::No);
    Click(window, "cmdDone");
    // A single message shows that the site-wise question comes before the check for an empty
    // selection; No ends the command there.
    EXPECT_EQ(ui_.messages.size(), 1u);
    EXPECT_TRUE(Control<QRadioButton>(window, "optDelete(0)")->isChecked());
    // Yes goes on to the empty-selection message, so this click adds two messages to the first one
    // and the help text has index 2.
    ui_.answerMessage(MsgResult::Yes);
    ui_.answerMessage(MsgResult::OK);
    Click(window, "cmdDone");
    ASSERT_EQ(ui_.messages.size(), 3u);
    EXPECT_EQ(ui_.messages[2].text, "Please select sequence pairs in the left (by highlighting) and click them to the "
                                    "right. Then click the Go button.");
    // Row 0 is the pair "01..02", which the report spells out as "seq1 vs. seq2".
    Select(left, {0});
    Click(window, "cmdShiftRight");
    Control<QRadioButton>(window, "optDelete(1)")->setChecked(true);
    // With optDelete(1) one answer is enough, as the site-wise question belongs to optDelete(0).
    ui_.answerMessage(MsgResult::No);  // no plot
    Click(window, "cmdDone");
    ASSERT_TRUE(window.done());
    EXPECT_NE(window.result().find("seq1 vs. seq2"), std::string::npos);
}

TEST_F(CompositionWindows, NucleotideDifferenceLargeAndTwoSetModes) {
    Load(5, {"ACGUACGUACGU", "ACGAACGUACGU", "ACGAACGUUCGU"}, "NonProtein", true);
    frmNucDiff large({tSeq().sSeq, tSeq().sSeqName, 5, true, ""}, false, true);
    EXPECT_FALSE(Control<QGroupBox>(large, "Frame1")->isVisibleTo(&large));
    auto* pooled = Control<QCheckBox>(large, "chkPooledOnly");
    // Large mode fixes the pooled output: the box is checked and disabled, so it cannot be
    // switched off, and the matrix option is available without any selection.
    EXPECT_TRUE(pooled->isChecked());
    EXPECT_FALSE(pooled->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(large, "chkOutMat")->isEnabled());

    frmNucDiff sets({tSeq().sSeq, tSeq().sSeqName, 5, true, ""}, true, false);
    EXPECT_EQ(Control<QLabel>(sets, "Label1")->text().toStdString(), "Sequences in Set1");
    EXPECT_EQ(Items(List(sets, "List1"))[0], "1. seq1");
    auto* outgroup = Control<QComboBox>(sets, "cboOG");
    // The outgroup list stays empty until the sequences are split into two sets.
    EXPECT_EQ(outgroup->count(), 0);
    EXPECT_FALSE(Control<QPushButton>(sets, "cmdShiftRightAll")->isEnabled());
    Select(List(sets, "List1"), {3, 4});
    Click(sets, "cmdShiftRight");
    // Moving rows 3 and 4 leaves five minus two sequences in the first set, and the outgroup list
    // then offers three names starting with seq1.
    EXPECT_EQ(outgroup->count(), 3);
    EXPECT_EQ(outgroup->currentText().toStdString(), "seq1");
    ui_.answerMessage(MsgResult::Yes);  // site-wise
    Click(sets, "cmdDone");
    ASSERT_TRUE(sets.done());
    EXPECT_NE(sets.result().find("First set:\r\nseq1\r\nseq2\r\nseq3\r\n"), std::string::npos);
    ASSERT_EQ(ui_.trees.size(), 1u);
}

TEST_F(CompositionWindows, NucleotideFrequencyWindow) {
    Load(11, {"AUGGCCAAAUAA", "AUGGCAUAA"}, "Standard", false);
    {
        frmNucFreq window("/d/x.fas", "/d");
        // Together with the window of ten sequences below, this pins the limit: the option is on
        // with 11 sequences and off with 10.
        EXPECT_TRUE(Control<QCheckBox>(window, "chkGCSeqLen")->isEnabled());
        ui_.answerMessage(MsgResult::OK);
        Click(window, "cmdDone");
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].text, kSelectHelp);
        Select(List(window, "List1"), {0, 1});
        Click(window, "cmdShiftRight");
        EXPECT_EQ(List(window, "List2").count(), 2);
        Control<QCheckBox>(window, "chkDinuc")->setChecked(true);
        // This run also asks for a file; the dialog must open in the folder passed as the second
        // constructor argument.
        ui_.answerFile("");
        Click(window, "cmdDone");
        ASSERT_TRUE(window.done());
        EXPECT_NE(window.report().find("Part IIa. Dinucleotide frequencies."), std::string::npos);
        EXPECT_EQ(ui_.fileDialogs.at(0).request.initialDir, "/d");
    }
    // The block above has already destroyed the first window when the shared buffer is replaced.
    Load(10, {"AUGGCCAAAUAA"}, "Standard", false);
    frmNucFreq ten("", "");
    EXPECT_FALSE(Control<QCheckBox>(ten, "chkGCSeqLen")->isEnabled());
    Load(32768, {"ACGU"}, "NonProtein", true);
    frmNucFreq all("", "");
    // With this many sequences the selection frame is hidden and the summary is preset, so Go runs
    // at once without the help message.
    EXPECT_FALSE(Control<QGroupBox>(all, "Frame1")->isVisibleTo(&all));
    EXPECT_TRUE(Control<QCheckBox>(all, "chkSummaryOut")->isChecked());
    Click(all, "cmdDone");
    ASSERT_TRUE(all.done());
    EXPECT_EQ(all.report().rfind("Summary output:\r\n", 0), 0u);
}

TEST_F(CompositionWindows, SiteSpecificOptions) {
    Load(3, {std::string(150, 'A'), std::string(480, 'M'), std::string(300, 'K')}, "AA", false);
    // abs and from5 start opposite to what the defaults give, and the site counts start at -1, so
    // every write and every omission can be seen.
    std::int32_t minLen = 0, maxLen = 0, site5 = -1, site3 = -1, seg = 0;
    bool abs = true, pooled = false, from5 = false;
    // Captures by reference, so the values of one showing are still there for the checks after the
    // next.
    const auto show = [&] {
        return frmSiteSpecFreq::GetSiteSpecFreqParam(minLen, maxLen, abs, pooled, site5, site3, from5, seg);
    };
    EXPECT_TRUE((WhileShown<frmSiteSpecFreq, bool>(show, [](frmSiteSpecFreq& w) { Click(w, "cmdDone"); })));
    // The limits offered come from the loaded lengths 150, 480 and 300: the shortest and the
    // longest.
    EXPECT_EQ(minLen, 150);
    EXPECT_EQ(maxLen, 480);
    EXPECT_FALSE(abs);
    EXPECT_TRUE(from5);
    EXPECT_EQ(seg, 5);
    EXPECT_EQ(site5, -1);  // the other group is not touched

    // One answer for each of the two refused Go clicks in the script below.
    ui_.answerMessage(MsgResult::OK);
    ui_.answerMessage(MsgResult::OK);
    EXPECT_TRUE((WhileShown<frmSiteSpecFreq, bool>(show, [](frmSiteSpecFreq& w) {
        Control<QRadioButton>(w, "optAbs")->setChecked(true);
        EXPECT_TRUE(Control<QGroupBox>(w, "frOptAbs")->isVisibleTo(&w));
        // The preset site counts add up to 200, more than the shortest sequence of 150, so Go is
        // refused and the window stays open.
        Click(w, "cmdDone");
        EXPECT_TRUE(w.isVisible());
        Control<QRadioButton>(w, "optRel")->setChecked(true);
        Control<QLineEdit>(w, "txtMinLen")->setText("4");
        Click(w, "cmdDone");
        EXPECT_TRUE(w.isVisible());
        // The valid length goes back in before the absolute option is tried again.
        Control<QLineEdit>(w, "txtMinLen")->setText("150");
        Control<QRadioButton>(w, "optAbs")->setChecked(true);
        // Zero sites at one end is a valid choice and brings the sum down far enough for Go to
        // succeed.
        Control<QLineEdit>(w, "txtNumSite3")->setText("0");
        Click(w, "cmdDone");
    })));
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0].text.substr(0, 67),
              "The 5'-end sites and 3'-end sites add up to 200, which is incompati");
    EXPECT_NE(ui_.messages[0].text.find("minimum sequence length of 150."), std::string::npos);
    EXPECT_EQ(ui_.messages[1].text.substr(0, 51), "The specified minimum sequence length is only 4, wh");
    EXPECT_TRUE(abs);
    EXPECT_EQ(site3, 0);
    // Cancel and the close box change nothing.
    minLen = -7;
    // Both ways out return false, and the marker -7 survives because the parameters are written on
    // Go only.
    EXPECT_FALSE((WhileShown<frmSiteSpecFreq, bool>(show, [](frmSiteSpecFreq& w) { Click(w, "cmdCancel"); })));
    EXPECT_FALSE((WhileShown<frmSiteSpecFreq, bool>(show, [](frmSiteSpecFreq&) {})));
    EXPECT_EQ(minLen, -7);
}

}  // namespace
}  // namespace korvi::sequence
