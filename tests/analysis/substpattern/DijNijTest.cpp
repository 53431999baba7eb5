// Amino-acid dissimilarity against differing codon positions: the pairs of
// the standard code, the weights from the sequences, the report, and the
// statistics against R.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/substpattern/DijNij.h"
#include "distance/DistanceTestSupport.h"
#include "foundation/StrUtil.h"
#include "sequence/GenCode.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::analysis::substpattern {
namespace {

// The genetic code is shared state that the pair collection depends on. Loading code 1 before each
// test keeps the expected pair counts independent of whichever test ran before.
class DijNij : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name;
        sequence::GetGenCode(1, sequence::tGenCode(), name);
    }
};

// Class k holds the codon pairs that differ at k + 1 positions and code for different amino acids.
// The standard code's 61 sense codons form 61 * 60 / 2 = 1830 pairs; 87 are synonymous, which
// leaves 1743 = 196 + 770 + 777. The sequences change the weights only.
TEST_F(DijNij, TheStandardCodeGivesItsPairsWhateverTheSequences) {
    const DijNijClasses none = CollectDijNijPairs({}, 0, 0, nullptr);
    const DijNijClasses some = CollectDijNijPairs({"AAAGCUUUUGGG", "AAGGCAUUCGG"}, 2, 0, nullptr);
    for (const DijNijClasses* c : {&none, &some}) {
        EXPECT_EQ((*c)[0].dist.size(), 196u);
        EXPECT_EQ((*c)[1].dist.size(), 770u);
        EXPECT_EQ((*c)[2].dist.size(), 777u);
    }
    EXPECT_EQ(none[0].dist, some[0].dist);
    // AAA (Lys) against AAC (Asn) is the first one-position pair; AAA, AAG
    // and GCU, GCA, UUU, UUC, GGG occur once each (the partial "GG" not).
    EXPECT_EQ(some[0].dist[0], 94);
    // AAC does not occur in the sequences, yet the weight is 1: one codon of the pair being
    // present is enough.
    EXPECT_EQ(some[0].weight[0], 1);
    double total = 0;
    for (double w : some[1].weight) total += w;
    EXPECT_GT(total, 0);

    // Measures 0 and 1 are used in these tests; 2 is refused even without sequences.
    EXPECT_REFUSAL(CollectDijNijPairs({}, 0, 2, nullptr), 5);
}

TEST_F(DijNij, TheReportNamesItsMeasureAndMarksMissingWeightedStatistics) {
    // The measure is given twice, to the collection for the distances and to the report for the
    // labels, so both calls must get the same number.
    const std::string grantham = DijNijReport(ComputeDijNijStats(CollectDijNijPairs({}, 0, 0, nullptr)), 0);
    const auto lines = SplitAt(grantham, kCrLf);
    EXPECT_EQ(lines.at(3), "Dg - Grantham's distance");
    EXPECT_EQ(lines.at(9), "N                 196        770        777");
    EXPECT_EQ(lines.at(10).substr(0, 10), "Mean Dg   ");
    // Three classes give 3 - 1 = 2 degrees of freedom for the model, and 1743 pairs less 3 classes
    // give 1740 for the error.
    EXPECT_EQ(lines.at(17).substr(0, 11), " Model    2");
    EXPECT_EQ(lines.at(18).substr(0, 11), " Error 1740");
    // No codon in the buffer: no weights, no weighted statistics.
    EXPECT_EQ(lines.at(25), "Mean Dg            NA         NA         NA");
    EXPECT_EQ(lines.at(27), std::string(50, '='));

    const std::string miyata = DijNijReport(ComputeDijNijStats(CollectDijNijPairs({"AAA"}, 1, 1, nullptr)), 1);
    EXPECT_NE(miyata.find("Dm - Miyata's distance"), std::string::npos);
    EXPECT_EQ(miyata.find("Dg"), std::string::npos);
}

TEST_F(DijNij, StatisticsAgreeWithR) {
    const std::vector<std::string> seqs{"AUGGCUAAAGAAGGUUUCCUGACCAGCGGAUAUUGGCACCAGAAC",
                                        "AUGGCCAAGGAGGGAUUUCUAACGAGUGGCUACUGGCAUCAAAAU"};
    const DijNijClasses classes = CollectDijNijPairs(seqs, 2, 1, nullptr);
    const DijNijStats s = ComputeDijNijStats(classes);
    test::TempFolder folder;
    const std::string table = folder.path() + "/pairs.txt";
    {
        // The inner block closes the table, so that it is complete on disk before R reads it.
        std::ofstream out(table);
        out << "g x w\n";
        char line[80];
        for (int k = 0; k < 3; ++k)
            for (std::size_t i = 0; i < classes[k].dist.size(); ++i) {
                // Seventeen significant digits carry a double through text unchanged, so
                // differences from R stem from the arithmetic and not from rounding in the file.
                std::snprintf(line, sizeof line, "%d %.17g %.17g\n", k + 1, classes[k].dist[i], classes[k].weight[i]);
                out << line;
            }
    }
    const std::string script = folder.path() + "/oracle.R";
    // The unnamed stream is closed at the end of this statement, before Rscript is started. The
    // weighted variance in the script divides by the sum of the weights less 1, treating weights
    // as counts.
    std::ofstream(script) << "d <- read.table('" << table << "', header=TRUE)\n"
                             "a <- anova(aov(x ~ factor(g), data=d))\n"
                             "f <- function(...) cat(sprintf('%.17g', c(...)), '\\n')\n"
                             "cat('aov '); f(a$Df, a[['Sum Sq']], a[['F value']][1], a[['Pr(>F)']][1])\n"
                             "for (k in 1:3) { s <- d[d$g == k, ]; m <- weighted.mean(s$x, s$w);\n"
                             "  cat('w', k, ''); f(m, sum(s$w * (s$x - m)^2) / (sum(s$w) - 1), var(s$x)) }\n";
    std::map<std::string, std::vector<double>> r;
    std::istringstream lines(distance::testing::RunProgram({"/usr/bin/Rscript", script}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        // The group number follows "w" as a field of its own. It is joined to the tag, giving w1
        // to w3, so that it is not read as a value.
        if (tag == "w") {
            std::string k;
            fields >> k;
            tag += k;
        }
        for (double v; fields >> v;) r[tag].push_back(v);
    }
    // Two degrees of freedom, two sums of squares, F and P. An NA from R would end the number loop
    // early and fail this check.
    ASSERT_EQ(r["aov"].size(), 6u);
    const auto& a = r["aov"];
    EXPECT_EQ(s.anova.dfBetween, a[0]);
    EXPECT_EQ(s.anova.dfWithin, a[1]);
    // Sums of squares and F are compared relative to their size, P by an absolute margin.
    EXPECT_NEAR(s.anova.ssBetween, a[2], 1e-8 * a[2]);
    EXPECT_NEAR(s.anova.ssWithin, a[3], 1e-8 * a[3]);
    EXPECT_NEAR(s.anova.F, a[4], 1e-8 * a[4]);
    EXPECT_NEAR(s.anova.P, a[5], 1e-8);
    for (int k = 0; k < 3; ++k) {
        const auto& w = r["w" + std::to_string(k + 1)];
        ASSERT_EQ(w.size(), 3u);
        // The weighted results are optional and are present here because the sequences supply
        // codons. R prints weighted mean, weighted variance and plain variance in that order.
        EXPECT_NEAR(*s.wMean[k], w[0], 1e-8);
        EXPECT_NEAR(*s.wVar[k], w[1], 1e-8);
        EXPECT_NEAR(*s.var[k], w[2], 1e-8);
    }
}

}  // namespace
}  // namespace korvi::analysis::substpattern
