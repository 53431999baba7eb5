// Trees from sequences against R's ape in one R run: one neighbour-joining
// tree per distance model that ape also computes, the bootstrap support of
// neighbour-joining clades beside ape::boot.phylo, and the majority-rule
// consensus of the replicate trees beside ape::consensus.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BuildTestSupport.h"
#include "foundation/LineBreak.h"
#include "support/ScriptedHost.h"
#include "tree/build/seq/ConsensusRuns.h"
#include "tree/build/seq/SeqDistRuns.h"

namespace korvi::tree {
namespace {

// Sequences evolved down a random tree: every branch changes each site with
// a probability drawn per branch, transitions twice as often as
// transversions, from an A/G-rich root.
OTUSeqSet SimulatedAlignment(int n, int L, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::string bases = "AGCU";  // transitions pair A-G and C-U
    std::string root(static_cast<std::size_t>(L), 'A');
    for (char& c : root) {
        const double u = unit(engine);
        c = u < 0.35 ? 'A' : u < 0.65 ? 'G' : u < 0.85 ? 'C' : 'U';
    }
    const auto mutate = [&](std::string seq, double rate) {
        for (char& c : seq) {
            if (unit(engine) >= rate) continue;
            const auto b = bases.find(c);
            const double u = unit(engine);
            c = u < 0.5 ? bases[b ^ 1] : bases[(b + 2 + (u < 0.75 ? 0 : 1)) % 4];
        }
        return seq;
    };
    OTUSeqSet set;
    // Split the taxa in two until each group holds one, mutating down each branch.
    std::vector<std::pair<std::vector<int>, std::string>> work{{{}, root}};
    for (int i = 0; i < n; ++i) work[0].first.push_back(i);
    std::vector<std::string> seqs(static_cast<std::size_t>(n));
    while (!work.empty()) {
        auto [taxa, seq] = work.back();
        work.pop_back();
        if (taxa.size() == 1) {
            seqs[taxa[0]] = mutate(seq, 0.01 + 0.05 * unit(engine));
            continue;
        }
        const std::size_t cut = 1 + engine() % (taxa.size() - 1);
        work.push_back({{taxa.begin(), taxa.begin() + cut}, mutate(seq, 0.01 + 0.04 * unit(engine))});
        work.push_back({{taxa.begin() + cut, taxa.end()}, mutate(seq, 0.01 + 0.04 * unit(engine))});
    }
    set.SeqBytes = seqs;
    set.sOTUName = testing::TipNames(n);
    set.lNumOTU = n;
    set.lSeqLen = L;
    return set;
}

std::string Fasta(const OTUSeqSet& set) {
    std::string text;
    for (int i = 0; i < set.lNumOTU; ++i) {
        std::string seq = set.SeqBytes[i];
        for (char& c : seq)
            if (c == 'U') c = 'T';
        text += ">" + set.sOTUName[i] + "\n" + seq + "\n";
    }
    return text;
}

TreeMethodOpt NJ() { return testing::Method(DistTreeMethod::NJ); }

// The lines of `report` after the line that equals `title`, up to an empty line.
std::vector<std::string> LinesAfter(const std::string& report, const std::string& title) {
    std::vector<std::string> lines;
    std::istringstream in(report);
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inside && line.empty()) break;
        if (inside) lines.push_back(line);
        if (line == title) inside = true;
    }
    return lines;
}

// The replicate trees close the report, one per line.
std::vector<std::string> ReplicateTrees(const std::string& report) {
    std::vector<std::string> trees;
    std::istringstream in(report.substr(report.rfind("\nStd")));
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() == '(') trees.push_back(line);
    return trees;
}

const char* const kSeqTreeOracleScript = R"R(
suppressMessages(library(ape))
args <- commandArgs(TRUE)
input <- readLines(args[1])
out <- file(args[2], "w")
x <- read.dna(textConnection(input[seq_len(which(input == "#trees") - 1)]), format = "fasta")
rest <- input[-seq_len(which(input == "#trees"))]
models <- c("raw", "JC69", "K80", "F84", "TN93", "paralin")
for (k in seq_along(models)) {
    ours <- read.tree(text = rest[k])
    theirs <- nj(dist.dna(x, model = models[k]))
    a <- cophenetic(ours); b <- cophenetic(theirs)[rownames(a), colnames(a)]
    writeLines(sprintf("%s %g %.3g", models[k], dist.topo(unroot(ours), unroot(theirs)), max(abs(a - b))), out)
}
# Clade support of the full-data tree, from our replicates and from ape's.
ourTrees <- read.tree(text = rest[-(1:(length(models) + 1))])
class(ourTrees) <- "multiPhylo"
full <- nj(dist.dna(x, model = "TN93"))
set.seed(17)
theirs <- boot.phylo(full, x, function(xx) nj(dist.dna(xx, model = "TN93")), B = 200, quiet = TRUE)
ours <- prop.clades(full, ourTrees)
writeLines(sprintf("support %d %d", ours, theirs), out)
# Majority-rule clades, all trees rooted at t0: the clades of our consensus
# held by more than half of our replicates, against ape's consensus of them.
rt <- function(t) root(t, "t0", resolve.root = TRUE)
cladeSet <- function(tree) {
    parts <- prop.part(tree)
    labs <- attr(parts, "labels")
    s <- sapply(parts, function(p) paste(sort(labs[p]), collapse = ","))
    sizes <- sapply(parts, length)
    sort(unname(s[sizes > 1 & sizes < length(labs) - 1 & !grepl("\\bt0\\b", s)]))
}
treeClades <- lapply(ourTrees, function(t) cladeSet(rt(t)))
ourClades <- cladeSet(rt(read.tree(text = rest[length(models) + 1])))
share <- sapply(ourClades, function(c) mean(sapply(treeClades, function(tc) c %in% tc)))
apeMajority <- cladeSet(rt(consensus(lapply(ourTrees, rt), p = 0.5, rooted = TRUE)))
writeLines(sprintf("consensus %s", identical(ourClades[share > 0.5], apeMajority)), out)
writeLines(sprintf("clades %d", length(apeMajority)), out)
close(out)
)R";

TEST(SeqTreeCrossCheck, TreesSupportAndConsensusAgreeWithApe) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const OTUSeqSet data = SimulatedAlignment(30, 600, 2026);

    std::string input = Fasta(data) + "#trees\n";
    const std::vector<DistModelOpt> models{testing::Model(0, "P"), testing::Model(2, "JC69"), testing::Model(3, "K80"),
                                           testing::Model(5, "F84"), testing::Model(6, "TN93"), testing::Model(9, "Lake94")};
    for (const auto& model : models) {
        std::string out, error, tree;
        ASSERT_TRUE(DistTreeFromSeq(NJ(), model, {}, data, DistInputKind::Nucleotide, nullptr, true, out, error, tree,
                                    nullptr))
            << error;
        input += tree + "\n";
    }

    ResampleOpt resample;
    resample.iBoot1Jack2 = 1;
    resample.lNumSet = 200;
    std::string report, error;
    Random random(99);
    ASSERT_TRUE(ResampledSeqToConsensus(NJ(), resample, testing::Model(6, "TN93"), data, {}, DistInputKind::Nucleotide, report,
                                        error, nullptr, nullptr, random))
        << error;
    const auto consensus = LinesAfter(report, "Consensus tree");
    ASSERT_EQ(consensus.size(), 1u);
    const auto replicates = ReplicateTrees(report);
    ASSERT_EQ(replicates.size(), 200u);
    input += consensus[0] + "\n";
    for (const auto& tree : replicates) input += tree + "\n";

    const auto lines = testing::RunRScript(kSeqTreeOracleScript, input);
    ASSERT_GE(lines.size(), models.size() + 2);
    for (std::size_t k = 0; k < models.size(); ++k) {
        std::istringstream row(lines[k]);
        std::string name;
        double topology = -1, lengths = -1;
        row >> name >> topology >> lengths;
        EXPECT_EQ(topology, 0) << lines[k];
        // Branch lengths carry five decimals. F84 and TN93 take their base
        // frequencies from each pair, ape's from the whole alignment.
        const bool pairFrequencies = name == "F84" || name == "TN93";
        EXPECT_LT(lengths, pairFrequencies ? 5e-3 : 5e-5) << lines[k];
    }
    int clades = 0;
    for (const auto& line : lines) {
        int ours = 0, theirs = 0;
        if (std::sscanf(line.c_str(), "support %d %d", &ours, &theirs) != 2) continue;
        ++clades;
        EXPECT_LE(std::abs(ours - theirs) / 2.0, 10.0) << line;  // of 200 replicates, in percent
    }
    EXPECT_EQ(clades, 27);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "consensus TRUE"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "clades 26"), lines.end());  // one clade below 50 % left out
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].treeType, 2);
}

}  // namespace
}  // namespace korvi::tree
