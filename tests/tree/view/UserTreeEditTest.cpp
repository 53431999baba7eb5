// The tree editor's surgery, stored trees, calibration points and export,
// driven through the plain editor as the window's drops and menus drive it.

#include <gtest/gtest.h>

#include "foundation/StrUtil.h"

#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/model/NHTreeRead.h"
#include "tree/view/UserTreeEdit.h"

namespace korvi::tree {
namespace {

// The newest tree is at the back. The list must not be empty, so this cannot be used in the clock
// test mode, where the editor stores no trees.
std::string Text(const UserTreeEditor& editor) { return editor.StoredTrees().back(); }

// The result of FindNode is used unchecked, so the tip must be in the current tree. Look nodes up
// again after a drop instead of keeping references, because a drop re-reads the tree.
MyNode& Node(UserTreeEditor& editor, const std::string& tip) { return *editor.MyRoot()->FindNode(tip); }
MyNode& ParentOf(UserTreeEditor& editor, const std::string& tip) { return *Node(editor, tip).Parent; }

// EXPECT is used because ASSERT cannot stand in a function that returns a value. A tree that fails
// to plot is reported, and the editor is returned all the same.
UserTreeEditor Start(const std::string& tree, UserTreeEditor::Mode mode = {}) {
    UserTreeEditor editor(mode);
    EXPECT_TRUE(editor.PlotUserTree(tree));
    return editor;
}

TEST(UserTreeEdit, DropsOnNodesFollowTheirRules) {
    struct Case {
        std::string start, dragged, target, result;
        bool draggedInner = false;  // the parent of `dragged`
        bool targetInner = false;   // the parent of `target`
    };
    // A drop pairs the target with the dragged node under a new node, which goes last among the
    // target's siblings: B on A in (A,B,C,D) gives (C,D,(A,B)). A parent left with one child
    // dissolves: when C leaves (C,D), D moves up to the root, giving ((B,(A,C)),D). The order of
    // the names is part of each expected result.
    const std::vector<Case> cases = {
        {"(A,B,C,D);", "B", "A", "(C,D,(A,B));"},
        {"((A,B),(C,D));", "C", "A", "((B,(A,C)),D);"},
        {"((A,B),(C,D));", "B", "A", "((A,B),(C,D));"},
        // The inner node of A and B dropped on the root dissolves into it.
        {"((A,B),C);", "A", "C", "(C,B,A);", true, true},
        // S under a root of two: the root's other child becomes the root.
        {"((A,B),C);", "C", "A", "(B,(A,C));"},
        // From a multifurcation: the new node gets half the deepest tip's length.
        {"((A,B),C,D,E);", "E", "A", "((B,(A,E)),C,D);", false, false},
    };
    for (const Case& c : cases) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        UserTreeEditor editor = Start(c.start);
        MyNode& S = c.draggedInner ? ParentOf(editor, c.dragged) : Node(editor, c.dragged);
        // In the one case that sets targetInner, the parent of C is the root, so the root is taken
        // directly.
        MyNode& T = c.targetInner ? *editor.MyRoot() : Node(editor, c.target);
        editor.DropOnNode(S, T);
        EXPECT_EQ(Text(editor), c.result) << c.start << " " << c.dragged << " on " << c.target;
        EXPECT_EQ(editor.StoredTrees().size(), 2u) << "every drop records the tree, changed or not";
    }
}

// The refusals differ in what they record. A clade dropped onto its own descendant stores nothing,
// while a leaf dropped onto its parent stores the unchanged tree once more, so the count goes from
// 1 to 2.
TEST(UserTreeEdit, RefusedDropsTellTheUser) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    UserTreeEditor editor = Start("((A,B),(C,D));");
    for (int k = 0; k < 2; ++k)
        ui.answerMessage(MsgResult::OK);
    editor.DropOnNode(ParentOf(editor, "A"), Node(editor, "A"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "You should not drop a clade onto a descencent of the clade.");
    EXPECT_EQ(editor.StoredTrees().size(), 1u) << "nothing rebuilt";

    editor.DropOnNode(Node(editor, "A"), ParentOf(editor, "A"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "There is no obvious operation by dropping a leaf onto its parental node.");
    EXPECT_EQ(editor.StoredTrees().size(), 2u) << "the unchanged tree is recorded again";

    editor.DropOnNode(Node(editor, "A"), Node(editor, "A"));
    EXPECT_EQ(editor.StoredTrees().size(), 2u) << "a drop on itself records nothing";
}

TEST(UserTreeEdit, WasteBinDeletesClades) {
    struct Case {
        std::string start, tip;
        bool inner;
        std::string result;
    };
    // Without A, the node above B has one child left, so it dissolves and B goes last under the
    // root. Deleting the whole (A,B) leaves the root with (C,D) alone, and C and D then hang from
    // the root itself, written as (D,C).
    const std::vector<Case> cases = {
        {"(A,B,C,D);", "A", false, "(B,C,D);"},
        {"((A,B),(C,D));", "A", false, "((C,D),B);"},
        {"((A,B),(C,D));", "A", true, "(D,C);"},
    };
    for (const Case& c : cases) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        UserTreeEditor editor = Start(c.start);
        editor.DropOnBin(c.inner ? ParentOf(editor, c.tip) : Node(editor, c.tip));
        EXPECT_EQ(Text(editor), c.result) << c.start;
    }
    test::ScriptedHost ui;
    test::UseHost use(ui);
    UserTreeEditor editor = Start("((A,B),C);");
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    // Deleting (A,B) would leave only C, so the editor tells the user and keeps the tree. The
    // final count of 1 shows that neither this refusal nor the one for the root stores anything.
    editor.DropOnBin(ParentOf(editor, "A"));
    ASSERT_EQ(ui.messages.size(), 1u) << "a tree of one leaf would be left";
    editor.DropOnBin(*editor.MyRoot());
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "The root cannot be deleted.");
    EXPECT_EQ(editor.StoredTrees().size(), 1u);
}

TEST(UserTreeEdit, UndoStepsBackAndStaysDisabledAtTheStart) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    UserTreeEditor editor = Start("(A,B,C,D,E);");
    ui.answerMessage(MsgResult::OK);
    editor.EditUndo();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "There is no backed tree in memory");

    // The starting tree and three drops make four stored trees, just the number kept by default,
    // so the starting tree can still be reached by three undos.
    editor.DropOnNode(Node(editor, "B"), Node(editor, "A"));
    const std::string first = Text(editor);
    editor.DropOnNode(Node(editor, "D"), Node(editor, "C"));
    const std::string second = Text(editor);
    editor.DropOnNode(Node(editor, "E"), Node(editor, "C"));
    editor.EditUndo();
    EXPECT_EQ(Text(editor), second);
    editor.EditUndo();
    EXPECT_EQ(Text(editor), first);
    editor.EditUndo();
    EXPECT_EQ(Text(editor), "(A,B,C,D,E);");
    EXPECT_FALSE(editor.UndoEnabled());
    // The stored text and the nodes are separate, so the nodes are written out as well to show
    // that undo rebuilt them. TreeToNHTopology leaves out the closing semicolon, which is added
    // for the comparison.
    std::string written;
    TreeToNHTopology(*editor.MyRoot(), written);
    EXPECT_EQ(written + ";", "(A,B,C,D,E);") << "the tree on screen follows";
    // After undoing back to the start, a new drop does not enable undo.
    editor.DropOnNode(Node(editor, "B"), Node(editor, "A"));
    EXPECT_FALSE(editor.UndoEnabled());
}

TEST(UserTreeEdit, StoredTreesKeepTheChosenNumber) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    UserTreeEditor editor = Start("(A,B,C,D,E,F,G);");
    // B, C, D and E are dropped on A in turn. With the starting tree that makes five trees, of
    // which four are kept.
    const char* tips = "BCDEFG";
    for (int k = 0; k < 4; ++k)
        editor.DropOnNode(Node(editor, std::string(1, tips[k])), Node(editor, "A"));
    EXPECT_EQ(editor.StoredTrees().size(), 4u) << "the oldest goes first";

    ui.answerInput("6");
    editor.OptionMaxNumTree();
    editor.DropOnNode(Node(editor, "F"), Node(editor, "G"));
    EXPECT_EQ(editor.StoredTrees().size(), 5u);
    const std::string newest = Text(editor);
    // Lowering the number trims the list at once, without waiting for the next drop, and the
    // newest trees are the ones that stay.
    ui.answerInput("2");
    editor.OptionMaxNumTree();
    EXPECT_EQ(editor.StoredTrees().size(), 2u);
    EXPECT_EQ(Text(editor), newest);

    // Eight messages follow: six for the bad texts, one for the missing reply and one for "0".
    for (int k = 0; k < 8; ++k)
        ui.answerMessage(MsgResult::OK);
    // The whole reply has to be an integer. A number at its start, as in "3abc" or "1 000", is not
    // enough.
    for (const char* bad : {"", "two", "1 000", "0x1A", "nan", "3abc"}) {
        ui.answerInput(std::string(bad));
        editor.OptionMaxNumTree();
        EXPECT_EQ(ui.messages.back().text, "The number of saved trees should be an integer.");
        EXPECT_EQ(ui.messages.back().icon, MsgIcon::None);
    }
    // An input box closed without a reply gets the same message as text that is not a number.
    ui.answerInput(std::nullopt);
    editor.OptionMaxNumTree();
    EXPECT_EQ(ui.messages.back().text, "The number of saved trees should be an integer.");
    ui.answerInput("0");
    editor.OptionMaxNumTree();
    EXPECT_EQ(ui.messages.back().text, "The number of saved trees should be at least 1");
    // The refused replies leave the number at the 2 set earlier.
    EXPECT_EQ(editor.lMaxNumTree(), 2);
}

TEST(UserTreeEdit, CalibrationPointsComeAndGoAndDropsDiscardThem) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    UserTreeEditor::Mode dating;
    dating.bTreeForDating = true;
    UserTreeEditor editor = Start("((A,B),(C,D));", dating);
    EXPECT_FALSE(editor.CalibrateNode(Node(editor, "A"))) << "a tip is not calibrated";
    EXPECT_TRUE(ui.inputs.empty());

    MyNode& ab = ParentOf(editor, "A");
    // A bad calibration reply raises a refusal that quotes it, where the number of stored trees
    // above only shows a message. A decimal comma is refused too.
    for (const char* bad : {"five", "0,5", "1 000", "nan", "0x1A", "1.5abc"}) {
        ui.answerInput(std::string(bad));
        const CaughtError e = test::Raised([&] { editor.CalibrateNode(ab); });
        EXPECT_TRUE(e.refusal) << bad;
        EXPECT_EQ(e.description, "The box \"Calibration data\" holds " + QuotedValue(bad) + ", which is not a number.");
    }
    EXPECT_TRUE(editor.NodeCP().empty()) << "a refused reply calibrates nothing";
    ui.answerInput(std::nullopt);  // asked again until a reply comes
    // Spaces around the number are accepted.
    ui.answerInput(" 5 ");
    EXPECT_TRUE(editor.CalibrateNode(ab));
    EXPECT_EQ(ab.Dist2Tip, 5.0);
    // Six bad replies, one missing reply and " 5 " make eight questions. The tip at the start
    // asked none.
    EXPECT_EQ(ui.inputs.size(), 8u);
    EXPECT_EQ(ui.inputs[0].title, "Calibration data");
    // A second value for the same node replaces the first, so there is still one point, now 7.
    ui.answerInput("7");
    editor.CalibrateNode(ab);
    ASSERT_EQ(editor.NodeCP().size(), 1u);
    EXPECT_EQ(editor.NodeCP().begin()->second->Dist2Tip, 7.0);
    // Zero takes the calibration point away, and the call returns false as it does for a tip.
    ui.answerInput("0");
    EXPECT_FALSE(editor.CalibrateNode(ab));
    EXPECT_TRUE(editor.NodeCP().empty());

    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(editor.ExportTree());
    EXPECT_EQ(ui.messages.back().text, "You have not set any calibration point.");
    // B and A are already a pair, so the drop leaves the topology as it was, and still the point
    // on the root is lost. It has to be set again on the re-read tree before the export.
    ui.answerInput("3");
    editor.CalibrateNode(*editor.MyRoot());
    editor.DropOnNode(Node(editor, "B"), Node(editor, "A"));
    EXPECT_TRUE(editor.NodeCP().empty()) << "a drop re-reads the tree";
    ui.answerInput("3");
    editor.CalibrateNode(*editor.MyRoot());
    const auto exported = editor.ExportTree();
    ASSERT_TRUE(exported);
    // The exported text carries the topology alone. The calibrated value 3 travels on the root
    // node, which is why it is checked on the tree that TakeRoot returns.
    EXPECT_EQ(exported->sExportTree, "((A,B),(C,D));");
    EXPECT_TRUE(exported->bRooted);
    EXPECT_EQ(editor.TakeRoot()->Dist2Tip, 3.0);
}

TEST(UserTreeEdit, ExportJoinsTheRootForTheClockTest) {
    // Both orders of the root's children give the same joined tree (A,B,C). The export holds that
    // tree first, then a line break and the rooted tree as it was entered.
    for (const std::string start : {"((A,B),C);", "(C,(A,B));"}) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        UserTreeEditor::Mode clock;
        clock.bTreeForClockTest = true;
        UserTreeEditor editor = Start(start, clock);
        const auto exported = editor.ExportTree();
        ASSERT_TRUE(exported);
        EXPECT_EQ(exported->sExportTree, "(A,B,C);\r\n" + start);
        EXPECT_FALSE(exported->bRooted);
        EXPECT_TRUE(editor.StoredTrees().empty());
    }
    test::ScriptedHost ui;
    test::UseHost use(ui);
    UserTreeEditor::Mode rootedOut;
    rootedOut.bOutTreeRooted = true;
    UserTreeEditor editor = Start("(A,B,C,D);", rootedOut);
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(editor.ExportTree());
    EXPECT_EQ(ui.messages.back().text.substr(0, 45), "The root has more than two child nodes. Pleas");
    // The first drop turns (A,B,C,D) into (C,D,(A,B)) and the second into ((A,B),(C,D)). The root
    // then has two children, and the export that was refused above goes through.
    editor.DropOnNode(Node(editor, "B"), Node(editor, "A"));
    editor.DropOnNode(Node(editor, "D"), Node(editor, "C"));
    const auto exported = editor.ExportTree();
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->sExportTree, "((A,B),(C,D));");
    EXPECT_TRUE(exported->bRooted);
}

// Stands in for the parsimony evaluator: it keeps the arguments it was called with and returns
// fixed scores. The 0.666 and 0.333 are there to show that the editor rounds to two decimals,
// giving 0.67 and 0.33, while the steps are printed as a whole number.
class FixedScores : public TreeEvaluator {
public:
    bool EvalOne(std::int32_t opt, std::int32_t num, std::string& tree, double& steps, double& ci, double& ri,
                 double& rc) override {
        outgroup = {opt, num};
        seen = tree;
        steps = 42;
        ci = 0.5;
        ri = 0.666;
        rc = 0.333;
        return true;
    }
    // Only B has a position, and 0 is returned for every other name.
    std::int32_t SequencePosition(const std::string& name) const override { return name == "B" ? 2 : 0; }
    std::pair<std::int32_t, std::int32_t> outgroup;
    std::string seen;
};

TEST(UserTreeEdit, EvaluationAsksTheEvaluatorOrSaysItIsMissing) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    UserTreeEditor editor = Start("((A,C),B,(D,E));");
    FixedScores scores;
    EXPECT_EQ(editor.Evaluate(&scores), std::optional<std::string>("42,0.50,0.67,0.33"));
    // B hangs directly from the root here, and the evaluator receives 1 and B's position 2. In the
    // tree below, where both children of the root are inner nodes, it receives 0 and 1.
    EXPECT_EQ(scores.outgroup, std::make_pair(1, 2));
    EXPECT_EQ(scores.seen, "((A,C),B,(D,E));");

    UserTreeEditor inner = Start("((A,C),(B,D));");
    inner.Evaluate(&scores);
    EXPECT_EQ(scores.outgroup, std::make_pair(0, 1));

    ui.answerMessage(MsgResult::OK);
    // A null evaluator is a valid argument: the user gets a message and the result is empty.
    EXPECT_FALSE(editor.Evaluate(nullptr));
    EXPECT_EQ(ui.messages.back().text, "Parsimony evaluation is not available yet in this version.");
}

TEST(UserTreeEdit, OpenedTreesLoseTheirLengthsAndBadTextKeepsTheTree) {
    test::TempFolder folder;
    // The spaces before the tree and the line break after it must not hinder the reading.
    test::WriteWholeFile(folder / "t.dnd", "  ((A:0.1,B:0.2):0.3,C:0.4,D:1);\r\n");
    test::ScriptedHost ui;
    test::UseHost use(ui);
    UserTreeEditor::Mode withLengths;
    withLengths.bNoBranch = false;
    UserTreeEditor editor = Start("(A,B,C);", withLengths);
    // The editor asks before it replaces the tree on screen, so a Yes has to be waiting. PasteTree
    // below asks as well, and its second answer closes the message about the bad text.
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile(folder / "t.dnd");
    editor.OpenTreeFile();
    // Opening a file starts the stored trees afresh with the opened one and does not add it to
    // those before.
    ASSERT_EQ(editor.StoredTrees().size(), 1u);
    EXPECT_EQ(Text(editor), "((A,B),C,D);");

    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    editor.PasteTree("not a tree");
    EXPECT_EQ(ui.messages.back().text.substr(0, 30), "A valid tree should end with a");
    EXPECT_EQ(Text(editor), "((A,B),C,D);");

    ui.answerFile(folder / "saved.dnd");
    ui.answerMessage(MsgResult::OK);
    editor.SaveTree();
    // The saved text is the stored tree without lengths, ended by a carriage return and a line
    // feed.
    EXPECT_EQ(test::ReadWholeFile(folder / "saved.dnd"), "((A,B),C,D);\r\n");
    EXPECT_EQ(ui.messages.back().title, "File Saved");
}

TEST(UserTreeEdit, StarTreeGetsCladogramLengths) {
    UserTreeEditor editor = Start("(A,B,C,D);");
    EXPECT_EQ(editor.MyRoot()->NodeHgt, 1);
    for (const auto& child : editor.MyRoot()->Children)
        EXPECT_DOUBLE_EQ(child->BranchLen, 0.01);
    // A new node gets half the length of the deepest tip: every tip lies 0.01 from the root, so
    // 0.005.
    EXPECT_DOUBLE_EQ(editor.sngNewBranchLen(), 0.005);
    // Text with an unclosed bracket makes PlotUserTree return false, and no exception is expected.
    EXPECT_FALSE(UserTreeEditor({}).PlotUserTree("((A,B),C;"));
}

}  // namespace
}  // namespace korvi::tree
