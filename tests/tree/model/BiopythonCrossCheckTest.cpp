// Trees written here are read by Biopython's Bio.Phylo with the same clades
// and branch lengths, and trees written by Biopython are read here with the
// same clades.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "support/Installed.h"
#include "support/TempFolder.h"
#include "tree/model/NarySupport.h"
#include "tree/model/TreeTestUtil.h"

namespace korvi::tree {
namespace {

using Clades = std::multimap<std::string, double>;

// Clades of every non-root node: sorted tip names joined by ",", with the length.
Clades CladesOf(const MyNode& root) {
    Clades out;
    std::vector<std::pair<const MyNode*, std::vector<std::string>>> below;
    std::vector<const MyNode*> order{&root};
    // Walked by index because order grows inside the loop, which could invalidate iterators.
    // Parents end up before their children.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (const auto& child : order[i]->Children)
            order.push_back(child.get());
    std::map<const MyNode*, std::vector<std::string>> names;
    // Going backwards reaches children before their parent, so their name lists are complete when
    // the parent gathers them. No recursion is needed, however deep the tree is.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const MyNode* node = *it;
        std::vector<std::string>& mine = names[node];
        if (node->Children.empty())
            mine.push_back(node->Caption);
        for (const auto& child : node->Children) {
            auto& theirs = names[child.get()];
            mine.insert(mine.end(), theirs.begin(), theirs.end());
        }
        // The root holds every tip and has no branch above it, so its clade would say nothing
        // about the tree.
        if (node == &root)
            continue;
        // Sorting makes the key independent of the order of children: (B,A) and (A,B) both give
        // "A,B". The list in names may stay unsorted.
        std::vector<std::string> sorted = mine;
        std::sort(sorted.begin(), sorted.end());
        std::string key;
        for (const auto& name : sorted)
            key += (key.empty() ? "" : ",") + name;
        out.emplace(key, node->BranchLen);
    }
    return out;
}

std::vector<Clades> ReadClades(const std::filesystem::path& path) {
    std::vector<Clades> trees;
    std::ifstream in(path);
    // A line "#" opens a new tree, and each other line is a length, a tab and the sorted tip
    // names, such as "0.5", tab, "A,B". A "#" must come before the first clade, because back() on
    // an empty vector is undefined.
    for (std::string line; std::getline(in, line);) {
        if (line == "#") {
            trees.emplace_back();
            continue;
        }
        const std::size_t tab = line.find('\t');
        trees.back().emplace(line.substr(tab + 1), std::stod(line.substr(0, tab)));
    }
    return trees;
}

void ExpectSameClades(const Clades& expected, const Clades& actual, const std::string& what) {
    // The sizes are compared first, since the loop moves both iterators together and tests only
    // the end of expected. A failing ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    // Both maps are ordered by clade name, so equal trees line up entry by entry whatever order
    // their nodes were visited in.
    auto a = actual.begin();
    for (auto e = expected.begin(); e != expected.end(); ++e, ++a) {
        ASSERT_EQ(e->first, a->first) << what;
        // Lengths pass through decimal text on the way, so they are compared within 1e-5 and not
        // exactly.
        EXPECT_NEAR(e->second, a->second, 1e-5) << what << " clade " << e->first;
    }
}

// A random tree of n tips by stepwise addition onto random branches, with
// an occasional three-way node and lengths of full double precision.
std::unique_ptr<MyNode> RandomTree(int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> length(0.0, 2.0);
    auto root = std::make_unique<MyNode>();
    // Plain pointers to every node but the root, each standing for the branch above it. They stay
    // valid when ownership moves, because the nodes themselves remain where they are on the heap.
    std::vector<MyNode*> nodes;
    auto tip = [&](int i) {
        auto leaf = std::make_unique<MyNode>();
        leaf->Tip = true;
        // Names vary on purpose: tip 4 is the bare number "4", tip 5 is "t5_x" and tip 6 is "t6".
        // Numbers as names and underscores are thus tried in both directions.
        leaf->Caption = i % 4 == 0 ? std::to_string(i) : "t" + std::to_string(i) + (i % 5 ? "" : "_x");
        leaf->BranchLen = length(rng);
        return leaf;
    };
    nodes.push_back(&root->AppendChild(tip(0)));
    nodes.push_back(&root->AppendChild(tip(1)));
    for (int i = 2; i < n; ++i) {
        // The root is not in nodes, so the chosen node has a parent.
        MyNode* target = nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(rng)];
        MyNode* parent = target->Parent;
        // Only a parent with exactly two children may take a third, so no node gets more than
        // three. Otherwise, and in about nine of ten such cases, the branch is split below.
        if (!parent->Tip && parent->Children.size() == 2 && rng() % 10 == 0) {
            nodes.push_back(&parent->AppendChild(tip(i)));  // a three-way node
            continue;
        }
        // A reference to the owning pointer inside the parent, so the new inner node takes the
        // same place among the children. The parent's list must not grow while it is held.
        auto& slot = *std::find_if(parent->Children.begin(), parent->Children.end(),
                                   [&](const auto& c) { return c.get() == target; });
        auto inner = std::make_unique<MyNode>();
        inner->BranchLen = length(rng);
        // Set by hand, because the node is put straight into the slot and not added through
        // AppendChild.
        inner->Parent = parent;
        // The target is taken out before the slot is overwritten; assigning first would destroy it
        // with everything below it.
        std::unique_ptr<MyNode> moved = std::move(slot);
        // Remembered now, since inner is empty once it has been moved into the slot.
        MyNode* innerNode = inner.get();
        slot = std::move(inner);
        innerNode->AppendChild(std::move(moved));
        // The new inner node joins the list too, so later tips can be attached to the branch above
        // it.
        nodes.push_back(innerNode);
        nodes.push_back(&innerNode->AppendChild(tip(i)));
    }
    return root;
}

TEST(BiopythonCrossCheck, TreesTravelBothWays) {
    const test::TempFolder folder;
    const std::filesystem::path dir = folder.path();
    // A fixed seed gives the same trees on each run with the same standard library, so a failure
    // can be repeated.
    std::mt19937 rng(20261212);
    std::vector<Clades> expected;
    {
        // The enclosing block closes the stream, so the file is completely written before the
        // script opens it.
        std::ofstream ours(dir / "ours.nwk", std::ios::binary);
        for (int t = 0; t < 200; ++t) {
            auto root = RandomTree(std::uniform_int_distribution<int>(4, 200)(rng), rng);
            ours << testing::Write(*root) << "\n";
            expected.push_back(CladesOf(*root));
        }
    }
    // The script gets ours.nwk to read and three files to write: the clades it found there, trees
    // of Biopython's own and the clades of those trees.
    const std::string command = "/usr/bin/python3 '" KORVI_SOURCE_DIR "/tests/tree/newick_splits.py' '" +
                                (dir / "ours.nwk").string() + "' '" + (dir / "ours.splits").string() + "' '" +
                                (dir / "bio.nwk").string() + "' '" + (dir / "bio.splits").string() + "' 50 7";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const auto ours = ReadClades(dir / "ours.splits");
    // Both sides must have the same number of trees before the loop uses one index for both.
    ASSERT_EQ(ours.size(), expected.size());
    for (std::size_t t = 0; t < ours.size(); ++t)
        ExpectSameClades(expected[t], ours[t], "our tree " + std::to_string(t));

    const auto bio = ReadClades(dir / "bio.splits");
    std::ifstream in(dir / "bio.nwk");
    std::size_t t = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        // Checked before bio[t] is used, so a surplus tree in bio.nwk fails here instead of
        // reading past the end. Blank lines are not counted, which keeps t in step with the
        // clades.
        ASSERT_LT(t, bio.size());
        ExpectSameClades(bio[t], CladesOf(*testing::Read(line)), "Biopython tree " + std::to_string(t));
        ++t;
    }
    // Catches the opposite case, where fewer trees were read than the script listed.
    EXPECT_EQ(t, bio.size());
}

// Tree files as other programs write them, read by the tree window's road
// (comments dropped, a NEXUS TREES block translated) and by Bio.Phylo, with
// the same clades and lengths: comments that hold ";", "(", "," and ":",
// a TRANSLATE list written free-format or with an empty entry, a comment
// holding "=" before a tree's "=", keywords inside titles, comments and
// quoted tree names, and the tree PHYLIP's examples ship.
TEST(BiopythonCrossCheck, TreeFilesWrittenElsewhereReadAsBioPhyloReadsThem) {
    ASSERT_TRUE(test::Installed("/usr/share/doc/phylip/examples/treefile", "phylip"));
    const test::TempFolder folder;
    const std::filesystem::path dir = folder.path();
    // The tips are numbers that the TRANSLATE list turns into names, so 1 has to come out as
    // Alpha. The text also closes the TREES block, which the strings built from it leave open.
    const std::string tree = "((1:0.1,2:0.2):0.05,(3:0.3,4:0.4):0.06,5:0.5);\nEND;\n";
    const auto translate = [&](const std::string& list) {
        return "#NEXUS\nBEGIN TREES;\n    TRANSLATE " + list + ";\n    TREE one = " + tree;
    };
    const std::pair<const char*, std::string> written[] = {
        {"comments.nwk", "[written by hand; (x, y:3)]\n((Alpha:1.5,Beta[wild form; also (x, y:3)]:2.25):0.5,"
                         "Gamma:3[end, really;]);\n"},
        {"translate.nex", "#NEXUS\nBEGIN TREES;\n  TRANSLATE\n    1 Alpha,\n    2 Beta\n    ,\n    3 Gamma,\n    4\n"
                          "    Delta\n  ;\n  TREE one = [&U] ((1:1.5,2:2.25):0.5,(3:1,4:0.75):0.25);\nEND;\n"},
        {"clean.nex", translate("1 Alpha, 2 Beta, 3 Gamma, 4 Delta, 5 Epsilon")},
        {"double-comma.nex", translate("1 Alpha,, 2 Beta, 3 Gamma, 4 Delta, 5 Epsilon")},
        {"trailing-comma.nex", translate("1 Alpha, 2 Beta, 3 Gamma, 4 Delta, 5 Epsilon, ")},
        {"comment-equals.nex", "#NEXUS\nBEGIN TREES;\n    TREE best [support: bootstrap=100 replicates] = "
                               "((Alpha:0.1,Beta:0.2):0.05,(Gamma:0.3,Delta:0.4):0.06,Epsilon:0.5);\nEND;\n"},
        {"keyword-words.nex",
         "#NEXUS\nBEGIN TAXA;\n    TITLE 'TREE t = (x,y);';\n    DIMENSIONS NTAX=5;\n"
         "    TAXLABELS Alpha Beta Gamma Delta Epsilon;\nEND;\nBEGIN TREES;\n"
         "    [TRANSLATE 1 x; TREE t = (y,z);]\n    TRANSLATE 1 Alpha, 2 Beta, 3 Gamma, 4 Delta, 5 Epsilon;\n"
         "    TREE 'TREE; = 1' = [&U] " + tree},
    };
    for (const auto& [name, text] : written)
        test::WriteWholeFile(dir / name, text);
    // The file read here, its format, and the file Bio.Phylo reads for it:
    // Bio.Phylo refuses a TRANSLATE list with an empty entry, which is read
    // here as the list without it.
    const std::string files[][3] = {
        {dir / "comments.nwk", "newick", dir / "comments.nwk"},
        {dir / "translate.nex", "nexus", dir / "translate.nex"},
        {"/usr/share/doc/phylip/examples/treefile", "newick", "/usr/share/doc/phylip/examples/treefile"},
        {dir / "clean.nex", "nexus", dir / "clean.nex"},
        {dir / "double-comma.nex", "nexus", dir / "clean.nex"},
        {dir / "trailing-comma.nex", "nexus", dir / "clean.nex"},
        {dir / "comment-equals.nex", "nexus", dir / "comment-equals.nex"},
        {dir / "keyword-words.nex", "nexus", dir / "keyword-words.nex"},
    };
    for (const auto& [file, format, oracleFile] : files) {
        SCOPED_TRACE(file);
        // The same file is used for each input. If the script fails, the assertion on its exit
        // status ends the test before old clades could be read.
        const std::string splits = (dir / "bio.splits").string();
        const std::string command = "/usr/bin/python3 '" KORVI_SOURCE_DIR "/tests/tree/file_clades.py' " + format +
                                    " '" + oracleFile + "' '" + splits + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const auto bio = ReadClades(splits);
        ASSERT_EQ(bio.size(), 1u);
        // Starts as NH for the NEXUS files as well: the format column goes only to the script, and
        // the reader here has to recognise a NEXUS file from its text.
        TreeTypeNH0Dated1MRC2 type = TreeTypeNH0Dated1MRC2::NH;
        bool noBranch = false;
        std::string source = test::ReadWholeFile(file), prepared, error;
        ASSERT_TRUE(PrepareTreeString(type, source, prepared, noBranch, error)) << error;
        // For the two lists with an empty entry, the clades expected are those of clean.nex, so
        // the extra comma must not shift or drop a name.
        ExpectSameClades(bio.front(), CladesOf(*testing::Read(prepared)), file);
    }
}

}  // namespace
}  // namespace korvi::tree
