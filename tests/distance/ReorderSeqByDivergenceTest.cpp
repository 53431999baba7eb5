// The divergence order of sequences for tree building: the most divergent
// pair first, then the sequence farthest from those placed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "distance/ReorderSeqByDivergence.h"

namespace korvi::distance {
namespace {

TEST(ReorderSeqByDivergence, MostDivergentPairFirstThenFarthest) {
    // Pair (1, 3) is the most distant; taxon 0 lies farther from it than taxon 2.
    std::vector<std::string> seqs{"CCCCCAAAAAGGGGAAAAAA", "AAAAAAAAAAAAAAAAAAAA", "CCCCCAAAAAAAAAAAAAAA",
                                  "CCCCCCCCGGAAAAAAAAAA"};
    std::vector<std::string> names{"s0", "s1", "s2", "s3"}, text = names;
    ReorderSeqByDivergence(seqs, names, 4, 20, &text);
    EXPECT_EQ(names, (std::vector<std::string>{"s1", "s3", "s0", "s2"}));
    EXPECT_EQ(text, names);
    EXPECT_EQ(seqs[0], "AAAAAAAAAAAAAAAAAAAA");
    // Identical sequences and fewer than three keep their order.
    std::vector<std::string> same{"ACGU", "ACGU", "ACGU"}, sameNames{"a", "b", "c"};
    ReorderSeqByDivergence(same, sameNames, 3, 4);
    EXPECT_EQ(sameNames, (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace korvi::distance
