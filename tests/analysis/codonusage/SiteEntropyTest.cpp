// Site entropy of amino-acid alignments: worked sites, the target mode, and
// a cross-check of the formula against an independent python script.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "analysis/codonusage/CodSeqUtil.h"
#include "foundation/DOSOutput.h"
#include "support/TempFolder.h"

namespace korvi::analysis::codonusage {
namespace {

// Checks the Shannon entropy of alignment columns, in bits, together with the number of residues
// counted in each column. Compute wraps the routine under test and gathers its outputs, so that a
// test can compare two settings on one alignment. The worked cases fix the rules for grouping,
// gaps and odd codes, and the target cases fix which sites are reported. The random case then runs
// the same formula in a python script and compares column by column.
struct SiteValues {
    long sites;
    std::vector<double> H, N;
};

// The vectors go in sized to the alignment length. The site count goes in as that length and comes
// back as the number of sites reported, with both vectors shortened to match when a target is
// used. The target is an index from 0.
SiteValues Compute(const std::vector<std::string>& seqs, long length, bool grouped, bool allSites = true,
                   long target = 0) {
    SiteValues v{length, std::vector<double>(static_cast<std::size_t>(length), 0.0),
                 std::vector<double>(static_cast<std::size_t>(length), 0.0)};
    ComputeSiteEntropy(seqs, static_cast<long>(seqs.size()), v.sites, grouped, allSites, target, v.H, v.N);
    return v;
}

TEST(AASiteEntropy, WorkedSites) {
    // Columns: K/R only; one of each group; A and C; all gaps; A with the
    // uncounted codes; lower case and Z.
    const std::vector<std::string> seqs{"KDA-A", "RSC-?", "KQA-X", "KPA-B", "RIA-*", "KEA-a"};
    // Grouped counts six classes of amino acids; ungrouped counts the twenty separately. The first
    // column thus has entropy 0 when grouped, as K and R share a class.
    const SiteValues grouped = Compute(seqs, 5, true);
    const SiteValues twenty = Compute(seqs, 5, false);
    EXPECT_DOUBLE_EQ(grouped.H[0], 0.0);
    EXPECT_NEAR(twenty.H[0], 0.918295834, 1e-8);  // 4 K and 2 R
    // D S Q P I fall in five groups, E with D: 2/6, 1/6 x4.
    EXPECT_NEAR(grouped.H[1], -(2.0 / 6 * std::log2(2.0 / 6) + 4.0 / 6 * std::log2(1.0 / 6)), 1e-12);
    EXPECT_NEAR(twenty.H[1], std::log2(6.0), 1e-12);
    EXPECT_NEAR(twenty.H[2], -(5.0 / 6 * std::log2(5.0 / 6) + 1.0 / 6 * std::log2(1.0 / 6)), 1e-12);
    // A column of gaps has nothing to divide by, so both values must be a plain 0 and not the
    // result of 0 / 0.
    EXPECT_DOUBLE_EQ(grouped.N[3], 0.0);
    EXPECT_DOUBLE_EQ(grouped.H[3], 0.0);
    // Only the capital A counts in this column; ?, X, B, * and the small a are left out of the
    // total as well as of the frequencies.
    EXPECT_DOUBLE_EQ(twenty.N[4], 1.0);
    EXPECT_DOUBLE_EQ(twenty.H[4], 0.0);

    // One residue from each of the six groups gives the highest entropy the grouped scheme can
    // reach, log2(6).
    const SiteValues six = Compute({"K", "D", "S", "Q", "P", "I"}, 1, true);
    EXPECT_NEAR(six.H[0], 2.584963, 1e-6);
    EXPECT_DOUBLE_EQ(six.N[0], 6.0);
    EXPECT_DOUBLE_EQ(Compute({"A", "C"}, 1, false).H[0], 1.0);
}

TEST(AASiteEntropy, TargetModeKeepsOnlyItsResidues) {
    // The target has X at site 2 (kept), "-" and "?" at sites 1 and 3, and
    // ends before site 4.
    const std::vector<std::string> seqs{"AC-KL", "A-X?", "GCAKL"};
    const SiteValues all = Compute(seqs, 5, false);
    // Sequence 1 is the target, and it is shorter than the alignment length of 5, so the routine
    // must not read past its end.
    const SiteValues kept = Compute(seqs, 5, false, false, 1);
    ASSERT_EQ(kept.sites, 2);
    ASSERT_EQ(kept.H.size(), 2u);
    ASSERT_EQ(kept.N.size(), 2u);
    EXPECT_DOUBLE_EQ(kept.H[0], all.H[0]);
    // The target chooses the sites but does not change the counting: the second site kept is
    // column 2 of the full result, with the same value.
    EXPECT_DOUBLE_EQ(kept.H[1], all.H[2]);
    // That column holds a gap, an X and an A, so one residue is counted although the target's own
    // X is not.
    EXPECT_DOUBLE_EQ(kept.N[1], 1.0);

    // A target without any residue is no error at this level: the result is zero sites and empty
    // vectors.
    const SiteValues none = Compute({"A-", "??", "CA"}, 2, true, false, 1);
    EXPECT_EQ(none.sites, 0);
    EXPECT_TRUE(none.H.empty() && none.N.empty());
}

// Prints a count and an entropy per column, first for the six groups and then for the twenty amino
// acids. The reading loop below relies on that order. repr keeps all digits of the number, so
// printing adds no rounding.
const char* const kPythonEntropy = R"(
import sys, math
from collections import Counter
seqs = open(sys.argv[1]).read().split()
groups = {c: g for g, s in enumerate(["KRH", "DE", "SCTN", "QY", "PAGV", "ILMFW"]) for c in s}
for scheme in (groups, {c: c for c in "ARNDCQEGHILKMFPSTWYV"}):
    for j in range(len(seqs[0])):
        counts = Counter(scheme[s[j]] for s in seqs if s[j] in scheme)
        n = sum(counts.values())
        h = -sum(c / n * math.log2(c / n) for c in counts.values()) if n else 0.0
        print(n, repr(h))
)";

TEST(AASiteEntropy, AgreesWithPythonOnRandomAlignment) {
    const std::string alphabet = "ACDEFGHIKLMNPQRSTVWY-X?*BZkq";
    // A fixed seed and a plain remainder give the same alignment with any standard library, which
    // the library's own distributions would not promise.
    std::mt19937 random(62);
    std::vector<std::string> seqs(15, std::string(60, ' '));
    for (auto& s : seqs)
        for (char& c : s) c = alphabet[random() % alphabet.size()];
    test::TempFolder folder;
    std::string text;
    for (const auto& s : seqs) text += s + "\n";
    test::WriteWholeFile(folder / "aln.txt", text);
    DOSOutput dos;
    std::string error, output;
    // With -c the script text is itself an argument, so the alignment's path reaches the script as
    // sys.argv[1].
    ASSERT_TRUE(dos.ExecuteCommand({{"/usr/bin/python3", "-c", kPythonEntropy, folder / "aln.txt"}, ""}, error,
                                   true, output))
        << error;
    std::istringstream in(output);
    for (bool grouped : {true, false}) {
        const SiteValues v = Compute(seqs, 60, grouped);
        for (std::size_t j = 0; j < 60; ++j) {
            // If the output runs out, the values stay at -1, which no count can equal, so missing
            // lines fail the test.
            double n = -1, h = -1;
            in >> n >> h;
            EXPECT_DOUBLE_EQ(v.N[j], n) << "site " << j;
            // The two programs may add the terms in a different order, so the entropies are
            // compared within a small tolerance while the counts must agree exactly.
            EXPECT_NEAR(v.H[j], h, 1e-12) << "site " << j << (grouped ? " grouped" : " 20 AA");
        }
    }
}

}  // namespace
}  // namespace korvi::analysis::codonusage
