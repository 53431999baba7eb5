// The entries from a sequence buffer to a distance matrix, by list position.

#include <gtest/gtest.h>

#include "distance/DistModels.h"
#include "distance/mGenDistAA.h"
#include "distance/mGenDistNuc.h"
#include "support/RunErrorChecks.h"

namespace korvi::distance {
namespace {

// Checks that list positions passed to NucDistances, AADistances and CodonDistances reach the
// right driver, by comparing packed matrices with direct driver calls or by checking the sequence
// count. Positions without a driver for the data must be refused. Buffer takes the length from the
// first sequence, so it needs at least one.
sequence::SeqBuffer Buffer(std::vector<std::string> seqs) {
    sequence::SeqBuffer b;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs[0].size());
    for (std::size_t k = 0; k < seqs.size(); ++k) b.sSeqName.push_back("n" + std::to_string(k));
    // The move comes last because the count, the length and the names above are all read from
    // seqs.
    b.sSeq = std::move(seqs);
    return b;
}

TEST(DistModels, ListPositionsSelectTheDrivers) {
    const auto nuc = Buffer({"ACGUACGUAC", "ACGUACGUAA", "ACGAACGUUC"});
    const auto tn93 = NucDistances(nuc, 6, 0.5);
    EXPECT_EQ(tn93.names(), (std::vector<std::string>{"n0", "n1", "n2"}));
    EXPECT_EQ(tn93.packed(), TN93DistMatrix(nuc.sSeq, 3, 10, 0.5));
    EXPECT_EQ(NucDistances(nuc, 2, 0).packed(), JC69DistMatrix(nuc.sSeq, 3, 10));
    EXPECT_REFUSAL(NucDistances(nuc, 10, 0));
    const auto aa = Buffer({"ACDEFGHIKL", "ACDEFGHIKM", "ACDQFGHIKL"});
    EXPECT_EQ(AADistances(aa, 2).packed(), AADistMatrix(aa.sSeq, 3, 10, 2));
    EXPECT_EQ(AADistances(aa, 6).count(), 3);
    EXPECT_EQ(AADistances(aa, 12).count(), 3);
    EXPECT_REFUSAL(CodonDistances(Buffer({"AAACCC", "AAACCG"}), 0));
    EXPECT_EQ(CodonDistances(Buffer({"AAACCC", "AAACCG"}), 4).count(), 2);
}

}  // namespace
}  // namespace korvi::distance
