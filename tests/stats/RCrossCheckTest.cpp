// The statistics helpers and the standardisation against R on random data:
// one Rscript run computes every reference value from the same data file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "numeric/DataTool.h"
#include "stats/MathStat.h"
#include "stats/StatDescriptive.h"
#include "support/TempFolder.h"

namespace korvi::stats {
namespace {

using numeric::Matrix;

constexpr int kCases = 60;
constexpr int kVariables = 5;
// The R script spells out the same -999 when it turns codes into NA, so the two must change
// together.
constexpr double kMissing = -999;

// Reference values by name: "mean 2", "cor 3 1", ... (0-based indices).
using Reference = std::map<std::string, double>;

// Prints one line per value: a name, its 0-based indexes and the number with 17 digits, enough to
// restore a double exactly. The names must match what Key builds. Ranks are sorted before printing
// because the test ranks an already sorted column. Pairwise handling of NA drops a case only from
// the pairs it is missing in.
const char* const kScript = R"(
args <- commandArgs(trailingOnly = TRUE)
X <- as.matrix(read.csv(args[1], header = FALSE))
M <- as.matrix(read.csv(args[2], header = FALSE))
M[M == -999] <- NA
out <- character(0)
put <- function(name, v) out <<- c(out, sprintf("%s %.17g", name, v))
p <- ncol(X)
for (j in 1:p) {
  put(paste("mean", j - 1), mean(X[, j]))
  put(paste("sd", j - 1), sd(X[, j]))
  r <- sort(rank(X[, j]))
  for (k in seq_along(r)) put(paste("rank", j - 1, k - 1), r[k])
  z <- scale(X)[, j]
  for (k in seq_along(z)) put(paste("scale", j - 1, k - 1), z[k])
  put(paste("varna", j - 1), var(M[, j], na.rm = TRUE))
}
C <- cor(X); V <- cov(X); CM <- cor(M, use = "pairwise.complete.obs"); VM <- cov(M, use = "pairwise.complete.obs")
for (i in 1:p) for (j in 1:p) {
  put(paste("cor", i - 1, j - 1), C[i, j]); put(paste("cov", i - 1, j - 1), V[i, j])
  put(paste("corna", i - 1, j - 1), CM[i, j]); put(paste("covna", i - 1, j - 1), VM[i, j])
}
writeLines(out)
)";

// Seventeen digits let R read back the same doubles. No header line is written, as the script
// reads with header = FALSE, and the file is closed on return, before R opens it.
void WriteCsv(const std::string& path, const Matrix& m) {
    std::ofstream file(path);
    file.precision(17);
    for (std::size_t i = 0; i < m.rows(); ++i)
        for (std::size_t j = 0; j < m.cols(); ++j) file << m(i, j) << (j + 1 < m.cols() ? "," : "\n");
}

Reference RunR(const Matrix& data, const Matrix& withMissing) {
    // The folder has to live until R has finished, since the script and both data files are in it.
    const test::TempFolder dir;
    WriteCsv(dir / "x.csv", data);
    WriteCsv(dir / "m.csv", withMissing);
    std::ofstream(dir / "check.R") << kScript;
    const std::string command =
        "Rscript --vanilla '" + (dir / "check.R") + "' '" + (dir / "x.csv") + "' '" + (dir / "m.csv") + "'";
    Reference reference;
    // If the pipe cannot be opened the map stays empty, which the test reports as missing Rscript
    // output.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) {
            std::istringstream in(line);
            std::string word, name;
            double value = 0;
            std::vector<std::string> words;
            while (in >> word) words.push_back(word);
            // The last word is the number and the words before it, joined by single spaces, are
            // the key: "cor 3 1 0.25" stores 0.25 under "cor 3 1".
            value = std::stod(words.back());
            words.pop_back();
            for (const auto& w : words) name += (name.empty() ? "" : " ") + w;
            reference[name] = value;
        }
        ::pclose(pipe);
    }
    return reference;
}

// A negative j means there is no second index: Key("mean", 2) gives "mean 2", Key("cor", 3, 1)
// gives "cor 3 1".
std::string Key(const std::string& what, int i, int j = -1) {
    return what + " " + std::to_string(i) + (j >= 0 ? " " + std::to_string(j) : "");
}

TEST(RCrossCheck, DescriptiveStatisticsCorrelationsRanksAndStandardisation) {
    // The fixed seed gives the same data on each run with the same library.
    std::mt19937_64 rng(424242);
    std::normal_distribution<double> normal(5.0, 2.0);
    Matrix data(kCases, kVariables);
    for (int i = 0; i < kCases; ++i)
        for (int j = 0; j < kVariables; ++j) data(i, j) = normal(rng);
    for (int i = 0; i < kCases; ++i) data(i, 1) = std::round(data(i, 1) * 2) / 2;  // ties for the ranks
    for (int i = 0; i < kCases; ++i) data(i, 2) += 0.5 * data(i, 0);                 // some correlation
    Matrix withMissing = data;
    std::uniform_int_distribution<int> pick(0, kCases - 1);
    // The same row can be picked twice, so a column gets between one and six missing codes and
    // keeps at least 54 values.
    for (int j = 0; j < kVariables; ++j)
        for (int k = 0; k < 6; ++k) withMissing(pick(rng), j) = kMissing;

    const Reference r = RunR(data, withMissing);
    ASSERT_FALSE(r.empty()) << "Rscript gave no output";
    // The tolerance is relative for reference values above 1 in size and a flat 1e-12 below that.
    // A missing key ends only this lambda, not the whole test.
    const auto expectNear = [&](double ours, const std::string& key) {
        ASSERT_TRUE(r.count(key)) << key;
        EXPECT_NEAR(ours, r.at(key), 1e-12 * std::max(1.0, std::fabs(r.at(key)))) << key;
    };

    Matrix cor(kVariables, kVariables), cov(kVariables, kVariables), corNa(kVariables, kVariables),
        covNa(kVariables, kVariables);
    CorrMatrix(data, cor, kCases, kVariables, true);
    CovMatrix(data, cov, kCases, kVariables, true);
    int n = kCases;
    CorrMatrixMissing(withMissing, corNa, n, kVariables, kMissing);
    CovMatrixMissing(withMissing, covNa, kCases, kVariables, kMissing);
    // Standardising works in place, so it gets a copy; data is still needed for the columns below.
    Matrix standardized = data;
    numeric::StandardizeMatrix(standardized, kCases, kVariables, true);

    for (int j = 0; j < kVariables; ++j) {
        std::vector<double> column(kCases);
        for (int i = 0; i < kCases; ++i) column[i] = data(i, j);
        double mean = 0, sd = 0;
        MeanStdDev(column, kCases, mean, sd);
        expectNear(mean, Key("mean", j));
        expectNear(sd, Key("sd", j));
        expectNear(*SampleVariance(column, kCases), Key("cov", j, j));
        expectNear(SimpleMean(column, kCases), Key("mean", j));

        // RankWithTies expects sorted input and overwrites it with ranks, so the k-th result
        // belongs to the k-th smallest value, as in the script's sorted ranks.
        std::vector<double> ranks = column;
        QuickSortVariant(ranks, 0, kCases - 1);
        double tieSum = 0;
        RankWithTies(ranks, kCases, tieSum, 1e-6);
        for (int k = 0; k < kCases; ++k) expectNear(ranks[k], Key("rank", j, k));
        for (int k = 0; k < kCases; ++k) expectNear(standardized(k, j), Key("scale", j, k));

        // The diagonal uses all values present in that one column, which is R's variance with
        // na.rm, whatever is missing elsewhere.
        expectNear(covNa(j, j), Key("varna", j));
        // Only cells below the diagonal are compared, because CorrMatrix fills no others.
        for (int i = j + 1; i < kVariables; ++i) {
            expectNear(cor(i, j), Key("cor", i, j));
            expectNear(cov(i, j), Key("cov", i, j));
            expectNear(corNa(i, j), Key("corna", i, j));
            expectNear(covNa(i, j), Key("covna", i, j));
            std::vector<double> other(kCases);
            for (int k = 0; k < kCases; ++k) other[k] = data(k, i);
            // Correl on the two raw columns has to meet the same reference value as the matrix
            // cell.
            expectNear(Correl(other, column, kCases), Key("cor", i, j));
        }
        expectNear(cov(j, j), Key("cov", j, j));
    }
}

}  // namespace
}  // namespace korvi::stats
