// The tree-view tool over a QTreeWidget: a tree planted and written back,
// tips and names below a node, and the whole-view settings.

#include "support/RunErrorChecks.h"
#include "tree/model/ui/TreeToolView.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "support/QtApp.h"
#include "tree/model/TreeTool.h"

namespace korvi::tree {
namespace {

// Each test gets the same planted tree of five tips. Nodes are keyed in planting order, a parent
// before its children: 1 is the root, 2 the group (A,B), 3 and 4 its tips, 5 the group of C, D and
// E, 9 the tip E.
class TreeToolViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureQApplication(); }
    void SetUp() override {
        view.Initialize(&widget);
        ASSERT_TRUE(reader.ReadNHTree("((A:0.1,B:0.2):0.3,(C:0.4,(D:0,E:1.5):0.25):0.5);", std::vector<std::string>(5),
                                      root, false, 0));
        // The root item has no parent and must exist first, because PlantTree only hangs the
        // descendants below the item it is given.
        top = view.AddChildNode(nullptr, *root, true, true);
        top->setText(0, "1");
        view.PlantTree(*root, top, true, true);
    }
    // The widget is declared before the view that works on it, so it is destroyed after it.
    QTreeWidget widget;
    TreeToolView view;
    TreeTool reader;
    std::unique_ptr<MyNode> root;
    QTreeWidgetItem* top = nullptr;
};

TEST_F(TreeToolViewTest, PlantedTreeIsWrittenBack) {
    std::string text;
    view.OutTreeBranchlenTVNode(top, text);
    EXPECT_EQ(text, "((A:0.1,B:0.2):0.3,(C:0.4,(D:0,E:1.5):0.25):0.5)");
    // Five tips and four inner nodes, the root included.
    EXPECT_EQ(view.Count(), 9);
    EXPECT_EQ(view.Node(2)->text(0), "2");
    double depth = 0;
    view.GetDist2Tip(top, depth);
    // 0.3 + 0.1 is the path to A; the longest path, to E, would be 0.5 + 0.25 + 1.5 = 2.25.
    EXPECT_DOUBLE_EQ(depth, 0.4);
}

TEST_F(TreeToolViewTest, TipsAndNamesBelowANode) {
    std::int32_t tips = 0;
    view.GetTipsBelowNode(top, tips);
    EXPECT_EQ(tips, 5);
    view.GetTipsBelowNode(view.Node(3), tips);
    // Asking about a tip leaves the counter as it was instead of setting it to 0, so the 5 is from
    // the call before.
    EXPECT_EQ(tips, 5) << "a tip has none below it";
    // The list is sized by the caller, and only the first `count` entries are filled.
    std::vector<std::string> names(5);
    std::int32_t count = 0;
    view.GetLociBelowNode(view.Node(5), names, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(names[0], "C");
    EXPECT_EQ(names[2], "E");
}

TEST_F(TreeToolViewTest, SelectionAndWholeViewSettings) {
    view.MakeNodesSelected({2, 7}, 2);
    std::vector<std::int32_t> selected;
    std::int32_t count = 0;
    view.GetSelectedNodes(selected, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(selected, (std::vector<std::int32_t>{2, 7}));
    view.SetBold(true);
    view.SetCheck(true);
    view.SetBackColor(Qt::yellow);
    EXPECT_TRUE(view.Node(9)->font(0).bold());
    EXPECT_EQ(view.Node(9)->checkState(0), Qt::Checked);
    EXPECT_EQ(view.Node(1)->background(0).color(), QColor(Qt::yellow));
    MyNode leaf;
    leaf.Caption = "X";
    view.AddChildLeaf(top, leaf, false, false);
    // The first leaf X is accepted; the same leaf under the same parent a second time raises an
    // error.
    EXPECT_TRUE_ERROR(view.AddChildLeaf(top, leaf, false, false));
    view.ClearNode();
    EXPECT_EQ(view.Count(), 0);
}

}  // namespace
}  // namespace korvi::tree
