// The best nucleotide model: information criteria, convergence flags, the
// likelihood-ratio tests and the report, checked by hand and against R.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/StrUtil.h"
#include "phylo/ml/BestNucModel.h"
#include "support/TempFolder.h"

namespace korvi::phylo {
namespace {

ml::EightModelFits Fits(const std::array<double, 8>& lnL) {
    ml::EightModelFits f;
    f.lnL = lnL;
    f.paramText = {"   1.00000   2.00000   3.00000   4.00000   5.00000", "   2.50000   3.50000", "   2.00000",
                   "   2.10000", "   1.10000", "", "   2.20000", ""};
    f.freqText = {"0.25000", "0.24000", "0.26000", "0.25000"};
    return f;
}

TEST(BestNucModel, CriteriaAndTheirSmallSampleLimit) {
    const ModelCriteria c = NucModelCriteria(-1000.0, 4, 500);
    EXPECT_DOUBLE_EQ(c.AIC, 2008.0);
    ASSERT_TRUE(c.AICc.has_value());
    EXPECT_DOUBLE_EQ(*c.AICc, 2008.0 + 40.0 / 495.0);
    EXPECT_DOUBLE_EQ(c.BIC, 2000.0 + 4 * std::log(500.0));
    EXPECT_FALSE(NucModelCriteria(-10.0, 8, 9).AICc.has_value());  // n = k + 1
    EXPECT_FALSE(NucModelCriteria(-10.0, 8, 5).AICc.has_value());
    EXPECT_TRUE(NucModelCriteria(-10.0, 8, 10).AICc.has_value());
}

TEST(BestNucModel, FlagsAndTests) {
    // Well-behaved fits: every general model at least as good as its special ones.
    const std::array<double, 8> good{-1000, -1001, -1010, -1002, -1002.5, -1020, -1011, -1030};
    EXPECT_EQ(NucModelConvergenceFlags(good), (std::array<bool, 8>{}));
    const std::vector<NucModelTest> tests = NucModelTests(good);
    ASSERT_EQ(tests.size(), 25u);
    EXPECT_EQ(tests[0].g, 0);
    EXPECT_EQ(tests[0].s, 7);
    EXPECT_EQ(tests[0].DF, 8);
    EXPECT_EQ(tests[8].DF, 2);   // TN93..F81
    EXPECT_EQ(tests[19].DF, 3);  // TN93..T92
    EXPECT_EQ(tests[24].DF, 3);  // GTR..TN93
    EXPECT_NEAR(tests[24].X2, 2.0, 1e-12);
    // JC69 above K80: K80 flagged and the comparison left out.
    std::array<double, 8> bad = good;
    bad[6] = -1031;
    bad[1] = -999;  // TN93 above GTR
    const std::array<bool, 8> flags = NucModelConvergenceFlags(bad);
    EXPECT_TRUE(flags[6]);
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[2]);
    EXPECT_EQ(NucModelTests(bad).size(), 23u);
}

TEST(BestNucModel, ReportLayout) {
    std::array<double, 8> lnL{-1000, -1001, -1010, -1002, -1002.5, -1020, -1031, -1030};
    const std::string report = BestNucModelReport(Fits(lnL), "((a,b),c,d);", 0.0, 500);
    const std::string head = "Finding the best nucleotide substitution model:\r\n\r\n"
                             "The tree topology used is unrooted (To view a tree graphically, copy the tree and click "
                             "'Phylogenetics|paste tree into tree panel'):\r\n((a,b),c,d);\r\n\r\n"
                             "One substitution rate for all sites.\r\n!!!!Warning: Failed to reach convergence.";
    EXPECT_EQ(report.substr(0, head.size()), head);
    const std::string table = "\r\n\r\n" + std::string(122, '=') +
                              "\r\nModel   NumParam           lnL           AIC          AICc           BIC        r1"
                              "        r2        r3        r4        r5\r\n" +
                              std::string(122, '-') +
                              "\r\nGTR            8    -1000.0000     2016.0000     2016.2933     2049.7169   1.00000"
                              "   2.00000   3.00000   4.00000   5.00000\r\n";
    EXPECT_NE(report.find(table), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nK80            1    -1031.0000     2064.0000     2064.0080     2068.2146   2.20000 "
                          "(Failed to converge)\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("\r\nJC69           0    -1030.0000     2060.0000     2060.0000     2060.0000\r\n" +
                          std::string(122, '=') + "\r\n\r\nNucleotide frequencies\r\nT 0.25000\r\nC 0.24000\r\n"),
              std::string::npos);
    EXPECT_NE(report.find(std::string(64, '=') +
                          "\r\nComparison     lnL_General lnL_Special          X2    DF       p\r\n" +
                          std::string(64, '-') +
                          "\r\nGTR..JC69       -1000.0000  -1030.0000     60.0000     8  0.0000\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("K80..JC69"), std::string::npos);
    EXPECT_NE(report.find("GTR..TN93       -1000.0000  -1001.0000      2.0000     3  0.5724\r\n" +
                          std::string(64, '=')),
              std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 66), std::string(64, '=') + "\r\n");

    const std::string gamma = BestNucModelReport(Fits(lnL), "(a,b,c);", 0.41234, 4);
    EXPECT_NE(gamma.find("with the same estimated alpha = 0.412 for all tested models.\r\n"), std::string::npos);
    EXPECT_NE(gamma.find("\r\nGTR            8    -1000.0000     2016.0000           n/a"), std::string::npos);
}

// Data simulated by phangorn under JC69, HKY85 and GTR on a tree of 30 taxa:
// the model of least BIC among baseml's eight fits is the one modelTest
// chooses among the models both offer.
void ExpectModelTestChoices(const test::TempFolder& folder) {
    const std::string script = folder / "sim.R";
    std::ofstream(script) << R"(
suppressMessages(library(phangorn))
set.seed(31)
dir <- commandArgs(TRUE)[1]
tr <- rtree(30, tip.label = paste0("xzxz", 0:29)); tr$edge.length <- tr$edge.length * 0.2
ut <- unroot(tr)
bf <- c(0.35, 0.15, 0.2, 0.3)
sets <- list(JC = simSeq(tr, l = 2000),
             HKY = simSeq(tr, l = 2000, bf = bf, Q = c(1, 4, 1, 1, 4, 1)),
             GTR = simSeq(tr, l = 2000, bf = bf, Q = c(1, 5, 0.5, 0.8, 3, 1)))
for (m in names(sets)) {
  d <- sets[[m]]
  x <- toupper(as.character(d))
  writeLines(paste(rownames(x), apply(x, 1, paste, collapse = "")), file.path(dir, paste0(m, ".txt")))
  mt <- modelTest(d, ut, model = c("JC", "F81", "K80", "HKY", "TrN", "GTR"), G = FALSE, I = FALSE)
  writeLines(mt$Model[which.min(mt$BIC)], file.path(dir, paste0(m, ".choice")))
}
writeLines(write.tree(ut), file.path(dir, "tree.tre"))
)";
    ASSERT_EQ(std::system(("Rscript --vanilla " + script + " " + folder.path() + " > /dev/null 2>&1").c_str()), 0);
    std::string tree;
    std::ifstream(folder / "tree.tre") >> tree;
    // baseml's list position of each model modelTest offers.
    const std::vector<std::pair<std::string, std::size_t>> shared{{"GTR", 0}, {"TrN", 1}, {"HKY", 3},
                                                                  {"F81", 5}, {"K80", 6}, {"JC", 7}};
    for (const char* set : {"JC", "HKY", "GTR"}) {
        std::ifstream in(folder / (std::string(set) + ".txt"));
        std::vector<std::string> names(30), seqs(30);
        for (std::string name, seq; in >> name >> seq;) {
            const auto k = static_cast<std::size_t>(std::stoi(name.substr(4)));
            names[k] = name;
            seqs[k] = seq;
        }
        ml::EightModelFits fits;
        ASSERT_TRUE(ml::RunBasemlEightModels(seqs, names, 30, 2000, tree, ml::EightModelOpt{}, fits)) << set;
        std::string choice, best;
        std::ifstream(folder / (std::string(set) + ".choice")) >> choice;
        double bestBIC = 1e300;
        for (const auto& [label, i] : shared) {
            const double bic = NucModelCriteria(fits.lnL[i], kNucModelParams[i], 2000).BIC;
            if (bic < bestBIC) bestBIC = bic, best = label;
        }
        EXPECT_EQ(best, choice) << set;
    }
}

// AIC, AICc and BIC recomputed in R from the lnL and parameter counts, every
// p value as pchisq(X2, df, lower.tail = FALSE), and the model chosen by BIC
// on simulated data as modelTest chooses it.
TEST(BestNucModel, AgreesWithR) {
    test::TempFolder folder;
    ExpectModelTestChoices(folder);
    std::ofstream in(folder / "fits.txt");
    in.precision(17);
    std::vector<std::string> ours;
    for (int set = 0; set < 6; ++set) {
        std::array<double, 8> lnL{};
        for (std::size_t i = 0; i < 8; ++i) lnL[i] = -2000.0 - 7.3 * set - 3.1 * static_cast<double>(i * i) + 0.7 * i;
        const std::int32_t n = 200 + 300 * set;
        for (std::size_t i = 0; i < 8; ++i) {
            const ModelCriteria c = NucModelCriteria(lnL[i], kNucModelParams[i], n);
            in << "M " << lnL[i] << " " << kNucModelParams[i] << " " << n << "\n";
            char line[200];
            std::snprintf(line, sizeof line, "%.6f %.6f %.6f", c.AIC, *c.AICc, c.BIC);
            ours.push_back(line);
        }
        for (const NucModelTest& t : NucModelTests(lnL)) {
            in << "T " << t.X2 << " " << t.DF << "\n";
            char line[100];
            std::snprintf(line, sizeof line, "%.6f", t.p);
            ours.push_back(line);
        }
    }
    in.close();
    const std::string script = folder / "check.R";
    std::ofstream(script) << "x <- readLines('" << folder / "fits.txt" << "')\n"
                          << "for (l in strsplit(x, ' ')) { v <- as.numeric(l[-1])\n"
                          << "  if (l[1] == 'M') { k <- v[2]; n <- v[3]; aic <- 2 * k - 2 * v[1]\n"
                          << "    cat(sprintf('%.6f %.6f %.6f\\n', aic, aic + 2 * k * (k + 1) / (n - k - 1), "
                             "-2 * v[1] + k * log(n)))\n"
                          << "  } else cat(sprintf('%.6f\\n', pchisq(v[1], v[2], lower.tail = FALSE))) }\n";
    const std::string out = folder / "r.txt";
    ASSERT_EQ(std::system(("Rscript --vanilla " + script + " > " + out).c_str()), 0);
    std::ifstream r(out);
    std::size_t k = 0;
    for (std::string line; std::getline(r, line); ++k) {
        ASSERT_LT(k, ours.size());
        std::istringstream a(line), b(ours[k]);
        for (double x, y; a >> x && b >> y;) EXPECT_NEAR(x, y, 1e-4) << k;
    }
    EXPECT_EQ(k, ours.size());
}

}  // namespace
}  // namespace korvi::phylo
