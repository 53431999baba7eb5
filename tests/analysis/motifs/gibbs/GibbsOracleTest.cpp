// The sampler's steps against an R script of their formulas on random data
// sets (nucleotides and amino acids, with and without alpha, every cut-off
// code): one pass of site updates in a fixed order from fixed starts, the
// score F, the weights, every site's PWMS, the cut-off and the motif
// sampler's lists (R scores every start of every sequence).

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "analysis/motifs/gibbs/GibbsSampler.h"
#include "stats/StatDescriptive.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

// Reads the data sets one after another, N + 3 lines each: a header, N sequences, the starts and
// the order. For each it prints one line for the starts, F, the weights, the site scores and the
// cut-off, then one line of scores per sequence; the test reads them in that order. The counts in
// cc change through the global assignment in site(). A later start wins only with a strictly
// higher score, so ties go to the leftmost. Letters absent from the background get weight 0
// instead of a logarithm of a ratio with 0.
const char* kRScript = R"(
a <- readLines(commandArgs(TRUE)[1]); k <- 1
f <- function(x) cat(sprintf("%.17g", x), "\n")
while (k <= length(a)) {
  h <- strsplit(a[k], " ")[[1]]
  aa <- h[1] == "AA"; W <- as.integer(h[2]); ua <- h[3] == "1"; alpha <- as.numeric(h[4])
  N <- as.integer(h[5]); code <- as.integer(h[6])
  s <- a[(k + 1):(k + N)]
  x <- as.integer(strsplit(a[k + N + 1], " ")[[1]]); ord <- as.integer(strsplit(a[k + N + 2], " ")[[1]])
  k <- k + N + 3
  alph <- if (aa) strsplit("ACDEFGHIKLMNPQRSTVWY", "")[[1]] else c("A", "C", "G", "U"); K <- length(alph)
  cod <- lapply(s, function(q) match(strsplit(q, "")[[1]], alph))
  T <- tabulate(unlist(cod), K)
  if (ua) { b <- alpha * T; B <- alpha * sum(T) } else { b <- T / sum(T); B <- 1 }
  cc <- matrix(0, W, K)
  site <- function(j, st, d) for (i in 1:W) { l <- cod[[j]][st + i]; cc[i, l] <<- cc[i, l] + d }
  for (j in 1:N) site(j, x[j], 1)
  lratio <- function(n) {
    g <- T - colSums(cc); q <- sweep(cc, 2, b, "+") / (n + B); p <- (g + b) / (sum(g) + B)
    list(q = q, p = p, L = log(q) - matrix(log(p), W, K, byrow = TRUE))
  }
  for (j in ord + 1) {
    site(j, x[j], -1)
    L <- lratio(N - 1)$L
    best <- 0; bs <- 0
    for (st in 0:(length(cod[[j]]) - W)) {
      sc <- 0; for (i in 1:W) sc <- sc + L[i, cod[[j]][st + i]]
      if (st == 0 || sc > bs) { best <- st; bs <- sc }
    }
    x[j] <- best; site(j, best, 1)
  }
  r <- lratio(N)
  F <- sum((cc * r$L)[cc > 0])
  w <- r$L / 0.693147180559945; w[, r$p == 0] <- 0
  score <- function(j, st) sum(w[cbind(1:W, cod[[j]][st + 1:W])])
  pw <- sapply(1:N, function(j) score(j, x[j]))
  m <- mean(pw); sdv <- sd(pw)
  cut <- switch(as.character(code), "0" = 10, "1" = 15, "2" = 20, "3" = m,
                "4" = max(0, m - 2.58 * sdv / sqrt(N)), "5" = max(0, m - 1.96 * sdv / sqrt(N)), 0)
  f(x); f(F); f(as.vector(t(w))); f(pw); f(cut)
  for (j in 1:N) f(sapply(0:(length(cod[[j]]) - W), function(st) score(j, st)))
}
)";

// One problem for both programs. Starts count from 0 and leave room for W letters; order holds
// each sequence index once and gives the sequence of the site updates.
struct DataSet {
    bool aa = false, useAlpha = false;
    double alpha = 0;
    std::int32_t W = 0, code = 0;
    std::vector<std::string> seqs;
    std::vector<std::int64_t> starts;
    std::vector<int> order;
};

// The seed is fixed, so C++ and R see the same sets on each run with the same standard library.
// The index d picks the kind: odd sets are amino acids, and d % 4 of 2 or 3 turns alpha on, so 20
// sets hold each of the four combinations five times.
std::vector<DataSet> RandomDataSets(int count) {
    std::mt19937 rng(20261213);
    const auto draw = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<DataSet> sets(static_cast<std::size_t>(count));
    for (int d = 0; d < count; ++d) {
        DataSet& set = sets[static_cast<std::size_t>(d)];
        set.aa = d % 2 == 1;
        set.useAlpha = d % 4 >= 2;
        // Alpha runs from 0.01 to 0.50 and is never 0 when it is used.
        set.alpha = set.useAlpha ? 0.01 * draw(1, 50) : 0;
        set.W = draw(2, 8);
        // Codes 0 to 5 are the cut-offs with a rule of their own. Code 6 falls through to 0, which
        // the R switch gives as its default.
        set.code = d % 7;
        const std::string letters = set.aa ? kGibbsAACode : kGibbsNucCode;
        const int N = draw(3, 12);
        for (int k = 0; k < N; ++k) {
            std::string s;
            // Lengths run from W to W + 40, so a site always fits. At length W the only possible
            // start is 0.
            for (int t = draw(set.W, set.W + 40); t > 0; --t)
                s += letters[static_cast<std::size_t>(draw(0, static_cast<int>(letters.size()) - 1))];
            set.starts.push_back(draw(0, static_cast<int>(s.size()) - set.W));
            set.seqs.push_back(s);
            set.order.push_back(k);
        }
        // Each update sees the sites already moved, so the order can change the result. A shuffled
        // one shows that both programs follow the given order and not the index.
        std::shuffle(set.order.begin(), set.order.end(), rng);
    }
    return sets;
}

// Takes exactly one line per call, which ties the calls below to the order of R's prints: one call
// too many or too few shifts all later comparisons.
std::vector<double> Numbers(std::istream& in) {
    std::string line;
    std::getline(in, line);
    std::istringstream words(line);
    std::vector<double> values;
    double v;
    while (words >> v) values.push_back(v);
    return values;
}

TEST(GibbsOracle, PassScoreWeightsSiteScoresAndSamplerListsEqualAnRScript) {
    const auto sets = RandomDataSets(20);
    test::TempFolder folder;
    const std::string path = folder / "sets.txt";
    {
        std::ofstream out(path);
        // Seventeen significant digits bring a double back unchanged, so R computes with the same
        // alpha.
        out.precision(17);
        for (const DataSet& set : sets) {
            // The bool is written as 1 or 0, and the script compares that field with "1".
            out << (set.aa ? "AA " : "NUC ") << set.W << ' ' << set.useAlpha << ' ' << set.alpha << ' '
                << set.seqs.size() << ' ' << set.code << '\n';
            for (const auto& s : set.seqs) out << s << '\n';
            for (const auto x : set.starts) out << x << ' ';
            out << '\n';
            for (const int k : set.order) out << k << ' ';
            out << '\n';
        }
    }
    test::WriteWholeFile(folder / "oracle.R", kRScript);
    // The slash binds tighter than the plus, so the script's path is built before the command line
    // is joined.
    std::istringstream r(test::CommandOutput("/usr/bin/Rscript " + folder / "oracle.R" + " " + path));
    for (std::size_t d = 0; d < sets.size(); ++d) {
        SCOPED_TRACE("data set " + std::to_string(d));
        const DataSet& set = sets[d];
        const auto N = static_cast<std::int32_t>(set.seqs.size());
        const GibbsCoding coding = GibbsCodeSeqs(set.seqs, N, set.aa ? kGibbsAACode : kGibbsNucCode);
        const GibbsPrior prior = GibbsPseudocounts(coding, set.useAlpha, set.alpha);
        GibbsSites sites;
        sites.x = set.starts;
        // The counts must be made from the starting sites before the pass, since each update takes
        // one site out of them and puts the new one back.
        GibbsCountSites(coding, set.W, sites);
        for (const int k : set.order) GibbsUpdateSite(coding, prior, set.W, k, sites);
        numeric::Matrix q;
        std::vector<double> p;
        // The frequencies are taken again after the pass with all N sites counted. During an
        // update only N - 1 count, the one being moved left out.
        GibbsSiteFreq(sites.c, sites.g, prior, N, q, p);
        const numeric::Matrix w = GibbsWeights(q, p);
        std::vector<double> pwms;
        for (std::int32_t k = 0; k < N; ++k) pwms.push_back(GibbsSiteScore(w, coding.coded[k], sites.x[k]));
        double mean = 0, sd = 0;
        stats::MeanStdDev(pwms, N, mean, sd);
        const double cutoff = GibbsCutoff(set.code, mean, sd, N);
        std::int64_t maxSites = 0;
        const auto lists = MotifSamplerScan(w, coding, cutoff, set.W, maxSites);

        // Declarators in one declaration are initialised from left to right, so these five reads
        // take R's lines in the order printed.
        const auto x = Numbers(r), F = Numbers(r), rw = Numbers(r), rpwms = Numbers(r), rcut = Numbers(r);
        // Stops here if R gave no usable output, before the vectors are indexed.
        ASSERT_EQ(x.size(), set.seqs.size());
        for (std::int32_t k = 0; k < N; ++k) EXPECT_EQ(sites.x[k], x[k]) << "sequence " << k;
        EXPECT_NEAR(GibbsScoreF(sites.c, q, p), F.at(0), 1e-10);
        ASSERT_EQ(rw.size(), w.rows() * w.cols());
        // R prints the transposed matrix column by column, which is w row by row: entry (i, j) is
        // at i * cols + j. With four letters, row 2 and column 1 is number 9.
        for (std::size_t i = 0; i < w.rows(); ++i)
            for (std::size_t j = 0; j < w.cols(); ++j) EXPECT_NEAR(w(i, j), rw[i * w.cols() + j], 1e-10);
        for (std::int32_t k = 0; k < N; ++k) EXPECT_NEAR(pwms[k], rpwms.at(k), 1e-10);
        EXPECT_NEAR(cutoff, rcut.at(0), 1e-10);
        // R sends the score of each start without choosing. The choice is made here: a start is
        // listed only if its score is strictly above the cut-off, and its position in the line is
        // the start itself.
        std::int64_t rMax = 0;
        for (std::int32_t k = 0; k < N; ++k) {
            const auto scores = Numbers(r);
            std::vector<std::int64_t> above;
            for (std::size_t s = 0; s < scores.size(); ++s)
                if (scores[s] > rcut[0]) above.push_back(static_cast<std::int64_t>(s));
            EXPECT_EQ(lists[k].lStart, above) << "sequence " << k;
            ASSERT_EQ(lists[k].dblScore.size(), lists[k].lStart.size());
            // The check on the starts does not end the test when it fails, so the loop stops at
            // the shorter of the two lists.
            for (std::size_t s = 0; s < above.size() && s < lists[k].lStart.size(); ++s)
                EXPECT_NEAR(lists[k].dblScore[s], scores[static_cast<std::size_t>(above[s])], 1e-10);
            rMax = std::max(rMax, static_cast<std::int64_t>(above.size()));
        }
        EXPECT_EQ(maxSites, rMax);
    }
}

}  // namespace
}  // namespace korvi::motifs
