// The binary-character and correlated-evolution likelihoods against R's
// phytools (fitMk at fixed rates and its own maximum-likelihood fits) on
// characters simulated along a random tree, with the chi-square tail, J0 and
// the minimisers' test functions against base R: one R run for all. The
// two-rate fits on real data (purine/pyrimidine woodmouse sites, phytools'
// bony fish) against a pruning written in R and R's own maxima.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ParsedTree.h"
#include "analysis/comparative/BinaryTreeEvaluation.h"
#include "analysis/comparative/DiscreteAssociation.h"
#include "analysis/comparative/Likelihood.h"
#include "analysis/comparative/Minimisers.h"
#include "analysis/comparative/TreePruning.h"
#include "analysis/comparative/clsAmoebaF.h"
#include "analysis/comparative/clsBrent.h"
#include "analysis/comparative/mDiscrete.h"
#include "foundation/Random.h"
#include "numeric/StatDistr.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "support/Installed.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::analysis::comparative {
namespace {

// A random rooted binary tree built by joining random pairs of subtrees.
struct SimTree {
    // A tip has no children, an inner node has two. The length belongs to the branch above the
    // node, so the one drawn for the root is not used.
    struct Node {
        std::vector<int> children;
        double length = 0.0;
        std::string name;
    };
    // The tips take the first places in the order of their names, and a joined node is added after
    // both of its children. simulate and tipCount rest on this order.
    std::vector<Node> nodes;
    int root = -1;

    // Draws two subtrees at a time and puts their parent back into the pool, so the pool shrinks
    // by one each round: 4 tips go through pool sizes 4, 3, 2 and 1 and gain three inner nodes. At
    // least one tip is needed, since front() must have an element to return.
    SimTree(int tips, Random& random) {
        std::vector<int> open;
        for (int i = 0; i < tips; ++i) {
            nodes.push_back({{}, 0.05 + 0.4 * random.uniform(), "t" + std::to_string(i + 1)});
            open.push_back(i);
        }
        while (open.size() > 1) {
            const auto a = static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(open.size()) - 1));
            const int first = open[a];
            // Taken out before the second draw, so a subtree cannot be joined to itself. The
            // loop's condition leaves at least one other for that draw.
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(a));
            const auto b = static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(open.size()) - 1));
            const int second = open[b];
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(b));
            nodes.push_back({{first, second}, 0.05 + 0.3 * random.uniform(), ""});
            open.push_back(static_cast<int>(nodes.size()) - 1);
        }
        root = open.front();
    }

    // Writes the subtree depth first by calling itself for both children. It adds no semicolon,
    // since it also writes the inner parts; the caller appends one to the whole tree.
    std::string newick(int node) const {
        const Node& n = nodes[static_cast<std::size_t>(node)];
        std::ostringstream out;
        // Seventeen significant digits carry a double through text unchanged, so R works on the
        // same branch lengths as the fits.
        out.precision(17);
        if (n.children.empty())
            out << n.name;
        else
            out << "(" << newick(n.children[0]) << "," << newick(n.children[1]) << ")";
        if (node != root) out << ":" << n.length;
        return out.str();
    }

    // Joint states of the tips (in tip order) under the 4 x 4 rate matrix.
    std::vector<int> simulate(const std::array<double, 16>& q, int rootState, Random& random) const {
        std::vector<int> state(nodes.size(), -1);
        // The root's state is given, and descend draws all the others from it. The return then
        // cuts off the inner nodes, as only the tips of a tree can be observed.
        state[static_cast<std::size_t>(root)] = rootState;
        descend(root, q, state, random);
        return {state.begin(), state.begin() + static_cast<std::ptrdiff_t>(tipCount())};
    }
    // A tree of n tips joined in pairs has 2n - 1 nodes, so 59 nodes give 30 tips.
    std::size_t tipCount() const { return (nodes.size() + 1) / 2; }

private:
    // Works from parent to child: state[node] must be set before the call, because each child's
    // state is drawn from the row of its parent's state.
    void descend(int node, const std::array<double, 16>& q, std::vector<int>& state, Random& random) const {
        for (int child : nodes[static_cast<std::size_t>(node)].children) {
            const Transition<4> p = ExpRateMatrix4(q, nodes[static_cast<std::size_t>(child)].length);
            double u = random.uniform();
            // Takes the probabilities of the row off u until u falls within one. With the row 0.7,
            // 0.2, 0.1, 0 and u = 0.75, taking off 0.7 leaves 0.05, which is below 0.2, so the
            // child gets state 1. The limit s < 3 gives the last state when rounding leaves a
            // remainder.
            int s = 0;
            const int from = state[static_cast<std::size_t>(node)];
            while (s < 3 && u >= p[static_cast<std::size_t>(from * 4 + s)]) u -= p[static_cast<std::size_t>(from * 4 + s++)];
            state[static_cast<std::size_t>(child)] = s;
            descend(child, q, state, random);
        }
    }
};

// Builds the matrix for two characters, where a joint state is twice the first character plus the
// second. The a rates raise the second character and the d rates lower it; the b rates raise the
// first and the g rates lower it. The suffix is 1 while the other character is 0 and 2 while it is
// 1, so equal values for both suffixes make the characters independent.
std::array<double, 16> Rates(double a1, double b1, double d1, double g1, double a2, double b2, double d2,
                             double g2) {
    // The zeros off the diagonal stand where both characters would have to change in the same
    // instant. The arguments come in the order of the rates 1 to 8 of Q4 in the R text below.
    std::array<double, 16> q{0, a1, b1, 0, d1, 0, 0, b2, g1, 0, 0, a2, 0, g2, d2, 0};
    for (int i = 0; i < 4; ++i) {
        double out = 0.0;
        for (int j = 0; j < 4; ++j)
            if (j != i) out += q[static_cast<std::size_t>(i * 4 + j)];
        // The index i * 5 gives the diagonal cells 0, 5, 10 and 15. Making each row sum to zero is
        // what makes the rows of the matrix exponential sum to 1, as the draw in descend needs.
        q[static_cast<std::size_t>(i * 5)] = -out;
    }
    return q;
}

// Writes an R vector with enough digits for R to read back the same doubles; otherwise the
// likelihoods would be compared at slightly different rates. The values must be finite, since a
// C++ stream writes inf where R expects Inf.
std::string RVector(const std::vector<double>& v) {
    std::ostringstream out;
    out.precision(17);
    out << "c(";
    for (std::size_t i = 0; i < v.size(); ++i) out << (i ? "," : "") << v[i];
    out << ")";
    return out.str();
}

// What R prints: one "key value" per line.
std::map<std::string, double> ReadValues(const std::string& path) {
    // Reading stops at the first value that is not a number, such as NA, and the keys after it are
    // lost. As operator[] gives 0 for a lost key, the tests first check that a key written late is
    // there.
    std::map<std::string, double> values;
    std::ifstream in(path);
    std::string key;
    double value = 0.0;
    while (in >> key >> value) values[key] = value;
    return values;
}

// The dependent model's rate matrix from rates 1..8, for both oracles.
const std::string kJointRates = R"(
Q4 <- function(r) {
  q <- matrix(0, 4, 4, dimnames = list(c("0", "1", "2", "3"), c("0", "1", "2", "3")))
  q[1, 2] <- r[1]; q[1, 3] <- r[2]; q[2, 1] <- r[3]; q[3, 1] <- r[4]
  q[3, 4] <- r[5]; q[2, 4] <- r[6]; q[4, 3] <- r[7]; q[4, 2] <- r[8]
  diag(q) <- -rowSums(q); q
}
)";

// Sources the data file named on the command line, then prints fitMk's likelihood at our rates
// and, under the ML keys, R's own maxima. A missing cell allows both states, and tips4 multiplies
// two characters' allowed states into joint ones. The matrix called dependent numbers eight free
// rates in the places where Q4 puts them; the one called independent uses 1 to 4 twice, so a
// character's rates do not depend on the other.
const std::string kOracle = kJointRates + R"(
suppressMessages(library(phytools))
source(commandArgs(TRUE)[1])
tr <- read.tree(text = tree)
n <- length(names); m <- nchar(rows[1])
cell <- function(i, j) substr(rows[i], j, j)
tips2 <- function(j) {
  x <- matrix(0, n, 2, dimnames = list(names, c("0", "1")))
  for (i in 1:n) { s <- cell(i, j); if (s == "0") x[i, 1] <- 1 else if (s == "1") x[i, 2] <- 1 else x[i, ] <- 1 }
  x
}
tips4 <- function(a, b) {
  x <- matrix(0, n, 4, dimnames = list(names, c("0", "1", "2", "3")))
  first <- tips2(a); second <- tips2(b)
  for (i in 1:n) x[i, ] <- c(first[i, 1] * second[i, ], first[i, 2] * second[i, ])
  x
}
Q2 <- function(a, b) matrix(c(-a, a, b, -b), 2, 2, byrow = TRUE, dimnames = list(c("0", "1"), c("0", "1")))
dependent <- matrix(c(0,1,2,0, 3,0,0,6, 4,0,0,5, 0,8,7,0), 4, 4, byrow = TRUE)
independent <- matrix(c(0,1,2,0, 3,0,0,2, 4,0,0,1, 0,4,3,0), 4, 4, byrow = TRUE)
out <- function(key, value) cat(key, sprintf("%.15g", value), "\n")
fixed <- function(x, q, pi) fitMk(tr, x, fixedQ = q, pi = pi)$logLik
out("whole2", sum(sapply(1:m, function(j) fixed(tips2(j), Q2(whole2[1], whole2[2]), wholeFreq))))
out("whole1", sum(sapply(1:m, function(j) fixed(tips2(j), Q2(whole1, whole1), wholeFreq))))
for (j in 1:m) {
  pi <- c(siteFreq0[j], 1 - siteFreq0[j])
  out(paste0("site", j), fixed(tips2(j), Q2(siteAlpha[j], siteBeta[j]), pi))
  out(paste0("siteML", j), fitMk(tr, tips2(j), model = "ARD", pi = pi)$logLik)
}
for (k in seq_along(pairA)) {
  x <- tips4(pairA[k], pairB[k]); pi <- pairFreq[k, ]
  r4 <- pairFour[k, ]
  out(paste0("pair8_", k), fixed(x, Q4(pairEight[k, ]), pi))
  out(paste0("pair4_", k), fixed(x, Q4(c(r4, r4)), pi))
  if (k %in% fittedPairs) {
    out(paste0("pairML8_", k), fitMk(tr, x, model = dependent, pi = pi)$logLik)
    out(paste0("pairML4_", k), fitMk(tr, x, model = independent, pi = pi)$logLik)
  }
}
for (k in seq_along(chiD)) out(paste0("p", k), pchisq(chiD[k], 4, lower.tail = FALSE))
out("J0_1", besselJ(1, 0)); out("J0_10", besselJ(10, 0)); out("J0_3.5", besselJ(3.5, 0))
o <- optimize(function(x) x^2 - x, c(0, 1), tol = 1e-9)
out("optimizeMin", o$minimum); out("optimizeValue", o$objective)
out("optimAmoeba", optim(c(0, 0, 0), function(p) 0.6 - besselJ(sum((p - c(0.5, 0.6, 0.7))^2), 0))$value)
)";

// Our fits come first, because their rates go into the R input. R then gives the likelihood at
// those rates and maxima of its own, so an error in the likelihood and a search that stops too low
// show up as different failures.
TEST(BinaryOracle, LikelihoodsAndFitsAgreeWithPhytools) {
    ASSERT_TRUE(test::InstalledR({"phytools"}));
    // One generator with a fixed seed draws the tree and then the characters, so the data repeat
    // from run to run. An added draw or a changed order would alter everything drawn after it.
    Random random(20240517);
    const SimTree sim(30, random);
    const std::string newick = sim.newick(sim.root) + ";";
    const std::size_t n = sim.tipCount();
    std::vector<std::string> names, rows(n);
    for (std::size_t i = 0; i < n; ++i) names.push_back(sim.nodes[i].name);

    // Characters 1-2 evolve together, 3-4 apart, 5 alone with missing values,
    // 6 constant.
    const std::vector<int> pair12 = sim.simulate(Rates(0.2, 0.3, 1.5, 0.4, 1.8, 2.0, 0.2, 0.3), 0, random);
    // Both suffixes have the same rates, so neither character of this pair heeds the other. In the
    // pair before it, a 1 in one character raises the other's rate of gain from 0.2 to 1.8 or from
    // 0.3 to 2.0.
    const std::vector<int> pair34 = sim.simulate(Rates(1.0, 0.6, 0.8, 1.2, 1.0, 0.6, 0.8, 1.2), 1, random);
    // The first character starts at 0 and has no rate of leaving it, so only the second one
    // varies, and it alone is used below.
    const std::vector<int> lone = sim.simulate(Rates(1.2, 0.0, 0.7, 0.0, 1.2, 0.0, 0.7, 0.0), 0, random);
    for (std::size_t i = 0; i < n; ++i) {
        // Splits a joint state into its two characters: state 2 becomes "10" and state 1 becomes
        // "01".
        rows[i] += std::to_string(pair12[i] / 2) + std::to_string(pair12[i] % 2);
        rows[i] += std::to_string(pair34[i] / 2) + std::to_string(pair34[i] % 2);
        // Of the 30 tips, numbers 3, 10, 17 and 24 counted from 0 get a gap and 5, 16 and 27 a
        // question mark, which leaves 23 known states and tries both signs for a missing one.
        rows[i] += i % 7 == 3 ? '-' : (i % 11 == 5 ? '?' : static_cast<char>('0' + lone[i] % 2));
        rows[i] += '0';
    }
    const auto chars = static_cast<std::int32_t>(rows[0].size());

    test::ScriptedHost host;
    test::UseHost use(host);
    std::unique_ptr<tree::MyNode> root;
    std::string error;
    ASSERT_TRUE(tree::ReadNHTree(newick, root, false, error, ""));
    const auto count = static_cast<std::int32_t>(n);
    BinaryFit two, one;
    FitBinaryTwoParam(rows, names, count, chars, "01", *root, host.progress(), two);
    FitBinaryOneParam(rows, names, count, chars, "01", *root, host.progress(), one);
    const StateMatrix coded = CodeBinaryStates(rows, names, count, chars, "01");
    std::vector<CharacterFit> sites;
    GetLnL2ParamBySite(coded, names, *root, host.progress(), sites);
    // Counted from 0 here and from 1 in R, hence the + 1 where pairA and pairB are filled.
    const std::vector<std::pair<int, int>> pairs{{0, 1}, {0, 2}, {2, 3}, {1, 4}, {3, 5}};
    PairMatrix joint;
    joint.rows = count;
    joint.cols = static_cast<std::int32_t>(pairs.size());
    // The cells go in taxon by taxon, with all pairs of one taxon side by side. Swapping the loops
    // would keep the size right but hand the states to the wrong taxa.
    for (std::int32_t i = 0; i < count; ++i)
        for (const auto& [a, b] : pairs) joint.cells.push_back(JointStateBits(coded.at(i, a), coded.at(i, b)));
    std::vector<PairFit> pairFits;
    GetLnL8And4ParamByPair(joint, names, *root, host.progress(), pairFits);

    double zeros = 0.0, ones = 0.0;
    // A missing state is neither 0 nor 1 and so counts in neither sum. The shares given to R as
    // root frequencies are therefore those of the known states.
    for (std::uint8_t s : coded.cells) zeros += s == 0, ones += s == 1;
    std::ostringstream data;
    // Needed for one.Alpha, which goes straight into this stream and not through RVector.
    data.precision(17);
    data << "tree <- \"" << newick << "\"\nnames <- c(";
    for (std::size_t i = 0; i < n; ++i) data << (i ? "," : "") << '"' << names[i] << '"';
    data << ")\nrows <- c(";
    for (std::size_t i = 0; i < n; ++i) data << (i ? "," : "") << '"' << rows[i] << '"';
    data << ")\nwholeFreq <- " << RVector({zeros / (zeros + ones), ones / (zeros + ones)}) << "\n";
    data << "whole2 <- " << RVector({two.Alpha, two.Beta}) << "\nwhole1 <- " << one.Alpha << "\n";
    std::vector<double> alpha, beta, freq0, pairA, pairB, eight, four, freq, chiD;
    for (const CharacterFit& s : sites) alpha.push_back(s.Alpha), beta.push_back(s.Beta), freq0.push_back(s.Freq[0]);
    data << "siteAlpha <- " << RVector(alpha) << "\nsiteBeta <- " << RVector(beta) << "\nsiteFreq0 <- "
         << RVector(freq0) << "\n";
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        pairA.push_back(pairs[k].first + 1), pairB.push_back(pairs[k].second + 1);
        // Element 0 is passed over because the rates sit at 1 to 8, and at 1 to 4 in the line
        // below. R cuts the long vector into rows of eight, so one extra value per pair would
        // shift every later row.
        eight.insert(eight.end(), pairFits[k].eight.begin() + 1, pairFits[k].eight.end());
        four.insert(four.end(), pairFits[k].four.begin() + 1, pairFits[k].four.end());
        freq.insert(freq.end(), pairFits[k].Freq.begin(), pairFits[k].Freq.end());
    }
    // Runs from no evidence to a very small tail. At 80 with 4 degrees of freedom the tail is near
    // 2e-16, where 1 minus our value has no correct digits left, so the comparison below uses an
    // absolute tolerance.
    chiD = {0.0, 0.5, 3.2, 9.49, 25.0, 80.0};
    data << "pairA <- " << RVector(pairA) << "\npairB <- " << RVector(pairB) << "\n";
    data << "pairEight <- matrix(" << RVector(eight) << ", ncol = 8, byrow = TRUE)\n";
    data << "pairFour <- matrix(" << RVector(four) << ", ncol = 4, byrow = TRUE)\n";
    data << "pairFreq <- matrix(" << RVector(freq) << ", ncol = 4, byrow = TRUE)\n";
    data << "chiD <- " << RVector(chiD) << "\n";
    // R's own fits are slow: the dependent pair, an independent one and the
    // one with a constant character and missing values.
    data << "fittedPairs <- c(1, 3, 5)\n";

    test::TempFolder dir;
    test::WriteWholeFile(dir / "data.R", data.str());
    test::WriteWholeFile(dir / "oracle.R", kOracle);
    // The numbers go to r.txt and R's messages are dropped, so a failure in R shows here as an
    // exit status other than 0 and as keys that are absent.
    const std::string command =
        "Rscript '" + (dir / "oracle.R") + "' '" + (dir / "data.R") + "' > '" + (dir / "r.txt") + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::map<std::string, double> r = ReadValues(dir / "r.txt");
    // The last key the script prints, so finding it means that the whole output was read.
    ASSERT_TRUE(r.contains("optimAmoeba"));
    ASSERT_TRUE(r.contains("pairML8_1") && r.contains("pairML4_3") && r.contains("pairML8_5"));

    EXPECT_NEAR(two.lnL, r["whole2"], 1e-8);
    EXPECT_NEAR(one.lnL, r["whole1"], 1e-8);
    for (std::int32_t j = 0; j < chars; ++j) {
        const std::string k = std::to_string(j + 1);
        EXPECT_NEAR(sites[j].lnL, r["site" + k], 1e-8) << k;
        // One-sided on purpose: a fit above R's own maximum is no failure, while one more than
        // 1e-4 below it is. The line before checks the likelihood function itself and therefore
        // works in both directions.
        EXPECT_GE(sites[j].lnL, r["siteML" + k] - 1e-4) << k;
    }
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const std::string k = std::to_string(p + 1);
        EXPECT_NEAR(pairFits[p].lnL8, r["pair8_" + k], 1e-8) << k;
        EXPECT_NEAR(pairFits[p].lnL4, r["pair4_" + k], 1e-8) << k;
        // R fits only the pairs listed in fittedPairs; the others are compared at our rates alone.
        // Asking with contains matters, as operator[] would return 0 for an absent maximum.
        if (!r.contains("pairML8_" + k)) continue;
        EXPECT_GE(pairFits[p].lnL8, r["pairML8_" + k] - 1e-4) << k;
        EXPECT_GE(pairFits[p].lnL4, r["pairML4_" + k] - 1e-4) << k;
    }
    // The dependent pair is told apart from the independent one.
    EXPECT_GT(2 * (pairFits[0].lnL8 - pairFits[0].lnL4), 2 * (pairFits[2].lnL8 - pairFits[2].lnL4));
    for (std::size_t k = 0; k < chiD.size(); ++k)
        EXPECT_NEAR(1.0 - numeric::ChiSqd(4, chiD[k]), r["p" + std::to_string(k + 1)], 1e-10) << chiD[k];

    const clsAmoebaF amoeba;
    EXPECT_NEAR(amoeba.BESSJ0(1.0), r["J0_1"], 1e-8);
    EXPECT_NEAR(amoeba.BESSJ0(10.0), r["J0_10"], 1e-8);
    EXPECT_NEAR(amoeba.BESSJ0(3.5), r["J0_3.5"], 1e-8);
    const Objective1 parabola = [](double& x) { return clsBrent().ReturnValue(x); };
    double xmin = 0.0;
    // The parabola has its minimum of -0.25 at 0.5, and the bracket is valid because the value at
    // 0.3 lies below those at 0 and 1. An error of 1e-6 in x changes the value by only 1e-12,
    // which is why the two tolerances differ so much.
    EXPECT_NEAR(BrentMinLnL(parabola, 0.0, 0.3, 1.0, 1e-9, 200, nullptr, xmin), r["optimizeValue"], 1e-12);
    EXPECT_NEAR(xmin, r["optimizeMin"], 1e-6);
    // Three dimensions need four corners: the origin and one unit step along each axis.
    Simplex s{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<double> point, values;
    // The simplex counts coordinates from 0 while this function reads them from 1, so a dummy
    // element goes in front.
    const ObjectiveN f = [&](std::vector<double>& x) { return amoeba.AMOEB({0.0, x[0], x[1], x[2]}, 3); };
    SimplexMinLnL(f, 3, s, 1.2, 0.6, 1e-10, 500, nullptr, point, values);
    // With three coordinates at 0 to 2, element 3 holds the function value reached. The function
    // is 0.6 - J0 of a squared distance, so its minimum is 0.6 - 1 = -0.4.
    EXPECT_LE(point[3], r["optimAmoeba"] + 1e-6);
}

// Felsenstein's pruning with ape's matrix exponential over the distinct
// columns, the root weighted by the given frequencies, and the maxima of the
// two-rate and one-rate models over several starts (rates in log space: both
// rates over eight orders of magnitude, each rate near 0 with the other at the
// tree's scale, one rate twenty times the other), each polished by BFGS.
const char* kPruningOracle = R"(
suppressMessages(library(ape))
source(commandArgs(TRUE)[1])
out <- function(key, value) cat(key, sprintf("%.15g", value), "\n")
tr <- reorder(read.tree(text = tree), "postorder")
X <- matrix(unlist(strsplit(rows, "")), nrow = length(rows), byrow = TRUE, dimnames = list(names, NULL))
X[X %in% c("-", "?")] <- NA
X <- matrix(as.numeric(X), nrow(X), dimnames = dimnames(X))
n <- length(tr$tip.label)
columns <- function(X) {
  key <- apply(X, 2, paste, collapse = ","); first <- !duplicated(key)
  list(X = X[, first, drop = FALSE], w = tabulate(match(key, key[first])))
}
lnL <- function(d, pi, a, b) {
  L0 <- matrix(1, n + tr$Nnode, ncol(d$X)); L1 <- L0
  tips <- d$X[tr$tip.label, , drop = FALSE]
  L0[1:n, ] <- ifelse(is.na(tips) | tips == 0, 1, 0)
  L1[1:n, ] <- ifelse(is.na(tips) | tips == 1, 1, 0)
  Q <- matrix(c(-a, a, b, -b), 2, 2, byrow = TRUE)
  for (e in seq_len(nrow(tr$edge))) {
    p <- tr$edge[e, 1]; c <- tr$edge[e, 2]
    P <- matexpo(Q * tr$edge.length[e])
    m0 <- P[1, 1] * L0[c, ] + P[1, 2] * L1[c, ]
    m1 <- P[2, 1] * L0[c, ] + P[2, 2] * L1[c, ]
    L0[p, ] <- L0[p, ] * m0; L1[p, ] <- L1[p, ] * m1
  }
  sum(d$w * log(pi[1] * L0[n + 1, ] + pi[2] * L1[n + 1, ]))
}
freq <- function(X) { f0 <- sum(X == 0, na.rm = TRUE) / sum(!is.na(X)); c(f0, 1 - f0) }
best2 <- function(d, pi) {
  f <- function(p) -lnL(d, pi, exp(p[1]), exp(p[2]))
  s <- log(1 / sum(tr$edge.length))
  starts <- rbind(cbind(s + c(-4, 0, 4), s + c(-4, 0, 4)), c(s - 12, s), c(s, s - 12), c(s + 3, s), c(s, s + 3))
  -min(apply(starts, 1, function(start) {
    o <- optim(start, f, control = list(reltol = 1e-14, maxit = 5000))
    optim(o$par, f, method = "BFGS", control = list(reltol = 1e-14))$value
  }))
}
best1 <- function(d, pi) -optimize(function(p) -lnL(d, pi, exp(p), exp(p)), c(-30, 10), tol = 1e-12)$objective
if (exists("twoRates")) {
  pi <- freq(X); d <- columns(X)
  out("two", lnL(d, pi, twoRates[1], twoRates[2])); out("one", lnL(d, pi, oneRate, oneRate))
  out("twoML", best2(d, pi)); out("oneML", best1(d, pi))
}
if (exists("siteAlpha")) for (j in seq_len(ncol(X))) {
  x <- X[, j, drop = FALSE]; pi <- freq(x); d <- columns(x)
  out(paste0("site", j), lnL(d, pi, siteAlpha[j], siteBeta[j]))
  out(paste0("siteML", j), best2(d, pi)); out(paste0("siteOneML", j), best1(d, pi))
}
)";

// Turns {"a", "b"} into c("a","b"). Nothing is escaped, so the strings must not contain a double
// quote or a backslash.
std::string RStrings(const std::vector<std::string>& v) {
    std::string out = "c(";
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ",\"" : "\"") + v[i] + "\"";
    return out + ")";
}

// R's values for the data, the tree and the fitted rates that `fits` adds.
std::map<std::string, double> PruningOracle(const std::string& newick, const std::vector<std::string>& names,
                                            const std::vector<std::string>& rows, const std::string& fits) {
    // The variables set in the fits text decide what R works out: twoRates with oneRate asks for
    // the fits to all columns together, siteAlpha with siteBeta for one fit per column. The
    // returned keys differ accordingly.
    test::TempFolder dir;
    test::WriteWholeFile(dir / "data.R", "tree <- \"" + newick + "\"\nnames <- " + RStrings(names) +
                                             "\nrows <- " + RStrings(rows) + "\n" + fits);
    test::WriteWholeFile(dir / "oracle.R", kPruningOracle);
    const std::string command =
        "Rscript '" + (dir / "oracle.R") + "' '" + (dir / "data.R") + "' > '" + (dir / "r.txt") + "' 2>/dev/null";
    // A function that returns a value cannot use ASSERT, so after a failure it still returns what
    // was read, and the callers check for their keys before they use them.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadValues(dir / "r.txt");
}

std::string TreeText(const std::string& file) {
    std::string text = test::ReadWholeFile(file);
    // The tree is set inside a quoted R string on one line, so the line end has to go. For a text
    // of line ends alone, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole text is
    // erased.
    text.erase(text.find_last_not_of("\r\n") + 1);
    return text;
}

// Both whole-data fits against R: the same lnL at our rates, and R's maxima
// reached. A lnL of some 1e5 is summed in another order in R.
void ExpectWholeDataFitsReachRsMaxima(const std::string& newick, const std::vector<std::string>& names,
                                      const std::vector<std::string>& rows) {
    test::ScriptedHost host;
    test::UseHost use(host);
    const std::unique_ptr<tree::MyNode> root = ParsedTree(newick);
    ASSERT_TRUE(root);
    // Needs at least one row, and rows of equal length, since the first row gives the number of
    // characters for all.
    const auto count = static_cast<std::int32_t>(rows.size()), sites = static_cast<std::int32_t>(rows[0].size());
    BinaryFit two, one;
    FitBinaryTwoParam(rows, names, count, sites, "01", *root, host.progress(), two);
    FitBinaryOneParam(rows, names, count, sites, "01", *root, host.progress(), one);

    std::map<std::string, double> r =
        PruningOracle(newick, names, rows,
                      "twoRates <- " + RVector({two.Alpha, two.Beta}) + "\noneRate <- " + RVector({one.Alpha}) + "\n");
    ASSERT_TRUE(r.contains("twoML") && r.contains("oneML"));
    // The allowance grows with the size of the sum: a lnL of -300000 is given about 3.1e-7, while
    // one of -1000 is given about 1.1e-8.
    const double sumError = 1e-12 * std::fabs(r["two"]) + 1e-8;
    EXPECT_NEAR(two.lnL, r["two"], sumError);
    EXPECT_NEAR(one.lnL, r["one"], sumError);
    EXPECT_GE(two.lnL, r["twoML"] - 1e-5) << "rates " << two.Alpha << ", " << two.Beta;
    EXPECT_GE(one.lnL, r["oneML"] - 1e-5);
    // The one-rate model is the two-rate model with both rates equal, so the larger model can
    // never have the lower maximum.
    EXPECT_GE(two.lnL, one.lnL);
}

// Every character's two-rate fit against R: the same lnL at our rates, R's
// two-rate maximum reached, and never below R's one-rate maximum.
void ExpectCharacterFitsReachRsMaxima(const std::string& newick, const std::vector<std::string>& names,
                                      const std::vector<std::string>& rows, const StateMatrix& coded) {
    test::ScriptedHost host;
    test::UseHost use(host);
    const std::unique_ptr<tree::MyNode> root = ParsedTree(newick);
    ASSERT_TRUE(root);
    std::vector<CharacterFit> sites;
    GetLnL2ParamBySite(coded, names, *root, host.progress(), sites);
    // The loop below uses one index for our fits and for R's keys, so there must be one fit for
    // each character.
    ASSERT_EQ(sites.size(), rows[0].size());

    std::vector<double> alpha, beta;
    for (const CharacterFit& s : sites) alpha.push_back(s.Alpha), beta.push_back(s.Beta);
    std::map<std::string, double> r =
        PruningOracle(newick, names, rows, "siteAlpha <- " + RVector(alpha) + "\nsiteBeta <- " + RVector(beta) + "\n");
    for (std::size_t j = 0; j < sites.size(); ++j) {
        const std::string k = std::to_string(j + 1);
        // Printed last for each character, so its presence shows that the other two values of that
        // character were read as well.
        ASSERT_TRUE(r.contains("siteOneML" + k)) << k;
        EXPECT_NEAR(sites[j].lnL, r["site" + k], 1e-8) << k;
        EXPECT_GE(sites[j].lnL, r["siteML" + k] - 1e-5) << k << ": rates " << alpha[j] << ", " << beta[j];
        // No allowance is given: equal rates are open to the two-rate search too, so ending below
        // the one-rate maximum would mean it missed a point within its own range.
        EXPECT_GE(sites[j].lnL, r["siteOneML" + k]) << k;
    }
}

struct FastaCharacters {
    std::vector<std::string> names;
    std::vector<std::string> rows;
};

// Names and rows keep the order of the file, which is what ties a row to its tip in both our fit
// and R's.
FastaCharacters ReadFastaCharacters(const std::string& file) {
    const seqio::SeqRecords fasta = seqio::ParseFASTA(test::ReadWholeFile(file));
    return {fasta.sSeqName, fasta.sSeq};
}

StateMatrix Coded(const FastaCharacters& data) {
    // The order of the symbols decides which is state 0: with "01" it is '0', so Alpha is the rate
    // from '0' to '1'. The rows must not be empty, because the first one gives the width.
    return CodeBinaryStates(data.rows, data.names, static_cast<std::int32_t>(data.rows.size()),
                            static_cast<std::int32_t>(data.rows[0].size()), "01");
}

// ape's woodmouse sites with purines as 0 and pyrimidines as 1, the sites
// with an unresolved base left out: 15 x 910 on its neighbour-joining tree,
// whose length (0.066) makes the fits start far above the fitted rates.
TEST(BinaryOracle, WholeDataFitsOfPurinesAndPyrimidinesReachRsMaxima) {
    ASSERT_TRUE(test::InstalledR({"ape"}));
    const std::string data = std::string(KORVI_TEST_DATA) + "/menus/";
    const seqio::SeqRecords fasta = seqio::ParseFASTA(test::ReadWholeFile(data + "woodmouse.fas"));
    const std::size_t n = fasta.sSeqName.size();
    std::vector<std::string> rows(n);
    for (std::size_t j = 0; j < fasta.sSeq[0].size(); ++j) {
        // The column is gathered across all taxa before anything is stored, because one unresolved
        // base drops the site for everyone. Skipping it in a single row would shift that row
        // against the others.
        std::string column;
        for (const std::string& seq : fasta.sSeq) column += static_cast<char>(std::toupper(seq[j]));
        if (column.find_first_not_of("ACGT") != std::string::npos) continue;
        for (std::size_t i = 0; i < n; ++i) rows[i] += column[i] == 'A' || column[i] == 'G' ? '0' : '1';
    }
    // Guards the filter and the data together: another count would mean that the fits below run on
    // different sites.
    ASSERT_EQ(rows[0].size(), 910u);
    ExpectWholeDataFitsReachRsMaxima(TreeText(data + "woodmouse.nwk"), fasta.sSeqName, rows);
}

// phangorn's yeast with purines as 0 and pyrimidines as 1 (the columns with
// another code left out: 8 x 127013), and its chloroplast with the
// hydrophobic AVLIMFWC as 1 (19 x 5144), each on its neighbour-joining tree
// rooted at the midpoint. At a lnL of 3e5 the simplex's stopping test must
// not cancel to rounding noise.
const char* kLargeBinaryData = R"(
suppressMessages({library(ape); library(phangorn)})
write <- function(x, name, tree) {
  writeLines(as.vector(rbind(paste0(">", rownames(x)), apply(x, 1, paste, collapse = ""))), paste0(name, ".fas"))
  tree <- midpoint(tree); tree$edge.length[tree$edge.length < 1e-6] <- 1e-6; tree$node.label <- NULL
  write.tree(tree, paste0(name, ".nwk"))
}
data(yeast); m <- toupper(as.character(yeast))
b <- ifelse(m %in% c("A", "G"), "0", ifelse(m %in% c("C", "T"), "1", NA)); dim(b) <- dim(m); rownames(b) <- rownames(m)
write(b[, colSums(is.na(b)) == 0], "yeast", NJ(dist.ml(yeast)))
data(chloroplast); m <- toupper(as.character(chloroplast))
b <- ifelse(m %in% strsplit("AVLIMFWC", "")[[1]], "1", "0"); dim(b) <- dim(m); rownames(b) <- rownames(m)
write(b, "chloroplast", NJ(dist.ml(chloroplast)))
)";

TEST(BinaryOracle, WholeDataFitsOfLargeDataSetsReachRsMaxima) {
    ASSERT_TRUE(test::InstalledR({"ape", "phangorn"}));
    test::TempFolder dir;
    test::WriteWholeFile(dir / "data.R", kLargeBinaryData);
    // R is started inside the folder because its script writes its files under bare names, which
    // the loop then reads from there.
    ASSERT_EQ(std::system(("cd '" + dir.path() + "' && Rscript data.R > /dev/null 2>&1").c_str()), 0);
    for (const char* name : {"yeast", "chloroplast"}) {
        SCOPED_TRACE(name);
        const FastaCharacters data = ReadFastaCharacters(dir / (std::string(name) + ".fas"));
        // The check function reads rows[0], so an empty read has to stop the test here.
        ASSERT_FALSE(data.rows.empty());
        ExpectWholeDataFitsReachRsMaxima(TreeText(dir / (std::string(name) + ".nwk")), data.names, data.rows);
    }
}

// Both characters of phytools' bony fish on its tree (length 6360), each
// fitted alone.
TEST(BinaryOracle, PerCharacterFitsOfBonyFishReachRsMaxima) {
    ASSERT_TRUE(test::InstalledR({"ape"}));
    const std::string data = std::string(KORVI_TEST_DATA) + "/phylo/";
    const DiscreteTraitRead read = ReadDiscreteTraits(test::ReadWholeFile(data + "bonyfish.txt"), "bonyfish.txt", false);
    ASSERT_TRUE(read.ok()) << read.message;
    ASSERT_EQ(read.states.cols, 2);
    // R gets the characters as text and our fit gets them coded, so a mistake in the coding would
    // show as a difference in lnL.
    ExpectCharacterFitsReachRsMaxima(TreeText(data + "bonyfish.nwk"), read.traits.names, read.traits.values,
                                     read.states);
}

// Twelve chloroplast characters, several with their maximum at a rate of 0
// (from either state) and others with both rates large, where one start
// does not find them all; one whose two modes lie 0.001 apart in lnL, which
// searches stopped early rank the wrong way round; and one character on 50
// tips whose likelihood has a second mode with the rate from 0 to 1 at 0.
// A single character is also fitted as the whole data.
TEST(BinaryOracle, FitsOfCharactersWithSeveralModesReachRsMaxima) {
    ASSERT_TRUE(test::InstalledR({"ape"}));
    const std::string data = std::string(KORVI_TEST_DATA) + "/phylo/";
    for (const char* name : {"chloroplast12", "fifty-tips", "chloroplast-two-modes"}) {
        SCOPED_TRACE(name);
        const FastaCharacters characters = ReadFastaCharacters(data + name + ".fas");
        // Two of the three data sets share the chloroplast tree; the one with fifty tips has its
        // own.
        const std::string tree = std::string(name) == "fifty-tips" ? "fifty-tips.nwk" : "chloroplast.nwk";
        ExpectCharacterFitsReachRsMaxima(TreeText(data + tree), characters.names, characters.rows, Coded(characters));
        // With a single character the fit of the whole data and the fit per character answer the
        // same question, so both are held to R's maxima on the same input.
        if (characters.rows[0].size() == 1)
            ExpectWholeDataFitsReachRsMaxima(TreeText(data + tree), characters.names, characters.rows);
    }
}

// Felsenstein's pruning of two characters' joint states with expm's matrix
// exponential, the root weighted by the pair's joint-state frequencies, and
// the maxima of the dependent (eight-rate) and independent (four-rate) models
// over starts at even scales, log rates between -25 and 8.
const std::string kPairOracle = kJointRates + R"(
suppressMessages({library(ape); library(expm)})
source(commandArgs(TRUE)[1])
out <- function(key, value) cat(key, sprintf("%.15g", value), "\n")
tr <- reorder(read.tree(text = tree), "postorder")
n <- length(tr$tip.label)
tipStates <- function(a, b) {
  x <- matrix(0, length(names), 4, dimnames = list(names, NULL))
  for (i in seq_along(names)) {
    one <- function(j) switch(substr(rows[i], j, j), "0" = 1, "1" = 2, 1:2)
    for (u in one(a)) for (v in one(b)) x[i, 2 * (u - 1) + v] <- 1
  }
  x[tr$tip.label, ]
}
lnL <- function(X, pi, r) {
  Q <- Q4(r); L <- rbind(X, matrix(1, tr$Nnode, 4))
  for (e in seq_len(nrow(tr$edge))) {
    p <- tr$edge[e, 1]; c <- tr$edge[e, 2]
    L[p, ] <- L[p, ] * as.vector(expm(Q * tr$edge.length[e], method = "Ward77") %*% L[c, ])
  }
  log(sum(pi * L[n + 1, ]))
}
best <- function(X, pi, expand, np) {
  f <- function(p) { v <- -lnL(X, pi, exp(expand(pmin(pmax(p, -25), 8)))); if (is.finite(v)) v else 1e10 }
  starts <- log(1 / sum(tr$edge.length)) + c(-4, 0, 4, 8)
  -min(sapply(starts, function(s) {
    o <- optim(rep(s, np), f, control = list(reltol = 1e-12, maxit = 5000))
    optim(o$par, f, method = "BFGS", control = list(reltol = 1e-14))$value
  }))
}
for (k in seq_along(pairA)) {
  X <- tipStates(pairA[k], pairB[k]); pi <- colSums(X[rowSums(X) == 1, ]) / sum(rowSums(X) == 1)
  out(paste0("lnL8_", k), lnL(X, pi, pairEight[k, ])); out(paste0("lnL4_", k), lnL(X, pi, rep(pairFour[k, ], 2)))
  out(paste0("best8_", k), best(X, pi, identity, 8)); out(paste0("best4_", k), best(X, pi, function(p) c(p, p), 4))
}
)";

// Pairs of chloroplast characters whose maxima lie where the search must
// look for them: near no change, and at near-instant exchange between two
// joint states, which this tree's shortest branches (0.001) show only at
// rates in the thousands. Nothing of the fit may rest on the generator.
TEST(BinaryOracle, PairFitsOfChloroplastCharactersReachTheirMaximaWhateverTheSeed) {
    ASSERT_TRUE(test::InstalledR({"ape", "expm"}));
    const std::string data = std::string(KORVI_TEST_DATA) + "/phylo/";
    const DiscreteTraitRead read = ReadDiscreteTraits(test::ReadWholeFile(data + "chloroplast12.fas"), "chloroplast12.fas", true);
    ASSERT_TRUE(read.ok()) << read.message;
    const std::string newick = TreeText(data + "chloroplast.nwk");
    test::ScriptedHost host;
    test::UseHost use(host);
    const std::unique_ptr<tree::MyNode> root = ParsedTree(newick);
    ASSERT_TRUE(root);

    // The characters of each pair (numbered from 1), and the best of many
    // starts in an independent search (R): lnL8, lnL4.
    struct Case {
        int first, second;
        double best8, best4;
    };
    // Kept as a floor beneath this run's own R search: should R's few starts miss the best mode,
    // the comparison below still asks for these values.
    const std::vector<Case> cases{{2, 3, -22.5315, -24.1710}, {3, 4, -21.7704, -23.0818}, {3, 5, -17.5654, -17.9903}};
    PairMatrix pairs;
    pairs.rows = read.states.rows;
    pairs.cols = static_cast<std::int32_t>(cases.size());
    // Taxa in the outer loop and pairs in the inner, the order in which the matrix is read. The
    // pair numbers count from 1, so 1 is taken off for at().
    for (std::int32_t i = 0; i < pairs.rows; ++i)
        for (const Case& c : cases)
            pairs.cells.push_back(JointStateBits(read.states.at(i, c.first - 1), read.states.at(i, c.second - 1)));

    // The fits may draw from the global generator, and the loop reseeds it. Its state is put back
    // afterwards so that later tests see the same draws as without this one.
    const std::mt19937_64 kept = Random::global().engine();
    std::vector<std::vector<PairFit>> bySeed;
    for (const std::uint64_t seed : {1u, 77u, 20261213u}) {
        Random::global().seed(seed);
        // emplace_back returns the new element, so the fits are written straight into its place.
        // The reference is no longer in use when the next round may move the outer vector.
        GetLnL8And4ParamByPair(pairs, read.traits.names, *root, host.progress(), bySeed.emplace_back());
    }
    Random::global().engine() = kept;

    std::ostringstream fitted;
    fitted.precision(17);
    std::vector<double> pairA, pairB, eight, four;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        pairA.push_back(cases[k].first), pairB.push_back(cases[k].second);
        // Only the first seed's rates are sent to R, which is enough because the fits of the other
        // seeds must equal the first exactly. The + 1 passes over the unused element 0.
        eight.insert(eight.end(), bySeed[0][k].eight.begin() + 1, bySeed[0][k].eight.end());
        four.insert(four.end(), bySeed[0][k].four.begin() + 1, bySeed[0][k].four.end());
    }
    fitted << "tree <- \"" << newick << "\"\nnames <- " << RStrings(read.traits.names)
           << "\nrows <- " << RStrings(read.traits.values) << "\npairA <- " << RVector(pairA)
           << "\npairB <- " << RVector(pairB) << "\npairEight <- matrix(" << RVector(eight)
           << ", ncol = 8, byrow = TRUE)\npairFour <- matrix(" << RVector(four) << ", ncol = 4, byrow = TRUE)\n";
    test::TempFolder dir;
    test::WriteWholeFile(dir / "data.R", fitted.str());
    test::WriteWholeFile(dir / "oracle.R", kPairOracle);
    const std::string command =
        "Rscript '" + (dir / "oracle.R") + "' '" + (dir / "data.R") + "' > '" + (dir / "r.txt") + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::map<std::string, double> r = ReadValues(dir / "r.txt");

    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::string key = std::to_string(k + 1);
        // The last of the four keys printed for a pair, so the other three are there when this one
        // is.
        ASSERT_TRUE(r.contains("best4_" + key)) << key;
        // The same likelihood function as R's at the fitted rates.
        EXPECT_NEAR(bySeed[0][k].lnL8, r["lnL8_" + key], 1e-6) << key;
        EXPECT_NEAR(bySeed[0][k].lnL4, r["lnL4_" + key], 1e-6) << key;
        // Takes the higher, that is the stricter, of the recorded value and the one R has just
        // found. For the first pair, an R result of -22.6 would still leave -22.5315 to be
        // reached.
        const double best8 = std::max(cases[k].best8, r["best8_" + key]);
        const double best4 = std::max(cases[k].best4, r["best4_" + key]);
        for (std::size_t s = 0; s < bySeed.size(); ++s) {
            EXPECT_GE(bySeed[s][k].lnL8, best8 - 1e-4) << key << " seed " << s;
            EXPECT_GE(bySeed[s][k].lnL4, best4 - 1e-4) << key << " seed " << s;
            // Exact equality of doubles is meant here: a difference in the last digit would
            // already show that the seed affects the result.
            EXPECT_EQ(bySeed[s][k].lnL8, bySeed[0][k].lnL8) << key << " seed " << s;
            EXPECT_EQ(bySeed[s][k].lnL4, bySeed[0][k].lnL4) << key << " seed " << s;
        }
    }
}

// phangorn's Laurasiatherian, primates and H3N2 with purines as 0 and
// pyrimidines as 1, and its chloroplast with the hydrophobic AVLIMFWC as 1:
// the characters whose rarer state is in at least three taxa (the columns
// with another code left out), each alignment on its neighbour-joining tree
// rooted at the midpoint.
const char* kFourAlignments = R"(
suppressMessages({library(ape); library(phangorn)})
twoStates <- function(m, ones, zeros) {
  b <- ifelse(m %in% ones, "1", ifelse(m %in% zeros, "0", NA)); dim(b) <- dim(m); rownames(b) <- rownames(m)
  b <- b[, colSums(is.na(b)) == 0, drop = FALSE]
  b[, apply(b, 2, function(x) min(table(factor(x, levels = c("0", "1"))))) >= 3, drop = FALSE]
}
write <- function(b, name, tree) {
  safe <- function(x) gsub("[^A-Za-z0-9]", "_", x)
  rownames(b) <- safe(rownames(b)); tree$tip.label <- safe(tree$tip.label)
  writeLines(as.vector(rbind(paste0(">", rownames(b)), apply(b, 1, paste, collapse = ""))), paste0(name, ".fas"))
  tree <- midpoint(tree); tree$edge.length[tree$edge.length < 1e-6] <- 1e-6; tree$node.label <- NULL
  write.tree(tree, paste0(name, ".nwk"))
}
nucleotides <- function(x, name) write(twoStates(toupper(as.character(x)), c("C", "T"), c("A", "G")), name, NJ(dist.ml(x)))
extdata <- function(file) system.file("extdata", "trees", file, package = "phangorn")
aa <- strsplit("ACDEFGHIKLMNPQRSTVWY", "")[[1]]; hydrophobic <- strsplit("AVLIMFWC", "")[[1]]
for (set in commandArgs(TRUE)) switch(set,
  laurasiatherian = { data(Laurasiatherian); nucleotides(Laurasiatherian, set) },
  primates = nucleotides(read.phyDat(extdata("primates.dna"), format = "interleaved"), set),
  h3n2 = nucleotides(read.phyDat(extdata("H3N2_NA_20.fasta"), format = "fasta"), set),
  chloroplast = { data(chloroplast)
    write(twoStates(toupper(as.character(chloroplast)), hydrophobic, setdiff(aa, hydrophobic)), set,
          NJ(dist.ml(chloroplast))) })
)";

// The start of both oracles below: the alignment `set` of kFourAlignments on
// its tree in postorder, and our fits of it (fits.R).
const std::string kAlignmentForR = R"(
source(commandArgs(TRUE)[1])
out <- function(key, value) cat(key, sprintf("%.15g", value), "\n")
lines <- readLines(paste0(set, ".fas"))
X <- do.call(rbind, strsplit(lines[c(FALSE, TRUE)], ""))
rownames(X) <- sub("^>", "", lines[c(TRUE, FALSE)])
tr <- reorder(read.tree(paste0(set, ".nwk")), "postorder")
X <- X[tr$tip.label, , drop = FALSE]
n <- length(tr$tip.label); nodes <- n + tr$Nnode; edge <- tr$edge; len <- tr$edge.length
scale <- log(1 / sum(len))
)";

// Prints three values per character: "at", the lnL at our rates; "own", R's maximum from its own
// grid; and "best", the higher of that and a climb from our rates. Equal characters are worked out
// once and shared through the index called of. logRates splits a total rate so that the two rates
// add up to it and their log ratio is the one asked for. The grid's centre is the log of ones over
// zeros, so every character must show both states, as kFourAlignments sees to.
const std::string kAlignmentCharacterOracle = "suppressMessages(library(ape))\n" + kAlignmentForR + R"(
# Each distinct character once: its states 1, and state 0's share at the root.
one <- X == "1"; key <- apply(one, 2, paste, collapse = ""); first <- !duplicated(key)
of <- match(key, key[first]); one <- one[, first, drop = FALSE]; pi0 <- colMeans(!one); m <- ncol(one)
# Characters cols (repeats allowed), each at its own log rates la, lb.
lnL2 <- function(cols, la, lb) {
  a <- exp(as.vector(la)); b <- exp(as.vector(lb)); s <- a + b; L0 <- vector("list", nodes); L1 <- L0
  for (i in 1:n) { L1[[i]] <- one[i, cols] * 1; L0[[i]] <- 1 - L1[[i]] }
  for (i in (n + 1):nodes) { L0[[i]] <- 1; L1[[i]] <- 1 }
  for (e in seq_len(nrow(edge))) {
    p <- edge[e, 1]; c <- edge[e, 2]; change <- -expm1(-s * len[e]) / s; change[s == 0] <- len[e]
    p01 <- a * change; p10 <- b * change
    L0[[p]] <- L0[[p]] * ((1 - p01) * L0[[c]] + p01 * L1[[c]])
    L1[[p]] <- L1[[p]] * (p10 * L0[[c]] + (1 - p10) * L1[[c]])
  }
  v <- log(pi0[cols] * L0[[n + 1]] + (1 - pi0[cols]) * L1[[n + 1]])
  ifelse(is.finite(v), v, -Inf)
}
# Newton's steps from each start (log rates x1, x2 of character cols), the
# derivatives from central differences, where the model has a maximum, and
# steps up the gradient elsewhere; of each step's lengths the best, while
# it rises.
climb <- function(cols, x1, x2) {
  v <- lnL2(cols, x1, x2); h <- 1e-3; todo <- which(is.finite(v))
  d1 <- c(h, -h, 0, 0, h, -h); d2 <- c(0, 0, h, -h, h, -h)
  for (it in 1:100) {
    k <- length(todo); if (k == 0) break
    cs <- cols[todo]; f0 <- v[todo]
    s <- matrix(lnL2(rep(cs, 6), x1[todo] + rep(d1, each = k), x2[todo] + rep(d2, each = k)), k)
    g1 <- (s[, 1] - s[, 2]) / (2 * h); g2 <- (s[, 3] - s[, 4]) / (2 * h)
    h11 <- (s[, 1] - 2 * f0 + s[, 2]) / h^2; h22 <- (s[, 3] - 2 * f0 + s[, 4]) / h^2
    h12 <- (s[, 5] - s[, 1] - s[, 3] + 2 * f0 - s[, 2] - s[, 4] + s[, 6]) / (2 * h^2)
    det <- h11 * h22 - h12^2; newton <- is.finite(det) & h11 < 0 & det > 0
    u1 <- ifelse(newton, -(h22 * g1 - h12 * g2) / det, g1); u2 <- ifelse(newton, -(h11 * g2 - h12 * g1) / det, g2)
    size <- sqrt(u1^2 + u2^2); promise <- ifelse(newton, (g1 * u1 + g2 * u2) / 2, Inf)
    steps <- outer(ifelse(newton, pmin(size, 8), 8) / size, 4^-(0:9))
    trial <- matrix(lnL2(rep(cs, 10), x1[todo] + u1 * steps, x2[todo] + u2 * steps), k)
    best <- cbind(1:k, max.col(trial, ties.method = "first")); rise <- trial[best] - f0
    up <- !is.na(rise) & rise > 0; moved <- todo[up]
    x1[moved] <- x1[moved] + (u1 * steps[best])[up]; x2[moved] <- x2[moved] + (u2 * steps[best])[up]
    v[moved] <- trial[best][up]
    todo <- todo[up & promise > 1e-12 & rise > 1e-13]
  }
  v
}
ours <- lnL2(of, log(alpha), log(beta))
# Every character on a grid of its total rate (log, from 20 times below the
# tree's scale to 1e7 times above it) by the log ratio of its rates (about
# the ratio of its states, finest there, out to 1e17 either way), which
# the likelihood's narrow ridges follow; from the grid's ten best local
# maxima that lie apart, and from our rates, Newton's climbs.
far <- c(4.5, 5.5, 7, 9, 12, 16, 22, 30, 40)
total <- scale + seq(-3, 16, by = 0.5); ratio <- c(-rev(far), seq(-3.5, 3.5, by = 0.5), far)
A <- length(total); B <- length(ratio); peaks <- 10
center <- log(colSums(one) / colSums(!one))
logRates <- function(total, ratio) list(a = total - log1p(exp(-ratio)), b = total - log1p(exp(ratio)))
f <- array(0, c(m, A, B))
for (i in seq_len(A)) {
  r <- logRates(total[i], center + rep(ratio, each = m))
  f[, i, ] <- lnL2(rep(1:m, B), r$a, r$b)
}
padded <- array(-Inf, c(m, A + 2, B + 2)); padded[, 2:(A + 1), 2:(B + 1)] <- f
peak <- array(TRUE, dim(f))
for (du in -1:1) for (dv in -1:1) if (du != 0 || dv != 0)
  peak <- peak & f >= padded[, 2:(A + 1) + du, 2:(B + 1) + dv, drop = FALSE]
f[!peak] <- -Inf
starts <- t(sapply(1:m, function(j) {
  cells <- order(f[j, , ], decreasing = TRUE)[1:sum(peak[j, , ])]
  u <- (cells - 1) %% A; v <- (cells - 1) %/% A; kept <- 1
  for (q in seq_along(cells)[-1]) if (length(kept) < peaks && all(pmax(abs(u[q] - u[kept]), abs(v[q] - v[kept])) >= 2)) kept <- c(kept, q)
  cells[c(kept, rep(kept[1], peaks - length(kept)))]
}))
r <- logRates(total[(starts - 1) %% A + 1], center + ratio[(starts - 1) %/% A + 1])
own <- apply(matrix(climb(rep(1:m, peaks), r$a, r$b), m), 1, max)
fromOurs <- climb(1:m, pmax(log(alpha[first]), scale - 60), pmax(log(beta[first]), scale - 60))
for (j in seq_along(of)) {
  out(paste0("at", j), ours[j]); out(paste0("own", j), own[of[j]]); out(paste0("best", j), max(own[of[j]], fromOurs[of[j]]))
}
)";

// For each pair it prints the lnLs at our rates, R's own and best maxima for both models, and how
// often the rate cap was widened. The tips' contributions are multiplied into their parents first;
// the inner edges follow in postorder, so a node is complete before it is passed up. Seeding with
// the pair's number makes the random starts the same whichever process takes the pair. The cap can
// grow twice, from 25 to 30 and then 35.
const std::string kAlignmentPairOracle = kJointRates + "suppressMessages(library(ape))\n" + kAlignmentForR + R"(
# exp(Qt) on every edge at once from the eigenvectors of Q, each edge's
# matrix as a row (by columns), with expm's on the edges where that is not
# a transition matrix to 1e-9 (eigenvectors nearly dependent); NULL where
# not even that is one to 1e-6 (rates so far apart that Q's diagonal holds
# nothing of the small ones).
notTransition <- function(P, tol) rowSums(P < -tol | P > 1 + tol) + rowSums(abs(P[, 1:4] + P[, 5:8] + P[, 9:12] + P[, 13:16] - 1) > tol)
transitions <- function(Q) {
  ev <- eigen(Q, symmetric = FALSE); V <- ev$vectors
  P <- if (rcond(V) < 1e-10) matrix(NA, length(len), 16) else
    Re(exp(outer(len, ev$values)) %*% t(V[rep(1:4, 4), ] * t(solve(V))[rep(1:4, each = 4), ]))
  wrong <- notTransition(P, 1e-9)
  for (e in which(is.na(wrong) | wrong > 0)) P[e, ] <- as.vector(expm::expm(Q * len[e], method = "Ward77"))
  if (any(notTransition(P, 1e-6) > 0)) NULL else pmax(P, 0)
}
tipEdges <- which(edge[, 2] <= n); innerEdges <- which(edge[, 2] > n)
# The pairs: the dependent and the independent model, each from starts of
# R's own (even scales, rates spread at random, rates at both ends; the
# best of them searched on) and from our rates, log rates clamped to
# [scale - 30, scale + cap]; where the best has a rate within 1 of the cap,
# the cap is widened and the search goes on.
pairLines <- parallel::mclapply(seq_along(pairA), mc.cores = 2, function(k) {
  joint <- 2 * (X[, pairA[k]] == "1") + (X[, pairB[k]] == "1"); pi <- tabulate(joint + 1, 4) / n
  # A tip's message is the column of its joint state.
  tipCells <- cbind(rep(tipEdges, each = 4), rep(4 * joint[edge[tipEdges, 2]], each = 4) + 1:4)
  lnL4 <- function(r) {
    P <- transitions(Q4(r)); if (is.null(P)) return(NaN)
    L <- matrix(1, nodes, 4)
    up <- rowsum(log(matrix(P[tipCells], ncol = 4, byrow = TRUE)), edge[tipEdges, 1])
    L[as.integer(rownames(up)), ] <- exp(up)
    for (e in innerEdges) L[edge[e, 1], ] <- L[edge[e, 1], ] * (matrix(P[e, ], 4) %*% L[edge[e, 2], ])
    log(sum(pi * L[n + 1, ]))
  }
  fit <- function(expand, ours) {
    np <- length(ours); cap <- 25; widened <- 0
    f <- function(p) { v <- -lnL4(exp(expand(pmin(pmax(p, scale - 30), scale + cap)))); if (is.finite(v)) v else 1e10 }
    climb <- function(x) {
      o <- optim(x, f, control = list(reltol = 1e-12, maxit = 1500))
      optim(o$par, f, method = "BFGS", control = list(reltol = 1e-14, maxit = 20))
    }
    set.seed(k)
    starts <- c(lapply(c(-4, 0, 4, 8), function(x) rep(scale + x, np)),
                lapply(1:2, function(i) scale + runif(np, -5, 5)),
                lapply(1:2, function(i) scale + ifelse(runif(np) < 0.5, -12, 10)))
    rough <- lapply(starts, function(x) optim(x, f, control = list(reltol = 1e-6, maxit = 300)))
    own <- climb(rough[[which.min(sapply(rough, function(o) o$value))]]$par)
    best <- climb(log(ours)); if (own$value < best$value) best <- own
    while (max(best$par) > scale + cap - 1 && widened < 2) {
      cap <- cap + 5; widened <- widened + 1
      further <- climb(best$par); if (further$value < best$value) best <- further
    }
    c(-own$value, -best$value, widened)
  }
  eight8 <- fit(identity, eight[k, ]); four4 <- fit(function(p) c(p, p), four[k, ])
  sprintf("%s %.15g\n", paste0(c("at8_", "at4_", "own8_", "best8_", "own4_", "best4_", "widened_"), k),
          c(lnL4(eight[k, ]), lnL4(rep(four[k, ], 2)), eight8[1:2], four4[1:2], eight8[3] + four4[3]))
})
cat(unlist(pairLines), sep = "")
)";

// One alignment of kFourAlignments, made by R in `dir`, and its tree.
struct Alignment {
    FastaCharacters data;
    // Null when R made no data or the tree could not be parsed; callers check it before they fit.
    std::unique_ptr<tree::MyNode> root;
};

Alignment MadeByR(const test::TempFolder& dir, const std::string& name) {
    test::WriteWholeFile(dir / "data.R", kFourAlignments);
    // The name reaches the shell and picks a branch of the script's switch, so it must be one of
    // the four set names there. Another name would write no files.
    EXPECT_EQ(std::system(("cd '" + dir.path() + "' && Rscript data.R " + name + " > /dev/null 2>&1").c_str()), 0);
    Alignment made{ReadFastaCharacters(dir / (name + ".fas")), nullptr};
    EXPECT_FALSE(made.data.rows.empty()) << name;
    // EXPECT does not stop the function, so the tree is read only when there are rows, and the
    // null root tells the caller about the failure.
    if (!made.data.rows.empty()) made.root = ParsedTree(TreeText(dir / (name + ".nwk")));
    return made;
}

// R's values for our fits (fits.R, in R's words), from an oracle run beside
// the alignment.
std::map<std::string, double> RunOracle(const test::TempFolder& dir, const std::string& oracle,
                                        const std::string& fits) {
    // The alignment's own files must already be in this folder: the oracle reads them under the
    // name given by set, which the fits text has to define. The name fits.R is the argument that
    // the oracle sources before anything else.
    test::WriteWholeFile(dir / "fits.R", fits);
    test::WriteWholeFile(dir / "oracle.R", oracle);
    EXPECT_EQ(std::system(("cd '" + dir.path() + "' && Rscript oracle.R fits.R > r.txt 2>/dev/null").c_str()), 0);
    return ReadValues(dir / "r.txt");
}

// How far our lnLs lie from R's maxima (ours - R's), for the record.
class Differences {
public:
    void add(double ours, double rs) {
        // Both ends move on the first call, because they start at plus and minus infinity. A
        // negative lowest value means that some fit ended below R's maximum.
        lowest_ = std::min(lowest_, ours - rs), highest_ = std::max(highest_, ours - rs);
    }
    std::string range() const {
        char text[64];
        // The plus flag prints the sign even for gains, so the two directions can be told apart.
        // If nothing was added, the text gives the two infinities.
        std::snprintf(text, sizeof text, "from %+.2g to %+.2g", lowest_, highest_);
        return text;
    }

private:
    double lowest_ = std::numeric_limits<double>::infinity();
    double highest_ = -std::numeric_limits<double>::infinity();
};

// Every character of an alignment fitted alone: within 1e-5 of R's maximum
// (the best of R's climbs from its own starts and from our rates), and at
// our rates the same lnL as R's.
void ExpectEveryCharacterAtRsMaximum(const std::string& name) {
    test::TempFolder dir;
    const Alignment alignment = MadeByR(dir, name);
    ASSERT_TRUE(alignment.root);
    test::ScriptedHost host;
    test::UseHost use(host);
    std::vector<CharacterFit> sites;
    GetLnL2ParamBySite(Coded(alignment.data), alignment.data.names, *alignment.root, host.progress(), sites);
    std::vector<double> alpha, beta;
    for (const CharacterFit& s : sites) alpha.push_back(s.Alpha), beta.push_back(s.Beta);
    // Runs in the folder where MadeByR left the alignment, and passes the rates in the order of
    // the characters, so that alpha[j] in R belongs to column j.
    std::map<std::string, double> r = RunOracle(dir, kAlignmentCharacterOracle,
                                                "set <- \"" + name + "\"\nalpha <- " + RVector(alpha) +
                                                    "\nbeta <- " + RVector(beta) + "\n");
    Differences differences;
    int ownBelow = 0;
    for (std::size_t j = 0; j < sites.size(); ++j) {
        const std::string key = std::to_string(j + 1);
        ASSERT_TRUE(r.contains("best" + key)) << key;
        EXPECT_NEAR(sites[j].lnL, r["at" + key], 1e-8) << key;
        // Holds in both directions, unlike the one-sided checks above: R also climbs from our
        // rates, so its best should not lie below our value by more than rounding.
        EXPECT_NEAR(sites[j].lnL, r["best" + key], 1e-5) << key << ": rates " << alpha[j] << ", " << beta[j];
        differences.add(sites[j].lnL, r["best" + key]);
        // Adds 1 when R's own starts ended more than 1e-7 lower. This is only reported: it shows
        // how often R needed our rates to get as high, and does not fail the test.
        ownBelow += r["own" + key] < sites[j].lnL - 1e-7;
    }
    std::printf("%s: %zu characters, ours - R's maximum %s; R's own starts alone end below ours on %d\n",
                name.c_str(), sites.size(), differences.range().c_str(), ownBelow);
}

// Pairs of characters (numbered from 1) of an alignment: both models within
// 1e-4 of R's maxima (the best of R's searches from its own starts and from
// our rates), and at our rates the same lnLs as R's.
void ExpectPairsAtRsMaxima(const std::string& name, const std::vector<std::pair<int, int>>& pairs) {
    test::TempFolder dir;
    const Alignment alignment = MadeByR(dir, name);
    ASSERT_TRUE(alignment.root);
    const StateMatrix coded = Coded(alignment.data);
    PairMatrix joint;
    joint.rows = coded.rows;
    joint.cols = static_cast<std::int32_t>(pairs.size());
    // One row of cells per taxon and one column per pair; the numbers count from 1 as in R, so 1
    // is taken off for at() only, and pairA and pairB go out unchanged.
    for (std::int32_t i = 0; i < coded.rows; ++i)
        for (const auto& [a, b] : pairs) joint.cells.push_back(JointStateBits(coded.at(i, a - 1), coded.at(i, b - 1)));
    test::ScriptedHost host;
    test::UseHost use(host);
    std::vector<PairFit> fits;
    GetLnL8And4ParamByPair(joint, alignment.data.names, *alignment.root, host.progress(), fits);
    std::vector<double> pairA, pairB, eight, four;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        pairA.push_back(pairs[k].first), pairB.push_back(pairs[k].second);
        // Skips the unused element 0, so each pair gives exactly eight values here and four below,
        // matching the column counts in the R text.
        eight.insert(eight.end(), fits[k].eight.begin() + 1, fits[k].eight.end());
        four.insert(four.end(), fits[k].four.begin() + 1, fits[k].four.end());
    }
    std::map<std::string, double> r = RunOracle(
        dir, kAlignmentPairOracle,
        "set <- \"" + name + "\"\npairA <- " + RVector(pairA) + "\npairB <- " + RVector(pairB) + "\neight <- matrix(" +
            RVector(eight) + ", ncol = 8, byrow = TRUE)\nfour <- matrix(" + RVector(four) + ", ncol = 4, byrow = TRUE)\n");
    Differences dependent, independent;
    int widened = 0, ownBelow = 0;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const std::string key = std::to_string(k + 1);
        const std::string pair = "(" + std::to_string(pairs[k].first) + "," + std::to_string(pairs[k].second) + ")";
        // The last key of each pair, so the six lnLs read below it are there too.
        ASSERT_TRUE(r.contains("widened_" + key)) << pair;
        EXPECT_NEAR(fits[k].lnL8, r["at8_" + key], 1e-6) << pair;
        EXPECT_NEAR(fits[k].lnL4, r["at4_" + key], 1e-6) << pair;
        EXPECT_NEAR(fits[k].lnL8, r["best8_" + key], 1e-4) << pair;
        // A wider allowance than the 1e-5 for single characters, since four or eight rates are
        // searched at once.
        EXPECT_NEAR(fits[k].lnL4, r["best4_" + key], 1e-4) << pair;
        dependent.add(fits[k].lnL8, r["best8_" + key]);
        independent.add(fits[k].lnL4, r["best4_" + key]);
        widened += static_cast<int>(r["widened_" + key]);
        // Counts the two models separately, so a pair can add 0, 1 or 2, and the printed total is
        // out of twice the number of pairs.
        ownBelow += (r["own8_" + key] < fits[k].lnL8 - 1e-7) + (r["own4_" + key] < fits[k].lnL4 - 1e-7);
    }
    std::printf("%s: %zu pairs, ours - R's maximum %s (dependent model), %s (independent model); R's rate cap "
                "widened %d times; R's own starts alone end below ours on %d of %zu fits\n",
                name.c_str(), pairs.size(), dependent.range().c_str(), independent.range().c_str(), widened, ownBelow,
                2 * pairs.size());
}

// Carries nothing but the set name, which makes each alignment a test of its own that can be run
// and can fail alone.
class EveryCharacterOf : public testing::TestWithParam<std::string> {};

TEST_P(EveryCharacterOf, AlignmentReachesRsMaximum) {
    ASSERT_TRUE(test::InstalledR({"ape", "phangorn"}));
    ExpectEveryCharacterAtRsMaximum(GetParam());
}

// The values double as the branch names in kFourAlignments, as file names and as test names, so
// they must keep to letters, digits and underscores, which is all that gtest allows in a name.
INSTANTIATE_TEST_SUITE_P(BinaryOracle, EveryCharacterOf,
                         testing::Values("primates", "h3n2", "chloroplast", "laurasiatherian"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// Pairs drawn at random (R's sample, seed 106) from each alignment's
// characters, and two whose fits once stopped in a lower basin with a rate at
// either end of its range: primates (9,11) and Laurasiatherian (20,22). And
// pairs with a joint state no taxon is in, whose dependent model rises by
// 1.5e-4 to 4e-4 past the largest rate of the search as that state is left
// ever faster: primates (23,83) and (15,83), chloroplast (36,498), (391,520)
// and (22,48).
struct AlignmentPairs {
    // Also a set name of kFourAlignments, as for the single characters.
    std::string name;
    std::vector<std::pair<int, int>> pairs;
    // Lets gtest show the alignment's name for the parameter. It is a friend in the struct so that
    // gtest finds it through the argument's type.
    friend void PrintTo(const AlignmentPairs& a, std::ostream* out) { *out << a.name; }
};

class PairsOf : public testing::TestWithParam<AlignmentPairs> {};

TEST_P(PairsOf, AlignmentReachRsMaxima) {
    // expm is needed here and not for single characters: the pair oracle turns to it on edges
    // where the eigenvectors give no proper transition matrix, while two states have a closed
    // formula.
    ASSERT_TRUE(test::InstalledR({"ape", "phangorn", "expm"}));
    ExpectPairsAtRsMaxima(GetParam().name, GetParam().pairs);
}

// The numbers count the characters that are left after kFourAlignments has filtered the columns,
// not the sites of the alignment. A change to that filter would make the same numbers mean other
// characters.
INSTANTIATE_TEST_SUITE_P(
    BinaryOracle, PairsOf,
    testing::Values(
        AlignmentPairs{"primates",
                       {{9, 11}, {62, 69}, {24, 86}, {5, 89}, {23, 87}, {6, 61}, {18, 83}, {30, 41}, {23, 83}, {15, 83}}},
        AlignmentPairs{"h3n2", {{3, 14}, {1, 9}, {8, 12}, {1, 13}, {2, 14}, {1, 7}, {8, 14}, {8, 10}}},
        AlignmentPairs{"chloroplast",
                       {{7, 598}, {339, 440}, {223, 349}, {417, 423}, {381, 498}, {36, 498}, {408, 548}, {315, 638},
                        {391, 520}, {22, 48}}},
        AlignmentPairs{"laurasiatherian",
                       {{20, 22}, {2, 29}, {143, 239}, {17, 54}, {247, 435}, {53, 189}, {333, 407}, {182, 410}}}),
    [](const testing::TestParamInfo<AlignmentPairs>& info) { return info.param.name; });

// phytools' sunfish, whose first species holds "1": the state symbols are
// "10", so that Alpha is the rate from 1 to 0, and the report says so. R's
// maximum (pruning with the root at the observed frequencies): q01
// 5.861886, q10 3.313953.
TEST(BinaryOracle, TheReportNamesEachRateByTheChangeOfTheData) {
    const std::string data = std::string(KORVI_TEST_DATA) + "/phylo/";
    std::vector<std::string> names, rows;
    std::istringstream lines(test::ReadWholeFile(data + "sunfish-feeding.tsv"));
    for (std::string line; std::getline(lines, line);) {
        // The name stands before the tab, and the one character after it is the state, so every
        // line needs a tab. Anything further along the line is not read.
        const std::size_t tab = line.find('\t');
        names.push_back(line.substr(0, tab)), rows.push_back(line.substr(tab + 1, 1));
    }
    ASSERT_EQ(rows.size(), 28u);
    const auto count = static_cast<std::int32_t>(rows.size());
    std::string states;
    // The function returns its error as text, and empty text means success, with the symbols
    // placed in states.
    ASSERT_EQ(BinaryStateSymbols(rows, names, count, states), "");
    EXPECT_EQ(states, "10");
    test::ScriptedHost host;
    test::UseHost use(host);
    const std::unique_ptr<tree::MyNode> root = ParsedTree(TreeText(data + "sunfish-feeding.nwk"));
    ASSERT_TRUE(root);
    BinaryFit two, one;
    FitBinaryTwoParam(rows, names, count, 1, states, *root, host.progress(), two);
    FitBinaryOneParam(rows, names, count, 1, states, *root, host.progress(), one);
    // With '1' as state 0, Alpha is the rate from '1' to '0' and Beta the reverse. That is why
    // Alpha is compared with q10 and Beta with q01; with the symbols "01" the two would change
    // places.
    EXPECT_NEAR(two.Alpha, 3.313953, 1e-4);
    EXPECT_NEAR(two.Beta, 5.861886, 1e-4);
    const std::string report = OneTreeBinaryReport(two, one, states);
    // Only the leading digits are searched for, so the report may print more of them. The arrow
    // shows the direction in the data's own symbols, which is what a reader needs when state 0 is
    // '1'.
    EXPECT_NE(report.find("\r\nAlpha (1→0) = 3.3139"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nBeta (0→1) = 5.8618"), std::string::npos) << report;
    // Hands the same two fits to the table for several trees, whose column headings must turn the
    // arrows round in the same way as the report on one tree.
    TreeBinaryFits fits{false, "", two, one};
    EXPECT_NE(SeveralTreesBinaryReport({fits}, states).find("Tree    Alpha (1→0)    Beta (0→1)             lnL"),
              std::string::npos);
}

}  // namespace
}  // namespace korvi::analysis::comparative
