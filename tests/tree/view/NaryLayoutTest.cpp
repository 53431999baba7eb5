/*
 * Checks the geometry of a drawn tree as plain numbers, with no window and no real font. Each test
 * hands tree text to PrepareTree, which reads it and sets the scale and margins, and then to
 * RedrawTree, which fills Picture with lines and texts; the tests compare these with sums worked
 * out by hand. The layout object keeps state between calls, such as the longest path, the spacing
 * and the kept tree text, so several tests call it twice on purpose. Re-rooting, font size,
 * spacing, printing and handing over the tree are checked on top of that, up to a tree of 200000
 * tips.
 */
#include "support/RunErrorChecks.h"
#include "tree/view/NaryLayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/view/Caterpillar.h"

namespace korvi::tree {
namespace {

// Labels 100 twips per character plus 32, 195 high: easy sums.
TextSize FakeMeasure(const std::string& text) { return {100.0 * static_cast<double>(text.size()) + 32, 195}; }

using Type = TreeTypeNH0Dated1MRC2;
using test::Caterpillar;

// A layout whose labels are measured by FakeMeasure, so that expected positions do not depend on
// the fonts of the machine.
struct Layout : NaryLayout {
    Layout() : NaryLayout(FakeMeasure) {}
    // PlotTree's drawing without a window: prepare and draw without the bar.
    void Plot(const std::string& text, Type type = Type::NH, bool noBranch = false) {
        // A failed ASSERT leaves only Plot, not the test that called it, so the checks after it
        // still run.
        ASSERT_TRUE(PrepareTree(type, text, noBranch, false, nullptr));
        RedrawTree(false);
    }
    // Gives the first text that matches, or null. The pointer goes into Picture.Texts, so it must
    // not be kept across a redraw.
    const TreePicture::TextItem* TextAt(const std::string& text) const {
        for (const auto& t : Picture.Texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
    NAryNode& Tip(std::size_t i) { return *NAryRoot->Children.at(i); }
};

TEST(NaryLayout, TwoEqualTipsSitWhereTheRulesPutThem) {
    Layout layout;
    layout.Plot("(A:0.5,B:0.5);");
    // Root label "2": 132 wide. Name margin 8 x 1 x 20 + 1000.
    EXPECT_DOUBLE_EQ(layout.sngLabelWidth, 132);
    EXPECT_DOUBLE_EQ(layout.sngNameMargin, 1160);
    // The width left beside the name margin is spread over the longest path from root to tip: 9175
    // twips over 0.5 gives 18350 twips per unit of length.
    EXPECT_DOUBLE_EQ(layout.dblScaleX, (10335.0 - 1160) / 0.5);
    const double tipX = 400 + 2 * 132 + 0.5 * layout.dblScaleX;
    EXPECT_DOUBLE_EQ(layout.Tip(0).Box.Left, tipX);
    EXPECT_DOUBLE_EQ(layout.Tip(1).Box.Left, tipX);
    EXPECT_DOUBLE_EQ(layout.Tip(0).Box.Top, 200 + 195);
    // Each tip lies one label height and one spacing below the one before: 395 + 195 + 100 = 690.
    EXPECT_DOUBLE_EQ(layout.Tip(1).Box.Top, 200 + 2 * 195 + 100);
    // The root sits halfway between its two tips, at 542.5.
    EXPECT_DOUBLE_EQ(layout.NAryRoot->Box.Top, (395.0 + 690) / 2);
    EXPECT_DOUBLE_EQ(layout.NAryRoot->Box.Left, 400);

    ASSERT_NE(layout.TextAt("A"), nullptr);
    EXPECT_DOUBLE_EQ(layout.TextAt("A")->x, tipX);
    EXPECT_DOUBLE_EQ(layout.TextAt("A")->y, 395);
    // Root's right edge down to each tip's middle, then across to the tip.
    ASSERT_EQ(layout.Picture.Lines.size(), 4u);
    const auto& up = layout.Picture.Lines[0];
    const auto& across = layout.Picture.Lines[1];
    // The root's label starts at 400 and is 132 wide, so the line leaves it at 532. Adding 97.5,
    // half the label height, brings the line to the middle of a label.
    EXPECT_DOUBLE_EQ(up.x1, 532);
    EXPECT_DOUBLE_EQ(up.y1, 542.5 + 97.5);
    EXPECT_DOUBLE_EQ(up.y2, 395 + 97.5);
    EXPECT_DOUBLE_EQ(across.x2, tipX);
    EXPECT_DOUBLE_EQ(layout.Picture.Height, 100 * 5 + 690);
}

TEST(NaryLayout, CladogramEndsEveryTipAtOneXWhateverTheLengths) {
    Layout layout;
    layout.Plot("(((A:0.1,B:0.9):0.3,C:0.05):2,D:0.7);", Type::NH, true);
    EXPECT_EQ(layout.MyRoot()->NodeHgt, 3);
    // Each level counts 0.01 when lengths are ignored, so height 3 gives 0.03; the lengths in the
    // text would have given 2 + 0.3 + 0.9 = 3.2.
    EXPECT_DOUBLE_EQ(layout.dblMaxRootToTip, 0.03);
    std::vector<double> tipX;
    // The function calls itself, so it needs a named std::function captured by reference; a lambda
    // declared with auto could not name itself.
    std::function<void(NAryNode&)> collect = [&](NAryNode& n) {
        if (n.Tip)
            tipX.push_back(n.Box.Left);
        for (auto& c : n.Children)
            collect(*c);
    };
    collect(*layout.NAryRoot);
    ASSERT_EQ(tipX.size(), 4u);
    for (double x : tipX)
        EXPECT_NEAR(x, tipX[0], 1e-6);
    // An inner node of height k sits 0.01 x (root height - k) right of the root.
    const NAryNode& innerOfHeight2 = *layout.NAryRoot->Children[0];
    EXPECT_NEAR(innerOfHeight2.Box.Left, 400 + 0.01 * layout.dblScaleX, 1e-6);
}

TEST(NaryLayout, IgnoringLengthsKeepsTheLongerRunningMaximum) {
    Layout layout;
    layout.Plot("((A:1,B:2):0.5,C:1);");
    // The longest path runs to B: 0.5 + 2.
    EXPECT_DOUBLE_EQ(layout.dblMaxRootToTip, 2.5);
    std::string text = layout.sNHTree;
    RemoveBranchLen(text);
    // The same layout object is used again on purpose. The new cladogram is only two levels high,
    // 0.02, and so does not replace the 2.5 kept from the first drawing.
    layout.Plot(text, Type::NH, true);
    EXPECT_EQ(layout.sNHTree, "((A,B),C);");
    EXPECT_DOUBLE_EQ(layout.dblMaxRootToTip, 2.5) << "the cladogram is drawn narrower";
    EXPECT_DOUBLE_EQ(layout.dblScaleX, (10335 - layout.sngNameMargin) / 2.5);
}

TEST(NaryLayout, NegativeLengthIsDrawnAsZeroButShortensThePathsBelowIt) {
    Layout layout;
    layout.Plot("((A:0.5,B:0.2):-0.3,C:0.1);");
    // The path to A is -0.3 + 0.5 = 0.2, longer than the 0.1 to C. The negative length counts in
    // this sum and is set to 0 only for drawing.
    EXPECT_DOUBLE_EQ(layout.dblMaxRootToTip, 0.2);
    const NAryNode& inner = *layout.NAryRoot->Children[0];
    EXPECT_DOUBLE_EQ(inner.BranchLen, 0);
    EXPECT_DOUBLE_EQ(inner.Box.Left, 400) << "no length drawn for the negative branch";
}

TEST(NaryLayout, TreeWithoutLengthsDrawsWithoutDividingByZero) {
    for (const std::string text : {"(A:0,B:0,(C:0,D:0):0);", "(A,B,(C,D));"}) {
        Layout layout;
        layout.Plot(text);
        // The longest path is 0 in both texts, and dividing the width by it would give infinity,
        // which would spread to every x on the picture.
        EXPECT_TRUE(std::isfinite(layout.dblScaleX)) << text;
        layout.RedrawTree(true);
        for (const auto& line : layout.Picture.Lines)
            EXPECT_TRUE(std::isfinite(line.x1) && std::isfinite(line.x2)) << text;
        EXPECT_EQ(layout.Picture.Texts.size(), 5u) << "four names and the scale";
    }
}

TEST(NaryLayout, ScaleBarLengthFollowsTheFirstNonZeroDecimal) {
    // The bar is one unit of the first decimal place that is not zero: 0.0345 gives 0.01. A length
    // of 3.2 gives 1, but exactly 1 still gives 0.1, and so does 0.
    const std::pair<double, double> cases[] = {
        {0.0345, 0.01}, {0.5, 0.1}, {1, 0.1}, {3.2, 1}, {0.1, 0.1}, {0.00001234, 0.00001}, {0, 0.1}};
    for (auto [T, bar] : cases)
        EXPECT_DOUBLE_EQ(NaryLayout::ScaleBarLength(T), bar) << T;
}

TEST(NaryLayout, ScaleBarIsDrawnBelowTheTreeWithItsLength) {
    Layout layout;
    layout.Plot("(A:0.0345,B:0.02);");
    layout.RedrawTree(true);
    const auto& bar = layout.Picture.Lines.back();
    const double y = 100 * 5 + layout.dblMaxLabelTop;
    EXPECT_DOUBLE_EQ(bar.x1, 400 + 132 + 200 - 132);
    // The longest path is 0.0345, so the bar stands for 0.01 and is drawn at the same scale as the
    // branches.
    EXPECT_DOUBLE_EQ(bar.x2 - bar.x1, 0.01 * layout.dblScaleX);
    EXPECT_DOUBLE_EQ(bar.y1, y + 250);
    const auto* label = layout.TextAt("0.01");
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(label->y, y);
    EXPECT_DOUBLE_EQ(label->x, bar.x2 - (bar.x2 - bar.x1) / 1.7);
    EXPECT_DOUBLE_EQ(layout.Picture.Height, 100 * 10 + y);
}

TEST(NaryLayout, InnerNodeTextsByTreeType) {
    struct Case {
        Type type;
        std::string tree;
        std::vector<std::string> shown;  // every text on the picture, in drawing order
    };
    // Children are drawn before their parent, so the root's text comes last. Inner nodes are
    // numbered from the tip count upwards, root first: with five tips the root is 5, the node
    // labelled x is 6 and the next is 7.
    const Case cases[] = {
        // Newick: the label after ")", else the node number; the root shows its number.
        {Type::NH, "(A:1,(B:1,C:1)x:1,(D:1,E:1):1);", {"A", "B", "C", "x", "D", "E", "7", "5"}},
        // Dated: unnamed inner nodes show Dist2Tip with 3 decimals (0 from text).
        {Type::Dated, "(A:1,(B:1,C:1):1);", {"A", "B", "C", "0.000", "0.000"}},
    };
    for (const Case& c : cases) {
        Layout layout;
        ASSERT_TRUE(layout.PrepareTree(c.type, c.tree, false, false, nullptr));
        // The flag is read while drawing, so it has to be set before RedrawTree.
        layout.bInNodeLabel = true;
        layout.RedrawTree(false);
        std::vector<std::string> shown;
        for (const auto& t : layout.Picture.Texts)
            shown.push_back(t.text);
        EXPECT_EQ(shown, c.shown) << c.tree;
    }
}

TEST(NaryLayout, ConsensusTreeShowsSupportAndOffersNoScale) {
    Layout layout;
    // The number in brackets is the support of the inner node and is shown as "95"; the root
    // carries none, so its caption is empty.
    ASSERT_TRUE(layout.PrepareTree(Type::MRC, "(A:0.1,(B:0.1,C:0.1):[95]0.1);", false, false, nullptr));
    layout.RedrawTree(false);
    EXPECT_FALSE(layout.bDrawScaleEnabled);
    EXPECT_TRUE(layout.bInNodeLabel);
    ASSERT_NE(layout.TextAt("95"), nullptr);
    EXPECT_EQ(layout.Caption(*layout.NAryRoot), "");
}

TEST(NaryLayout, ReRootOffersInnerNodesOnlyEvenWhenTipsAreNumbers) {
    Layout layout;
    layout.Plot("(1:1,(2:1,3:1):1,4:1);");
    layout.ShowReRootLabels();
    std::vector<std::string> visible;
    for (const auto& label : layout.NodeLabels)
        if (label.Visible)
            visible.push_back(layout.Caption(*label.Node));
    // With four tips the root is number 4, the same text as the last tip's name. The labels are
    // chosen by the kind of node, not by caption, so that tip is not offered.
    EXPECT_EQ(visible, (std::vector<std::string>{"4", "5"}));
}

TEST(NaryLayout, ReRootingTwiceWorksOnTheReRootedTree) {
    Layout layout;
    layout.Plot("((A:1,B:2):3,(C:4,D:5):6);");
    // Finds the label of a node by the node's index, and falls back to the first label when there
    // is none. It is asked again before each re-rooting, because the labels follow the tree as it
    // now stands.
    auto labelOf = [&](int index) {
        for (std::size_t i = 0; i < layout.NodeLabels.size(); ++i)
            if (layout.NodeLabels[i].Source && layout.NodeLabels[i].Source->Index == index)
                return i;
        return std::size_t(0);
    };
    layout.ReRootAtLabel(labelOf(5), false);
    EXPECT_EQ(layout.MyRoot()->Index, 5);
    // The root moves from (A,B) to (C,D). The node that was the root at first is left with a
    // single child and stays in the text as a group of one, joined by the branch of length 6.
    layout.ReRootAtLabel(labelOf(6), false);
    EXPECT_EQ(layout.MyRoot()->Index, 6);
    // The kept text follows: saving and copying give the tree as shown.
    EXPECT_EQ(layout.sNHTree, "(C:4.00000,D:5.00000,((A:1.00000,B:2.00000):3.00000):6.00000);");
}

// The reader's reason reaches the user, with the text that was refused.
TEST(NaryLayout, UnreadableTextIsRefusedWithTheReadersReason) {
    Layout layout;
    const CaughtError e = test::Raised([&] { layout.PrepareTree(Type::NH, "((A,B);", false, false, nullptr); });
    EXPECT_TRUE(e.refusal);
    EXPECT_EQ(e.source, "TreeToRootNode");
    EXPECT_EQ(e.description, "The tree cannot be read. Error in input tree: Left and right parentheses do not match. "
                             "Please correct the tree text.");
    EXPECT_EQ(e.context, "\"((A,B);\"");
    // TreeReadProblem returns the bare reason as text instead of raising it, and an empty text
    // when the tree can be read.
    EXPECT_EQ(TreeReadProblem(Type::NH, "((A,B);"), "Error in input tree: Left and right parentheses do not match.");
    EXPECT_EQ(TreeReadProblem(Type::MRC, "((A,B);"), "Error in input tree: Left and right parentheses do not match.");
    EXPECT_EQ(TreeReadProblem(Type::NH, "((A,B),C);"), "");
}

TEST(NaryLayout, NarrowPictureIsWidenedToTwiceTheNameMargin) {
    Layout layout;
    // The frame is narrower than the name margin alone, 1800 twips for a name of five letters. It
    // is set before Plot because the width is worked out while the tree is prepared.
    layout.FrameWidth = 500;
    layout.Plot("(Alpha:1,Beta:1);");
    EXPECT_DOUBLE_EQ(layout.sngNameMargin, 8 * 5 * 20 + 1000);
    EXPECT_DOUBLE_EQ(layout.Picture.Width, 2 * 1800);
}

TEST(NaryLayout, FontSizeOnADatedTreeWidensByTheTipCount) {
    Layout layout;
    layout.FrameWidth = 1000;
    std::string caterpillar = "A:1";
    for (char tip = 'B'; tip <= 'J'; ++tip)
        caterpillar = "(" + caterpillar + "," + tip + ":1):1";
    // The last two characters are the ":1" of the outermost group, which is the root and has no
    // branch.
    caterpillar = caterpillar.substr(0, caterpillar.size() - 2) + ";";
    ASSERT_TRUE(layout.PrepareTree(Type::Dated, caterpillar, false, false, nullptr));
    EXPECT_EQ(layout.lNumOTU, 10);
    const double scale = layout.dblScaleX;
    layout.ChangeFontSize(12);
    // A new font size changes the margin for the names, 12 * 1 * 20 + 1000 = 1240, but not the
    // scale of the branches.
    EXPECT_DOUBLE_EQ(layout.dblScaleX, scale);
    EXPECT_DOUBLE_EQ(layout.Picture.Width, std::max(1000.0, 12 * 1 * 20 + 1000 + 0.9 * scale));
}

TEST(NaryLayout, VerticalSpacingStopsGrowingTheLabelAt200Twips) {
    Layout layout;
    layout.Plot("(A:1,B:1);");
    layout.ScaleVerticalSpace(true);
    EXPECT_NEAR(layout.NAryRoot->Box.Height, 195 * 1.1, 1e-9);
    layout.ScaleVerticalSpace(true);
    EXPECT_NEAR(layout.NAryRoot->Box.Height, 195 * 1.1, 1e-9) << "214.5 is no longer below 200";
    // The spacing keeps growing by a tenth at each step, 100 to 110 to 121, even after the label
    // has stopped growing.
    EXPECT_NEAR(layout.sngVertSpace, 121, 1e-9);
}

TEST(NaryLayout, PrintingOnePageFillsThePageAndLeavesTheWindowsSpacing) {
    Layout layout;
    layout.Plot("(A:1,B:1,C:2);");
    layout.ChangeFontSize(16);
    // Taken after the font change and before printing, so that the last check shows that printing
    // did not alter the window's picture.
    const double shownWidth = layout.Picture.Width;
    TreePicture page;
    constexpr double kWidth = 11000, kHeight = 15000, kTextHeight = 370;
    layout.PrintOnePage(page, kWidth, kHeight, kTextHeight, true);
    EXPECT_DOUBLE_EQ(layout.sngVertSpace, 100);
    ASSERT_EQ(page.Texts.size(), 4u) << "three tips and the scale bar's number";
    EXPECT_DOUBLE_EQ(page.FontSize, 16);
    double right = 0, bottom = 0;
    for (const auto& line : page.Lines) right = std::max({right, line.x1, line.x2});
    // A text's y is its upper edge, so its height is added to find where it ends on the page.
    for (const auto& text : page.Texts) bottom = std::max(bottom, text.y + kTextHeight);
    EXPECT_GT(right, 0.6 * kWidth);
    EXPECT_GT(bottom, 0.85 * kHeight);
    EXPECT_LE(bottom, kHeight);
    // Evenly spread tips; the window's picture keeps its width.
    EXPECT_NEAR(page.Texts[2].y - page.Texts[1].y, page.Texts[1].y - page.Texts[0].y, 1e-9);
    EXPECT_DOUBLE_EQ(layout.Picture.Width, shownWidth);
}

TEST(NaryLayout, ResetHandsTheTreeToTheCallerWhoAskedForIt) {
    // Declared outside the inner block so that it outlives the layout: the tree must still be
    // whole after the layout that read it is gone.
    std::unique_ptr<MyNode> handed;
    {
        Layout layout;
        ASSERT_TRUE(layout.PrepareTree(Type::NH, "(A:1,B:1);", false, false, &handed));
        layout.ResetTreeWindow();
        EXPECT_EQ(layout.MyRoot(), nullptr);
    }
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->Children.size(), 2u);
}

TEST(NaryLayout, CaterpillarOf200000TipsIsDrawnReRootedAndPrinted) {
    constexpr int kTips = 200000;
    // Distance from one tip to the next: label height plus spacing.
    constexpr double kPitch = 195 + 100;
    {
        Layout layout;
        ASSERT_TRUE(layout.PrepareTree(Type::NH, Caterpillar(kTips), false, false, nullptr));
        layout.RedrawTree(true);
        const auto& texts = layout.Picture.Texts;
        ASSERT_EQ(texts.size(), kTips + 1u) << "every tip and the scale bar's number";
        // Two lines for every node but the root. 200000 tips and 199999 inner nodes make 399998
        // such nodes; the last line is the scale bar.
        EXPECT_EQ(layout.Picture.Lines.size(), 2u * (2 * kTips - 2) + 1);
        EXPECT_EQ(texts[kTips - 1].text, "t199999");
        EXPECT_DOUBLE_EQ(texts[kTips - 1].y, 200 + 195 + (kTips - 1) * kPitch);
        // The last tip lies 199999 branches of 0.1 from the root, and adding up so many lengths
        // rounds a little each time, hence the wider tolerance.
        EXPECT_NEAR(texts[kTips - 1].x, 400 + 2 * layout.sngLabelWidth + (kTips - 1) * 0.1 * layout.dblScaleX, 1e-3);
        EXPECT_NEAR(layout.dblMaxRootToTip, (kTips - 1) * 0.1, 1e-6);

        // The last label that belongs to an inner node is the deepest one, the parent of the last
        // two tips. Re-rooting there turns the whole tree round, so t199998 is drawn first and t0
        // last.
        std::size_t deepest = 0;
        for (std::size_t i = 0; i < layout.NodeLabels.size(); ++i)
            if (layout.NodeLabels[i].Source && !layout.NodeLabels[i].Source->Tip)
                deepest = i;
        layout.ReRootAtLabel(deepest, false);
        ASSERT_EQ(layout.Picture.Texts.size(), static_cast<std::size_t>(kTips));
        EXPECT_EQ(layout.Picture.Texts.front().text, "t199998");
        EXPECT_EQ(layout.Picture.Texts.back().text, "t0");
    }
    {
        // A consensus drawn as a cladogram, printed: the window's labels stay as they were.
        Layout layout;
        layout.Plot(Caterpillar(kTips, "[95]"), Type::MRC, true);
        // One text for each node: 200000 tips and 199999 inner nodes.
        EXPECT_EQ(layout.Picture.Texts.size(), 2u * kTips - 1);
        // Child 0 is the tip t0, so child 1 is the first inner node. Its caption is copied before
        // printing, to be compared afterwards.
        const std::string caption = layout.Caption(*layout.NAryRoot->Children[1]);
        TreePicture page;
        layout.PrintOnePage(page, 11000, 15000, 184, false);
        EXPECT_EQ(page.Texts.size(), 2u * kTips - 1);
        EXPECT_EQ(layout.Caption(*layout.NAryRoot->Children[1]), caption);
    }
}

}  // namespace
}  // namespace korvi::tree
