// The amino-acid substitution pattern against R: observed and expected
// counts and the index of substitution propensity of chosen pairs of random
// protein alignments (with gaps and unresolved residues), from table() of
// the pairs' residues. One R run.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "analysis/substpattern/AADiff.h"
#include "sequence/SequenceTestSupport.h"
#include "support/TempFolder.h"

namespace korvi::analysis::substpattern {
namespace {

// The order of the residues sets the order of the pairs in both reports, so R is given this same
// string for its factor levels.
constexpr char kOrder[] = "ARNDCQEGHILKMFPSTWYV";

// Copies one random ancestor n times and redraws about a quarter of the sites in each copy from 22
// characters: the residues, a gap and X. Sites are replaced and never inserted or removed, so the
// sequences stay aligned at equal length.
sequence::SeqBuffer RandomProteins(std::mt19937& rng, int n, int length) {
    static const std::string letters = std::string(kOrder) + "-X";
    sequence::SeqBuffer b;
    std::string ancestor;
    for (int s = 0; s < length; ++s) ancestor += kOrder[rng() % 20];
    for (int i = 0; i < n; ++i) {
        std::string s = ancestor;
        for (char& c : s)
            if (rng() % 4 == 0) c = letters[rng() % letters.size()];
        b.sSeq.push_back(s);
        b.sSeqName.push_back("p" + std::to_string(i));
    }
    b.lNumSeq = n;
    b.lSeqLen = length;
    b.bAligned = true;
    b.sSeqType = "AA";
    return b;
}

TEST(AADiffOracle, ObservedExpectedAndISPEqualR) {
    // The fixed seed gives the same alignments on every run, so a failure can be repeated.
    std::mt19937 rng(77);
    struct Run {
        sequence::SeqBuffer seq;
        std::vector<SeqPair> pairs;
    };
    std::vector<Run> runs;
    // Four alignments of 400, 450, 500 and 550 sites. Of the 15 possible pairs in each, about two
    // thirds are kept, so the report is also tested on a partial choice of pairs.
    for (int r = 0; r < 4; ++r) {
        Run run{RandomProteins(rng, 6, 400 + 50 * r), {}};
        for (std::int32_t i = 0; i < 6; ++i)
            for (std::int32_t j = i + 1; j < 6; ++j)
                if (rng() % 3 != 0) run.pairs.push_back({i, j});
        runs.push_back(std::move(run));
    }
    test::TempFolder folder;
    const std::string script = folder.path() + "/isp.R";
    {
        // The stream lives in its own block, so the script is written out and closed before
        // Rscript opens it.
        std::ofstream out(script);
        // Gaps and X are not among the factor levels and become NA, which table() leaves out, so a
        // site counts only if both residues are known. Expected counts share the total of observed
        // changes among the pairs in proportion to d[i] * d[j]. Seventeen digits carry a double
        // through text without loss.
        out << "aa <- strsplit('" << kOrder << "', '')[[1]]\n"
            << "isp <- function(a, b) {\n"
               "  t <- matrix(0, 20, 20)\n"
               "  for (k in seq_along(a)) {\n"
               "    x <- strsplit(a[k], '')[[1]]; y <- strsplit(b[k], '')[[1]]\n"
               "    t <- t + unclass(table(factor(x, levels = aa), factor(y, levels = aa)))\n"
               "  }\n"
               "  d <- diag(t); rows <- NULL\n"
               "  for (i in 2:20) for (j in 1:(i - 1)) rows <- rbind(rows, c(t[i, j] + t[j, i], d[i] * d[j]))\n"
               "  exp <- sum(rows[, 1]) * rows[, 2] / sum(rows[, 2])\n"
               "  diff <- rows[, 1] - exp\n"
               "  isp <- ifelse(exp > 0, sign(diff) * sqrt(diff^2 / exp / rows[, 2]), 0)\n"
               "  cat(sprintf('%.17g %.17g %.17g', rows[, 1], exp, isp), sep = '\\n')\n"
               "}\n";
        // Each run adds one isp() call, so R prints the results in the order of `runs`, and the
        // reading loop below must keep that order.
        for (const Run& run : runs) {
            std::string a, b;
            for (const SeqPair& p : run.pairs) {
                a += (a.empty() ? "'" : ", '") + run.seq.sSeq[p.first] + "'";
                b += (b.empty() ? "'" : ", '") + run.seq.sSeq[p.second] + "'";
            }
            out << "isp(c(" << a << "), c(" << b << "))\n";
        }
    }
    std::istringstream lines(sequence::testing::RunOracle({"Rscript", "--vanilla", script}));
    for (const Run& run : runs) {
        const AADiffResult r = AADiffReport(run.seq, run.pairs, true, false);
        // 20 * 19 / 2 = 190 unordered pairs. R writes them as (2,1), (3,1), (3,2) and so on, and
        // index m must follow the same order.
        for (int m = 0; m < 190; ++m) {
            double obs = 0, exp = 0, isp = 0;
            lines >> obs >> exp >> isp;
            ASSERT_TRUE(lines) << "R gave too few rows";
            // Observed counts are whole numbers and must match exactly; the other two come from
            // divisions and roots, so they get a small tolerance.
            EXPECT_EQ(r.ObsSub[m], obs) << m;
            EXPECT_NEAR(r.ExpSub[m], exp, 1e-9) << m;
            EXPECT_NEAR(r.ISP[m], isp, 1e-9) << m;
        }
    }
}

}  // namespace
}  // namespace korvi::analysis::substpattern
