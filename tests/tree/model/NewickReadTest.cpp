/*
 * Checks the Newick readers, from tree text to linked nodes, and the text preparation that runs
 * before them. The plain, support and display readers fill a unique_ptr root and report trouble in
 * two ways: unbalanced parentheses return false with a message, while malformed text raises an
 * error that the tests catch. Describe and Write turn a tree back into text, so many expectations
 * are string comparisons. Further tests turn a tree round to a new root, where ownership passes
 * between nodes, and install a scripted host to count how often long input asks whether to stop.
 */
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "foundation/StrUtil.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeTestUtil.h"

namespace korvi::tree {
namespace {

using testing::Read;
using testing::Write;

// Leaves as "name/index/length", inner nodes as "#index/length[caption]", pre-order.
std::string Describe(const MyNode& root) {
    // The root is written apart from the loop and without a length; its caption still shows
    // whatever stood between the last ")" and the ";".
    std::string out = "#" + std::to_string(root.Index) + "[" + root.Caption + "]";
    // Each entry holds a node and the position of its next child. The explicit stack keeps the
    // depth of the tree off the call stack.
    std::vector<std::pair<const MyNode*, std::size_t>> stack{{&root, 0}};
    while (!stack.empty()) {
        const MyNode* node = stack.back().first;
        // This refers into the stack's own storage, so it must not be used after the push_back
        // below, which may move the entries. The increment therefore comes before the push.
        std::size_t& next = stack.back().second;
        if (next == node->Children.size()) {
            stack.pop_back();
            if (!stack.empty())
                out += ")";
            continue;
        }
        const MyNode& c = *node->Children[next++];
        // Parent links are checked here for each child, so a tree passed to Describe must have
        // them set on inner nodes too; one from ReadNHTreeForDisplay would fail.
        EXPECT_EQ(c.Parent, node);
        char length[32];
        std::snprintf(length, sizeof length, "%g", c.BranchLen);
        if (c.Tip) {
            out += " " + c.Caption + "/" + std::to_string(c.Index) + "/" + length;
        } else {
            out += " (#" + std::to_string(c.Index) + "/" + length + "[" + c.Caption + "]";
            stack.push_back({&c, 0});
        }
    }
    return out;
}

// Leaves are numbered from 0 in text order, the root takes the next number and the other inner
// nodes follow in the order they open. In "(a,b,(c,d));" the leaves are 0 to 3, the root is 4 and
// (c,d) is 5.
TEST(ReadNHTree, NumbersLengthsDefaultsAndLabels) {
    // In these rows an inner node below the root without a length gets 0.0001. A leaf without one
    // gets 0 if no node below the root has a length; otherwise it gets 0.0001 before a comma and 0
    // before a ")". So "(a:1,b,c:2);" gives b 0.0001, while "(a:1,c:2,b);" gives it 0. A length
    // after the root's ")" does not count and ends up in the root's caption.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"((a:1,b:1):0.5,c:1.5);", "#3[] (#4/0.5[] a/0/1 b/1/1) c/2/1.5"},
        {"(a,b,(c,d));", "#4[] a/0/0 b/1/0 (#5/0.0001[] c/2/0 d/3/0)"},
        {"((a,b)X,(c,d)Y);", "#4[] (#5/0.0001[X] a/0/0 b/1/0) (#6/0.0001[Y] c/2/0 d/3/0)"},
        {"((a,b)X,(c,d));", "#4[] (#5/0.0001[X] a/0/0 b/1/0) (#6/0.0001[] c/2/0 d/3/0)"},
        {"((a,b)95:0.2,c:0.3);", "#3[] (#4/0.2[95] a/0/0.0001 b/1/0) c/2/0.3"},
        {"(a:1,b,c:2);", "#3[] a/0/1 b/1/0.0001 c/2/2"},
        {"(a:1,c:2,b);", "#3[] a/0/1 c/1/2 b/2/0"},
        {"((a:1,b:1),c:1);", "#3[] (#4/0.0001[] a/0/1 b/1/1) c/2/1"},
        {"(a:1e-3,b:2.5E+1);", "#2[] a/0/0.001 b/1/25"},
        {"[&R] ((a,b),c);", "#3[] (#4/0.0001[] a/0/0 b/1/0) c/2/0"},
        {"((a,b),c)root;", "#3[root] (#4/0.0001[] a/0/0 b/1/0) c/2/0"},
        {"((a,b),c):0.0;", "#3[:0.0] (#4/0.0001[] a/0/0 b/1/0) c/2/0"},
        {"(a,b);\r\n", "#2[] a/0/0 b/1/0"},
        {"(a,b)", "#2[] a/0/0 b/1/0"},
        {"(Homo_sapiens_2,B);", "#2[] Homo_sapiens_2/0/0 B/1/0"},
        // Quoted names keep their blanks and reserved characters; '' is one quote.
        {"('a b',c);", "#2[] a b/0/0 c/1/0"},
        {"('x,(y):z''s',c);", "#2[] x,(y):z's/0/0 c/1/0"},
        // Line breaks and comments are not part of names; commas in comments
        // do not shift the numbering.
        {"((a\r\n,b[x,y,z]),\nc);", "#3[] (#4/0.0001[] a/0/0 b/1/0) c/2/0"},
        {"(a:1[&&NHX:S=x],b:2);", "#2[] a/0/1 b/1/2"},
        {"((a:1,b:1)0.9:0.5,c:1);", "#3[] (#4/0.5[0.9] a/0/1 b/1/1) c/2/1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Describe(*Read(c.text)), c.expected) << c.text;
}

// Unbalanced parentheses are the failure that is returned, not raised. The message carries the
// tree text after a line break, and the caller's tree must survive, which the raw pointer taken
// beforehand shows.
TEST(ReadNHTree, UnbalancedParenthesesGiveTheMessage) {
    auto root = std::make_unique<MyNode>();
    MyNode* before = root.get();
    std::string error;
    EXPECT_FALSE(ReadNHTree("((a,b),c;", root, false, error, ""));
    EXPECT_EQ(error, "Error in input tree: Left and right parentheses do not match.\r\n((a,b),c;");
    EXPECT_EQ(root.get(), before) << "the root argument is not touched";
}

TEST(ReadNHTree, MalformedTextRaisesAnError) {
    // Each text has as many "(" as ")", so none of them is answered by the returned parenthesis
    // message. Even ")a,b(;" balances by count and has to be caught by its order.
    const char* cases[] = {"a;", "(a,,b);", "(,a);", "(a,);", "((),a);", "(a:,b);", "(a,b:);", "(a[x,b);",
                           "('a,b);", "(a,b)(c,d);", "(a,b),c;", ")a,b(;", "x((a,b),c);", "(a(b,c));", "", ";"};
    for (const char* text : cases) {
        std::unique_ptr<MyNode> root;
        std::string error;
        const CaughtError e = test::Raised([&] { ReadNHTree(text, root, false, error, ""); });
        EXPECT_NE(std::string(e.description).find("input tree"), std::string::npos) << text;
    }
}

// What the reader says of a tree text it refuses; "read" when it reads it.
std::string RefusalOfTree(const std::function<bool(std::string&, std::unique_ptr<MyNode>&)>& read,
                          std::string text) {
    // The text arrives by value because the support reader rewrites its argument; the caller's
    // string stays as it was.
    std::unique_ptr<MyNode> root;
    bool ok = false;
    const CaughtError e = test::Raised([&] { ok = read(text, root); });
    // Number 0 means nothing was raised. The returned flag then still separates a tree that was
    // read from one turned down through the error string.
    if (e.number == 0)
        return ok ? "read" : "not read";
    // The prefix makes a comparison with the bare message fail when the error is of the wrong
    // kind, even if its wording is right.
    return e.refusal ? e.description : "a true error: " + e.description;
}

// These three wrappers give the readers one signature, so that RefusalOfTree can run the same text
// through each of them. Rooting on an outgroup is switched off with false.
bool ReadPlain(std::string& text, std::unique_ptr<MyNode>& root) {
    std::string error;
    return ReadNHTree(text, root, false, error, "");
}

bool ReadSupport(std::string& text, std::unique_ptr<MyNode>& root) {
    std::string error;
    return ReadNHTreeWithSupport(text, root, false, error, "");
}

// The display reader has no outgroup switch, so there is no flag to pass.
bool ReadDisplay(std::string& text, std::unique_ptr<MyNode>& root) {
    std::string error;
    return ReadNHTreeForDisplay(text, root, error, "");
}

TEST(ReadNHTree, LengthsThatAreNotNumbersAreRefusedNamingTheValueAndTheNode) {
    const std::string sentence = " is not a number. Please write it as a decimal number with a point, such as 0.25.";
    // Some of these would pass a plain strtod: it accepts hexadecimal, "nan" and "inf", and stops
    // quietly before the "abc" of "1.5abc". "1e400" is well formed but beyond the range of a
    // double.
    for (const char* value : {"0x1A", "nan", "inf", "-inf", "1.5abc", ".5.5", "1e400", "0.2.5"}) {
        SCOPED_TRACE(value);
        const std::string v = value;
        const std::string quoted = QuotedValue(v);
        EXPECT_EQ(RefusalOfTree(ReadPlain, "((a:" + v + ",b:1):1,c:1,d:1);"),
                  "The branch length " + quoted + " of the leaf \"a\"" + sentence);
        // A group has no name of its own, so the message names it by its first leaf. The label x
        // in front of the colon is not used for that.
        EXPECT_EQ(RefusalOfTree(ReadPlain, "((a:1,b:1)x:" + v + ",c:1);"),
                  "The branch length " + quoted + " of the group holding \"a\"" + sentence);
        // Both lengths are bad here; the one that comes first in the text, the group's, is
        // reported.
        EXPECT_EQ(RefusalOfTree(ReadSupport, "((a:1,b:1):[95]" + v + ",c:" + v + ");"),
                  "The branch length " + quoted + " of the group holding \"a\"" + sentence);
        EXPECT_EQ(RefusalOfTree(ReadDisplay, "((a:1,b:1):[12.5]1,c:" + v + ");"),
                  "The branch length " + quoted + " of the leaf \"c\"" + sentence);
    }
    // Forms that must stay accepted: a leading plus, no digit before the point, a capital E and a
    // negative length. "+.5e1" is 5.
    auto root = Read("((a:0.25,b:+.5e1):1E-3,c:-0.5);");
    EXPECT_EQ(Write(*root), "((a:0.25000,b:5.00000):0.00100,c:-0.50000);");
    EXPECT_EQ(Write(*Read("((a:1e-400,b:1):1,c:1);")), "((a:0.00000,b:1.00000):1.00000,c:1.00000);")
        << "a length too small for a double is 0";

    // A label in brackets is a support when it is a number, and none when it is a name.
    std::unique_ptr<MyNode> support;
    // The first entry spells out std::pair to fix the element type; the braces after it are
    // converted to that type.
    for (const auto& [label, value] : {std::pair{"95", 95.0}, {"clade", 0.0}, {"1.5abc", 0.0}, {"1e300", 1e300}}) {
        // RefusalOfTree works on a copy, so the second read below still gets the text with its
        // outer parentheses and semicolon, which the reader strips from its argument.
        std::string text = std::string("((a:1,b:1):[") + label + "]1,c:1);";
        ASSERT_EQ(RefusalOfTree(ReadSupport, text), "read");
        std::string error;
        ASSERT_TRUE(ReadNHTreeWithSupport(text, support, false, error, ""));
        EXPECT_EQ(support->Children[0]->BootstrapVal, value) << label;
    }
}

TEST(ReadNHTree, ALengthWithADecimalCommaIsNamed) {
    // In "a:0,2,b:1" the comma ends the length 0 and leaves "2" as a leaf of its own. The message
    // joins the two halves again to "0,2" and offers 0.2.
    const char* says = "Error in input tree: the leaf \"2\" has no branch length while the one before it has one: "
                       "\"0,2\" looks like a length written with a decimal comma. Please write branch lengths with a "
                       "decimal point, as in 0.2.";
    EXPECT_EQ(RefusalOfTree(ReadPlain, "((a:0,2,b:1):1,c:1,d:1);"), says);
    EXPECT_EQ(RefusalOfTree(ReadPlain, "((a:1,b:0,2):1,c:1);"), says) << "the last leaf of a group";
    EXPECT_EQ(RefusalOfTree(ReadSupport, "((a:1,b:1):[95]0,2,c:1);"), says) << "after a group";
    // Numbers as names stay names where nothing suggests a comma.
    EXPECT_EQ(RefusalOfTree(ReadPlain, "((1:0.2,2:0.3):1,3:1);"), "read");
    EXPECT_EQ(RefusalOfTree(ReadPlain, "((1,2),3);"), "read");
    // The leaf "2" has no length and comes after "a:1", but a "(" stands between them, so "1" and
    // "2" cannot be one number split by a comma.
    EXPECT_EQ(RefusalOfTree(ReadPlain, "((a:1,(2,b:1)),c:1);"), "read");
    // "x2" is not made of digits, so it is taken as a name without a length.
    EXPECT_EQ(RefusalOfTree(ReadPlain, "((a:1,x2),c:1);"), "read");
}

TEST(ReadNHTree, AControlCharacterIsNamedWhereItStands) {
    using namespace std::string_literals;
    // The doubled backslash puts the four visible characters \x00 in the message, not a zero byte.
    const std::string says = "Error in input tree: The name \"b\\x00x\" in the tree holds a control character (code 0), "
                             "which no tree program reads as part of a name. Please remove it from the file.";
    // The s suffix is needed: a string built from a plain literal would end at the zero byte, and
    // the reader would get only "((a:1,b".
    EXPECT_EQ(RefusalOfTree(ReadPlain, "((a:1,b\0x:1):1,c:1,d:1);\n"s), says);
    EXPECT_EQ(RefusalOfTree(ReadSupport, "((a:1,b\0x:1):[9]1,c:1,d:1);"s), says);
    // The name is reported together with its quotes, so only this part of the message is compared.
    EXPECT_NE(RefusalOfTree(ReadPlain, "((a:1,'b\0x':1):1,c:1);"s).find("\"'b\\x00x'\" in the tree holds"),
              std::string::npos)
        << "quotes do not hide it";
    EXPECT_EQ(RefusalOfTree(ReadPlain, "((a:1,b:1):1,c\x7f:1);"),
              "Error in input tree: The name \"c\\x7F\" in the tree holds a control character (code 127), which no "
              "tree program reads as part of a name. Please remove it from the file.");
    EXPECT_EQ(RefusalOfTree(ReadPlain, "((a:1,\tb:1)\r\n:1,c:1);"), "read") << "tabs and line breaks are blanks";
    const std::string utf16 = "Error in input tree: the text is UTF-16, two bytes to a character; please save the "
                              "tree file as plain (ASCII or UTF-8) text.";
    // The byte order mark FF FE means low byte first, so the zero follows each character; with FE
    // FF in the next case it comes before.
    EXPECT_EQ(RefusalOfTree(ReadPlain, "\xFF\xFE(\0a\0,\0b\0)\0;\0"s), utf16);
    EXPECT_EQ(RefusalOfTree(ReadPlain, "\xFE\xFF\0(\0a\0,\0b\0)\0;"s), utf16);
    // Without a mark, the zero in each second byte is what gives the encoding away. The text must
    // be recognised before the control character check, which would otherwise blame a name.
    EXPECT_EQ(RefusalOfTree(ReadSupport, "(\0(\0a\0,\0b\0)\0,\0c\0)\0;\0"s), utf16) << "without its mark";
    const std::string utf32 = "Error in input tree: the text is UTF-32, four bytes to a character; please save the "
                              "tree file as plain (ASCII or UTF-8) text.";
    // The mark here is FF FE 00 00. Testing for the two-byte UTF-16 mark first would give the
    // wrong answer, so the longer mark has to be looked for before it.
    EXPECT_EQ(RefusalOfTree(ReadPlain, "\xFF\xFE\0\0(\0\0\0a\0\0\0,\0\0\0b\0\0\0)\0\0\0;\0\0\0"s), utf32)
        << "not UTF-16, whose mark begins the same";
    EXPECT_EQ(RefusalOfTree(ReadPlain, "\0\0\0(\0\0\0a\0\0\0,\0\0\0b\0\0\0)\0\0\0;"s), utf32) << "big-endian, without a mark";
}

TEST(ReadNHTree, RootsOnOutgroup) {
    std::unique_ptr<MyNode> root;
    std::string error;
    // The flag and the last argument ask for the tree to be rooted at the node that holds the leaf
    // "c". The former root stays in the tree as a child of that node.
    ASSERT_TRUE(ReadNHTree("((a:1,b:2):3,(c:4,d:5):6);", root, true, error, "c"));
    // The former root keeps one child, (a,b), and takes over the length of (c,d).
    EXPECT_EQ(Write(*root), "(c:4.00000,d:5.00000,((a:1.00000,b:2.00000):3.00000):6.00000);");
    // Rooting does not renumber: the leaves took 0 to 3, the old root 4, (a,b) 5 and (c,d) 6.
    EXPECT_EQ(root->Index, 6) << "the former (c,d) node";
    EXPECT_EQ(root->Parent, nullptr);

    // The outgroup is put first among the root's children even when it was written second, as d is
    // here.
    ASSERT_TRUE(ReadNHTree("((a,b),(c,d));", root, true, error, "d"));
    EXPECT_EQ(testing::Topology(*root), "(d,((a,b)),c);");

    // An outgroup the tree does not hold is refused, and the tree from the read before must still
    // be in place.
    MyNode* before = root.get();
    EXPECT_REFUSAL(ReadNHTree("((a,b),(c,d));", root, true, error, "zz"));
    EXPECT_EQ(root.get(), before);
}

TEST(ReRoot, ParentChainAndSupportsMove) {
    auto root = Read("((a:1,b:2):3,(c:4,d:5):6,e:7);");
    MyNode& target = *root->Children[0];  // (a,b)
    target.BootstrapVal = 90;
    // Raw pointers are kept because the call moves ownership: the unique_ptr ends up holding the
    // target, and the old root becomes one of its children.
    MyNode* oldRoot = root.get();
    MyNode* node = &target;
    // The node argument is changed as well and points to the old root afterwards. The branch
    // between the two nodes keeps its length 3 and support 90, but both now belong to the old
    // root, the lower end of that branch after the turn.
    ReRootAtNode(root, node);
    EXPECT_EQ(root.get(), &target);
    EXPECT_EQ(node, oldRoot);
    EXPECT_EQ(oldRoot->BootstrapVal, 90) << "support moves with its branch";
    EXPECT_EQ(Write(*root), "(a:1.00000,b:2.00000,((c:4.00000,d:5.00000):6.00000,e:7.00000):3.00000);");
    EXPECT_EQ(oldRoot->Parent, &target);
}

TEST(ReRoot, DeepPathIsTurnedWithoutRecursion) {
    // Caterpillar of 50,000 tips: ((((t0,t1),t2),t3)...).
    std::string text(49'999, '(');
    text += "t0";
    for (int i = 1; i < 50'000; ++i)
        text += ",t" + std::to_string(i) + ":1)";
    text += ";";
    auto root = Read(text);
    // Finds the inner node that has t0 as a child. It becomes the root, so each link on the path
    // up to the old root has to be reversed.
    MyNode* deepest = root->FindNodeParent("t0");
    ASSERT_NE(deepest, nullptr);
    ReverseParentChain(root, *deepest);
    EXPECT_EQ(root.get(), deepest);
    std::string written;
    TreeToNHTopology(*root, written);
    // The new root keeps t0 and t1 and gains its former parent as last child, whose first
    // remaining child is t2. These ten characters show the turn without spelling out the whole
    // tree.
    EXPECT_EQ(written.substr(0, 10), "(t0,t1,(t2");
}

TEST(ReadNHTreeWithSupport, ReadsSupportsAndPreparesTheText) {
    std::string text = "((a:1.5,b:2.25):[95]0.5,c:1);";
    std::unique_ptr<MyNode> root;
    std::string error;
    ASSERT_TRUE(ReadNHTreeWithSupport(text, root, false, error, ""));
    // The reader changes the caller's string: the outer parentheses and the semicolon are gone
    // afterwards. Reading again needs a fresh copy.
    EXPECT_EQ(text, "(a:1.5,b:2.25):[95]0.5,c:1");
    const MyNode& inner = *root->Children[0];
    EXPECT_EQ(inner.BootstrapVal, 95);
    EXPECT_EQ(inner.BranchLen, 0.5);
    EXPECT_EQ(inner.Caption, "");
    EXPECT_EQ(inner.Children[1]->BranchLen, 2.25);
    EXPECT_EQ(root->Children[1]->BranchLen, 1);

    // Supports become whole numbers, with halves going to the even neighbour: 94.5 gives 94 and
    // 95.5 gives 96. A group without a bracket has support 0.
    const struct {
        const char* text;
        double support;
    } rounding[] = {{"((a,b):[94.5]1,c);", 94}, {"((a,b):[95.5]1,c);", 96}, {"((a,b),c);", 0}};
    for (const auto& c : rounding) {
        std::string t = c.text;
        ASSERT_TRUE(ReadNHTreeWithSupport(t, root, false, error, ""));
        EXPECT_EQ(root->Children[0]->BootstrapVal, c.support) << c.text;
    }

    std::string unbalanced = "((a,b):[9]1,c;";
    EXPECT_FALSE(ReadNHTreeWithSupport(unbalanced, root, false, error, ""));
    // Here the message ends at the full stop, while ReadNHTree appends the tree text to it.
    EXPECT_EQ(error, "Error in input tree: Left and right parentheses do not match.");
    // The support reader insists on the final semicolon; ReadNHTree reads "(a,b)" without one.
    std::string noSemicolon = "(a,b)";
    EXPECT_REFUSAL(ReadNHTreeWithSupport(noSemicolon, root, false, error, ""));
    // A ":" without its length is refused as a plain tree refuses it, a support before it or not.
    for (const char* lengthLeftOut : {"((a,b):,c);", "((a,b):[95],c);"}) {
        std::string text = lengthLeftOut;
        const CaughtError caught = test::Raised([&] { ReadNHTreeWithSupport(text, root, false, error, ""); });
        EXPECT_EQ(caught.description, "Error in input tree: a \":\" is not followed by a branch length.") << lengthLeftOut;
    }
}

TEST(ReadNHTreeForDisplay, InnerNodesHaveNoParentLink) {
    std::string text = "((a:1,b:1):[12.5]0.5,c:1);";
    std::unique_ptr<MyNode> root;
    std::string error;
    ASSERT_TRUE(ReadNHTreeForDisplay(text, root, error, ""));
    // Only leaves get their parent link from this reader, so nothing can climb from an inner node
    // of such a tree to the root.
    EXPECT_EQ(root->Children[0]->Parent, nullptr);
    EXPECT_EQ(root->Children[0]->BootstrapVal, 12);
    EXPECT_EQ(root->Children[1]->Parent, root.get());
    // A dated tree's label stays as written, for the tree window to show.
    EXPECT_EQ(root->Children[0]->Caption, "12.5");
    // The literal is split because a hex escape takes as many hex digits as follow: "\xB1"
    // directly before "1.50" would run on into the 1. The two bytes are the plus-minus sign in
    // UTF-8.
    std::string dated = "((a:1,b:1):[1990.20\xC2\xB1" "1.50]0.5,c:1);";
    ASSERT_TRUE(ReadNHTreeForDisplay(dated, root, error, ""));
    EXPECT_EQ(root->Children[0]->Caption, "1990.20\xC2\xB1" "1.50");
}

// The second argument is the position of the first "[" in the text, 3 here and 2 in the later
// cases. Each comment byte in the caller's text becomes a blank, so its length and positions hold,
// while the returned copy has no blanks at all.
TEST(StripTreeComments, BlanksCommentsInPlaceAndReturnsCompactText) {
    std::string text = "(a [x],b[y]) ;";
    EXPECT_EQ(StripTreeComments(text, 3), "(a,b);");
    EXPECT_EQ(text, "(a    ,b   ) ;");
    // The first "]" closes the comment, so "[a[b]" goes and "c]" stays behind as text.
    std::string nested = "(a[a[b]c],b);";
    EXPECT_EQ(StripTreeComments(nested, 2), "(ac],b);") << "brackets do not nest";
    std::string open = "(a[x,b);";
    EXPECT_REFUSAL(StripTreeComments(open, 2));
}

// Whether text holds a tree looks past comments and quoted names, which may
// hold any character, as the reader does.
TEST(HoldsNewickTree, AParenthesisBeforeTheTreesSemicolonOutsideCommentsAndQuotes) {
    // The first semicolon outside comments and quotes decides: "text; ((A,B),C);" fails because no
    // parenthesis comes before it, and "((A,B),C)" fails for want of a semicolon.
    const struct {
        const char* text;
        bool holds;
    } cases[] = {
        {"((A,B),C);", true},
        {"[written by treemaker; version 2]\n((A,B),C);", true},
        {"[x] ('a;b',c);", true},
        {"('it''s; here',c);", true},
        {"no tree here;", false},
        {"text; ((A,B),C);", false},
        {"((A,B),C)", false},
        {"[((A,B),C);]", false},
        {"'((A,B),C);'", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(HoldsNewickTree(c.text), c.holds) << c.text;
    // An unclosed comment or quote is refused and not answered with false, although a whole tree
    // seems to follow in the first text.
    EXPECT_REFUSAL(HoldsNewickTree("[a comment that never ends ((A,B),C);"));
    EXPECT_REFUSAL(HoldsNewickTree("('a quote that never ends,C);"));
}

// A caterpillar of `tips` tips, each with a length, inner lengths too.
std::string Caterpillar(int tips) {
    // Each tip after the first closes one group, so tips - 1 are opened here. Three tips give
    // "((t0:1,t1:1):1,t2:1):1;", where the root has a length as well.
    std::string text(static_cast<std::size_t>(tips - 1), '(');
    text += "t0:1";
    for (int i = 1; i < tips; ++i) text += ",t" + std::to_string(i) + ":1):1";
    return text + ";";
}

// A long tree text asks whether to stop once for every 64 KiB of it, and a
// Stop ends the read with the cancel error; a tree of ordinary size never asks.
TEST(ReadNHTree, ALongTextPollsTheStopForEvery64KiB) {
    for (const int tips : {1'000, 20'000, 60'000}) {
        SCOPED_TRACE(tips);
        const std::string text = Caterpillar(tips);
        test::ScriptedHost ui;
        test::UseHost use(ui);
        auto root = Read(text);
        ASSERT_NE(root, nullptr);
        // Shifting by 16 divides by 65,536. The three texts have 10,886, 248,886 and 768,886
        // bytes, which makes 0, 3 and 11 polls; one more is allowed for.
        const int expected = static_cast<int>(text.size() >> 16);
        EXPECT_GE(ui.cancelPolls, expected) << text.size() << " bytes";
        EXPECT_LE(ui.cancelPolls, expected + 1) << text.size() << " bytes";
    }
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // With 0 the host answers the very first poll with a stop.
    ui.requestCancelAfter(0);
    std::unique_ptr<MyNode> root;
    std::string error;
    const CaughtError stopped = test::Raised([&] { ReadNHTree(Caterpillar(60'000), root, false, error, ""); });
    EXPECT_EQ(stopped.number, errnum::DialogCancelled);
    EXPECT_EQ(root, nullptr);
}

// The preparation of a long tree file before the parse polls the same Stop,
// once for every 64 KiB of each pass at least, and a Stop ends it there: the
// file's check that it holds a tree, and its text made one line of Newick, of
// Newick (a comment before the tree) and of NEXUS (a TRANSLATE list) alike.
TEST(CompactTreeText, ALongTreeFilePollsTheStopBeforeItsParseAndAStopEndsIt) {
    const std::string tree = Caterpillar(60'000);
    test::TempFolder folder;
    for (const std::string& text : {"[written by x; (version 2)]\n" + tree + "\n",
                                    "#NEXUS\nBEGIN TREES;\n TRANSLATE 1 t0, 2 t1;\n TREE long = " + tree + "\nEND;\n"}) {
        SCOPED_TRACE(text.substr(0, 20));
        test::WriteWholeFile(folder / "long.tre", text);
        // A count of whole 64 KiB blocks, not of bytes, despite the name.
        const int passBytes = static_cast<int>(text.size() >> 16);
        {
            test::ScriptedHost ui;
            test::UseHost use(ui);
            EXPECT_EQ(ReadTreeFileText(folder / "long.tre"), text);
            EXPECT_GE(ui.cancelPolls, passBytes) << "the check that the file holds a tree";
            // Set back to 0 so that the polls of the file check do not count towards those of the
            // compaction.
            ui.cancelPolls = 0;
            // Equal size shows that the comment or the NEXUS frame is gone and the tree is whole.
            // The tree uses t0 and t1 themselves, not the keys 1 and 2, so the TRANSLATE list
            // changes nothing in it.
            EXPECT_EQ(CompactTreeText(text).size(), tree.size());
            EXPECT_GE(ui.cancelPolls, passBytes);
        }
        for (const std::function<void()>& prepare : std::vector<std::function<void()>>{
                 [&] { ReadTreeFileText(folder / "long.tre"); }, [&] { CompactTreeText(text); }}) {
            test::ScriptedHost ui;
            test::UseHost use(ui);
            ui.requestCancelAfter(0);
            EXPECT_EQ(test::Raised(prepare).number, errnum::DialogCancelled);
            EXPECT_EQ(ui.cancelPolls, 1) << "stopped at its first poll, 64 KiB in";
        }
    }
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // The label 90 after the group is dropped along with the comment; the length behind it stays.
    EXPECT_EQ(CompactTreeText("[short] ((a:1,b:1)90:1,c:1);"), "((a:1,b:1):1,c:1);");
    EXPECT_EQ(ui.cancelPolls, 0) << "a tree of ordinary size never asks";
}

TEST(ReadNHTree, RandomBytesGiveAnAnswerOrAnError) {
    // A fixed seed gives the same texts on each run, so a failing round can be repeated.
    std::mt19937 rng(5);
    using namespace std::string_literals;
    const std::string alphabet = "(),:;[]' ab1.e-\r\n\t\x00\xff"s;
    for (int round = 0; round < 3000; ++round) {
        std::string text(rng() % 60, ' ');
        // Odd rounds take raw bytes; even rounds draw from the alphabet of Newick characters,
        // which gets further into the parser. The s suffix on that alphabet keeps its zero byte
        // and the 0xff after it.
        for (char& c : text)
            c = round % 2 ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
        std::unique_ptr<MyNode> root;
        std::string error;
        const auto failed = CatchRunError([&] {
            // The random text itself need not match what Write gives, so the test compares the
            // first writing with the writing after another read.
            if (ReadNHTree(text, root, false, error, ""))
                EXPECT_EQ(Write(*Read(Write(*root))), Write(*root));
            else
                EXPECT_EQ(error.rfind("Error in input tree: Left and right parentheses do not match.", 0), 0u);
        });
        // A raised error must be the kind used for bad input; another number would mean the parser
        // failed in some other way.
        if (failed) { EXPECT_EQ(failed->number, errnum::InvalidCall) << text; }
    }
}

}  // namespace
}  // namespace korvi::tree
