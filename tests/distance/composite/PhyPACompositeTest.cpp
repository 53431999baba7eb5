// Distances from pairwise alignments: on indel-free sequences simulated by
// evolver the pairwise aligner finds the true alignment's columns, so TN93
// and the composite likelihood from pairwise alignment equal those of the
// true alignment (ape's TN93, the aligned composite estimate); and the score
// regression is R's lm. One R process answers both.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../DistanceTestSupport.h"
#include "align/pairwise/AffineFunc.h"
#include "align/pairwise/PairwiseAlnParam.h"
#include "distance/composite/mMLComposite.h"
#include "distance/composite/mMLCompositePhyPA.h"
#include "support/TempFolder.h"

namespace korvi::distance::composite {
namespace {

const std::string kNucCode = "ACGURYMWSKDHVBN";

// The program's own aligner with "Transition bias 2" and its default gaps.
PairAligner TransitionBiasAligner(const align::ScoreTable& table) {
    return [&table](std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b, std::int32_t& len,
                    std::int32_t& score, std::uint8_t gap, std::int32_t) {
        align::AffineAlignPair(a, b, static_cast<std::int32_t>(a.size()), static_cast<std::int32_t>(b.size()), 90, 30,
                               table, true, true, len, score, gap);
    };
}

std::vector<std::string> Evolver(const std::string& folder) {
    std::ofstream(folder + "/MCbase.dat") << "0\n2027\n4 3000 1\n-1\n((s0:0.04,s1:0.06):0.03,s2:0.08,s3:0.12);\n"
                                          << "6\n4 2\n0 0\n0.22 0.28 0.3 0.2\n";
    testing::RunProgram({"/usr/lib/paml/bin/evolver", "5", "MCbase.dat"}, folder);
    return testing::ReadEvolverSeqs(folder + "/mc.paml", 4);
}

std::vector<double> Numbers(const std::string& line) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
}

TEST(PhyPAComposite, PairwiseAlignmentGivesTheTrueAlignmentsDistancesAndTheRegressionIsLm) {
    test::TempFolder folder;
    const std::vector<std::string> dna = Evolver(folder.path());
    std::vector<std::string> rna = dna;
    for (std::string& s : rna) std::replace(s.begin(), s.end(), 'T', 'U');

    // Distances and scores for the regression: linear (largest below 0.5),
    // log with enough non-negative scores, log from the nine best scores.
    const std::vector<std::vector<double>> D{{0.05, 0.1, 0.12, 0.2, 0.22, 0.3, 0.31, 0.35, 0.4, 0.45},
                                             {0.05, 0.1, 0.12, 0.2, 0.22, 0.3, 0.31, 0.35, 0.6, 0.9},
                                             {0.05, 0.1, 0.12, 0.2, 0.22, 0.3, 0.31, 0.35, 0.6, 0.9, 1.2}};
    const std::vector<std::vector<std::int32_t>> A{{900, 850, 800, 700, 650, 600, 580, 500, 480, 400},
                                                   {900, 850, 800, 700, 650, 600, 580, 500, 480, 400},
                                                   {90, 60, 30, -10, -20, -30, -35, -40, -50, -60, -90}};
    std::ostringstream script;
    script << "library(ape)\nseqs <- c(";
    for (std::size_t k = 0; k < dna.size(); ++k) script << (k ? "," : "") << "'" << dna[k] << "'";
    script << ")\nx <- as.DNAbin(do.call(rbind, strsplit(tolower(seqs), '')))\n"
           << "cat('tn93', format(as.vector(dist.dna(x, 'TN93')), digits=17), '\\n')\n";
    for (std::size_t c = 0; c < D.size(); ++c) {
        script << "d <- c(";
        for (std::size_t k = 0; k < D[c].size(); ++k) script << (k ? "," : "") << D[c][k];
        script << ")\na <- c(";
        for (std::size_t k = 0; k < A[c].size(); ++k) script << (k ? "," : "") << A[c][k];
        script << ")\nif (max(d) < 0.5) { p <- predict(lm(d ~ a)) } else {\n"
               << "  keep <- a >= 0; if (sum(keep) < 9) keep <- order(-a)[1:9]\n"
               << "  f <- lm(log(d[keep] + 1e-6) ~ a[keep]); p <- exp(coef(f)[1] + coef(f)[2] * a) - 1e-6 }\n"
               << "cat('adj', format(d * (1 + pmax(p, -1)) / (1 + d), digits=17), '\\n')\n";
    }
    const std::string file = folder / "phypa.R";
    std::ofstream(file) << script.str();
    std::istringstream lines(testing::RunProgram({"/usr/bin/Rscript", file}));
    std::vector<std::string> answers;
    for (std::string line; std::getline(lines, line);) answers.push_back(line);
    ASSERT_EQ(answers.size(), 1 + D.size());

    align::AlnParam scheme;
    ASSERT_TRUE(align::ReadScoringScheme(0, 2, 90, 30, scheme));
    const PairAligner aligner = TransitionBiasAligner(scheme.SubMat);
    const std::vector<double> ape = Numbers(answers[0]);
    const std::vector<double> tn93 = PhyPANucDistMatrix(rna, 4, kNucCode, 0, false, aligner);
    std::vector<double> pairwiseMCL, alignedMCL;
    std::string report, alignedReport;
    ASSERT_TRUE(MLCompositeDistPhyPA(rna, 4, CompositeModel::TN93, pairwiseMCL, false, kNucCode, aligner, report, 100,
                                     100, nullptr));
    ASSERT_TRUE(MLCompositeDist(rna, 4, static_cast<std::int32_t>(rna[0].size()), CompositeModel::TN93, alignedMCL,
                                alignedReport, false, 100, 100, nullptr));
    ASSERT_EQ(ape.size(), 6u);
    // dist.dna lists (2,1), (3,1), (4,1), (3,2), ...; ours (1,0), (2,0), (2,1), ...
    const int apeOrder[6] = {0, 1, 3, 2, 4, 5};
    for (int k = 0; k < 6; ++k) {
        const double truth = ape[static_cast<std::size_t>(apeOrder[k])];
        ASSERT_LT(truth, 0.3);
        EXPECT_NEAR(tn93[k], truth, 0.01 * truth) << k;
        EXPECT_NEAR(pairwiseMCL[k], alignedMCL[k], 0.01 * alignedMCL[k]) << k;
    }

    for (std::size_t c = 0; c < D.size(); ++c) {
        std::vector<double> adjusted = D[c];
        AdjustByScores(adjusted, A[c]);
        const std::vector<double> lm = Numbers(answers[1 + c]);
        ASSERT_EQ(lm.size(), adjusted.size());
        for (std::size_t k = 0; k < lm.size(); ++k) EXPECT_NEAR(adjusted[k], lm[k], 1e-10) << c << " " << k;
    }
}

TEST(PhyPAComposite, AZeroDistanceStaysZeroAndAPairWithoutSitesIsNamed) {
    std::vector<double> D{0.0, 0.02, 0.03, 0.04, 0.05, 0.06, 0.4};
    AdjustByScores(D, {100, 90, 80, 70, 60, 50, 20});
    EXPECT_EQ(D[0], 0.0);

    align::AlnParam scheme;
    ASSERT_TRUE(align::ReadScoringScheme(0, 2, 90, 30, scheme));
    std::vector<double> dist{42};
    std::string report;
    const std::vector<std::string> names{"one", "two", "three"};
    EXPECT_FALSE(MLCompositeDistPhyPA({"ACGUACGUAC", "ACGUACGAAC", "NNNNNNNNNN"}, 3, CompositeModel::F84, dist, false,
                                      kNucCode, TransitionBiasAligner(scheme.SubMat), report, 100, 100, nullptr,
                                      &names));
    EXPECT_NE(report.find("three"), std::string::npos) << report;
    EXPECT_EQ(dist, std::vector<double>{42});
}

}  // namespace
}  // namespace korvi::distance::composite
