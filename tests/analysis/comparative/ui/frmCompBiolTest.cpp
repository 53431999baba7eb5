// Phylogenetics > "Comparative methods" on the main window: the window's two
// roads with both layouts each, its file checks, Cancel and the close box.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTextEdit>

#include "analysis/comparative/ui/frmCompBiol.h"
#include "app/frmStart.h"
#include "foundation/StrUtil.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::comparative {
namespace {

// Drives the comparative methods window through the main window's command, with a scripted host
// that hands out file names and message answers and can ask a run to stop. A handler registered
// beforehand clicks through the window when it appears, and the test then reads the display and
// the recorded messages. A run that succeeds closes the window and replaces the display, while a
// refused or stopped one leaves the window open until Cancel.
const std::string kExamples = std::string(KORVI_SOURCE_DIR) + "/examples/";

// Each test starts with a new main window showing a marker text, and with a host that has no
// answers queued.
class ComparativeWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<app::frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }
    // Picks the two files through the Browse buttons, chooses the options and
    // presses Run.
    void RunWith(const std::string& data, const std::string& trees, std::initializer_list<const char*> options) {
        // The two file answers are used in turn, so the data file must be queued first and its
        // Browse button pressed first.
        ui.answerFile(data);
        ui.answerFile(trees);
        // No Cancel follows Run, so this helper suits only runs that succeed and close the window
        // themselves.
        test::WhenShown<frmCompBiol>([&](frmCompBiol& w) {
            test::Click(w, "cmdBrowseDataFile");
            test::Click(w, "cmdBrowseTreeFile");
            for (const char* option : options) test::Click(w, option);
            test::Click(w, "cmdRun");
        });
        window->runCommand("PhylMLContrast");
    }

    // The host is declared before the window and so outlives it, which keeps it available while
    // the window is taken down.
    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder dir;
    std::unique_ptr<app::frmStart> window;
};

TEST_F(ComparativeWindow, BothRoadsWithBothLayouts) {
    const std::string tree = kExamples + "Primates.dnd";
    RunWith(kExamples + "CtnKORVIFmt1.txt", tree, {"optPhylip", "chkOutStats"});
    EXPECT_NE(Display().find("Weighted independent contrasts"), std::string::npos) << Display();
    EXPECT_NE(Display().find("Matrix of regression coefficients:"), std::string::npos);
    // With no option clicked, the window's defaults must already be the contrasts and the other
    // layout.
    RunWith(kExamples + "CtnKORVIFmt2.txt", tree, {});
    EXPECT_NE(Display().find("GeneC"), std::string::npos) << Display();
    RunWith(kExamples + "PPI.FAS", tree, {"optDiscrete"});
    // A copy is kept because the next run replaces the display.
    const std::string fasta = Display();
    EXPECT_NE(fasta.find("Fitting the eight-parameter and four-parameter models:"), std::string::npos) << fasta;
    RunWith(kExamples + "PPI.txt", tree, {"optDiscrete", "optTab"});
    // The same data in two layouts must give the same beginning of the report; only the first 300
    // characters are compared.
    EXPECT_EQ(Display().substr(0, 300), fasta.substr(0, 300));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ComparativeWindow, CancelAndTheCloseBoxSayCancelled) {
    test::WhenShown<frmCompBiol>([](frmCompBiol& w) { test::Click(w, "cmdCancel"); });
    window->runCommand("PhylMLContrast");
    EXPECT_EQ(Display(), "Operation cancelled.");
    // Puts the marker back, or the second check would pass on the text left by the first.
    window->RichTextBox1()->setPlainText("before");
    // Closes the window without pressing Cancel; the outcome has to be the same.
    test::WhenShown<frmCompBiol>([](frmCompBiol& w) { w.close(); });
    window->runCommand("PhylMLContrast");
    EXPECT_EQ(Display(), "Operation cancelled.");
}

TEST_F(ComparativeWindow, FileChecksKeepTheWindowOpen) {
    // A well-formed tree that lacks only the branch lengths, so it gets past the check for the
    // file and fails at the later one.
    test::WriteWholeFile(dir / "plain.dnd", "((A,B),(C,D));");
    // The answers are queued in the order in which the clicks below ask for them: a box, the data
    // file, a box, the tree file, a box.
    ui.answerMessage(MsgResult::OK);
    ui.answerFile(kExamples + "CtnKORVIFmt1.txt");
    ui.answerMessage(MsgResult::OK);
    ui.answerFile(dir / "plain.dnd");
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmCompBiol>([](frmCompBiol& w) {
        test::Click(w, "cmdRun");  // nothing chosen
        test::Click(w, "cmdBrowseDataFile");
        test::Click(w, "cmdRun");  // no tree file
        test::Click(w, "cmdBrowseTreeFile");
        test::Click(w, "cmdRun");  // a tree without lengths
        EXPECT_TRUE(w.isVisible());
        test::Click(w, "cmdCancel");
    });
    window->runCommand("PhylMLContrast");
    ASSERT_EQ(ui.messages.size(), 3u);
    // Nothing was chosen, so the path in the message is empty and leaves two spaces in a row.
    EXPECT_EQ(ui.messages[0].text, "Data file:  is not found.");
    EXPECT_EQ(ui.messages[1].text, "Tree file:  is not found.");
    EXPECT_EQ(ui.messages[2].text, "The input tree has no branch lengths.");
    EXPECT_EQ(Display(), "Operation cancelled.");
}

// Stop pressed at the discrete run's first question: no box, the window
// stays for another choice with the display as it was, and only the user's
// Cancel then ends the command.
TEST_F(ComparativeWindow, AStoppedRunKeepsTheWindowOpenAndShowsNothing) {
    ui.answerFile(kExamples + "PPI.FAS");
    ui.answerFile(kExamples + "Primates.dnd");
    bool open = false;
    test::WhenShown<frmCompBiol>([&](frmCompBiol& w) {
        test::Click(w, "cmdBrowseDataFile");
        test::Click(w, "cmdBrowseTreeFile");
        test::Click(w, "optDiscrete");
        // Set only after the files and the option are chosen, so that the stop falls within the
        // run; 0 means the first time the run asks.
        ui.requestCancelAfter(0);
        test::Click(w, "cmdRun");
        // Taken before Cancel, since the window is closed by the time the command returns.
        open = w.isVisible();
        EXPECT_EQ(Display(), "before");
        test::Click(w, "cmdCancel");
    });
    window->runCommand("PhylMLContrast");
    EXPECT_TRUE(open);
    // The streamed text is evaluated only when the check fails, and then there is a first message
    // to show.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(Display(), "Operation cancelled.");
}

// The first 29 species of the 49 on the mammal tree: the run is refused
// naming the 20 tips the data lack, and no report takes the display.
TEST_F(ComparativeWindow, ATreeWithSpeciesTheDataLackIsRefusedNamingThem) {
    const std::string menus = std::string(KORVI_TEST_DATA) + "/menus/";
    const std::vector<std::string> lines = SplitAt(test::ReadWholeFile(menus + "mammal_traits.phy"), "\n");
    // A new header for the shortened table: 29 species with 2 traits each.
    std::string part = "29 2\n";
    std::vector<std::string> lacked;
    // Starts at 1 to pass over the old header, so k is also the number of the species in the
    // table.
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::string name = lines[k].substr(0, lines[k].find(' '));
        // A blank line, such as the one after the last line break, must not be counted as a
        // missing species.
        if (name.empty()) continue;
        // Species 1 to 29 go into the new file, and 30 to 49 become the 20 names the message has
        // to list.
        if (k <= 29) part += lines[k] + "\n";
        else lacked.push_back(name);
    }
    // Checks the split itself first, so that a changed table fails here and not in the wording
    // below.
    ASSERT_EQ(lacked.size(), 20u);
    test::WriteWholeFile(dir / "29.phy", part);
    ui.answerFile(dir / "29.phy");
    ui.answerFile(menus + "mammal.nwk");
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmCompBiol>([](frmCompBiol& w) {
        test::Click(w, "cmdBrowseDataFile");
        test::Click(w, "cmdBrowseTreeFile");
        test::Click(w, "optPhylip");
        test::Click(w, "cmdRun");
        EXPECT_TRUE(w.isVisible());
        test::Click(w, "cmdCancel");
    });
    window->runCommand("PhylMLContrast");
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& said = ui.messages[0].text;
    EXPECT_NE(said.find("Tree 1 has 49 tips, and 20 of them are not species of the data file: "), std::string::npos)
        << said;
    // The blank in front makes the name match at the start of a word, not as the tail of a longer
    // name.
    for (const std::string& name : lacked) EXPECT_NE(said.find(" " + name), std::string::npos) << name;
    // The slash binds tighter than the plus, so the path is joined before it is added to the
    // label.
    EXPECT_NE(said.find("File: " + dir / "29.phy"), std::string::npos) << said;
    EXPECT_EQ(Display(), "Operation cancelled.");
}

}  // namespace
}  // namespace korvi::analysis::comparative
