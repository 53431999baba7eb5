#pragma once
// The statistics module's helpers: extremes, sums and proportions of arrays,
// growing and joining arrays, sorting, frequency tables, ranks, histograms,
// factorials, expected counts of two-way tables, correlation and covariance
// matrices, counts of events in windows and blocks along a sequence, and the
// studentized range at infinite degrees of freedom (the Student-Newman-Keuls
// comparisons of large-sample values).
//
// A leaf module: its header includes nothing above the foundation and the
// plain matrix type, so the numerical library and the report layout may use it.
// Arrays are 0-based and a routine works on their first n elements; a count
// beyond an array raises the subscript error (9).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "numeric/Matrix.h"

namespace korvi::stats {

namespace detail {
inline void RequireCount(std::size_t size, long long n, const char* source) {
    if (n > 0 && static_cast<unsigned long long>(n) > size) RaiseError(errnum::SubscriptOutOfRange, source);
}

template <typename T, typename Better>
T ArrayExtreme(const std::vector<T>& values, std::size_t n, std::size_t* index, Better better, const char* source) {
    if (values.empty() || n > values.size()) RaiseError(errnum::SubscriptOutOfRange, source);
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (better(values[i], values[best])) best = i;
    if (index) *index = best;
    return values[best];
}
}  // namespace detail

// The largest of values[0..n-1], scanning from element 0 and taking a new
// largest only when strictly greater; `index` (optional) receives the
// position of the first element holding it. n <= 1 gives values[0]. n past
// the end raises error 9.
double ArrayMax(const std::vector<double>& values, std::size_t n, std::size_t* index = nullptr);
template <typename T>
T ArrayMax(const std::vector<T>& values, std::size_t n, std::size_t* index = nullptr) {
    return detail::ArrayExtreme(values, n, index, [](const T& a, const T& b) { return a > b; }, "ArrayMax");
}

// The smallest of values[0..n-1] as a double (strictly smaller replaces).
template <typename T>
double ArrayMin(const std::vector<T>& values, std::size_t n, std::size_t* index = nullptr) {
    return static_cast<double>(
        detail::ArrayExtreme(values, n, index, [](const T& a, const T& b) { return a < b; }, "ArrayMin"));
}

// The sum of values[0..n-1] in the element type (integers stay integers).
// n = 0 gives no value, a negative n gives 0.
template <typename T>
std::optional<T> ArraySum(const std::vector<T>& values, int n) {
    if (n == 0) return std::nullopt;
    detail::RequireCount(values.size(), n, "ArraySum");
    T sum{};
    for (int i = 0; i < n; ++i) sum += values[i];
    return sum;
}

// True when one of values[0..n-1] equals value exactly.
template <typename T>
bool ValueInArray(const T& value, const std::vector<T>& values, int n) {
    detail::RequireCount(values.size(), n, "ValueInArray");
    for (int i = 0; i < n; ++i)
        if (values[i] == value) return true;
    return false;
}

// proportions[i] = values[i] / sum when sum > 0, else all 0; sum receives
// the sum of values[0..n-1]. proportions is resized to n when smaller.
void ToProportions(const std::vector<double>& values, int n, std::vector<double>& proportions, double& sum);

// Grows the array to n + grow + 1 entries when it holds fewer than
// n + need + 1, keeping its contents.
template <typename T>
void EnsureArrayCapacity(std::vector<T>& array, int n, int need, int grow) {
    if (static_cast<long long>(array.size()) - 1 < static_cast<long long>(n) + need)
        array.resize(static_cast<std::size_t>(n) + grow + 1);
}

// Appends source[0..m-1] after the first n entries of destination (resized to
// n + m) and adds m to n; m <= 0 does nothing.
template <typename T>
void AppendArray(std::vector<T>& destination, int& n, const std::vector<T>& source, int m) {
    if (m <= 0) return;
    detail::RequireCount(source.size(), m, "AppendArray");
    destination.resize(static_cast<std::size_t>(n) + m);
    for (int i = 0; i < m; ++i) destination[n + i] = source[i];
    n += m;
}
template <typename T>
void AppendValues(std::vector<T>& destination, int& n, const std::vector<T>& source, int m) {
    AppendArray(destination, n, source, m);
}

// destination = first[0..n1-1] followed by second[0..n2-1].
template <typename T>
void ConcatArrays(const std::vector<T>& first, int n1, const std::vector<T>& second, int n2,
                  std::vector<T>& destination) {
    detail::RequireCount(first.size(), n1, "ConcatArrays");
    detail::RequireCount(second.size(), n2, "ConcatArrays");
    detail::RequireCount(destination.size(), static_cast<long long>(n1) + n2, "ConcatArrays");
    for (int i = 0; i < n1; ++i) destination[i] = first[i];
    for (int i = 0; i < n2; ++i) destination[n1 + i] = second[i];
}

// vector[k] = matrix(i, j) for i = 1..n-1, j = 0..i-1 in row order (the
// packed distance order); vector is resized to n(n-1)/2 when smaller.
void LowerTriangleToVector(const numeric::Matrix& matrix, int n, std::vector<double>& vector);

// The number of non-overlapping occurrences of find in text (case-sensitive,
// left to right). An empty find raises the overflow error (0 / 0).
int CountSubstring(const std::string& text, const std::string& find);

// a + (a+1) + ... + b = (a + b)(b - a + 1) / 2; a result beyond 32 bits
// raises the overflow error.
int SumIntegerRange(int a, int b);

// n!: 1 for n < 2, a table for 2..40 (15 significant digits), above that
// exp(ln Gamma(n + 1)); beyond 170 the overflow error.
double Factorial(int n);

// n! / (a! b! c! d!) through ln Gamma; a + b + c + d = n is not checked.
double Multinomial4(int n, int a, int b, int c, int d);

// Row, column and grand totals of the a x b table counts and the expected
// counts rowTotal * colTotal / total. A table of one row or one column shows
// "The input is an array, not an matrix" and changes nothing. The outputs are
// resized when smaller.
void ExpectedFreq(const numeric::Matrix& counts, int a, int b, numeric::Matrix& expected,
                  std::vector<double>& rowTotals, std::vector<double>& colTotals, double& total);

// Sorts values[lo..hi] ascending in place (numbers numerically, strings by
// their byte codes). The pivot is drawn at random: one number from the shared
// generator per non-empty range. Values equal to the pivot go to its right.
template <typename T>
void QuickSortVariant(std::vector<T>& values, int lo, int hi) {
    if (hi >= lo) detail::RequireCount(values.size(), static_cast<long long>(hi) + 1, "QuickSortVariant");
    if (lo < 0 && hi >= lo) RaiseError(errnum::SubscriptOutOfRange, "QuickSortVariant");
    // The left part is sorted by recursion, the right one by the loop: equal
    // values all go right, so long runs of them cost no stack.
    while (hi >= lo) {
        const double u = Random::global().uniform();
        const int p = std::min(hi, static_cast<int>(std::floor(u * (hi - lo + 1.0) + lo)));
        const T pivot = values[p];
        values[p] = values[lo];
        int L = lo, H = hi;
        for (;;) {
            while (!(values[H] < pivot)) {
                --H;
                if (H <= L) break;
            }
            if (H <= L) {
                values[L] = pivot;
                break;
            }
            values[L] = values[H];
            ++L;
            while (values[L] < pivot) {
                ++L;
                if (L >= H) break;
            }
            if (L >= H) {
                L = H;
                values[H] = pivot;
                break;
            }
            values[H] = values[L];
        }
        QuickSortVariant(values, lo, L - 1);
        lo = L + 1;
    }
}

// The distinct values of values[0..n-1] (sorted in place) with their counts
// and proportions (count / n as passed); n is rounded to the nearest whole
// number (halves to even) where it bounds the loop. Needs n >= 1.
void FrequencyTable(std::vector<double>& values, double n, std::vector<double>& distinct, std::vector<int>& counts,
                    std::vector<double>& proportions, int& nDistinct);

// As FrequencyTable with weights summed per distinct value; values and
// weights are sorted together, proportions divide by the total weight.
void WeightedFrequencyTable(std::vector<double>& values, std::vector<double>& weights, double n,
                            std::vector<double>& distinct, std::vector<double>& sums,
                            std::vector<double>& proportions, int& nDistinct);

// Replaces the ascending values[0..n-1] by their ranks 1..n; neighbours less
// than `tolerance` apart form a tie group sharing its mean rank, and tieSum
// receives the sum of t^3 - t over the groups.
void RankWithTies(std::vector<double>& values, int n, double& tieSum, double tolerance);

// A histogram of values[0..n-1] (not changed) in binCount bins of equal width
// from the smallest value; bins are half-open, so the largest value may open
// one bin more, and binCount returns the number of bins. Equal values give
// one bin.
void Histogram(const std::vector<double>& values, int n, int& binCount, std::vector<int>& counts,
               std::vector<double>& midPoints);

// Pearson correlation of x[0..n-1] and y[0..n-1]; 0 when there is no
// covariance. n <= 1 shows the error box and gives 0.
double Correl(const std::vector<double>& x, const std::vector<double>& y, int n);

// The strict lower triangle of result (m x m) receives the correlations of the
// m variables over n cases: data(case, variable) when variablesInColumns,
// else data(variable, case). Diagonal and upper triangle are not written.
bool CorrMatrix(const numeric::Matrix& data, numeric::Matrix& result, int n, int m, bool variablesInColumns);

// As CorrMatrix over the cases where neither value equals `missing`
// (data(case, variable)); nothing is written for m < 2.
void CorrMatrixMissing(const numeric::Matrix& data, numeric::Matrix& result, int& n, int m, double missing);
double CorrPairMissing(const numeric::Matrix& data, int n, int m, int i, int j, double missing);

// Lower triangle of the centred cross-product sums of the variables, and
// their means when `means` is given.
bool CenteredCrossProducts(const numeric::Matrix& data, numeric::Matrix& crossProducts, int n, int m,
                           std::vector<double>* means, bool variablesInColumns);

// The sample variance-covariance matrix (lower triangle and diagonal) of the
// data matrix of `rows` x `columns` as stored: variables are the columns
// when variablesInColumns, else the rows.
bool CovMatrix(const numeric::Matrix& data, numeric::Matrix& result, int rows, int columns,
               bool variablesInColumns);

// As CovMatrix over the cases where no value involved equals `missing`
// (data(case, variable)).
void CovMatrixMissing(const numeric::Matrix& data, numeric::Matrix& result, int n, int m, double missing);
double CovPairMissing(const numeric::Matrix& data, int n, int m, int i, int j, double missing);

// Counts events in non-overlapping windows of `width` positions, each starting
// at the first event no earlier window covered: freq[c] += 1 for a window of c
// events. freq (caller-sized) is shrunk to the largest c + 1 entries, which is
// also `classes`. width < 1 raises error 5.
void WindowCountFreq(const std::vector<int>& positions, int n, int width, std::vector<int>& freq, int& classes);

// perSite[p] += the number of events at p; the sites skipped between events
// are set to 0, sites after the last event are not touched.
void EventCountsByPosition(const std::vector<int>& positions, int n, std::vector<int>& perSite);

// freq[s] += 1 for every whole block of `width` sites from site 0 holding s
// events; classes = largest s + 1. width < 1 raises error 5.
void BlockCountFreq(const std::vector<int>& perSite, int siteCount, int width, std::vector<int>& freq,
                    int& classes);

// The studentized range for k means with infinitely many degrees of freedom
// (the range of k independent standard normal variables) from a table of its
// upper critical values at eight levels, in this order: 0.5, 0.2, 0.1, 0.05,
// 0.025, 0.01, 0.005, 0.001, and 35 values of k: 2..20, 22..40 by 2, 50..100
// by 10.

// The whole table: table(level, k position) is 8 x 35, levels and kValues
// (as doubles) its two grids, nLevels = 8 and nK = 35.
void GetqCVTable(numeric::Matrix& table, std::vector<double>& levels, int& nLevels, std::vector<double>& kValues,
                 int& nK);

// The eight levels and the critical values for k at them, in table order:
// the table's entries when k is in the grid, else each level's row
// interpolated at k as GetqCV does.
void GetqCVRow(int k, std::vector<double>& levels, int& nLevels, std::vector<double>& criticalValues);

// The upper-alpha critical value of q for k means, interpolated in the table
// in both alpha and k (up to eight nodes each way; a cubic through k = 70, 80,
// 90, 100 above 100). alpha above 0.5 or below 0.001 raises error 1 through
// PropagateError; with an error already pending it gives 0.899 or 8.999.
double GetqCV(int k, double alpha);

// P(q for k means > q): 1 below the 0.5 point, 0 above the 0.001 point, and
// between them the Lagrange interpolation of the levels over k's critical
// values, kept within [0, 1]. k above 100 extrapolates the critical values
// (the levels whose values no longer rise are left out) and says so once per
// run in an information box. k < 2 raises error 1 through
// PropagateError; with an error already pending it gives 9.
double GetqProb(int k, double q);

// The two-tailed 5 % critical value of Student's t for df degrees of
// freedom, t(0.975; df): a table of four decimals up to 200, 1.96 + 2 / df
// above (which steps down from the table at 201). df < 1 raises error 9.
double TCrit05Table(const int& df);

}  // namespace korvi::stats
