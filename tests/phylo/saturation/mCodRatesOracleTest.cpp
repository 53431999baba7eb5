// The relative-rate models against PAML's baseml and R (expm, optim, pchisq).
// R runs at most twice per test process: once for the nucleotide fits, the
// exponentials and the tails, once for the codon fits.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "foundation/DOSOutput.h"
#include "foundation/Host.h"
#include "numeric/StatDistr.h"
#include "phylo/saturation/RateTestData.h"
#include "phylo/saturation/mCodRates.h"
#include "support/TempFolder.h"

namespace korvi::phylo {
namespace {

// A failure is recorded with EXPECT and the output is still returned, because ASSERT can't be used
// in a function that returns a value. Callers therefore go on with whatever the program printed
// and must check the result themselves.
std::string RunProgram(const std::vector<std::string>& arguments, const std::string& folder) {
    DOSOutput dos;
    std::string error, output;
    EXPECT_TRUE(dos.ExecuteCommand({arguments, folder}, error, true, output)) << arguments[0] << ": " << error;
    EXPECT_TRUE(dos.lastRun().succeeded()) << arguments[0] << ": " << output;
    return output;
}

// The simulated sequences are written with U, and baseml gets them with T. Lower-case letters pass
// through unchanged.
std::string WithT(std::string s) {
    for (char& c : s)
        if (c == 'U') c = 'T';
    return s;
}

// Index k means the same fit in the arrays of log-likelihoods here, in the list of optim names in
// AgreesWithR and in CodonAnswers::best: 0 full, 1 both tied, 2 alpha tied, 3 beta tied. A change
// of order has to be made in each of them.
const std::array<RateFit, 4> kFitOrder{RateFit::Full, RateFit::ConstrainBoth, RateFit::ConstrainAlpha,
                                       RateFit::ConstrainBeta};

// FitRates takes a progress sink, and these runs have nothing to show.
struct NoBar : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

// The data, our fits on them, and what baseml and R say about the same.
class RateTestOracles : public ::testing::Test {
protected:
    // Only the starting state is built here, so a test that needs neither fits nor R pays for
    // neither. The order matters: the patterns are read with the codon tables in place, and
    // InitBranchRates takes the pair counts that GetSitePatterns filled. The tests copy this state
    // before they change its rates.
    static void SetUpTestSuite() {
        data_ = new Data;
        Data& d = *data_;
        d.seq = testing::SimulatedTriple(21, 150, {25, 50, 90});
        PairCounts counts;
        InitCodonTables(d.state);
        GetSitePatterns(d.state, d.seq[0], d.seq[1], d.seq[2], counts);
        BuildOneStepTables(d.state);
        InitBranchRates(d.state, counts);
    }
    // Each test runs in a process of its own: the fits and R run only for
    // the tests that read them.
    static const std::array<double, 4>& NucleotideFits() {
        Data& d = *data_;
        if (!d.fitted) {
            // The fits work on a copy, so the shared state keeps its starting rates for the tests
            // that read it afterwards.
            d.fitted = d.state;
            NoBar bar;
            NucLnL(*d.fitted);
            for (int k = 0; k < 4; ++k) {
                // The four fits run on one state, each taking over the rates the one before left
                // there. What remains in the copy at the end are the rates of the beta-tied fit,
                // while the four log-likelihoods are saved one by one.
                FitRates(*d.fitted, RateModel::Nucleotide, kFitOrder[k], 10, bar);
                d.nucLnL[k] = d.fitted->dblLnL;
            }
        }
        return d.nucLnL;
    }
    // The codon fits begin from the rates the nucleotide fits ended with, which is why those run
    // first. The result is not cached, so each call repeats the whole search.
    static std::array<double, 4> CodonFits() {
        NucleotideFits();
        RateTestState s = *data_->fitted;
        NoBar bar;
        // The probability matrices of the three lineages have to match the current rates before
        // CodonLnL is asked for the likelihood.
        for (int l = 0; l < 3; ++l) CodonProbMatrix(s, l);
        CodonLnL(s);
        std::array<double, 4> lnL{};
        for (int k = 0; k < 4; ++k) {
            FitRates(s, RateModel::Codon, kFitOrder[k], 5, bar);
            lnL[k] = s.dblLnL;
        }
        return lnL;
    }
    // The map is handed out without const because the tests look names up with operator[]. A name
    // R did not write then gives an empty vector, which the size checks report, instead of an
    // exception.
    static std::map<std::string, std::vector<double>>& R() {
        Data& d = *data_;
        if (d.r.empty()) {
            WriteInputs(d);
            RunR(d);
        }
        return d.r;
    }
    static void TearDownTestSuite() { delete data_; }

    struct Data {
        std::array<std::string, 3> seq;
        RateTestState state;
        // Empty until NucleotideFits first runs, which is also how that method knows whether it
        // has work to do.
        std::optional<RateTestState> fitted;
        std::array<double, 4> nucLnL{};
        test::TempFolder folder;
        std::map<std::string, std::vector<double>> r;  // R's answers by name
    };
    static Data* data_;

    // Rate pairs (alpha, beta) whose codon exponential R computes.
    static constexpr std::array<std::array<double, 2>, 6> kCodonRates{
        {{0.01, 0.02}, {0.2, 0.45}, {0.3, 0.1}, {1, 2}, {5, 5}, {5, 0.5}}};
    static constexpr std::array<double, 5> kStatistics{0.01, 1.5, 3.841, 9.7, 25};

    // Writes what RunR's script reads. The codon rate matrices are stacked in q.txt without
    // separators, and R cuts them apart by the column count: with 61 sense codons, six matrices
    // make 366 rows, and matrix 2 starts at row 62. Seventeen significant digits bring each double
    // back unchanged, so that the tight tolerances compare the computations and not the rounding
    // of the text.
    static void WriteInputs(Data& d) {
        RateTestState s = d.state;
        std::ofstream q(d.folder / "q.txt");
        q.precision(17);
        for (const auto& [alpha, beta] : kCodonRates) {
            s.Alpha[0] = alpha, s.Beta[0] = beta;
            const numeric::Matrix m = CodonRateMatrix(s, 0);
            for (std::size_t i = 0; i < m.rows(); ++i)
                for (std::size_t j = 0; j < m.cols(); ++j) q << m(i, j) << (j + 1 == m.cols() ? "\n" : " ");
        }
        std::ofstream p(d.folder / "nucpat.txt");
        // States count from 0 here and index R's matrices from 1, so A, C, G, U become 1, 2, 3, 4.
        // The script's transition cells [1,3] and [2,4] are A-G and C-U in that numbering.
        for (const auto& pat : s.NucPattern)
            p << pat.iState[0] + 1 << ' ' << pat.iState[1] + 1 << ' ' << pat.iState[2] + 1 << ' ' << pat.lCount << '\n';
        std::ofstream f(d.folder / "freq.txt");
        f.precision(17);
        for (double x : s.BaseFreq) f << x << '\n';
    }

    // R: the exponentials, the chi-square tails, and the best of several
    // optim runs (Nelder-Mead, then BFGS) for each HKY85 fit, on log rates.
    static void RunR(Data& d) {
        std::ostringstream stats;
        // tellp() is 0 while the stream is empty, so the comma is left out before the first number
        // only.
        for (double x : kStatistics) stats << (stats.tellp() ? "," : "") << x;
        // The exponentials are transposed before printing because R walks a matrix down its
        // columns; the test can then read entry (i, j) at i * n + j. In lnl, r holds three alphas
        // and then three betas, and each fit is a map from those six places to free parameters:
        // both=c(1,1,2,3,3,4) gives the two ingroups one alpha (parameter 1) and one beta
        // (parameter 3), leaving four free. A likelihood that isn't finite is replaced by the
        // large value 1e10, so that optim turns away from it instead of stopping.
        const std::string script =
            "library(expm)\n"
            "out <- file('r.txt', 'w')\n"
            "put <- function(name, v) writeLines(paste(name, paste(sprintf('%.17g', v), collapse=' ')), out)\n"
            "q <- as.matrix(read.table('q.txt')); n <- ncol(q)\n"
            "for (k in 1:(nrow(q) / n)) put(paste0('expm', k), t(expm(q[((k-1)*n+1):(k*n), ])))\n"
            "x <- c(" + stats.str() + ")\n"
            "put('p1', pchisq(x, 1, lower.tail=FALSE)); put('p2', pchisq(x, 2, lower.tail=FALSE))\n"
            "pat <- as.matrix(read.table('nucpat.txt')); pi <- scan('freq.txt', quiet=TRUE)\n"
            "ts <- matrix(0, 4, 4); ts[1,3] <- ts[3,1] <- ts[2,4] <- ts[4,2] <- 1\n"
            "prob <- function(a, b) { Q <- t(t(ifelse(ts == 1, a, b)) * pi); diag(Q) <- 0;"
            " diag(Q) <- -rowSums(Q); expm(Q) }\n"
            "lnl <- function(r) { P <- lapply(1:3, function(l) prob(r[l], r[l+3]));"
            " sum(pat[,4] * log(colSums(pi * P[[1]][,pat[,1]] * P[[2]][,pat[,2]] * P[[3]][,pat[,3]]))) }\n"
            "fits <- list(full=1:6, both=c(1,1,2,3,3,4), alpha=c(1,1,2,3,4,5), beta=c(1,2,3,4,4,5))\n"
            "set.seed(1)\n"
            "for (f in names(fits)) { map <- fits[[f]]; k <- max(map); best <- -Inf\n"
            "  for (start in 1:3) { p0 <- log(runif(k, 0.02, 0.6))\n"
            "    g <- function(p) { v <- -lnl(exp(p)[map]); if (is.finite(v)) v else 1e10 }\n"
            "    o <- optim(p0, g, method='Nelder-Mead', control=list(maxit=2000, reltol=1e-10))\n"
            "    o <- optim(o$par, g, method='BFGS', control=list(reltol=1e-14))\n"
            "    best <- max(best, -o$value) }\n"
            "  put(paste0('optim_', f), best) }\n"
            "close(out)\n";
        RunRScript(d.folder, script, d.r);
    }

    // Runs an R script in the folder; its lines "name v1 v2 ..." in r.txt
    // are added to `answers`.
    static void RunRScript(const test::TempFolder& folder, const std::string& script,
                           std::map<std::string, std::vector<double>>& answers) {
        test::WriteWholeFile(folder / "oracle.R", script);
        RunProgram({"Rscript", "oracle.R"}, folder.path());
        std::istringstream in(test::ReadWholeFile(folder / "r.txt"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string name;
            words >> name;
            // Reading ends at the first word that is not a number, so a broken answer leaves the
            // vector short and shows up in the callers' size checks. Values are appended, so a
            // name written twice would also give a wrong size.
            for (double v; words >> v;) answers[name].push_back(v);
        }
    }

    // R's optim on the codon likelihood (with R's own exponential of the
    // codon rate matrices), the best of two starts per fit, and R's
    // log-likelihood at the rates kCodonLnLRates.
    struct CodonAnswers {
        std::array<double, 4> best{};
        double atRates = 0;
    };
    // Three alphas followed by three betas, in lineage order, the layout that lnl in the script
    // expects.
    static constexpr std::array<double, 6> kCodonLnLRates{0.11, 0.23, 0.35, 0.05, 0.09, 0.2};
    // R gets the one-step changes, the patterns and the frequencies from our state, but builds the
    // rate matrix, its exponential and the likelihood itself. A disagreement therefore points at
    // those calculations and not at the site patterns, which both sides share.
    static CodonAnswers CodonOptim() {
        const RateTestState& s = data_->state;
        test::TempFolder folder;
        {
            std::ofstream steps(folder / "steps.txt");
            // One row per single-base change: from codon, to codon, target base, and whether it is
            // synonymous. The flag is cast to int so that it is written as a number, which the
            // script compares with 1 to choose alpha over beta.
            for (std::size_t k = 0; k < s.lOneStepFrom.size(); ++k)
                steps << s.lOneStepFrom[k] + 1 << ' ' << s.lOneStepTo[k] + 1 << ' ' << s.lOneStepBase[k] + 1 << ' '
                      << int(s.bOneStepSyn[k]) << '\n';
            std::ofstream pat(folder / "codpat.txt");
            for (const auto& p : s.CodonPattern)
                pat << p.iState[0] + 1 << ' ' << p.iState[1] + 1 << ' ' << p.iState[2] + 1 << ' ' << p.lCount << '\n';
            std::ofstream freq(folder / "freq.txt");
            freq.precision(17);
            for (double x : s.BaseFreq) freq << x << '\n';
        }
        // The matrix size n is the largest "from" codon in steps.txt, which relies on the last
        // sense codon having a step of its own. As in the nucleotide script, the sum runs over the
        // unknown codon at the node where the three lineages meet, weighted by its frequency.
        const std::string script =
            "library(expm)\n"
            "out <- file('r.txt', 'w')\n"
            "st <- as.matrix(read.table('steps.txt')); pat <- as.matrix(read.table('codpat.txt'))\n"
            "bf <- scan('freq.txt', quiet=TRUE); n <- max(st[,1])\n"
            "prob <- function(a, b) { Q <- matrix(0, n, n); Q[st[,1:2]] <- ifelse(st[,4] == 1, a, b) * bf[st[,3]];"
            " diag(Q) <- -rowSums(Q); expm(Q) }\n"
            "freq <- scan('cfreq.txt', quiet=TRUE)\n"
            "lnl <- function(r) { P <- lapply(1:3, function(l) prob(r[l], r[l+3]));"
            " sum(pat[,4] * log(colSums(freq * P[[1]][,pat[,1]] * P[[2]][,pat[,2]] * P[[3]][,pat[,3]]))) }\n"
            "fits <- list(full=1:6, both=c(1,1,2,3,3,4), alpha=c(1,1,2,3,4,5), beta=c(1,2,3,4,4,5))\n"
            "set.seed(2)\n"
            "for (f in names(fits)) { map <- fits[[f]]; k <- max(map); best <- -Inf\n"
            "  for (start in 1:2) { p0 <- log(runif(k, 0.02, 0.6))\n"
            "    g <- function(p) { v <- -lnl(exp(p)[map]); if (is.finite(v)) v else 1e10 }\n"
            "    o <- optim(p0, g, method='Nelder-Mead', control=list(maxit=1500, reltol=1e-10))\n"
            "    o <- optim(o$par, g, method='BFGS', control=list(reltol=1e-12))\n"
            "    best <- max(best, -o$value) }\n"
            "  writeLines(paste(f, sprintf('%.17g', best)), out) }\n"
            "writeLines(paste('at', sprintf('%.17g', lnl(c(" + RateList() + ")))), out)\n"
            "close(out)\n";
        {
            // The script scans this file too, so it has to be complete before R starts. The inner
            // block closes the stream, and with it flushes the text, before RunRScript is called.
            std::ofstream cfreq(folder / "cfreq.txt");
            cfreq.precision(17);
            for (double x : s.CodonFreq) cfreq << x << '\n';
        }
        std::map<std::string, std::vector<double>> answers;
        RunRScript(folder, script, answers);
        CodonAnswers r;
        const std::array<const char*, 4> names{"full", "both", "alpha", "beta"};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(answers[names[k]].size(), 1u) << names[k];
            // A missing answer becomes 0 so that nothing is read from an empty vector. A
            // log-likelihood lies below 0, so the comparison with our fit fails as well.
            r.best[k] = answers[names[k]].empty() ? 0 : answers[names[k]][0];
        }
        EXPECT_EQ(answers["at"].size(), 1u);
        r.atRates = answers["at"].empty() ? 0 : answers["at"][0];
        return r;
    }
    // The stream's default of six significant digits is enough because the rates have at most two
    // decimals; R then parses the same doubles: 0.11,0.23,0.35,0.05,0.09,0.2. Rates with more
    // digits would need a higher precision.
    static std::string RateList() {
        std::ostringstream list;
        for (double x : kCodonLnLRates) list << (list.tellp() ? "," : "") << x;
        return list.str();
    }

    // baseml's log-likelihood under HKY85 on the three sequences.
    static double Baseml(const std::string& tree, const std::string& options) {
        // Runs baseml in a folder of its own, so that two calls in one test don't see each other's
        // files. The caller's options are appended to the shared settings and decide about kappa,
        // the clock and the branch lengths.
        Data& d = *data_;
        test::TempFolder folder;
        std::string phylip = " 3 " + std::to_string(d.seq[0].size()) + "\n";
        // The one-letter name is padded to ten characters, the width of a PHYLIP name field.
        for (int k = 0; k < 3; ++k) phylip += std::string(1, "ABC"[k]) + "         " + WithT(d.seq[k]) + "\n";
        test::WriteWholeFile(folder / "seq.txt", phylip);
        test::WriteWholeFile(folder / "tree.txt", " 3 1\n" + tree + "\n");
        test::WriteWholeFile(folder / "baseml.ctl",
                             "seqfile = seq.txt\ntreefile = tree.txt\noutfile = out.txt\nnoisy = 0\nverbose = 0\n"
                             "runmode = 0\nmodel = 4\nMgene = 0\nfix_alpha = 1\nalpha = 0\nMalpha = 0\nncatG = 5\n"
                             "nhomo = 0\ngetSE = 0\nRateAncestor = 0\nSmall_Diff = 1e-7\ncleandata = 1\nmethod = 0\n" +
                                 options);
        RunProgram({"/usr/lib/paml/bin/baseml", "baseml.ctl"}, folder.path());
        std::smatch m;
        const std::string out = test::ReadWholeFile(folder / "out.txt");
        // Picks the number after the colon in a line such as "lnL(ntime:  3  np:  4):
        // -1234.567890", here -1234.567890. The counts in the brackets vary with the options and
        // are skipped.
        const std::regex lnL(R"(lnL\(ntime:\s*\d+\s+np:\s*\d+\):\s+(-?[0-9.]+))");
        EXPECT_TRUE(std::regex_search(out, m, lnL)) << out;
        return m.empty() ? 0 : std::stod(m[1]);
    }
};

RateTestOracles::Data* RateTestOracles::data_ = nullptr;

// With one kappa on every lineage our rates are baseml's branch lengths t
// scaled by the mean rate of HKY85's matrix: beta = t / mean, alpha = kappa beta.
TEST_F(RateTestOracles, HkyLikelihoodEqualsBasemlAtFixedRates) {
    const double kappa = 3.2;
    const std::array<double, 3> t{0.05, 0.12, 0.31};
    // The tree and the options repeat t and kappa as text, so a change to either has to be made in
    // both places.
    const double baseml = Baseml("(A:0.05,B:0.12,C:0.31);", "fix_kappa = 1\nkappa = 3.2\nclock = 0\nfix_blength = 2\n");
    RateTestState s = data_->state;
    const auto& f = s.BaseFreq;
    // Transitions (A-G and C-U) count kappa times, transversions once, each in both directions.
    // With four frequencies of 0.25 the mean would be 2 * 3.2 * 0.125 + 2 * 0.25 = 1.3, and a
    // branch of 0.05 would get beta 0.0385 and alpha 0.123.
    const double mean = 2 * kappa * (f[0] * f[2] + f[1] * f[3]) + 2 * (f[0] + f[2]) * (f[1] + f[3]);
    for (int l = 0; l < 3; ++l) {
        s.Beta[l] = t[l] / mean;
        s.Alpha[l] = kappa * s.Beta[l];
    }
    EXPECT_NEAR(NucLnL(s), baseml, 1.5e-6);
}

// Our full model has a kappa per lineage, so it reaches at least baseml's
// free fit; tying the ingroups reaches at least baseml's clock on ((A,B),C).
TEST_F(RateTestOracles, FitsReachBasemlsOptima) {
    const double free = Baseml("(A,B,C);", "fix_kappa = 0\nkappa = 2\nclock = 0\nfix_blength = 0\n");
    const double clock = Baseml("((A,B),C);", "fix_kappa = 0\nkappa = 2\nclock = 1\nfix_blength = 0\n");
    // The bounds are one-sided because our models have more freedom: six rates against three
    // branch lengths and one kappa, and four rates against two node ages and one kappa. The 1e-4
    // allows for a search that stops just short of its top.
    EXPECT_GE(NucleotideFits()[0], free - 1e-4);
    EXPECT_GE(NucleotideFits()[1], clock - 1e-4);
    // The clock is a special case of the free tree. A strict difference shows that these data
    // really tell the two apart, so the two bounds above are different demands.
    EXPECT_GT(free, clock);
}

// R's optim on the same likelihood (with R's own exponential of the HKY85
// rate matrix), R's exponential of our codon rate matrices, and R's pchisq
// for the chi-square tails of the tests.
TEST_F(RateTestOracles, AgreesWithR) {
    auto& r = R();
    const std::array<const char*, 4> names{"optim_full", "optim_both", "optim_alpha", "optim_beta"};
    for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(r[names[k]].size(), 1u) << names[k];
        // Our fit may end higher than R's, since optim can stop at a lower optimum; it must not
        // end lower.
        EXPECT_GE(NucleotideFits()[k], r[names[k]][0] - 1e-4) << names[k];
    }

    RateTestState s = data_->state;
    const int n = s.iNumSenseCodon;
    for (std::size_t k = 0; k < kCodonRates.size(); ++k) {
        s.Alpha[0] = kCodonRates[k][0], s.Beta[0] = kCodonRates[k][1];
        CodonProbMatrix(s, 0);
        const auto& expected = r["expm" + std::to_string(k + 1)];
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(n * n));
        double worst = 0;
        // Only the largest deviation is kept, so a wrong matrix gives one message with its rates
        // and not one for each of its cells.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) worst = std::max(worst, std::fabs(s.CodonProbP[0](i, j) - expected[i * n + j]));
        EXPECT_LT(worst, 1e-10) << "alpha " << kCodonRates[k][0] << ", beta " << kCodonRates[k][1];
    }

    for (int df = 1; df <= 2; ++df) {
        const auto& p = r["p" + std::to_string(df)];
        ASSERT_EQ(p.size(), kStatistics.size());
        // ChiSqd gives the lower tail, while R was asked for the upper one.
        for (std::size_t k = 0; k < kStatistics.size(); ++k)
            EXPECT_NEAR(1 - numeric::ChiSqd(df, kStatistics[k]), p[k], 1e-10) << df << " " << kStatistics[k];
    }
}

// At small rates the exponential agrees with the 15-term Taylor series.
TEST_F(RateTestOracles, CodonProbabilitiesEqualTheSeriesAtSmallRates) {
    RateTestState s = data_->state;
    s.Alpha[0] = 0.45, s.Beta[0] = 0.3;
    CodonProbMatrix(s, 0);
    const numeric::Matrix q = CodonRateMatrix(s, 0);
    const std::size_t n = q.rows();
    numeric::Matrix sum(n, n), power(n, n), next(n, n);
    // Both start as the identity, the series' term for m = 0.
    for (std::size_t i = 0; i < n; ++i) sum(i, i) = power(i, i) = 1;
    for (int m = 1; m <= 15; ++m) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                double v = 0;
                for (std::size_t k = 0; k < n; ++k) v += power(i, k) * q(k, j);
                // Dividing by m at each step keeps the factorial inside the power: after m = 2 it
                // holds QQ / 2, and after m = 3 that times Q / 3, which is QQQ / 6.
                next(i, j) = v / m;
            }
        // The new term becomes the current one, and the old storage is overwritten completely in
        // the next round.
        std::swap(power, next);
        for (std::size_t i = 0; i < n * n; ++i) sum.data()[i] += power.data()[i];
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) EXPECT_NEAR(s.CodonProbP[0](i, j), sum(i, j), 1e-8);
}

// Three separate checks: our optima against R's, our likelihood against R's at the same fixed
// rates, and the order of the nested fits. The fixed rates matter because two optimisers could
// agree on a height while one likelihood is wrong elsewhere.
TEST_F(RateTestOracles, CodonFitsReachOptimsBestAndAreNested) {
    const auto c = CodonFits();
    const auto r = CodonOptim();
    for (int k = 0; k < 4; ++k) EXPECT_GE(c[k], r.best[k] - 1e-4) << "fit " << k;
    RateTestState s = data_->state;
    for (int l = 0; l < 3; ++l) {
        s.Alpha[l] = kCodonLnLRates[l];
        s.Beta[l] = kCodonLnLRates[l + 3];
        CodonProbMatrix(s, l);
    }
    // The tolerance is relative, since the value grows with the number of codons: at -1000 it
    // allows 1e-6.
    EXPECT_NEAR(CodonLnL(s), r.atRates, 1e-9 * std::fabs(r.atRates));
    // A fit with fewer ties can't end below one with more: the full model tops both single ties,
    // and each of those tops the model with both.
    EXPECT_GE(c[0] + 1e-4, c[2]);
    EXPECT_GE(c[0] + 1e-4, c[3]);
    EXPECT_GE(c[2] + 1e-4, c[1]);
    EXPECT_GE(c[3] + 1e-4, c[1]);
}

}  // namespace
}  // namespace korvi::phylo
