// The tree-view tool's own reader and writer: captions, re-rooting, length
// texts and the errors that reach the error box.

#include <gtest/gtest.h>

#include "support/ScriptedHost.h"
#include "tree/model/TreeTool.h"

namespace korvi::tree {
namespace {

// Tips are captioned with their names, while inner nodes get running numbers from the root down:
// the root is "1", the group (A,B) is "2".
TEST(TreeTool, ReadsCaptionsLengthsAndNames) {
    TreeTool tool;
    std::unique_ptr<MyNode> root;
    // The list holds one slot for each leaf, here three empty strings for A, B and C. With fewer
    // slots than leaves the read fails, as the last test shows.
    ASSERT_TRUE(tool.ReadNHTree("((A:0.1,B:0.2):0.3,C:0.4);", {"", "", ""}, root, false, 0));
    EXPECT_EQ(root->Caption, "1");
    ASSERT_EQ(root->Children.size(), 2u);
    const MyNode& inner = *root->Children[0];
    EXPECT_EQ(inner.Caption, "2");
    EXPECT_FALSE(inner.Tip);
    EXPECT_DOUBLE_EQ(inner.BranchLen, 0.3);
    EXPECT_EQ(inner.Children[0]->Caption, "A");
    EXPECT_DOUBLE_EQ(inner.Children[1]->BranchLen, 0.2);
    EXPECT_TRUE(root->Children[1]->Tip);
    EXPECT_EQ(tool.Names(), (std::vector<std::string>{"A", "B", "C"}));

    std::unique_ptr<MyNode> second;
    ASSERT_TRUE(tool.ReadNHTree("((A:0.1,B:0.2),(C:-1,D));", {"", "", "", ""}, second, false, 0));
    EXPECT_EQ(second->Children[1]->Children[0]->BranchLen, 0.0) << "a negative length reads as 0";
}

TEST(TreeTool, ReRootsOnTheParentOfATipEvenWhenTipsLookLikeNodeNumbers) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    TreeTool tool;
    std::string out;
    // The number 2 counts from zero into the names, so it means C. C's parent is the root already,
    // so only the order of the children changes.
    ASSERT_TRUE(tool.ReRootNHTree("((A:0.1,B:0.2):0.3,C:0.4);", {"A", "B", "C"}, 2, out));
    EXPECT_EQ(out, "(C:0.4,(A:0.1,B:0.2):0.3);");
    out.clear();
    // "2" is also the caption of the first inner node.
    ASSERT_TRUE(tool.ReRootNHTree("((2:0.1,B:0.2):0.3,(C:0.5,D:1.5):0.4);", {"2", "B", "C", "D"}, 0, out));
    // Tip 0 hangs on the first inner node, which becomes the root. The old root keeps its single
    // remaining child and takes over the length 0.3 of the turned branch.
    EXPECT_EQ(out, "(2:0.1,B:0.2,((C:0.5,D:1.5):0.4):0.3);");
    std::int32_t pairs = 1;
    // The counter goes in at 1 and comes back as 3 for a tree with two pairs of sister tips, (A,B)
    // and (C,D).
    tool.GetNumPair("((A,B),(C,D),E);", {"", "", "", "", ""}, pairs);
    EXPECT_EQ(pairs, 3);
}

TEST(TreeTool, LengthTexts) {
    // Lengths are rounded to five decimals and trailing zeros dropped, so 2.123456 gives "2.12346"
    // and 0.000001 rounds away to "0".
    const std::vector<std::pair<double, std::string>> cases = {
        {0.5, "0.5"}, {0.0, "0"}, {-0.5, "-0.5"}, {-2.0, "-2"}, {2.123456, "2.12346"}, {1.5, "1.5"}, {0.000001, "0"}};
    for (const auto& [x, text] : cases)
        EXPECT_EQ(TreeToolLengthText(x), text) << x;
}

TEST(TreeTool, ErrorsGoToTheErrorBox) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    TreeTool tool;
    std::unique_ptr<MyNode> root;
    ui.answerMessage(MsgResult::Abort);
    EXPECT_FALSE(tool.ReadNHTree("((A,B),C);", {"", ""}, root, false, 0)) << "no room for the third leaf";
    ui.answerMessage(MsgResult::Abort);
    std::string out;
    // The failure comes from "Z", which names no tip of the tree, so there is no parent to re-root
    // on.
    EXPECT_FALSE(tool.ReRootNHTree("((A,B),C);", {"A", "B", "Z"}, 2, out));
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(root, nullptr);
}

}  // namespace
}  // namespace korvi::tree
