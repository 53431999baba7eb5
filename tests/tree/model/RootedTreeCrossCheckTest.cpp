// Whether a tree text is rooted, and its leaf and node counts, against ape's
// reading of the same trees: trees whose nodes have any number of children,
// where the root's own children decide, not the counts of the whole text.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/CommandOutput.h"
#include "support/Installed.h"
#include "support/TempFolder.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::tree {
namespace {

const std::vector<std::string> kTrees = {
    "((a,b),c);",
    "(a,b,c);",
    "((a,b),c,(d,e));",
    "((a,b,c),d);",
    "((a,b,c),(d,e));",
    "((a,b,c),(d,e,f,g));",
    "(a,b,c,d);",
    "((a,b),(c,d),(e,f,g));",
    "((a,b,c,d),e,(f,g));",
    "(((a,b,c),d),(e,(f,g,h,i)));",
    "((a:1,b:2,c:3):0.5,d:1);",
    "((a:1,b:2)[x,y]:1,c:1,d:1);",
};

TEST(RootedTreeText, AgreesWithApeOnManyWayNodes) {
    ASSERT_TRUE(test::InstalledR({"ape"}));
    const test::TempFolder dir;
    {
        std::ofstream trees(dir / "trees.nwk");
        // ape takes no comments; the bracketed one is checked without its comment.
        for (std::string t : kTrees) {
            if (const auto open = t.find('['); open != std::string::npos) t.erase(open, t.find(']') - open + 1);
            trees << t << "\n";
        }
        std::ofstream(dir / "check.R") << "suppressMessages(library(ape))\n"
                                          "for (line in readLines(commandArgs(TRUE)[1])) {\n"
                                          "  p <- read.tree(text = line)\n"
                                          "  cat(is.rooted(p), Ntip(p), Ntip(p) + Nnode(p), '\\n')\n"
                                          "}\n";
    }
    std::istringstream ape(
        test::CommandOutput("Rscript --vanilla '" + (dir / "check.R") + "' '" + (dir / "trees.nwk") + "'"));
    for (const std::string& tree : kTrees) {
        std::string rootedWord;
        std::int32_t apeLeaves = 0, apeNodes = 0;
        ASSERT_TRUE(ape >> rootedWord >> apeLeaves >> apeNodes) << "ape gave no line for " << tree;
        const bool apeRooted = rootedWord == "TRUE";

        EXPECT_EQ(IsRootedTree(tree), apeRooted) << tree;
        std::int32_t nodes = 0, leaves = 0;
        bool rooted = !apeRooted;
        ASSERT_TRUE(GetTreeShapeCounts(tree, nodes, leaves, rooted)) << tree;
        EXPECT_EQ(rooted, apeRooted) << tree;
        EXPECT_EQ(leaves, apeLeaves) << tree;
        EXPECT_EQ(nodes, apeNodes) << tree;
        rooted = false;
        EXPECT_EQ(CountTreeOTUs(tree, rooted), apeLeaves) << tree;
        EXPECT_EQ(rooted, apeRooted) << tree;
    }
}

}  // namespace
}  // namespace korvi::tree
