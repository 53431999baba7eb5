// The Z-curve: worked rows, letters that count for nothing, the start of a
// circular genome, and a random sequence against R's cumulative sums.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "analysis/genomics/ZCurve.h"
#include "support/RunErrorChecks.h"

namespace korvi::analysis::genomics {
namespace {

using Row = std::array<double, 3>;

TEST(ZCurve, RowsStartsAndOtherLetters) {
    // A row is the running sum after each base, behind a first row of zeros. A and G raise the
    // first axis, A and C the second, A and U the third; the other bases lower it.
    EXPECT_EQ(ZCurve("ACGU", 1), (std::vector<Row>{{0, 0, 0}, {1, 1, 1}, {0, 2, 0}, {1, 1, -1}, {0, 0, 0}}));
    EXPECT_EQ(ZCurve("AAN", 1), (std::vector<Row>{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {2, 2, 2}}));
    EXPECT_EQ(ZCurve("ACGU", 3), ZCurve("GUAC", 1));
    // A start below 1 is taken as 1, but one past the last base is refused.
    EXPECT_EQ(ZCurve("ACGU", 0), ZCurve("ACGU", 1));
    EXPECT_EQ(ZCurve("ACGU", -7), ZCurve("ACGU", 1));
    EXPECT_REFUSAL(ZCurve("ACGU", 5), 5);
    // An empty sequence still gives the row of zeros, and start 1 is accepted for it.
    EXPECT_EQ(ZCurve("", 1).size(), 1u);
}

TEST(ZCurve, EqualsCumulativeSumsInR) {
    std::mt19937 rng(105);
    std::string seq;
    for (int k = 0; k < 300; ++k) seq += "ACGUN"[rng() % 5];
    const std::string command =
        "Rscript -e 's <- strsplit(\"" + seq +
        "\", \"\")[[1]]; x <- cumsum((s %in% c(\"A\",\"G\")) - (s %in% c(\"C\",\"U\"))); "
        "y <- cumsum((s %in% c(\"A\",\"C\")) - (s %in% c(\"G\",\"U\"))); "
        "z <- cumsum((s %in% c(\"A\",\"U\")) - (s %in% c(\"G\",\"C\"))); cat(x, y, z)'";
    // The deleter closes the pipe even when the ASSERT below leaves the test early.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    const auto curve = ZCurve(seq, 1);
    // R prints all of x, then y, then z, so the axis must be the outer loop. Its sums lack the row
    // of zeros, hence i starts at 1.
    for (int axis = 0; axis < 3; ++axis)
        for (std::size_t i = 1; i <= seq.size(); ++i) {
            double value = 0;
            ASSERT_EQ(std::fscanf(pipe.get(), "%lf", &value), 1) << "R must run";
            EXPECT_EQ(curve[i][axis], value) << axis << " " << i;
        }
}

}  // namespace
}  // namespace korvi::analysis::genomics
