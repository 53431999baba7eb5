// The ZRT aligner beside clustalw on 100 random sets of short related
// sequences: scored the same way (sum of pairs under the aligner's match,
// mismatch and gap costs), its alignments are on average at least as good.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "align/zrt/mapMainDll.h"
#include "foundation/DOSOutput.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

// Derives 3 to 12 sequences from one random root of 6 to 30 bases. A single draw r settles each
// root base: under 0.05 it is dropped, under 0.08 an extra random base goes in first, and under
// 0.25 the base itself is redrawn. An r of 0.06 therefore does both, adding two random bases. A
// redraw can pick the old base again.
std::vector<std::string> ShortFamily(std::mt19937& rng) {
    const std::string bases = "ACGT";
    std::uniform_int_distribution<int> count(3, 12), length(6, 30), base(0, 3);
    std::uniform_real_distribution<double> u(0, 1);
    std::string root;
    for (int k = length(rng); k > 0; --k) root += bases[static_cast<std::size_t>(base(rng))];
    std::vector<std::string> seqs;
    for (int s = count(rng); s > 0; --s) {
        std::string x;
        for (char c : root) {
            const double r = u(rng);
            if (r < 0.05) continue;
            if (r < 0.08) x += bases[static_cast<std::size_t>(base(rng))];
            x += r < 0.25 ? bases[static_cast<std::size_t>(base(rng))] : c;
        }
        // With every base dropped, an empty member would leave a blank entry in the
        // space-separated list built from these.
        if (x.empty()) x = "A";
        seqs.push_back(x);
    }
    return seqs;
}

TEST(ZrtClustal, SumOfPairsScoresCountEveryPairOnce) {
    ZrtScoring s;
    s.lGapOpen = 5;
    s.lGapExtend = 2;
    s.lMinLenForConstPenalty = 2;
    s.lMatch = 1;
    s.lMismatch = -2;
    EXPECT_EQ(ZrtSumOfPairs({"AC-GU", "ACAGU"}, s), 4 - 5);
    // Three gaps in one block cost as two when Lc is 2; a column of gaps in
    // both rows is left out.
    EXPECT_EQ(ZrtSumOfPairs({"A---C", "AGGGC", "A---C"}, s), (2 - 7) + 2 + (2 - 7));
}

TEST(ZrtClustal, AlignmentsScoreAtLeastAsWellAsClustalws) {
    ZrtScoring s;
    s.lGapOpen = 5;
    s.lGapExtend = 2;
    s.lMinLenForConstPenalty = 24;
    s.lMatch = 1;
    s.lMismatch = -2;
    std::mt19937 rng(480);
    test::TempFolder folder;
    double ours = 0, theirs = 0;
    for (int set = 0; set < 100; ++set) {
        const std::vector<std::string> seqs = ShortFamily(rng);
        std::string names, joined;
        {
            // The inner scope closes the stream, so the whole FASTA text is on disk before
            // clustalw reads it.
            std::ofstream fasta(folder / "in.fa");
            for (std::size_t k = 0; k < seqs.size(); ++k) {
                fasta << ">s" << k << "\n" << seqs[k] << "\n";
                names += (k ? " xzxz" : "xzxz") + std::to_string(k);
                joined += (k ? " " : "") + seqs[k];
            }
        }
        std::string error, out;
        std::vector<std::int32_t> order;
        // A result of 1 means success. The empty alphabet and null matrix go with the 0 before
        // them, which selects match and mismatch scoring.
        ASSERT_EQ(mapMainDll(names, 0, joined, 0, static_cast<std::int32_t>(seqs.size()), s.lMinLenForConstPenalty,
                             s.lMismatch, s.lMatch, s.lGapOpen, s.lGapExtend, 0, "", 0, nullptr, error, out, order),
                  1);
        const std::vector<std::string> rows = ZrtRows(out);
        ours += ZrtSumOfPairs(rows, s);

        DOSOutput dos;
        std::string err, log;
        ASSERT_TRUE(dos.ExecuteCommand({{"clustalw", "-INFILE=" + (folder / "in.fa"), "-OUTFILE=" + (folder / "out.fa"),
                                         "-OUTPUT=FASTA", "-TYPE=DNA", "-QUIET"}},
                                       err, true, log))
            << err;
        std::ifstream in(folder / "out.fa");
        std::vector<std::string> theirRows;
        // Each header line starts a new row and later lines are appended to it, because FASTA
        // output may wrap a sequence over several lines.
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '>')
                theirRows.emplace_back();
            else if (!theirRows.empty())
                theirRows.back() += line;
        ASSERT_EQ(theirRows.size(), seqs.size()) << log;
        theirs += ZrtSumOfPairs(theirRows, s);
    }
    // The means are compared, so a single set may score below clustalw without failing the test.
    EXPECT_GE(ours / 100, theirs / 100);
    std::cout << "mean sum of pairs: ZRT " << ours / 100 << ", clustalw " << theirs / 100 << "\n";
}

}  // namespace
}  // namespace korvi::align
