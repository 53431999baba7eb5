/*
 * Checks the way from nodes back to Newick text, and the functions that measure a tree from its
 * text alone. The writers append to a string and add branch lengths to a running sum, so both
 * belong to the caller and need a start value. Variants put ages, captions or summaries of time
 * estimates in brackets before an inner node's length, a form the support reader takes back. The
 * last test sends very large, deep and long-named trees through reading and writing and expects
 * the text to settle after one round.
 */
#include <gtest/gtest.h>

#include "support/RunErrorChecks.h"
#include "tree/model/TreeTestUtil.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {
namespace {

using testing::Read;
using testing::Write;

// Rounding follows the decimal digits of the value, not its binary form: 2.675 is stored slightly
// below 2.675 and still gives 2.68. The exact half 0.125 goes up to 0.13, where rounding to even
// would give 0.12. A negative value that rounds to zero loses its sign, and 1e21 is written out
// without an exponent.
TEST(FormatFixed, RoundsHalfAwayFromZeroOnTheDecimalValue) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{0.5, 5, "0.50000"},       {12, 5, "12.00000"},        {-0.25, 5, "-0.25000"},
                 {1234.5678, 3, "1234.568"}, {0.000005, 5, "0.00001"},   {-0.000005, 5, "-0.00001"},
                 {2.675, 2, "2.68"},         {0.125, 2, "0.13"},         {9.999995, 5, "10.00000"},
                 {0.0000049, 5, "0.00000"},  {-0.0000049, 5, "0.00000"}, {1e-20, 5, "0.00000"},
                 {123456789.123456, 5, "123456789.12346"}, {0, 3, "0.000"}, {1e21, 1, "1000000000000000000000.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(TreeToNHString, WritesFiveDecimalsAndSumsLengths) {
    auto root = Read("((a:1,b:1):0.5,c:1.5);");
    std::string text = "x";
    // Starting at 1 shows that the writer adds to the sum: 1 + (1 + 1 + 0.5 + 1.5) = 5.
    double length = 1.0;
    TreeToNHString(*root, text, length);
    EXPECT_EQ(text, "x((a:1.00000,b:1.00000):0.50000,c:1.50000)") << "appended to the caller's text";
    EXPECT_DOUBLE_EQ(length, 5.0);
    EXPECT_EQ(testing::Topology(*root), "((a,b),c);");

    // The writer sums the sizes of the lengths, GetTreeLen sums them with their signs: 0.25 + 1 +
    // 1 + 1 = 3.25 against -0.25 + 3 = 2.75. The two totals cannot stand in for each other when a
    // length is negative.
    auto negative = Read("((a:-0.25,b:1):1,c:1);");
    double writerLength = 0.0;
    std::string t;
    TreeToNHString(*negative, t, writerLength);
    double signedLength = 0.0;
    GetTreeLen(*negative, signedLength);
    EXPECT_EQ(t, "((a:-0.25000,b:1.00000):1.00000,c:1.00000)");
    EXPECT_DOUBLE_EQ(writerLength, 3.25);
    EXPECT_DOUBLE_EQ(signedLength, 2.75);
}

TEST(TreeToNHString, ShapesAndReservedCharactersInNames) {
    MyNode root;
    // AppendChild takes ownership and returns a reference to the child, which is filled in
    // afterwards. Tip is not set on either child here; having no children is enough to be written
    // as a name.
    MyNode& leaf = root.AppendChild(std::make_unique<MyNode>());
    leaf.Caption = "a";
    leaf.BranchLen = 1;
    EXPECT_EQ(Write(root), "(a:1.00000);") << "a root with a single child";

    MyNode& childless = root.AppendChild(std::make_unique<MyNode>());  // inner node without children
    // Each blank or reserved character turns into one underscore, so "), '" becomes four of them.
    // Two different names can therefore end up the same in the text.
    childless.Caption = "Homo (human), 'x':y;[z]\"w\"\tv";
    EXPECT_EQ(Write(root), "(a:1.00000,Homo__human____x__y__z__w__v:0.00000);");
    EXPECT_EQ(testing::Topology(*Read(testing::Topology(root))), testing::Topology(root));
}

TEST(TreeToNHWithNodeLabel, AgesOrCaptionsInBrackets) {
    auto root = Read("((a:1,b:1):0.5,c:1);");
    MyNode& inner = *root->Children[0];
    // The last argument of the writer picks the label: false gives Dist2Tip with three decimals,
    // true the caption. The comma in the caption is left out, turning "12,5" into "125", since a
    // comma separates nodes in Newick.
    inner.Dist2Tip = 12.3456;
    inner.Caption = "12,5";
    std::string ages, captions;
    double l1 = 0, l2 = 0;
    TreeToNHWithNodeLabel(*root, ages, l1, false);
    TreeToNHWithNodeLabel(*root, captions, l2, true);
    EXPECT_EQ(ages, "((a:1.00000,b:1.00000):[12.346]0.50000,c:1.00000)");
    EXPECT_EQ(captions, "((a:1.00000,b:1.00000):[125]0.50000,c:1.00000)");

    // The labelled readers take this form back.
    std::string back = ages + ";";
    // This writer leaves out the semicolon, which the support reader demands, so it was added
    // above. The support comes back as a whole number, 12.346 as 12.
    std::unique_ptr<MyNode> read;
    std::string error;
    ASSERT_TRUE(ReadNHTreeWithSupport(back, read, false, error, ""));
    EXPECT_EQ(read->Children[0]->BootstrapVal, 12);
}

TEST(TreeToNHWithAgeStats, SummariesOfTimeEstimates) {
    const std::string pm = "\xC2\xB1";
    auto root = Read("((a:1,b:1):0.5,c:1);");
    MyNode& inner = *root->Children[0];
    // The mean of 10 and 12 is 11. The deviation divides by n - 1: (1 + 1) / 1 = 2, whose root is
    // 1.414.
    inner.T = {10, 12};
    root->T = {20};
    std::string text;
    double length = 0;
    TreeToNHWithAgeStats(*root, text, length);
    EXPECT_EQ(text, "((a:1.00000,b:1.00000):[11.000" + pm + "1.414]0.50000,c:1.00000);");
    // Writing also overwrites the captions of the nodes. The root's summary appears only there,
    // since the text has no label for the root.
    EXPECT_EQ(inner.Caption, "11.000" + pm + "1.414");
    EXPECT_EQ(root->Caption, "20.000");

    // A single estimate in an inner node is written as it is with a deviation of 0 and no
    // decimals, while the root's single estimate above gave "20.000".
    inner.T = {10};
    text.clear();
    TreeToNHSubtreeWithAgeStats(*root, text, length);
    EXPECT_EQ(inner.Caption, "10" + pm + "0");
    inner.T = {3, 3, 3};
    text.clear();
    TreeToNHSubtreeWithAgeStats(*root, text, length);
    EXPECT_EQ(inner.Caption, "3.000" + pm + "0.000");

    // An inner node without estimates is a true error, not a refusal meant for the user.
    inner.T.clear();
    EXPECT_TRUE_ERROR(TreeToNHSubtreeWithAgeStats(*root, text, length));
}

TEST(GetThreeRootedTrees, JoinsEachPairOfRootChildren) {
    std::string out = "old";
    // Each pair of the root's three children is joined under a new node of length 0, with the
    // third child beside it. The result replaces what the string held.
    GetThreeRootedTrees("(a:1,b:2,c:3);", {}, 0, out);
    EXPECT_EQ(out,
              "(c:3.00000,(a:1.00000,b:2.00000):0.00000);\r\n"
              "((a:1.00000,c:3.00000):0.00000,b:2.00000);\r\n"
              "((b:2.00000,c:3.00000):0.00000,a:1.00000);\r\n");
    std::string kept = "kept";
    // Unbalanced text returns quietly and leaves the output alone, whereas a root with two
    // children, as in the last call, is refused.
    GetThreeRootedTrees("((a,b),c;", {}, 0, kept);
    EXPECT_EQ(kept, "kept");
    EXPECT_REFUSAL(GetThreeRootedTrees("((a,b),c);", {}, 0, kept));
}

TEST(TreeTextMeasures, CountsFromText) {
    EXPECT_TRUE(IsRootedTree("((a,b),c);"));
    EXPECT_FALSE(IsRootedTree("(a,b,c);"));

    // Rooted means that the root has exactly two children; with three or more the tree counts as
    // unrooted.
    bool rooted = false;
    EXPECT_EQ(CountTreeOTUs("((a,b),c);", rooted), 3);
    EXPECT_TRUE(rooted);
    rooted = false;
    EXPECT_EQ(CountTreeOTUs("(a,b,(c,d));", rooted), 4);
    EXPECT_FALSE(rooted);
    // Nodes of any number of children; a comment is no part of the tree.
    const struct {
        const char* tree;
        std::int32_t leaves;
        bool rooted;
    } trees[] = {{"((a,b),c,d,e,f);", 6, false},
                 {"((a,(b,c)),d,e,f);", 6, false},
                 {"((a,b,c),(d,e));", 5, true},
                 {"((a:1,b:2)[x,y]:1,c:1);", 3, true}};
    for (const auto& t : trees) {
        rooted = false;
        EXPECT_EQ(CountTreeOTUs(t.tree, rooted), t.leaves) << t.tree;
        EXPECT_EQ(rooted, t.rooted) << t.tree;
    }

    std::int32_t nodes = 0, leaves = 0;
    rooted = false;
    EXPECT_TRUE(GetTreeShapeCounts("((a,b),c);", nodes, leaves, rooted));
    EXPECT_EQ(leaves, 3);
    // Inner nodes and the root count too: three leaves, (a,b) and the root make 5.
    EXPECT_EQ(nodes, 5);
    EXPECT_TRUE(rooted);
    EXPECT_TRUE(GetTreeShapeCounts("(a,b,(c,d));", nodes, leaves, rooted));
    EXPECT_EQ(leaves, 4);
    EXPECT_EQ(nodes, 6);
    EXPECT_FALSE(rooted);
    EXPECT_FALSE(GetTreeShapeCounts("((a,b),c;", nodes, leaves, rooted));

    std::vector<std::string> names;
    rooted = false;
    // The label 90 stands after a ")" and is not taken as a leaf name.
    GetTreeOTUNames("((a:1,b:1)90:0.5,c:2);", names, leaves, rooted);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(leaves, 3);
    EXPECT_TRUE(rooted);
    EXPECT_REFUSAL(GetTreeOTUNames("();", names, leaves, rooted));
}

TEST(NewickLimits, LargeDeepAndLongTreesRoundTrip) {
    // 100,000 tips in a balanced shape, a 50,000-tip caterpillar, a 10,000-character name.
    std::vector<std::string> parts;
    for (int i = 0; i < 100'000; ++i)
        parts.push_back("t" + std::to_string(i) + ":0.5");
    // Neighbours are joined in pairs until one text is left, which keeps the tree shallow. The
    // last part of an odd round, first met at 3,125 parts, moves up unpaired.
    while (parts.size() > 1) {
        std::vector<std::string> next;
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
            next.push_back("(" + parts[i] + "," + parts[i + 1] + "):0.25");
        if (parts.size() % 2)
            next.push_back(parts.back());
        parts.swap(next);
    }
    // Cuts the length behind the last ")", which the final joining gave to the root.
    const std::string balanced = parts[0].substr(0, parts[0].rfind(')') + 1) + ";";

    std::string caterpillar(49'999, '(');
    caterpillar += "t0:1.00000";
    for (int i = 1; i < 50'000; ++i)
        caterpillar += ",t" + std::to_string(i) + ":1.00000):1.00000";
    caterpillar += ";";
    // Removes the eight characters of the root's length and keeps the semicolon. Write gives the
    // root no length, so the exact comparison below would fail with it.
    caterpillar.erase(caterpillar.rfind(":1.00000;"), 8);

    const std::string longName = "(" + std::string(10'000, 'n') + ":1.00000,b:2.00000);";
    for (const std::string* text : std::vector<const std::string*>{&balanced, &caterpillar, &longName}) {
        auto root = Read(*text);
        const std::string written = Write(*root);
        // The balanced text uses short lengths such as 0.5, which are written as 0.50000, so the
        // second writing is compared with the first and not with the source.
        EXPECT_EQ(Write(*Read(written)), written);
        std::int32_t nodes = 0, leaves = 0;
        bool rooted = false;
        GetTreeShapeCounts(written, nodes, leaves, rooted);
        // The leaves take the numbers from 0 on and the root the next one, so its index equals the
        // number of leaves.
        EXPECT_EQ(root->Index, leaves);
    }
    EXPECT_EQ(Write(*Read(caterpillar)), caterpillar);
    EXPECT_EQ(Write(*Read(longName)), longName);
}

}  // namespace
}  // namespace korvi::tree
