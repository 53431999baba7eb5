// Neighbour joining against ape::nj and UPGMA against phangorn::upgma on 50
// random tie-free matrices each. R starts slowly, so every tree of this file
// goes to one R run, made the first time a test asks for the answers.

#include <gtest/gtest.h>

#include <sstream>

#include "BuildTestSupport.h"
#include "foundation/Random.h"
#include "tree/build/MyNJ.h"
#include "tree/build/mUPGMA.h"

namespace korvi::tree {
namespace {

using testing::MatrixForR;
using testing::RandomDistances;
using testing::TipNames;

constexpr int kMatrices = 50;

const char* const kScript = R"R(
suppressPackageStartupMessages({library(ape); library(phangorn)})
args <- commandArgs(TRUE)
con <- file(args[1], "r")
clades <- function(t) sort(sapply(prop.part(t), function(x) paste(sort(t$tip.label[x]), collapse = ",")))
out <- character(0)
repeat {
  kind <- readLines(con, n = 1)
  if (length(kind) == 0) break
  n <- as.integer(readLines(con, n = 1))
  m <- matrix(scan(con, nlines = n, quiet = TRUE), n, n, byrow = TRUE)
  ours <- read.tree(text = readLines(con, n = 1))
  lab <- paste0("t", 0:(n - 1))
  dimnames(m) <- list(lab, lab)
  if (kind == "nj") {
    ref <- nj(as.dist(m))
    same <- dist.topo(unroot(ours), unroot(ref)) == 0
  } else {
    ref <- upgma(as.dist(m))
    same <- identical(clades(ours), clades(ref))
  }
  diff <- max(abs(cophenetic(ours)[lab, lab] - cophenetic(ref)[lab, lab]))
  out <- c(out, sprintf("%s %d %d %.3e", kind, n, as.integer(same), diff))
}
writeLines(out, args[2])
)R";

struct Verdict {
    std::string kind;
    int n = 0;
    int sameTopology = 0;
    double maxPathDiff = 0.0;
};

const std::vector<Verdict>& RVerdicts() {
    static const std::vector<Verdict> verdicts = [] {
        std::string input;
        for (int k = 0; k < kMatrices; ++k) {
            const int n = 5 + (195 * k) / (kMatrices - 1);
            const numeric::Matrix d = RandomDistances(n, 1000u + k);
            const auto names = TipNames(n);
            // Every third tree scans in a shuffled order, which must not change a
            // tie-free tree.
            const bool shuffled = k % 3 == 2;
            Random::global().seed(k);
            // Full-precision lengths: the five decimals of the report text
            // would hide differences far above the tolerance.
            constexpr auto kExact = JoinedTree::Lengths::Exact;
            double len = 0.0;
            const auto dist = numeric::DistMatrix::FromSquare(names, d);
            const auto nj = JoinNeighbours(dist, k % n, shuffled);
            input += "nj\n" + MatrixForR(d, n) + nj.newick(names, kExact, len) + "\n";
            const auto upgma = ClusterUPGMA(dist, shuffled);
            input += "upgma\n" + MatrixForR(d, n) + upgma.newick(names, kExact, len) + "\n";
        }
        std::vector<Verdict> result;
        for (const std::string& line : testing::RunRScript(kScript, input)) {
            std::istringstream fields(line);
            Verdict v;
            fields >> v.kind >> v.n >> v.sameTopology >> v.maxPathDiff;
            result.push_back(v);
        }
        return result;
    }();
    return verdicts;
}

void ExpectAllAgree(const std::string& kind) {
    int checked = 0;
    for (const Verdict& v : RVerdicts()) {
        if (v.kind != kind) continue;
        ++checked;
        EXPECT_EQ(v.sameTopology, 1) << kind << " with " << v.n << " OTUs";
        EXPECT_LT(v.maxPathDiff, 1e-9) << kind << " with " << v.n << " OTUs";
    }
    EXPECT_EQ(checked, kMatrices);
}

TEST(NeighborJoiningCrossCheck, SameTreesAsApeNj) { ExpectAllAgree("nj"); }

TEST(UpgmaCrossCheck, SameTreesAsPhangornUpgma) { ExpectAllAgree("upgma"); }

}  // namespace
}  // namespace korvi::tree
