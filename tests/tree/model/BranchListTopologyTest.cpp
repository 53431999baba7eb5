/*
 * Checks the path from a text list of numbered branches to a tree and its Newick text, the closed
 * formulas for tree, branch and node counts, and the listing of every topology for a few taxa. The
 * formulas also serve the listing tests, which take the expected number of lines from them.
 * Listing reports through the global host, so those tests install one first: a recorder that keeps
 * messages and progress, or a scripted host that asks for a stop. Bad input shows up in two ways,
 * as a message with the output text left alone or as a raised error, and the tests keep the two
 * apart.
 */
#include <gtest/gtest.h>

#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "tree/model/BranchTreeRead.h"
#include "tree/model/ListTree.h"
#include "tree/model/Topology.h"

namespace korvi::tree {
namespace {

TEST(BranchListToTree, Table) {
    const std::vector<std::string> names = {"A", "B", "C"};
    // A branch reads parent..child, numbered from 1, with the leaves first: in the first row 5 is
    // the root over 4 and leaf 3, and 4 holds leaves 1 and 2, hence ((A,B),C). Children keep the
    // order of the list, so "4..3 4..1 4..2" gives (C,A,B). A root with two children counts as
    // rooted, one with three does not. Three values for four branches drop all lengths and leave a
    // message. Without names, leaves are written by their number from 0.
    const struct {
        const char* branches;
        bool useValues;
        const char* values;
        bool useNames;
        const char* text;
        bool rooted;
        bool message;
    } cases[] = {
        {"5..4 5..3 4..1 4..2", false, "", true, "((A,B),C);", true, false},
        {"5..4 5..3 4..1 4..2", true, "0.1 0.2 0.3 0.4", true, "((A:0.30000,B:0.40000):0.10000,C:0.20000);", true,
         false},
        {"5..4 5..3 4..1 4..2", true, "0.1 0.2 0.3", true, "((A,B),C);", true, true},
        {"5..4  5..3 4..1   4..2", false, "", false, "((0,1),2);", true, false},
        {"4..1 4..2 4..3", false, "", true, "(A,B,C);", false, false},
        {"4..3 4..1 4..2", false, "", true, "(C,A,B);", false, false},
        {"6..4 6..3 4..1 4..2", false, "", true, "();", false, false},
    };
    for (const auto& c : cases) {
        std::unique_ptr<MyNode> root;
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // row.
        bool rooted = !c.rooted;
        std::string text, message;
        BranchListToTree(c.branches, 3, root, rooted, text, message, c.useValues, c.useNames, c.values, names);
        EXPECT_EQ(text, c.text) << c.branches;
        EXPECT_EQ(rooted, c.rooted) << c.branches;
        EXPECT_EQ(message.empty(), !c.message) << c.branches;
        ASSERT_NE(root, nullptr);
    }
    std::unique_ptr<MyNode> root;
    bool rooted = false;
    std::string text, message;
    BranchListToTree("5..4 5..3 4..1 4..2", 3, root, rooted, text, message, false, true, "", names);
    // Captions count from 0 while the list counts from 1: node 5 has caption 4, and its first
    // child, node 4, has caption 3.
    EXPECT_EQ(root->Caption, "4") << "root at entry 4";
    EXPECT_EQ(root->Children[0]->Caption, "3");
    EXPECT_TRUE(root->Children[0]->Children[0]->Tip);

    // Each entry breaks one rule: the separator, numbers from 1 up, a branch given twice, a loop
    // between two nodes, a number far out of range, and plain whole numbers only.
    for (const char* bad : {"5-4", "5..0", "0..1", "5..4 5..4", "4..5 5..4", "99999999..1", "5..1.5", "5..0x1",
                            "5..nan"}) {
        std::string t;
        EXPECT_REFUSAL(BranchListToTree(bad, 3, root, rooted, t, message, false, true, "", names)) << bad;
    }
}

TEST(BranchListToTree, ValuesThatAreNotNumbersAreRefusedNamingTheValueAndTheLeaf) {
    const std::vector<std::string> names = {"S1", "S2", "S3", "S4", "S5"};
    const char* branches = "6..1 6..2 7..3 7..4 6..7";
    for (const char* value : {"0x1A", "nan", "inf", "-inf", "1.5abc", ".5.5"}) {
        std::unique_ptr<MyNode> root;
        bool rooted = false;
        std::string text, message;
        // The bad value comes first in the list and so belongs to the first branch, 6..1; that is
        // why the message names S1 for every value.
        const CaughtError e = test::Raised([&] {
            BranchListToTree(branches, 5, root, rooted, text, message, true, true, std::string(value) + " 2 3 4 5",
                             names);
        });
        EXPECT_TRUE(e.refusal) << value;
        EXPECT_EQ(e.description, "The branch length " + QuotedValue(value) +
                                     " of the branch 6..1 (to \"S1\") is not a number. Please write it as a decimal "
                                     "number with a point, such as 0.25.");
    }
    std::unique_ptr<MyNode> root;
    bool rooted = false;
    std::string text, message;
    // Values follow the order of the branches, not of the output: the fifth value belongs to 6..7,
    // so 5.0 ends up on the inner node holding S3 and S4.
    BranchListToTree(branches, 5, root, rooted, text, message, true, true, "0.25 2 3 4 5", names);
    EXPECT_EQ(text, "(S1:0.25000,S2:2.00000,(S3:3.00000,S4:4.00000):5.00000);");
}

// Rooted binary trees number 1 * 3 * 5 * ... * (2n - 3), which is 945 for n = 6; unrooted trees of
// n taxa equal rooted trees of n - 1, hence 105. A rooted tree has 2n - 2 branches and 2n - 1
// nodes, an unrooted one has one fewer of each.
TEST(TopologyCounts, Formulas) {
    EXPECT_EQ(CountRootedTrees(2), 1);
    EXPECT_EQ(CountRootedTrees(3), 3);
    EXPECT_EQ(CountRootedTrees(4), 15);
    EXPECT_EQ(CountRootedTrees(6), 945);
    EXPECT_EQ(CountUnrootedTrees(3), 1);
    EXPECT_EQ(CountUnrootedTrees(4), 3);
    EXPECT_EQ(CountUnrootedTrees(6), 105);
    EXPECT_EQ(CountBranches(5, true), 8);
    EXPECT_EQ(CountBranches(5, false), 7);
    EXPECT_EQ(CountNodes(5, true), 9);
    EXPECT_EQ(CountNodes(5, false), 8);
}

// Keeps message boxes and progress for the tests to read. Every dialog answers at once as if
// dismissed and a message box returns OK, so no call can wait for a user.
class RecordingHost : public Host {
public:
    std::vector<MessageBoxRequest> messages;
    struct Progress : ProgressSink {
        // The -1 tells a bar that was never moved from one set back to 0.
        double maximum = 0, last = -1;
        void setRange(double, double max) override { maximum = max; }
        void setValue(double v) override { last = v; }
    } bar;
    MsgResult messageBox(const MessageBoxRequest& r) override {
        messages.push_back(r);
        return MsgResult::OK;
    }
    std::optional<std::string> inputBox(const InputBoxRequest&) override { return std::nullopt; }
    std::optional<std::string> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::vector<std::string> openFiles(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> saveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> browseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    ProgressSink& progress() override { return bar; }
    void yieldEvents() override {}
    void setBusy(bool) override {}
    void showTree(const TreeShowRequest&) override {}
    void showChart(const ChartShowRequest&) override {}
};

class ListTreesTest : public ::testing::Test {
protected:
    void SetUp() override { setHost(&recorder); }
    // The global host is cleared before the fixture destroys the recorder it points to.
    void TearDown() override { setHost(nullptr); }
    RecordingHost recorder;
};

// Only text ended by a newline counts as a line: "a\nb\n" gives two lines, "a\nb" only the first.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Stop while the trees are listed: the caller's text stays as it was.
TEST(ListTreesStop, LeavesTheCallersTextAsItWas) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.requestCancelAfter(5);
    std::string text = "the caller's trees";
    EXPECT_TRUE_ERROR(ListTrees(7, TreeKind::Unrooted, CountUnrootedTrees(7), text));
    EXPECT_EQ(text, "the caller's trees");
    // The count of polls shows that the listing asked no further once the stop was requested.
    EXPECT_EQ(ui.cancelPolls, 5);
}

TEST_F(ListTreesTest, EnumeratesInInsertionOrder) {
    std::string text;
    ListTrees(3, TreeKind::Rooted, 3, text);
    EXPECT_EQ(text, "(1(23));\n(2(13));\n(3(12));\n");
    // The compact form writes taxa as bare digits from 1; expanding replaces the text in place,
    // adds the commas and names taxon 1 S0.
    ExpandCompactTree(text);
    EXPECT_EQ(text, "(S0,(S1,S2));\n(S1,(S0,S2));\n(S2,(S0,S1));\n");
    EXPECT_EQ(recorder.bar.maximum, 3 * 26);
    EXPECT_EQ(recorder.bar.last, 0);

    ListTrees(4, TreeKind::Rooted, 15, text);
    const auto rooted4 = Lines(text);
    ASSERT_EQ(rooted4.size(), 15u);
    EXPECT_EQ(rooted4.front(), "((14)(23));");

    ListTrees(4, TreeKind::Unrooted, 3, text);
    EXPECT_EQ(text, "((14)23);\n(1(24)3);\n(12(34));\n");

    // Every tree is listed exactly once: the counts match and no line repeats.
    for (int n = 4; n <= 7; ++n) {
        for (TreeKind kind : {TreeKind::Rooted, TreeKind::Unrooted}) {
            const double expected = kind == TreeKind::Rooted ? CountRootedTrees(n) : CountUnrootedTrees(n);
            ListTrees(n, kind, expected, text);
            auto lines = Lines(text);
            EXPECT_EQ(lines.size(), expected);
            // std::unique drops only neighbouring repeats, so the lines must be sorted first; an
            // unchanged end then means that no two are equal.
            std::sort(lines.begin(), lines.end());
            EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
        }
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(ListTreesTest, TooFewOrTooManyTaxa) {
    std::string text = "kept";
    // With a single possible tree the call shows a message and returns normally, leaving the text
    // alone; the larger counts further down raise instead.
    ListTrees(2, TreeKind::Rooted, 1, text);
    ListTrees(3, TreeKind::Unrooted, 1, text);
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_EQ(recorder.messages[0].text, "ListTrees: There can only be one rooted tree with only 2 OTUs.");
    EXPECT_EQ(recorder.messages[1].text, "ListTrees: There can only be one unrooted tree with only 3 OTUs.");
    EXPECT_EQ(recorder.messages[0].title, "Error!");
    EXPECT_EQ(recorder.messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(text, "kept");
    EXPECT_REFUSAL(ListTrees(22, TreeKind::Unrooted, 1, text));
    // Twelve taxa have 13,749,310,575 rooted trees, so the error comes although the count passed
    // in is only 1.
    EXPECT_TRUE_ERROR(ListTrees(12, TreeKind::Rooted, 1, text)) << "too large for one text";

    // The opening parenthesis is never closed, which raises an error.
    std::string cut = "(12";
    EXPECT_TRUE_ERROR(ExpandCompactTree(cut));
}

}  // namespace
}  // namespace korvi::tree
