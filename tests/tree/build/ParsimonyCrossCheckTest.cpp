// Parsimony against R phangorn and PHYLIP dnapars on simulated alignments:
// tree lengths and steps per site of given trees (ambiguity codes and
// polytomies included), CI and RI over the informative sites, the best
// length the search finds, and the step table of user trees.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "BuildTestSupport.h"
#include "foundation/Random.h"
#include "support/TempFolder.h"
#include "tree/build/DNAParsDLL.h"
#include "tree/build/FitchParsimony.h"
#include "tree/build/MPBlocks.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::tree {
namespace {

// names[i] and rows[i] belong to the same sequence, and the position i is what leaves and
// placeholders refer to later. length is the number of sites given in the header line.
struct Alignment {
    std::vector<std::string> names, rows;
    std::int32_t length = 0;
};

// Reads "n L", then n lines "name sequence", from `lines` at `at`.
Alignment ReadAlignment(const std::vector<std::string>& lines, std::size_t& at) {
    Alignment a;
    // The caller's position moves on by 1 + n lines, so it then points at whatever the script
    // wrote after the alignment. A truncated output makes lines.at throw instead of yielding a
    // short alignment.
    std::istringstream head(lines.at(at++));
    int n = 0;
    head >> n >> a.length;
    for (int i = 0; i < n; ++i) {
        // The split is at white space, so neither a name nor a sequence may contain a blank.
        std::istringstream row(lines.at(at++));
        std::string name, seq;
        row >> name >> seq;
        a.names.push_back(name);
        a.rows.push_back(seq);
    }
    return a;
}

// The views point into a.rows, so the alignment has to stay alive and unchanged for as long as
// they are used.
std::vector<std::string_view> Views(const Alignment& a) { return {a.rows.begin(), a.rows.end()}; }

// Parses the text and then ties the leaves to the data: a walk with its own stack sets the Index
// of each leaf to the row whose name equals the Caption exactly. ScoreTree needs this step because
// tree order and row order differ in general. Inner nodes keep the Index they had, and the caller
// owns the returned tree.
std::unique_ptr<MyNode> TreeOver(const std::string& newick, const Alignment& a) {
    std::unique_ptr<MyNode> root;
    std::string error;
    EXPECT_TRUE(ParseNHTreeText(newick, root, error)) << error;
    std::vector<MyNode*> stack{root.get()};
    while (!stack.empty()) {
        MyNode* node = stack.back();
        stack.pop_back();
        for (auto& c : node->Children) stack.push_back(c.get());
        if (node->Children.empty())
            node->Index = static_cast<std::int32_t>(std::find(a.names.begin(), a.names.end(), node->Caption) -
                                                     a.names.begin());
    }
    return root;
}

// Simulated alignments of 5 to 25 taxa on random trees, some characters made
// ambiguous, some trees with a polytomy; phangorn's Fitch length and site steps.
const char* const kFitchScript = R"(
suppressMessages(library(phangorn))
set.seed(20261212)
out <- file(commandArgs(TRUE)[2], "w")
for (k in 1:50) {
  n <- sample(5:25, 1); L <- sample(20:150, 1)
  tr <- rtree(n, tip.label = paste0("t", 0:(n - 1)))
  x <- as.character(simSeq(tr, l = L, rate = runif(1, 0.3, 2)))
  amb <- matrix(runif(n * L) < 0.04, n)
  x[amb] <- sample(c("n", "r", "y", "-", "k", "b"), sum(amb), replace = TRUE)
  if (k %% 3 == 0) { tr$edge.length[tr$edge[, 2] > n][1] <- 0; tr <- di2multi(tr) }
  pd <- phyDat(x, type = "DNA")
  site <- parsimony(tr, pd, method = "fitch", site = "site")[attr(pd, "index")]
  writeLines(paste(n, L), out)
  writeLines(paste(rownames(x), apply(x, 1, paste, collapse = "")), out)
  writeLines(write.tree(tr), out)
  writeLines(as.character(parsimony(tr, pd, method = "fitch")), out)
  writeLines(paste(site, collapse = " "), out)
}
close(out)
)";

// Lines are used up in the order the script writes them: alignment, tree, total length, steps per
// site. Changing one side without the other shifts all later cases. Case k here is k + 1 in the
// script's loop.
TEST(ParsimonyCrossCheck, LengthsAndSiteStepsOfGivenTreesMatchPhangorn) {
    const std::vector<std::string> lines = testing::RunRScript(kFitchScript, "");
    std::size_t at = 0;
    for (int k = 0; k < 50; ++k) {
        const Alignment a = ReadAlignment(lines, at);
        const std::string newick = lines.at(at++);
        const long expected = std::stol(lines.at(at++));
        std::istringstream siteLine(lines.at(at++));
        const FitchSites data(Views(a), a.length);
        const auto tree = TreeOver(newick, a);
        // ScoreTree returns the total and fills this array with the steps of each site, so it
        // needs one element per site.
        std::vector<std::int32_t> sites(static_cast<std::size_t>(a.length), 0);
        EXPECT_EQ(ScoreTree(data, *tree, sites.data()), expected) << "case " << k << " " << newick;
        for (std::int32_t j = 0; j < a.length; ++j) {
            // If the line holds too few numbers, the failed read leaves -1, which no step count
            // can equal, so the comparison fails.
            int want = -1;
            siteLine >> want;
            ASSERT_EQ(sites[static_cast<std::size_t>(j)], want) << "case " << k << " site " << j;
        }
    }
}

// CI and RI of phangorn over the informative sites only.
const char* const kIndexScript = R"(
suppressMessages(library(phangorn))
set.seed(7)
out <- file(commandArgs(TRUE)[2], "w")
for (k in 1:20) {
  n <- sample(4:20, 1); L <- sample(30:200, 1)
  tr <- rtree(n, tip.label = paste0("t", 0:(n - 1)))
  x <- toupper(as.character(simSeq(tr, l = L, rate = runif(1, 0.3, 2))))
  x[x == "T"] <- "U"
  informative <- apply(x, 2, function(col) sum(table(col) >= 2) >= 2)
  if (!any(informative)) next
  pd <- phyDat(x[, informative, drop = FALSE], type = "USER", levels = c("A", "C", "G", "U"))
  writeLines(paste(n, L), out)
  writeLines(paste(rownames(x), apply(x, 1, paste, collapse = "")), out)
  writeLines(write.tree(tr), out)
  writeLines(sprintf("%.12f %.12f %d", CI(tr, pd), RI(tr, pd), sum(informative)), out)
}
close(out)
)";

// phangorn receives the informative columns alone, while ComputeSiteIndices receives the whole
// alignment and has to pick them out itself. Agreement of the indices and of the count therefore
// checks that selection too.
TEST(ParsimonyCrossCheck, ConsistencyAndRetentionIndicesMatchPhangorn) {
    const std::vector<std::string> lines = testing::RunRScript(kIndexScript, "");
    std::size_t at = 0;
    int cases = 0;
    // The script writes nothing for a simulation without informative sites, so the number of cases
    // is not fixed and the loop runs to the end of the lines.
    while (at < lines.size()) {
        const Alignment a = ReadAlignment(lines, at);
        const auto tree = TreeOver(lines.at(at++), a);
        std::istringstream want(lines.at(at++));
        double ci = 0, ri = 0;
        int informative = 0;
        want >> ci >> ri >> informative;
        const FitchSites data(Views(a), a.length);
        std::vector<std::int32_t> sites(static_cast<std::size_t>(a.length), 0);
        // The total is not needed here; the call is made for the steps per site, which
        // ComputeSiteIndices takes as input.
        ScoreTree(data, *tree, sites.data());
        double CI = 0, RI = 0, RC = 0;
        std::int32_t counted = 0;
        const auto n = static_cast<std::int32_t>(a.rows.size());
        ComputeSiteIndices(MakeSiteMatrix(a.rows, n, a.length), n, a.length, sites, CI, RI, RC, counted);
        EXPECT_NEAR(CI, ci, 1e-10);
        EXPECT_NEAR(RI, ri, 1e-10);
        EXPECT_NEAR(RC, ci * ri, 1e-10);
        EXPECT_EQ(counted, informative);
        ++cases;
    }
    // Without a lower bound, an empty script output would pass with no comparison made.
    EXPECT_GE(cases, 15);
}

// ---- the search and user trees against dnapars --------------------------------

std::string PhylipInfile(const Alignment& a) {
    std::string text = " " + std::to_string(a.rows.size()) + " " + std::to_string(a.length) + "\n";
    // PHYLIP takes the first ten characters of a row as the name, so t12 is followed by seven
    // blanks. Names must not exceed ten characters, or the unsigned subtraction wraps to a huge
    // count.
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        text += a.names[i] + std::string(10 - a.names[i].size(), ' ') + a.rows[i] + "\n";
    return text;
}

// dnapars with its defaults (or user trees from intree); its outfile.
std::string RunDnapars(const Alignment& a, const std::string& userTrees = "") {
    // dnapars finds infile and intree in its working directory and leaves outfile there, so each
    // run gets a folder of its own.
    test::TempFolder folder;
    test::WriteWholeFile(folder / "infile", PhylipInfile(a));
    std::string answers;
    if (!userTrees.empty()) {
        test::WriteWholeFile(folder / "intree", userTrees);
        answers += "U\n";
    }
    // The answers are read in the order of the prompts: U switches to user trees, Y accepts the
    // menu, and a seed may follow. With two trees no seed is asked for and that line stays unread.
    answers += "Y\n";
    if (!userTrees.empty()) answers += "13\n";  // the seed of its test of more than two trees
    test::WriteWholeFile(folder / "answers", answers);
    testing::RunIn(folder.path(), "/usr/lib/phylip/bin/dnapars < answers > /dev/null");
    return test::ReadWholeFile(folder / "outfile");
}

// If the phrase is missing, the expectation prints the outfile and std::stod then throws on the
// empty match, so no made-up length reaches the comparison.
double DnaparsBestLength(const std::string& outfile) {
    std::smatch m;
    const std::regex total("requires a total of\\s+([0-9.]+)");
    EXPECT_TRUE(std::regex_search(outfile, m, total)) << outfile;
    return std::stod(m[1]);
}

struct Placeholders {
    std::vector<std::string> names;
    std::string nameBlock;
};

Placeholders PlaceholderNames(std::size_t n) {
    Placeholders p;
    for (std::size_t i = 0; i < n; ++i) p.names.push_back("xzxz" + std::to_string(i));
    p.nameBlock = MakeNameBlock(p.names, static_cast<std::int32_t>(n), 20);
    return p;
}

// 30 alignments of 20 to 60 taxa, on trees of realistic branch lengths and,
// every other one, of long branches (many changes per site, hard to search);
// phangorn's ratchet length beside each.
const char* const kSearchScript = R"(
suppressMessages(library(phangorn))
set.seed(99)
out <- file(commandArgs(TRUE)[2], "w")
for (k in 1:30) {
  n <- sample(20:60, 1); L <- sample(100:400, 1)
  tips <- paste0("t", 0:(n - 1))
  tr <- if (k %% 2) rtree(n, tip.label = tips) else rtree(n, tip.label = tips, br = runif, min = 0.01, max = 0.3)
  x <- toupper(as.character(simSeq(tr, l = L, rate = if (k %% 2) runif(1, 0.5, 1.5) else 1)))
  pd <- phyDat(x, type = "DNA")
  best <- pratchet(pd, maxit = 100, minit = 20, k = 10, trace = 0)
  writeLines(paste(n, L), out)
  writeLines(paste(rownames(x), apply(x, 1, paste, collapse = "")), out)
  writeLines(as.character(parsimony(best, pd)), out)
}
close(out)
)";

TEST(ParsimonyCrossCheck, SearchIsNeverLongerThanDnaparsOrTheRatchet) {
    const std::vector<std::string> lines = testing::RunRScript(kSearchScript, "");
    // The generator is shared by the whole process, so it is seeded here to make the search
    // repeatable.
    Random::global().seed(5);
    std::size_t at = 0;
    for (int k = 0; k < 30; ++k) {
        const Alignment a = ReadAlignment(lines, at);
        const double ratchet = std::stod(lines.at(at++));
        const double dnapars = DnaparsBestLength(RunDnapars(a));
        const auto n = static_cast<std::int32_t>(a.rows.size());
        const Placeholders p = PlaceholderNames(a.rows.size());
        std::string block = MakeSeqBlock(a.rows, n, a.length);
        std::vector<std::int32_t> sites(static_cast<std::size_t>(a.length));
        double length = 0;
        std::int32_t trees = 0, chars = 0;
        ASSERT_EQ(DNAParsDLLWithProgress(0, 1, 1, 3, block, p.nameBlock, n, a.length, 0, "", {}, {}, {}, {}, 1, sites,
                                         length, trees, chars, 0),
                  0);
        // Both rival lengths come from heuristic searches and need not be minimal, so a shorter
        // tree passes and a longer one fails.
        EXPECT_LE(length, dnapars) << "case " << k;
        EXPECT_LE(length, ratchet) << "case " << k;
        EXPECT_GE(trees, 1);
        // Step counts are whole numbers that a double holds exactly, so the sum over sites can be
        // compared without a tolerance.
        double sum = 0;
        for (const std::int32_t s : sites) sum += s;
        EXPECT_EQ(sum, length);
    }
}

// dnapars's table of user trees: tree, steps, difference from the best and
// its standard deviation (the best tree's row says "best").
struct UserTreeRow {
    // Counts from 1 in the order of the tree file, so the matching array element is tree - 1.
    int tree;
    double steps, diff, sd;
};

std::vector<UserTreeRow> DnaparsUserTable(const std::string& outfile) {
    std::vector<UserTreeRow> rows;
    // The best tree's row has an arrow where other rows have two more numbers, so it needs a
    // pattern of its own. Its difference and deviation are stored as 0. Lines that fit neither
    // pattern are skipped.
    const std::regex best("^\\s+(\\d+)\\s+([0-9.]+)\\s+<-+ best");
    const std::regex other("^\\s+(\\d+)\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)");
    std::istringstream lines(outfile);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, best))
            rows.push_back({std::stoi(m[1]), std::stod(m[2]), 0, 0});
        else if (std::regex_search(line, m, other))
            rows.push_back({std::stoi(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return rows;
}

// Odd k writes two trees and even k writes four, which gives dnapars both of its tests. The trees
// are drawn independently of the one that produced the data, and they carry no branch lengths.
const char* const kUserTreeScript = R"(
suppressMessages(library(phangorn))
set.seed(31)
out <- file(commandArgs(TRUE)[2], "w")
for (k in 1:6) {
  n <- sample(6:15, 1); L <- sample(60:300, 1)
  tr <- rtree(n, tip.label = paste0("t", 0:(n - 1)))
  x <- toupper(as.character(simSeq(tr, l = L)))
  m <- if (k %% 2) 2 else 4
  writeLines(paste(n, L), out)
  writeLines(paste(rownames(x), apply(x, 1, paste, collapse = "")), out)
  writeLines(as.character(m), out)
  for (t in 1:m) { u <- rtree(n, tip.label = paste0("t", 0:(n - 1))); u$edge.length <- NULL; writeLines(write.tree(u), out) }
}
close(out)
)";

TEST(ParsimonyCrossCheck, UserTreeStepsAndDifferencesMatchDnapars) {
    const std::vector<std::string> lines = testing::RunRScript(kUserTreeScript, "");
    std::size_t at = 0;
    for (int k = 0; k < 6; ++k) {
        const Alignment a = ReadAlignment(lines, at);
        const int m = std::stoi(lines.at(at++));
        std::string trees;
        for (int t = 0; t < m; ++t) trees += lines.at(at++) + "\n";
        const std::vector<UserTreeRow> table = DnaparsUserTable(RunDnapars(a, std::to_string(m) + "\n" + trees));
        ASSERT_EQ(table.size(), static_cast<std::size_t>(m));

        const auto n = static_cast<std::int32_t>(a.rows.size());
        test::TempFolder folder;
        // The library knows the rows by placeholder, so the trees are rewritten for it while
        // dnapars gets the plain names. The word boundaries keep t1 from matching inside t10, and
        // xzxz1 contains nothing that a later name could match.
        std::string placeheld = trees;
        for (std::int32_t i = 0; i < n; ++i)  // the rows come in the simulation's order, not by name
            placeheld = std::regex_replace(placeheld, std::regex("\\b" + a.names[static_cast<std::size_t>(i)] + "\\b"),
                                           "xzxz" + std::to_string(i));
        test::WriteWholeFile(folder / "trees", std::to_string(m) + "\n" + placeheld);
        const Placeholders p = PlaceholderNames(a.rows.size());
        std::string block = MakeSeqBlock(a.rows, n, a.length);
        std::vector<double> se(m), z(m), diff(m), steps(m);
        std::vector<std::int32_t> sites(static_cast<std::size_t>(a.length));
        double length = 0;
        std::int32_t count = 0, chars = 0;
        // The 1 after the sequence length, with a file path behind it, asks for the given trees to
        // be scored; the search above passes 0 and an empty path. The four arrays need one element
        // per tree.
        ASSERT_EQ(DNAParsDLLWithProgress(0, 1, 0, 1, block, p.nameBlock, n, a.length, 1, folder / "trees", se, z, diff,
                                         steps, 1, sites, length, count, chars, 0),
                  0);
        ASSERT_EQ(count, m);
        for (const UserTreeRow& row : table) {
            const std::size_t t = static_cast<std::size_t>(row.tree - 1);
            EXPECT_EQ(steps[t], row.steps) << "case " << k << " tree " << row.tree;
            EXPECT_EQ(diff[t], row.diff) << "case " << k << " tree " << row.tree;
            // With more than two trees dnapars prints a probability in this column instead of a
            // standard deviation, so the values compare for m = 2 alone. The tolerance is half a
            // unit of the fourth decimal.
            if (m == 2) {
                EXPECT_NEAR(se[t], row.sd, 5e-5) << "case " << k << " tree " << row.tree;
            }
        }
        // For user trees the returned length is that of the shortest one.
        EXPECT_EQ(length, *std::min_element(steps.begin(), steps.end()));
    }
}

}  // namespace
}  // namespace korvi::tree
