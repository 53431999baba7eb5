// The PHYLIP estimates: the minimisers against R's, the ratio against
// phangorn's optimum, and the gamma shape near baseml's on the same tree.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/DOSOutput.h"
#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "phylo/external/PamlRun.h"
#include "phylo/external/PhylipEstimate.h"
#include "phylo/external/PhylipRun.h"
#include "phylo/external/PhylipTestSupport.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/BASEMLDLL.h"

namespace korvi::phylo::external {
namespace {

using Strings = std::vector<std::string>;
using test::ReadWholeFile;
using test::WriteWholeFile;
using namespace testing;  // the PHYLIP tests' shared alignment and runs

// R's optimize and optim(Nelder-Mead) on the same functions.
TEST(PhylipMinimisers, FindTheMinimaRFinds) {
    // The minima can also be worked out by hand: f1 has 2.3, f2 has exp(-2/3), about 0.5134, g1
    // has (3, 0.7) and g2 has (3, 1.5). R prints them one to a line, so r(0) and r(1) belong to f1
    // and f2, r(2) and r(3) to g1, and r(4) and r(5) to g2.
    test::TempFolder folder;
    const std::string script =
        "f1 <- function(x) (x - 2.3)^2 + 1\n"
        "f2 <- function(x) x * log(x) - x / 3\n"
        "g1 <- function(p) (p[1] - 3)^2 + 2 * (p[2] - 0.7)^2 + 0.5 * (p[1] - 3) * (p[2] - 0.7) + 1\n"
        "g2 <- function(p) log(1 + (p[1] - 3)^2) + (p[2] - 0.5 * p[1])^2 + 1\n"
        "o1 <- optimize(f1, c(0.5, 60), tol = 1e-10)$minimum\n"
        "o2 <- optimize(f2, c(0.1, 10), tol = 1e-10)$minimum\n"
        "n1 <- optim(c(2, 2), g1, method = 'Nelder-Mead', control = list(reltol = 1e-14, maxit = 5000))$par\n"
        "n2 <- optim(c(2.5, 4), g2, method = 'Nelder-Mead', control = list(reltol = 1e-16, maxit = 20000))$par\n"
        "cat(sprintf('%.12f', c(o1, o2, n1, n2)), sep = '\\n')\n";
    DOSOutput dos;
    std::string error, printed;
    ASSERT_TRUE(dos.ExecuteCommand({{"/usr/bin/Rscript", "-e", script}, folder.path()}, error, true, printed)) << error;
    const Strings lines = SplitAt(TrimWhiteSpace(printed), "\n");
    // `r` indexes the lines without a check of its own, so the count must hold first.
    ASSERT_EQ(lines.size(), 6u) << printed;
    auto r = [&](std::size_t i) { return std::stod(lines[i]); };

    double x = 0;
    // The outer limits are those given to R's optimize, with the start between them. The place of
    // the minimum comes back in `x`. The flag is false, so ties do not end the search as they do
    // in the next test.
    PhylipBrent(0.5, 2.0, 60, 1e-8, 1e-9, 100, false, [](double v) { return (v - 2.3) * (v - 2.3) + 1; }, x, nullptr);
    EXPECT_NEAR(x, r(0), 1e-5);
    PhylipBrent(0.1, 1.0, 10, 1e-6, 1e-7, 100, false, [](double v) { return v * std::log(v) - v / 3; }, x, nullptr);
    EXPECT_NEAR(x, r(1), 1e-5);

    // The seed is fixed to make the searches repeatable. Both simplex searches draw from this one
    // generator, so changing the first can change the numbers the second gets.
    Random random(7);
    const auto g1 = [](const std::array<double, 2>& p) {
        return std::pow(p[0] - 3, 2) + 2 * std::pow(p[1] - 0.7, 2) + 0.5 * (p[0] - 3) * (p[1] - 0.7) + 1;
    };
    SimplexResult best = PhylipSimplex({2, 2}, {0.5, 0.1}, 1e-15, 2000, g1, random);
    EXPECT_NEAR(best.point[0], r(2), 1e-5);
    EXPECT_NEAR(best.point[1], r(3), 1e-5);
    const auto g2 = [](const std::array<double, 2>& p) {
        return std::log(1 + std::pow(p[0] - 3, 2)) + std::pow(p[1] - 0.5 * p[0], 2) + 1;
    };
    best = PhylipSimplex({2.5, 4}, {0.5, 0.1}, 1e-15, 2000, g2, random);
    EXPECT_NEAR(best.point[0], r(4), 1e-5);
    EXPECT_NEAR(best.point[1], r(5), 1e-5);
}

TEST(PhylipMinimisers, TiesStopTheRatioSearchAndNothingFiniteStopsTheSimplex) {
    int calls = 0;
    double x = 0;
    // A constant function makes every later trial tie with the start, and the flag, now true,
    // turns ties into a reason to stop.
    const double value = PhylipBrent(0.5, 2.0, 60, 1e-4, 1e-5, 100, true, [&](double) { ++calls; return 7.0; }, x, nullptr);
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(calls, 3);  // the start, then two ties
    Random random(1);
    // The counter is shared with the search above and must start again from 0.
    calls = 0;
    const SimplexResult best = PhylipSimplex({2, 2}, {0.5, 0.1}, 1e-6, 100, [&](const std::array<double, 2>&) {
        ++calls;
        return std::numeric_limits<double>::infinity();
    }, random);
    // Three calls are the three corners of a simplex in two dimensions: with no finite value among
    // them, the search ends before trying a fourth point.
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(std::isinf(best.value));
}

// The ratio that repeated dnaml runs find on one tree against R's optimize
// over phangorn's likelihood of the same tree under the F84 matrix that the
// ratio gives, branch lengths fitted at each ratio.
TEST(PhylipEstimates, TheRatioEqualsPhangornsOptimum) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::string tree = "((Alpha,Beta),Gamma,((Delta,Epsilon),Zeta));";
    DOSOutput runner;
    PhylipSession session(ProgramPath(PhylipProgram::DNAML), runner);
    session.writeInfile(kDna, kDnaNames, static_cast<std::int32_t>(kDna[0].size()));
    session.writeIntree(tree);
    // `R` carries the starting ratio in and the estimate out.
    double R = 2, c = 0;
    ASSERT_EQ(EstimateModelParams(session, nullptr, R, c, 1, 4, nullptr, Random::global()), EstimateOutcome::Estimated);

    test::TempFolder folder;
    std::string changes;
    WriteWholeFile(folder / "data.phy", seqio::PhylipInterleavedText(kDna, kDnaNames, 6, static_cast<long>(kDna[0].size()), 10, changes));
    // K is the F84 parameter that gives the ratio Tr at the data's base frequencies. With all
    // frequencies 0.25 and Tr = 2, K = (0.5 - 0.125) / 0.25 = 1.5, so the transitions get the rate
    // 1 + 1.5 / 0.5 = 4 against 1 for transversions, and 4 / 2 is the ratio 2 again. Q lists the
    // pairs AC, AG, AT, CG, CT, GT, which puts the transitions second and fifth. The
    // log-likelihood is negated because optimize looks for a minimum.
    const std::string script =
        "suppressMessages(library(phangorn))\n"
        "d <- read.phyDat('" + folder / "data.phy" + "', format = 'interleaved', type = 'DNA')\n"
        "t <- read.tree(text = '((Alpha:0.1,Beta:0.1):0.1,Gamma:0.1,((Delta:0.1,Epsilon:0.1):0.1,Zeta:0.1):0.1);')\n"
        "bf <- baseFreq(d)\n"
        "pR <- bf[1] + bf[3]; pY <- bf[2] + bf[4]\n"
        "lnl <- function(Tr) {\n"
        "  K <- (Tr * pR * pY - bf[1] * bf[3] - bf[2] * bf[4]) / (bf[1] * bf[3] / pR + bf[2] * bf[4] / pY)\n"
        "  Q <- c(1, 1 + K / pR, 1, 1, 1 + K / pY, 1)\n"
        "  fit <- pml(t, d, bf = bf, Q = Q)\n"
        "  -optim.pml(fit, optEdge = TRUE, optQ = FALSE, optBf = FALSE, control = pml.control(trace = 0, epsilon = 1e-10))$logLik\n"
        "}\n"
        "cat(sprintf('%.8f', optimize(lnl, c(0.5, 60), tol = 1e-6)$minimum))\n";
    std::string error, printed;
    ASSERT_TRUE(runner.ExecuteCommand({{"/usr/bin/Rscript", "-e", script}, folder.path()}, error, true, printed)) << error;
    const std::vector<std::string> lines = SplitAt(TrimWhiteSpace(printed), "\n");
    // The optimum is the last line the script prints, so anything R prints before it does no harm.
    const double phangorn = std::stod(lines.back());
    // The tolerance is one part in a thousand, but never below 0.001; at a ratio of 2 it is 0.002.
    EXPECT_NEAR(R, phangorn, 1e-3 * std::max(1.0, phangorn)) << printed;
}



// Sequences down a balanced tree of eight tips, each site's rate drawn from
// a gamma distribution of shape `alpha`, two thirds of the changes transitions.
Strings GammaSites(double alpha, int sites, unsigned seed) {
    std::mt19937 rng(seed);
    // The scale 1 / alpha keeps the mean rate at 1 for any shape, so `t` below stays the average
    // branch length while alpha sets only the spread.
    std::gamma_distribution<double> rate(alpha, 1 / alpha);
    std::uniform_real_distribution<double> unit(0, 1);
    const std::string bases = "ACGT";
    const auto transition = [](char b) { return b == 'A' ? 'G' : b == 'G' ? 'A' : b == 'C' ? 'T' : 'C'; };
    std::vector<double> rates(static_cast<std::size_t>(sites));
    // Each site draws its rate once and keeps it on all branches; this lasting difference between
    // sites is what the shape is estimated from.
    for (double& r : rates) r = rate(rng);
    std::string root;
    for (int i = 0; i < sites; ++i) root += bases[static_cast<std::size_t>(unit(rng) * 4)];
    const auto evolve = [&](const std::string& from, double t) {
        std::string to = from;
        for (std::size_t i = 0; i < to.size(); ++i) {
            // A site changes with probability 1 - exp(-rate * t), at most once a branch. At rate 1
            // and t = 0.12 that is about 0.113.
            if (unit(rng) >= 1 - std::exp(-rates[i] * t)) continue;
            if (unit(rng) < 2.0 / 3) {
                to[i] = transition(to[i]);
            } else {
                // A transversion goes to either base of the other class with equal chance.
                const std::string others = to[i] == 'A' || to[i] == 'G' ? "CT" : "AG";
                to[i] = others[unit(rng) < 0.5 ? 0 : 1];
            }
        }
        return to;
    };
    Strings level = {root};
    for (int depth = 0; depth < 3; ++depth) {
        Strings next;
        // Each sequence leaves two neighbouring descendants, so the level grows from 1 to 2, 4 and
        // 8, and sequences 0 and 1 end as sisters, then 2 and 3. The tree in the test below relies
        // on this order.
        for (const std::string& s : level) next.insert(next.end(), {evolve(s, 0.12), evolve(s, 0.12)});
        level = next;
    }
    return level;
}

TEST(PhylipEstimates, TheGammaShapeIsNearBasemlsOnTheSameTree) {
    const Strings seqs = GammaSites(0.5, 800, 3);
    Strings names;
    for (int i = 0; i < 8; ++i) names.push_back("xzxz" + std::to_string(i));
    const std::string tree = "(((xzxz0,xzxz1),(xzxz2,xzxz3)),((xzxz4,xzxz5),(xzxz6,xzxz7)));";
    DOSOutput runner;
    PhylipSession session(ProgramPath(PhylipProgram::DNAML), runner);
    session.writeInfile(seqs, names, 800);
    session.writeIntree(tree);
    double R = 2, c = 0;
    ASSERT_EQ(EstimateModelParams(session, nullptr, R, c, 2, 4, nullptr, Random::global()), EstimateOutcome::Estimated);
    // `c` is the coefficient of variation of the rates, which for a gamma distribution is 1 /
    // sqrt(alpha). The simulated shape 0.5 would thus be c = 1.414.
    const double ours = 1 / (c * c);

    test::TempFolder folder;
    seqio::WritePAMLSeq(folder / "xzSeq", seqs, names, 8, 800);
    // The first line tells baseml that the file holds eight species and one tree.
    WriteWholeFile(folder / "xzTree", "8 1\n" + tree + "\n");
    tree::BasemlCtl ctl;
    // Model 3 is F84 in baseml, the model dnaml uses. With `fix_alpha` 0 the shape is estimated
    // and 0.5 is only its start. The four categories also appear in the label searched for below,
    // "K=4", so the two must change together.
    ctl.model = 3;
    ctl.fix_alpha = 0;
    ctl.alpha = 0.5;
    ctl.ncatG = 4;
    ctl.fix_blength = 0;
    tree::WriteBasemlCtl(folder / "xzCtrl", ctl);
    ASSERT_EQ(std::system(("cd '" + folder.path() + "' && /usr/lib/paml/bin/baseml xzCtrl > /dev/null 2>&1").c_str()), 0);
    const std::string out = ReadWholeFile(folder / "xzOut");
    const std::size_t at = out.find("alpha (gamma, K=4) =");
    ASSERT_NE(at, std::string::npos) << out;
    // The label is 20 characters long, and stod skips the blanks before the number.
    const double baseml = std::stod(out.substr(at + 20));
    // The two estimates need only agree within a factor of two: if baseml finds 0.5, ours must lie
    // between 0.25 and 1.
    EXPECT_LT(ours, 2 * baseml) << ours << " against " << baseml;
    EXPECT_GT(ours, baseml / 2) << ours << " against " << baseml;
}

}  // namespace
}  // namespace korvi::phylo::external
