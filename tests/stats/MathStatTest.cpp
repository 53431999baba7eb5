/*
 * Checks the array, frequency, rank, histogram, correlation and event-count helpers against small
 * inputs whose results can be worked out on paper. The helpers return mostly through output
 * arguments, so tests often preload those with odd values to show what a call writes and what it
 * leaves alone. Expected failures go through ErrorNumber, which yields the number of the raised
 * error. Helpers that show a message need a ScriptedHost put in place by UseHost, with the answer
 * queued before the call. The sort test reseeds the shared Random::global() before it draws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "StatsTestSupport.h"
#include "support/ScriptedHost.h"
#include "stats/MathStat.h"

namespace korvi::stats {
namespace {

using numeric::Matrix;

using testing::ErrorNumber;

TEST(ArrayHelpers, ExtremesSumsAndMembership) {
    const std::vector<double> v{3, 7, 7, 1};
    // The value 7 stands at indexes 1 and 2; getting 1 back shows that the first of equal maxima
    // wins.
    std::size_t index = 99;
    EXPECT_EQ(ArrayMax(v, 4, &index), 7);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(ArrayMin(v, 4, &index), 1.0);
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(ArrayMax(std::vector<int>{2, 9, 4}, 3), 9);
    // A count of 0 is no error here: the first element, 3, comes back. A count of 5 on four
    // elements does raise one.
    EXPECT_EQ(ArrayMax(v, 0, &index), 3);
    EXPECT_EQ(ErrorNumber([&] { ArrayMax(v, 5); }), errnum::SubscriptOutOfRange);

    // Count 0 gives an empty optional, while a negative count gives a real 0, so callers must tell
    // the two apart.
    EXPECT_FALSE(ArraySum(std::vector<int>{1, 2, 3}, 0).has_value());
    EXPECT_EQ(ArraySum(std::vector<int>{1, 2, 3}, -1), 0);
    const std::optional<int> six = ArraySum(std::vector<int>{1, 2, 3}, 3);
    EXPECT_EQ(six, 6);

    EXPECT_FALSE(ValueInArray(3.0, v, 0));
    EXPECT_TRUE(ValueInArray(1.0, v, 4));
    // The 1 sits at index 3, just outside the first three elements that are searched.
    EXPECT_FALSE(ValueInArray(1.0, v, 3));
}

TEST(ArrayHelpers, ProportionsAppendsAndTriangles) {
    std::vector<double> p;
    double sum = -1;
    // A total of 0 would make each share 0/0; the shares are expected to be 0 instead.
    ToProportions({0, 0, 0}, 3, p, sum);
    EXPECT_EQ(p, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(sum, 0);
    ToProportions({1, 3}, 2, p, sum);
    EXPECT_EQ(p[0], 0.25);
    EXPECT_EQ(p[1], 0.75);

    // Only the first n = 2 elements count as used. The 99 is spare room, which the append of {5,
    // 6} overwrites before the vector grows to four.
    std::vector<int> dest{1, 2, 99};
    int n = 2;
    AppendArray(dest, n, std::vector<int>{5}, 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(dest.size(), 3u);
    AppendValues(dest, n, std::vector<int>{5, 6}, 2);
    EXPECT_EQ(dest, (std::vector<int>{1, 2, 5, 6}));
    EXPECT_EQ(n, 4);
    std::vector<int> joined(5);
    ConcatArrays(std::vector<int>{1, 2}, 2, std::vector<int>{3, 4, 5}, 3, joined);
    EXPECT_EQ(joined, (std::vector<int>{1, 2, 3, 4, 5}));
    std::vector<int> grow(3);
    // Two used plus one new only just fills the three slots, yet the array already grows to 13.
    // With 13 slots the same request changes nothing, however large the last argument is.
    EnsureArrayCapacity(grow, 2, 1, 10);
    EXPECT_EQ(grow.size(), 13u);
    EnsureArrayCapacity(grow, 2, 1, 100);
    EXPECT_EQ(grow.size(), 13u);

    std::vector<double> packed;
    // Packing goes row by row below the diagonal: (1,0), (2,0), (2,1). The 9s above it would show
    // up if the triangle were mixed up.
    LowerTriangleToVector(Matrix{{0, 9, 9}, {1, 0, 9}, {2, 3, 0}}, 3, packed);
    EXPECT_EQ(packed, (std::vector<double>{1, 2, 3}));
}

TEST(ArrayHelpers, CountsAndFactorials) {
    EXPECT_EQ(CountSubstring("((a,b),c);((a,c),b);", ";"), 2);
    // Matches do not overlap: "aa" also starts at index 1 of "aaa", but that character is already
    // consumed.
    EXPECT_EQ(CountSubstring("aaa", "aa"), 1);
    EXPECT_EQ(ErrorNumber([] { CountSubstring("abc", ""); }), errnum::Overflow);
    EXPECT_EQ(SumIntegerRange(2, 3), 5);
    // The sum is 5,000,050,000, more than a 32-bit integer can hold.
    EXPECT_EQ(ErrorNumber([] { SumIntegerRange(1, 100000); }), errnum::Overflow);

    EXPECT_EQ(Factorial(0), 1);
    EXPECT_EQ(Factorial(1), 1);
    EXPECT_EQ(Factorial(-5), 1);
    EXPECT_EQ(Factorial(20), 2.43290200817664E+18);
    // The expected values for 32 and 40 are rounded to fifteen digits and compared exactly, so a
    // full-precision product would fail here. 41 is only held to a relative 1e-15, and 171!
    // exceeds the largest double.
    EXPECT_EQ(Factorial(32), 2.63130836933693E+35);
    EXPECT_EQ(Factorial(40), 8.15915283247898e47);
    EXPECT_NEAR(Factorial(41) / std::exp(std::lgamma(42.0)), 1, 1e-15);
    EXPECT_EQ(ErrorNumber([] { Factorial(171); }), errnum::Overflow);
    EXPECT_NEAR(Multinomial4(6, 1, 2, 3, 0), 60, 1e-9);
}

TEST(ExpectedFreq, TwoByTwoAndSingleRow) {
    Matrix expected;
    std::vector<double> rows, cols;
    double total = 0;
    // Each expected count is row total times column total over the grand total, for example 30 *
    // 40 / 100 = 12.
    ExpectedFreq(Matrix{{10, 20}, {30, 40}}, 2, 2, expected, rows, cols, total);
    EXPECT_EQ(rows, (std::vector<double>{30, 70}));
    EXPECT_EQ(cols, (std::vector<double>{40, 60}));
    EXPECT_EQ(total, 100);
    EXPECT_EQ(expected, (Matrix{{12, 18}, {28, 42}}));

    test::ScriptedHost host;
    test::UseHost use(host);
    host.answerMessage(MsgResult::OK);
    // A single row is turned down with a message and no output is written: the matrix keeps its 5,
    // and total is still 100 from the call above.
    Matrix untouched{{5}};
    ExpectedFreq(Matrix{{1, 2, 3}}, 1, 3, untouched, rows, cols, total);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The input is an array, not an matrix");
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(untouched, Matrix{{5}});
    EXPECT_EQ(total, 100);
}

TEST(QuickSortVariant, SortsNumbersAndStringsAndLongEqualRuns) {
    std::vector<std::string> words{"b", "B", "a"};
    // Strings compare by character code, so the capital "B" sorts before "a".
    QuickSortVariant(words, 0, 2);
    EXPECT_EQ(words, (std::vector<std::string>{"B", "a", "b"}));

    Random::global().seed(1);
    std::vector<double> numbers(1000);
    // Scaling by 50 and flooring leaves many duplicates among the 1000 values, which exercises the
    // handling of equal keys.
    for (auto& x : numbers) x = std::floor(Random::global().uniform() * 50);
    std::vector<double> expected = numbers;
    std::sort(expected.begin(), expected.end());
    QuickSortVariant(numbers, 0, 999);
    EXPECT_EQ(numbers, expected);

    std::vector<int> runs(3000, 4);
    runs[1000] = 2;
    QuickSortVariant(runs, 0, 2999);
    EXPECT_EQ(runs[0], 2);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 4), 2999);

    // An empty range draws no random number.
    Random::global().seed(5);
    const double first = Random::global().uniform();
    Random::global().seed(5);
    // The lower bound lies above the upper one. Had the call consumed a draw, the next uniform()
    // would be the second of the stream and differ from first.
    QuickSortVariant(numbers, 3, 2);
    EXPECT_EQ(Random::global().uniform(), first);
}

TEST(FrequencyTable, DistinctValuesCountsAndProportions) {
    std::vector<double> values{2, 1, 2, 3, 2};
    std::vector<double> distinct, proportions;
    std::vector<int> counts;
    int k = 0;
    // The input is sorted in place as a side effect, which the last check relies on. The value 2
    // occurs three times in five, giving 0.6.
    FrequencyTable(values, 5, distinct, counts, proportions, k);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(distinct, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(counts, (std::vector<int>{1, 3, 1}));
    EXPECT_EQ(proportions, (std::vector<double>{0.2, 0.6, 0.2}));
    EXPECT_EQ(values, (std::vector<double>{1, 2, 2, 2, 3}));
}

TEST(WeightedFrequencyTable, FractionalWeightsKeepTheirTotal) {
    std::vector<double> values{2, 1, 2}, weights{0.5, 0.5, 0.5};
    std::vector<double> distinct, sums, proportions;
    int k = 0;
    // The two weights of value 2 are added up although another value stands between them: 0.5 +
    // 0.5 = 1.0 out of 1.5.
    WeightedFrequencyTable(values, weights, 3, distinct, sums, proportions, k);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(distinct, (std::vector<double>{1, 2}));
    EXPECT_EQ(sums, (std::vector<double>{0.5, 1.0}));
    EXPECT_NEAR(proportions[0], 1.0 / 3, 1e-15);
    EXPECT_NEAR(proportions[1], 2.0 / 3, 1e-15);
    EXPECT_EQ(values, (std::vector<double>{1, 2, 2}));
}

TEST(RankWithTies, GroupsAndTieSums) {
    struct Case {
        std::vector<double> values;
        double tolerance;
        std::vector<double> ranks;
        double tieSum;
    };
    // Each input is in ascending order. A group of t ties adds t^3 - t to the sum: 6 for a pair,
    // 24 for three. With tolerance 0 even equal values stay apart, and in the last case 1 and 2
    // share a rank through 1.5 although they differ by more than 0.6.
    const Case cases[] = {
        {{1, 2, 2, 3}, 1e-6, {1, 2.5, 2.5, 4}, 6},
        {{1, 1, 2, 2}, 1e-6, {1.5, 1.5, 3.5, 3.5}, 12},
        {{1, 1}, 0, {1, 2}, 0},
        {{1, 1.5, 2}, 0.6, {2, 2, 2}, 24},  // ties chain
    };
    for (const auto& c : cases) {
        std::vector<double> v = c.values;
        double tieSum = -1;
        RankWithTies(v, static_cast<int>(v.size()), tieSum, c.tolerance);
        EXPECT_EQ(v, c.ranks);
        EXPECT_EQ(tieSum, c.tieSum);
    }
}

TEST(Histogram, BinsIncludingTheExtraOne) {
    struct Case {
        std::vector<double> values;
        int bins;
        std::vector<int> counts;
        std::vector<double> mids;
    };
    // The bin width is the range over the requested bins, here 9 / 3 = 3. The maximum 9 falls on
    // the upper edge and gets a bin of its own, centred at 10.5. Equal values have no range and
    // collapse to one bin, so the bin count is an output too.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, {3, 3, 3, 1}, {1.5, 4.5, 7.5, 10.5}},
        {{0, 0.5, 5, 10}, 2, {2, 1, 1}, {2.5, 7.5, 12.5}},
        {{4, 4, 4}, 3, {3}, {4}},
    };
    for (const auto& c : cases) {
        int bins = c.bins;
        std::vector<int> counts;
        std::vector<double> mids;
        const std::vector<double> before = c.values;
        Histogram(c.values, static_cast<int>(c.values.size()), bins, counts, mids);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(mids, c.mids);
        EXPECT_EQ(bins, static_cast<int>(c.counts.size()));
        EXPECT_EQ(c.values, before);
    }
}

TEST(Correl, WorkedCasesAndTooFewValues) {
    EXPECT_NEAR(Correl({1, 2, 3}, {2, 4, 6}, 3), 1, 1e-15);
    // A constant series has no variance; the result is 0 rather than an error, unlike CorrMatrix
    // further down.
    EXPECT_EQ(Correl({1, 2, 3}, {5, 5, 5}, 3), 0);
    test::ScriptedHost host;
    test::UseHost use(host);
    // Retry is the answer, yet just one message appears and the result is 0, so the answer starts
    // no second attempt.
    host.answerMessage(MsgResult::Retry);
    EXPECT_EQ(Correl({1}, {2}, 1), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Error!");
    EXPECT_EQ(host.messages[0].text,
              "Correl:\r\nThe two input arrays each has fewer than 2 elements. Impossible to caculate correlation "
              "coeffient.");
}

TEST(CorrelationMatrices, TrianglesOrientationAndMissingCodes) {
    const Matrix data{{1, 2, 5}, {2, 1, 3}, {3, 5, 4}, {4, 3, 1}};
    // The 7s reveal that CorrMatrix writes only below the diagonal.
    Matrix r(3, 3, 7.0);
    EXPECT_TRUE(CorrMatrix(data, r, 4, 3, true));
    EXPECT_EQ(r(0, 0), 7.0);
    EXPECT_EQ(r(0, 1), 7.0);
    Matrix rt(3, 3, 7.0);
    CorrMatrix(Matrix{{1, 2, 3, 4}, {2, 1, 5, 3}, {5, 3, 4, 1}}, rt, 4, 3, false);
    EXPECT_EQ(r, rt);
    // The deviation products sum to 3.5 and the squared deviations to 5 and 8.75, whose product is
    // 43.75.
    EXPECT_NEAR(r(1, 0), 3.5 / std::sqrt(43.75), 1e-15);
    // No case: refused as 0/0, as a single case is.
    for (const int cases : {0, 1})
        EXPECT_EQ(ErrorNumber([&] { CorrMatrix(data, r, cases, 3, true); }), errnum::Overflow) << cases;

    Matrix cov(2, 2);
    EXPECT_TRUE(CovMatrix(Matrix{{1, 2}, {2, 4}, {3, 6}}, cov, 3, 2, true));
    EXPECT_EQ(cov(0, 0), 1);
    EXPECT_EQ(cov(1, 1), 4);
    EXPECT_EQ(cov(1, 0), 2);
    Matrix covT(2, 2);
    // With the flag false, CovMatrix takes the two sizes as rows then columns of the data, here 2
    // variables by 3 cases. CorrMatrix above keeps cases first in both orientations.
    CovMatrix(Matrix{{1, 2, 3}, {2, 4, 6}}, covT, 2, 3, false);
    EXPECT_EQ(cov, covT);

    // -999 in variable 0 of case 0: left out of (1,0) and (2,0), used for (2,1).
    Matrix withMissing = data;
    withMissing(0, 0) = -999;
    Matrix rm(3, 3, 7.0), expected(3, 3, 7.0);
    int n = 4;
    CorrMatrixMissing(withMissing, rm, n, 3, -999);
    // Dropping case 0 altogether gives the reference for the pairs with variable 0. Pair (2,1)
    // still uses all four cases and is therefore compared with r.
    CorrMatrix(Matrix{{2, 1, 3}, {3, 5, 4}, {4, 3, 1}}, expected, 3, 3, true);
    EXPECT_NEAR(rm(1, 0), expected(1, 0), 1e-15);
    EXPECT_NEAR(rm(2, 0), expected(2, 0), 1e-15);
    EXPECT_NEAR(rm(2, 1), r(2, 1), 1e-15);

    Matrix cm(3, 3);
    CovMatrixMissing(withMissing, cm, 4, 3, -999);
    EXPECT_NEAR(cm(0, 0), 1.0, 1e-15);  // variance of 2, 3, 4
    // Variable 1 has no gap, so its variance uses all four cases: 8.75 / 3.
    EXPECT_NEAR(cm(1, 1), 35.0 / 12, 1e-14);

    Matrix single(1, 1, 7.0);
    // One variable has no pair below the diagonal, so the 7 stays; a covariance matrix does fill
    // the diagonal.
    CorrMatrix(Matrix{{1}, {2}}, single, 2, 1, true);
    EXPECT_EQ(single(0, 0), 7.0);
    CovMatrix(Matrix{{1}, {3}}, single, 2, 1, true);
    EXPECT_EQ(single(0, 0), 2.0);
    EXPECT_EQ(ErrorNumber([] {
                  Matrix out(2, 2);
                  CorrMatrix(Matrix{{1, 5}, {2, 5}}, out, 2, 2, true);
              }),
              errnum::Overflow);
}

TEST(EventCounts, WindowsAndBlocks) {
    std::vector<int> freq(31, 0);
    int classes = 0;
    // freq[k] counts the windows holding k events: site 3 holds two, sites 5 and 9 one each.
    // classes is the largest count plus one, and freq is cut to that length, hence the assign
    // before the next call.
    WindowCountFreq({3, 3, 5, 9}, 4, 1, freq, classes);
    EXPECT_EQ(freq, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(classes, 3);
    freq.assign(31, 0);
    // Sites 3, 3 and 5 share a window of width 3 and 9 falls in another, giving one window of
    // three events and one of one.
    WindowCountFreq({3, 3, 5, 9}, 4, 3, freq, classes);
    EXPECT_EQ(freq, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(classes, 4);
    freq.assign(31, 0);
    WindowCountFreq({7}, 1, 4, freq, classes);
    EXPECT_EQ(classes, 2);
    EXPECT_EQ(freq[1], 1);
    EXPECT_EQ(ErrorNumber([&] { WindowCountFreq({1}, 1, 0, freq, classes); }), errnum::InvalidCall);
    std::vector<int> many(40000, 1);  // beyond the old 16-bit counters
    std::vector<int> big(40001, 0);
    WindowCountFreq(many, 40000, 1, big, classes);
    EXPECT_EQ(classes, 40001);
    EXPECT_EQ(big[40000], 1);

    std::vector<int> perSite(8, 9);
    // Sites index the array directly. Elements 1 to 5, the highest site, are reset and counted;
    // element 0 and those past 5 keep their 9.
    EventCountsByPosition({2, 2, 5}, 3, perSite);
    EXPECT_EQ(perSite, (std::vector<int>{9, 0, 2, 0, 0, 1, 9, 9}));

    freq.assign(31, 0);
    // The first six values form the blocks 0+1, 0+2 and 1+0, so two blocks hold one event and one
    // holds two.
    BlockCountFreq({0, 1, 0, 2, 1, 0, 0}, 6, 2, freq, classes);
    EXPECT_EQ(freq[1], 2);
    EXPECT_EQ(freq[2], 1);
    EXPECT_EQ(classes, 3);
    freq.assign(31, 0);
    // One value does not fill a block of two, so nothing is counted and freq keeps its length.
    BlockCountFreq({0, 1}, 1, 2, freq, classes);
    EXPECT_EQ(classes, 1);
    EXPECT_EQ(freq, std::vector<int>(31, 0));
}

}  // namespace
}  // namespace korvi::stats
