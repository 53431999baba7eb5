/*
 * Checks means, variances and standard deviations against values worked by hand, and what each
 * routine does when it has too little data. The answers differ there: a zero, an empty optional, a
 * raised error, or a message box whose button decides. Results come back partly through reference
 * arguments, which several tests preset to a marker to see whether a failing call wrote to them.
 * The message box is played by a scripted host that must hold its answers before the call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "StatsTestSupport.h"
#include "stats/StatDescriptive.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::stats {
namespace {

using testing::ErrorNumber;

TEST(MeanStdDev, WorkedValues) {
    double mean = -1, sd = -1;
    MeanStdDev({7}, 1, mean, sd);
    EXPECT_EQ(mean, 7);
    EXPECT_EQ(sd, 0);
    // The sum is 40, the mean 5 and the squared deviations add to 32; the divisor is n - 1 = 7.
    MeanStdDev({2, 4, 4, 4, 5, 5, 7, 9}, 8, mean, sd);
    EXPECT_DOUBLE_EQ(mean, 5);
    EXPECT_DOUBLE_EQ(sd, std::sqrt(32.0 / 7));
}

TEST(MeanStdDev, EqualValuesGiveZeroAndNoCountIsAnError) {
    double mean = -1, sd = -1;
    // 0.3 has no exact binary form, so a summed mean may be off in its last bit; the deviation
    // must still be exactly 0.
    MeanStdDev(std::vector<double>(6, 0.3), 6, mean, sd);
    EXPECT_EQ(sd, 0);
    EXPECT_DOUBLE_EQ(mean, 0.3);
    mean = sd = -1;
    EXPECT_EQ(ErrorNumber([&] { MeanStdDev({}, 0, mean, sd); }), errnum::Overflow);
    EXPECT_EQ(mean, -1);
}

TEST(SampleVariance, SmallAndLargeCounts) {
    EXPECT_EQ(SampleVariance({1, 3}, 2), 2.0);
    EXPECT_FALSE(SampleVariance({1}, 1).has_value());
    std::vector<double> many(50000);
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = i % 2;  // n(n-1) above 2^31
    // Half ones and half zeros vary by 0.25 about the mean; n / (n - 1) turns that into the sample
    // variance.
    EXPECT_NEAR(*SampleVariance(many, 50000), 0.25 * 50000 / 49999, 1e-12);
}

TEST(SimpleMean, EmptyIsZero) {
    EXPECT_EQ(SimpleMean({}, 0), 0.0);
    EXPECT_EQ(SimpleMean({1, 2, 6}, 3), 3.0);
}

TEST(AMean, WeightedMeanAndEmptyInput) {
    double sum = 0;
    EXPECT_EQ(AMean({1, 2, 3}, 3, {1, 1, 2}, sum), 2.25);
    EXPECT_EQ(sum, 4);
    EXPECT_EQ(ErrorNumber([&] { AMean({1, 2}, 2, {0, 0}, sum); }), errnum::Overflow);

    test::ScriptedHost host;
    test::UseHost use(host);
    // Answers are used in order: the first call is ignored and returns no value, the second is
    // aborted and raises. Neither touches sum, which stays 9.
    host.answerMessage(MsgResult::Ignore);
    host.answerMessage(MsgResult::Abort);
    sum = 9;
    EXPECT_FALSE(AMean({}, 0, {}, sum).has_value());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Error!");
    EXPECT_EQ(host.messages[0].text,
              "AMean:\r\nThe input array is empty. The result is unpredictable if you choose to ignore.");
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::AbortRetryIgnore);
    const CaughtError e = test::Raised([&] { AMean({}, 0, {}, sum); });
    EXPECT_EQ(e.number, errnum::UserDefined);
    EXPECT_EQ(e.source, "AMean");
    EXPECT_EQ(e.description, "The input array is empty.");
    EXPECT_EQ(sum, 9);
}

TEST(WeightedVariance, FrequenciesAsWeights) {
    double mean = 0, sum = 0;
    // Six cases with sum 5 and sum of squares 3 + 4 = 7: (7 - 25 / 6) / 5 = 17 / 30.
    EXPECT_NEAR(WeightedVariance({0, 1, 2}, 3, {2, 3, 1}, mean, sum), 17.0 / 30, 1e-15);
    EXPECT_NEAR(mean, 5.0 / 6, 1e-15);
    EXPECT_EQ(sum, 6);
    EXPECT_NEAR(WeightedVariance({1, 4, 6}, 3, {1, 1, 1}, mean, sum), *SampleVariance({1, 4, 6}, 3), 1e-14);
    EXPECT_EQ(ErrorNumber([&] { WeightedVariance({1}, 1, {1}, mean, sum); }), errnum::InvalidUseOfNull);
}

TEST(GetMultMean, BothOrientations) {
    const numeric::Matrix M{{1, 2, 3}, {4, 5, 6}};
    std::vector<double> means;
    // The two numbers are the count of means, then the values in each: three column means over two
    // rows here, two row means over three columns below.
    GetMultMean(M, means, 3, 2, true);
    EXPECT_EQ(means, (std::vector<double>{2.5, 3.5, 4.5}));
    GetMultMean(M, means, 2, 3, false);
    EXPECT_EQ(means[0], 2);
    EXPECT_EQ(means[1], 5);
    const CaughtError e = test::Raised([&] { GetMultMean(M, means, 2, 0, false); });
    EXPECT_EQ(e.source, "GetMultMean");
    EXPECT_EQ(e.description, "The input array is empty.");
}

}  // namespace
}  // namespace korvi::stats
