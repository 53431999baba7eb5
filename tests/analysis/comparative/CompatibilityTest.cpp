// Blocks of incompatible sites: informative sites, the compatibility of
// pairs, the seed threshold and the block search, the report and the RTF
// matrix; the matrix against an R four-gamete script and the thresholds and
// p values against R's pbinom (one R run).

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "analysis/comparative/Compatibility.h"
#include "foundation/LineBreak.h"
#include "sequence/SeqUtilDepend.h"
#include "sequence/SequenceTestSupport.h"
#include "support/TempFolder.h"

namespace korvi::analysis::comparative {
namespace {

// Encodes the sequences and fills the pair matrix for them. The site count comes from the first
// sequence, so the list must not be empty and every sequence must have that length.
CompatibilityPairs PairsOf(const std::vector<std::string>& seqs) {
    CompatibilityPairs pairs;
    const auto n = static_cast<std::int32_t>(seqs.size()), L = static_cast<std::int32_t>(seqs[0].size());
    CompatibilityMatrix(sequence::EncodeNucMatrix(seqs, n, L), n, L, pairs, nullptr);
    return pairs;
}

// Sites are numbered from 0, so {1} means that the second column alone is kept. Each case below
// has two states seen at least twice in both columns; otherwise m would not be 2 and there would
// be no pair to judge.
TEST(Compatibility, InformativeSitesAndFourGametes) {
    // Counts A 5, G 1, C 1: not informative; A 3, G 2: informative.
    EXPECT_EQ(PairsOf({"AA", "AA", "AA", "AG", "AG", "GA", "CA"}).sites, std::vector<std::int32_t>{1});
    struct Case {
        std::vector<std::string> seqs;
        bool incompatible;
    };
    // In the first case the columns read AAAGGG and CCUCUU, which pair as AC, AU, GC and GU. In
    // the last, GN and NC each carry one N, and counting either would need a state that was not
    // read; AC, AU and GU remain.
    const Case cases[] = {
        {{"AC", "AC", "AU", "GC", "GU", "GU"}, true},    // all four combinations
        {{"AC", "AC", "AU", "AU", "GU", "GU"}, false},   // three of them
        {{"AC", "AC", "AU", "G-", "GU", "GU"}, false},   // the gap adds no GC
        {{"AC", "AC", "AU", "GN", "GU", "GU", "NC"}, false},
    };
    for (const Case& c : cases) {
        const CompatibilityPairs p = PairsOf(c.seqs);
        ASSERT_EQ(p.m, 2) << c.seqs[3];
        // The matrix is asked with the later site as row and the earlier one as column, so the
        // only pair of two sites is (1, 0).
        EXPECT_EQ(p.at(1, 0), c.incompatible) << c.seqs[3];
        EXPECT_EQ(p.nIncompatible, c.incompatible ? 1 : 0);
    }
}

TEST(Compatibility, SeedThresholdAndEmptyTables) {
    // The threshold is the largest count whose cumulative binomial probability for 16 trials stays
    // below 0.95. At p = 0.3 that probability is about 0.926 for 7 and 0.974 for 8, hence 7. At p
    // = 0 even a count of 0 has probability 1, and the result falls to 0.
    EXPECT_EQ(CriticalSeedCount(0.3, 0.05), 7);
    EXPECT_EQ(CriticalSeedCount(0.0, 0.05), 0);
    std::string out, rtf;
    // The second column is C throughout, which leaves a single informative site. The report is
    // then one sentence in place of the table.
    CompatibilityAnalysis({"AC", "AC", "GC", "GC"}, 4, 2, out, false, nullptr, 0.05, 0.25, rtf);
    EXPECT_EQ(out, "Fewer than two parsimony-informative sites: there is no pair of sites to compare." + kCrLf);
    // No incompatible pair: the table has its rules and header only.
    const std::vector<std::string> clean{"AAAAAAAAAC", "AAAAAAAAAC", "GGGGGGGGGA", "GGGGGGGGGA"};
    // All ten columns split the sequences into the same two pairs, so no two of them show more
    // than two combinations.
    CompatibilityAnalysis(clean, 4, 10, out, true, nullptr, 0.05, 0.25, rtf);
    const std::string rule = std::string(57, '=') + kCrLf;
    EXPECT_EQ(out, rule + "Block  StartI  StartJ   Width  Height  N_incomp         p" + kCrLf + std::string(57, '-') +
                       kCrLf + rule);
    // RTF rows start with the site number, counted from 1 and padded to the widest number, here
    // two digits. Row 1 has no cells because only the part below the diagonal is written; row 2
    // has one.
    EXPECT_NE(rtf.find("\\cf0 1  \\par \\cf0 2  \\cf2 0\\par "), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\cf0 10 \\cf2 0\\cf2 0"), std::string::npos);
    EXPECT_EQ(rtf.substr(rtf.size() - 6), "\\par }");
    // Every pair incompatible: one line.
    const std::vector<std::string> conflict{"AA", "AC", "CA", "CC", "AA", "AC", "CA", "CC"};
    // The four combinations occur twice each, so both columns are informative and their one pair
    // is incompatible. The background share is then 1, which no block can exceed.
    CompatibilityAnalysis(conflict, 8, 2, out, false, nullptr, 0.05, 0.25, rtf);
    EXPECT_EQ(out, "Every pair of the 2 parsimony-informative sites is incompatible: no block can stand out." + kCrLf);
}

// Two-state columns: the left half tells one tree, the right half another,
// with noise, so that blocks form where the halves meet.
std::vector<std::string> RecombinantAlignment(std::mt19937& rng, int n, int sites) {
    std::vector<std::string> seqs(static_cast<std::size_t>(n), std::string(static_cast<std::size_t>(sites), 'A'));
    for (int s = 0; s < sites; ++s) {
        // With 8 sequences, the left half marks sequences 0 to 3 and the right half 0, 2, 4 and 6.
        // Without noise a site from each half would show all four combinations twice.
        const bool left = s < sites / 2;
        for (int i = 0; i < n; ++i) {
            bool derived = left ? i < n / 2 : i % 2 == 0;
            // One cell in five is flipped, and one in thirty becomes a gap below. Adding, removing
            // or reordering draws changes every alignment that follows from the same seed.
            if (rng() % 5 == 0) derived = !derived;
            seqs[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)] =
                rng() % 30 == 0 ? '-' : (derived ? (s % 2 ? 'G' : 'U') : (s % 2 ? 'A' : 'C'));
        }
    }
    return seqs;
}

TEST(CompatibilityOracle, MatrixThresholdsAndBlocksEqualR) {
    std::mt19937 rng(3);
    std::vector<std::vector<std::string>> sets;
    for (int k = 0; k < 3; ++k) sets.push_back(RecombinantAlignment(rng, 8 + 2 * k, 60));
    test::TempFolder folder;
    const std::string script = folder.path() + "/compat.R";
    std::vector<std::vector<IncompatibleBlock>> found;
    std::vector<double> p0s;
    {
        std::ofstream out(script);
        // Sequences with a gap in either column are dropped before pairs are counted. The
        // alignments hold two states a column at most, so four distinct pairs is the four-gamete
        // condition.
        out << "gametes <- function(x, y) { ok <- x != '-' & y != '-'; length(unique(paste(x[ok], y[ok]))) }\n"
               "informative <- function(x) sum(table(x[x != '-']) > 1) >= 2\n";
        for (const auto& seqs : sets) {
            // R prints four lines for each alignment: sites from 0, the matrix cells row by row
            // below the diagonal, the threshold, and the p values. The reading loop further down
            // depends on this order.
            out << "m <- do.call(rbind, strsplit(c(";
            for (std::size_t i = 0; i < seqs.size(); ++i) out << (i ? ", '" : "'") << seqs[i] << "'";
            out << "), ''))\n"
                   "inf <- which(apply(m, 2, informative))\n"
                   "cat(inf - 1, '\\n')\n"
                   "v <- c(); for (r in 2:length(inf)) for (c in 1:(r - 1)) v <- c(v, gametes(m[, inf[r]], m[, inf[c]]) == 4)\n"
                   "cat(as.integer(v), '\\n')\n";
            const CompatibilityPairs p = PairsOf(seqs);
            const double p0 = static_cast<double>(p.nIncompatible) / static_cast<double>(p.nPairs);
            p0s.push_back(p0);
            found.push_back(FindIncompatibleBlocks(p, p0, CriticalSeedCount(p0, 0.05), 0.25, nullptr));
            // p0 goes over as a quotient of two integers, so R divides them itself and no digits
            // are lost in printing.
            out << "p0 <- " << p.nIncompatible << " / " << p.nPairs << "\n"
                << "nstar <- if (pbinom(8, 16, p0) <= 0.95) min(which(pbinom(9:16, 16, p0) > 0.95)) + 7 else "
                   "{ k <- which(pbinom(7:0, 16, p0) < 0.95); if (length(k)) 8 - k[1] else 0 }\n"
                   "cat(nstar, '\\n')\n";
            // The leading 0 gives the line a value even when no block was found. Each p value is
            // the chance of more than nIncomp incompatible pairs among rows times cols.
            out << "cat(sprintf('%.15g', c(0";
            for (const IncompatibleBlock& b : found.back())
                out << ", 1 - pbinom(" << b.nIncomp << ", " << b.rows * b.cols << ", p0)";
            out << ")), '\\n')\n";
        }
    }
    std::size_t blocks = 0;
    for (const auto& f : found) blocks += f.size();
    EXPECT_GT(blocks, 0u) << "the alignments should hold blocks to check";
    std::istringstream lines(sequence::testing::RunOracle({"Rscript", "--vanilla", script}));
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const CompatibilityPairs p = PairsOf(sets[k]);
        std::string line;
        std::getline(lines, line);
        std::istringstream sites(line);
        std::vector<std::int32_t> want;
        for (std::int32_t s; sites >> s;) want.push_back(s);
        EXPECT_EQ(p.sites, want) << k;
        std::getline(lines, line);
        std::istringstream cells(line);
        std::vector<std::uint8_t> incompatible;
        for (int c; cells >> c;) incompatible.push_back(static_cast<std::uint8_t>(c));
        EXPECT_EQ(p.incompatible, incompatible) << k;
        std::getline(lines, line);
        EXPECT_EQ(CriticalSeedCount(p0s[k], 0.05), std::stoi(line)) << k;
        std::getline(lines, line);
        std::istringstream ps(line);
        double zero = 1;
        // Takes the leading 0 off the line, so that the next value belongs to the first block.
        ps >> zero;
        for (const IncompatibleBlock& b : found[k]) {
            double want = -1;
            ps >> want;
            EXPECT_NEAR(b.p, want, 1e-12) << k;
            // Starting at row 5 and column 2, a block may be three columns wide (2, 3 and 4); a
            // fourth would reach the diagonal.
            EXPECT_LT(b.startCol + b.cols, b.startRow + 1) << "columns stay left of the start row";
            EXPECT_LE(b.startRow + b.rows, p.m);
        }
    }
}

}  // namespace
}  // namespace korvi::analysis::comparative
