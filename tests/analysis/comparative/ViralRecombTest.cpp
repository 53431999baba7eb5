// Simplot and BootScan: the windows, the resampled nearest sequences and the
// report; Simplot's distances of every window against R's ape dist.dna on
// the window's columns of each pair (one R run).

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "analysis/comparative/ViralRecomb.h"
#include "distance/mGenDist.h"
#include "foundation/RaiseError.h"
#include "sequence/SequenceTestSupport.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::analysis::comparative {
namespace {

// Sequences drifting from one root at different rates, the query last.
std::vector<std::string> Drifted(std::mt19937& rng, int n, int L, const std::string& letters = "ACGU") {
    std::string root;
    for (int s = 0; s < L; ++s) root += letters[rng() % letters.size()];
    std::vector<std::string> seqs;
    for (int i = 0; i < n; ++i) {
        std::string s = root;
        for (char& c : s)
            if (static_cast<int>(rng() % 100) < 5 + 3 * i) c = letters[rng() % letters.size()];
        seqs.push_back(s);
    }
    return seqs;
}

// Fills a scan input from plain strings, naming them s1, s2 and so on. L comes from the first
// sequence, so seqs must not be empty and all must have one length. distName stays JC69 whatever
// the index, so a check of the name in a report fits only index 2.
RecombScanInput Input(const std::vector<std::string>& seqs, int kind, int index, std::int32_t W, std::int32_t S) {
    RecombScanInput in;
    in.seqs = seqs;
    for (std::size_t i = 0; i < seqs.size(); ++i) in.names.push_back("s" + std::to_string(i + 1));
    in.n = static_cast<std::int32_t>(seqs.size());
    in.L = static_cast<std::int32_t>(seqs[0].size());
    in.Nuc0AA1Cod2 = kind;
    in.distIndex = index;
    in.distName = "JC69";
    in.W = W;
    in.S = S;
    return in;
}

TEST(ViralRecomb, WindowCounts) {
    // The count is (L - W) / S + 1 in whole numbers: 500 / 50 + 1 = 11, and 500 / 60 = 8 with 20
    // sites left over, hence 9. A window as long as the alignment gives 1 whatever the step.
    EXPECT_EQ(NumWindows(1000, 500, 50), 11);
    EXPECT_EQ(NumWindows(1000, 500, 60), 9);
    EXPECT_EQ(NumWindows(1000, 1000, 7), 1);
    std::mt19937 rng(1);
    const RecombScanResult r = Simplot(Input(Drifted(rng, 4, 1000), 0, 2, 500, 60), nullptr);
    ASSERT_EQ(r.starts.size(), 9u);
    // Starts count from 1: the ninth window begins at 1 + 8 * 60 = 481 and ends at 980, so the
    // last 20 sites belong to no window.
    EXPECT_EQ(r.starts.back(), 481);
    // Four sequences give three columns, since the query has none for itself.
    EXPECT_EQ(r.values.cols(), 3u);
    EXPECT_NE(r.report.find("Simplot of 4 aligned sequences of 1000 sites. Done with KORVI"), std::string::npos);
    EXPECT_NE(r.report.find("Query sequence: s4\r\nWindow size: 500\r\nStep size: 60\r\nThe JC69 distance "),
              std::string::npos)
        << r.report;
    // One site more than the alignment holds is enough to be refused.
    EXPECT_EQ(test::Raised([&] { Simplot(Input(Drifted(rng, 4, 100), 0, 2, 101, 10), nullptr); }).number,
              errnum::InvalidCall);
}

TEST(ViralRecomb, BootScanPercentages) {
    // Drifted advances rng by reference, so a call added or moved here changes the sequences of
    // all the later ones.
    std::mt19937 rng(2);
    Random random(9);
    // One sequence besides the query: 100 in every window.
    const RecombScanResult two = BootScan(Input(Drifted(rng, 2, 300), 0, 2, 100, 50), 1, 20, nullptr, random);
    for (std::size_t i = 0; i < two.values.rows(); ++i) EXPECT_EQ(two.values(i, 0), 100);
    // Percentages of every window sum to 100, bootstrap and jackknife alike.
    for (int resampling : {1, 2}) {
        // 1001 sites with windows of 501 and a step of 250 give (1001 - 501) / 250 + 1 = 3
        // windows, the last ending exactly at site 1001.
        const RecombScanResult r = BootScan(Input(Drifted(rng, 5, 1001), 0, 3, 501, 250), resampling, 50, nullptr, random);
        for (std::size_t i = 0; i < r.values.rows(); ++i) {
            double sum = 0;
            for (std::size_t j = 0; j < r.values.cols(); ++j) sum += r.values(i, j);
            EXPECT_DOUBLE_EQ(sum, 100);
        }
        EXPECT_NE(r.report.find("Window size: 501"), std::string::npos);
        EXPECT_NE(r.report.find(resampling == 1 ? "bootstrapped 50 times. \r\n" : "jackknifed 50 times. \r\n"),
                  std::string::npos);
    }
    // Equal distances: the earlier sequence is the nearest.
    const std::vector<std::string> tie{"ACGUACGUAC", "ACGUACGUAC", "ACGUACGUAC"};
    // The single window spans all ten sites, and with three identical sequences every resample
    // ties, so the first column must take the whole 100.
    const RecombScanResult t = BootScan(Input(tie, 0, 0, 10, 10), 1, 10, nullptr, random);
    EXPECT_EQ(t.values(0, 0), 100);
    EXPECT_EQ(t.values(0, 1), 0);
    // Codon data: whole codons resampled; amino acids by their own list.
    const RecombScanResult cod = BootScan(Input(Drifted(rng, 4, 300, "ACGU"), 2, 3, 150, 75), 1, 10, nullptr, random);
    // Window and step are counted in nucleotides for codon data too: (300 - 150) / 75 + 1 = 3,
    // both being multiples of three.
    EXPECT_EQ(cod.nWindows, 3);
    const RecombScanResult aa = Simplot(Input(Drifted(rng, 4, 200, "ARNDCQEGHILKMFPSTWYV"), 1, 1, 100, 50), nullptr);
    EXPECT_EQ(aa.nWindows, 3);
}

TEST(ViralRecombOracle, SimplotEqualsApeDistDna) {
    struct Model {
        int index;
        const char* ape;
    };
    // Pairs each distIndex with the model name that ape's dist.dna takes; a wrong pair would show
    // as differing distances.
    const Model models[] = {{0, "raw"}, {2, "JC69"}, {3, "K80"}, {5, "F84"}, {6, "TN93"}};
    std::mt19937 rng(4);
    std::vector<std::vector<std::string>> sets;
    for (int k = 0; k < 3; ++k) sets.push_back(Drifted(rng, 10, 3000));
    const std::int32_t W = 500, S = 250;
    test::TempFolder folder;
    const std::string script = folder.path() + "/simplot.R";
    {
        std::ofstream out(script);
        out << "library(ape)\n";
        // The nesting of set, model, window and sequence fixes the order of the printed numbers,
        // and the reading loops below must keep the same order.
        for (const auto& seqs : sets) {
            out << "x <- as.DNAbin(do.call(rbind, strsplit(tolower(gsub('U', 'T', c(";
            for (std::size_t i = 0; i < seqs.size(); ++i) out << (i ? ", '" : "'") << seqs[i] << "'";
            out << "))), '')))\n";
            // The starts run from 1 to 2501 by 250, which makes 11 windows. Row 10 is the query,
            // and %.17g keeps every digit a double needs to be read back unchanged.
            for (const Model& m : models)
                // Each pair on its own, so that ape's base frequencies are
                // the pair's, as the distances to the query take them.
                out << "for (s in seq(1, " << 3000 - W + 1 << ", " << S
                    << ")) { d <- sapply(1:9, function(j) dist.dna(x[c(j, 10), s:(s + " << W - 1 << ")], model = '"
                    << m.ape << "')); cat(sprintf('%.17g', d), '\\n') }\n";
        }
    }
    std::istringstream lines(sequence::testing::RunOracle({"Rscript", "--vanilla", script}));
    for (const auto& seqs : sets)
        for (const Model& m : models) {
            const RecombScanResult r = Simplot(Input(seqs, 0, m.index, W, S), nullptr);
            for (std::size_t i = 0; i < r.values.rows(); ++i)
                for (std::size_t j = 0; j < 9; ++j) {
                    // Once R's output has run out, the read leaves -1 in place, which no distance
                    // can match, so a short output fails instead of passing.
                    double want = -1;
                    lines >> want;
                    EXPECT_NEAR(r.values(i, j), want, 1e-10) << m.ape << " window " << i << " seq " << j;
                }
        }
}

}  // namespace
}  // namespace korvi::analysis::comparative
