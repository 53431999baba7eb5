// The class of every amino-acid code in the index table.

#include <gtest/gtest.h>

#include "sequence/AAAlphabet.h"

namespace korvi::sequence {
namespace {

TEST(AAAlphabet, ClassOfEveryCode) {
    const auto table = BuildAAIndexTable();
    EXPECT_EQ(table['A'], 0);
    EXPECT_EQ(table['V'], 19);
    EXPECT_EQ(table['*'], 20);
    for (unsigned char c : {'B', 'Z', 'X', '-', '?', '\0', 'U'}) EXPECT_EQ(table[c], 21) << int(c);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(table[static_cast<unsigned char>("ARNDCQEGHILKMFPSTWYV"[k])], k);
}

}  // namespace
}  // namespace korvi::sequence
