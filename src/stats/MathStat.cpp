/*
 * Computes descriptive statistics, frequency tables, ranks, histograms, correlation and covariance
 * matrices, event counts and critical values from arrays and matrices the caller owns, handing
 * most results back through reference parameters. Counts and indexes are checked before most
 * loops, and refused input goes to the raising helpers instead of yielding a partial answer. The
 * matrix routines read data through Cell, and those that work from raw sums gather them with
 * SumPair, so both orientations and the missing code are handled in one place. The studentized
 * range part reads one constant table in two directions: GetqCV goes from level to critical value,
 * GetqProb from statistic back to level. Between calls it keeps the interpolation grid, built at
 * first use, and the flag of the extrapolation notice.
 */
#include "stats/MathStat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numeric>

#include "foundation/ErrHandler.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/KoInterpol.h"
#include "stats/StatDescriptive.h"

namespace korvi::stats {

using numeric::Matrix;

double ArrayMax(const std::vector<double>& values, std::size_t n, std::size_t* index) {
    return ArrayMax<double>(values, n, index);
}

// A first pass zeroes the output and adds up the input, a second divides. The values {1, 3} give
// sum 4 and proportions 0.25 and 0.75. The two vectors must be different objects, because each
// output entry is zeroed before the matching input is read.
void ToProportions(const std::vector<double>& values, int n, std::vector<double>& proportions, double& sum) {
    detail::RequireCount(values.size(), n, "ToProportions");
    // The output grows when too short but is not cut, so entries from n onwards keep what the
    // caller had there.
    if (n > 0 && proportions.size() < static_cast<std::size_t>(n)) proportions.resize(n);
    sum = 0.0;
    for (int i = 0; i < n; ++i) {
        proportions[i] = 0.0;
        sum += values[i];
    }
    // A zero or negative sum leaves the proportions at the zeros of the first pass, which avoids a
    // division by zero; the caller can tell this case from sum.
    if (sum > 0.0)
        for (int i = 0; i < n; ++i) proportions[i] = values[i] / sum;
}

// Packs the part below the diagonal row by row: (1,0), (2,0), (2,1), (3,0) and so on, so element
// (i, j) lands at i * (i - 1) / 2 + j. For n = 4 that makes 6 entries, and (3,1) is at index 4.
void LowerTriangleToVector(const Matrix& matrix, int n, std::vector<double>& vector) {
    // The cast comes before the multiplication so that the product is formed in size_t, not int.
    // For n below 2 there is no pair, and the vector is left alone.
    const std::size_t size = n > 1 ? static_cast<std::size_t>(n) * (n - 1) / 2 : 0;
    if (vector.size() < size) vector.resize(size);
    std::size_t k = 0;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) vector[k++] = matrix.at(i, j);
}

// Counts occurrences that do not overlap, as the search resumes after the whole match: "aa" is
// found twice in "aaaa" and once in "aaa".
int CountSubstring(const std::string& text, const std::string& find) {
    // An empty pattern would match at every position and advance the search by zero characters, so
    // the loop below would not end.
    if (find.empty()) RaiseError(errnum::Overflow, "CountSubstring");
    int count = 0;
    for (std::size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + find.size())) ++count;
    return count;
}

// Sum of the whole numbers from a to b inclusive, by the closed formula: 3 to 5 gives 8 * 3 / 2 =
// 12. The two factors have opposite parity, so the halving is exact. RankWithTies uses it to
// average the ranks of a tied group.
int SumIntegerRange(int a, int b) {
    // Both factors are widened first, since a + b or the product can exceed int even when the
    // final sum fits.
    const long long sum = (static_cast<long long>(a) + b) * (static_cast<long long>(b) - a + 1) / 2;
    if (sum > INT32_MAX || sum < INT32_MIN) RaiseError(errnum::Overflow, "SumIntegerRange");
    return static_cast<int>(sum);
}

namespace {

// ln Gamma on the range the program's own log-gamma accepts, with its error.
double LnGammaInRange(double alpha) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(alpha > 0.0 && alpha <= 1e8)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", alpha);
        PropagateAndRaise("LnGamma", std::string("Alpha <= 0 or > 1E8.\r\n Alpha = ") + text);
    }
    return std::lgamma(alpha);
}

// Turns a result too large for a double, which exp returns as infinity, into an overflow error.
// The limit is an exponent of about 709.78, so 170! passes and 171! is refused.
double ExpOrRaise(double x, const char* source) {
    const double result = std::exp(x);
    if (std::isinf(result)) RaiseError(errnum::Overflow, source);
    return result;
}

// n! for n = 2..40 to 15 significant digits, as the program has always
// printed them (32! and 33! cut in the 15th digit, not rounded).
const double kFactorials[] = {
    2.0, 6.0, 24.0, 120.0, 720.0, 5040.0, 40320.0, 362880.0, 3628800.0, 39916800.0, 479001600.0,
    6227020800.0, 87178291200.0, 1307674368000.0, 20922789888000.0, 355687428096000.0, 6402373705728000.0,
    121645100408832000.0, 2432902008176640000.0, 5.10909421717094E19, 1.12400072777761E21,
    2.58520167388850E22, 6.20448401733239E23, 1.55112100433310E25, 4.03291461126606E26,
    1.08888694504184E28, 3.04888344611714E29, 8.84176199373970E30, 2.65252859812191E32,
    8.22283865417792E33, 2.63130836933693E35, 8.68331761881188E36, 2.95232799039604E38,
    1.03331479663861E40, 3.71993326789901E41, 1.37637530912263E43, 5.23022617466601E44,
    2.03978820811974E46, 8.15915283247898E47};

}  // namespace

// Everything below 2, negative numbers included, gives 1. From 2 to 40 the value is read from the
// table at index n - 2; above that it is exp(ln Gamma(n + 1)), which is close to a whole number
// but not rounded to one.
double Factorial(int n) {
    if (n < 2) return 1.0;
    if (n <= 40) return kFactorials[n - 2];
    // Adding 1.0 rather than 1 does the sum in double, so the largest int cannot overflow before
    // the range test sees it.
    return ExpOrRaise(LnGammaInRange(n + 1.0), "Factorial");
}

// n! / (a! b! c! d!) worked out in logarithms, so that large factorials cancel before exp is taken
// and only the quotient has to fit a double. With n = 4 and four ones the result is 24, up to
// rounding. That a + b + c + d equals n is a precondition, not tested here.
double Multinomial4(int n, int a, int b, int c, int d) {
    return ExpOrRaise(LnGammaInRange(n + 1.0) - LnGammaInRange(a + 1.0) - LnGammaInRange(b + 1.0) -
                          LnGammaInRange(c + 1.0) - LnGammaInRange(d + 1.0),
                      "Multinomial4");
}

// Expected count of a cell is its row total times its column total over the grand total. For the
// rows {10, 20} and {30, 40} the row totals are 30 and 70, the column totals 40 and 60, and the
// first cell expects 40 * 30 / 100 = 12.
void ExpectedFreq(const Matrix& counts, int a, int b, Matrix& expected, std::vector<double>& rowTotals,
                  std::vector<double>& colTotals, double& total) {
    // A single row or column is reported to the user, not raised; the outputs and total then keep
    // the values they came in with, so the caller must not read them as results.
    if (a == 1 || b == 1) {
        host().message("The input is an array, not an matrix", MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    if (a < 0 || b < 0 || counts.rows() < static_cast<std::size_t>(a) || counts.cols() < static_cast<std::size_t>(b))
        RaiseError(errnum::SubscriptOutOfRange, "ExpectedFreq");
    if (expected.rows() < static_cast<std::size_t>(a) || expected.cols() < static_cast<std::size_t>(b))
        expected.reset(a, b);
    // The whole vector is cleared, including entries past a or b, while its length is kept if it
    // was already longer. Both must be zero before the loop, which adds to them.
    rowTotals.assign(std::max<std::size_t>(rowTotals.size(), a), 0.0);
    colTotals.assign(std::max<std::size_t>(colTotals.size(), b), 0.0);
    total = 0.0;
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) {
            rowTotals[i] += counts(i, j);
            colTotals[j] += counts(i, j);
            total += counts(i, j);
        }
    // A second pass is needed because no expected count can be formed until every row, every
    // column and the grand total are complete.
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j)
            expected(i, j) = DivideOrRaise(colTotals[j] * rowTotals[i], total, "ExpectedFreq");
}

namespace {

// The loop bound of a count passed as a number: nearest whole, halves to even.
int WholeCount(double n, std::size_t available, const char* source) {
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4, so a count lying halfway
    // does not simply go up.
    const double rounded = std::nearbyint(n);
    // The negated comparison refuses NaN together with anything that rounds below 1. The callers
    // depend on this lower bound, as they read element 0 without a further test.
    if (!(rounded >= 1.0) || rounded > static_cast<double>(available)) RaiseError(errnum::SubscriptOutOfRange, source);
    return static_cast<int>(rounded);
}

}  // namespace

// Sorting brings equal values together, so one pass over the runs is enough: {3, 1, 3} gives
// distinct values 1 and 3 with counts 1 and 2. The caller's array is left with its first count
// elements sorted.
void FrequencyTable(std::vector<double>& values, double n, std::vector<double>& distinct, std::vector<int>& counts,
                    std::vector<double>& proportions, int& nDistinct) {
    const int count = WholeCount(n, values.size(), "FrequencyTable");
    QuickSortVariant(values, 0, count - 1);
    distinct.assign(1, values[0]);
    counts.assign(1, 1);
    for (int i = 1; i < count; ++i) {
        // Values are matched by exact equality, with no tolerance, so two numbers that differ in
        // the last bit get separate entries.
        if (values[i] == distinct.back()) {
            ++counts.back();
        } else {
            distinct.push_back(values[i]);
            counts.push_back(1);
        }
    }
    proportions.resize(counts.size());
    for (std::size_t t = 0; t < counts.size(); ++t) proportions[t] = counts[t] / n;
    nDistinct = static_cast<int>(distinct.size());
}

void WeightedFrequencyTable(std::vector<double>& values, std::vector<double>& weights, double n,
                            std::vector<double>& distinct, std::vector<double>& sums,
                            std::vector<double>& proportions, int& nDistinct) {
    const int count = WholeCount(n, std::min(values.size(), weights.size()), "WeightedFrequencyTable");
    // Indexes are sorted instead of the values, so that one permutation can be applied to both
    // arrays and each weight stays with its value. The stable sort keeps equal values in their
    // input order.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
    // The permuted elements go through temporaries, because writing them straight back would
    // overwrite entries that later indexes still point to.
    std::vector<double> sortedValues(count), sortedWeights(count);
    for (int i = 0; i < count; ++i) {
        sortedValues[i] = values[order[i]];
        sortedWeights[i] = weights[order[i]];
    }
    std::copy(sortedValues.begin(), sortedValues.end(), values.begin());
    std::copy(sortedWeights.begin(), sortedWeights.end(), weights.begin());

    // The total is kept in double: rounding it to a whole number at every
    // step would give wrong proportions for fractional weights.
    double total = weights[0];
    distinct.assign(1, values[0]);
    sums.assign(1, weights[0]);
    for (int i = 1; i < count; ++i) {
        total += weights[i];
        if (values[i] == distinct.back()) {
            sums.back() += weights[i];
        } else {
            distinct.push_back(values[i]);
            sums.push_back(weights[i]);
        }
    }
    proportions.resize(sums.size());
    for (std::size_t t = 0; t < sums.size(); ++t)
        proportions[t] = DivideOrRaise(sums[t], total, "WeightedFrequencyTable");
    nDistinct = static_cast<int>(distinct.size());
}

// Replaces ascending values with their ranks, tied neighbours sharing the mean rank, and adds t^3
// - t to tieSum for each group of t ties. With a tolerance of 0.1, {1, 2, 2, 5} becomes {1, 2.5,
// 2.5, 4} and tieSum is 6. The input must be sorted: a drop from one value to the next also passes
// as a tie.
void RankWithTies(std::vector<double>& values, int n, double& tieSum, double tolerance) {
    if (n < 1) RaiseError(errnum::SubscriptOutOfRange, "RankWithTies");
    detail::RequireCount(values.size(), n, "RankWithTies");
    tieSum = 0.0;
    int t = 1;
    int start = 1;
    // Writes the ranks of the group running from start to last. Both are ranks counted from 1,
    // hence the shift by one when they index values.
    const auto closeGroup = [&](int last) {
        if (t >= 2) {
            const double meanRank = static_cast<double>(SumIntegerRange(start, last)) / t;
            for (int k = start - 1; k <= last - 1; ++k) values[k] = meanRank;
            // The cast makes the cube a double product; in int it would overflow from t = 1291.
            tieSum += static_cast<double>(t) * t * t - t;
        } else {
            values[last - 1] = start;
        }
    };
    double previous = values[0];
    for (int i = 1; i < n; ++i) {
        const double current = values[i];
        // Each value is compared with its neighbour, not with the first of the group, so close
        // values chain: with tolerance 0.5, the values 1.0, 1.4 and 1.8 form one group. The test
        // is strict, so equal values tie only under a positive tolerance.
        if (current - previous < tolerance) {
            ++t;
        } else {
            // The zero-based index i is also the rank of the element before it, which is the last
            // member of the finished group.
            closeGroup(i);
            t = 1;
            start = i + 1;
        }
        previous = current;
    }
    // The loop closes a group only when a later value breaks it, so the last one is still open
    // here.
    closeGroup(n);
}

// Sorts a copy and sweeps it once through bins of equal width, each holding its lower edge but not
// its upper. binCount is the number of intervals asked for on entry and the number of bins filled
// in on return. For values from 0 to 10 and binCount 5 the width is 2, and 10 falls in a sixth bin
// with midpoint 11.
void Histogram(const std::vector<double>& values, int n, int& binCount, std::vector<int>& counts,
               std::vector<double>& midPoints) {
    if (n < 1) RaiseError(errnum::SubscriptOutOfRange, "Histogram");
    detail::RequireCount(values.size(), n, "Histogram");
    std::vector<double> sorted(values.begin(), values.begin() + n);
    QuickSortVariant(sorted, 0, n - 1);
    const double min = sorted[0];
    const double max = sorted[n - 1];
    // With no spread the width would be zero and the edges would not advance, so all values go
    // into one bin centred on their common value.
    if (max == min) {
        counts.assign(1, n);
        midPoints.assign(1, min);
        binCount = 1;
        return;
    }
    const double width = DivideOrRaise(max - min, binCount, "Histogram");
    if (binCount < 1) RaiseError(errnum::InvalidCall, "Histogram");
    // One bin more than requested, since the largest value normally equals the upper edge of the
    // last interval and that edge is excluded.
    counts.assign(binCount + 1, 0);
    midPoints.assign(binCount + 1, 0.0);
    double lower = min;
    double upper = min + width;
    int bin = 0;
    // Fixes the midpoint of the current bin and moves both edges up by one width. When a value
    // lies several widths further on, repeated calls leave the bins between with count 0 but with
    // their midpoints set.
    const auto closeBin = [&] {
        midPoints[bin] = (upper + lower) / 2.0;
        lower = upper;
        upper += width;
        ++bin;
    };
    for (double x : sorted) {
        // The extra bin is the last one: edges accumulated by addition may
        // fall short of the largest value, and must not run past it.
        while (x >= upper && bin < binCount) closeBin();
        ++counts[bin];
    }
    // The bin holding the largest value is not passed by the sweep, so its midpoint is set here
    // before the unused tail is cut off.
    midPoints[bin] = (upper + lower) / 2.0;
    counts.resize(bin + 1);
    midPoints.resize(bin + 1);
    binCount = bin + 1;
}

// Pearson correlation from raw sums in one pass. For x = {1, 2, 3} and y = {2, 4, 6}, c is 28 - 6
// * 12 / 3 = 4, the two spreads are 8 and 2, and 4 / sqrt(16) = 1.
double Correl(const std::vector<double>& x, const std::vector<double>& y, int n) {
    if (n <= 1) {
        MessageBoxRequest box;
        box.text = "Correl:\r\nThe two input arrays each has fewer than 2 elements. Impossible to caculate "
                   "correlation coeffient.";
        box.buttons = MsgButtons::AbortRetryIgnore;
        box.title = "Error!";
        host().messageBox(box);
        return 0.0;
    }
    detail::RequireCount(x.size(), n, "Correl");
    detail::RequireCount(y.size(), n, "Correl");
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        syy += y[i] * y[i];
        sxy += x[i] * y[i];
    }
    const double c = sxy - sx * sy / n;
    // Returning before the root keeps an array of equal values, whose cross term and spread both
    // come out zero, from ending in 0/0; it is reported as no correlation.
    if (c == 0.0) return 0.0;
    return DivideOrRaise(c, SqrtOrRaise((syy - sy * sy / n) * (sxx - sx * sx / n), "Correl"), "Correl");
}

namespace {

// Case k of variable v in the given orientation.
double Cell(const Matrix& data, bool variablesInColumns, int k, int v) {
    return variablesInColumns ? data.at(k, v) : data.at(v, k);
}

// The five sums of a pair of variables over the cases where neither value is
// `missing` (all cases when there is no code).
struct PairSums {
    // The count is a double like the sums, so the formulas that multiply or divide by it stay in
    // floating point.
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, count = 0;
};

PairSums SumPair(const Matrix& data, bool variablesInColumns, int n, int i, int j, const double* missing) {
    PairSums s;
    for (int k = 0; k < n; ++k) {
        const double x = Cell(data, variablesInColumns, k, i);
        const double y = Cell(data, variablesInColumns, k, j);
        // A case is dropped for this pair if either value equals the code exactly, so different
        // pairs can rest on different numbers of cases.
        if (missing && (x == *missing || y == *missing)) continue;
        s.sx += x;
        s.sy += y;
        s.sxx += x * x;
        s.syy += y * y;
        s.sxy += x * y;
        s.count += 1;
    }
    return s;
}

}  // namespace

// Fills only the elements below the diagonal; the diagonal and the upper part of result stay as
// they were. The matrix must already be large enough, as it is not resized here.
bool CorrMatrix(const Matrix& data, Matrix& result, int n, int m, bool variablesInColumns) {
    for (int i = 1; i < m; ++i)
        for (int j = 0; j < i; ++j) {
            const PairSums s = SumPair(data, variablesInColumns, n, i, j, nullptr);
            // No case is no correlation: refused as the 0/0 it is, not a NaN
            // matrix that a cluster tree would be drawn from.
            const double spread = SqrtOrRaise((s.sxx - DivideOrRaise(s.sx * s.sx, n, "CorrMatrix")) *
                                                  (s.syy - DivideOrRaise(s.sy * s.sy, n, "CorrMatrix")),
                                              "CorrMatrix");
            result.at(i, j) = DivideOrRaise(s.sxy - s.sx * s.sy / n, spread, "CorrMatrix");
        }
    return true;
}

// Uses sums multiplied through by the count instead of divided by it, since the factor cancels
// between numerator and spread. For {1, 2, 3} and {2, 4, 6} this is (3 * 28 - 6 * 12) / (sqrt(6) *
// sqrt(24)) = 12 / 12 = 1. Variables must be in columns.
double CorrPairMissing(const Matrix& data, int n, int /*m*/, int i, int j, double missing) {
    const PairSums s = SumPair(data, true, n, i, j, &missing);
    const double c = s.count;
    const double spread = SqrtOrRaise(c * s.sxx - s.sx * s.sx, "CorrPairMissing") *
                          SqrtOrRaise(c * s.syy - s.sy * s.sy, "CorrPairMissing");
    return DivideOrRaise(c * s.sxy - s.sx * s.sy, spread, "CorrPairMissing");
}

// Deletion is pair by pair, so the coefficients may come from different sets of cases, and the
// matrix need not be positive semidefinite as one from complete data is. Only the part below the
// diagonal is written.
void CorrMatrixMissing(const Matrix& data, Matrix& result, int& n, int m, double missing) {
    for (int i = 1; i < m; ++i)
        for (int j = 0; j < i; ++j) result.at(i, j) = CorrPairMissing(data, n, m, i, j, missing);
}

// Takes the means first, then sums products of deviations from them, which loses less precision
// than subtracting large raw sums. The sums are not divided by anything, and only elements below
// the diagonal are written.
bool CenteredCrossProducts(const Matrix& data, Matrix& crossProducts, int n, int m, std::vector<double>* means,
                           bool variablesInColumns) {
    // A negative m is held to zero, because converted to an unsigned size it would ask for a huge
    // vector.
    std::vector<double> mean(std::max(m, 0));
    GetMultMean(data, mean, m, n, variablesInColumns);
    for (int i = 1; i < m; ++i)
        for (int j = 0; j < i; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += (Cell(data, variablesInColumns, k, j) - mean[j]) * (Cell(data, variablesInColumns, k, i) - mean[i]);
            crossProducts.at(i, j) = sum;
        }
    // The means are optional. A vector that is too short is grown, and a longer one keeps its
    // extra entries.
    if (means) {
        if (means->size() < mean.size()) means->resize(mean.size());
        std::copy(mean.begin(), mean.end(), means->begin());
    }
    return true;
}

// Sample covariances with divisor n - 1, written to the diagonal and below it. The arguments rows
// and columns describe the data as stored, and the orientation decides which of them counts
// variables and which counts cases.
bool CovMatrix(const Matrix& data, Matrix& result, int rows, int columns, bool variablesInColumns) {
    const int m = variablesInColumns ? columns : rows;
    const int n = variablesInColumns ? rows : columns;
    Matrix cross(std::max(m, 0), std::max(m, 0));
    std::vector<double> means;
    CenteredCrossProducts(data, cross, n, m, &means, variablesInColumns);
    for (int i = 1; i < m; ++i)
        for (int j = 0; j < i; ++j) result.at(i, j) = DivideOrRaise(cross(i, j), n - 1.0, "CovMatrix");
    // CenteredCrossProducts leaves out the diagonal, so the variances are summed here from the
    // means it returned.
    for (int v = 0; v < m; ++v) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k) {
            const double d = Cell(data, variablesInColumns, k, v) - means[v];
            sum += d * d;
        }
        result.at(v, v) = DivideOrRaise(sum, n - 1.0, "CovMatrix");
    }
    return true;
}

// Covariance over the cases where both values are present: for {1, 2, 3} and {2, 4, 6} it is (28 -
// 72 / 3) / 2 = 2. With no shared case the inner divisor is zero, with one shared case the outer.
double CovPairMissing(const Matrix& data, int n, int /*m*/, int i, int j, double missing) {
    const PairSums s = SumPair(data, true, n, i, j, &missing);
    return DivideOrRaise(s.sxy - DivideOrRaise(s.sx * s.sy, s.count, "CovPairMissing"), s.count - 1.0,
                         "CovPairMissing");
}

void CovMatrixMissing(const Matrix& data, Matrix& result, int n, int m, double missing) {
    for (int i = 1; i < m; ++i)
        for (int j = 0; j < i; ++j) result.at(i, j) = CovPairMissing(data, n, m, i, j, missing);
    for (int v = 0; v < m; ++v) {
        // Pairing the variable with itself drops just the cases where it is missing, so a variance
        // may rest on more cases than the covariances in its row. For {1, 2, 3} the formula gives
        // (3 * 14 - 36) / (3 * 2) = 1.
        const PairSums s = SumPair(data, true, n, v, v, &missing);
        const double c = s.count;
        result.at(v, v) = DivideOrRaise(c * s.sxx - s.sx * s.sx, c * (c - 1.0), "CovMatrixMissing");
    }
}

// Each window opens at the first event not yet covered and spans width sites; freq[c] counts the
// windows with c events. Positions {1, 3, 4, 10} and width 3 give windows of 2, 1 and 1 events, so
// classes is 3. Positions must ascend, and freq must arrive zeroed and longer than the largest
// count, as it is added to and then trimmed.
void WindowCountFreq(const std::vector<int>& positions, int n, int width, std::vector<int>& freq, int& classes) {
    if (width < 1) RaiseError(errnum::InvalidCall, "WindowCountFreq");
    detail::RequireCount(positions.size(), n, "WindowCountFreq");
    int largest = 0;
    for (int i = 0; i < n;) {
        const long long end = static_cast<long long>(positions[i]) + width - 1;
        int c = 0;
        // The event that opens the window lies inside it because width is at least 1, so each
        // round takes at least one event and the outer loop ends.
        while (i < n && positions[i] <= end) {
            ++c;
            ++i;
        }
        if (static_cast<std::size_t>(c) >= freq.size()) RaiseError(errnum::SubscriptOutOfRange, "WindowCountFreq");
        ++freq[c];
        largest = std::max(largest, c);
    }
    freq.resize(largest + 1);
    classes = largest + 1;
}

// Spreads an ascending list of positions into a count per site: {2, 2, 5} gives 0, 2, 0, 0, 1 for
// sites 1 to 5. The array must be longer than the largest position and start at zero, since a site
// directly after the previous event is incremented, not set, and sites after the last event are
// not touched.
void EventCountsByPosition(const std::vector<int>& positions, int n, std::vector<int>& perSite) {
    detail::RequireCount(positions.size(), n, "EventCountsByPosition");
    int next = 1;
    for (int i = 0; i < n; ++i) {
        const int p = positions[i];
        if (p < 0 || static_cast<std::size_t>(p) >= perSite.size())
            RaiseError(errnum::SubscriptOutOfRange, "EventCountsByPosition");
        // next is the first site beyond those handled so far. A jump past it zeroes the sites
        // skipped and starts a new count at p, while a repeated position adds to the count it
        // already has.
        if (p > next) {
            std::fill(perSite.begin() + next, perSite.begin() + p, 0);
            perSite[p] = 1;
        } else {
            ++perSite[p];
        }
        if (p >= next) next = p + 1;
    }
}

// Cuts the sites into adjacent blocks from index 0 and counts how many blocks hold each total.
// With 10 sites and width 3 the blocks start at 0, 3 and 6, and the last site is left out as an
// incomplete block. freq is added to and keeps its length; classes tells how much of it is in use.
void BlockCountFreq(const std::vector<int>& perSite, int siteCount, int width, std::vector<int>& freq,
                    int& classes) {
    if (width < 1) RaiseError(errnum::InvalidCall, "BlockCountFreq");
    int largest = 0;
    for (long long start = 0; start <= static_cast<long long>(siteCount) - width; start += width) {
        if (static_cast<std::size_t>(start + width) > perSite.size())
            RaiseError(errnum::SubscriptOutOfRange, "BlockCountFreq");
        const int s = std::accumulate(perSite.begin() + start, perSite.begin() + start + width, 0);
        if (s < 0 || static_cast<std::size_t>(s) >= freq.size()) RaiseError(errnum::SubscriptOutOfRange, "BlockCountFreq");
        ++freq[s];
        largest = std::max(largest, s);
    }
    classes = largest + 1;
}

namespace {

constexpr int kqLevels = 8;
constexpr int kqKs = 35;
// Levels fall from left to right, so critical values rise down each column of kqCV. GetqProb
// relies on this order for its ascending nodes, while InterpolateqCV has to reverse it.
constexpr double kqLevel[kqLevels] = {0.5, 0.2, 0.1, 0.05, 0.025, 0.01, 0.005, 0.001};
// The steps widen from 1 to 2 after 20 and to 10 after 40, so a column has to be searched for and
// cannot be computed from k.
constexpr double kqK[kqKs] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                              20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 50, 60, 70, 80, 90, 100};

// Upper-alpha points of the range of k independent standard normal variables
// (the studentized range at infinite degrees of freedom), one row per level
// of kqLevel, one column per k of kqK, rounded to three decimals (four for
// 0.5 at k = 2). Computed by adaptive quadrature of
// P(range <= q) = k * integral phi(z) (Phi(z) - Phi(z - q))^(k-1) dz and root
// finding; no entry lies within 2e-6 of a rounding boundary, far above the
// quadrature's error. tools/studentized-range-table.R regenerates it.
constexpr double kqCV[kqLevels][kqKs] = {
    // alpha = 0.5
    {0.9539, 1.588, 1.978, 2.257, 2.472, 2.645, 2.791, 2.915, 3.024, 3.121, 3.207, 3.285, 3.356, 3.422, 3.482,
     3.538, 3.591, 3.64, 3.686, 3.771, 3.847, 3.916, 3.979, 4.037, 4.091, 4.141, 4.188, 4.232, 4.274, 4.45,
     4.591, 4.707, 4.806, 4.892, 4.968},
    // alpha = 0.2
    {1.812, 2.424, 2.784, 3.037, 3.232, 3.389, 3.52, 3.632, 3.73, 3.817, 3.895, 3.966, 4.03, 4.089, 4.144,
     4.195, 4.242, 4.287, 4.329, 4.405, 4.475, 4.537, 4.595, 4.648, 4.697, 4.743, 4.786, 4.826, 4.864, 5.026,
     5.155, 5.262, 5.353, 5.433, 5.503},
    // alpha = 0.1
    {2.326, 2.902, 3.24, 3.478, 3.661, 3.808, 3.931, 4.037, 4.129, 4.211, 4.285, 4.351, 4.412, 4.468, 4.519,
     4.568, 4.612, 4.654, 4.694, 4.767, 4.832, 4.892, 4.947, 4.997, 5.044, 5.087, 5.128, 5.166, 5.202, 5.357,
     5.48, 5.582, 5.669, 5.745, 5.812},
    // alpha = 0.05
    {2.772, 3.314, 3.633, 3.858, 4.03, 4.17, 4.286, 4.387, 4.474, 4.552, 4.622, 4.685, 4.743, 4.796, 4.845,
     4.891, 4.934, 4.974, 5.012, 5.081, 5.144, 5.201, 5.253, 5.301, 5.346, 5.388, 5.427, 5.463, 5.498, 5.646,
     5.764, 5.863, 5.947, 6.02, 6.085},
    // alpha = 0.025
    {3.17, 3.682, 3.984, 4.197, 4.361, 4.494, 4.605, 4.7, 4.784, 4.858, 4.925, 4.985, 5.041, 5.092, 5.139,
     5.183, 5.224, 5.262, 5.299, 5.365, 5.425, 5.48, 5.53, 5.577, 5.62, 5.66, 5.698, 5.733, 5.766, 5.909,
     6.023, 6.118, 6.199, 6.27, 6.333},
    // alpha = 0.01
    {3.643, 4.12, 4.403, 4.603, 4.757, 4.882, 4.987, 5.078, 5.157, 5.227, 5.29, 5.348, 5.4, 5.448, 5.493,
     5.535, 5.574, 5.611, 5.645, 5.709, 5.766, 5.818, 5.866, 5.911, 5.952, 5.99, 6.026, 6.06, 6.092, 6.228,
     6.338, 6.429, 6.507, 6.575, 6.636},
    // alpha = 0.005
    {3.97, 4.424, 4.694, 4.886, 5.033, 5.154, 5.255, 5.341, 5.418, 5.485, 5.546, 5.602, 5.652, 5.699, 5.742,
     5.783, 5.82, 5.856, 5.889, 5.951, 6.006, 6.057, 6.103, 6.146, 6.186, 6.223, 6.258, 6.291, 6.322, 6.454,
     6.561, 6.649, 6.725, 6.792, 6.85},
    // alpha = 0.001
    {4.654, 5.063, 5.309, 5.484, 5.619, 5.73, 5.823, 5.903, 5.973, 6.036, 6.092, 6.144, 6.191, 6.234, 6.274,
     6.312, 6.347, 6.38, 6.411, 6.469, 6.52, 6.568, 6.611, 6.651, 6.689, 6.723, 6.756, 6.787, 6.816, 6.941,
     7.041, 7.124, 7.196, 7.259, 7.314},
};

// Two-way interpolation in the table at (alpha, k), the levels taken in
// ascending order so that they serve as a grid (built once, at first use).
double InterpolateqCV(double alpha, int k) {
    struct AscendingTable {
        std::vector<double> levels = std::vector<double>(kqLevels);
        numeric::Matrix table = numeric::Matrix(kqLevels, kqKs);
        std::vector<double> ks = std::vector<double>(std::begin(kqK), std::end(kqK));
        AscendingTable() {
            for (int i = 0; i < kqLevels; ++i) {
                // Reverses the rows together with their levels, so grid row 0 holds level 0.001
                // and the last row 0.5.
                const int row = kqLevels - 1 - i;
                levels[i] = kqLevel[row];
                for (int j = 0; j < kqKs; ++j) table(i, j) = kqCV[row][j];
            }
        }
    };
    static const AscendingTable grid;
    return numeric::Interpolate2D(grid.levels, grid.ks, grid.table, kqLevels, kqKs, alpha, static_cast<double>(k));
}

void FillqLevels(std::vector<double>& levels, int& nLevels) {
    levels.assign(std::begin(kqLevel), std::end(kqLevel));
    nLevels = kqLevels;
}

// t(0.975; df) for df = 1..200, four decimals; tools/t-critical-table.R
// prints it (and lists the three entries kept one unit off the rounding).
constexpr double kTCrit05[200] = {
    12.7062, 4.3027, 3.1824, 2.7765, 2.5706, 2.4469, 2.3646, 2.306, 2.2622, 2.2281,
    2.201, 2.1788, 2.1604, 2.1448, 2.1315, 2.1199, 2.1098, 2.1009, 2.093, 2.086,
    2.0796, 2.0739, 2.0687, 2.0639, 2.0595, 2.0555, 2.0518, 2.0484, 2.0452, 2.0423,
    2.0395, 2.0369, 2.0345, 2.0322, 2.0301, 2.0281, 2.0262, 2.0244, 2.0227, 2.0211,
    2.0195, 2.0181, 2.0167, 2.0154, 2.0141, 2.0129, 2.0117, 2.0106, 2.0096, 2.0086,
    2.0076, 2.0066, 2.0057, 2.0049, 2.004, 2.0032, 2.0025, 2.0017, 2.001, 2.0003,
    1.9996, 1.999, 1.9983, 1.9977, 1.9971, 1.9966, 1.996, 1.9955, 1.9949, 1.9944,
    1.9939, 1.9935, 1.993, 1.9925, 1.9921, 1.9917, 1.9913, 1.9908, 1.9905, 1.9901,
    1.9897, 1.9893, 1.989, 1.9886, 1.9883, 1.9879, 1.9876, 1.9873, 1.987, 1.9867,
    1.9864, 1.9861, 1.9858, 1.9855, 1.9852, 1.985, 1.9847, 1.9845, 1.9842, 1.984,
    1.9837, 1.9835, 1.9833, 1.983, 1.9828, 1.9826, 1.9824, 1.9822, 1.982, 1.9818,
    1.9816, 1.9814, 1.9812, 1.981, 1.9808, 1.9806, 1.9804, 1.9803, 1.9801, 1.9799,
    1.9798, 1.9796, 1.9794, 1.9793, 1.9791, 1.979, 1.9788, 1.9787, 1.9785, 1.9784,
    1.9782, 1.9781, 1.978, 1.9778, 1.9777, 1.9776, 1.9774, 1.9773, 1.9772, 1.9771,
    1.9769, 1.9768, 1.9767, 1.9766, 1.9765, 1.9763, 1.9762, 1.9761, 1.976, 1.9759,
    1.9758, 1.9757, 1.9756, 1.9755, 1.9754, 1.9753, 1.9752, 1.9751, 1.975, 1.9749,
    1.9748, 1.9747, 1.9746, 1.9745, 1.9744, 1.9744, 1.9743, 1.9742, 1.9741, 1.974,
    1.9739, 1.9739, 1.9738, 1.9737, 1.9736, 1.9735, 1.9735, 1.9734, 1.9733, 1.9732,
    1.9732, 1.9731, 1.973, 1.9729, 1.9729, 1.9728, 1.9727, 1.9727, 1.9726, 1.9725,
    1.9725, 1.9724, 1.9723, 1.9723, 1.9722, 1.9721, 1.9721, 1.972, 1.972, 1.9719
};

// The notice about extrapolating beyond k = 100 is shown once per run.
bool extrapolationNoticeShown = false;

}  // namespace

// Hands out copies in the stored order, levels falling: table(i, j) belongs to levels[i] and
// kValues[j].
void GetqCVTable(numeric::Matrix& table, std::vector<double>& levels, int& nLevels, std::vector<double>& kValues,
                 int& nK) {
    table = numeric::Matrix(kqLevels, kqKs);
    for (int i = 0; i < kqLevels; ++i)
        for (int j = 0; j < kqKs; ++j) table(i, j) = kqCV[i][j];
    FillqLevels(levels, nLevels);
    kValues.assign(std::begin(kqK), std::end(kqK));
    nK = kqKs;
}

// One critical value per level for a single k. A tabulated k returns the stored figures unchanged,
// such as 4.474 for k = 10 at level 0.05; one between columns, such as 21, is interpolated.
void GetqCVRow(int k, std::vector<double>& levels, int& nLevels, std::vector<double>& criticalValues) {
    FillqLevels(levels, nLevels);
    criticalValues.resize(kqLevels);
    const auto column = std::find(std::begin(kqK), std::end(kqK), static_cast<double>(k));
    for (int i = 0; i < kqLevels; ++i)
        criticalValues[i] = column != std::end(kqK) ? kqCV[i][column - std::begin(kqK)] : InterpolateqCV(kqLevel[i], k);
}

// Levels from 0.001 to 0.5 are accepted, both ends included. Outside them the error is reported
// and a fixed number is returned in place of an interpolated value, so callers should check the
// level first.
double GetqCV(int k, double alpha) {
    if (alpha > 0.5) {
        PropagateError("GetqCV", "The level " + PlainNumberText(alpha) +
                                     " lies above 0.5, the highest level of the studentized range table.");
        return 0.899;
    }
    if (alpha < 0.001) {
        PropagateError("GetqCV", "The level " + PlainNumberText(alpha) +
                                     " lies below 0.001, the lowest level of the studentized range table.");
        return 8.999;
    }
    return InterpolateqCV(alpha, k);
}

// Inverts the table at a fixed k: the critical values become the nodes and the levels the function
// values. For k = 10 the nodes run from 3.024 at level 0.5 to 5.973 at 0.001, so q = 2 returns 1
// and q = 7 returns 0. For k below 2 it returns 9, which no probability can equal.
double GetqProb(int k, double q) {
    if (k < 2) {
        PropagateError("GetqProb", "The studentized range compares at least two means; k is " + std::to_string(k) +
                                       ".");
        return 9;
    }
    std::vector<double> levels, criticalValues;
    int nLevels = 0;
    if (k <= 100) {
        GetqCVRow(k, levels, nLevels, criticalValues);
    } else {
        if (!extrapolationNoticeShown) {
            host().message("k > 100! Probability of q is computed by extrapolation. Not valid for k values larger "
                           "than 900 (k values are shown in the output).",
                           MsgButtons::OK, MsgIcon::Information);
            extrapolationNoticeShown = true;
        }
        // Far beyond the table the extrapolated critical values stop rising
        // with falling level; only the levels whose values still rise serve
        // as nodes, so that the interpolation runs over an ascending grid.
        for (const double level : kqLevel) {
            const double cv = GetqCV(k, level);
            // The first level is accepted unconditionally, so the vectors are not empty when front
            // and back are read below.
            if (criticalValues.empty() || cv > criticalValues.back()) {
                criticalValues.push_back(cv);
                levels.push_back(level);
            }
        }
        nLevels = static_cast<int>(levels.size());
    }
    // Beyond the end nodes there is nothing to interpolate between, and a polynomial carried
    // outside them could take any value, so the answer is set to 0 or 1.
    if (q > criticalValues.back()) return 0;
    if (q < criticalValues.front()) return 1;
    // Between the nodes the polynomial may swing outside [0, 1].
    return std::clamp(numeric::InterpolateLagrange(criticalValues, levels, nLevels, q), 0.0, 1.0);
}

// Entry df - 1 holds the value for df, so 10 gives 2.2281. Above 200 the approximation 1.96 + 2 /
// df takes over close to where the table stops: about 1.96995 at 201 after 1.9719 at 200.
double TCrit05Table(const int& df) {
    if (df > 200) return 1.96 + 2.0 / df;
    if (df < 1) RaiseError(errnum::SubscriptOutOfRange, "TCrit05Table");
    return kTCrit05[df - 1];
}

}  // namespace korvi::stats
