// The distribution functions, rank correlation, multiple regression,
// principal components, correspondence analysis and the maximum-likelihood
// negative binomial shape against R. All data are written once and one
// Rscript run computes every reference value; the tests share its answers.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "numeric/Matrix.h"
#include "numeric/MultiVar.h"
#include "numeric/StatDistr.h"
#include "numeric/mNumRec.h"
#include "support/TempFolder.h"

namespace korvi::numeric {
namespace {

// One argument set of a distribution function: kind and up to three numbers.
struct GridPoint {
    std::string kind;  // chisq, f, t, norm, binom, nbinom, pois
    // The meaning depends on the kind: chisq has df and x; f has both df and F; t has df and t;
    // norm has z; binom has n, k and p; nbinom has mean, shape and count; pois has mean and count.
    // Unused places hold 0. The R script and the dispatch in the grid test both read this order.
    double a, b, c;
};

// The inputs as both sides see them: the tests pass these values to the library, and R() writes
// the same values to files for the script.
struct Data {
    std::vector<GridPoint> grid;
    std::vector<double> spearmanX, spearmanY;
    Matrix regressionX;
    std::vector<double> regressionY;
    Matrix pca;
    Matrix ca;
    std::vector<double> nbCounts;
};

// Built on first use and then shared. One engine feeds all the random sets in turn, so adding or
// removing a draw changes every set after it, on both sides of the comparison alike.
const Data& SharedData() {
    static const Data data = [] {
        Data d;
        // Arguments away from the cut-offs (F and t tails below 1e-7 of x,
        // normal beyond 12).
        for (int df : {1, 2, 5, 10, 30, 100, 400})
            for (double q : {0.05, 0.3, 0.9, 1.0, 1.7, 3.0}) d.grid.push_back({"chisq", double(df), q * df, 0});
        for (auto [d1, d2] : {std::pair{1, 1}, {1, 10}, {3, 7}, {5, 20}, {12, 4}, {40, 60}})
            for (double F : {0.05, 0.5, 1.0, 2.5, 6.0, 30.0}) d.grid.push_back({"f", double(d1), double(d2), F});
        for (int df : {1, 2, 4, 10, 50, 300})
            for (double t : {0.01, 0.4, 1.0, 2.2, 4.5, 9.0}) d.grid.push_back({"t", double(df), t, 0});
        for (double z : {-11.5, -6.0, -2.5, -0.7, 0.0, 0.3, 1.28, 1.29, 3.3, 8.0}) d.grid.push_back({"norm", z, 0, 0});
        // With n = 10 the point k = 15 lies beyond the largest possible count, where the
        // cumulative probability is 1.
        for (auto [n, p] : {std::pair{16, 0.5}, {10, 0.1}, {40, 0.73}, {200, 0.02}})
            for (int k : {0, 1, 3, 8, 15}) d.grid.push_back({"binom", double(n), double(k), p});
        for (auto [m, k] : {std::pair{0.5, 0.3}, {2.0, 1.0}, {4.0, 12.5}, {10.0, 169.0}, {1.5, 400.0}})
            for (int x : {0, 1, 2, 5, 12}) d.grid.push_back({"nbinom", m, k, double(x)});
        // These means pass through PoissonProbabilityViaTable, which has to rebuild each of them
        // exactly from integer counts out of a million.
        for (double m : {0.2, 1.5, 7.0})
            for (int x : {0, 1, 2, 4}) d.grid.push_back({"pois", m, double(x), 0});

        std::mt19937_64 rng(20260914);
        std::normal_distribution<double> normal(0, 1);
        for (int i = 0; i < 40; ++i) {
            const double x = std::round(normal(rng) * 3) / 2;  // half-units: many ties
            d.spearmanX.push_back(x);
            // Y follows x with slope 0.6 plus noise and is rounded to half-units as well, so ties
            // occur in both variables.
            d.spearmanY.push_back(std::round((0.6 * x + normal(rng)) * 2) / 2);
        }
        d.regressionX = Matrix(30, 3);
        for (int i = 0; i < 30; ++i) {
            for (int j = 0; j < 3; ++j) d.regressionX(i, j) = normal(rng) * (j + 1);
            // The second predictor has no part in the response. The test compares with R's fit to
            // the same sample, not with the coefficients 2, -1.5 and 0.7 used here.
            d.regressionY.push_back(2 - 1.5 * d.regressionX(i, 0) + 0.7 * d.regressionX(i, 2) + normal(rng));
        }
        d.pca = Matrix(25, 4);
        for (int i = 0; i < 25; ++i) {
            const double common = normal(rng);
            // A shared factor with alternating sign correlates the columns, the growing scale
            // makes the covariance and correlation analyses differ, and the offset 10 * j gives
            // the columns different means so that centring matters.
            for (int j = 0; j < 4; ++j) d.pca(i, j) = (j + 1) * (common * (j % 2 ? -1 : 1) + normal(rng)) + 10 * j;
        }
        std::poisson_distribution<int> counts(6);
        d.ca = Matrix(6, 5);
        // Adding at least 1 keeps every cell, and so every row and column total, above zero. The
        // extra weight on the diagonal gives rows and columns an association to find.
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 5; ++j) d.ca(i, j) = counts(rng) + (i == j ? 8 : 1);
        // A Poisson count whose rate is gamma distributed is negative binomial. Shape 1.7 and
        // scale 2.5 / 1.7 give shape parameter 1.7, mean 2.5 and variance 2.5 + 2.5 * 2.5 / 1.7,
        // about 6.18.
        std::gamma_distribution<double> rate(1.7, 2.5 / 1.7);
        for (int i = 0; i < 400; ++i) d.nbCounts.push_back(std::poisson_distribution<int>(rate(rng))(rng));
        return d;
    }();
    return data;
}

// Each result is printed as a name, a space and a number with 17 significant digits, enough to
// restore the double exactly. R counts from 1, so the script subtracts 1 to match the C++ indices.
// The intercept is stored as "lm 3" because MultipleRegression returns it after the slopes. The
// canonical correlations are squared to become eigenvalues.
const char* const kScript = R"(
suppressPackageStartupMessages(library(MASS))
a <- commandArgs(trailingOnly = TRUE)
rd <- function(f) as.matrix(read.csv(file.path(a[1], f), header = FALSE))
out <- character(0)
put <- function(name, v) out <<- c(out, sprintf("%s %.17g", name, v))
g <- read.csv(file.path(a[1], "grid.csv"), header = FALSE, stringsAsFactors = FALSE)
for (i in seq_len(nrow(g))) {
  k <- g[i, 1]; x <- g[i, 2]; y <- g[i, 3]; z <- g[i, 4]
  v <- switch(k,
    chisq = pchisq(y, x),
    f = pf(z, x, y, lower.tail = FALSE),
    t = pt(y, x, lower.tail = FALSE),
    norm = pnorm(-abs(x)),
    binom = pbinom(y, x, z),
    nbinom = dnbinom(z, size = y, mu = x),
    pois = dpois(y, x))
  put(paste("grid", i - 1), v)
}
s <- rd("spearman.csv"); put("spearman", cor(s[, 1], s[, 2], method = "spearman"))
r <- rd("regression.csv"); b <- coef(lm(r[, 4] ~ r[, 1:3]))
for (j in 1:3) put(paste("lm", j - 1), b[j + 1]); put("lm 3", b[1])
p <- rd("pca.csv")
for (sc in c(TRUE, FALSE)) {
  pc <- prcomp(p, scale. = sc); tag <- if (sc) "cor" else "cov"
  for (j in 1:4) put(paste(tag, "ev", j - 1), pc$sdev[j]^2)
  for (i in 1:4) for (j in 1:4) put(paste(tag, "rot", i - 1, j - 1), pc$rotation[i, j])
  for (i in 1:nrow(p)) for (j in 1:2) put(paste(tag, "x", i - 1, j - 1), pc$x[i, j])
}
ca <- corresp(rd("ca.csv"), nf = 4)
for (j in 1:4) put(paste("ca", j - 1), ca$cor[j]^2)
x <- rd("nb.csv")[, 1]; n <- length(x); m <- mean(x); v <- var(x); c0 <- m^2 / (v - m)
lnL <- function(k) n * (-lgamma(k) - k * log(m / k + 1)) + sum(lgamma(k + x) - lgamma(x + 1) + x * log(m / (m + k)))
put("nbkml", optimize(lnL, c(0.001, 2 * c0), maximum = TRUE, tol = 1e-10)$maximum)
writeLines(out)
)";

void WriteMatrix(const std::string& path, const Matrix& m) {
    std::ofstream file(path);
    // Seventeen digits let R read back the same doubles. No header line is written, as the script
    // reads the files with header = FALSE.
    file.precision(17);
    for (std::size_t i = 0; i < m.rows(); ++i)
        for (std::size_t j = 0; j < m.cols(); ++j) file << m(i, j) << (j + 1 < m.cols() ? "," : "\n");
}

Matrix Columns(const std::vector<std::vector<double>>& columns) {
    // The first column sets the number of rows, so there must be at least one column and none may
    // be longer than the first.
    Matrix m(columns[0].size(), columns.size());
    for (std::size_t j = 0; j < columns.size(); ++j)
        for (std::size_t i = 0; i < columns[j].size(); ++i) m(i, j) = columns[j][i];
    return m;
}

using Reference = std::map<std::string, double>;

// Writes the data, runs the script once and keeps its answers for the rest of the process. If R
// cannot be started or prints nothing, the map stays empty and each lookup through Ref fails its
// own test.
const Reference& R() {
    static const Reference reference = [] {
        const Data& d = SharedData();
        test::TempFolder dir;
        {
            // The inner block closes the grid file, and so flushes it, before R starts.
            // WriteMatrix does this on return, and the unnamed stream for the script at the end of
            // its statement.
            std::ofstream grid(dir / "grid.csv");
            grid.precision(17);
            for (const GridPoint& p : d.grid) grid << p.kind << "," << p.a << "," << p.b << "," << p.c << "\n";
        }
        WriteMatrix(dir / "spearman.csv", Columns({d.spearmanX, d.spearmanY}));
        // The response goes into the fourth column, next to the three predictors, because the
        // script regresses r[, 4] on r[, 1:3].
        Matrix regression(30, 4);
        for (int i = 0; i < 30; ++i) {
            for (int j = 0; j < 3; ++j) regression(i, j) = d.regressionX(i, j);
            regression(i, 3) = d.regressionY[i];
        }
        WriteMatrix(dir / "regression.csv", regression);
        WriteMatrix(dir / "pca.csv", d.pca);
        WriteMatrix(dir / "ca.csv", d.ca);
        WriteMatrix(dir / "nb.csv", Columns({d.nbCounts}));
        std::ofstream(dir / "check.R") << kScript;
        Reference ref;
        const std::string command = "Rscript --vanilla " + (dir / "check.R") + " " + dir.path();
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, pipe)) {
                std::string text(line);
                // Names may contain spaces themselves, so the cut is made at the last one: "cor
                // rot 0 1 0.5" gives the key "cor rot 0 1" and the value 0.5. The newline after
                // the number does not disturb std::stod.
                const auto cut = text.find_last_of(' ');
                if (cut != std::string::npos) ref[text.substr(0, cut)] = std::stod(text.substr(cut + 1));
            }
            ::pclose(pipe);
        }
        return ref;
    }();
    return reference;
}

double Ref(const std::string& key) {
    const auto it = R().find(key);
    // A missing key is reported by name, and the NaN returned then fails the caller's comparison
    // instead of passing for a number.
    if (it == R().end()) {
        ADD_FAILURE() << "R gave no value for " << key;
        return NAN;
    }
    return it->second;
}

::testing::AssertionResult RelativelyNear(double ours, double reference, double tol) {
    // The tolerance scales with the reference, so a reference of 0 demands an exact match. A NaN
    // on either side makes the comparison false and ends in failure.
    if (std::fabs(ours - reference) <= tol * std::fabs(reference)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ours << " vs R " << reference;
}

// The Poisson probabilities reach the user as the expected counts of a
// fitted table: a table of a million sites with mean m, in unpooled classes.
double PoissonProbabilityViaTable(double m, int x) {
    const int whole = static_cast<int>(m);
    // The sites are split between the two counts around m to give that mean. For m = 1.5 half a
    // million sites have count 1 and as many have count 2; for m = 7 the whole million has count
    // 7.
    std::vector<int> f(whole + 2, 0);
    f[whole] = static_cast<int>(std::lround(1e6 * (1 - (m - whole))));
    f[whole + 1] = static_cast<int>(std::lround(1e6 * (m - whole)));
    double mean, variance;
    std::vector<double> expected;
    int pooled;
    PoissonExpectedFreq(f, whole + 2, mean, expected, pooled, variance);
    EXPECT_EQ(mean, m);
    // The class must lie below the last one, index pooled - 1, so that the value read belongs to a
    // single count and not to a merged tail.
    EXPECT_LT(x, pooled - 1);
    return expected[x] / 1e6;
}

TEST(RReference, DistributionFunctionsAgreeToEightDigits) {
    const Data& d = SharedData();
    // The position in the grid is the key, since the script numbers the rows of grid.csv in the
    // same order.
    for (std::size_t i = 0; i < d.grid.size(); ++i) {
        const GridPoint& p = d.grid[i];
        double ours = 0;
        // The parameter orders differ between the functions: TProbOneTail takes t before the
        // degrees of freedom, whereas the grid stores the degrees of freedom first.
        if (p.kind == "chisq") ours = ChiSqd(int(p.a), p.b);
        else if (p.kind == "f") ours = FProb(int(p.a), int(p.b), p.c);
        else if (p.kind == "t") ours = TProbOneTail(p.b, int(p.a));
        else if (p.kind == "norm") ours = NormalTailProb(p.a, true);
        else if (p.kind == "binom") ours = BinomialCDF(int(p.a), int(p.b), p.c);
        else if (p.kind == "nbinom") ours = NegBinProb(p.a, p.b, int(p.c));
        else if (p.kind == "pois") ours = PoissonProbabilityViaTable(p.a, int(p.b));
        // The tolerance is relative because some tails are tiny. At z = -11.5 the probability is
        // below 1e-29, and an absolute limit of 1e-8 would accept any small number there.
        EXPECT_TRUE(RelativelyNear(ours, Ref("grid " + std::to_string(i)), 1e-8))
            << p.kind << "(" << p.a << ", " << p.b << ", " << p.c << ")";
    }
}

TEST(RReference, SpearmanWithTiesEqualsR) {
    // Copies are needed because SpearmanRankCorr replaces its arguments with sorted ranks, and the
    // shared data must stay as R saw them.
    std::vector<double> x = SharedData().spearmanX, y = SharedData().spearmanY;
    int df;
    double rs, p;
    std::string report;
    SpearmanRankCorr(x, y, 40, df, rs, p, false, report);
    EXPECT_TRUE(RelativelyNear(rs, Ref("spearman"), 1e-12));
}

TEST(RReference, MultipleRegressionEqualsLm) {
    const Data& d = SharedData();
    std::vector<double> b, fitted, residuals;
    std::string report;
    MultipleRegression(d.regressionX, d.regressionY, 3, 30, {"a", "b", "c"}, "y", b, fitted, residuals, report);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(b[j], Ref("lm " + std::to_string(j)), 1e-10) << j;
}

TEST(RReference, PrincipalComponentsEqualPrcompUpToSign) {
    for (bool correlation : {true, false}) {
        const std::string tag = correlation ? "cor " : "cov ";
        // Each pass takes a fresh copy, as the correlation route may standardise the matrix in
        // place and would spoil the covariance pass that follows.
        Matrix X = SharedData().pca, scores, vectors(4, 4);
        std::vector<double> values(4);
        std::string report;
        PrincipalComponents(X, 25, 4, {"v1", "v2", "v3", "v4"}, correlation, scores, 4, values, vectors, nullptr,
                            false, false, false, 0, report, 1e-12);
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(RelativelyNear(values[k], Ref(tag + "ev " + std::to_string(k)), 1e-9)) << tag << k;
            // The sign is settled once per component from the first loading. The same factor is
            // applied to the scores, because flipping an eigenvector flips its scores with it.
            const double sign = vectors(0, k) * Ref(tag + "rot 0 " + std::to_string(k)) < 0 ? -1 : 1;
            for (int v = 0; v < 4; ++v)
                EXPECT_NEAR(sign * vectors(v, k), Ref(tag + "rot " + std::to_string(v) + " " + std::to_string(k)), 1e-8);
            // The script prints scores for the first two components, so later ones have no
            // reference to look up.
            for (int i = 0; i < 25 && k < 2; ++i)
                EXPECT_NEAR(sign * scores(i, k), Ref(tag + "x " + std::to_string(i) + " " + std::to_string(k)), 1e-8);
        }
    }
}

// A 6 by 5 table has five eigenvalues: the trivial 1 at index 0 and four real axes, which match
// the four requested from corresp. The correlations in rho leave the trivial axis out, so rho[k -
// 1] belongs to lambda[k].
TEST(RReference, CorrespondenceEigenvaluesAreCorrespSquared) {
    Matrix F = SharedData().ca, M, U, V, Rows, Cols;
    std::vector<double> lambda, rho;
    RA(F, 6, 5, M, lambda, U, V, Rows, Cols, rho, nullptr);
    EXPECT_NEAR(lambda[0], 1, 1e-12);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(RelativelyNear(lambda[k], Ref("ca " + std::to_string(k - 1)), 1e-9)) << k;
        // The row-column correlation of an axis is its canonical correlation.
        EXPECT_NEAR(std::fabs(rho[k - 1]), std::sqrt(lambda[k]), 1e-9) << k;
    }
}

TEST(RReference, NegBinKMLAgreesWithOptimize) {
    const auto& x = SharedData().nbCounts;
    // The likelihood is flat around its maximum, so a search on its values locates k far less
    // sharply than the other quantities here. That is why the limit is a wide, absolute 1e-3.
    EXPECT_NEAR(NegBinKML(x, static_cast<int>(x.size())), Ref("nbkml"), 1e-3);
}

}  // namespace
}  // namespace korvi::numeric
