// The saturation index and the quartet test against R scripts of their
// formulas, on random alignments, and the site variability and the
// phylogenetic information beside them: one R run for the whole file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "numeric/Matrix.h"
#include "phylo/saturation/PhyloInfo.h"
#include "phylo/saturation/SiteVar.h"
#include "phylo/saturation/mSteel93Test.h"
#include "phylo/saturation/mSubSatur.h"
#include "support/TempFolder.h"

namespace korvi::phylo {
namespace {

// Compares saturation figures, quartet tests, site variability and the share of the first
// principal component with values that R computes from the same data. The test draws its inputs
// from one seeded generator, runs the library on them and writes them to text files in a temporary
// folder. One R script then reads those files and writes result files, which are parsed back into
// rows of numbers. Results and rows are matched by position alone, so the order in which inputs
// are written and results stored must stay the same on both sides. The progress sink here only
// discards what it is told.
struct SilentBar : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

// Sequences that descend from one random root, each site changed with the
// given probability, with a few gaps and ambiguity codes among them.
std::vector<std::string> Descendants(std::mt19937& rng, int n, int length, double change, const std::string& extra) {
    std::uniform_int_distribution<int> base(0, 3);
    std::uniform_real_distribution<double> u(0, 1);
    const std::string bases = "ACGU";
    std::string root(static_cast<std::size_t>(length), 'A');
    for (char& c : root) c = bases[base(rng)];
    std::vector<std::string> seqs;
    for (int i = 0; i < n; ++i) {
        std::string s = root;
        for (char& c : s) {
            // The new base is drawn from all four, so a quarter of the draws put the same base
            // back: at a change of 0.4 about 0.3 of the sites really differ from the root.
            if (u(rng) < change) c = bases[base(rng)];
            // An empty `extra` short-circuits before the draw, so alignments with and without
            // extra symbols use up different amounts of the random stream. The draw scales to an
            // index by truncation: with "-N?R" a draw of 0.6 gives 2.4, hence index 2, the '?'.
            if (!extra.empty() && u(rng) < 0.03) c = extra[static_cast<std::size_t>(u(rng) * extra.size())];
        }
        seqs.push_back(s);
    }
    return seqs;
}

// In the script, `ent` gives the entropy in bits of a vector of counts: for 2 and 2 it is (4*2 -
// (2 + 2))/4 = 1. An ambiguity code is split among its bases in proportion to their pooled
// frequencies, while '-' and N are not in `codes` and add nothing. `hmax` is the expected entropy
// of a site, summed over every way to divide n sequences among four bases, each weighted by its
// multinomial probability. Each input block starts with a header that tells R how many sequence
// lines follow, so the writers below must keep to that layout.
const char* const kIssScript = R"R(
codes <- list(A="A",C="C",G="G",U="U",R=c("A","G"),Y=c("C","U"),K=c("G","U"),M=c("A","C"),S=c("C","G"),
              W=c("A","U"),B=c("C","G","U"),D=c("A","G","U"),H=c("A","C","U"),V=c("A","C","G"),"?"=c("A","C","G","U"))
ent <- function(x) { t <- sum(x); x <- x[x > 0]; if (t > 0) (t*log2(t) - sum(x*log2(x)))/t else 0 }
lines <- readLines("iss.txt"); i <- 1; out <- c()
while (i <= length(lines)) {
  h <- as.numeric(strsplit(lines[i], " ")[[1]]); n <- h[1]; L <- h[2]; p <- h[3]; T1 <- h[4]; T2 <- h[5]; df <- h[6]
  M <- do.call(rbind, strsplit(lines[(i+1):(i+n)], "")); i <- i + n + 1
  tot <- c(A=0,C=0,G=0,U=0)
  for (ch in names(codes)) { b <- codes[[ch]]; tot[b] <- tot[b] + sum(M == ch)/length(b) }
  f <- tot/sum(tot)
  H <- sapply(1:L, function(s) { cnt <- c(A=0,C=0,G=0,U=0)
    for (ch in M[, s]) { b <- codes[[ch]]; if (!is.null(b)) cnt[b] <- cnt[b] + f[b]/sum(f[b]) }
    ent(cnt) })
  hmax <- 0
  for (a in 0:n) for (cc in 0:(n-a)) for (g in 0:(n-a-cc)) { x <- c(a, cc, g, n-a-cc-g)
    hmax <- hmax + dmultinom(x, prob=f) * ent(x) }
  Hs <- if (p == 0) H else sort(H, decreasing=TRUE)[1:round((1-p)*L)]
  out <- c(out, sprintf("%.17g %.17g %.17g %d %.17g %.17g", mean(Hs), sd(Hs), hmax, length(Hs),
                        2*pt(T1, df, lower.tail=FALSE), 2*pt(T2, df, lower.tail=FALSE)))
}
writeLines(out, "iss.out")

aa <- strsplit("ARNDCQEGHILKMFPSTWYV", "")[[1]]
lines <- readLines("aa.txt"); i <- 1; out <- c()
while (i <= length(lines)) {
  n <- as.numeric(lines[i]); M <- do.call(rbind, strsplit(lines[(i+1):(i+n)], "")); i <- i + n + 1
  H <- c()
  for (s in 1:ncol(M)) { cnt <- sapply(aa, function(a) sum(M[, s] == a)); if (sum(cnt) >= 4) H <- c(H, ent(cnt)) }
  out <- c(out, sprintf("%.17g %.17g", mean(H), var(H)))
}
writeLines(out, "aa.out")

nuc <- c("A","C","G","T")
lines <- readLines("steel.txt"); i <- 1; out <- c()
while (i <= length(lines)) {
  n <- as.numeric(lines[i]); M <- do.call(rbind, strsplit(gsub("U", "T", lines[(i+1):(i+n)]), "")); i <- i + n + 1
  comp <- t(apply(M, 1, function(r) { k <- sapply(nuc, function(b) sum(r == b)); k/sum(k) }))
  ok <- matrix(M %in% nuc, nrow(M))
  for (I in 1:(n-3)) for (J in (I+1):(n-2)) for (K in (J+1):(n-1)) for (L in (K+1):n) {
    q <- c(I, J, K, L); use <- colSums(ok[q, , drop=FALSE]) == 4
    w <- M[I, use]; x <- M[J, use]; y <- M[K, use]; z <- M[L, use]
    cnt <- c(sum(w == x & y == z & w != y), sum(w == y & x == z & w != x), sum(w == z & x == y & w != x))
    cc <- sum(cnt)
    E <- sapply(list(c(J, K, L), c(K, J, L), c(L, J, K)), function(o) {
      pab <- comp[I, ] * comp[o[1], ]; pyz <- comp[o[2], ] * comp[o[3], ]; sum(pab * (sum(pyz) - pyz)) })
    s <- E/sum(E)
    if (cc > 0) {
      pr <- if (cc <= 50) pbinom(cnt - 1, cc, s, lower.tail=FALSE) else
        pnorm(-abs((cnt - cc*s)/sqrt((1 - s)*cc*s)))
      X2 <- sum((cnt - cc*s)^2/(cc*s)); P <- pchisq(X2, 2, lower.tail=FALSE); phi <- sqrt(X2/(2*cc))
    } else { pr <- c(0, 0, 0); X2 <- 9999; P <- 1; phi <- 0 }
    out <- c(out, paste(c(cnt, cc, sprintf("%.17g", c(s, pr, X2, P, phi))), collapse=" "))
  }
}
writeLines(out, "steel.out")

lines <- readLines("sitevar.txt"); n <- as.numeric(lines[1])
M <- do.call(rbind, strsplit(lines[2:(n+1)], "")); M <- M[, colSums(M == "-") == 0, drop=FALSE]
tot <- c(A=0,C=0,G=0,U=0)
for (ch in names(codes)) { b <- codes[[ch]]; tot[b] <- tot[b] + sum(M == ch)/length(b) }
f <- tot/sum(tot)
H <- sapply(1:ncol(M), function(s) { cnt <- c(A=0,C=0,G=0,U=0)
  for (ch in M[, s]) { b <- codes[[ch]]; if (!is.null(b)) cnt[b] <- cnt[b] + f[b]/sum(f[b]) }
  ent(cnt) })
writeLines(sprintf("%.17g", H), "sitevar.out")

X <- as.matrix(read.table("replicates.txt"))
writeLines(sprintf("%.17g", 100 * eigen(cor(X))$values[1] / ncol(X)), "pca.out")
)R";

// Turns each line into one row, reading numbers until the first field that is not one, so an NA
// from R shows up as a short row. A file that cannot be opened gives no rows, which the callers
// notice through their size checks or `at`.
std::vector<std::vector<double>> Rows(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        // The row is added before its fields are read, so even a blank line keeps its place and
        // later rows do not shift.
        rows.emplace_back();
        for (double v; fields >> v;) rows.back().push_back(v);
    }
    return rows;
}

TEST(SaturationOracle, IssEntropiesQuartetsAgreeWithR) {
    // All the data below come from this one stream, so adding, removing or moving a draw changes
    // everything generated after it.
    std::mt19937 rng(57);
    test::TempFolder folder;
    SilentBar bar;

    // Nucleotide alignments of 4 to 32 sequences for the saturation index.
    std::vector<IssFigures> figures;
    std::ofstream iss(folder / "iss.txt");
    for (int k = 0; k < 20; ++k) {
        // Integer division spreads the sizes: k = 1 gives 4 + 28/19 = 5 and k = 19 gives 4 + 28 =
        // 32.
        const int n = 4 + (k * 28) / 19;
        const int length = 40 + 17 * k;
        // With 0 the script uses every site; otherwise it keeps the round((1-p)*L) sites of
        // highest entropy. For k = 1, p is 0.15 and L is 57, so 48 sites remain.
        const double prop = k % 3 == 0 ? 0.0 : 0.05 * (k % 5) + 0.1;
        const auto seqs = Descendants(rng, n, length, 0.1 + 0.04 * k, k % 2 ? "-RY?SWKMBDHVN" : "");
        figures.push_back(SubSaturFigures(seqs, n, length, prop));
        iss << n << ' ' << length << ' ' << prop << ' ';
        // Seventeen digits let a double survive the trip through text. The setting stays on the
        // stream, so the proportions of later alignments are written in full too.
        iss.precision(17);
        // R gets our own T values and degrees of freedom and returns only their tail
        // probabilities; T itself is checked further down from R's mean and standard deviation.
        // The one DF sent serves both tails.
        iss << figures.back().sym.T << ' ' << figures.back().asym.T << ' ' << figures.back().sym.DF << '\n';
        for (const auto& s : seqs) iss << s << '\n';
    }
    // Closing flushes the stream; R would otherwise read a truncated file.
    iss.close();

    // Amino-acid alignments with gaps and unknown residues.
    std::vector<std::pair<double, double>> aaOurs;
    std::ofstream aa(folder / "aa.txt");
    const std::string residues = "ARNDCQEGHILKMFPSTWYV";
    for (int k = 0; k < 5; ++k) {
        const int n = 5 + 3 * k, length = 60 + 10 * k;
        std::uniform_int_distribution<int> pick(0, 19);
        std::uniform_real_distribution<double> u(0, 1);
        std::vector<std::string> seqs(n, std::string(static_cast<std::size_t>(length), 'A'));
        for (int j = 0; j < length; ++j) {
            const char root = residues[pick(rng)];
            // About 30% of the cells get a random residue, 0.7 * 0.15 = 10.5% a gap or unknown
            // symbol, and the rest keep the residue of their column.
            for (auto& s : seqs) s[j] = u(rng) < 0.3 ? residues[pick(rng)] : (u(rng) < 0.15 ? "-X?"[pick(rng) % 3] : root);
        }
        std::string report;
        // The final 4 goes with `sum(cnt) >= 4` in the script; the two have to change together.
        SubSaturAA(seqs, n, length, report, SiteOption::All, bar, 4);
        std::istringstream lines(report);
        std::map<std::string, double> value;
        // The figures are taken from the printed report: the first word of a matching line is the
        // key, and the number is read from column 20 on. A missing line leaves 0 in the map.
        for (std::string line; std::getline(lines, line);)
            if (line.size() >= 30 && (line.rfind("Mean H", 0) == 0 || line.rfind("Var H", 0) == 0))
                value[line.substr(0, line.find(' '))] = std::stod(line.substr(20));
        aaOurs.emplace_back(value["Mean"], value["Var"]);
        aa << n << '\n';
        for (const auto& s : seqs) aa << s << '\n';
    }
    aa.close();

    // Nucleotide alignments of 6 to 16 sequences for the quartet test, short
    // and long ones so that both the exact and the normal tails are used.
    struct QuartetResult {
        std::array<std::int32_t, 3> n{};
        std::int32_t c = 0;
        std::array<double, 3> s{}, prob{};
        // These defaults, with `prob` at zero, are what the script writes for a quartet without
        // any counted pattern, where `QuartetTest` is not called.
        double X2 = 0, Prob = 1;
    };
    std::vector<QuartetResult> ours;
    std::ofstream steel(folder / "steel.txt");
    for (int k = 0; k < 4; ++k) {
        // Gives 6, 9, 12 and 16 sequences; the last term adds one only at k = 3.
        const int n = 6 + 3 * k + (k == 3);
        const int length = k % 2 ? 900 : 150;
        const auto seqs = Descendants(rng, n, length, 0.5 + 0.1 * k, k == 1 ? "-N?R" : "");
        std::vector<SteelStates> states;
        std::vector<std::vector<double>> comp;
        for (const auto& s : seqs) {
            states.push_back(SteelStatesOf(s, length, SteelData::Nucleotide));
            std::vector<double> f(4, 0.0);
            double total = 0;
            for (const auto st : states.back())
                if (st >= 0) f[st] += 1, total += 1;
            // Only resolved states (not negative) count in the total, as in the script, where each
            // row of `comp` is divided by its number of A, C, G and T.
            for (double& v : f) v /= total;
            comp.push_back(f);
        }
        // The nesting I < J < K < L repeats the loops in the script, which is what pairs each
        // result with its row. The four alignments give 15 + 126 + 495 + 1820 = 2456 quartets.
        for (int I = 0; I < n; ++I)
            for (int J = I + 1; J < n; ++J)
                for (int K = J + 1; K < n; ++K)
                    for (int L = K + 1; L < n; ++L) {
                        QuartetResult r;
                        CountQuartetPatterns(states[I], states[J], states[K], states[L], length, r.n, r.c);
                        ExpectedQuartetProb({comp[I], comp[J], comp[K], comp[L]}, r.s, 4);
                        if (r.c > 0) {
                            r.X2 = 0;
                            QuartetTest(r.s, r.n, r.c, r.prob, r.X2, r.Prob);
                        } else {
                            // Matches the marker value in the script's branch for `cc` equal to 0.
                            r.X2 = 9999;
                        }
                        ours.push_back(r);
                    }
        steel << n << '\n';
        for (const auto& s : seqs) steel << s << '\n';
    }
    steel.close();

    // Site variability of a gapped alignment, gap-free sites only.
    const auto varSeqs = Descendants(rng, 9, 120, 0.4, "-RY?N");
    std::ofstream var(folder / "sitevar.txt");
    var << varSeqs.size() << '\n';
    for (const auto& s : varSeqs) var << s << '\n';
    var.close();
    SiteVarOptions varOptions;
    // Option 2 keeps the columns without '-', even those with N or ambiguity codes, like the
    // `colSums(M == "-") == 0` filter in R.
    varOptions.FullyResolved1Gapless2MinResolved3 = 2;
    const ChartShowRequest chart = SiteVarChart(varSeqs, 9, 120, false, varOptions, bar);

    // A replicate matrix of distances: 21 pairs, 12 replicates sharing a signal.
    numeric::Matrix X(21, 12);
    std::normal_distribution<double> noise(0, 0.3);
    std::ofstream reps(folder / "replicates.txt");
    reps.precision(17);
    for (std::size_t p = 0; p < 21; ++p) {
        const double signal = 0.05 * p;
        for (std::size_t s = 0; s < 12; ++s) {
            // The noise is multiplied by the signal, so the spread grows with the pair number and
            // pair 0 is zero in every replicate.
            X(p, s) = signal * (1 + noise(rng));
            reps << X(p, s) << (s + 1 < 12 ? ' ' : '\n');
        }
    }
    reps.close();
    std::string pcaReport;
    const double info = PhyloInfoOfReplicates(X, pcaReport, nullptr);

    test::WriteWholeFile(folder / "oracle.R", kIssScript);
    // The script names its files relative to the folder, hence the `cd`. Both output streams go to
    // r.log, which is shown if R fails; the assertion then ends the test, as there would be no
    // results to compare.
    const std::string command = "cd '" + folder.path() + "' && /usr/bin/Rscript oracle.R > r.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << test::ReadWholeFile(folder / "r.log");

    const auto issR = Rows(folder / "iss.out");
    ASSERT_EQ(issR.size(), figures.size());
    for (std::size_t k = 0; k < figures.size(); ++k) {
        const IssFigures& f = figures[k];
        SCOPED_TRACE("alignment " + std::to_string(k));
        EXPECT_NEAR(f.meanH, issR[k][0], 1e-10);
        EXPECT_NEAR(f.sdH, issR[k][1], 1e-10);
        EXPECT_NEAR(f.hMax, issR[k][2], 1e-10);
        EXPECT_EQ(f.nn, static_cast<int>(issR[k][3]));
        EXPECT_NEAR(f.iss, issR[k][0] / issR[k][2], 1e-10);
        // The script returns the standard deviation and the number of sites used, so the standard
        // error is formed here and T is rebuilt from it independently of our own T.
        const double se = issR[k][1] / std::sqrt(issR[k][3]);
        EXPECT_NEAR(f.sym.T, std::fabs(f.iss - f.sym.issC) / se, 1e-8);
        EXPECT_NEAR(f.asym.T, std::fabs(f.iss - f.asym.issC) / se, 1e-8);
        EXPECT_EQ(f.sym.DF, f.nn - 1);
        EXPECT_NEAR(f.sym.P, issR[k][4], 2e-3);  // the t tail comes from a table
        EXPECT_NEAR(f.asym.P, issR[k][5], 2e-3);
    }

    const auto aaR = Rows(folder / "aa.out");
    ASSERT_EQ(aaR.size(), aaOurs.size());
    for (std::size_t k = 0; k < aaOurs.size(); ++k) {
        EXPECT_NEAR(aaOurs[k].first, aaR[k][0], 1e-4) << k;  // as the report prints them
        EXPECT_NEAR(aaOurs[k].second, aaR[k][1], 1e-4) << k;
    }

    const auto steelR = Rows(folder / "steel.out");
    ASSERT_EQ(steelR.size(), ours.size());
    bool exact = false, normal = false;
    for (std::size_t q = 0; q < ours.size(); ++q) {
        const QuartetResult& r = ours[q];
        // Columns 0-2 hold the pattern counts, 3 their total, 4-6 the expected shares, 7-9 the
        // tail probabilities, then X2, P and phi.
        const auto& R = steelR[q];
        SCOPED_TRACE("quartet " + std::to_string(q));
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(r.n[t], static_cast<std::int32_t>(R[t]));
            EXPECT_NEAR(r.s[t], R[4 + t], 1e-12);
            EXPECT_NEAR(r.prob[t], R[7 + t], 1e-9);
        }
        ASSERT_EQ(r.c, static_cast<std::int32_t>(R[3]));
        // The tolerance is relative above 1, since X2 can be large: at 9999 it allows about 1e-5.
        EXPECT_NEAR(r.X2, R[10], 1e-9 * std::max(1.0, R[10]));
        EXPECT_NEAR(r.Prob, R[11], 1e-9);
        EXPECT_NEAR(r.c > 0 ? std::sqrt(r.X2 / (2.0 * r.c)) : 0.0, R[12], 1e-10);
        // 50 is where the script changes from the binomial tail to the normal one.
        exact = exact || (r.c > 0 && r.c <= 50);
        normal = normal || r.c > 50;
    }
    // Guards the fixture: without quartets on both sides of 50, one of the two tail formulas would
    // go unchecked.
    EXPECT_TRUE(exact && normal);

    const auto varR = Rows(folder / "sitevar.out");
    ASSERT_EQ(chart.series.at(0).size(), varR.size());
    for (std::size_t i = 0; i < varR.size(); ++i) {
        EXPECT_NEAR(chart.series[0][i], varR[i][0], 1e-10) << i;
        // Nucleotide sites are numbered 1, 2, 3... among the kept columns, not by their position
        // in the alignment.
        EXPECT_EQ(chart.x[i], static_cast<double>(i + 1));
    }

    // R's value is the largest eigenvalue of the correlation matrix as a percentage of the 12
    // replicates: an eigenvalue of 9 would give 75.
    EXPECT_NEAR(info, Rows(folder / "pca.out").at(0).at(0), 1e-9);
}

}  // namespace
}  // namespace korvi::phylo
