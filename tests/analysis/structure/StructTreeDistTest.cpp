// The structure tree distance against a reference edit distance written
// here, and the alignment of both structures it gives.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/structure/ReferenceTreeDistance.h"
#include "analysis/structure/RnaFold.h"
#include "analysis/structure/StructTreeDist.h"

namespace korvi::analysis::structure {
namespace {

using testing::ParseForest;
using testing::ReferenceDistance;

// Builds a random balanced structure in three passes: a walk that opens and closes brackets at
// random, a scan that closes what is left open, and a clean-up of openings that found no partner.
// open holds the positions still unclosed, the innermost last.
std::string RandomStructure(std::mt19937& rng, int length) {
    std::string s(length, '.');
    std::vector<int> open;
    for (int k = 0; k < length; ++k) {
        const unsigned r = rng() % 3;
        // An opening needs room after it for the brackets already open and a few more bases. A
        // closing must leave at least three bases inside: an opening at 2 can close at 6 at the
        // earliest.
        if (r == 0 && length - k > static_cast<int>(open.size()) + 4) {
            s[k] = '(';
            open.push_back(k);
        } else if (r == 1 && !open.empty() && k - open.back() > 3) {
            s[k] = ')';
            open.pop_back();
        }
    }
    // This pass asks only that a closing lies to the right of its opening. That is enough for
    // balance, whichever opening the bracket ends up matching.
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
        // Each 25th round compares a structure with itself, so distance zero is tested 20 times
        // for certain. Lengths run from 8 to 25.
        const std::string b = t % 25 == 0 ? a : RandomStructure(rng, 8 + rng() % 18);
        ASSERT_TRUE(ParseDotBracket(a) && ParseDotBracket(b)) << a << " " << b;
        std::size_t i = 0, j = 0;
        std::map<std::string, int> memo;
        const int expected = ReferenceDistance(ParseForest(a, i), ParseForest(b, j), memo);
        const StructAlignment al = AlignStructTrees(a, b);
        ASSERT_EQ(al.distance, expected) << a << " " << b;
        // The arguments are swapped on purpose: the distance must be the same in both directions.
        EXPECT_EQ(StructTreeDistance(b, a), expected);
        if (a == b) { EXPECT_EQ(expected, 0); }
        // The alignment writes each structure whole; its gaps are the edits.
        EXPECT_EQ(Gapless(al.aligned1), a);
        EXPECT_EQ(Gapless(al.aligned2), b);
        ASSERT_EQ(al.aligned1.size(), al.aligned2.size());
        int gaps = 0;
        // A column counts once when either side has a gap, so the count of gapped columns must
        // equal the distance.
        for (std::size_t k = 0; k < al.aligned1.size(); ++k) gaps += al.aligned1[k] == '_' || al.aligned2[k] == '_';
        EXPECT_EQ(gaps, expected);
    }
}

}  // namespace
}  // namespace korvi::analysis::structure
