/*
 * Checks the alignment engine at two levels. The pairwise scorer is held against an exhaustive
 * search and against an affine-gap aligner, and the multiple aligner mapMainDll is run on random,
 * numerous and malformed input. Names and sequences go into mapMainDll as space-separated lists.
 * The aligned rows come back as one text with a semicolon after each row, which ZrtRows splits,
 * while order gives the input index behind each row. Stripping the gaps from a row and comparing
 * it with that input shows that no residue was lost, changed or moved.
 */
#include "align/zrt/mapMainDll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

#include "align/pairwise/AffineFunc.h"

namespace korvi::align {
namespace {

// The best score over every global alignment of a and b, each gap block
// priced by its maximal run of columns.
double BruteForce(const std::string& a, const std::string& b, const std::function<double(char, char)>& s,
                  const ZrtScoring& scoring) {
    // Lower than any reachable total, so the first complete path replaces it. Two empty words have
    // one path, the empty one, which scores 0.
    double best = -1e300;
    std::string path;
    // Extends path by one column at a time: M pairs two residues, X uses one of a, and Y uses one
    // of b. The number of paths grows steeply, to 48639 for two words of seven letters, which is
    // why the caller keeps its words that short.
    std::function<void(std::size_t, std::size_t)> walk = [&](std::size_t i, std::size_t j) {
        if (i == a.size() && j == b.size()) {
            // Scoring waits until the path is complete because a capped gap cost depends on the
            // length of the whole run, not on each step alone.
            double total = 0;
            std::size_t p = 0, x = 0, y = 0;
            while (p < path.size()) {
                if (path[p] == 'M') {
                    total += s(a[x++], b[y++]);
                    ++p;
                    continue;
                }
                // Finds the end of a run of the same letter. X beside Y counts as two gaps, so
                // MXXY pays for one gap of 2 columns and another of 1.
                std::size_t q = p;
                while (q < path.size() && path[q] == path[p]) ++q;
                total -= ZrtGapCost(static_cast<std::int32_t>(q - p), scoring);
                (path[p] == 'X' ? x : y) += q - p;
                p = q;
            }
            best = std::max(best, total);
            return;
        }
        for (char step : {'M', 'X', 'Y'}) {
            const bool ok = step == 'M' ? i < a.size() && j < b.size() : step == 'X' ? i < a.size() : j < b.size();
            if (!ok) continue;
            path.push_back(step);
            walk(i + (step != 'Y'), j + (step != 'X'));
            // Takes the step back so that the next choice starts from the same prefix.
            path.pop_back();
        }
    };
    walk(0, 0);
    return best;
}

// Both length bounds are inclusive, and from may be 0, which can give an empty word. letters must
// not be empty, since its size less one is the upper bound of the pick.
std::string RandomWord(std::mt19937& rng, const std::string& letters, std::size_t from, std::size_t to) {
    std::uniform_int_distribution<std::size_t> len(from, to), pick(0, letters.size() - 1);
    std::string s;
    for (std::size_t n = len(rng); n > 0; --n) s += letters[pick(rng)];
    return s;
}

TEST(ZrtEngine, PairwiseScoresEqualEveryAlignmentTried) {
    std::mt19937 rng(48);
    // A small matrix over ACGT (packed lower triangle).
    const std::vector<std::int32_t> packed{5, -3, 6, -1, -4, 5, -4, -1, -3, 4};
    for (int trial = 0; trial < 120; ++trial) {
        ZrtScoring s;
        // The remainders cycle the settings at different periods to mix them. Trial 7, for
        // example, has gap open 4, extension 1, a length cap of 4 and the matrix switched on. Zero
        // penalties occur too, and caps of 1 to 4 are short enough for words of up to 7 letters to
        // exceed.
        s.lGapOpen = trial % 5 * 2;
        s.lGapExtend = trial % 3;
        s.lMinLenForConstPenalty = 1 + trial % 4;
        s.bUseSubMat = trial % 2 == 1;
        s.lMatch = 2 + trial % 3;
        s.lMismatch = -1 - trial % 2;
        if (s.bUseSubMat) s.sAlphabet = "ACGT", s.packed = packed;
        const std::string a = RandomWord(rng, "ACGT", 0, 7), b = RandomWord(rng, "ACGT", 0, 7);
        const auto score = [&](char x, char y) {
            if (!s.bUseSubMat) return static_cast<double>(x == y ? s.lMatch : s.lMismatch);
            const auto i = s.sAlphabet.find(x), j = s.sAlphabet.find(y);
            // The larger index is the row, because the packed triangle stores each pair once. For
            // C and G the indices are 1 and 2, so the entry is 2 * 3 / 2 + 1 = 4, which holds -4.
            const auto r = std::max(i, j), c = std::min(i, j);
            return static_cast<double>(packed[r * (r + 1) / 2 + c]);
        };
        std::string x, y;
        // Exact equality fits here because scores and penalties are whole numbers. The call also
        // fills x and y with the aligned rows, which are then stripped and compared with the
        // words.
        EXPECT_EQ(ZrtPairScore(a, b, s, &x, &y), BruteForce(a, b, score, s)) << a << " " << b << " " << trial;
        x.erase(std::remove(x.begin(), x.end(), '-'), x.end());
        y.erase(std::remove(y.begin(), y.end(), '-'), y.end());
        EXPECT_EQ(x, a);
        EXPECT_EQ(y, b);
    }
}

TEST(ZrtEngine, WithoutTheLengthCapTheScoreIsTheAffineOne) {
    // The affine-gap aligner equals EMBOSS needle (tests/align/pairwise);
    // with Lc beyond every gap the engine's pairwise score is the same.
    std::mt19937 rng(7);
    ScoreTable table(4);
    for (int p = 0; p < 4; ++p)
        for (int q = 0; q < 4; ++q) table.at(p, q) = p == q ? 5 : -4;
    for (int trial = 0; trial < 100; ++trial) {
        const std::string a = RandomWord(rng, "ACGT", 3, 40), b = RandomWord(rng, "ACGT", 3, 40);
        ZrtScoring s;
        s.lGapOpen = 10;
        s.lGapExtend = 1;
        // The words have at most 40 letters, so no gap can reach 100 columns and the cap has no
        // effect.
        s.lMinLenForConstPenalty = 100;
        s.lMatch = 5;
        s.lMismatch = -4;
        CodedSeq x, y;
        // Letters become their positions in ACGT, 0 to 3, which are the indices of the score
        // table. The gap mark passed below has code 45 and cannot be mistaken for one of them.
        for (char c : a) x.push_back(static_cast<std::uint8_t>(std::string("ACGT").find(c)));
        for (char c : b) y.push_back(static_cast<std::uint8_t>(std::string("ACGT").find(c)));
        std::int32_t len = 0, affine = 0;
        AffineAlignPair(x, y, static_cast<std::int32_t>(a.size()), static_cast<std::int32_t>(b.size()), 10, 1, table,
                        true, true, len, affine, '-');
        // The affine aligner's border rows may price a leading gap after a
        // gap in the other sequence as an extension; the engine never does.
        EXPECT_LE(ZrtPairScore(a, b, s), affine) << a << " " << b;
        // After the call x and y hold the aligned rows. Equality is required where neither row
        // starts with a gap; otherwise the upper bound above is all that is checked.
        if (x[0] != '-' && y[0] != '-') { EXPECT_EQ(ZrtPairScore(a, b, s), affine) << a << " " << b; }
    }
}

TEST(ZrtEngine, RandomSetsKeepEverySequenceWholeInOneLength) {
    std::mt19937 rng(1000);
    std::uniform_int_distribution<int> count(2, 40);
    for (int set = 0; set < 1000; ++set) {
        const bool protein = set % 2 == 1;
        const std::string letters = protein ? "ARNDCQEGHILKMFPSTWYV" : "ACGU";
        std::vector<std::string> seqs;
        std::string names, joined;
        const int n = count(rng);
        for (int k = 0; k < n; ++k) {
            seqs.push_back(RandomWord(rng, letters, 1, 30));
            names += (k ? " xzxz" : "xzxz") + std::to_string(k);
            joined += (k ? " " : "") + seqs.back();
        }
        std::string error, out;
        std::vector<std::int32_t> order;
        // A packed triangle for 23 letters needs 23 * 24 / 2 = 276 entries and one for 15 letters
        // needs 120, so 300 covers both. Every entry is 1, so all letter pairs score alike in the
        // sets that use the matrix, one in three.
        const std::vector<std::int32_t> matrix(300, 1);
        ASSERT_EQ(mapMainDll(names, static_cast<std::int32_t>(names.size()), joined,
                             static_cast<std::int32_t>(joined.size()), n, 1 + set % 20, -2, 1, 5, 2, set % 3 == 0,
                             protein ? "ARNDCQEGHILKMFPSTWYVBZX" : "ACGURYMWSKDHVBN", protein ? 23 : 15, matrix.data(),
                             error, out, order),
                  1)
            << error;
        const std::vector<std::string> rows = ZrtRows(out);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(n));
        // Sorted, order must read 0 to n - 1. That proves each input appears exactly once and
        // keeps the lookup in seqs below within range.
        std::vector<std::int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::int32_t> identity(static_cast<std::size_t>(n));
        std::iota(identity.begin(), identity.end(), 0);
        ASSERT_EQ(sorted, identity);
        for (std::size_t m = 0; m < rows.size(); ++m) {
            ASSERT_EQ(rows[m].size(), rows[0].size());
            std::string bare = rows[m];
            bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
            ASSERT_EQ(bare, seqs[static_cast<std::size_t>(order[m])]);
        }
        // A column of gaps in every row would widen the alignment without aligning anything.
        for (std::size_t c = 0; c < rows[0].size(); ++c)
            ASSERT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r[c] != '-'; }));
    }
}

TEST(ZrtEngine, FiveThousandShortSequences) {
    std::mt19937 rng(5000);
    std::string names, joined;
    std::vector<std::string> seqs;
    for (int k = 0; k < 5000; ++k) {
        seqs.push_back(RandomWord(rng, "ACGU", 4, 10));
        names += (k ? " xzxz" : "xzxz") + std::to_string(k);
        joined += (k ? " " : "") + seqs.back();
    }
    std::string error, out;
    std::vector<std::int32_t> order;
    ASSERT_EQ(mapMainDll(names, 0, joined, 0, 5000, 24, -2, 1, 5, 2, 0, "", 0, nullptr, error, out, order), 1) << error;
    const std::vector<std::string> rows = ZrtRows(out);
    ASSERT_EQ(rows.size(), 5000u);
    // Samples every 97th row, 52 of the 5000, from the first to row 4947.
    for (std::size_t m = 0; m < rows.size(); m += 97) {
        std::string bare = rows[m];
        bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
        EXPECT_EQ(bare, seqs[static_cast<std::size_t>(order[m])]);
    }
}

TEST(ZrtEngine, BadInputIsRefusedWithAMessage) {
    // The marker shows whether a refused call writes to the result; it must survive the first
    // three refusals.
    std::string error, out = "old";
    std::vector<std::int32_t> order;
    // The count says three, but the lists hold two entries.
    EXPECT_EQ(mapMainDll("xzxz0 xzxz1", 11, "ACG ACG", 7, 3, 5, -1, 1, 1, 1, 0, "", 0, nullptr, error, out, order), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(mapMainDll("xzxz0 xzxz1", 11, "--- -", 5, 2, 5, -1, 1, 1, 1, 0, "", 0, nullptr, error, out, order), 0);
    EXPECT_EQ(error, "All sequences are empty.");
    // Matrix scoring is requested with an empty alphabet and no matrix.
    EXPECT_EQ(mapMainDll("xzxz0 xzxz1", 11, "ACG ACG", 7, 2, 5, -1, 1, 1, 1, 1, "", 0, nullptr, error, out, order), 0);
    EXPECT_EQ(out, "old");
    // A semicolon ends each row in the result, so as a residue it would split a row in two. The
    // message counts sequences from 1.
    EXPECT_EQ(mapMainDll("xzxz0 xzxz1", 11, "AC;G ACG", 8, 2, 5, -1, 1, 1, 1, 0, "", 0, nullptr, error, out, order), 0);
    EXPECT_EQ(error, "Sequence 1 holds the character \";\", which is not a residue.");
    // One sequence, and an empty one beside others.
    ASSERT_EQ(mapMainDll("xzxz0", 5, "ACGU", 4, 1, 5, -1, 1, 1, 1, 0, "", 0, nullptr, error, out, order), 1);
    EXPECT_EQ(out, "ACGU;");
    ASSERT_EQ(mapMainDll("xzxz0 xzxz1 xzxz2", 17, "ACGU - AGU", 10, 3, 5, -1, 1, 1, 1, 0, "", 0, nullptr, error, out,
                         order),
              1);
    // The lone "-" stands for an empty sequence, which still receives a row of its own.
    EXPECT_EQ(std::count(out.begin(), out.end(), ';'), 3);
}

}  // namespace
}  // namespace korvi::align
