#include <filesystem>
#include <functional>
#include <fstream>

#include <gtest/gtest.h>

#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"
#include "tree/build/mEvolverTree.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/NarySupport.h"
#include "tree/model/Phylogeny.h"
#include "tree/view/NaryLayout.h"

namespace korvi::tree {
namespace {

using Type = TreeTypeNH0Dated1MRC2;

// A file of trees in a folder of its own.
class TempFile {
public:
    explicit TempFile(const std::string& content) { test::WriteWholeFile(path(), content); }
    std::string path() const { return folder_ / "trees.tre"; }

private:
    test::TempFolder folder_;
};

const char* const kNexus =
    "#NEXUS\r\nBEGIN TREES;\r\n\tTRANSLATE\r\n\t\t1 A,\r\n\t\t2 B,\r\n\t\t3 C\r\n\t;\r\n"
    "\tTREE one = [&R] ((1:0.1,2:0.2):0.3,3:0.4);\r\n"
    "\tTREE two = [&R] ((1:0.5,3:0.6):0.7,2:0.8);\r\n"
    "\tTREE three = ((2,3),1);\r\nEND;\r\n";

TEST(PrepareTreeString, Table) {
    const struct {
        const char* source;
        const char* prepared;
        Type type;
        bool noBranch;
    } cases[] = {
        {"tree1 = ((a:1,b:1):0.5,c:1);", "((a:1,b:1):0.5,c:1);", Type::NH, false},
        {"((a,b),c);", "((a,b),c);", Type::NH, true},
        {"((a:1,b:1)0.95:0.5,c:1);", "((a:1,b:1):[95]0.5,c:1);", Type::MRC, false},
        {"((a:1,b:1)95:0.5,c:1);", "((a:1,b:1):[9500]0.5,c:1);", Type::MRC, false},
        {"((a:1,b:1)950:0.5,(c:1,d:1)1000:1);", "((a:1,b:1):[95000]0.5,(c:1,d:1):[100000]1);", Type::MRC, false},
        {"((a:1,b:1)clade1:0.5,c:1);", "((a:1,b:1):[clade1]0.5,c:1);", Type::NH, false},
        {"((a:[100]0.1,b:[100]0.1):[95]0.1,c:[100]0.1);", "((a:[100]0.1,b:[100]0.1):[95]0.1,c:[100]0.1);", Type::MRC,
         true},
        {"((a:1,b:1),(c:1,d:1)0.8:1)0.9:0.1;\r\n", "((a:1,b:1),(c:1,d:1):[80]1)0.9:0.1;", Type::MRC, false},
        {" ( (a : 1 ,\tb:1) : 0.5 ,\r\nc:1 ) ;((x,y),z);", "((a:1,b:1):0.5,c:1);", Type::NH, false},
        // A comment may hold any character; it is no part of the tree.
        {"((Alpha:1.5,Beta[wild form; also (x, y:3)]:2.25):0.5,Gamma:3);\n", "((Alpha:1.5,Beta:2.25):0.5,Gamma:3);",
         Type::NH, false},
        {"[written by hand; (a,b) first]\n((a,b),c);", "((a,b),c);", Type::NH, true},
        {"((a:1,b:1):[95]0.5[a note, then;],c:1);", "((a:1,b:1):[95]0.5,c:1);", Type::MRC, true},
        // Text before the first "(": a byte-order mark, the count line of a user-tree file.
        {"\xEF\xBB\xBF((a,b),c);", "((a,b),c);", Type::NH, true},
        {"2\n((a:1,b:1):0.5,c:1);\n((a:1,b:1):0.5,c:1);\n", "((a:1,b:1):0.5,c:1);", Type::NH, false},
        // A quoted name or label is read whole, whatever it holds; a blank in
        // it is "_", as in an unquoted name.
        {"((a,b)'x:y',c);", "((a,b)'x:y',c);", Type::NH, true},
        {"((a:1,b:1)'x:y':0.5,c:1);", "((a:1,b:1):['x:y']0.5,c:1);", Type::NH, false},
        {"(('Al[pha':1,'B)':2):1,'c; d':3);", "(('Al[pha':1,'B)':2):1,'c;_d':3);", Type::NH, false},
        {"(('Homo sapiens', 'it''s  so'),c);", "(('Homo_sapiens','it''s__so'),c);", Type::NH, true},
        // A quote in a support's comment opens no name.
        {"((a:1,b:1):[it's 95]0.5,'c d':1);", "((a:1,b:1):[it's95]0.5,'c_d':1);", Type::MRC, true},
    };
    for (const auto& c : cases) {
        Type type = Type::Dated;
        bool noBranch = false;
        std::string source = c.source, prepared, error;
        ASSERT_TRUE(PrepareTreeString(type, source, prepared, noBranch, error)) << c.source;
        EXPECT_EQ(prepared, c.prepared) << c.source;
        EXPECT_EQ(type, c.type) << c.source;
        EXPECT_EQ(noBranch, c.noBranch) << c.source;
    }
    Type type = Type::NH;
    bool noBranch = false;
    std::string source = "((a,b),c)", prepared, error;
    EXPECT_FALSE(PrepareTreeString(type, source, prepared, noBranch, error));
    EXPECT_EQ(error,
              "A valid tree should end with a \";\". Make sure that you have a valid tree in the clipboard (e.g., "
              "paste it in a word-processing document).");
    source = "no tree;";
    EXPECT_REFUSAL(PrepareTreeString(type, source, prepared, noBranch, error));
}

// Quoted names and labels reach the tree window as their files write them
// (a blank as "_"), whether the tree is drawn as a plain or a consensus tree.
TEST(PrepareTreeString, QuotedNamesAndLabelsReachTheWindowWhole) {
    const struct {
        const char* source;
        std::vector<std::string> captions;  // of the nodes, in pre-order
    } cases[] = {
        {"((A,B)'x:y',C);", {"", "x:y", "A", "B", "C"}},
        {"((A,B)xy,C);", {"", "xy", "A", "B", "C"}},
        {"(('Al[pha':1,B:2):1,C:3);", {"", "", "Al[pha", "B", "C"}},
        {"(('Homo sapiens',Pan_troglodytes),'it''s');", {"", "", "Homo_sapiens", "Pan_troglodytes", "it's"}},
    };
    for (const auto& c : cases)
        for (const bool consensus : {false, true}) {
            SCOPED_TRACE(std::string(c.source) + (consensus ? " as a consensus tree" : ""));
            Type type = Type::NH;
            bool noBranch = false;
            std::string source = c.source, prepared, error;
            ASSERT_TRUE(PrepareTreeString(type, source, prepared, noBranch, error));
            std::unique_ptr<MyNode> root;
            std::string reason;
            ASSERT_TRUE(ReadTreeForWindow(consensus ? Type::MRC : type, prepared, root, reason)) << reason;
            std::vector<std::string> captions;
            std::vector<const MyNode*> stack{root.get()};
            while (!stack.empty()) {
                const MyNode* node = stack.back();
                stack.pop_back();
                captions.push_back(node->Caption);
                for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
                    stack.push_back(child->get());
            }
            std::vector<std::string> expected = c.captions;
            if (consensus) expected[1] = "";  // a consensus tree shows supports, not labels
            EXPECT_EQ(captions, expected);
        }
}

// The ASCII text in UTF-16 with its byte-order mark.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii)
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

// The tree window's road: the text is prepared, then read as its type says.
TEST(PrepareTreeString, TheWindowsRoadRefusesWhatIsNotANumberNamingIt) {
    using namespace std::string_literals;
    const std::string utf16 = "the text is UTF-16, two bytes to a character";
    const struct {
        std::string source;
        const char* says;
    } cases[] = {
        {"((a:0x1A,b:1):1,c:1,d:1);\n", "The branch length \"0x1A\" of the leaf \"a\" is not a number."},
        {"((a:nan,b:1):1,c:1,d:1);\n", "The branch length \"nan\" of the leaf \"a\" is not a number."},
        {"((a:-inf,b:1):1,c:1,d:1);\n", "The branch length \"-inf\" of the leaf \"a\" is not a number."},
        {"((a:1.5abc,b:1):1,c:1,d:1);\n", "The branch length \"1.5abc\" of the leaf \"a\" is not a number."},
        {"((a:1,b:1)0.9:.5.5,c:1,d:1);\n", "The branch length \".5.5\" of the group holding \"a\" is not a number."},
        {"((a:0,2,b:1):1,c:1,d:1);\n", "\"0,2\" looks like a length written with a decimal comma."},
        {"((a:1,b:1)1e300:1,c:1,d:1);\n", "The node label \"1e300\" is too large for a support value."},
        {"((a:1,b:1)123456789012345:1,c:1,d:1);\n",
         "The node label \"123456789012345\" is too large for a support value."},
        {"((a:1,b:1)0.9:1,(c:1,d:1)high:1);\n", "the label \"high\" is not a number."},
        {"((a:1,b\0x:1):1,c:1,d:1);\n"s, "The name \"b\\x00x\" in the tree holds a control character (code 0)"},
        {Utf16("((a:1,b:1):1,c:1,d:1);\r\n", false), utf16.c_str()},
        {Utf16("((a:1,b:1)0.9:1,c:1,d:1);\r\n", true), utf16.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        Type type = Type::NH;
        bool noBranch = false;
        std::string source = c.source, prepared, error, reason;
        std::unique_ptr<MyNode> root;
        const CaughtError e = test::Raised([&] {
            if (PrepareTreeString(type, source, prepared, noBranch, error))
                ReadTreeForWindow(type, prepared, root, reason);
        });
        EXPECT_TRUE(e.refusal) << e.description;
        EXPECT_NE(e.description.find(c.says), std::string::npos) << e.description;
    }
    Type type = Type::NH;
    bool noBranch = false;
    std::string source = "((a:0.25,b:1)0.95:1,c:1,d:1);", prepared, error, reason;
    std::unique_ptr<MyNode> root;
    ASSERT_TRUE(PrepareTreeString(type, source, prepared, noBranch, error));
    ASSERT_TRUE(ReadTreeForWindow(type, prepared, root, reason));
    EXPECT_EQ(root->Children[0]->Children[0]->BranchLen, 0.25);
    EXPECT_EQ(root->Children[0]->BootstrapVal, 95);
}

TEST(TranslateNexusTree, TranslateCases) {
    const struct {
        std::string text;
        const char* tree;
    } cases[] = {
        {kNexus, "((A:0.1,B:0.2):0.3,C:0.4);"},
        {"#nexus\nbegin trees;\ntranslate\n0 A,\n1 B,\n2 C;\ntree t = ((0:0.1,1:0.2):0.3,2:0.4);\nend;\n",
         "((A:0.1,B:0.2):0.3,C:0.4);"},
        {"#NEXUS\nBEGIN TREES;\nTRANSLATE\n1 A,\n2 B,\n3 C;\nTREE t = ((1,2),3);\nEND;", "((A,B),C);"},
        // Twelve taxa: 12 is never taken for 1, names keep to whole tips.
        {"#NEXUS\nBEGIN TREES;\nTRANSLATE 1 t1, 2 t2, 3 t3, 4 t4, 5 t5, 6 t6, 7 t7, 8 t8, 9 t9, 10 t10, 11 t11, 12 "
         "'Homo sapiens';\nTREE t = (12:1,(1:1,11:12),(2,3,4,5,6,7,8,9,10));\nEND;",
         "(Homo_sapiens:1,(t1:1,t11:12),(t2,t3,t4,t5,t6,t7,t8,t9,t10));"},
        {"#NEXUS\nBEGIN TREES;\nUTREE * t = (a,(b,c));\nEND;", "(a,(b,c));"},
        {"#NEXUS\r\nBEGIN TREES;\r\n\tTree\tt =\t(a,(b,\r\nc));\r\nEND;", "(a,(b,c));"},
        // NEXUS is free-format: a number and its name on two lines, a stray
        // comma, entries one to a line without commas, comments anywhere.
        {"#NEXUS\nBEGIN TREES;\n  TRANSLATE\n    1 Alpha,\n    2 Beta\n    ,\n    3 Gamma,\n    4\n    Delta\n  ;\n"
         "  TREE one = ((1:1.5,2:2.25):0.5,(3:1,4:0.75):0.25);\nEND;\n",
         "((Alpha:1.5,Beta:2.25):0.5,(Gamma:1,Delta:0.75):0.25);"},
        {"#NEXUS\nBEGIN TREES;\nTRANSLATE\n1 Homo sapiens\n2 Pan troglodytes\n3\tC [the third];\n"
         "TREE t = [&R; a note] ((1,2),3);\nEND;",
         "((Homo_sapiens,Pan_troglodytes),C);"},
        // An empty entry stands for nothing: the list reads as without it.
        {"#NEXUS\nBEGIN TREES;\n    TRANSLATE 1 Alpha,, 2 Beta, 3 Gamma;\n    TREE one = ((1:0.1,2:0.2):0.05,3:0.5);\nEND;\n",
         "((Alpha:0.1,Beta:0.2):0.05,Gamma:0.5);"},
        {"#NEXUS\nBEGIN TREES;\n    TRANSLATE 1 Alpha, 2 Beta, 3 Gamma, ;\n    TREE one = ((1:0.1,2:0.2):0.05,3:0.5);\nEND;\n",
         "((Alpha:0.1,Beta:0.2):0.05,Gamma:0.5);"},
        {"#NEXUS\nBEGIN TREES;\nTRANSLATE ,1 Alpha,,\n2 Beta\n,, 3 Gamma,,;\nTREE one = ((1,2),3);\nEND;\n", "((Alpha,Beta),Gamma);"},
        // Comments and quoted words may hold any character; keywords are
        // whole words of a command.
        {"#NEXUS\nBEGIN TREES;\nTREE best [support: bootstrap=100 replicates] = ((A:0.1,B:0.2):0.05,C:0.5);\nEND;\n",
         "((A:0.1,B:0.2):0.05,C:0.5);"},
        {"#NEXUS\nBEGIN TREES;\n[TREE old = (x,y); TRANSLATE 1 z;]\nTRANSLATE 1 'it''s', 2 'B = 2;';\n"
         "TREE 'the tree; = first' = ((1,2),c);\nEND;",
         "((it_s,B_=_2_),c);"},
        {"#NEXUS\nBEGIN TAXA;\nTITLE 'TREE t = (x,y);';\nEND;\nBEGIN NOTES;\nTREE u = (p,q);\nEND;\nBEGIN TREES;\n"
         "TREE t = ((a,b),c);\nEND;",
         "((a,b),c);"},
        // A name may be a number, of another taxon even.
        {"#NEXUS\nBEGIN TREES;\nTRANSLATE 1 2, 2 1;\nTREE t = (1,2);\nEND;", "(2,1);"},
        // A quoted word is never a keyword.
        {"#NEXUS\nBEGIN TREES;\nTRANSLATE 1 C, 2 D;\n'TRANSLATE' 1 A, 2 B;\n'TREE' u = (x,y);\nTREE t = (1,2);\nEND;",
         "(C,D);"},
        // A label glued to the root's ")" is its name; END after a blank is the block's (refused below).
        {"#NEXUS\nBEGIN TREES;\nTREE t = ((a,b),c)end;\nEND;", "((a,b),c)end;"},
        // A blank in a quoted name is "_", in the TRANSLATE table and in the tree alike.
        {"#NEXUS\nBEGIN TREES;\nTRANSLATE 1 'Homo sapiens', 2 Pan_troglodytes;\nTREE t = ((1,2),'Gorilla gorilla');\nEND;",
         "((Homo_sapiens,Pan_troglodytes),'Gorilla_gorilla');"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        TranslateNexusTree(text);
        EXPECT_EQ(text, c.tree) << c.text;
    }
    for (const char* bad : {"#NEXUS\nBEGIN TREES;\nEND;", "#NEXUS\nTRANSLATE 1 A, 2 B\n", "#NEXUS\nTRANSLATE 1 A, 2;\nTREE t=(1,2);",
                            "#NEXUS\nTRANSLATE 1 A, 2,\n3 C;\nTREE t=((1,2),3);",
                            "#NEXUS\nTREE t = [&R (1,2);", "#NEXUS\nBEGIN TREES;\nTREE 'a = (1,2);\nEND;",
                            "#NEXUS\nBEGIN TREES;\nTREE t [a note = (1,2);\nEND;"}) {
        std::string text = bad;
        EXPECT_REFUSAL(TranslateNexusTree(text)) << bad;
    }
}

// Shapes outside NEXUS's rules that would read as other names are refused in
// words: no tree is drawn with a name made of several entries, a number
// left for a name or the block's END for the root's name.
TEST(TranslateNexusTree, ShapesOutsideItsRulesAreRefusedInWords) {
    const auto trees = [](const std::string& translate, const std::string& end) {
        return "#NEXUS\nbegin trees;\ntranslate " + translate + ";\ntree t1 = ((1,2),3)" + end;
    };
    const struct {
        std::string text, says;
    } cases[] = {
        {trees("1 Alpha 2 Beta 3 Gamma", ";\nend;\n"),
         "The TRANSLATE entry \"1 Alpha 2 Beta 3 Gamma\" holds more than a number and a name. Entries are parted by "
         "commas, as in \"1 Alpha, 2 Beta\"."},
        {trees("1 Alpha, 2 Beta 3 Gamma", ";\nend;\n"), "The TRANSLATE entry \"2 Beta 3 Gamma\" holds more than"},
        {trees("1 Alpha, 2 Beta, 3 Gamma", "\nend;\n"),
         "A TREE statement is not closed by \";\" before the END of its block."},
        {trees("1 Alpha, 2 Beta, 3 Gamma", " endblock;\n"), "A TREE statement is not closed by \";\""},
        {trees("1 Alpha, 2 Beta, 1 Gamma", ";\nend;\n"),
         "The TRANSLATE table gives the number \"1\" twice. Each number stands for one taxon."},
        {trees(std::string("1 Alpha, 2\0 Beta, 3 Gamma", 25), ";\nend;\n"),
         "The name \"2\\x00 Beta\" in the TRANSLATE table holds a control character (code 0)"},
        {trees("1 Alpha, 2 Be\x01ta, 3 Gamma", ";\nend;\n"), "holds a control character (code 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        const CaughtError caught = test::Raised([&] { TranslateNexusTree(text); });
        EXPECT_TRUE(caught.refusal);
        EXPECT_NE(caught.description.find(c.says), std::string::npos) << caught.description;
        EXPECT_EQ(test::Raised([&] { NexusTrees(c.text); }).description, caught.description);
    }
}

// One name for a taxon on every road of one NEXUS file: its matrix, its
// TRANSLATE table and its trees, however each writes the name (quoted with
// a blank, or with "_"), so that the trees' tips are the sequences' names.
TEST(NexusTrees, TipsAreTheNamesOfTheFilesMatrix) {
    const std::string file =
        "#NEXUS\nbegin data;\ndimensions ntax=4 nchar=4;\nmatrix\n'Homo sapiens' ACGT\nPan_troglodytes ACGA\n"
        "'Gorilla gorilla' ACCA\n'Xenopeltis_unicolor' ACCC\n;\nend;\nbegin trees;\n"
        "translate 1 'Homo sapiens', 2 'Pan troglodytes', 3 Gorilla_gorilla, 4 'Xenopeltis unicolor';\n"
        "tree numbers = (((1,2),3),4);\n"
        "tree names = ((('Homo sapiens',Pan_troglodytes),'Gorilla gorilla'),Xenopeltis_unicolor);\nend;\n";
    const std::vector<std::string> names = {"Homo_sapiens", "Pan_troglodytes", "Gorilla_gorilla", "Xenopeltis_unicolor"};
    EXPECT_EQ(seqio::ReadPAUPStr(file, "taxa.nex").sSeqName, names);
    const std::vector<std::string> trees = SplitTreeList(NexusTrees(file));
    ASSERT_EQ(trees.size(), 2u);
    for (const std::string& tree : trees) {
        std::unique_ptr<MyNode> root;
        std::string reason;
        ASSERT_TRUE(ReadNHTree(tree, root, false, reason, "")) << reason;
        std::vector<std::string> tips;
        const std::function<void(const MyNode&)> collect = [&](const MyNode& node) {
            if (node.Tip) tips.push_back(node.Caption);
            for (const auto& child : node.Children) collect(*child);
        };
        collect(*root);
        EXPECT_EQ(tips, names) << tree;
    }
}

TEST(NexusTrees, EachTreesBlockTranslatesByItsOwnTable) {
    EXPECT_EQ(NexusTrees("#NEXUS\nBEGIN TREES;\nTRANSLATE 1 A, 2 B, 3 C;\nTREE t = ((1,2),3);\nEND;\n"
                         "BEGIN TREES;\nTRANSLATE 1 X, 2 Y, 3 Z;\nTREE u = ((1,3),2);\nTREE v = [&U] (1,(2,3));\nEND;\n"),
              "((A,B),C);\n((X,Z),Y);\n(X,(Y,Z));\n");
    // Old Mac line breaks part the entries of a list without commas, and
    // commands outside any block are read as in one.
    EXPECT_EQ(NexusTrees("#NEXUS\rBEGIN TREES;\r\tTRANSLATE\r\t\t1 A\r\t\t2 B\r\t\t3 C\r\t;\r\tTREE t = ((1,2),3);\rEND;\r"),
              "((A,B),C);\n");
    EXPECT_EQ(NexusTrees("#NEXUS\nTRANSLATE 1 A, 2 B;\nTREE t = (1,2);\n"), "(A,B);\n");
    // A comment never closed may hide trees: every tree of the file is not
    // known, though the first is.
    const std::string hiding = "#NEXUS\nBEGIN TREES;\nTREE t = (a,b);\n[never closed\nTREE u = (c,d);\nEND;\n";
    EXPECT_REFUSAL(NexusTrees(hiding));
    std::string first = hiding;
    TranslateNexusTree(first);
    EXPECT_EQ(first, "(a,b);");
}

TEST(SplitTreeList, OneTreePerSemicolonOutsideCommentsAndQuotedNames) {
    EXPECT_EQ(SplitTreeList("((a,b[x; y]),c);\n[between; trees]\n('d;1',(e,f));\nno tree;"),
              (std::vector<std::string>{"((a,b[x; y]),c);", "[between; trees]('d;1',(e,f));"}));
    EXPECT_REFUSAL(SplitTreeList("((a,b),c);\n((d,e[unclosed; f);"));
}

TEST(TreeNoFrill, FilesToCleanTrees) {
    std::vector<std::string> trees;
    std::int32_t count = 0;
    bool rooted = false;
    std::string error;

    TempFile nexus(kNexus);
    ASSERT_TRUE(TreeNoFrill(nexus.path(), false, trees, count, rooted, error, false));
    EXPECT_EQ(trees, (std::vector<std::string>{"((A:0.1,B:0.2):0.3,C:0.4);", "((A:0.5,C:0.6):0.7,B:0.8);",
                                               "((B,C),A);"}))
        << "every tree of the block is kept";
    EXPECT_TRUE(rooted);

    const std::vector<std::string> three = {"((a:1,b:1)90:0.5,c:1);", "((a:1,c:1)80:0.5,b:1);", "((b:1,c:1)70:0.5,a:1);"};
    const std::vector<std::string> cleaned = {"((a:1,b:1):0.5,c:1);", "((a:1,c:1):0.5,b:1);", "((b:1,c:1):0.5,a:1);"};
    TempFile lines(three[0] + "\r\n" + three[1] + "\r\n" + three[2] + "\r\n\r\n");
    ASSERT_TRUE(TreeNoFrill(lines.path(), false, trees, count, rooted, error, false));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(trees, cleaned);
    TempFile oneLine(three[0] + three[1] + three[2]);
    ASSERT_TRUE(TreeNoFrill(oneLine.path(), false, trees, count, rooted, error, false));
    EXPECT_EQ(trees, cleaned) << "trees on one line are split at \";\" as well";

    TempFile trailing("(a,b,(c,d));\n(a,(b,c),d);\nx y\n\n");
    ASSERT_TRUE(TreeNoFrill(trailing.path(), false, trees, count, rooted, error, false));
    EXPECT_EQ(trees, (std::vector<std::string>{"(a,b,(c,d));", "(a,(b,c),d);", "xy"}));
    EXPECT_FALSE(rooted);

    TempFile topology("((a,b),c);\n");
    ASSERT_TRUE(TreeNoFrill(topology.path(), false, trees, count, rooted, error, true));
    EXPECT_EQ(trees, (std::vector<std::string>{"((a:1,b:1):1,c:1);"}));
    TempFile withLengths("((a:2,b:2):2,c:[x]2);\n");
    ASSERT_TRUE(TreeNoFrill(withLengths.path(), true, trees, count, rooted, error, true));
    EXPECT_EQ(trees, (std::vector<std::string>{"((a,b),c);"}));

    EXPECT_EQ(test::Raised([&] { TreeNoFrill("/nonexistent/file.tre", false, trees, count, rooted, error, false); })
                  .number,
              errnum::FileNotFound)
        << "a file that cannot be read is never a file without a tree";
    TempFile commentOnly("[a comment; not a tree]\n");
    EXPECT_REFUSAL(TreeNoFrill(commentOnly.path(), false, trees, count, rooted, error, false))
        << "a \";\" in a comment ends no tree";
}

// The text of every kind of tree file comes back as it is in the file; a
// file without a tree is refused in words that name it and say why.
TEST(ReadTreeFileText, TheFileAsItIsOrARefusalNamingIt) {
    for (const std::string& text : {std::string(kNexus), std::string("[written by x; version 2]\n((a,b),c);\n"),
                                   std::string("  ((a:1,b:1)95:0.5,c:1);\r\n((a,c),b);\r\n"),
                                   std::string("#NEXUS\nBEGIN TREES;\n TREE t = [(a;] ((a,b),c);\nEND;\n")}) {
        TempFile file(text);
        EXPECT_EQ(ReadTreeFileText(file.path()), text);
    }
    const struct {
        std::string text, says;
    } refused[] = {
        {" \r\n\t", " seems empty. Please try another file."},
        {"[a comment; (not a tree)]\n", " holds no tree: a tree in Newick format is a text in parentheses ended by"},
        {"no tree here;", " holds no tree"},
        {"((a,b),c)\n", " holds no tree"},
        {"#NEXUS\nBEGIN TAXA;\n DIMENSIONS NTAX=3;\nEND;\n", " cannot be read. The NEXUS text holds no TREE"},
        {"((a,b),[c;", " cannot be read. "},
        {"#NEXUS\nBEGIN TREES;\n TREE t = [never closed ((a,b),c);\nEND;\n", " cannot be read. "},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.text);
        TempFile file(c.text);
        const CaughtError caught = test::Raised([&] { ReadTreeFileText(file.path()); });
        EXPECT_TRUE(caught.refusal);
        EXPECT_EQ(caught.description.rfind("The ", 0), 0u) << caught.description;
        EXPECT_NE(caught.description.find(file.path() + c.says), std::string::npos) << caught.description;
    }
    const CaughtError device = test::Raised([] { ReadTreeFileText("/dev/zero"); });
    EXPECT_TRUE(device.refusal);
    EXPECT_NE(device.description.find("The path /dev/zero names a device"), std::string::npos) << device.description;
    EXPECT_EQ(test::Raised([] { ReadTreeFileText("/nonexistent/file.tre"); }).number, errnum::FileNotFound);
}

TEST(ReadTreeFile, WholeFileWithoutBlanksAndLabels) {
    TempFile file("((a:1, b:1)95:0.5,c:1);\r\n((a:1,c:1)80:0.5,b:1);\r\n");
    EXPECT_EQ(ReadTreeFile(file.path()), "((a:1,b:1):0.5,c:1);((a:1,c:1):0.5,b:1);");
    TempFile empty("");
    EXPECT_EQ(ReadTreeFile(empty.path()), "");
}

// A file that cannot be read is said so, naming it, never read as an empty
// file: the platform's error for a missing file, a refusal for a device.
TEST(ReadTreeFile, AFileThatCannotBeReadIsNamedNeverEmpty) {
    const CaughtError missing = test::Raised([] { ReadTreeFile("/nonexistent/file.tre"); });
    EXPECT_EQ(missing.number, errnum::FileNotFound);
    EXPECT_FALSE(missing.refusal);
    EXPECT_EQ(missing.context, "File: /nonexistent/file.tre");
    const CaughtError device = test::Raised([] { ReadTreeFile("/dev/zero"); });
    EXPECT_TRUE(device.refusal);
    EXPECT_NE(device.description.find("The path /dev/zero names a device"), std::string::npos) << device.description;
}

// Newick and NEXUS files come to the same clean Newick, whatever their
// blanks, comments (holding ";" or blanks) and TRANSLATE lists.
TEST(CompactTreeText, NewickAndNexusGiveTheSameTree) {
    const std::string tree = "((A:0.1,B:0.2):0.05,C:0.5);";
    const struct {
        const char* what;
        std::string text;
        std::string compact;
    } cases[] = {
        {"Newick", "((A:0.1, B:0.2):0.05,\r\n C:0.5);\n", tree},
        {"a comment holding \";\" before the tree", "[written by x; version 2]\n" + tree + "\n", tree},
        {"a comment with parentheses after a group", "((A:0.1,B:0.2)[a) b]:0.05,C:0.5);", tree},
        {"a support value in brackets", "((A:0.1,B:0.2):[95]0.05,C:0.5);", "((A:0.1,B:0.2):[95]0.05,C:0.5);"},
        {"NEXUS", "#NEXUS\nBEGIN TREES;\n  TREE best = [&U] " + tree + "\nEND;\n", tree},
        {"NEXUS with TRANSLATE",
         "#NEXUS\nBEGIN TREES;\n  TRANSLATE\n    1 A,\n    2 B,\n    3 C\n  ;\n  TREE best = [&U] "
         "((1:0.1,2:0.2):0.05,3:0.5);\nEND;\n",
         tree},
        {"NEXUS of two trees", "#NEXUS\nBEGIN TREES;\n TREE one = " + tree + "\n TREE two = ((A,C),B);\nEND;\n",
         tree + "((A,C),B);"},
    };
    for (const auto& c : cases) EXPECT_EQ(CompactTreeText(c.text), c.compact) << c.what;
    EXPECT_REFUSAL(CompactTreeText("[a comment that never ends " + tree));
}

}  // namespace
}  // namespace korvi::tree
