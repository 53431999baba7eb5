// The composite estimates against R in one run. Two sequences fit their
// model exactly, so the least-squares and likelihood F84 and TN93 distances
// are ape::dist.dna's. For five to eight sequences R minimises the same
// composite criteria, written here on their own: every pair's divergence by
// optimize inside a search of the shared parameters by optimize (F84) or
// optim from several starts (TN93, GTR with base R's eigen for P(t)).

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "../DistanceTestSupport.h"
#include "distance/composite/mLSComposite3.h"
#include "distance/composite/mMLComposite.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "support/TempFolder.h"

namespace korvi::distance::composite {
namespace {

// Simulates sequences, has R fit the same data once, and compares the library's distances and
// shared parameters with R's. The suite's set-up draws the data from one seeded generator, writes
// each set as FASTA and grows a single R script. Each line that R prints is stored in oracle()
// under its tag and index, where the check functions look it up. They read the containers that the
// set-up filled, so they cannot run without it. Sequences evolved along trees of known branch
// lengths add a check against the true distances.
constexpr int kPairs = 30;
constexpr int kSets = 20;
// For each GTR set R runs several searches over five rates, each step with one optimize per pair,
// so the simulated sets are few. The file named below is added to them as a third set.
constexpr int kGTRSets = 2;
// A GTR set kept as a file, simulated as the others: on it R's searches on
// the logarithms of the rates stall where the A<->T rate runs towards 0,
// far above the optimum that a search on the rates themselves reaches.
constexpr const char* kRateTowardsZero = KORVI_TEST_DATA "/distance/gtr-rate-towards-zero.fas";
constexpr int kTreeSets = 20;
// Thirty tips make 30 * 29 / 2 = 435 pairs for each tree.
constexpr int kTreeTaxa = 30;

// A random rooted tree of kTreeTaxa tips s0, s1, ... as Newick text, and the
// path length between every two tips (packed, (1,0), (2,0), (2,1), ...).
struct KnownTree {
    std::string newick;
    std::vector<double> paths;
};

// Joins two randomly chosen open nodes under a new one until a single node, the root, is left. The
// vectors parent, up and text are indexed by node and grow together: tips take 0 to kTreeTaxa - 1
// and inner nodes the numbers after them.
KnownTree RandomTree(std::mt19937& rng) {
    std::uniform_real_distribution<double> branch(0.01, 0.08);
    // A node keeps parent -1 until it is joined. The root keeps it for good, and that ends the
    // walk in depthTo.
    std::vector<int> parent(kTreeTaxa, -1);
    std::vector<double> up(kTreeTaxa, 0.0);
    std::vector<std::string> text;
    std::vector<int> open;
    for (int i = 0; i < kTreeTaxa; ++i) text.push_back("s" + std::to_string(i)), open.push_back(i);
    while (open.size() > 1) {
        std::shuffle(open.begin(), open.end(), rng);
        const int a = open.back();
        open.pop_back();
        const int b = open.back();
        open.pop_back();
        const int node = static_cast<int>(parent.size());
        parent.push_back(-1);
        up.push_back(0.0);
        // Lengths are rounded to the six decimals that the Newick text prints, so the paths summed
        // below belong to the very tree that evolver reads: 0.0412346 becomes 0.041235 in both.
        up[a] = std::round(branch(rng) * 1e6) / 1e6, up[b] = std::round(branch(rng) * 1e6) / 1e6;
        parent[a] = parent[b] = node;
        std::ostringstream joined;
        joined.precision(6);
        joined << std::fixed << "(" << text[a] << ":" << up[a] << "," << text[b] << ":" << up[b] << ")";
        text.push_back(joined.str());
        open.push_back(node);
    }
    KnownTree tree{text[open[0]] + ";", {}};
    // Maps the tip and each node above it to its distance from the tip. The sum is stored before
    // the node's own branch is added, so the tip itself is at 0.
    const auto depthTo = [&](int tip) {
        std::map<int, double> d;
        double sum = 0.0;
        for (int v = tip; v >= 0; v = parent[v]) d[v] = sum, sum += up[v];
        return d;
    };
    for (int i = 1; i < kTreeTaxa; ++i)
        for (int j = 0; j < i; ++j) {
            const auto a = depthTo(i);
            double sum = 0.0;
            // Climbs from j to the first node that also lies above i, which is their nearest
            // common ancestor. The root is above every tip, so the climb ends. With 0.05 from i
            // and 0.02 from j to that node, the path is 0.07.
            int v = j;
            while (!a.count(v)) sum += up[v], v = parent[v];
            tree.paths.push_back(sum + a.at(v));
        }
    return tree;
}

// A root of uneven composition and sequences drifting from it, transitions
// more often than transversions; every pair keeps transversions.
std::vector<std::string> Simulate(std::mt19937& rng, int count, int length, double lowest, double spread) {
    return testing::DriftFromRoot(rng, count, length, lowest, spread, 0.65, {0.32, 0.22, 0.18, 0.28});
}

std::string Fasta(const std::vector<std::string>& seqs) {
    std::string text;
    for (std::size_t s = 0; s < seqs.size(); ++s) {
        std::string dna = seqs[s];
        // The R functions count over the levels a, g, c and t, so the sequences are written with
        // T.
        for (char& c : dna)
            if (c == 'U') c = 'T';
        text += ">s" + std::to_string(s) + "\n" + dna + "\n";
    }
    return text;
}

// prep walks the pairs as (2,1), (3,1), (3,2), the packed order used here, and returns each pair's
// proportions and base frequencies pooled over the set. profile finds the best divergence of each
// pair for given shared parameters, and fit searches those parameters around it. The GTR functions
// do the same but take each pair's own base frequencies. fit and gtrFit both return the shared
// parameters first and then the divergences, scaled to expected substitutions per site. The C++
// checks rely on that order.
const char* const kRFunctions = R"(
suppressMessages(library(ape))
out <- function(...) cat(..., '\n', sep=' ')
lv <- c('a','g','c','t')
prep <- function(x) {
  n <- nrow(x); pairs <- list(); tot <- numeric(4)
  for (i in 2:n) for (j in 1:(i-1)) {
    N <- unclass(table(factor(as.character(x[i,]), lv), factor(as.character(x[j,]), lv)))
    L <- sum(N); tot <- tot + rowSums(N) + colSums(N)
    P1 <- (N[1,2] + N[2,1])/L; P2 <- (N[3,4] + N[4,3])/L; Q <- (L - sum(diag(N)))/L - P1 - P2
    pairs[[length(pairs) + 1]] <- list(o = c(P1, P2, Q, 1 - P1 - P2 - Q), N = N, L = L)
  }
  list(pairs = pairs, pi = tot/sum(tot))
}
expected <- function(x, th, pi, model) {
  A <- pi[1]; G <- pi[2]; C <- pi[3]; T <- pi[4]; R <- A + G; Y <- C + T
  if (model == 'F84') {
    a <- 2*(A*G + C*T); b <- 2*(A*G*Y/R + C*T*R/Y); c <- 2*(A*G/R + C*T/Y)
    P <- a + b*exp(-x) - c*exp(-(th[1] + 1)*x); Q <- 2*R*Y*(1 - exp(-x))
    return(c(P, Q, 1 - P - Q))
  }
  e1 <- exp(-2*x)
  P1 <- 2*A*G/R*(R + Y*e1 - exp(-2*x*(R*th[1] + Y)))
  P2 <- 2*C*T/Y*(Y + R*e1 - exp(-2*x*(Y*th[2] + R)))
  Q <- 2*R*Y*(1 - e1)
  c(P1, P2, Q, 1 - P1 - P2 - Q)
}
observed <- function(o, model) if (model == 'F84') c(o[1] + o[2], o[3], o[4]) else o
term <- function(x, th, pr, p, model, crit) {
  E <- expected(x, th, pr$pi, model); O <- observed(p$o, model)
  if (crit == 'ML') { k <- O > 0; -sum(O[k]*log(E[k])) } else { m <- length(O) - 1; sum((O[1:m] - E[1:m])^2) }
}
profile <- function(th, pr, model, crit, times = FALSE) {
  s <- 0; ts <- numeric(length(pr$pairs))
  for (p in seq_along(pr$pairs)) {
    o <- optimize(function(x) term(x, th, pr, pr$pairs[[p]], model, crit), c(1e-9, 2), tol = 1e-13)
    s <- s + o$objective; ts[p] <- o$minimum
  }
  if (times) ts else s
}
scale <- function(th, pi, model) {
  A <- pi[1]; G <- pi[2]; C <- pi[3]; T <- pi[4]; R <- A + G; Y <- C + T
  if (model == 'F84') (th[1] + 1)*2*(A*G/R + C*T/Y) + 2*R*Y - 2*(A*G*Y/R + C*T*R/Y)
  else 4*(A*G*th[1] + C*T*th[2] + R*Y)
}
fit <- function(x, model, crit) {
  pr <- prep(x)
  if (model == 'F84') {
    o <- optimize(function(l) profile(exp(l), pr, model, crit), c(log(1e-3), log(500)), tol = 1e-12)
    th <- exp(o$minimum)
  } else {
    best <- NULL
    for (s in list(c(0, 0), c(1.5, -1))) {
      f <- function(l) profile(exp(l), pr, model, crit)
      o <- optim(s, f, method = 'Nelder-Mead', control = list(reltol = 1e-10, maxit = 1000))
      o <- optim(o$par, f, method = 'BFGS', control = list(reltol = 1e-16, maxit = 500))
      if (is.null(best) || o$value < best$value) best <- o
    }
    th <- exp(best$par)
  }
  c(th, profile(th, pr, model, crit, TRUE)*scale(th, pr$pi, model))
}
gtrQ <- function(r, p) {
  R <- matrix(0, 4, 4); R[1,2] <- r[1]; R[1,3] <- r[2]; R[1,4] <- r[3]; R[2,3] <- r[4]; R[2,4] <- r[5]; R[3,4] <- 1
  R <- R + t(R); Q <- sweep(R, 2, p, '*'); diag(Q) <- -rowSums(Q); Q
}
gtrPairs <- function(x) lapply(prep(x)$pairs, function(p) {
  F <- (p$N + t(p$N))/2; list(O = sweep(F, 2, colSums(F), '/'), f = rowSums(F)/sum(F)) })
gtrProfile <- function(r, gp, times = FALSE) {
  s <- 0; ts <- numeric(length(gp))
  for (k in seq_along(gp)) {
    e <- eigen(t(gtrQ(r, gp[[k]]$f))); V <- e$vectors; Vi <- solve(V); lam <- Re(e$values)
    f <- function(x) sum((gp[[k]]$O - Re(V %*% diag(exp(lam*x)) %*% Vi))^2)
    o <- optimize(f, c(1e-9, 3), tol = 1e-13); s <- s + o$objective; ts[k] <- o$minimum
  }
  if (times) ts else s
}
gtrFit <- function(x) {
  gp <- gtrPairs(x); best <- NULL
  for (s in list(rep(0, 5), c(1, 0, 0, 0, 0))) {
    f <- function(l) gtrProfile(exp(l), gp)
    o <- optim(s, f, method = 'Nelder-Mead', control = list(reltol = 1e-13, maxit = 4000))
    o <- optim(o$par, f, method = 'BFGS', control = list(reltol = 1e-16, maxit = 500))
    if (is.null(best) || o$value < best$value) best <- o
  }
  # Where a rate runs towards 0 the slope in its logarithm vanishes and the
  # searches above may stall short of the optimum: a search on the rates
  # themselves leaves such a point, and one on the logarithms settles where
  # it ends.
  p <- optim(exp(best$par), function(r) gtrProfile(r, gp), method = 'L-BFGS-B', lower = rep(1e-9, 5),
             control = list(factr = 1, maxit = 1000))
  o <- optim(log(p$par), f, method = 'BFGS', control = list(reltol = 1e-16, maxit = 500))
  if (o$value < best$value * (1 - 1e-9)) best <- o
  r <- exp(best$par); ts <- gtrProfile(r, gp, TRUE)
  rate <- sapply(gp, function(p) -sum(p$f*diag(gtrQ(r, p$f))))
  c(r, ts*rate)
}
)";

struct Fitted {
    std::vector<double> params, dist;
};

// The data of the run and R's answers, kept for the whole suite.
std::vector<std::vector<std::string>>& pairs() {
    static std::vector<std::vector<std::string>> v;
    return v;
}
std::vector<std::vector<std::string>>& sets() {
    static std::vector<std::vector<std::string>> v;
    return v;
}
std::vector<std::vector<std::string>>& gtrSets() {
    static std::vector<std::vector<std::string>> v;
    return v;
}
std::vector<KnownTree>& trees() {
    static std::vector<KnownTree> v;
    return v;
}
std::vector<std::vector<std::string>>& treeSeqs() {
    static std::vector<std::vector<std::string>> v;
    return v;
}
// Keys join the tag and the index that R printed, such as pair3, TN93LS7, GTR2 or ape19.
std::map<std::string, std::vector<double>>& oracle() {
    static std::map<std::string, std::vector<double>> v;
    return v;
}

class CompositeOracle : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // All data come from this one generator in a fixed order, so a draw added or moved here
        // changes every set simulated after it.
        std::mt19937 rng(2013);
        std::uniform_int_distribution<int> countOf(5, 8), lengthOf(300, 900);
        // Only one number is drawn among these arguments, so the order of their evaluation cannot
        // change the data.
        for (int p = 0; p < kPairs; ++p) pairs().push_back(Simulate(rng, 2, lengthOf(rng), 0.03, 0.2));
        for (int a = 0; a < kSets; ++a) {
            // Drawn one after the other: the order in which a call's arguments
            // are evaluated is the compiler's choice, and the data must be the
            // same whichever compiler built the test.
            const int length = lengthOf(rng);
            const int count = countOf(rng);
            sets().push_back(Simulate(rng, count, length, 0.03, 0.25));
        }
        for (int a = 0; a < kGTRSets; ++a) gtrSets().push_back(Simulate(rng, 4, 1500, 0.05, 0.2));
        std::vector<std::string> kept = seqio::ParseFASTA(test::ReadWholeFile(kRateTowardsZero), kRateTowardsZero).sSeq;
        // The library is given U in this test, so the file's T is replaced. Fasta turns it back
        // for R.
        for (std::string& seq : kept) std::replace(seq.begin(), seq.end(), 'T', 'U');
        // The file's set comes after the simulated ones and so has index kGTRSets in the script
        // and in oracle().
        gtrSets().push_back(std::move(kept));
        for (int a = 0; a < kTreeSets; ++a) trees().push_back(RandomTree(rng));

        static test::TempFolder folder;
        std::ostringstream script;
        script << kRFunctions;
        const auto read = [&](const std::vector<std::string>& seqs, const std::string& name) {
            const std::string file = folder / (name + ".fa");
            std::ofstream(file) << Fasta(seqs);
            // Every read assigns the same R variable x, so the lines that use a set must be added
            // before the next set is read.
            script << "x <- read.dna('" << file << "', format='fasta')\n";
        };
        for (int p = 0; p < kPairs; ++p) {
            read(pairs()[p], "p" + std::to_string(p));
            // Seventeen significant digits carry a double through text without loss. A pair gives
            // two numbers, F84 first and TN93 second.
            script << "out('pair', " << p << ", format(c(dist.dna(x, 'F84'), dist.dna(x, 'TN93')), digits=17))\n";
        }
        for (int a = 0; a < kSets; ++a) {
            read(sets()[a], "s" + std::to_string(a));
            for (const char* model : {"F84", "TN93"})
                for (const char* crit : {"ML", "LS"})
                    script << "out('" << model << crit << "', " << a << ", format(fit(x, '" << model << "', '" << crit
                           << "'), digits=17))\n";
        }
        for (std::size_t a = 0; a < gtrSets().size(); ++a) {
            read(gtrSets()[a], "g" + std::to_string(a));
            script << "out('GTR', " << a << ", format(gtrFit(x), digits=17))\n";
        }
        for (int a = 0; a < kTreeSets; ++a) {
            const std::string dir = folder / ("evolver" + std::to_string(a));
            // evolver is run with fixed file names, MCbase.dat and mc.paml, so each tree gets a
            // directory of its own.
            std::filesystem::create_directory(dir);
            // The seed 1001 + 2a runs over the odd numbers from 1001 to 1039, a different one for
            // each tree. The temporary stream closes at the end of the statement, before evolver
            // opens the file.
            std::ofstream(dir + "/MCbase.dat") << "0\n" << 1001 + 2 * a << "\n" << kTreeTaxa << " 5000 1\n-1\n"
                                               << trees()[a].newick << "\n6\n4 2\n0 0\n0.22 0.28 0.3 0.2\n";
            testing::RunProgram({"/usr/lib/paml/bin/evolver", "5", "MCbase.dat"}, dir);
            const std::vector<std::string> seqs = testing::ReadEvolverSeqs(dir + "/mc.paml", kTreeTaxa);
            treeSeqs().push_back(seqs);
            // R reads the same sequences that the library is given later, so the two differ only
            // in the estimate.
            read(seqs, "t" + std::to_string(a));
            script << "out('ape', " << a << ", format(as.vector(dist.dna(x, 'TN93')), digits=17))\n";
        }
        const std::string scriptFile = folder / "composite.R";
        std::ofstream(scriptFile) << script.str();
        // R starts only now, when all data files and the complete script have been written.
        std::istringstream lines(testing::RunProgram({"/usr/bin/Rscript", scriptFile}));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream in(line);
            std::string tag;
            int index = 0;
            in >> tag >> index;
            std::vector<double> values;
            // Reading stops at the first word that is not a number, such as NA. The entry is then
            // too short, and the size checks in the functions below report it.
            for (double v; in >> v;) values.push_back(v);
            oracle()[tag + std::to_string(index)] = values;
        }
    }

};

void ExpectRelative(double ours, double theirs, double tolerance, const std::string& what) {
    // The tolerance scales with R's value: at 0.2 and 1e-5 it is 2e-6. The floor of 1e-12 keeps it
    // above 0 when R's value is 0.
    EXPECT_NEAR(ours, theirs, tolerance * std::max(std::fabs(theirs), 1e-12)) << what;
}

void TwoSequencesGiveApesF84AndTN93() {
    for (int p = 0; p < kPairs; ++p) {
        const auto& seqs = pairs()[p];
        const auto& ape = oracle().at("pair" + std::to_string(p));
        ASSERT_EQ(ape.size(), 2u);
        const auto L = static_cast<std::int32_t>(seqs[0].size());
        for (const CompositeModel model : {CompositeModel::F84, CompositeModel::TN93}) {
            const double expected = ape[model == CompositeModel::F84 ? 0 : 1];
            std::vector<double> ml, ls;
            std::string text;
            ASSERT_TRUE(MLCompositeDist(seqs, 2, L, model, ml, text, false, 100, 100, nullptr)) << text;
            ASSERT_TRUE(LSCompositeDist(seqs, 2, L, model, ls, text, false, 100, 100, nullptr)) << text;
            // The tolerance is absolute here. ape computes these distances in closed form, and a
            // fit to one pair can match its data exactly, so both estimators share one expected
            // value.
            EXPECT_NEAR(ml[0], expected, 1e-6) << "pair " << p;
            EXPECT_NEAR(ls[0], expected, 1e-6) << "pair " << p;
        }
    }
}

void FitsReachTheOptimumOfTheirCriterion() {
    for (int a = 0; a < kSets; ++a) {
        const auto& seqs = sets()[a];
        const int n = static_cast<int>(seqs.size()), L = static_cast<int>(seqs[0].size());
        for (const CompositeModel model : {CompositeModel::F84, CompositeModel::TN93})
            for (const bool likelihood : {true, false}) {
                const std::string tag =
                    std::string(model == CompositeModel::F84 ? "F84" : "TN93") + (likelihood ? "ML" : "LS");
                const auto& r = oracle().at(tag + std::to_string(a));
                // The number of shared parameters that stand before the distances in R's answer:
                // one for F84, two for TN93.
                const std::size_t shared = model == CompositeModel::F84 ? 1 : 2;
                // For six sequences under TN93 the answer holds 2 + 15 = 17 numbers.
                ASSERT_EQ(r.size(), shared + n * (n - 1) / 2) << tag;
                std::vector<double> d, param;
                std::string text;
                if (likelihood) {
                    ASSERT_TRUE(MLCompositeDist(seqs, n, L, model, d, text, false, 100, 100, &param)) << text;
                } else {
                    ASSERT_TRUE(LSCompositeDist(seqs, n, L, model, d, text, false, 100, 100, &param)) << text;
                }
                // For F84 by likelihood the parameter itself is not compared, only the distances
                // that follow from it.
                if (model == CompositeModel::TN93) {
                    for (std::size_t k = 0; k < 2; ++k) ExpectRelative(param[k], r[k], 1e-5, tag + " k" + std::to_string(a));
                } else if (!likelihood) {
                    ExpectRelative(param[0], r[0], 1e-5, tag + " k " + std::to_string(a));
                }
                for (std::size_t p = 0; p < d.size(); ++p)
                    ExpectRelative(d[p], r[shared + p], 1e-5, tag + " set " + std::to_string(a) + " pair " + std::to_string(p));
            }
    }
}

void GTRReachesTheOptimumOfItsCriterion() {
    for (std::size_t a = 0; a < gtrSets().size(); ++a) {
        const auto& seqs = gtrSets()[a];
        const int n = static_cast<int>(seqs.size()), L = static_cast<int>(seqs[0].size());
        const auto& r = oracle().at("GTR" + std::to_string(a));
        // Five rates and one distance for each pair: 5 + 6 = 11 numbers for a set of four
        // sequences.
        ASSERT_EQ(r.size(), 5u + n * (n - 1) / 2);
        std::vector<double> d, rates;
        std::string text;
        ASSERT_TRUE(LSCompositeDist(seqs, n, L, CompositeModel::GTR, d, text, false, 100, 100, &rates)) << text;
        const std::string set = "GTR set " + std::to_string(a);
        // R fixes the rate between C and T at 1 and fits the other five relative to it, so five
        // are compared. Their order is A-G, A-C, A-T, G-C, G-T.
        for (int k = 0; k < 5; ++k) ExpectRelative(rates[k], r[k], 1e-5, set + " rate " + std::to_string(k));
        for (std::size_t p = 0; p < d.size(); ++p)
            ExpectRelative(d[p], r[5 + p], 1e-5, set + " pair " + std::to_string(p));
    }
}

// Adds up, over all pairs of all trees, how far the library's and ape's TN93 distances lie from
// the path lengths in the tree. Neither is expected to hit the truth, since the sequences are a
// finite sample.
void LikelihoodTN93MissesTrueTreeDistancesNoMoreThanApe() {
    double ours = 0.0, ape = 0.0;
    for (int a = 0; a < kTreeSets; ++a) {
        std::vector<std::string> seqs = treeSeqs()[a];
        for (auto& seq : seqs)
            for (char& c : seq)
                if (c == 'T') c = 'U';
        std::vector<double> d;
        std::string text;
        ASSERT_TRUE(MLCompositeDist(seqs, kTreeTaxa, 5000, CompositeModel::TN93, d, text, false, 100, 100, nullptr))
            << text;
        // ape's dist object holds the lower triangle column by column.
        const auto& byColumn = oracle().at("ape" + std::to_string(a));
        ASSERT_EQ(byColumn.size(), d.size());
        std::size_t k = 0;
        for (int j = 0; j < kTreeTaxa; ++j)
            for (int i = j + 1; i < kTreeTaxa; ++i, ++k) {
                // Ours and the true paths are packed row by row, while k follows ape's columns.
                // The pair (3, 1) has p = 3 * 2 / 2 + 1 = 4, but k = 30, because the 29 entries of
                // column 0 and the pair (2, 1) come before it.
                const std::size_t p = static_cast<std::size_t>(i) * (i - 1) / 2 + j;
                const double truth = trees()[a].paths[p];
                ours += std::fabs(d[p] - truth);
                ape += std::fabs(byColumn[k] - truth);
            }
    }
    // Only the totals are compared, since chance may favour either estimate on a single pair. The
    // factor lets the library's error exceed ape's by up to 5%.
    EXPECT_LE(ours, 1.05 * ape) << "summed absolute errors " << ours << " and " << ape;
}

// One test, so that R runs once whichever way the tests are started.
TEST_F(CompositeOracle, CompositeEstimatesAgreeWithR) {
    // A fatal assertion leaves only the function it stands in, so a failure in one of these checks
    // does not keep the later ones from running.
    TwoSequencesGiveApesF84AndTN93();
    FitsReachTheOptimumOfTheirCriterion();
    GTRReachesTheOptimumOfItsCriterion();
    LikelihoodTN93MissesTrueTreeDistancesNoMoreThanApe();
}

}  // namespace
}  // namespace korvi::distance::composite
