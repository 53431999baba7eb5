// The observed and expected tables of a pair of nucleotide sequences: the
// identical sites spread by the bases' frequencies, every difference where it
// was seen.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sequence/SequenceTestSupport.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/PairTables.h"

namespace korvi::sequence {
namespace {

using testing::Has;

PairCounts Counts(const std::string& a, const std::string& b, PairCounts& S) {
    PairCounts M{};
    S = {};
    std::int32_t L = static_cast<std::int32_t>(a.size());
    GetPairFreq(a, b, S, M, L, GetAmbigBaseProb({0.25, 0.25, 0.25, 0.25}));
    return M;
}

TEST(PairTables, ExpectedCountsSpreadIdenticalAndDifferingSites) {
    PairCounts S{};
    const PairCounts M = Counts("AAAAAAGGGG", "AAAGGGGGAA", S);
    // 3 AA, 2 GG identical; 5 A-G differences. A: 6 + 5 = 11 of 20, G 9.
    const std::string lines = FormatObsExpLines(M, S);
    EXPECT_EQ(lines.substr(0, lines.find("\r\n")),
              "Obs       3      0      2      0      5      0      0      0      0      0");
    // Exp: 5 identical split 0.55^2 : 0.45^2 (2.995, 2.005), all 5 differences under AG.
    EXPECT_TRUE(Has(lines, "\r\nExp       3      0      2      0      5      0      0      0      0      0\r\n" +
                               std::string(79, '=') + "\r\n\r\n"));
    // The full table adds the pair sums (1 decimal) and the count table.
    const std::string table = FormatPairTable(M, S, true);
    EXPECT_TRUE(Has(table, "Obs         3        0        2"));
    EXPECT_TRUE(Has(table, "G          5.0\r\n"));
    EXPECT_TRUE(Has(table, "SubTotal"));
    // One base in both: no Exp line and no rule.
    const PairCounts single = Counts("AAAA", "AAAA", S);
    EXPECT_EQ(FormatObsExpLines(single, S),
              "Obs       4      0      0      0      0      0      0      0      0      0\r\n\r\n");
    const PairCounts none{};
    EXPECT_EQ(FormatObsExpLines(none, none).find("Exp"), std::string::npos);
}

}  // namespace
}  // namespace korvi::sequence
