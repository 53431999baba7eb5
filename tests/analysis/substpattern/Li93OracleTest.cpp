// Ks and Ka of every pair of 20 random coding alignments against R's ape
// (dnds, the Li 1993 method) and PAML's yn00 (its LPB93 line), and the
// standard errors against a numerical delta method in R. One R run and one
// yn00 run per alignment serve every pair.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "analysis/substpattern/MatDisLi.h"
#include "distance/DistanceTestSupport.h"
#include "support/Installed.h"
#include "support/TempFolder.h"

namespace korvi::analysis::substpattern {
namespace {

using Strings = std::vector<std::string>;

// A base's place in kBases is its digit in the codon index 16 * first + 4 * second + third, and
// kCode lists the amino acids of the standard code in that order, '*' for a stop. The columns of
// FoldClass use the same index, so neither string can be reordered alone.
constexpr char kBases[] = "UCAG";
constexpr char kCode[] = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";

// The codon must be written in U, C, A and G: a T has no place in kBases and so gives no usable
// digit. The sequences therefore keep their RNA letters until WithT writes them out for the
// outside programs.
char AminoAcid(const std::string& codon) {
    const auto b = [](char c) { return static_cast<int>(std::string(kBases).find(c)); };
    // AUG gives 16 * 2 + 4 * 0 + 3 = 35, where kCode holds M; UAA gives 10, a '*'.
    return kCode[16 * b(codon[0]) + 4 * b(codon[1]) + b(codon[2])];
}

// Codons whose site classes the two conventions count alike: ape counts a
// codon position by how many amino acids its box of four codons holds,
// this program by the codon's own synonymous neighbours; they part at Met,
// Trp, AUA, GUA, GUG, GGA and GGG.
bool SameClassesInBoth(const std::string& codon) {
    static const std::set<std::string> apart{"AUG", "AUA", "GUA", "GUG", "GGA", "GGG", "UGG"};
    // Stops are refused here too, so OneStepAlignment needs no separate stop test before it
    // accepts a changed codon.
    return AminoAcid(codon) != '*' && !apart.count(codon);
}

// Draws whole codons until one qualifies, which leaves the accepted codons equally likely. The
// braces fix the order of the three draws from left to right, so a seed gives the same codon
// whatever the compiler.
std::string RandomSense(std::mt19937& rng, bool sameClasses) {
    for (;;) {
        std::string c{kBases[rng() % 4], kBases[rng() % 4], kBases[rng() % 4]};
        if (AminoAcid(c) != '*' && (!sameClasses || SameClassesInBoth(c))) return c;
    }
}

// The result differs from the base passed in. Seven draws in ten give its transition; otherwise
// bases are drawn again until one of its two transversions comes up.
char Mutated(char base, std::mt19937& rng) {
    static const std::map<char, char> transition{{'U', 'C'}, {'C', 'U'}, {'A', 'G'}, {'G', 'A'}};
    if (rng() % 10 < 7) return transition.at(base);
    for (;;) {
        const char b = kBases[rng() % 4];
        if (b != base && b != transition.at(base)) return b;
    }
}

// The flag travels with the sequences because the checks depend on it: only one-step alignments
// are held to 1e-6 against ape and to the bound on yn00's largest difference.
struct Alignment {
    Strings seqs;
    bool oneStep;  // every two codons of a column differ at one position at most
};

// One-step data: each variable column changes at one position only, to
// codons of the same site classes, never at Arg's first position (where
// this program counts AGR-CGR as a transition by convention).
Alignment OneStepAlignment(std::mt19937& rng, int n, int codons) {
    // The tables must start at zero, as they do from make_unique, because InitLi93CodonTables adds
    // to what PairSubst already holds.
    const auto tables = std::make_unique<Li93Tables>();
    InitLi93CodonTables(1, tables->FoldClass, tables->PairSubst);
    const auto classes = [&](const std::string& c) {
        const auto b = [](char x) { return static_cast<int>(std::string(kBases).find(x)); };
        const int i = 16 * b(c[0]) + 4 * b(c[1]) + b(c[2]);
        return std::array<int, 3>{tables->FoldClass[0][i], tables->FoldClass[1][i], tables->FoldClass[2][i]};
    };
    Alignment a{Strings(n), true};
    for (int k = 0; k < codons; ++k) {
        const std::string ancestor = RandomSense(rng, true);
        // The position is drawn once for the column, outside the loop over sequences. Two
        // sequences may change to different bases, but both differ from the ancestor at this
        // position alone, so they differ from each other at one position at most.
        const int position = static_cast<int>(rng() % 3);
        const bool variable = rng() % 10 < 5;
        for (int s = 0; s < n; ++s) {
            std::string c = ancestor;
            if (variable && rng() % 10 < 3) {
                std::string m = c;
                m[position] = Mutated(c[position], rng);
                const bool argFirst = position == 0 && (AminoAcid(c) == 'R' || AminoAcid(m) == 'R');
                // A change that fails a test is dropped and the sequence keeps the ancestral
                // codon. Equal classes before and after the change mean that the pair's site
                // counts do not depend on which of the two codons is looked at.
                if (SameClassesInBoth(m) && classes(m) == classes(c) && !argFirst) c = m;
            }
            a.seqs[s] += c;
        }
    }
    return a;
}

// General data: any sense codons, changes at one to three positions.
Alignment GeneralAlignment(std::mt19937& rng, int n, int codons) {
    Alignment a{Strings(n), false};
    for (int k = 0; k < codons; ++k) {
        const std::string ancestor = RandomSense(rng, false);
        for (int s = 0; s < n; ++s) {
            std::string c = ancestor;
            // Each round starts from the codon the last one left, so up to three positions can
            // change and a later round can also undo an earlier one. A round that would make a
            // stop is skipped, which keeps the codon a sense codon throughout.
            for (int round = 0; round < 3; ++round)
                if (rng() % 10 < 2) {
                    std::string m = c;
                    const int p = static_cast<int>(rng() % 3);
                    m[p] = Mutated(c[p], rng);
                    if (AminoAcid(m) != '*') c = m;
                }
            a.seqs[s] += c;
        }
    }
    return a;
}

bool Unique(const Strings& seqs) { return std::set<std::string>(seqs.begin(), seqs.end()).size() == seqs.size(); }

// Works on a copy, so the alignment itself keeps its U for the program's own counting.
std::string WithT(std::string s) {
    for (char& c : s)
        if (c == 'U') c = 'T';
    return s;
}

// Whether every class with changes is estimated from its own proportions
// (no likelihood fit stands in), so that the closed forms apply.
bool ClosedForm(const Li93Counts& n) {
    for (int i = 0; i < 3; ++i) {
        // A class without sites or without changes needs no logarithm and cannot rule out the
        // closed form.
        if (n.L[i] <= 0 || (n.S[i] == 0 && n.V[i] == 0)) continue;
        const double P = n.S[i] / n.L[i], Q = n.V[i] / n.L[i];
        // The last two conditions keep the arguments of both logarithms positive. With 20 sites, 3
        // transitions and 2 transversions, P = 0.15 and Q = 0.1 pass; with 1 and 4, 2P = 0.1 is
        // below Q = 0.2 and the pair counts as fitted.
        if (!(2 * P > Q && 1 - 2 * P - Q > 0 && 1 - 2 * Q > 0)) return false;
    }
    return true;
}

// The script edits the text of ape's dnds so that it returns dS and dN side by side instead of
// their ratio; the edits match literal lines, so they do nothing on a dnds worded differently. The
// standard errors come from central differences of the closed forms and the multinomial covariance
// of P and Q in each class. It prints "ape", alignment, pair number, Ks, Ka, and "se", alignment,
// i, j and the two errors.
const char* const kRScript = R"R(
suppressMessages(library(ape))
b <- deparse(body(dnds))
b <- sub("res <- numeric(nout)", "res <- numeric(nout); resS <- resN <- numeric(nout)", b, fixed = TRUE)
b <- sub("res[k] <- dN/dS", "res[k] <- dN/dS; resS[k] <- dS; resN[k] <- dN", b, fixed = TRUE)
b <- sub("attr(res, \"Size\") <- n", "return(cbind(resS, resN))", b, fixed = TRUE)
dsdn <- dnds; body(dsdn) <- parse(text = paste(b, collapse = "\n"))[[1]]
environment(dsdn) <- asNamespace("ape")
f <- function(...) cat(sprintf("%.15g", c(...)), "\n")
# Ks and Ka as the closed forms of Li (1993) give them from the class proportions.
kska <- function(p, L) {
  A <- B <- numeric(3)
  for (i in 1:3) if (L[i] > 0) {
    a <- 1 / (1 - 2 * p[2 * i - 1] - p[2 * i]); bb <- 1 / (1 - 2 * p[2 * i])
    A[i] <- log(a) / 2 - log(bb) / 4; B[i] <- log(bb) / 2
  }
  c((L[2] * A[2] + L[3] * A[3]) / (L[2] + L[3]) + B[3], (L[1] * B[1] + L[2] * B[2]) / (L[1] + L[2]) + A[1])
}
args <- commandArgs(TRUE)
for (a in seq_len(as.integer(args[2]))) {
  x <- read.dna(file.path(args[1], sprintf("a%d.fas", a)), format = "fasta")
  r <- dsdn(x, quiet = TRUE)
  for (k in seq_len(nrow(r))) { cat("ape", a, k, ""); f(r[k, 1], r[k, 2]) }
  cf <- file.path(args[1], sprintf("c%d.txt", a))
  if (!file.exists(cf)) next
  counts <- as.matrix(read.table(cf))
  for (row in seq_len(nrow(counts))) {
    v <- counts[row, ]; L <- v[3:5]; S <- v[6:8]; V <- v[9:11]
    p <- as.vector(rbind(S / ifelse(L > 0, L, 1), V / ifelse(L > 0, L, 1)))
    J <- matrix(0, 2, 6); h <- 1e-6
    for (q in 1:6) { up <- p; dn <- p; up[q] <- p[q] + h; dn[q] <- p[q] - h; J[, q] <- (kska(up, L) - kska(dn, L)) / (2 * h) }
    Sig <- matrix(0, 6, 6)
    for (i in 1:3) if (L[i] > 0) {
      P <- p[2 * i - 1]; Q <- p[2 * i]; idx <- c(2 * i - 1, 2 * i)
      Sig[idx, idx] <- matrix(c(P * (1 - P), -P * Q, -P * Q, Q * (1 - Q)), 2) / L[i]
    }
    cat("se", a, v[1], v[2], ""); f(sqrt(diag(J %*% Sig %*% t(J))))
  }
}
)R";

// Alignments count from 1, as in the file names; i and j are sequence indexes from 0 with i < j. A
// key built the other way round would miss its entry.
struct PairKey {
    int alignment, i, j;
    bool operator<(const PairKey& o) const { return std::tie(alignment, i, j) < std::tie(o.alignment, o.i, o.j); }
};

// LPB93 dS and dN of every pair, from yn00's output.
std::map<std::pair<int, int>, std::pair<double, double>> RunYn00(const std::string& folder, const Strings& seqs) {
    {
        // The inner block closes the sequence file, and with it flushes the text, before yn00
        // starts.
        std::ofstream nuc(folder + "/seq.nuc");
        nuc << seqs.size() << " " << seqs[0].size() << "\n";
        for (std::size_t s = 0; s < seqs.size(); ++s) nuc << "s" << s + 1 << "  " << WithT(seqs[s]) << "\n";
        std::ofstream(folder + "/yn00.ctl") << "seqfile = seq.nuc\noutfile = yn\nverbose = 0\nicode = 0\n"
                                               "weighting = 0\ncommonf3x4 = 0\nndata = 1\n";
    }
    distance::testing::RunProgram({"/usr/lib/paml/bin/yn00", "yn00.ctl"}, folder);
    std::map<std::pair<int, int>, std::pair<double, double>> lpb;
    std::ifstream in(folder + "/yn");
    // The pair stands on a heading line and its LPB93 values on a later one, so i and j must
    // outlive the loop's single line.
    int i = 0, j = 0;
    for (std::string line; std::getline(in, line);) {
        // The number in the skipped name is read but not counted, so a heading such as "2 (s2) vs.
        // 1 (s1)" yields 2 conversions.
        if (std::sscanf(line.c_str(), "%d (s%*d) vs. %d", &i, &j) == 2) continue;
        double dS = NAN, dN = NAN;
        if (std::sscanf(line.c_str(), "LPB93: dS = %lf dN = %lf", &dS, &dN) == 2) lpb[{i - 1, j - 1}] = {dS, dN};
    }
    return lpb;
}

TEST(Li93Oracle, PairsAgreeWithApeAndStandardErrorsWithTheDeltaMethod) {
    ASSERT_TRUE(test::Installed("/usr/lib/paml/bin/yn00", "paml"));
    ASSERT_TRUE(test::InstalledR({"ape"}));
    // The fixed seed and the plain remainders of rng() give the same alignments on every run; one
    // more draw anywhere in the generators changes all data after it.
    std::mt19937 rng(19930101);
    test::TempFolder folder;
    const auto tables = std::make_unique<Li93Tables>();
    InitLi93CodonTables(1, tables->FoldClass, tables->PairSubst);

    std::vector<Alignment> alignments;
    std::map<PairKey, Li93Estimate> ours;
    std::map<PairKey, bool> closed;
    for (int a = 0; a < 20; ++a) {
        // From 4 to 30 sequences. The first ten alignments are one-step, the rest general, each of
        // 120 codons, which is the 360 sites passed to CountLi93Pair below.
        const int n = 4 + static_cast<int>(rng() % 27);
        Alignment al;
        do al = a < 10 ? OneStepAlignment(rng, n, 120) : GeneralAlignment(rng, n, 120);
        while (!Unique(al.seqs));
        // Both streams close at the end of the round, so the files are complete when R reads them.
        std::ofstream fas(folder.path() + "/a" + std::to_string(a + 1) + ".fas");
        std::ofstream counts(folder.path() + "/c" + std::to_string(a + 1) + ".txt");
        Strings coded;
        StrToLi93Bases(al.seqs, n, static_cast<std::int32_t>(al.seqs[0].size()), coded);
        for (int s = 0; s < n; ++s) fas << ">s" << s + 1 << "\n" << WithT(al.seqs[s]) << "\n";
        for (int i = 0; i < n - 1; ++i)
            for (int j = i + 1; j < n; ++j) {
                const Li93Counts c = CountLi93Pair(coded[i], coded[j], 360, tables->FoldClass, tables->PairSubst);
                const PairKey key{a + 1, i, j};
                ours[key] = ComputeLi93KsKaSE(c);
                closed[key] = ClosedForm(c);
                // The script knows the closed forms only, so pairs that needed a likelihood fit or
                // have a negative estimate stay out of the counts file and get no "se" line.
                if (!closed[key] || ours[key].Ks < 0 || ours[key].Ka < 0) continue;
                counts << i << " " << j;
                // The order L, S, V is the one the script cuts out as columns 3 to 5, 6 to 8 and 9
                // to 11.
                for (const auto* v : {&c.L, &c.S, &c.V})
                    for (double x : *v) counts << " " << x;
                counts << "\n";
            }
        alignments.push_back(std::move(al));
    }

    std::map<PairKey, std::pair<double, double>> ape, se;
    std::istringstream lines(
        distance::testing::RunProgram({"/usr/bin/Rscript", "-e", kRScript, folder.path(), "20"}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string tag;
        int a = 0, k = 0, j = 0;
        double x = 0, y = 0;
        fields >> tag >> a >> k;
        // On an "se" line k holds the first sequence's index and j the second's, as written to the
        // counts file; on an "ape" line k is the pair's number from 1.
        if (tag == "se") fields >> j;
        // Read as text first, because extraction into a double does not accept R's NaN and NA.
        std::string xs, ys;
        fields >> xs >> ys;
        x = xs == "NaN" || xs == "NA" ? NAN : std::stod(xs);
        y = ys == "NaN" || ys == "NA" ? NAN : std::stod(ys);
        if (tag == "se") {
            se[{a, k, j}] = {x, y};
        } else if (tag == "ape") {
            // ape numbers the pairs (1,2), (1,3), ..., (2,3), ...
            const int n = static_cast<int>(alignments[a - 1].seqs.size());
            // Takes off the pairs of each first sequence in turn. With n = 4 and k = 5, kk starts
            // at 4, loses the 3 pairs of sequence 0 and stays at 1, which gives i = 1 and j = 3,
            // ape's pair (2,4).
            int i = 0, kk = k - 1;
            while (kk >= n - 1 - i) kk -= n - 1 - i++;
            ape[{a, i, i + 1 + kk}] = {x, y};
        }
    }
    ASSERT_EQ(ape.size(), ours.size()) << "R did not answer for every pair";

    int compared = 0, seCompared = 0;
    std::map<std::string, int> apart;
    for (const auto& [key, e] : ours) {
        const auto [dS, dN] = ape.at(key);
        const bool oneStep = alignments[key.alignment - 1].oneStep;
        if (oneStep && closed.at(key) && std::isfinite(dS) && std::isfinite(dN)) {
            EXPECT_NEAR(e.Ks, dS, 1e-6) << "alignment " << key.alignment << " pair " << key.i << "," << key.j;
            EXPECT_NEAR(e.Ka, dN, 1e-6) << "alignment " << key.alignment << " pair " << key.i << "," << key.j;
            ++compared;
        } else if (!(std::fabs(e.Ks - dS) <= 1e-3 && std::fabs(e.Ka - dN) <= 1e-3)) {
            // The condition is a negated "within 1e-3", so a NaN from ape also lands here and is
            // counted under its cause instead of passing unseen.
            ++apart[std::string(oneStep ? "one-step" : "general") + (closed.at(key) ? "" : ", likelihood fit") +
                    (std::isfinite(dS) && std::isfinite(dN) ? "" : ", ape undefined")];
        }
        if (se.count(key)) {
            EXPECT_NEAR(std::sqrt(e.VarKs), se[key].first, 1e-6) << key.alignment << " " << key.i << "," << key.j;
            EXPECT_NEAR(std::sqrt(e.VarKa), se[key].second, 1e-6) << key.alignment << " " << key.i << "," << key.j;
            ++seCompared;
        }
    }
    // These floors keep the test from passing with hardly a pair compared.
    EXPECT_GT(compared, 300);
    EXPECT_GT(seCompared, 1000);

    // yn00's LPB93 counts sites and pathways its own way: the differences
    // are reported, not required to vanish.
    double worstOneStep = 0;
    int ynPairs = 0, ynApart = 0;
    for (int a = 1; a <= 20; ++a) {
        // A folder for each run, since the input and output names are the same for all alignments.
        const std::string dir = folder.path() + "/yn" + std::to_string(a);
        std::filesystem::create_directory(dir);
        for (const auto& [ij, v] : RunYn00(dir, alignments[a - 1].seqs)) {
            // Put in rising order, because yn00 may name the later sequence first and the keys
            // hold i < j.
            const PairKey key{a, std::min(ij.first, ij.second), std::max(ij.first, ij.second)};
            const Li93Estimate& e = ours.at(key);
            if (!std::isfinite(v.first) || !std::isfinite(v.second) || !closed.at(key)) continue;
            const double diff = std::max(std::fabs(e.Ks - v.first), std::fabs(e.Ka - v.second));
            ++ynPairs;
            if (diff > 1e-3) ++ynApart;
            if (alignments[a - 1].oneStep) worstOneStep = std::max(worstOneStep, diff);
        }
    }
    EXPECT_GT(ynPairs, 1000);
    // Rounding to four decimals moves a value by up to 0.00005, half of this bound.
    EXPECT_LT(worstOneStep, 1e-4);  // yn00 prints four decimals
    std::cout << "ape: " << compared << " one-step pairs equal to 1e-6, " << seCompared
              << " standard errors equal to the delta method\n";
    for (const auto& [cause, count] : apart) std::cout << "ape: " << count << " pairs apart by > 1e-3 (" << cause << ")\n";
    std::cout << "yn00 LPB93: " << ynApart << " of " << ynPairs << " pairs apart by > 1e-3; largest one-step difference "
              << worstOneStep << "\n";
}

}  // namespace
}  // namespace korvi::analysis::substpattern
