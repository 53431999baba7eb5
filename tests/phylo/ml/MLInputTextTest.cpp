// The input text of the likelihood trees: a well-formed text is read, and
// counts or values that the text cannot back are refused with a message.

#include <gtest/gtest.h>

#include "phylo/ml/MLInputText.h"

namespace korvi::phylo {
namespace {

TEST(MLInputText, ReadsAWellFormedText) {
    MLInput in;
    std::string error;
    ASSERT_TRUE(ReadMLInput("3 5 T\nT 4.5\nalpha     ACGTA\nbeta      ACGTT\ngamma     ACGAA\n", in, error)) << error;
    EXPECT_EQ(in.seqs, (std::vector<std::string>{"ACGTA", "ACGTT", "ACGAA"}));
    EXPECT_EQ(in.ratio, 4.5);
}

TEST(MLInputText, CountsAndValuesTheTextCannotBackAreRefused) {
    for (const char* text : {
             // a hundred thousand sequences of a hundred million sites, in a few bytes
             "100000 100000000\nx\n",
             "3 100000000\nalpha     ACGTA\nbeta      ACGTT\ngamma     ACGAA\n",
             "3 5 T\nT nan\nalpha     ACGTA\nbeta      ACGTT\ngamma     ACGAA\n",
             "3 5 T\nT inf\nalpha     ACGTA\nbeta      ACGTT\ngamma     ACGAA\n",
             "3 5 F\n0.25 nan 0.25 0.25\nalpha     ACGTA\nbeta      ACGTT\ngamma     ACGAA\n",
         }) {
        MLInput in;
        std::string error;
        EXPECT_FALSE(ReadMLInput(text, in, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
}  // namespace korvi::phylo
