// The options of the invariant-site estimate driven by their controls: the
// tree options with a tree file or a new distance tree, Go!'s refusals, the
// close box and the help text.

#include "phylo/saturation/ui/frmInvar.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/HostRequests.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::phylo {
namespace {

using test::Click;
using test::Control;
using test::WhenShown;

class InvarWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        saved_ = sequence::tSeq();
    }
    void TearDown() override { sequence::tSeq() = saved_; }

    // Picks the file of this text through "Use existing tree".
    std::string TreeFile(const std::string& name, const std::string& text) {
        const std::string path = folder / name;
        test::WriteWholeFile(path, text);
        ui.answerFile(path);
        return path;
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    std::string sTree = "caller's tree";
    std::uint8_t DistrType = 7;
    bool bGoodnessOfFit = false;

private:
    sequence::SeqBuffer saved_;
};

TEST_F(InvarWindow, DataWithTheirOwnTreeNeedNoTreeOption) {
    WhenShown<frmInvar>([](frmInvar& w) {
        EXPECT_EQ(w.windowTitle(), "Estimating the proportion of invariant sites");
        EXPECT_FALSE(Control<QRadioButton>(w, "optNewTree")->isEnabled());
        EXPECT_FALSE(Control<QRadioButton>(w, "optUserTree")->isEnabled());
        EXPECT_EQ(Control<QComboBox>(w, "cboDistrType")->currentText(), "Poisson+Invariant");
        EXPECT_TRUE(Control<QCheckBox>(w, "chkGoodnessOfFit")->isChecked());
        Click(w, "cmdDone");
    });
    ASSERT_TRUE(frmInvar::GetInvarParam(true, sTree, DistrType, bGoodnessOfFit));
    EXPECT_EQ(DistrType, 0);
    EXPECT_TRUE(bGoodnessOfFit);
    EXPECT_EQ(sTree, "caller's tree");
}

TEST_F(InvarWindow, FirstTreeOfTheFileWithoutCommentsOrBlanks) {
    TreeFile("two.tre", "#NEXUS\r\nbegin trees;\r\n tree a = [&U] ((Alpha one:0.1,B:0.2)[90]:0.05,\r\n C,D);\r\n"
                        " tree b = (A,B,(C,D));\r\nend;\r\n");
    WhenShown<frmInvar>([](frmInvar& w) {
        Click(w, "optUserTree");
        EXPECT_TRUE(Control<QRadioButton>(w, "optUserTree")->isChecked());
        Control<QComboBox>(w, "cboDistrType")->setCurrentIndex(1);
        Click(w, "chkGoodnessOfFit");
        Click(w, "cmdDone");
    });
    ASSERT_TRUE(frmInvar::GetInvarParam(false, sTree, DistrType, bGoodnessOfFit));
    EXPECT_EQ(sTree, "((Alphaone:0.1,B:0.2):0.05,C,D);");
    EXPECT_EQ(DistrType, 1);
    EXPECT_FALSE(bGoodnessOfFit);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].request.title, "Get tree file name");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(InvarWindow, FilesWithoutATreeAreRefusedAndGoWaitsForOne) {
    const std::string empty = TreeFile("empty.tre", " \r\n\n");
    const std::string unended = TreeFile("unended.tre", "(A,B,C)\n");
    TreeFile("noparen.tre", "A,B,C;\n");
    TreeFile("unbalanced.tre", "((A,B,(C,D);\n");
    TreeFile("open.tre", "(A,B,[C,D);\n");
    ui.answerFile("");
    for (int box = 0; box < 7; ++box) ui.answerMessage(MsgResult::OK);
    WhenShown<frmInvar>([](frmInvar& w) {
        for (int pick = 0; pick < 6; ++pick) {
            Click(w, "optUserTree");
            EXPECT_FALSE(Control<QRadioButton>(w, "optUserTree")->isChecked()) << pick;
        }
        Click(w, "cmdDone");
        EXPECT_TRUE(w.isVisible());
        w.close();
    });
    EXPECT_FALSE(frmInvar::GetInvarParam(false, sTree, DistrType, bGoodnessOfFit));
    EXPECT_EQ(sTree, "caller's tree");
    EXPECT_EQ(DistrType, 7);
    ASSERT_EQ(ui.messages.size(), 7u);
    EXPECT_EQ(ui.messages[0].text, "The file " + empty + " seems empty. Please try another file.");
    // Text without a whole tree is not called empty: the box names the file
    // and says what a tree is, as every tree road's does.
    const std::string noTree =
        " holds no tree: a tree in Newick format is a text in parentheses ended by \";\". Please choose a file with a "
        "tree.";
    EXPECT_EQ(ui.messages[1].text, "The file " + unended + noTree);
    EXPECT_NE(ui.messages[2].text.find(noTree), std::string::npos) << ui.messages[2].text;
    EXPECT_NE(ui.messages[3].text.find("parentheses do not match"), std::string::npos) << ui.messages[3].text;
    EXPECT_NE(ui.messages[4].text.find("cannot be read"), std::string::npos) << ui.messages[4].text;
    EXPECT_EQ(ui.messages[5].text, "User tree option cancelled.");
    EXPECT_EQ(ui.messages[6].text, "You need to choose either the user tree option or the new tree option.");
    EXPECT_EQ(ui.messages[6].icon, MsgIcon::Information);
}

TEST_F(InvarWindow, NewDistanceTreeOrItsCancellation) {
    sequence::SeqBuffer& b = sequence::tSeq();
    b.sSeqType = "NonProtein";
    b.sSeq = {"ACGUACGUACGUAAGG", "ACGUACGUACGAAAGG", "ACGAACGUUCGAAAGC", "UCGAACGUUCGAAUGC"};
    b.sSeqName = {"w", "x", "y", "z"};
    b.lNumSeq = 4;
    b.lSeqLen = 16;
    b.bAligned = true;
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmInvar>([](frmInvar& w) {
        WhenShown<tree::frmDistOpt>([](tree::frmDistOpt& d) { d.close(); });
        Click(w, "optNewTree");
        EXPECT_FALSE(Control<QRadioButton>(w, "optNewTree")->isChecked());
        WhenShown<tree::frmDistOpt>([](tree::frmDistOpt& d) {
            Click(d, "optMethodNJ");
            Click(d, "cmdDone");
        });
        Click(w, "optNewTree");
        EXPECT_TRUE(Control<QRadioButton>(w, "optNewTree")->isChecked());
        Click(w, "cmdDone");
    });
    ASSERT_TRUE(frmInvar::GetInvarParam(false, sTree, DistrType, bGoodnessOfFit));
    ASSERT_GE(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "You cancelled the operation of building a new tree for the test.");
    for (const char* name : {"w", "x", "y", "z"}) EXPECT_NE(sTree.find(name), std::string::npos) << sTree;
    EXPECT_EQ(sTree.back(), ';');
}

TEST_F(InvarWindow, HelpExplainsWhyATreeIsNeeded) {
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmInvar>([](frmInvar& w) {
        Click(w, "cmdHelp");
        w.close();
    });
    EXPECT_FALSE(frmInvar::GetInvarParam(false, sTree, DistrType, bGoodnessOfFit));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "For estimating the proportion of invariant sites in the\r\nmolecular sequences, you need to have a tree "
              "and\r\nmake pair-wise comparisons only between neighboring\r\nnodes along the tree. Choose a genetic "
              "distance and\r\na tree-building algorithm to build a tree so that KORVI.\r\ncan reconstruct ancestral "
              "states based on the tree.");
}

}  // namespace
}  // namespace korvi::phylo
