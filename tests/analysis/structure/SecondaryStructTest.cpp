// Structure distances against a reference tree edit distance written here,
// and the length correction against R's lm.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/structure/RnaFold.h"
#include "analysis/structure/RnaFoldLib.h"
#include "analysis/structure/SecondaryStruct.h"
#include "analysis/structure/StructTreeDist.h"
#include "foundation/LineBreak.h"
#include "foundation/WorkerLease.h"
#include "support/Leases.h"
#include "support/TempFolder.h"

namespace korvi::analysis::structure {
namespace {

// Forest edit distance by the plain recursion on the rightmost trees.
struct Node {
    bool pair;
    std::vector<Node> children;
};
using Forest = std::vector<Node>;

Forest ParseForest(const std::string& s, std::size_t& k) {
    Forest f;
    while (k < s.size() && s[k] != ')') {
        if (s[k] == '.') {
            f.push_back({false, {}});
            ++k;
        } else {
            ++k;
            Forest inner = ParseForest(s, k);
            ++k;
            f.push_back({true, inner});
        }
    }
    return f;
}

int Size(const Forest& f) {
    int n = 0;
    for (const Node& x : f) n += (x.pair ? 2 : 1) + Size(x.children);
    return n;
}

std::string Key(const Forest& f) {
    std::string k;
    for (const Node& x : f) k += x.pair ? "(" + Key(x.children) + ")" : ".";
    return k;
}

int ReferenceDistance(const Forest& a, const Forest& b, std::map<std::string, int>& memo) {
    if (a.empty()) return Size(b);
    if (b.empty()) return Size(a);
    const std::string key = Key(a) + "|" + Key(b);
    if (auto it = memo.find(key); it != memo.end()) return it->second;
    const Node &x = a.back(), &y = b.back();
    Forest aOpen(a.begin(), a.end() - 1), bOpen(b.begin(), b.end() - 1);
    Forest aRest = aOpen, bRest = bOpen;
    aOpen.insert(aOpen.end(), x.children.begin(), x.children.end());
    bOpen.insert(bOpen.end(), y.children.begin(), y.children.end());
    int best = std::min(ReferenceDistance(aOpen, b, memo) + (x.pair ? 2 : 1),
                        ReferenceDistance(a, bOpen, memo) + (y.pair ? 2 : 1));
    if (x.pair == y.pair)
        best = std::min(best, ReferenceDistance(aRest, bRest, memo) + ReferenceDistance(x.children, y.children, memo));
    memo[key] = best;
    return best;
}

std::string RandomStructure(std::mt19937& rng, int length) {
    std::string s(length, '.');
    std::vector<int> open;
    for (int k = 0; k < length; ++k) {
        const unsigned r = rng() % 3;
        if (r == 0 && length - k > static_cast<int>(open.size()) + 4) {
            s[k] = '(';
            open.push_back(k);
        } else if (r == 1 && !open.empty() && k - open.back() > 3) {
            s[k] = ')';
            open.pop_back();
        }
    }
    for (int k = length - 1; !open.empty() && k >= 0; --k)
        if (s[k] == '.' && k > open.back()) {
            s[k] = ')';
            open.pop_back();
        }
    while (!open.empty()) {  // an opening with no room left becomes unpaired
        s[open.back()] = '.';
        open.pop_back();
    }
    return s;
}

std::string Gapless(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != '_') r += c;
    return r;
}

TEST(StructTreeDist, EqualsTheReferenceEditDistanceAndAlignsBothStructures) {
    std::mt19937 rng(5);
    for (int t = 0; t < 500; ++t) {
        const std::string a = RandomStructure(rng, 8 + rng() % 18);
        const std::string b = t % 25 == 0 ? a : RandomStructure(rng, 8 + rng() % 18);
        ASSERT_TRUE(ParseDotBracket(a) && ParseDotBracket(b)) << a << " " << b;
        std::size_t i = 0, j = 0;
        std::map<std::string, int> memo;
        const int expected = ReferenceDistance(ParseForest(a, i), ParseForest(b, j), memo);
        const StructAlignment al = AlignStructTrees(a, b);
        ASSERT_EQ(al.distance, expected) << a << " " << b;
        EXPECT_EQ(StructTreeDistance(b, a), expected);
        if (a == b) { EXPECT_EQ(expected, 0); }
        // The alignment writes each structure whole; its gaps are the edits.
        EXPECT_EQ(Gapless(al.aligned1), a);
        EXPECT_EQ(Gapless(al.aligned2), b);
        ASSERT_EQ(al.aligned1.size(), al.aligned2.size());
        int gaps = 0;
        for (std::size_t k = 0; k < al.aligned1.size(); ++k) gaps += al.aligned1[k] == '_' || al.aligned2[k] == '_';
        EXPECT_EQ(gaps, expected);
    }
}

// Sequences of different lengths: raw distances, the matrix of the structure
// module, and R's answer for the same raw distances.
TEST(GetStructDistMat, CorrectsForLengthLikeRsLm) {
    std::mt19937 rng(9);
    static const char bases[] = "ACGU";
    std::vector<std::string> seqs;
    for (int k = 0; k < 8; ++k) {
        std::string s;
        for (int l = 0, n = 30 + static_cast<int>(rng() % 40); l < n; ++l) s += bases[rng() % 4];
        seqs.push_back(s);
    }
    const int n = static_cast<int>(seqs.size());
    std::string joined;
    std::vector<std::int32_t> lengths;
    for (const auto& s : seqs) {
        joined += s;
        lengths.push_back(static_cast<std::int32_t>(s.size()));
    }
    std::vector<double> raw;
    ASSERT_EQ(getDistMatCol(0, 0, 1, joined, n, lengths, 37, raw), 1);
    std::vector<double> packed;
    ASSERT_TRUE(GetStructDistMat({0, 0, 1}, 37, seqs, n, packed, false));
    std::vector<double> square;
    ASSERT_TRUE(GetStructDistMat({0, 0, 1}, 37, seqs, n, square, true));

    test::TempFolder folder;
    {
        std::ofstream in(folder.path() + "/in.txt");
        in.precision(17);
        for (int k = 1, p = 0; k < n; ++k)
            for (int l = 0; l < k; ++l, ++p) in << raw[p] << " " << lengths[l] * double(lengths[k]) << "\n";
    }
    {
        std::ofstream script(folder.path() + "/check.R");
        script << "d <- read.table('in.txt')\n"
                  "r <- residuals(lm(V1 ~ V2, data = d))\n"
                  "s <- (r - min(0, r)) / (max(0, r) - min(0, r))\n"
                  "cat(sprintf('%.17g', s), sep = '\\n', file = 'scaled.txt')\n";
    }
    ASSERT_EQ(std::system(("cd " + folder.path() + " && Rscript --vanilla check.R >/dev/null 2>&1").c_str()),
              0)
        << "Rscript (r-base) must run";
    std::ifstream scaled(folder.path() + "/scaled.txt");
    for (int p = 0; p < n * (n - 1) / 2; ++p) {
        double expected = 0;
        scaled >> expected;
        EXPECT_NEAR(packed[p], expected, 1e-12) << "pair " << p;
    }
    // The square form holds the same values below the diagonal, zeros elsewhere.
    for (int k = 0, p = 0; k < n; ++k)
        for (int l = 0; l < n; ++l) {
            if (l < k) EXPECT_EQ(square[k * n + l], packed[p++]);
            else EXPECT_EQ(square[k * n + l], 0.0);
        }
}

// The pairs' distances are measured on the lease's workers, no more at once
// than it allows, and are the same on one thread as on many.
TEST(GetStructDistMat, PairsKeepToTheLeaseWithTheSameDistances) {
    std::mt19937 rng(5);
    std::string joined;
    const int n = 60;
    for (int k = 0; k < n * 40; ++k) joined += "ACGU"[rng() % 4];
    const std::vector<std::int32_t> lengths(n, 40);
    const auto distances = [&] {
        std::vector<double> raw;
        EXPECT_EQ(getDistMatCol(0, 0, 0, joined, n, lengths, 37, raw), 1);
        return raw;
    };
    const std::vector<double> alone = [&] {
        const test::LeaseOf lease(1);
        return distances();
    }();
    ASSERT_EQ(alone.size(), static_cast<std::size_t>(n * (n - 1) / 2));
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const test::LeaseOf lease(way.threads, way.cores);
        ResetThreadsAtWorkPeak();
        EXPECT_EQ(distances(), alone);
        EXPECT_LE(ThreadsAtWorkPeak(), way.most);
    }
}

// The pairs are measured in chunks: every pair of 63 sequences (1,953 pairs,
// the last one alone in its chunk) holds the reference distance between the
// two structures, each fold taken from the two-sequence road.
TEST(GetStructDistMat, EveryPairOfEveryChunkHoldsTheReferenceDistance) {
    std::mt19937 rng(17);
    const int n = 63;
    std::vector<std::string> seqs;
    std::string joined;
    for (int k = 0; k < n; ++k) {
        std::string s = "GGGAC";
        for (int l = 0; l < 14; ++l) s += "ACGU"[rng() % 4];
        seqs.push_back(s + "GUCCC");
        joined += seqs.back();
    }
    std::vector<std::string> structures(n);
    for (int k = 0; k < n; ++k) {
        std::string first, aligned1, aligned2;
        double e1 = 0, e2 = 0, distance = 0;
        ASSERT_EQ(getTreeDist(0, 0, 0, seqs[0], seqs[k], 37, first, structures[k], aligned1, aligned2, e1, e2, distance),
                  1);
    }
    std::vector<double> raw;
    ASSERT_EQ(getDistMatCol(0, 0, 0, joined, n, std::vector<std::int32_t>(n, 24), 37, raw), 1);
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(n * (n - 1) / 2));
    std::map<std::string, int> memo;
    int differing = 0;
    for (int k = 1, p = 0; k < n; ++k)
        for (int l = 0; l < k; ++l, ++p) {
            std::size_t i = 0, j = 0;
            const int expected = ReferenceDistance(ParseForest(structures[k], i), ParseForest(structures[l], j), memo);
            EXPECT_EQ(raw[p], expected) << "pair " << p << ": " << structures[k] << " " << structures[l];
            differing += expected > 0;
        }
    EXPECT_GT(differing, n * (n - 1) / 4) << "the structures must differ for the pairs to tell";
    EXPECT_NE(structures[n - 1], structures[n - 2]) << "the last pair must tell";
}

TEST(GetStructDistMat, EqualLengthsAreScaledByTheLargestAndEqualValuesGiveZeros) {
    const std::vector<std::string> same{"GGGGAAACCCC", "GGGGAAACCCC", "GGGGAAACCCC"};
    std::vector<double> D;
    ASSERT_TRUE(GetStructDistMat({}, 37, same, 3, D, false));
    EXPECT_EQ(D, (std::vector<double>{0, 0, 0}));
    const std::vector<std::string> seqs{"GGGGAAACCCCAAAAAAAAAAAA", "AAAAAAAAAAAAAAAAAAAAAAA",
                                        "GGGGAAACCCCAGGGGAAACCCC"};
    ASSERT_TRUE(GetStructDistMat({}, 37, seqs, 3, D, false));
    std::vector<double> raw;
    std::string joined = seqs[0] + seqs[1] + seqs[2];
    ASSERT_EQ(getDistMatCol(0, 0, 0, joined, 3, {23, 23, 23}, 37, raw), 1);
    const double top = *std::max_element(raw.begin(), raw.end());
    ASSERT_GT(top, 0);
    for (int p = 0; p < 3; ++p) EXPECT_DOUBLE_EQ(D[p], raw[p] / top);
}

TEST(StructDist2Seq, ReportsOptionsStructuresAlignmentAndDistance) {
    std::string out, error;
    ASSERT_TRUE(StructDist2Seq({0, 1, 0}, 37, "GGGGAAACCCC", "GGGAAACCCAA", "first", "b", out, error));
    const std::string fold1 = FoldMFE("GGGGAAACCCC", {false, true, false}, 37).structure;
    EXPECT_EQ(out.substr(0, out.find("Original")),
              "Edit distance between two structurally aligned sequences" + kCrLf + kCrLf + "Options:" + kCrLf +
                  "GU Pair allowed: Yes" + kCrLf + "Closing GU Pair allowed: No" + kCrLf + "Lonely pair allowed: Yes" +
                  kCrLf + "Folding temperature: 37" + kCrLf + kCrLf);
    EXPECT_NE(out.find("first GGGGAAACCCC" + kCrLf + "      " + fold1 + kCrLf + "e1 = "), std::string::npos);
    EXPECT_NE(out.find("Aligned structure:" + kCrLf + "first "), std::string::npos);
    EXPECT_NE(out.find(kCrLf + "Distance = "), std::string::npos);
    EXPECT_FALSE(StructDist2Seq({}, 37, std::string(kMaxFoldLength + 1, 'A'), "GGGAAACCC", "a", "b", out, error));
    EXPECT_EQ(error, "Error in StructDist2Seq");
}

}  // namespace
}  // namespace korvi::analysis::structure
