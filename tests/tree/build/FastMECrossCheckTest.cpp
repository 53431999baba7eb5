// Cross-check of the minimum-evolution trees against R's ape (fastme.bal and
// fastme.ols). R starts slowly, so every matrix and every tree of ours goes
// into one file and one Rscript run answers for all of them.

#include <gtest/gtest.h>

#include <sstream>

#include "tree/build/BuildTestSupport.h"
#include "tree/build/FastMETestTrees.h"
#include "tree/build/mktree2.h"

using namespace korvi::tree;
using namespace korvi::tree::testing;

namespace {

// One matrix with our two trees and R's answers. The split distances start at -1, which no
// comparison returns, so a case without an answer cannot pass for an equal topology.
struct Case {
    int n = 0;
    bool additive = false;
    std::vector<double> packed;
    std::string oursBal, oursOls;        // BME + balanced NNI, GME + OLS NNI
    double oursBalLen = 0, oursOlsLen = 0;
    double apeBalLen = 0, apeOlsLen = 0;  // ape's trees, lengths under the same criteria
    int topoBal = -1, topoOls = -1;       // split distance between our tree and ape's
};

std::string Build(const Case& c, int start, int eval, double& len)
{
    // The library writes into buffers that the caller has sized, here 80 characters for each taxon
    // and 100 more.
    std::string msg(2048, ' '), tree(static_cast<std::size_t>(80) * c.n + 100, ' ');
    const std::int32_t ok =
        fastmeMainDll(NameList(c.n), c.packed.data(), c.n, start, "", 0, 1, eval, msg, tree, len);
    EXPECT_NE(ok, 0) << msg;
    // The tree ends at a NUL and blanks follow it; these must not reach the input lines for R.
    return tree.substr(0, tree.find('\0'));
}

// Reads four lines for each matrix: the taxon count, our balanced tree, our OLS tree and the
// distances. The distances fill the lower triangle row by row, the order in which Packed writes
// them, and the row names must equal those of NameList for dist.topo to match the tips. One line
// of answers goes out for each matrix, in input order.
const char* kScript = R"R(
suppressMessages(library(ape))
args <- commandArgs(TRUE)
lines <- readLines(args[1])
out <- character(0)
i <- 1
while (i <= length(lines)) {
  n <- as.integer(lines[i])
  ours.bal <- read.tree(text = lines[i + 1])
  ours.ols <- read.tree(text = lines[i + 2])
  v <- as.numeric(strsplit(lines[i + 3], " ")[[1]])
  i <- i + 4
  m <- matrix(0, n, n)
  k <- 1
  for (r in 2:n) for (s in 1:(r - 1)) { m[r, s] <- v[k]; m[s, r] <- v[k]; k <- k + 1 }
  rownames(m) <- colnames(m) <- paste0("xzxz", 0:(n - 1))
  d <- as.dist(m)
  bal <- fastme.bal(d, nni = TRUE, spr = FALSE, tbr = FALSE)
  ols <- fastme.ols(d, nni = TRUE)
  out <- c(out, sprintf("%.15g %.15g %d %d", sum(bal$edge.length), sum(ols$edge.length),
                        as.integer(dist.topo(ours.bal, bal)), as.integer(dist.topo(ours.ols, ols))))
}
writeLines(out, args[2])
)R";

// The suite's set-up runs once, before its first test, and leaves the answered cases in static
// members that both tests only read.
class FastMECrossCheck : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One generator feeds all matrices in turn, so a case added or resized changes the ones
        // after it.
        std::mt19937_64 rng(7331);
        for (int i = 0; i < 30; ++i) {
            Case c;
            c.n = 10 + i * 10;
            c.additive = true;
            c.packed = WithNoise(Packed(PathLengths(RandomTree(c.n, rng)), c.n), 0.05, rng);
            cases_.push_back(std::move(c));
        }
        for (int i = 0; i < 30; ++i) {
            Case c;
            c.n = 10 + i * 5;
            c.packed = RandomMatrix(c.n, rng);
            cases_.push_back(std::move(c));
        }
        for (Case& c : cases_) {
            // Start and criterion are paired as in ape's two functions: balanced insertion with
            // balanced lengths, then OLS insertion with OLS lengths.
            c.oursBal = Build(c, 2, 1, c.oursBalLen);
            c.oursOls = Build(c, 1, 0, c.oursOlsLen);
        }

        std::ostringstream input;
        // Seventeen significant digits bring a double back unchanged; with the default six, R
        // would solve slightly different matrices.
        input.precision(17);
        for (const Case& c : cases_) {
            input << c.n << '\n' << c.oursBal << '\n' << c.oursOls << '\n';
            for (std::size_t k = 0; k < c.packed.size(); ++k)
                input << (k ? " " : "") << c.packed[k];
            input << '\n';
        }
        const std::vector<std::string> lines = RunRScript(kScript, input.str());
        answered_ = lines.size() == cases_.size();
        for (std::size_t i = 0; i < lines.size() && i < cases_.size(); ++i) {
            Case& c = cases_[i];
            // The fields are read in the order of the script's sprintf.
            std::istringstream(lines[i]) >> c.apeBalLen >> c.apeOlsLen >> c.topoBal >> c.topoOls;
        }
    }

    static inline std::vector<Case> cases_;
    static inline bool answered_ = false;
};

TEST_F(FastMECrossCheck, NoisyAdditiveMatricesGiveApesTrees)
{
    // Without this stop, unanswered cases would be compared with lengths of 0 and split distances
    // of -1.
    ASSERT_TRUE(answered_) << "Rscript with ape (r-cran-ape) must answer for every matrix";
    for (const Case& c : cases_) {
        if (!c.additive)
            continue;
        EXPECT_EQ(c.topoBal, 0) << "balanced, n = " << c.n;
        EXPECT_EQ(c.topoOls, 0) << "OLS, n = " << c.n;
        EXPECT_NEAR(c.oursBalLen, c.apeBalLen, 1e-6) << "balanced, n = " << c.n;
        EXPECT_NEAR(c.oursOlsLen, c.apeOlsLen, 1e-6) << "OLS, n = " << c.n;
    }
}

// On distances that fit no tree, two searches may end in different topologies, so only the lengths
// are compared and the split distance is just printed. The relative margin allows for rounding: a
// tree of length 10 may exceed ape's by 1e-8.
TEST_F(FastMECrossCheck, RandomMatricesGiveTreesNoLongerThanApes)
{
    ASSERT_TRUE(answered_) << "Rscript with ape (r-cran-ape) must answer for every matrix";
    for (const Case& c : cases_) {
        if (c.additive)
            continue;
        EXPECT_LE(c.oursBalLen, c.apeBalLen * (1 + 1e-9)) << "balanced, n = " << c.n << ", topo " << c.topoBal;
        EXPECT_LE(c.oursOlsLen, c.apeOlsLen * (1 + 1e-9)) << "OLS, n = " << c.n << ", topo " << c.topoOls;
    }
}

}  // namespace
