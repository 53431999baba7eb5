// The reverse complement of either case and of other codes, and the
// purine/pyrimidine classes of two bases.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "sequence/ReverseComplement.h"

namespace korvi::sequence {
namespace {

TEST(ReverseComplement, BothCasesAndOtherCodes) {
    EXPECT_EQ(ReverseComplementStr("ACGT"), "ACGU");
    EXPECT_EQ(ReverseComplementStr("acgt"), "ACGU");
    EXPECT_EQ(ReverseComplementStr("acGT"), "ACGU");  // every letter complemented, whatever the first one's case
    EXPECT_EQ(ReverseComplementStr("ARN-"), "-NRU");
    EXPECT_EQ(ReverseComplementStr("GAUCACCUCCUUA"), "UAAGGAGGUGAUC");
    EXPECT_EQ(ReverseComplementStr(""), "");
}

TEST(ReverseComplement, CasesAndOtherCodes) {
    const std::pair<std::string, std::string> cases[] = {
        {"ACGT", "ACGU"}, {"acgt", "ACGU"}, {"acGT", "ACGU"}, {"ARN-", "-NRU"}, {"", ""}, {"u", "A"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(ReverseComplementStr(in), out) << in;
}

TEST(ReverseComplement, PurinePyrimidineClasses) {
    struct Case {
        char a, b;
        bool same;
    };
    const Case cases[] = {{'U', 'C', true}, {'A', 'G', true}, {'C', 'A', false}, {'T', 'C', false}, {'T', 'A', true}};
    for (const Case& c : cases) {
        std::uint8_t a = c.a, b = c.b;
        EXPECT_EQ(SameRYClass(a, b), c.same) << c.a << c.b;
        EXPECT_EQ(a, c.a == 'U' || c.a == 'C' ? 1 : 2);
        EXPECT_EQ(b, c.b == 'U' || c.b == 'C' ? 1 : 2);
    }
}

}  // namespace
}  // namespace korvi::sequence
