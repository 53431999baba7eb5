// Least-squares fits of a given tree with and without a clock: exact trees,
// bad trees, and 30 random trees against phangorn in one R run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "distance/DistanceTestSupport.h"
#include "phylo/clock/DistClock.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::phylo::clock {
namespace {

using Strings = std::vector<std::string>;

TEST(DistClock, TreeDistancesAreFittedExactly) {
    // ((a:1,b:2):0.5,c:1,d:3): path lengths, packed (b,a) (c,a) (c,b) (d,a) (d,b) (d,c).
    const Strings names{"a", "b", "c", "d"};
    // For example (c,a) = 1 + 0.5 + 1 = 2.5 and (d,b) = 2 + 0.5 + 3 = 5.5, while (d,c) = 1 + 3
    // doesn't cross the inner branch.
    const std::vector<double> additive{3, 2.5, 3.5, 4.5, 5.5, 4};
    // With three branches at the top or with a root, both texts hold the same split of a and b
    // from c and d. A fit without a clock must therefore give the same total, 1 + 2 + 0.5 + 1 + 3
    // = 7.5.
    for (const char* tree : {"((a,b),c,d);", "((a,b),(c,d));"}) {
        const LSTreeFit f = fitchDLL(4, names, additive, tree, false, 2);
        EXPECT_NEAR(f.RSS, 0, 1e-18) << tree;
        EXPECT_NEAR(f.treeLength, 7.5, 1e-12) << tree;
        for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(f.fitted[k], additive[k], 1e-12);
    }
    // ((a:1,b:1):2,(c:2,d:2):1): ultrametric of height 3.
    const std::vector<double> ultra{2, 6, 6, 6, 6, 4};
    // The last argument is the power P in the weights d^-P, so 0 weighs the pairs equally. The
    // branches add up to 1 + 1 + 2 + 2 + 2 + 1 = 9.
    const LSTreeFit k = kitschDLL(4, names, ultra, "((a,b),(c,d));", false, 0);
    EXPECT_NEAR(k.RSS, 0, 1e-18);
    EXPECT_NEAR(k.treeLength, 9, 1e-12);
    EXPECT_EQ(k.tree, "((a:1.00000,b:1.00000):2.00000,(c:2.00000,d:2.00000):1.00000);");
}

TEST(DistClock, BadTreesAreRefusedByName) {
    const Strings names{"a", "b", "c", "d"};
    const std::vector<double> d{1, 1, 1, 1, 1, 1};
    struct Case {
        const char* tree;
        // Text that the message must contain, so that the user learns which name is at fault or
        // that the tree can't be read.
        const char* says;
    };
    // In turn: a tip that isn't in names, a tip used twice, a name without a tip, a name in the
    // wrong case, an empty text and an unclosed bracket. Names are thus compared with case.
    const Case cases[] = {{"((a,b),(c,e));", "\"e\""}, {"((a,b),(c,a));", "twice"}, {"((a,b),c);", "\"d\""},
                          {"((A,b),(c,d));", "\"A\""},  {"", "cannot be read"},     {"((a,b),(c,d);", "cannot be read"}};
    for (const Case& c : cases) {
        const CaughtError e = test::Raised([&] { fitchDLL(4, names, d, c.tree, false, 2); });
        EXPECT_EQ(e.number, 5) << c.tree;
        EXPECT_NE(e.description.find(c.says), std::string::npos) << c.tree << ": " << e.description;
    }
}

// Each tree prints seven lines: topology, power, distances, and a "nonneg" and a "free" fit for
// both methods. The free fit solves the design matrix by QR, with rows scaled by sqrt(w), so
// branches may go negative. Odd k use power 2 and even k power 0. The noise factors are mirrored
// across the diagonal, which keeps D symmetric. pk() writes the pairs in the packed order of
// names, whatever order the tree's tips have.
const char* const kRScript = R"R(
suppressMessages(library(phangorn))
f <- function(...) cat(sprintf("%.15g", c(...)), "\n")
for (k in 1:30) {
  set.seed(k); n <- sample(6:60, 1); P <- if (k %% 2) 2 else 0
  tr <- rtree(n); names <- paste0("t", 1:n)
  D0 <- cophenetic(tr)[names, names]
  E <- matrix(exp(rnorm(n * n, 0, 0.25)), n); E[upper.tri(E)] <- t(E)[upper.tri(E)]
  D <- D0 * E; diag(D) <- 0
  pk <- function(M) unlist(lapply(2:n, function(i) M[i, 1:(i - 1)]))
  topology <- tr; topology$edge.length <- NULL
  cat("tree", k, write.tree(topology), "\n")
  cat("power", k, P, "\n")
  cat("dist", k, ""); f(pk(D))
  for (m in c("unrooted", "ultrametric")) {
    t2 <- if (m == "unrooted") reorder(unroot(tr), "postorder") else reorder(tr, "postorder")
    lab <- t2$tip.label; dm <- D[lab, lab]; y <- dm[lower.tri(dm)]; w <- y^-P
    X <- if (m == "unrooted") phangorn:::designUnrooted2(t2) else phangorn:::designUltra(t2)
    fit <- nnls.tree(as.dist(D), tr, method = m, trace = 0, weight = w)
    C <- cophenetic(fit)[names, names]
    cat(m, "nonneg", k, ""); f(sum(w * (y - cophenetic(fit)[lab, lab][lower.tri(dm)])^2), pk(C))
    beta <- qr.solve(X * sqrt(w), y * sqrt(w))
    Fm <- matrix(0, n, n, dimnames = list(lab, lab)); Fm[lower.tri(Fm)] <- X %*% beta; Fm <- Fm + t(Fm)
    cat(m, "free", k, ""); f(sum(w * (y - Fm[lower.tri(Fm)])^2), pk(Fm[names, names]))
  }
}
)R";

TEST(DistClock, FitsAgreeWithPhangorn) {
    std::map<std::string, std::string> lines;
    std::istringstream out(distance::testing::RunProgram({"/usr/bin/Rscript", "-e", kRScript}));
    for (std::string line; std::getline(out, line);) {
        std::istringstream fields(line);
        std::string tag, sub, k;
        fields >> tag;
        // Just the fit lines carry a second word. The keys come out as "dist7" or "unrootedfree7",
        // and the lookups below build them the same way.
        if (tag == "unrooted" || tag == "ultrametric") fields >> sub;
        fields >> k;
        std::string rest;
        std::getline(fields, rest);
        lines[tag + sub + k] = rest;
    }
    // Since lines is a map, this counts distinct keys: 210 of them, seven for each tree.
    ASSERT_EQ(lines.size(), 30u * 7) << "R did not answer for every tree";
    const auto numbers = [](const std::string& text) {
        std::vector<double> v;
        std::istringstream in(text);
        for (double x; in >> x;) v.push_back(x);
        return v;
    };
    int negativeCases = 0;
    for (int k = 1; k <= 30; ++k) {
        const std::string key = std::to_string(k);
        const std::vector<double> dist = numbers(lines["dist" + key]);
        const double power = numbers(lines["power" + key]).at(0);
        std::string tree = lines["tree" + key];
        // The rest of the line starts with the space that followed k. Tip names have no spaces, so
        // all can go.
        tree.erase(std::remove(tree.begin(), tree.end(), ' '), tree.end());
        // Solves pairs = n * (n - 1) / 2 for n: 15 pairs give (1 + sqrt(121)) / 2 = 6. lround
        // absorbs a rounding error in the root.
        const int n = static_cast<int>(std::lround((1 + std::sqrt(1 + 8.0 * dist.size())) / 2));
        Strings names;
        for (int i = 1; i <= n; ++i) names.push_back("t" + std::to_string(i));
        for (bool clock : {false, true})
            for (bool negative : {false, true}) {
                const LSTreeFit fit = clock ? kitschDLL(n, names, dist, tree, negative, power)
                                            : fitchDLL(n, names, dist, tree, negative, power);
                // The sum of squares comes first and the fitted distances after it, hence the size
                // check and p + 1 below.
                const std::vector<double> r =
                    numbers(lines[std::string(clock ? "ultrametric" : "unrooted") + (negative ? "free" : "nonneg") + key]);
                ASSERT_EQ(r.size(), dist.size() + 1) << k;
                EXPECT_NEAR(fit.RSS, r[0], 1e-6 * r[0] + 1e-12) << "tree " << k << (clock ? " clock" : " no clock")
                                                                 << (negative ? " negative allowed" : "");
                for (std::size_t p = 0; p < dist.size(); ++p)
                    EXPECT_NEAR(fit.fitted[p], r[p + 1], 1e-6 * std::fabs(r[p + 1]) + 1e-9) << "tree " << k;
                // A ":-" in the tree text is a negative branch length. In such a case the limit to
                // non-negative lengths changes the fit, so the two R answers differ.
                if (negative && fit.tree.find(":-") != std::string::npos) ++negativeCases;
            }
    }
    EXPECT_GT(negativeCases, 5);  // the constrained fits were put to work
}

// PHYLIP's fitch and kitsch on the same user tree and weights print the
// sum over both triangles; the exact fit is never above half of it.
TEST(DistClock, NeverAboveTheSumOfSquaresPhylipPrints) {
    ASSERT_TRUE(test::Installed("/usr/lib/phylip/bin/fitch", "phylip"));
    const Strings names{"A", "B", "C", "D", "E", "F"};
    const char* const tree = "((((A,B),C),(D,E)),F);";
    for (int seed = 1; seed <= 3; ++seed) {
        // Distances of a clock tree, disturbed by up to 30 %.
        std::vector<double> d{0.30, 0.50, 0.45, 0.60, 0.65, 0.40, 0.70, 0.75, 0.50, 0.30, 0.90, 0.95, 0.85, 0.80, 0.85};
        // The sine makes the disturbance the same on each run: for seed 1 the first distance is
        // 0.30 * (1 + 0.3 * sin(7)), about 0.359.
        for (std::size_t k = 0; k < d.size(); ++k) d[k] *= 1.0 + 0.3 * std::sin(seed * 7.0 + 3.0 * k);
        test::TempFolder folder;
        {
            // PHYLIP reads a name field of 10 characters, so names are padded to that width. The
            // full square is written from the packed triangle. The block closes both files before
            // the programs read them.
            std::ofstream in(folder.path() + "/infile");
            in << "    6\n";
            for (int i = 0; i < 6; ++i) {
                in << names[i] << std::string(10 - names[i].size(), ' ');
                for (int j = 0; j < 6; ++j) {
                    const double v = i == j ? 0 : d[i > j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i];
                    in << " " << std::to_string(v);
                }
                in << "\n";
            }
            std::ofstream(folder.path() + "/intree") << tree << "\n";
        }
        for (bool clock : {false, true}) {
            const std::string program = clock ? "kitsch" : "fitch";
            // Old output files would make PHYLIP ask what to do with them and use up the piped
            // answers, so they are removed first; both programs run in this folder. The answers
            // choose the user tree, set the power to 2 as in the calls below, and accept the
            // settings.
            distance::testing::RunProgram({"/bin/sh", "-c",
                                           "rm -f outfile outtree; printf 'U\\nP\\n2\\nY\\n' | /usr/lib/phylip/bin/" +
                                               program + " >/dev/null"},
                                          folder.path());
            std::ifstream out(folder.path() + "/outfile");
            // Stays at -1 if no value is found, which the check after the loop catches.
            double printed = -1;
            for (std::string line; std::getline(out, line);)
                if (const auto at = line.find("Sum of squares ="); at != std::string::npos) {
                    // 16 is the length of "Sum of squares =", so the number is read from just
                    // after the equals sign.
                    std::istringstream value(line.substr(at + 16));
                    double v = 0;
                    if (value >> v) printed = v;
                }
            ASSERT_GT(printed, 0) << program << " printed no sum of squares";
            const LSTreeFit fit = clock ? kitschDLL(6, names, d, tree, false, 2) : fitchDLL(6, names, d, tree, false, 2);
            // One-sided, because the exact fit may be better than PHYLIP's iterated one. A printed
            // 0.2 allows up to 0.1005.
            EXPECT_LE(fit.RSS, printed / 2 + 5e-4) << program << " seed " << seed;
        }
    }
}

}  // namespace
}  // namespace korvi::phylo::clock
