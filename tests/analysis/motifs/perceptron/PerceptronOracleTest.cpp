// The perceptron against an R script of the same algorithm, written from its
// description alone: the training (sign start, negatives then positives, the
// step sizes, the stop rule, invariant sites, rounded running scores) on
// random training sets of both data types with and without a step, the scan
// of every window on both strands, and the frequencies of random negatives
// (chi-square test). One R process serves every check of this file.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "analysis/motifs/perceptron/PerceptronScan.h"
#include "analysis/motifs/perceptron/PerceptronTrain.h"
#include "foundation/DOSOutput.h"
#include "foundation/Random.h"
#include "support/ScriptedHost.h"
#include "support/NumericText.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
// Named, not anonymous: unity builds join this file with its neighbours.
namespace perceptron_oracle_test {

// Compares training, scanning and the random draw of negatives with this R script, which computes
// the same results on its own. The C++ side runs the trainings first and writes three input files:
// the training sets, the scan jobs with the trained weights, and the residue counts with their
// expected shares. R is then started once, and its output is read as a single stream. The loops
// that read it must therefore follow the order in which the files were written, and take as many
// lines as the script prints, or later comparisons would be made against the wrong numbers.
const char* kRScript = R"(
a <- commandArgs(TRUE)
ints <- function(x) as.integer(strsplit(x, " ", fixed = TRUE)[[1]])
num <- function(x) as.numeric(strsplit(x, " ", fixed = TRUE)[[1]])
put <- function(x) cat(sprintf("%.17g", x), "\n")
score <- function(W, f) { s <- 0; for (j in seq_along(f)) s <- round(s + W[f[j], j]); s }
L <- readLines(a[1]); k <- 1
while (k <= length(L)) {
  h <- ints(L[k]); k <- k + 1
  nP <- h[1]; nN <- h[2]; len <- h[3]; e <- h[4]; M <- h[5]; d <- h[6]
  X <- do.call(rbind, lapply(L[k:(k + nP + nN - 1)], ints)); k <- k + nP + nN
  ns <- len - e
  F <- if (e == 0) X + 1 else d * X[, 1:ns, drop = FALSE] + X[, (1 + e):len, drop = FALSE] + 1
  FP <- F[1:nP, , drop = FALSE]; FN <- F[(nP + 1):(nP + nN), , drop = FALSE]
  W <- matrix(0, if (e == 0) d else d * d, ns)
  hp <- if (nP < nN) nN / nP else 1; g <- if (nP > nN) nP / nN else 1
  at <- function(f) cbind(f, 1:ns)
  for (i in 1:nN) W[at(FN[i, ])] <- W[at(FN[i, ])] - g
  for (i in 1:nP) W[at(FP[i, ])] <- W[at(FP[i, ])] + hp
  W <- sign(W); it <- 0
  repeat {
    upd <- FALSE
    for (i in 1:nN) if (score(W, FN[i, ]) >= 0) { W[at(FN[i, ])] <- W[at(FN[i, ])] - g; upd <- TRUE }
    for (i in 1:nP) if (score(W, FP[i, ]) < 0) { W[at(FP[i, ])] <- W[at(FP[i, ])] + hp; upd <- TRUE }
    it <- it + 1
    if (it > M || !upd) break
  }
  W[, apply(F, 2, function(c) all(c == c[1]))] <- 0
  put(it); put(as.vector(W)); put(apply(FP, 1, function(f) score(W, f))); put(apply(FN, 1, function(f) score(W, f)))
}
L <- readLines(a[2]); k <- 1
while (k <= length(L)) {
  h <- num(L[k]); nF <- h[1]; ns <- h[2]; e <- h[3]; d <- h[4]; cut <- h[5]
  W <- matrix(num(L[k + 1]), nF, ns); x <- ints(L[k + 2]); k <- k + 3
  rc <- rev(x); rc[rc < 4] <- 3 - rc[rc < 4]
  for (s in list(x, rc)) {
    st <- integer(); sc <- integer()
    if (length(s) >= ns + e) for (i in 0:(length(s) - ns - e)) {
      w <- s[(i + 1):(i + ns + e)]
      f <- if (e == 0) w + 1 else d * w[1:ns] + w[(1 + e):(ns + e)] + 1
      v <- score(W, f)
      if (v > cut) { st <- c(st, i); sc <- c(sc, v) }
    }
    cat(length(st), st, "\n"); cat(length(sc), sc, "\n")
  }
}
L <- readLines(a[3])
for (k in seq(1, length(L), 2)) cat(chisq.test(num(L[k]), p = num(L[k + 1]), rescale.p = TRUE)$p.value, "\n")
)";

using test::NumbersOfNextLine;

// An empty vector gives an empty line, which the script reads as no codes, so a scan job takes its
// three lines even when the target is empty.
std::string Joined(const std::vector<std::uint8_t>& codes) {
    std::string line;
    for (std::size_t k = 0; k < codes.size(); ++k) line += (k ? " " : "") + std::to_string(int(codes[k]));
    return line;
}

struct TrainCase {
    PerceptronTrainSet set;
    std::int32_t step = 0;
    std::int32_t maxIter = 0;
};

// Random sets; the positives lean to the first symbols at every other site
// so that some trainings converge and others run to the limit.
std::vector<TrainCase> RandomTrainings(int count) {
    // The fixed seed repeats the sets from run to run. The standard leaves the mapping of
    // uniform_int_distribution open, so another library may draw other sets.
    std::mt19937 rng(75);
    std::vector<TrainCase> cases;
    for (int c = 0; c < count; ++c) {
        TrainCase t;
        const bool nuc = c % 2 == 0;
        t.set.bIsNuc = nuc;
        // Nucleotides and amino acids alternate, and the flag changes every two cases, so four
        // cases in a row cover both alphabets of both types.
        t.set.sAlphabet = PerceptronAlphabet(nuc, c % 4 < 2);
        t.set.lNumSymbol = std::int32_t(t.set.sAlphabet.size());
        // Steps 0 to 3 change every two cases, so each is met by a nucleotide and a protein set.
        t.step = (c / 2) % 4;
        t.maxIter = c % 3 == 0 ? 3 : 60;
        std::uniform_int_distribution<int> size(2, 12), len(5, 11), bias(0, 2);
        // Adding the step keeps the number of sites between 5 and 11, whatever the step is.
        t.set.lSeqLen = len(rng) + t.step;
        t.set.lNumPosSeq = size(rng);
        // Every fifth case has groups of equal size, where both step sizes are 1; elsewhere the
        // smaller group usually gets the larger step.
        t.set.lNumNegSeq = c % 5 == 0 ? t.set.lNumPosSeq : size(rng);
        std::uniform_int_distribution<int> symbol(0, t.set.lNumSymbol - 1);
        for (int group = 0; group < 2; ++group) {
            const std::int32_t n = group == 0 ? t.set.lNumPosSeq : t.set.lNumNegSeq;
            auto& codes = group == 0 ? t.set.PosCode : t.set.NegCode;
            auto& seqs = group == 0 ? t.set.sPosSeq : t.set.sNegSeq;
            auto& names = group == 0 ? t.set.sPosName : t.set.sNegName;
            for (std::int32_t s = 0; s < n; ++s) {
                std::vector<std::uint8_t> x(std::size_t(t.set.lSeqLen));
                for (std::size_t j = 0; j < x.size(); ++j)
                    x[j] = std::uint8_t(group == 0 && j % 2 == 0 ? bias(rng) : symbol(rng));
                std::string letters;
                for (auto v : x) letters += t.set.sAlphabet[v];
                codes.push_back(x);
                seqs.push_back(letters);
                names.push_back("s" + std::to_string(s));
            }
        }
        cases.push_back(std::move(t));
    }
    return cases;
}

TEST(PerceptronOracle, TrainingScanningAndRandomNegativesEqualAnRScript) {
    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ProgressSink& bar = silentHost().progress();

    const auto cases = RandomTrainings(30);
    std::vector<PerceptronWorkspace> trained(cases.size());
    {
        std::ofstream out(folder / "train.txt");
        for (std::size_t c = 0; c < cases.size(); ++c) {
            const TrainCase& t = cases[c];
            // The script takes these six numbers by position: positives, negatives, length, step,
            // iteration limit and symbols. It then expects one line of codes for each sequence,
            // positives first.
            out << t.set.lNumPosSeq << " " << t.set.lNumNegSeq << " " << t.set.lSeqLen << " " << t.step << " "
                << t.maxIter << " " << t.set.lNumSymbol << "\n";
            for (const auto& x : t.set.PosCode) out << Joined(x) << "\n";
            for (const auto& x : t.set.NegCode) out << Joined(x) << "\n";
            trained[c].train = t.set;
            ASSERT_TRUE(TrainWorkspace(trained[c], t.step, t.maxIter, bar));
        }
    }

    // Scans with the trained nucleotide models over targets that hold gaps
    // and ambiguity codes, at whole and half cutoffs.
    std::mt19937 rng(76);
    struct ScanJob {
        std::size_t model;
        std::vector<std::uint8_t> x;
        double cutoff;
    };
    std::vector<ScanJob> jobs;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // The jobs are scanned on both strands, and only nucleotides have a complement.
        if (!cases[c].set.bIsNuc) continue;
        // A target may be shorter than one window (sites plus step), even empty; both sides must
        // then report no hits.
        std::uniform_int_distribution<int> symbol(0, cases[c].set.lNumSymbol - 1), len(0, 60);
        std::vector<std::uint8_t> x(std::size_t(len(rng)));
        for (auto& v : x) v = std::uint8_t(symbol(rng));
        jobs.push_back({c, x, std::vector<double>{-2.5, 0, 1.5, 2.5, 3}[c % 5]});
    }
    {
        std::ofstream out(folder / "scan.txt");
        // 17 significant digits bring a double back unchanged, so R scores with the very weights
        // that the C++ scan uses.
        out.precision(17);
        for (const ScanJob& job : jobs) {
            const PerceptronModel& m = trained[job.model].model;
            // The script compares the score with the cutoff as given, so it gets the rounded
            // value. Halves go to the even number: -2.5 becomes -2, and both 1.5 and 2.5 become 2.
            out << m.lNumFeature << " " << m.lNumSite << " " << cases[job.model].step << " "
                << cases[job.model].set.lNumSymbol << " " << std::nearbyint(job.cutoff) << "\n";
            // Site by site, with the features running fastest, because R's matrix() fills column
            // by column.
            for (std::size_t j = 0; j < m.dWeight.cols(); ++j)
                for (std::size_t f = 0; f < m.dWeight.rows(); ++f) out << m.dWeight(f, j) << " ";
            out << "\n" << Joined(job.x) << "\n";
        }
    }

    // Random negatives drawn from skewed positives, nucleotide and protein.
    Random::global().seed(2026);
    // Each of the 4 nucleotides and 20 amino acids occurs at least once: an expected share of zero
    // with no draws would leave chisq.test without a p-value.
    const std::vector<std::pair<bool, std::string>> skewed = {
        {true, "AAAATTTCCGAAATTTGCAATTAAAGGCTTAATTCAGATTAAACGATTTA"},
        {false, "MKKLLAAAGGSSSTTLLLKKEEEDDWYYVVVIIIPPPHHRRNNQQFFCAAALLLKKGGSSLL"}};
    std::vector<PerceptronTrainSet> randomSets;
    {
        std::ofstream chi(folder / "chisq.txt");
        for (const auto& [nuc, seq] : skewed) {
            test::WriteWholeFile(folder / "pos.fas", ">p1\n" + seq + "\n>p2\n" + seq + "\n");
            PerceptronTrainSet set;
            set.bIsNuc = nuc;
            ASSERT_TRUE(ReadTrainingFileOrRandom(folder / "pos.fas", "", 400, set, false, bar));
            // The order is free as long as the counts and the shares both follow it. The
            // nucleotides are sought as U because reading has replaced T.
            const std::string order = nuc ? "ACGU" : "ARNDCQEGHILKMFPSTWYV";
            std::string drawn, given;
            for (const auto& s : set.sNegSeq) drawn += s;
            for (const auto& s : set.sPosSeq) given += s;
            for (char c : order) chi << std::count(drawn.begin(), drawn.end(), c) << " ";
            chi << "\n";
            for (char c : order) chi << double(std::count(given.begin(), given.end(), c)) / double(given.size()) << " ";
            chi << "\n";
            // 400 negatives, each as long as the positives.
            EXPECT_EQ(drawn.size(), 400u * seq.size());
        }
    }

    DOSOutput dos;
    std::string error, output;
    ASSERT_TRUE(dos.ExecuteCommand({{"/usr/bin/Rscript", "-e", kRScript, folder / "train.txt", folder / "scan.txt",
                                     folder / "chisq.txt"},
                                    ""},
                                   error, true, output))
        << error;
    std::istringstream r(output);

    for (std::size_t c = 0; c < cases.size(); ++c) {
        const PerceptronModel& m = trained[c].model;
        // The four variables are initialised from left to right, so they take the lines as
        // printed: passes, weights, positive scores, negative scores.
        const auto iter = NumbersOfNextLine(r), W = NumbersOfNextLine(r), P = NumbersOfNextLine(r), N = NumbersOfNextLine(r);
        SCOPED_TRACE("training set " + std::to_string(c));
        ASSERT_EQ(iter.size(), 1u);
        EXPECT_EQ(m.lNumIter, iter[0]);
        ASSERT_EQ(W.size(), m.dWeight.rows() * m.dWeight.cols());
        for (std::size_t j = 0; j < m.dWeight.cols(); ++j)
            for (std::size_t f = 0; f < m.dWeight.rows(); ++f)
                EXPECT_NEAR(m.dWeight(f, j), W[j * m.dWeight.rows() + f], 1e-9) << f << "," << j;
        EXPECT_EQ(std::vector<double>(m.lPosScore.begin(), m.lPosScore.end()), P);
        EXPECT_EQ(std::vector<double>(m.lNegScore.begin(), m.lNegScore.end()), N);
    }
    int converged = 0;
    // A training that runs to the limit ends at maxIter + 1 passes, so a count up to maxIter
    // proves convergence; with a limit of 3, a run without it shows 4.
    for (std::size_t c = 0; c < cases.size(); ++c) converged += trained[c].model.lNumIter <= cases[c].maxIter;
    EXPECT_GT(converged, 0);

    int hits = 0;
    for (const ScanJob& job : jobs) {
        const PerceptronModel& m = trained[job.model].model;
        const std::int32_t step = cases[job.model].step;
        // The script builds the second strand itself: it reverses the codes and replaces those
        // below 4 by 3 minus the code. So 0 1 4 2 (AC-G) becomes 1 4 2 3 (C-GU), with the gap left
        // as it is.
        for (const auto& x : {job.x, ReverseComplementCode(job.x)}) {
            std::vector<std::int32_t> starts, scores;
            std::int32_t count = 0;
            ScanTarget(x.data(), std::int32_t(x.size()), cases[job.model].set.lNumSymbol, m.dWeight, m.lNumSite, step,
                       std::int32_t(std::nearbyint(job.cutoff)), starts, scores, count, bar);
            // Each line starts with its count, so a scan without hits still prints a 0 and the
            // stream stays in step. The starts after it count from 0.
            auto S = NumbersOfNextLine(r), V = NumbersOfNextLine(r);
            ASSERT_FALSE(S.empty());
            EXPECT_EQ(count, S[0]);
            EXPECT_EQ(std::vector<double>(starts.begin(), starts.end()), std::vector<double>(S.begin() + 1, S.end()));
            EXPECT_EQ(std::vector<double>(scores.begin(), scores.end()), std::vector<double>(V.begin() + 1, V.end()));
            hits += count;
        }
    }
    // Without a single hit, the comparisons above would have matched empty lists only.
    EXPECT_GT(hits, 0);

    for (std::size_t k = 0; k < skewed.size(); ++k) {
        const auto p = NumbersOfNextLine(r);
        ASSERT_EQ(p.size(), 1u);
        // The p-value is small when the drawn residues stray from the shares in the positives. The
        // bound is low so that ordinary chance passes, and the seed fixes the draw.
        EXPECT_GT(p[0], 0.001) << (k == 0 ? "nucleotides" : "amino acids");
    }
}

}  // namespace perceptron_oracle_test
}  // namespace korvi::motifs
