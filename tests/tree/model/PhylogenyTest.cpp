/*
 * Checks the edits made directly on Newick text: names swapped for numbered placeholders and back,
 * lengths and labels removed or rewritten, and lengths summed. The swaps go out and home again, so
 * they must touch whole names only and leave equal-looking lengths alone, and both directions must
 * use the same prefix and the same first number. Several functions also change the list or string
 * they are given, so the tests set their input afresh where the next step needs the old one.
 */
#include <gtest/gtest.h>

#include "support/RunErrorChecks.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeTestUtil.h"

namespace korvi::tree {
namespace {

using Names = std::vector<std::string>;

// A placeholder is the prefix plus the name's place in the list, counted from 0 or from 1 as the
// flag says. AB has index 1, so it becomes xzxz1 or xzxz2, and the A inside it is not replaced by
// itself.
TEST(Placeholders, SpecCases) {
    std::string text = "(AB,A);";
    ReplaceOTUNameByIndex(text, {"A", "AB"}, 2, true, "xzxz");
    EXPECT_EQ(text, "(xzxz1,xzxz0);");
    text = "(AB,A);";
    ReplaceOTUNameByIndex(text, {"A", "AB"}, 2, false, "xzxz");
    EXPECT_EQ(text, "(xzxz2,xzxz1);");

    // Eleven names are the fewest that give a two-digit index. Replacing xzxz1 inside xzxz10 would
    // leave "n10" right by chance only, hence the need to match whole placeholders.
    Names eleven;
    for (int i = 0; i < 11; ++i)
        eleven.push_back("n" + std::to_string(i));
    text = "(xzxz1,xzxz10);";
    ReplaceIndexByOTUName(11, text, eleven, true, 1, "xzxz");
    EXPECT_EQ(text, "(n1,n10);");

    Names human = {"Homo (human)", "Pan"};
    text = "(xzxz0:0.5,xzxz1:0.25);";
    ReplaceIndexByOTUName(2, text, human, true, 1, "xzxz");
    EXPECT_EQ(text, "(Homo__human_:0.5,Pan:0.25);");
    EXPECT_EQ(human[0], "Homo__human_") << "the list agrees with the tree text";

    Names ab = {"a", "b"};
    // With an empty prefix a placeholder is a bare number, so only its position as a name sets it
    // apart from the lengths 0.5 and 0.3.
    text = "(1:0.5,2:0.3);";
    ReplaceIndexByOTUName(2, text, ab, false, 1, "");
    EXPECT_EQ(text, "(a:0.5,b:0.3);");

    text = "(S0:1,S1:2);";
    ReplaceIndexedLabels({"x", "y"}, "S", 2, text);
    EXPECT_EQ(text, "(x:1,y:2);");

    text = "(xzxz0,xzxz1);\n(xzxz0,xzxz1);";
    ReplaceIndexByOTUName(2, text, ab, true, 1, "xzxz");
    EXPECT_EQ(text, "(a,b);\n(xzxz0,xzxz1);") << "maximum count 1: only the first tree";

    text = "(a,b);";
    ReplaceOTUNameByIndex(text, {"a", "b"}, 0, true, "xzxz");
    EXPECT_EQ(text, "(a,b);") << "n = 0";
    // Asking for more names than the list holds is a true error; n = 0 just above changes nothing.
    EXPECT_TRUE_ERROR(ReplaceOTUNameByIndex(text, {"a"}, 2, true, "xzxz"));
}

// The count of 1 limits the change to the first tree, but the whole list is renamed. The names
// have to be kept elsewhere if they are to be put back.
TEST(Placeholders, InListReplacesAtMostTheCountAndRenamesTheList) {
    Names names = {"a", "b", "c"};
    std::string text = "((a:1,b:2):1,c:3);((a,b),c);";
    ReplaceOTUNameByIndexInList(1, text, names, 3, false);
    EXPECT_EQ(text, "((xzxz1:1,xzxz2:2):1,xzxz3:3);((a,b),c);");
    EXPECT_EQ(names, (Names{"xzxz1", "xzxz2", "xzxz3"}));
}

TEST(Placeholders, AwkwardNamesSurviveTheRoundTrip) {
    // Digits, names inside other names and placeholders, the prefix itself,
    // numbers that also occur as lengths, exponents, reserved characters.
    const Names names = {"1",    "12",   "A",    "xz",  "xzxz", "xzxz1", "xzxz10", "e",     "AB",
                         "2",    "0.5",  "1e-05", "B_",  "x",   "z",    "10",    "S0",     "Homo sapiens",
                         "a,b",  "q:r",  "(p)",  "u;v", "[c]", "it's", "xzxz0", "5",      "0"};
    const std::int32_t n = static_cast<std::int32_t>(names.size());
    // Build the tree text the way the writers do, so names carry their Newick form.
    MyNode root;
    for (std::size_t i = 0; i < names.size(); ++i) {
        MyNode& leaf = root.AppendChild(std::make_unique<MyNode>());
        leaf.Tip = true;
        leaf.Caption = names[i];
        // Lengths are chosen to look like names: the list holds "1e-05" and "0.5", and the written
        // lengths contain such digits as well.
        leaf.BranchLen = i % 3 == 0 ? 1e-05 : 0.5 + static_cast<double>(i);
    }
    // The writer turns reserved characters into underscores, so this text, and not the raw names,
    // is what the round trip must restore.
    const std::string written = testing::Write(root);
    for (bool zeroBased : {true, false}) {
        std::string text = written;
        ReplaceOTUNameByIndex(text, names, n, zeroBased, sTmpNamePrefix());
        std::unique_ptr<MyNode> coded = testing::Read(text);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(coded->Children[i]->Caption, "xzxz" + std::to_string(zeroBased ? i : i + 1));
        // A copy, because the call writes the Newick form of each name into the list. The decoded
        // captions are compared with that copy: "Homo sapiens" comes back as "Homo_sapiens".
        Names back = names;
        ReplaceIndexByOTUName(n, text, back, zeroBased, 1, sTmpNamePrefix());
        EXPECT_EQ(text, written) << "zero-based " << zeroBased;
        std::unique_ptr<MyNode> decoded = testing::Read(text);
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(decoded->Children[i]->Caption, back[i]);
        EXPECT_DOUBLE_EQ(decoded->Children[0]->BranchLen, 1e-05);
    }
    // With a replacement list the names are swapped for other names.
    std::string text = "(1:0.5,12:1e-05,xz);";
    // The new names also get their Newick form, "x z" becoming "x_z", and the length 1e-05 next to
    // the name "12" is left as it was.
    const Names other = {"one", "twelve", "x z"};
    ReplaceOTUNameByIndex(text, {"1", "12", "xz"}, 3, true, "", &other);
    EXPECT_EQ(text, "(one:0.5,twelve:1e-05,x_z);");
}

TEST(TreeBufferLengths, Formulas) {
    EXPECT_EQ(GetTreeBufLen(4, 10, 6), 100);
    EXPECT_EQ(GetTreeBufLen(5, 0, 5), 46);
    EXPECT_EQ(GetTreeBufLenFromNames({"a", "bb", "ccc"}, 3, 9, false), 41);
    EXPECT_EQ(GetTreeBufLenFromNames({"a", "bb", "ccc"}, 3, 9, true), 53);
    // 200,000,000 times 12 is already 2,400,000,000, above the largest signed 32-bit number, and
    // the call raises a true error.
    EXPECT_TRUE_ERROR(GetTreeBufLen(200'000'000, 12, 10));
}

TEST(TreeStringEdits, Table) {
    std::string t = "((a:0.1,b:0.2):0.05,c:0.3);";
    RemoveBranchLen(t);
    EXPECT_EQ(t, "((a,b),c);");
    t = "((a,b),c);";
    RemoveBranchLen(t);
    EXPECT_EQ(t, "((a,b),c);");
    // The text may hold several trees, and a bracket inside a length goes with it.
    t = "((a:1,b:2):1,c:3):0.5;\n((a:[9]1e-3,b:2),c:3);";
    RemoveBranchLen(t);
    EXPECT_EQ(t, "((a,b),c);\n((a,b),c);") << "a root length ends at its tree's \";\"";

    // The root's label goes too, and so does whatever follows the last semicolon.
    t = "((a:1,b:1)95:0.5,c:1)80; junk";
    RemoveInternalLabels(t);
    EXPECT_EQ(t, "((a:1,b:1):0.5,c:1);");
    t = "((a:1,b:1)9:1,c:1);\n((a:1,b:1)8:1,c:1);\nx";
    RemoveInternalLabels(t);
    EXPECT_EQ(t, "((a:1,b:1):1,c:1);\n((a:1,b:1):1,c:1);");
    t = "((a:1,b:1),(c:1,d:1)7:1);";
    RemoveInternalLabels(t);
    EXPECT_EQ(t, "((a:1,b:1),(c:1,d:1):1);") << "a node without length keeps its neighbours";
    // Without a semicolon there is no tree to keep, so the result is empty.
    t = "no tree";
    RemoveInternalLabels(t);
    EXPECT_EQ(t, "");

    t = "((a:100,b:100):95,c:100);";
    MarkCladeSupport(t);
    EXPECT_EQ(t, "((a:[100]0.1,b:[100]0.1):[95]0.1,c:[100]0.1);");
    // A second call marks the text again: [100]0.1 is taken as the length and wrapped once more.
    // It must run only once on a tree.
    MarkCladeSupport(t);
    EXPECT_EQ(t, "((a:[[100]0.1]0.1,b:[[100]0.1]0.1):[[95]0.1]0.1,c:[[100]0.1]0.1);");
    // A length on the root itself is refused.
    t = "((a:1,b:1):1):95;";
    EXPECT_REFUSAL(MarkCladeSupport(t));

    EXPECT_EQ(AddUniformBranchLen("((a,b),c);", "0.1"), "((a:0.1,b:0.1):0.1,c:0.1);");
    // 1 + 2 + 0.5 + 0.3 = 3.8; the exponent form counts like the others.
    EXPECT_DOUBLE_EQ(SumBranchLen("((a:1,b:2):0.5,c:3e-1);"), 3.8);
    EXPECT_DOUBLE_EQ(SumBranchLen("((a:[95]0.1,b:2):[80]0.1,c:1);"), 3.2) << "supports in brackets are no lengths";
    EXPECT_DOUBLE_EQ(SumBranchLen("((a:1[&&NHX:S=x],b:2):0.5,c:1);"), 4.5) << "a comment's \":\" starts no length";
    const struct {
        const char* tree;
        const char* says;
    } bad[] = {
        {"((a:0x1A,b:2):0.5,c:1);", "The branch length \"0x1A\" of the leaf \"a\" is not a number."},
        {"((a:1,b:2):nan,c:1);", "The branch length \"nan\" of a group is not a number."},
        {"((a:1,b:2):1,c:1.5abc);", "The branch length \"1.5abc\" of the leaf \"c\" is not a number."},
    };
    for (const auto& c : bad) {
        const CaughtError e = test::Raised([&] { SumBranchLen(c.tree); });
        EXPECT_TRUE(e.refusal) << c.tree;
        // The message goes on with advice, so only its beginning is compared. Here a group is
        // called just "a group", without the leaf the readers name.
        EXPECT_EQ(e.description.rfind(c.says, 0), 0u) << e.description;
    }

    std::int32_t count = 0;
    std::vector<double> lengths;
    GetTreeLengths("((a:1,b:2):0.5,c:3);", count, lengths);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lengths, (std::vector<double>{6.5}));
    // One sum for each tree: 1 + 2 + 0.5 + 3 = 6.5 and 1 + 1 + 1 = 3. The list is replaced by the
    // second call, not extended.
    GetTreeLengths("((a:1,b:2):0.5,c:3);\r\n(a:1,b:1,c:1);\r\n", count, lengths);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(lengths, (std::vector<double>{6.5, 3.0}));
    EXPECT_TRUE_ERROR(GetTreeLengths("(a:1,b:1)", count, lengths));
}

}  // namespace
}  // namespace korvi::tree
