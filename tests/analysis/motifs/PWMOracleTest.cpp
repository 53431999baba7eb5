// The one-group weight matrix against independent computations on random
// alignments: Biopython's motif counts and consensus, and an R script of the
// weight, information, score and chi-square formulas.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "analysis/motifs/pwm/ComputePWM.h"
#include "foundation/DOSOutput.h"
#include "support/NumericText.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

// The first argument is the program to run. A failed run is recorded with EXPECT_TRUE, which does
// not stop the test, so the caller still receives whatever output was collected.
std::string RunProgram(const std::vector<std::string>& arguments) {
    DOSOutput dos;
    std::string error, output;
    EXPECT_TRUE(dos.ExecuteCommand({arguments, ""}, error, true, output)) << arguments[0] << ": " << error;
    return output;
}

struct NullProgress : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

// Random DNA alignments in which every letter occurs (the background is
// taken from the input).
std::vector<std::vector<std::string>> RandomAlignments(int count) {
    // The fixed seed repeats the same alignments on every run with the same standard library.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> rows(3, 12), cols(3, 10), letter(0, 3);
    std::vector<std::vector<std::string>> sets;
    while (static_cast<int>(sets.size()) < count) {
        std::vector<std::string> seqs(static_cast<std::size_t>(rows(rng)));
        // L is drawn once per set, so all rows are equally long; the test takes L from the first
        // row alone and R binds the rows into one matrix.
        const int L = cols(rng);
        for (auto& s : seqs)
            for (int j = 0; j < L; ++j) s += "ACGT"[letter(rng)];
        // A set lacking any of the four letters is drawn again and not counted. With a zero total,
        // R's q and e would both be 0, turning the weights into -Inf and the chi-square into 0/0.
        std::string all;
        for (auto& s : seqs) all += s;
        if (all.find_first_not_of("ACG") == std::string::npos || all.find('A') == std::string::npos ||
            all.find('C') == std::string::npos || all.find('G') == std::string::npos)
            continue;
        sets.push_back(seqs);
    }
    return sets;
}

// Each input block is a row count n followed by n sequences, and each block prints six lines, one
// per call of f. The letter's own frequency q is the pseudocount: with 3 A at a site, 8 A among 20
// letters and L = 5, the weight is log2((3 + 0.4) / 9) + log2(5), about 0.918. F divides by n + 1,
// not n.
const char* kRScript = R"(
b <- readLines(commandArgs(TRUE)[1]); alph <- c("A","C","G","U"); k <- 1
while (k <= length(b)) {
  n <- as.integer(b[k]); s <- gsub("T", "U", b[(k + 1):(k + n)]); k <- k + n + 1
  M <- do.call(rbind, strsplit(s, "")); L <- ncol(M)
  cnt <- t(sapply(alph, function(a) colSums(M == a)))
  N <- n * L; E <- rowSums(cnt); q <- E / N
  W <- log2((cnt + q) / (1 + E)) + log2(L)
  F <- colSums(W * cnt) / (n + 1)
  sc <- sapply(1:n, function(i) sum(W[cbind(match(M[i, ], alph), 1:L)]))
  e <- E / L; X2 <- colSums((cnt - e)^2 / e); p <- pchisq(X2, 3, lower.tail = FALSE)
  f <- function(x) cat(sprintf("%.17g", x), "\n")
  f(as.vector(W)); f(F); f(sum(F)); f(sc); f(X2); f(p)
})";

// Reads the same blocks as the R script and prints five lines for each: the counts of A, C, G and
// U, one letter per line, then the consensus.
const char* kBioScript = R"(
import sys
from Bio import motifs
from Bio.Seq import Seq
lines = open(sys.argv[1]).read().split()
k = 0
while k < len(lines):
    n = int(lines[k]); seqs = [Seq(s.replace("T", "U")) for s in lines[k + 1:k + 1 + n]]; k += n + 1
    m = motifs.create(seqs, alphabet="ACGU")
    for a in "ACGU":
        print(" ".join(str(int(x)) for x in m.counts[a]))
    print(m.consensus)
)";

using test::NumbersOfNextLine;

// Both programs run once over all the sets, and their output is then read in step with the loop:
// six lines from R and five from Python per set. Adding or dropping a read shifts every later
// comparison.
TEST(PWMOracle, CountsWeightsInformationAndTestsEqualIndependentComputations) {
    const auto sets = RandomAlignments(20);
    test::TempFolder folder;
    const std::string path = folder.path() + "/sets.txt";
    {
        // The inner scope closes the stream, so the file is complete before the programs open it.
        std::ofstream out(path);
        for (const auto& seqs : sets) {
            out << seqs.size() << "\n";
            for (const auto& s : seqs) out << s << "\n";
        }
    }
    std::istringstream r(RunProgram({"/usr/bin/Rscript", "-e", kRScript, path}));
    std::istringstream bio(RunProgram({"/usr/bin/python3", "-c", kBioScript, path}));
    NullProgress progress;
    for (const auto& seqs : sets) {
        const auto n = static_cast<std::int32_t>(seqs.size());
        const auto L = static_cast<std::int32_t>(seqs[0].size());
        PWMOptions options;
        // Code 1 is the run compared with R, whose q comes from the letters of the alignment
        // itself.
        options.lBgCode = 1;
        PWMResult res;
        ASSERT_TRUE(BuildPWM(seqs, n, L, options, progress, res));
        // R writes the matrix column by column: letters within a site.
        const auto W = NumbersOfNextLine(r), F = NumbersOfNextLine(r), IC = NumbersOfNextLine(r);
        const auto S = NumbersOfNextLine(r), X2 = NumbersOfNextLine(r), p = NumbersOfNextLine(r);
        ASSERT_EQ(W.size(), static_cast<std::size_t>(4 * L));
        for (int j = 0; j < L; ++j) {
            // Four letters per site: G at the second site (s = 2, j = 1) is W[6].
            for (int s = 0; s < 4; ++s) EXPECT_NEAR(res.w(s, j), W[4 * j + s], 1e-12);
            EXPECT_NEAR(res.F[j], F[j], 1e-12);
            EXPECT_NEAR(res.X2[j], X2[j], 1e-10);
            EXPECT_NEAR(res.p[j], p[j], 1e-10);
        }
        EXPECT_NEAR(res.IC, IC[0], 1e-12);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(res.scores[i], S[i], 1e-11);

        std::vector<std::vector<double>> counts(4);
        for (auto& row : counts) row = NumbersOfNextLine(bio);
        std::string consensus;
        std::getline(bio, consensus);
        PWMOptions equal;
        equal.lBgCode = 2;
        PWMResult eq;
        ASSERT_TRUE(BuildPWM(seqs, n, L, equal, progress, eq));
        for (int j = 0; j < L; ++j) {
            int top = 0, ties = 0;
            for (int s = 0; s < 4; ++s) {
                EXPECT_EQ(res.c(s, j), counts[s][j]);
                top = std::max(top, static_cast<int>(counts[s][j]));
            }
            // Counts of 3, 3, 1 and 0 give ties = 2, and the site is left out because it has no
            // single commonest letter.
            for (int s = 0; s < 4; ++s) ties += counts[s][j] == top;
            // With equal background the heaviest weight is the commonest letter.
            if (ties == 1) { EXPECT_EQ(eq.consensus[j], consensus[j]) << "site " << j + 1; }
        }
    }
}

}  // namespace
}  // namespace korvi::motifs
