// Split counts and Robinson-Foulds distances checked against R's phangorn
// and ape on 100 random trees of 50 tips; one R run makes the trees and
// every reference value.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include "tree/model/Bipartitions.h"
#include "tree/model/TreeTestUtil.h"
#include "tree/build/mEvolverTree.h"

namespace korvi::tree {
namespace {

// The script gets the path for the tree file as its only argument and prints the rest to standard
// output, one record a line. A line tagged U or R is one row of a 100 by 100 distance matrix; a
// line tagged P holds the number of trees with a clade, then its tip labels, sorted and joined by
// commas. The fixed seed gives a given R setup the same trees on each run.
constexpr const char* kScript = R"R(
suppressMessages({ library(ape); library(phangorn) })
args <- commandArgs(TRUE)
set.seed(20261212)
trees <- lapply(1:100, function(i) rtree(50))
class(trees) <- "multiPhylo"
write.tree(trees, file = args[1])
rf <- function(tag, m) { m <- as.matrix(m); for (i in seq_len(nrow(m))) cat(tag, m[i, ], "\n") }
rf("U", RF.dist(trees, rooted = FALSE))
rf("R", RF.dist(trees, rooted = TRUE))
pp <- prop.part(trees)
lab <- attr(pp, "labels")
for (i in seq_along(pp)) cat("P", attr(pp, "number")[i], paste(sort(lab[pp[[i]]]), collapse = ","), "\n")
)R";

struct Reference {
    std::vector<std::string> trees;
    std::vector<std::vector<int>> unrooted;
    std::vector<std::vector<int>> rooted;
    std::map<std::string, int> clades;  // sorted tip labels -> number of trees
};

// The function-local static makes R run once in the process, on the first call, and the tests then
// share the result. If the pipe cannot be opened or R fails, nothing is raised here: the lists
// stay empty or short, and the size checks at the start of each test report it.
const Reference& RunR() {
    static const Reference reference = [] {
        Reference r;
        const test::TempFolder dir;
        // The unnamed stream is destroyed at the end of this statement, so the script is flushed
        // and closed before Rscript opens it.
        std::ofstream(dir / "check.R") << kScript;
        const std::string command = "Rscript --vanilla '" + (dir / "check.R") + "' '" + (dir / "trees.nwk") + "'";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string all;
        char buffer[4096];
        // One fgets call returns at most 4095 characters, so the pieces are joined first and split
        // into lines afterwards; a longer line would otherwise be cut in two.
        while (pipe && std::fgets(buffer, sizeof buffer, pipe))
            all += buffer;
        if (pipe)
            ::pclose(pipe);
        std::istringstream lines(all);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            // Reading integers stops at the end of the line, so a row has as many entries as R
            // printed. Rows keep R's order, which makes unrooted[a][b] the distance between trees
            // a and b, counted from 0. Lines with another tag are passed over.
            if (tag == "U" || tag == "R") {
                std::vector<int> row;
                for (int v; in >> v;)
                    row.push_back(v);
                (tag == "U" ? r.unrooted : r.rooted).push_back(row);
            } else if (tag == "P") {
                int count = 0;
                std::string labels;
                in >> count >> labels;
                r.clades[labels] = count;
            }
        }
        std::istringstream treeFile(test::ReadWholeFile(dir / "trees.nwk"));
        for (std::string line; std::getline(treeFile, line);)
            if (!line.empty())
                r.trees.push_back(line);
        return r;
    }();
    return reference;
}

std::vector<std::string> TipNames(const std::string& tree) {
    std::vector<std::string> names;
    std::int32_t count = 0;
    bool rooted = false;
    GetTreeOTUNames(tree, names, count, rooted);
    return names;
}

// The first tree fixes the taxon order for the whole collection, so r.trees must not be empty.
// Trees are numbered from 1 when added, while r.trees counts from 0.
SplitCollection Collect(const Reference& r, bool rooted) {
    SplitCollection splits(TipNames(r.trees[0]), rooted);
    for (std::size_t k = 0; k < r.trees.size(); ++k)
        splits.AddTree(*testing::Read(r.trees[k]), static_cast<std::int32_t>(k + 1));
    return splits;
}

TEST(BipartitionCrossCheck, RobinsonFouldsDistancesEqualPhangornRootedAndUnrooted) {
    const Reference& r = RunR();
    ASSERT_EQ(r.trees.size(), 100u) << "Rscript gave no trees";
    ASSERT_EQ(r.unrooted.size(), 100u);
    ASSERT_EQ(r.rooted.size(), 100u);
    for (const bool rooted : {false, true}) {
        const SplitCollection splits = Collect(r, rooted);
        const std::vector<std::int32_t> distances = splits.RFDistances();
        const auto& expected = rooted ? r.rooted : r.unrooted;
        int mismatches = 0;
        // The distances lie in one flat array, row by row: the pair (2, 5) is at 2 * 100 + 5 =
        // 205. Mismatches are summed, so a break gives one failure for each rooting and not
        // thousands.
        for (std::size_t a = 0; a < 100; ++a)
            for (std::size_t b = 0; b < 100; ++b)
                mismatches += distances[a * 100 + b] != expected[a][b];
        EXPECT_EQ(mismatches, 0) << (rooted ? "rooted" : "unrooted");
    }
}

TEST(BipartitionCrossCheck, CladeFrequenciesEqualApePropPart) {
    const Reference& r = RunR();
    ASSERT_FALSE(r.clades.empty()) << "Rscript gave no clades";
    const SplitCollection splits = Collect(r, true);
    const std::vector<std::string> names = TipNames(r.trees[0]);
    std::map<std::string, int> ours;
    for (std::int32_t id = 0; id < splits.SplitCount(); ++id) {
        std::vector<std::string> labels;
        for (std::int32_t taxon : splits.TaxaOf(id))
            labels.push_back(names[taxon]);
        // Labels are sorted before joining because the joined string is the key, and R's side
        // sorts them too; taxon order would give the same clade another key.
        std::sort(labels.begin(), labels.end());
        std::string joined;
        for (const auto& label : labels)
            joined += (joined.empty() ? "" : ",") + label;
        ours[joined] = splits.Frequency(id);
    }
    // The reference is shared and const, so the root's entry is removed from a copy.
    std::map<std::string, int> expected = r.clades;
    // prop.part also lists the root's clade of all 50 tips, held by every tree.
    const auto all = std::find_if(expected.begin(), expected.end(),
                                  [](const auto& entry) { return std::count(entry.first.begin(), entry.first.end(), ',') == 49; });
    ASSERT_NE(all, expected.end());
    EXPECT_EQ(all->second, 100);
    expected.erase(all);
    EXPECT_EQ(ours, expected);
}

TEST(BipartitionCrossCheck, SharedCountsOfTheReportAgreeWithPhangorn) {
    const Reference& r = RunR();
    ASSERT_EQ(r.trees.size(), 100u);
    std::vector<std::string> list = r.trees;
    // The list passed on has 101 entries, the last one empty, while the tree count stays 100.
    list.emplace_back();
    std::vector<double> shared;
    std::int32_t partitions = 0;
    std::string report;
    ASSERT_TRUE(GetBiPartitionDist(100, list, 1, false, shared, partitions, report)) << report;
    // An unrooted binary tree of 50 tips has 50 - 3 = 47 inner splits.
    EXPECT_EQ(partitions, 47);
    // Tree 1 is compared with the 99 others, so shared[0] belongs to tree 2. With a distance of 90
    // the expected count is (94 - 90) / 2 = 2. The integer division loses nothing, as two binary
    // trees on the same tips differ by an even number of splits.
    ASSERT_EQ(shared.size(), 99u);
    // Binary trees hold N-3 splits each, so shared = (2(N-3) - RF) / 2.
    for (std::size_t k = 1; k < 100; ++k)
        EXPECT_EQ(shared[k - 1], (2 * 47 - r.unrooted[0][k]) / 2) << "tree " << k + 1;
}

}  // namespace
}  // namespace korvi::tree
