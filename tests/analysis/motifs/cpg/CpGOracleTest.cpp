// The CpG sections against independent tools in one run, on 50 random coding
// sequences: EMBOSS compseq (one-strand relative abundance) and cusp (codon
// counts), and one R script (both-strand abundance, the flanking tests, the
// target and all-codon counts and their expectations, the analysis of
// variance of Res/Exp and the Yates goodness of fit of the junctions).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "analysis/motifs/cpg/CpGSections.h"
#include "analysis/motifs/cpg/mDNAMethy.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "sequence/GenCode.h"
#include "sequence/SeqUtilDepend.h"
#include "stats/MeanTests.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

// Draws random genes, writes them whole and with start and stop codons cut off, and compares the
// library's results with those of outside programs. The script takes the whole file first and the
// trimmed one second, and prints one line per result, led by a tag such as ra2 or target. Rows
// picks lines out by that tag, and CuspCounts turns a cusp table into a map. Numbers are printed
// with 17 digits, so the comparisons with R can use tight tolerances. The trimmed file serves the
// all-codon part, while the other parts read whole sequences.
constexpr const char* kCpGOracleR = R"R(
args <- commandArgs(TRUE)
readf <- function(f) {
  l <- readLines(f); s <- grep("^>", l); e <- c(s[-1] - 1, length(l))
  mapply(function(a, b) paste(l[(a + 1):b], collapse = ""), s, e)
}
whole <- readf(args[1]); trimmed <- readf(args[2])
B <- c("A", "C", "G", "U")
letters1 <- function(s) strsplit(s, "")[[1]]
out <- function(...) cat(..., "\n")
num <- function(x) format(x, digits = 17)
dinucs <- as.vector(t(outer(B, B, paste0)))
for (i in seq_along(whole)) {
  x <- letters1(whole[i]); L <- length(x)
  n <- table(factor(x, B)); d <- table(factor(paste0(x[-L], x[-1]), dinucs))
  gc <- n[["C"]] + n[["G"]]; at <- n[["A"]] + n[["U"]]
  out("ra2", i, num(2 * L * 2 * d[["CG"]] / (gc * gc)), num(2 * L * (d[["CA"]] + d[["UG"]]) / (gc * at)))
}
all <- rep(0, 4); left <- all; right <- all; pair <- rep(0, 16)
for (s in whole) {
  x <- letters1(s); L <- length(x)
  all <- all + as.vector(table(factor(x, B)))
  m <- gregexpr("CG", s)[[1]]
  if (m[1] > 0) for (p in m) {
    l <- if (p > 1) match(x[p - 1], B) else NA
    r <- if (p + 2 <= L) match(x[p + 2], B) else NA
    if (!is.na(l)) left[l] <- left[l] + 1
    if (!is.na(r)) right[r] <- right[r] + 1
    if (!is.na(l) && !is.na(r)) pair[4 * (l - 1) + r] <- pair[4 * (l - 1) + r] + 1
  }
}
f <- all / sum(all)
for (t in list(list("left", left, f), list("right", right, f), list("pair", pair, as.vector(t(outer(f, f)))))) {
  ct <- suppressWarnings(chisq.test(t[[2]], p = t[[3]]))
  out("flank", t[[1]], num(ct$statistic), num(ct$p.value))
}
codons <- apply(expand.grid(B, B, B)[, 3:1], 1, paste, collapse = "")
codonsOf <- function(s) { n3 <- nchar(s) %/% 3; if (n3 == 0) character(0) else substring(s, seq(1, 3 * n3 - 2, 3), seq(3, 3 * n3, 3)) }
# Target codons over the whole sequences.
from <- c("CGA","CGA","CGG","CGG","CGC","CGC","CGU","CGU","ACG","ACG","CCG","CCG","GCG","GCG","UCG","UCG",
          "C GNN","C GAR","C GAY","C GCN","C GGR","C GGY","C GUA","C GUY","C GUG")
to <- c("UGA","CAA","UGG","CAG","UGC","CAC","UGU","CAU","AUG","ACA","CUG","CCA","GUG","GCA","UUG","UCA",
        "U GNN","C AAR","C AAY","C ACN","C AGR","C AGY","C AUA","C AUY","C AUG")
regex <- function(p) paste0("^", gsub("N", ".", gsub("Y", "[CU]", gsub("R", "[AG]", gsub(" ", "", p)))), "$")
F <- matrix(0, 3, 4); total <- 0; cods <- character(0); juncs <- character(0)
for (s in whole) {
  cs <- codonsOf(s); cods <- c(cods, cs); total <- total + nchar(s)
  for (k in 1:3) F[k, ] <- F[k, ] + as.vector(table(factor(substr(cs, k, k), B)))
  if (length(cs) > 1) juncs <- c(juncs, paste0(substr(cs[-length(cs)], 3, 3), substr(cs[-1], 1, 3)))
}
N <- total / 3; J <- N - length(whole); F <- F / N; F <- cbind(F, F[, 1] + F[, 3], F[, 2] + F[, 4])
col <- c(A = 1, C = 2, G = 3, U = 4, R = 5, Y = 6)
expect <- function(p) {
  l <- strsplit(gsub(" ", "", p), "")[[1]]
  pos <- if (nchar(p) == 5) c(3, 1, 2, 3) else 1:3
  e <- if (nchar(p) == 5) J else N
  for (k in seq_along(l)) if (l[k] != "N") e <- e * F[pos[k], col[[l[k]]]]
  e
}
for (r in seq_along(from)) {
  pool <- if (r <= 16) cods else juncs
  out("target", r, sum(grepl(regex(from[r]), pool)), sum(grepl(regex(to[r]), pool)), num(expect(from[r])), num(expect(to[r])))
}
# All codons over the trimmed sequences.
cnt <- rep(0, 64); jun <- rep(0, 4)
for (s in trimmed) {
  idx <- match(codonsOf(s), codons); cnt <- cnt + tabulate(idx[!is.na(idx)], 64)
  x <- letters1(s); K <- length(x)
  if (K >= 6) for (j in seq(3, K - 3, by = 3)) {
    X <- x[j]; Y <- x[j + 1]
    k <- if (X == "C" && Y == "A") 3 else if (X == "C" && Y == "G") 1 else if (X == "C" && Y %in% c("C", "U")) 4 else
         if (X == "U" && Y == "G") 2 else if (X == "U") 4 else if (X %in% c("A", "G")) 4 else NA
    if (!is.na(k)) jun[k] <- jun[k] + 1
  }
}
stops <- match(c("UAA", "UAG", "UGA"), codons)
cnt[stops] <- 0; Nall <- sum(cnt)
p <- sapply(1:3, function(k) sapply(B, function(b) sum(cnt[substr(codons, k, k) == b]) / Nall))
q <- p[substr(codons, 1, 1), 1] * p[substr(codons, 2, 2), 2] * p[substr(codons, 3, 3), 3]
fstop <- sum(q[stops]); e <- Nall * q / (1 - fstop)
grp <- ifelse(substr(codons, 2, 3) == "CG" | substr(codons, 1, 2) == "CG", -1,
       ifelse(substr(codons, 2, 3) %in% c("CA", "UG") | substr(codons, 1, 2) %in% c("CA", "UG"), 1, 0))
sense <- setdiff(1:64, stops)
for (c in sense) out("allcodon", codons[c], cnt[c], num(e[c]))
r <- (cnt[sense] - e[sense]) / e[sense]; g <- factor(grp[sense])
a <- summary(aov(r ~ g))[[1]]
out("anova", num(a[1, "Sum Sq"]), num(a[2, "Sum Sq"]), num(a[1, "F value"]), num(a[1, "Pr(>F)"]))
share <- c(p["C", 3] * p["G", 1], p["U", 3] * p["G", 1], p["C", 3] * p["A", 1])
E <- sum(jun) * c(share, 1 - sum(share))
d <- abs(jun - E) - 0.5; adj <- ifelse(jun > E, jun - 0.5, jun + 0.5)
for (k in 1:4) out("junction", k, jun[k], num(E[k]), num(d[k]^2 / E[k]), num(2 * adj[k] * log(adj[k] / E[k])))
)R";

// The lines of `text` that start with `word`, split into fields after it.
std::vector<std::vector<std::string>> Rows(const std::string& text, const std::string& word) {
    // The tag itself is dropped, so field 0 is the first value after it. Tags are compared as
    // whole words, and a blank line leaves first empty and is skipped.
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first != word) continue;
        rows.emplace_back();
        for (std::string f; fields >> f;) rows.back().push_back(f);
    }
    return rows;
}

// The count of a codon (in T) in a cusp table.
std::map<std::string, double> CuspCounts(const std::string& text) {
    std::map<std::string, double> counts;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string codon, aa;
        double fraction = 0, freq = 0, number = 0;
        // Only lines that parse as codon, amino acid and three numbers are kept. The test for an
        // empty line must come before line[0] is looked at.
        if (line.empty() || line[0] == '#' || !(f >> codon >> aa >> fraction >> freq >> number)) continue;
        // Keys are turned into the U alphabet, because the codon labels they are looked up by use
        // U.
        counts[ReplaceAll(codon, "T", "U")] = number;
    }
    return counts;
}

// Where R rows are indexed, their number is asserted first, so a failed script stops the test
// there instead of reading past the end. A missing EMBOSS value makes at() throw, which also fails
// the test.
TEST(CpGOracles, AgreeWithEmbossAndR) {
    std::string name;
    // The counting functions below take no genetic code argument, so the code is set here, before
    // they run.
    sequence::GetGenCode(1, sequence::tGenCode(), name);
    // AUG, 60 to 200 codons drawn from all 64 (so a few stops inside), a stop.
    std::mt19937 rng(73);
    const char* stops[3] = {"UAA", "UAG", "UGA"};
    std::vector<std::string> seqs, trimmed;
    for (int i = 0; i < 50; ++i) {
        std::string body;
        // The remainder is 0 to 140, which gives 60 to 200 codons. The seed is fixed and the C++
        // standard fixes the output of mt19937, so each run draws the same numbers; a standard
        // distribution could differ between libraries.
        const int codons = 60 + static_cast<int>(rng() % 141);
        for (int c = 0; c < codons; ++c) body += sequence::CodonTexts()[rng() % 64];
        seqs.push_back("AUG" + body + stops[rng() % 3]);
        // The body alone is the trimmed gene, 6 letters shorter than the whole one. Stops drawn
        // inside it stay and become the embedded stops.
        trimmed.push_back(body);
    }
    test::TempFolder dir;
    const std::string whole = dir / "whole.fa", cut = dir / "trimmed.fa", script = dir / "cpg.R";
    {
        // The enclosing block closes both streams, so the files are complete before a program
        // reads them.
        std::ofstream w(whole), t(cut);
        for (std::size_t i = 0; i < seqs.size(); ++i) {
            w << ">s" << i << "\n" << seqs[i] << "\n";
            t << ">s" << i << "\n" << trimmed[i] << "\n";
        }
        std::ofstream(script) << kCpGOracleR;
    }

    // compseq: Obs/Exp of CG, TG and CA on one strand, times (L - 1) / L.
    std::vector<double> cpg, tpg, cpa, gc;
    // With false the ratios are for one strand, and CG, TG and CA each get their own vector.
    sequence::DinucOddsRatios(seqs, 50, false, cpg, tpg, cpa, gc);
    for (std::size_t i = 0; i < seqs.size(); ++i) {
        const std::string one = dir / "one.fa";
        std::ofstream(one) << ">s\n" << ReplaceAll(seqs[i], "U", "T") << "\n";
        const std::string table =
            test::CommandOutput("compseq -sequence '" + one + "' -word 2 -calcfreq -outfile stdout -auto 2>/dev/null");
        // compseq divides the pair count by L - 1 pairs, the abundance by L. For CGCGAAUU, with 2
        // CG, 2 C and 2 G in 8 bases, Obs/Exp is (2/7) / (1/16) = 4.571, and times 7/8 it is the
        // expected 4.
        const double L = static_cast<double>(seqs[i].size());
        std::map<std::string, double> ratio;
        std::istringstream in(table);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::string word;
            double count = 0, obs = 0, exp = 0, oe = 0;
            // The length test keeps dinucleotide rows and drops other rows that happen to parse.
            if (f >> word >> count >> obs >> exp >> oe && word.size() == 2) ratio[word] = oe * (L - 1) / L;
        }
        // The tolerance allows for the rounding of the printed table; its absolute part matters
        // when a ratio is close to 0.
        EXPECT_NEAR(cpg[i], ratio.at("CG"), 1e-6 * ratio.at("CG") + 1e-7) << i;
        EXPECT_NEAR(tpg[i], ratio.at("TG"), 1e-6 * ratio.at("TG") + 1e-7) << i;
        EXPECT_NEAR(cpa[i], ratio.at("CA"), 1e-6 * ratio.at("CA") + 1e-7) << i;
        // Only the first five sequences go through cpgplot as well.
        if (i >= 5) continue;
        // cpgplot with one window over the whole sequence: its one Obs/Exp is RA(CpG).
        test::CommandOutput("cd '" + dir.path() + "' && cpgplot -sequence one.fa -window " +
                            std::to_string(seqs[i].size()) + " -graph data -outfile one.cpg -auto >/dev/null 2>&1");
        // cpgplot writes its data under a fixed name in the working directory, hence the cd into
        // the temporary folder. Each pass reads the file made from that pass's one.fa.
        std::ifstream plot(dir / "cpgplot1.dat");
        double peak = 0;
        for (std::string point; std::getline(plot, point);) {
            std::istringstream xy(point);
            double x = 0, y = 0;
            // Lines starting with # are headings, the others x and y pairs. The largest y is the
            // value of the single window.
            if (point[0] != '#' && xy >> x >> y) peak = std::max(peak, y);
        }
        EXPECT_NEAR(cpg[i], peak, 1e-5 * peak + 1e-6) << i;
    }

    const std::string r = test::CommandOutput("Rscript '" + script + "' '" + whole + "' '" + cut + "' 2>/dev/null");
    std::vector<double> cpg2, second2, unused, gc2;
    // With true both strands are pooled, so TpG and CpA share one ratio in second2 and the third
    // vector is not compared. R computes 4 L CG / (C+G)^2 for CpG: for CGCGAAUU, 4 x 8 x 2 / 16 =
    // 4.
    sequence::DinucOddsRatios(seqs, 50, true, cpg2, second2, unused, gc2);
    const auto ra2 = Rows(r, "ra2");
    ASSERT_EQ(ra2.size(), 50u) << r;
    for (const auto& row : ra2) {
        // R numbers the sequences from 1.
        const std::size_t i = std::stoul(row[0]) - 1;
        EXPECT_NEAR(cpg2[i], std::stod(row[1]), 1e-12);
        EXPECT_NEAR(second2[i], std::stod(row[2]), 1e-12);
    }

    // A CpG at the start of a sequence has no left neighbour and one at the end no right one. R
    // counts each side separately and a pair only when both exist, then tests against the base
    // composition of all sequences.
    const FlankingTests flank = ComputeFlanking(seqs, 50);
    const auto tests = Rows(r, "flank");
    ASSERT_EQ(tests.size(), 3u);
    // Both arrays follow the order in which the script prints its rows: left, right, pair.
    const std::array<double, 3> x2 = {flank.leftX2, flank.rightX2, flank.pairX2},
                                pv = {flank.leftP, flank.rightP, flank.pairP};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(x2[k], std::stod(tests[k][1]), 1e-10) << tests[k][0];
        EXPECT_NEAR(pv[k], std::stod(tests[k][2]), 1e-10) << tests[k][0];
    }

    // Target codons: counts (and cusp's), expectations.
    const auto target = CountTargetCodons(seqs, 50, silentHost().progress());
    ASSERT_TRUE(target);
    const std::map<std::string, double> cuspWhole =
        CuspCounts(test::CommandOutput("cusp -sequence '" + whole + "' -outfile stdout -auto 2>/dev/null"));
    const auto rows = Rows(r, "target");
    // Rows 1 to 16 are codons, expected from N codons. Rows 17 to 25 join the third base of one
    // codon to the next codon, expected from J = N - 50 junctions, since k codons have k - 1
    // junctions.
    ASSERT_EQ(rows.size(), 25u);
    for (const auto& row : rows) {
        const std::size_t k = std::stoul(row[0]) - 1;
        // Counts are whole numbers, which a double holds exactly, so they are compared without a
        // tolerance.
        EXPECT_EQ(target->fromObs[k], std::stod(row[1])) << "row " << k + 1;
        EXPECT_EQ(target->toObs[k], std::stod(row[2])) << "row " << k + 1;
        EXPECT_NEAR(target->fromExp[k], std::stod(row[3]), 1e-10) << "row " << k + 1;
        EXPECT_NEAR(target->toExp[k], std::stod(row[4]), 1e-10) << "row " << k + 1;
    }
    // Index 0 is the row CGA to UGA and index 8 the row ACG to AUG, so one source and one product
    // codon are also checked against cusp.
    EXPECT_EQ(target->fromObs[0], cuspWhole.at("CGA"));
    EXPECT_EQ(target->toObs[8], cuspWhole.at("AUG"));

    // All codons: counts against cusp on the trimmed genes and R, expectations, the
    // analysis of variance and the junctions' goodness of fit.
    const auto all = CountAllCodons(seqs, 50, silentHost().progress());
    ASSERT_TRUE(all);
    const std::map<std::string, double> cuspTrimmed =
        CuspCounts(test::CommandOutput("cusp -sequence '" + cut + "' -outfile stdout -auto 2>/dev/null"));
    // The map points into all->sense, so that vector must stay unchanged while the map is in use.
    std::map<std::string, const MethyCodonRow*> byLabel;
    for (const MethyCodonRow& row : all->sense) byLabel[row.label] = &row;
    const auto codonRows = Rows(r, "allcodon");
    ASSERT_EQ(codonRows.size(), 61u);
    for (const auto& row : codonRows) {
        const MethyCodonRow& ours = *byLabel.at(row[0]);
        EXPECT_EQ(ours.obs, std::stod(row[1])) << row[0];
        EXPECT_EQ(ours.obs, cuspTrimmed.at(row[0])) << row[0];
        // R divides each product of positional frequencies by 1 minus the share of the three
        // stops, so the 61 expectations add up to the number of sense codons.
        EXPECT_NEAR(ours.exp, std::stod(row[2]), 1e-10) << row[0];
    }
    // Stops are not among the sense rows, so their counts inside the genes are checked here,
    // against cusp alone.
    for (const MethyCodonRow& stop : all->embeddedStops) EXPECT_EQ(stop.obs, cuspTrimmed.at(stop.label));
    // Each gene ends in exactly one stop, so 50 genes give 50 true stops.
    EXPECT_EQ(all->T, 50);

    std::vector<std::vector<double>> groups(3);
    // The group is -1, 0 or 1, and adding 1 makes it an index. In the script -1 marks codons with
    // CG, such as ACG, 1 those with CA or UG, such as CAA, and 0 the rest.
    for (const MethyCodonRow& row : all->sense)
        groups[static_cast<std::size_t>(row.group + 1)].push_back((row.obs - row.exp) / row.exp);
    std::vector<int> sizes{static_cast<int>(groups[0].size()), static_cast<int>(groups[1].size()),
                           static_cast<int>(groups[2].size())};
    stats::OneWayANOVAResult anova;
    std::vector<double> means(3), sds(3);
    stats::OneWayANOVAGroupStats(groups, 3, sizes, anova, means, sds);
    const auto ra = Rows(r, "anova");
    ASSERT_EQ(ra.size(), 1u);
    EXPECT_NEAR(anova.ssBetween, std::stod(ra[0][0]), 1e-10);
    EXPECT_NEAR(anova.ssWithin, std::stod(ra[0][1]), 1e-10);
    EXPECT_NEAR(anova.F, std::stod(ra[0][2]), 1e-10);
    EXPECT_NEAR(anova.P, std::stod(ra[0][3]), 1e-10);

    std::vector<int> obs;
    std::vector<double> exp;
    // The script's classes are CG, UG, CA and everything else, in that order, and the junction
    // rows must follow it. The last expectation takes the remaining share, so the four add up to
    // the total count.
    for (const MethyCodonRow& j : all->junctions) {
        obs.push_back(static_cast<int>(j.obs));
        exp.push_back(j.exp);
    }
    std::string gof;
    std::vector<double> chi, G;
    stats::GoodnessOfFitYates(obs, exp, 4, 3, gof, chi, G);
    const auto junctions = Rows(r, "junction");
    ASSERT_EQ(junctions.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(obs[k], std::stoi(junctions[k][1])) << k;
        EXPECT_NEAR(exp[k], std::stod(junctions[k][2]), 1e-10) << k;
        // The correction moves each count half a unit towards its expectation. With 12 observed
        // and 10 expected, chi is 1.5^2 / 10 = 0.225 and G is 2 x 11.5 x ln(11.5 / 10) = 3.215.
        EXPECT_NEAR(chi[k], std::stod(junctions[k][3]), 1e-10) << k;
        EXPECT_NEAR(G[k], std::stod(junctions[k][4]), 1e-10) << k;
    }
    std::string report;
    // The report function starts again from the sequences, so its text must show the values just
    // checked against R, formatted to the same width and decimals.
    ASSERT_TRUE(DNAMethyAllCod(seqs, 50, false, report, silentHost().progress()));
    EXPECT_NE(report.find(" Model    2" + FormatNumFixed(anova.ssBetween, 18, 3)), std::string::npos);
    EXPECT_NE(report.find("Sum" + FormatNumFixed(all->J, 12, 0)), std::string::npos);
    EXPECT_NE(report.rfind(gof + "\r\n\r\n"), std::string::npos);  // the junctions' test closes the report
    // With the stop-codon tests: one for the true and one for the embedded stops as well.
    ASSERT_TRUE(DNAMethyAllCod(seqs, 50, true, report, silentHost().progress()));
    // The string still holds the first report when the second call gets it, so a total of 3 also
    // requires that the call replaces the text and does not append to it.
    std::size_t gofTests = 0;
    for (std::size_t at = report.find("Goodness-of-fit test"); at != std::string::npos;
         at = report.find("Goodness-of-fit test", at + 1))
        ++gofTests;
    EXPECT_EQ(gofTests, 3u);
}

}  // namespace
}  // namespace korvi::motifs
