// The parsimony options window: what it shows at load and after each click,
// the refusals of "Go!", the choice of user trees, the run "Go!" starts, and
// the hand-back of the two modal entry points.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "seqio/buffer/MultSetData.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/DistOptTestSupport.h"
#include "tree/build/ui/frmMPOpt.h"

namespace korvi::tree {
namespace {

using test::ScriptedHost;
using test::UseHost;
using testing::Find;

// Five aligned sequences of seven sites, so the last two values are 5 and 7. Sites 1 to 3 separate
// A and B from the rest, sites 4 to 6 separate D and E from the rest, and site 7 differs in A
// alone. Both groupings agree, so there is one best tree, and the runs below can expect its exact
// text. Changing a base changes those expected trees and the step count.
MPSequences FiveClear() {
    return {{"AAAUUUU", "AAAUUUA", "GGGUUUA", "GGGCCCA", "GGGCCCA"}, {"A", "B", "C", "D", "E"}, 5, 7};
}

// "Go!" is pressed with the mouse; boxes and options are clicked as the
// user's click does it (two mouse clicks in a row at one spot would make a
// double click).
void Click(QWidget& window, const char* name) {
    // A button counts as visible only while its window and enclosing frames are shown, so a click
    // on a hidden box is silently skipped, as it would be for a user.
    auto* button = Find<QAbstractButton>(window, name);
    if (std::string(name) == "cmdDone")
        QTest::mouseClick(button, Qt::LeftButton);
    else if (button->isVisible())
        button->click();
}

// A fresh window over the five sequences, as DoMPTree loads it.
struct Window {
    // The order of the members matters: use is built from ui, and members are destroyed in
    // reverse, so the form goes first while the host it talks to still exists.
    ScriptedHost ui;
    UseHost use{ui};
    std::unique_ptr<frmMPOpt> form;
    explicit Window(const MPSequences& seqs = FiveClear()) {
        // Qt needs its application object before the first widget is constructed, which is why the
        // form is held by pointer and made in the body.
        test::EnsureQApplication();
        // State() hands back one object shared by all the tests, so it is reset here; otherwise
        // bRunDone or a report from an earlier test would satisfy a later check. The sequences go
        // in before the form is made because the form fills its outgroup list from them at load.
        MPOptState& state = frmMPOpt::State();
        state = MPOptState{};
        state.tSeqIn = seqs;
        form = std::make_unique<frmMPOpt>();
        form->show();
    }
    // Qt reports a child as not visible when its parent is hidden, so this also tells whether a
    // control inside a hidden frame can be seen.
    bool Visible(const char* name) { return Find<QWidget>(*form, name)->isVisible(); }
};

TEST(MPOptWindow, LoadsTheNamesAndItsDefaults) {
    Window w;
    auto* og = Find<QComboBox>(*w.form, "cboOG");
    ASSERT_EQ(og->count(), 5);
    // Combo box indexes start at 0, so index 2 is the third of the five names.
    EXPECT_EQ(og->itemText(2), "C");
    EXPECT_EQ(og->currentIndex(), 0);
    EXPECT_EQ(Find<QLineEdit>(*w.form, "txtNumJumble")->text(), "2");
    EXPECT_TRUE(Find<QCheckBox>(*w.form, "chkJumble")->isChecked());
    EXPECT_FALSE(w.Visible("frResample"));
    EXPECT_FALSE(w.Visible("frUserTree"));
    EXPECT_FALSE(w.Visible("ProgressBar1"));
    EXPECT_EQ(w.form->windowTitle(), "Options for Maximum Parsimony Method");
}

TEST(MPOptWindow, ResamplingAndUserTreeBoxesShowTheirChoices) {
    Window w;
    Click(*w.form, "chkResample");
    EXPECT_TRUE(w.Visible("frResample"));
    EXPECT_EQ(Find<QRadioButton>(*w.form, "optResample0")->text(), "Bootstrap");
    EXPECT_TRUE(Find<QRadioButton>(*w.form, "optResample0")->isChecked());
    EXPECT_EQ(Find<QRadioButton>(*w.form, "optResample1")->text(), "Jackknife");
    EXPECT_TRUE(w.Visible("optResample1"));

    Click(*w.form, "chkUserTree");
    // Ticking user trees takes back the resampling ticked above, so the two cannot be on together.
    EXPECT_FALSE(Find<QCheckBox>(*w.form, "chkResample")->isChecked());
    for (const char* hidden : {"frResample", "chkResample", "chkJumble", "txtNumJumble", "lblNumJumble"})
        EXPECT_FALSE(w.Visible(hidden)) << hidden;
    EXPECT_TRUE(w.Visible("optUserTree1"));
    // Neither source of trees is preselected; the user has to pick one before "Go!" will run.
    EXPECT_FALSE(Find<QRadioButton>(*w.form, "optUserTree0")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>(*w.form, "optUserTree1")->isChecked());

    Click(*w.form, "chkJumble");  // hidden: a click does nothing
    Click(*w.form, "chkUserTree");
    for (const char* shown : {"chkResample", "chkJumble", "txtNumJumble", "lblNumJumble"})
        EXPECT_TRUE(w.Visible(shown)) << shown;
    EXPECT_FALSE(w.Visible("frUserTree"));
}

TEST(MPOptWindow, GoRefusesTooFewJumblesAndDataSets) {
    Window w;
    auto* jumbles = Find<QLineEdit>(*w.form, "txtNumJumble");
    Click(*w.form, "chkJumble");  // unchecked: the count is still checked
    for (const char* text : {"1", ""}) {
        jumbles->setText(text);
        // The answer is queued before the click because the message box opens and is answered
        // while the click is still being handled.
        w.ui.answerMessage(MsgResult::OK);
        Click(*w.form, "cmdDone");
        EXPECT_EQ(w.ui.messages.back().text,
                  "The number of times the input order is jumbled should be larger than 1 (1 = no jumble)");
        EXPECT_EQ(w.ui.messages.back().title, "Warning!");
    }
    jumbles->setText("2");
    // A refused number of data sets also unticks chkResample, so each pass has to tick it again
    // before typing the next value.
    for (const char* sets : {"0", "", "1", "-5"}) {
        Click(*w.form, "chkResample");
        Find<QLineEdit>(*w.form, "txtNumSet")->setText(sets);
        w.ui.answerMessage(MsgResult::OK);
        Click(*w.form, "cmdDone");
        EXPECT_EQ(w.ui.messages.back().title, "Info");
        EXPECT_FALSE(Find<QCheckBox>(*w.form, "chkResample")->isChecked()) << sets;
        EXPECT_FALSE(w.Visible("frResample"));
    }
    // The messages are counted over both loops: 0 and 1 come from the jumble texts, 2 to 5 from
    // "0", "", "1" and "-5". Index 2 is therefore the answer to "0" and index 4 the answer to "1".
    EXPECT_NE(w.ui.messages[2].text.find("not specified"), std::string::npos);
    EXPECT_NE(w.ui.messages[4].text.find("specified as 1"), std::string::npos);
    EXPECT_FALSE(frmMPOpt::State().run.bRunDone);

    // Go again: the search runs without resampling, on the third OTU as outgroup.
    Find<QComboBox>(*w.form, "cboOG")->setCurrentIndex(2);
    Click(*w.form, "cmdDone");
    ASSERT_TRUE(frmMPOpt::State().run.bRunDone);
    // This is the same branching as (A,(B,(C,(D,E)))), only rooted on C, the name at index 2.
    EXPECT_NE(frmMPOpt::State().run.sReportText.find("(C,((A,B),(D,E)));"), std::string::npos);
    EXPECT_FALSE(w.form->isVisible());
}

// The counts are read whole: a text that is not one whole number of 16 bits
// is refused quoting it, and nothing runs.
TEST(MPOptWindow, CountsAreReadWhole) {
    Window w;
    for (const char* box : {"txtNumJumble", "txtNumSet"}) {
        // Ticked once for all seven texts: unlike a count that is too small, an unreadable one
        // leaves the resampling box ticked.
        if (std::string(box) == "txtNumSet") Click(*w.form, "chkResample");
        // The last text is a whole number but exceeds 32767, the largest signed 16-bit value.
        for (const std::string typed : {"0,2", "nan", "0x1A", "1.5abc", "1 000", "2.5", "40000"}) {
            Find<QLineEdit>(*w.form, box)->setText(QString::fromStdString(typed));
            w.ui.answerMessage(MsgResult::OK);
            Click(*w.form, "cmdDone");
            EXPECT_NE(w.ui.messages.back().text.find("\" holds \"" + typed + "\""), std::string::npos)
                << w.ui.messages.back().text;
            EXPECT_FALSE(frmMPOpt::State().run.bRunDone);
        }
        // A leading blank is accepted. Leaving a good value in the jumble box also ensures that
        // the refusals in the second pass come from txtNumSet.
        Find<QLineEdit>(*w.form, box)->setText(" 3");
    }
    Click(*w.form, "cmdDone");
    EXPECT_TRUE(frmMPOpt::State().run.bRunDone);
}

TEST(MPOptWindow, BootstrapRunsCountTheirDataSets) {
    Window w;
    Click(*w.form, "chkResample");
    Find<QLineEdit>(*w.form, "txtNumSet")->setText("3");
    Click(*w.form, "cmdDone");
    const MPRunState& run = frmMPOpt::State().run;
    ASSERT_TRUE(run.bRunDone);
    EXPECT_NE(run.sReportText.find("Resampling method: Bootstrap. 3 sets of data generated."), std::string::npos);
    EXPECT_EQ(Find<QLabel>(*w.form, "lblNumber")->text(), "00001");  // back at its minimum
    // One tree is drawn for the three data sets together, not one for each set.
    ASSERT_EQ(w.ui.trees.size(), 1u);
    EXPECT_EQ(w.ui.trees[0].treeType, 2);
}

TEST(MPOptWindow, UserTreesFromAFileRunTheUserTreeEvaluation) {
    test::TempFolder folder;
    // Both trees have two branches at the root, which makes them rooted. Two are needed because
    // the Templeton test compares trees with each other.
    test::WriteWholeFile(folder / "trees.nhm", "(A,(B,(C,(D,E))));\n(A,(D,(C,(B,E))));\n");
    Window w;
    Click(*w.form, "chkUserTree");
    w.ui.answerMessage(MsgResult::OK);
    Click(*w.form, "cmdDone");  // no trees chosen yet
    EXPECT_FALSE(frmMPOpt::State().run.bRunDone);

    w.ui.answerFile("");  // cancelled: the option goes off again
    Click(*w.form, "optUserTree0");
    EXPECT_FALSE(Find<QRadioButton>(*w.form, "optUserTree0")->isChecked());
    w.ui.answerFile(folder / "trees.nhm");
    Click(*w.form, "optUserTree0");
    EXPECT_EQ(frmMPOpt::State().lNumUserTree, 2);
    Click(*w.form, "cmdDone");
    const MPRunState& run = frmMPOpt::State().run;
    ASSERT_TRUE(run.bRunDone);
    EXPECT_TRUE(run.bMultTreeOut);
    // The report's own line ends in \r\n, while the block of trees after it, headed by their
    // number, keeps plain \n.
    EXPECT_NE(run.sReportText.find("2 ROOTED trees evaluated:\r\n2\n(A,(B,(C,(D,E))));\n"), std::string::npos);
    EXPECT_NE(run.sReportText.find("Performing the Templeton test"), std::string::npos);
}

TEST(MPOptWindow, AnUnrootedTreeFileUnchecksUserTree) {
    test::TempFolder folder;
    // Three branches at the root make this tree unrooted.
    test::WriteWholeFile(folder / "trees.nhm", "(A,B,(C,(D,E)));");
    Window w;
    Click(*w.form, "chkUserTree");
    w.ui.answerFile(folder / "trees.nhm");
    // Both answers are queued up front, since a single click opens the file dialog and then the
    // warning.
    w.ui.answerMessage(MsgResult::OK);
    Click(*w.form, "optUserTree0");
    EXPECT_EQ(w.ui.messages.back().text, "The trees are unrooted. DNAMP takes only rooted trees.");
    EXPECT_FALSE(Find<QCheckBox>(*w.form, "chkUserTree")->isChecked());
    EXPECT_FALSE(w.Visible("frUserTree"));
}

// Runs `action` on the parsimony window once its modal show has started; a
// window the action leaves open is closed with its close box.
void WhenShows(std::function<void(frmMPOpt&)> action) { test::WhenShown<frmMPOpt>(std::move(action)); }

TEST(MPOptWindow, EntryPointsHandBackOnlyWhatARunLeft) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    // The starting values are ones the first run must replace: the old text goes and several turns
    // false, as there is a single best tree.
    std::string sOut = "earlier", tree;
    bool several = true;
    // The action has to be scheduled before the call, because DoMPTree does not return until its
    // modal window closes.
    WhenShows([](frmMPOpt& window) { Click(window, "cmdDone"); });
    ASSERT_TRUE(frmMPOpt::DoMPTree(FiveClear(), "", sOut, several, false, tree));
    // Sites 1 to 3 and 4 to 6 each change once on the tree and site 7 changes once on the branch
    // to A: 3 + 3 + 1 = 7.
    EXPECT_NE(sOut.find("One most parsimonious tree, with 7 steps"), std::string::npos);
    EXPECT_FALSE(several);

    sOut = "kept";
    // An action that does nothing leaves the window to be closed without a run, so the call
    // returns false and must not touch sOut.
    WhenShows([](frmMPOpt&) {});
    EXPECT_FALSE(frmMPOpt::DoMPTree(FiveClear(), "", sOut, several, false, tree));
    EXPECT_EQ(sOut, "kept");

    // Tree-only mode never shows the window.
    EXPECT_TRUE(frmMPOpt::DoMPTree(FiveClear(), "", sOut, several, true, tree));
    EXPECT_EQ(tree, "(A,(B,(C,(D,E))));\n");

    seqio::MultSetData& sets = seqio::tMultSet();
    sets.sSeqName = {"A", "B", "C", "D", "W", "X", "Y", "Z"};  // a FASTA multi-set file leaves all its names
    sets.lNumSeqPerSet = 4;
    // In both sets the first two sites group A with B and C with D, and the third site supports no
    // grouping, so both give the same tree.
    sets.vSeqSet = {std::vector<std::string>{"AAC", "AAC", "CCC", "CCA"},
                    std::vector<std::string>{"AAG", "AAG", "CCG", "CCG"}};
    sets.lSetSeqLen = {3, 3};
    sets.lNumSet = 2;
    WhenShows([](frmMPOpt& window) {
        // Eight names are stored but a set has four sequences, so only the first four may be
        // offered as outgroup.
        EXPECT_EQ(Find<QComboBox>(window, "cboOG")->count(), 4);
        EXPECT_FALSE(Find<QCheckBox>(window, "chkResample")->isEnabled());
        EXPECT_FALSE(Find<QCheckBox>(window, "chkUserTree")->isEnabled());
        Click(window, "cmdDone");
    });
    // The result is kept and the shared sets are cleared before the assertion, because a failing
    // ASSERT leaves the test at once and would pass the sets on to later tests.
    const bool done = frmMPOpt::DoMPTreeMult(sOut, several);
    sets = seqio::MultSetData{};
    ASSERT_TRUE(done);
    EXPECT_NE(sOut.find("Raw tree output from MP:\r\n(A,(B,(C,D)));\n(A,(B,(C,D)));\n"), std::string::npos);
}

}  // namespace
}  // namespace korvi::tree
