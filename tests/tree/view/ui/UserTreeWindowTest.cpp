// The tree editor's window: a clade dragged with the mouse, Undo from the
// menu, a calibration point by a right click, and the window's doors.

#include "tree/view/ui/frmUserTree.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::tree {
namespace {

// Looks the tip up from the current root on each call. A drag redraws the labels, so callers ask
// again after one and don't keep the old pointer.
QLabel* LabelOfTip(frmUserTree& window, const std::string& tip) {
    return window.LabelOf(window.editor().MyRoot()->FindNode(tip));
}

// Presses on one label, moves over the other and lets go there.
void Drag(QLabel* from, QLabel* onto) {
    const QPoint start = from->rect().center();
    // The centre of the target is in the coordinates of its parent, while mouse events take those
    // of the widget they are sent to. The mapping goes through the parent of the dragged label, so
    // both widgets must share that parent.
    const QPoint end = from->mapFrom(from->parentWidget(), onto->geometry().center());
    QTest::mousePress(from, Qt::LeftButton, {}, start);
    // The move and the release go to the pressed label too, as Qt gives the mouse to the pressed
    // widget until the button is let go. The target gets no event; the drop has to be found from
    // the position.
    QTest::mouseMove(from, end);
    QTest::mouseRelease(from, Qt::LeftButton, {}, end);
}

class UserTreeWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureQApplication(); }
    void SetUp() override {
        UserTreeEditor::Mode dating;
        dating.bTreeForDating = true;
        ASSERT_TRUE(window.PlotUserTree("((A,B),(C,D));", dating, false, nullptr));
        window.show();
        // Waits until the window is on screen, because the drags work out their points from the
        // geometry of the labels.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    frmUserTree window;  // the fixture is made after the suite's QApplication
};

TEST_F(UserTreeWindow, DraggedCladeMovesAndUndoBringsItBack) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    Drag(LabelOfTip(window, "C"), LabelOfTip(window, "A"));
    // The comparison is of text, so the order of sisters counts as well as the grouping. C leaves
    // (C,D), D takes the place of that node, and A becomes (A,C) beside B.
    EXPECT_EQ(window.editor().StoredTrees().back(), "((B,(A,C)),D);");
    ASSERT_NE(LabelOfTip(window, "C"), nullptr) << "the labels are redrawn";

    // The inner node of A and C onto D's label: it becomes D's sister, and
    // B takes the place of the node it leaves.
    const MyNode* ac = window.editor().MyRoot()->FindNode("A")->Parent;
    // Fetched after the first drag, since the node of A and C exists only from then on.
    QLabel* inner = window.LabelOf(ac);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->text(), QString::number(ac->Index));
    Drag(inner, LabelOfTip(window, "D"));
    EXPECT_EQ(window.editor().StoredTrees().back(), "((D,(A,C)),B);");

    // Each Undo takes back one drag. After two the tree given to PlotUserTree is the last one
    // stored, and the action is disabled.
    window.findChild<QAction*>("EditUndo")->trigger();
    EXPECT_EQ(window.editor().StoredTrees().back(), "((B,(A,C)),D);");
    window.findChild<QAction*>("EditUndo")->trigger();
    EXPECT_EQ(window.editor().StoredTrees().back(), "((A,B),(C,D));");
    EXPECT_FALSE(window.findChild<QAction*>("EditUndo")->isEnabled());
}

TEST_F(UserTreeWindow, DropOnTheWasteBinAndOnADescendant) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    Drag(LabelOfTip(window, "A"), window.findChild<QLabel*>("Image1"));
    // A is gone and B stands where its parent (A,B) was, so three tips remain.
    EXPECT_EQ(window.editor().StoredTrees().back(), "((C,D),B);");

    // The answer is queued before the drag, because the message comes up while the mouse release
    // is handled. The count of one below also shows that the drop on the bin asked nothing.
    ui.answerMessage(MsgResult::OK);
    QLabel* cd = window.LabelOf(window.editor().MyRoot()->FindNode("C")->Parent);
    Drag(cd, LabelOfTip(window, "C"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "You should not drop a clade onto a descencent of the clade.");
}

TEST_F(UserTreeWindow, RightClickAddsACalibrationPoint) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    MyNode* ab = window.editor().MyRoot()->FindNode("A")->Parent;
    QLabel* label = window.LabelOf(ab);
    // The right click asks for a number: 12.5 is stored in the node's Dist2Tip and turns its label
    // red, and 0 takes the point out again. The same label serves both clicks, so adding a point
    // must not replace it.
    ui.answerInput("12.5");
    QTest::mouseClick(label, Qt::RightButton);
    ASSERT_EQ(window.editor().NodeCP().size(), 1u);
    EXPECT_EQ(ab->Dist2Tip, 12.5);
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::red));
    ui.answerInput("0");
    QTest::mouseClick(label, Qt::RightButton);
    EXPECT_TRUE(window.editor().NodeCP().empty());
}

TEST(UserTreeWindowDoors, DrawUserTreeHandsBackTheExportedTree) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::string tree = "(A,B,C,D);";
    std::string out = "unchanged";
    bool rooted = false;
    // Set up before the call, since DrawUserTree returns only once its modal window is done with.
    // FileExit hands the tree over and gives true; a plain close gives false and leaves the output
    // string alone.
    test::WhenModal<frmUserTree>([](frmUserTree& window) {
        EXPECT_FALSE(window.findChild<QPushButton*>("cmdEval")->isEnabled());
        window.findChild<QAction*>("FileExit")->trigger();
    });
    EXPECT_TRUE(frmUserTree::DrawUserTree(tree, out, true, false, rooted, false, false));
    EXPECT_EQ(out, "(A,B,C,D);");
    EXPECT_FALSE(rooted);

    test::WhenModal<frmUserTree>([](frmUserTree& window) { window.close(); });
    out = "unchanged";
    EXPECT_FALSE(frmUserTree::DrawUserTree(tree, out, true, false, rooted, true, false));
    EXPECT_EQ(out, "unchanged");
    std::string unbalanced = "((A,B),C;";
    // Two brackets open and one closes. No WhenModal is set for this call, so the refusal must
    // come without a window that waits for the user.
    EXPECT_FALSE(frmUserTree::DrawUserTree(unbalanced, out, true, false, rooted, true, false));
}

TEST(UserTreeWindowDoors, GetCalibPointHandsOverTheTreeAndItsPoints) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::string tree = "((A,B),(C,D));";
    std::string out;
    std::unique_ptr<MyNode> root;
    std::map<std::int32_t, MyNode*> points;
    ui.answerInput("4");
    test::WhenModal<frmUserTree>([](frmUserTree& window) {
        QLabel* cd = window.LabelOf(window.editor().MyRoot()->FindNode("C")->Parent);
        QTest::mouseClick(cd, Qt::RightButton);
        window.findChild<QAction*>("FileExit")->trigger();
    });
    ASSERT_TRUE(frmUserTree::GetCalibPoint(tree, out, root, points, true));
    EXPECT_EQ(out, "((A,B),(C,D));");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(points.size(), 1u);
    // Compares pointers, not values: the points refer to nodes of the very tree that root now
    // owns, so they are valid only as long as root keeps it.
    EXPECT_EQ(points.begin()->second, root->FindNode("C")->Parent);
    EXPECT_EQ(root->FindNode("C")->Parent->Dist2Tip, 4.0);
}

}  // namespace
}  // namespace korvi::tree
