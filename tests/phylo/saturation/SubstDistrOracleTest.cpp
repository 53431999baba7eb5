// Substitutions counted along the branches of a simulated lineage, checked in
// one R run: the class table against tabulate, the expected frequencies and
// chi-square of the three fits against dpois, dbinom and dnbinom at the
// fitted parameters, and the invariant-site estimate against R's own
// minimisation of the same measure; on real data, the estimate against R's
// scan of the measure over every whole number of invariant sites.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "phylo/saturation/SubstDistr.h"
#include "support/Installed.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::phylo {
namespace {

// The invariant-site measure of the table `obs`: sqrt(X2 / N) of the table
// with u sites taken from class 0, fitted by the Poisson (or the negative
// binomial while its shape stays below 170 and the variance exceeds the mean).
const char* const kInvariantMeasure = R"R(
phi <- function(u, negbin) {
  f <- obs; f[1] <- round(f[1] - u)
  nc <- length(f); y <- 0:(nc - 1); n <- sum(f)
  mu <- sum(y * f) / n; v <- sum(f * (y - mu)^2) / (n - 1)
  P <- function(i) dpois(i, mu)
  if (negbin && v > mu) {
    if (!(sum(f * (y - mu)^2) / n > mu)) return(Inf)  # no finite shape
    A <- c(rev(cumsum(rev(f)))[-1], 0)
    g <- function(k) n * log(1 + mu / k) - sum(A / (k + y))
    hi <- mu^2 / (v - mu); while (g(hi) <= 0 && hi < 2e5) hi <- 2 * hi
    if (g(hi) <= 0) return(Inf)
    k <- uniroot(g, c(1e-6, hi), tol=1e-12)$root
    if (k < 170) P <- function(i) dnbinom(i, size=k, mu=mu)
  }
  p <- P(0:(nc - 2)); p <- c(p, 1 - sum(p)); E <- n * p
  d <- nc; while (!(E[d] > 1 || d - 1 <= 3)) d <- d - 1
  Op <- c(f[seq_len(d - 1)], sum(f[d:nc])); Ep <- c(E[seq_len(d - 1)], n * sum(p[d:nc]))
  sqrt(sum((Op - Ep)^2 / Ep) / n)
}
)R";

// Reads "counts.txt" (one count per site) and "fits.txt" (per fit: name,
// parameters, our pooled expected frequencies) and writes "r.out": named
// rows of numbers.
const char* const kFitScript = R"R(
x <- scan("counts.txt", quiet=TRUE)
N <- length(x)
out <- c(paste("tabulate", paste(tabulate(x + 1, nbins=max(x) + 1), collapse=" ")))
row <- function(name, v) out <<- c(out, paste(name, paste(sprintf("%.17g", v), collapse=" ")))
obs <- tabulate(x + 1, nbins=max(x) + 1)
# Classes 0.. until N P(i) falls below the threshold; the tail from the
# highest class d with N P(d) > 1 (d >= lowest - 1) pooled into class d.
fit <- function(name, P, threshold, lowest) {
  L <- 0; while (N * P(L) >= threshold) L <- L + 1
  p <- P(0:L); E <- N * p
  d <- L; while (!(d < lowest || E[d + 1] > 1)) d <- d - 1
  d <- max(d, 0)
  Ep <- c(E[seq_len(d)], N * sum(p[(d + 1):(L + 1)]))
  O <- c(obs, rep(0, max(0, d + 1 - length(obs))))
  Op <- c(O[seq_len(d)], sum(O[(d + 1):length(O)]))
  X2 <- sum((Op - Ep)^2 / Ep)
  row(paste0(name, "E"), Ep); row(paste0(name, "X2"), X2)
  row(paste0(name, "P"), 1 - pchisq(X2, length(Ep) - (if (name == "negbin") 3 else 2)))
}
m <- mean(x)
fit("poisson", function(i) dpois(i, m), 1e-4, 3)
fit("binomial", function(i) dbinom(i, N, m / N), 1e-4, 3)
k <- scan("k.txt", quiet=TRUE)
fit("negbin", function(i) dnbinom(i, size=k, mu=m), 0.01, 4)

# The invariant-site measure on the second lineage, its minimum by optimize
# and a scan nearby, and over all u.
obs <- tabulate(scan("invariant.txt", quiet=TRUE) + 1)
for (negbin in c(FALSE, TRUE)) {
  best <- optimize(function(u) phi(u, negbin), c(0, obs[1]))$minimum
  near <- max(0, round(best) - 15):min(obs[1], round(best) + 15)
  all <- 0:obs[1]
  row(if (negbin) "invNegBin" else "invPoisson",
      c(near[which.min(sapply(near, phi, negbin=negbin))], all[which.min(sapply(all, phi, negbin=negbin))]))
}
writeLines(out, "r.out")
)R";

std::map<std::string, std::vector<double>> NamedRows(const std::string& file) {
    std::ifstream in(file);
    std::map<std::string, std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        for (double v; fields >> v;) rows[name].push_back(v);
    }
    return rows;
}

// n sequences, each derived from the one before: a share of the sites never
// change, the rest at gamma-distributed rates.
struct Lineage {
    int n = 16;
    double invariant = 0.33;
    double shape = 0.8;
    double rate = 0.07;
};

std::vector<std::string> SimulatedLineage(const Lineage& lineage, int len) {
    const int n = lineage.n;
    std::mt19937 rng(58);
    std::gamma_distribution<double> rate(lineage.shape, 1 / lineage.shape);
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> base(0, 3);
    std::vector<double> rates(len);
    for (double& r : rates) r = u(rng) < lineage.invariant ? 0 : rate(rng);
    std::vector<std::string> seqs(1, std::string(len, 'A'));
    for (char& c : seqs[0]) c = "ACGU"[base(rng)];
    for (int k = 1; k < n; ++k) {
        std::string next = seqs.back();
        for (int s = 0; s < len; ++s)
            if (u(rng) < std::min(1.0, lineage.rate * rates[s]))
                next[s] = "ACGU"[(std::string("ACGU").find(next[s]) + 1 + base(rng) % 3) % 4];
        seqs.push_back(next);
    }
    return seqs;
}

// The substitutions along the lineage's branches "1..2", "2..3", ...
std::vector<std::int32_t> BranchSubstitutions(const Lineage& lineage, int len) {
    std::vector<std::string> branches;
    for (int k = 1; k < lineage.n; ++k) branches.push_back(std::to_string(k) + ".." + std::to_string(k + 1));
    return GetNucSubstSites(SimulatedLineage(lineage, len), lineage.n, len, branches);
}

double PooledChiSquare(const std::vector<int>& f, const std::vector<double>& expected, int nPooled) {
    double X2 = 0;
    for (int i = 0; i < nPooled; ++i) X2 += (f[i] - expected[i]) * (f[i] - expected[i]) / expected[i];
    return X2;
}

// The last number of the report's Sum row, and the P value after "P = ".
std::pair<std::string, std::string> SumAndP(const std::string& report) {
    const std::size_t sum = report.find("Sum ");
    const std::size_t end = report.find('\r', sum);
    const std::string row = report.substr(sum, end - sum);
    const std::size_t p = report.find("P = ");
    return {row.substr(row.find_last_of(' ') + 1), TrimBlanks(report.substr(p + 4, 6))};
}

TEST(SubstDistrOracle, FitsClassTablesAndInvariantSitesAgreeWithR) {
    test::ScriptedHost ui;  // any message box fails the test
    test::UseHost use(ui);
    const int len = 900;
    const std::vector<std::int32_t> sites = BranchSubstitutions(Lineage{}, len);
    const std::vector<std::int32_t> perSite = SubstCountsPerSite(sites, len);
    const std::vector<std::int32_t> table = SubstClassTable(perSite, len);

    // Our fits: pooled expected frequencies, pooled observed counts, parameters.
    struct Fit {
        std::vector<int> f;
        std::vector<double> expected;
        int nPooled = 0;
    };
    std::map<std::string, Fit> fits;
    const int classes = static_cast<int>(table.size());
    double mean = 0, variance = 0, p = 0, k = 0;
    fits["poisson"].f = table;
    numeric::PoissonExpectedFreq(fits["poisson"].f, classes, mean, fits["poisson"].expected, fits["poisson"].nPooled,
                                 variance);
    fits["binomial"].f = table;
    numeric::BinomialExpectedFreq(fits["binomial"].f, classes, mean, p, fits["binomial"].expected,
                                  fits["binomial"].nPooled, &variance);
    fits["negbin"].f = table;
    int negClasses = classes;
    ASSERT_EQ(numeric::NegBinExpectedFreq(fits["negbin"].f, negClasses, k, mean, fits["negbin"].expected,
                                          fits["negbin"].nPooled),
              0);

    std::map<std::string, std::string> reports;
    for (const auto& [name, type] : {std::pair{"poisson", DistrType::Poisson}, std::pair{"binomial", DistrType::Binomial},
                                     std::pair{"negbin", DistrType::NegBinomial}})
        reports[name] = FitSubstitutions(sites, len, 1, type);
    // Few branches and one invariant-site measure without local minima: a
    // search from anywhere must find its one minimum.
    const std::vector<std::int32_t> invariant =
        SubstCountsPerSite(BranchSubstitutions(Lineage{6, 0.4, 2, 0.06}, len), len);
    std::map<std::string, double> pinv;
    for (const auto& [name, model] : {std::pair{"invPoisson", numeric::Poisson0NegBin1KORVIDecide2::Poisson},
                                      std::pair{"invNegBin", numeric::Poisson0NegBin1KORVIDecide2::NegBin}}) {
        std::string report;
        ASSERT_TRUE(GetPinv2(1e-5, pinv[name], model, invariant, len, report)) << report;
    }

    test::TempFolder folder;
    {
        std::ofstream counts(folder / "counts.txt");
        for (const std::int32_t c : perSite) counts << c << '\n';
        std::ofstream other(folder / "invariant.txt");
        for (const std::int32_t c : invariant) other << c << '\n';
        char text[40];
        std::snprintf(text, sizeof text, "%.17g\n", k);
        std::ofstream(folder / "k.txt") << text;
    }
    test::WriteWholeFile(folder / "fit.R", std::string(kInvariantMeasure) + kFitScript);
    ASSERT_EQ(std::system(("cd '" + folder.path() + "' && /usr/bin/Rscript fit.R > r.log 2>&1").c_str()), 0)
        << test::ReadWholeFile(folder / "r.log");
    auto r = NamedRows(folder / "r.out");

    ASSERT_EQ(r["tabulate"].size(), table.size());
    for (std::size_t c = 0; c < table.size(); ++c) EXPECT_EQ(r["tabulate"][c], table[c]) << "class " << c;
    EXPECT_GT(table.size(), 8u);  // a table worth pooling

    for (auto& [name, fit] : fits) {
        const std::vector<double>& E = r[name + "E"];
        ASSERT_EQ(E.size(), static_cast<std::size_t>(fit.nPooled)) << name;
        for (int i = 0; i < fit.nPooled; ++i)
            EXPECT_NEAR(fit.expected[i], E[i], 1e-8 * std::max(1.0, E[i])) << name << " class " << i;
        const double X2 = r[name + "X2"].at(0);
        EXPECT_NEAR(PooledChiSquare(fit.f, fit.expected, fit.nPooled), X2, 1e-8 * std::max(1.0, X2)) << name;
        // The report prints the same chi-square and its P value.
        const auto [sum, P] = SumAndP(reports[name]);
        EXPECT_EQ(sum, TrimBlanks(FormatNumFixed(X2, 12, 2))) << reports[name];
        EXPECT_EQ(P, TrimBlanks(FormatNumFixed(r[name + "P"].at(0), 6, 4))) << reports[name];
    }

    // Pinv = u / (u + N), N the sites left after taking round(u) from class 0.
    for (const auto& [name, estimate] : pinv) {
        double u = estimate * len;
        for (int pass = 0; pass < 5; ++pass) u = estimate * (len - std::round(u)) / (1 - estimate);
        ASSERT_EQ(r[name].size(), 2u) << name;
        EXPECT_EQ(r[name][0], r[name][1]) << name << ": the fixture's measure has more than one minimum";
        EXPECT_LE(std::fabs(u - r[name][0]), 1.0) << name << ": ours " << u << ", R " << r[name][0];
    }
    // The Poisson needs the invariant class that the simulation put in.
    EXPECT_GT(pinv["invPoisson"], 0.2);
}

// The least measure over every whole number u of invariant sites (the first
// of equal values) and its Pinv = u / (u + N), N the sites left, for both
// models. The per-site counts are in counts.txt.
const char* const kInvariantScan = R"R(
x <- scan("counts.txt", quiet = TRUE)
obs <- tabulate(x + 1)
for (negbin in c(FALSE, TRUE)) {
  u <- 0:obs[1]; measure <- sapply(u, phi, negbin = negbin); best <- which.min(measure)
  cat(if (negbin) "negbin" else "poisson", sprintf("%.17g", c(u[best] / length(x), measure[best])), "\n")
}
)R";

// The woodmouse sites, whose changes phangorn counts by parsimony on their
// neighbour-joining tree.
const char* const kWoodmouseCounts = R"R(
suppressMessages(library(phangorn))
args <- commandArgs(TRUE)
sites <- read.phyDat(args[1], format = "fasta")
x <- parsimony(read.tree(args[2]), sites, site = "site")[attr(sites, "index")]
writeLines(as.character(x), "counts.txt")
)R";

std::vector<std::int32_t> ReadCounts(const std::string& file) {
    std::vector<std::int32_t> counts;
    std::ifstream in(file);
    for (std::int32_t c; in >> c;) counts.push_back(c);
    return counts;
}

// Our estimate from the per-site counts in the folder, against R's scan of the
// same measure: the same least measure and the same Pinv.
void ExpectLeastMeasureOfEveryWholeCount(const test::TempFolder& folder) {
    test::WriteWholeFile(folder / "scan.R", std::string(kInvariantMeasure) + kInvariantScan);
    ASSERT_EQ(std::system(("cd '" + folder.path() + "' && /usr/bin/Rscript scan.R > r.out 2> r.log").c_str()), 0)
        << test::ReadWholeFile(folder / "r.log");
    auto r = NamedRows(folder / "r.out");
    const std::vector<std::int32_t> counts = ReadCounts(folder / "counts.txt");
    const auto sites = static_cast<std::int32_t>(counts.size());
    const std::vector<std::int32_t> table = SubstClassTable(counts, sites);
    for (const auto& [name, model] : {std::pair{"poisson", numeric::Poisson0NegBin1KORVIDecide2::Poisson},
                                      std::pair{"negbin", numeric::Poisson0NegBin1KORVIDecide2::NegBin}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(r[name].size(), 2u);
        const double expected = r[name][0];
        double pinv = 0;
        std::string report;
        ASSERT_TRUE(GetPinv2(1e-5, pinv, model, counts, sites, report)) << report;
        EXPECT_NEAR(pinv, expected, 1e-12);
        EXPECT_NE(report.find("P(invariant) = " + FormatNumFixed(expected, 7, 5)), std::string::npos) << report;
        std::vector<int> left = table;
        left[0] -= static_cast<int>(std::lround(pinv * sites));
        double N = 0;
        bool poissonUsed = false;
        const double measure = model == numeric::Poisson0NegBin1KORVIDecide2::Poisson
                                   ? numeric::PinvFitPoisson(left, static_cast<int>(left.size()), N)
                                   : numeric::PinvFitNegBin(left, static_cast<int>(left.size()), N, poissonUsed);
        EXPECT_NEAR(measure, r[name][1], 1e-6);
    }
}

TEST(SubstDistrOracle, InvariantSitesOfWoodmouseTakeTheLeastMeasure) {
    ASSERT_TRUE(test::InstalledR({"phangorn"}));
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::string data = std::string(KORVI_TEST_DATA) + "/menus/";
    test::TempFolder folder;
    test::WriteWholeFile(folder / "counts.R", kWoodmouseCounts);
    ASSERT_EQ(std::system(("cd '" + folder.path() + "' && /usr/bin/Rscript counts.R '" + data + "woodmouse.fas' '" +
                           data + "woodmouse.nwk' > r.log 2>&1")
                              .c_str()),
              0)
        << test::ReadWholeFile(folder / "r.log");
    ASSERT_EQ(ReadCounts(folder / "counts.txt").size(), 965u);
    ExpectLeastMeasureOfEveryWholeCount(folder);
}

// Laurasiatherian's measure jumps where the upper classes pool, with local
// minima far from its least value: a search from half of class 0 stops at
// Pinv 0.18, where the measure is 3.13 against 2.40 at 0.39.
TEST(SubstDistrOracle, InvariantSitesOfLaurasiatherianTakeTheLeastMeasure) {
    ASSERT_TRUE(test::InstalledR({}));
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::ifstream classes(std::string(KORVI_TEST_DATA) + "/phylo/laurasiatherian-classes.txt");
    test::TempFolder folder;
    {
        std::ofstream counts(folder / "counts.txt");
        int changes = 0;
        for (int sites; classes >> sites; ++changes)
            for (int k = 0; k < sites; ++k) counts << changes << '\n';
    }
    ASSERT_EQ(ReadCounts(folder / "counts.txt").size(), 3179u);
    ExpectLeastMeasureOfEveryWholeCount(folder);
}

}  // namespace
}  // namespace korvi::phylo
