/*
 * Standardises the rows or columns of a matrix in place, draws random permutations and rescales a
 * vector to a given mean and spread. Both matrix functions check the shape and hand one line at a
 * time to StandardizeLine, where a null missing pointer means that every element counts. Lines are
 * finished one after another, so an error or a cancellation leaves the earlier ones already
 * standardised.
 */
#include "numeric/DataTool.h"

#include <algorithm>
#include <utility>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "numeric/MatB.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

namespace {

// Element k of line `line` (a column when byColumn, else a row).
double& LineElement(Matrix& M, bool byColumn, int line, int k) {
    return byColumn ? M(k, line) : M(line, k);
}

// Standardises the present elements of one line; false when fewer than two
// are present. No spread raises error 11 before anything changes.
bool StandardizeLine(Matrix& M, bool byColumn, int line, int length, const double* missing,
                     const char* source) {
    double sum = 0.0, sumSq = 0.0, first = 0.0;
    int present = 0;
    bool allEqual = true;
    for (int k = 0; k < length; ++k) {
        const double x = LineElement(M, byColumn, line, k);
        // The marker is compared exactly, so a value that differs from it in the last bit counts
        // as present.
        if (missing && x == *missing) continue;
        if (present == 0) first = x;
        // Equality is tested on the values themselves because rounding in the sums can leave a
        // tiny nonzero variance for a constant line.
        allEqual = allEqual && x == first;
        sum += x;
        sumSq += x * x;
        ++present;
    }
    if (missing && present < 2) return false;
    if (present < 2 || allEqual) RaiseError(errnum::DivisionByZero, source);
    const double k = present;
    // For 1, 2, 3 this is (3 * 14 - 6 * 6) / (3 * 2) = 1, and the line becomes -1, 0, 1.
    const double variance = (k * sumSq - sum * sum) / (k * (k - 1.0));
    const double sd = stats::SqrtOrRaise(variance, source);
    if (sd == 0.0) RaiseError(errnum::DivisionByZero, source);
    const double mean = sum / k;
    for (int i = 0; i < length; ++i) {
        double& x = LineElement(M, byColumn, line, i);
        if (!(missing && x == *missing)) x = (x - mean) / sd;
    }
    return true;
}

}  // namespace

void StandardizeMatrix(Matrix& M, int rows, int cols, bool byColumn) {
    RequireShape(M, rows, cols, "StandardizeMatrix");
    const int lines = byColumn ? cols : rows;
    for (int line = 0; line < lines; ++line)
        StandardizeLine(M, byColumn, line, byColumn ? rows : cols, nullptr, "StandardizeMatrix");
}

void StandardizeMatrixMissing(Matrix& M, int rows, int cols, bool byColumn, double missing,
                              ProgressSink* progress) {
    RequireShape(M, rows, cols, "StandardizeMatrixMissing");
    const int lines = byColumn ? cols : rows;
    if (progress) progress->setRange(0, lines);
    for (int line = 0; line < lines; ++line) {
        if (progress) progress->setValue(line);
        // Cancellation is tested between lines, so it leaves no line half done.
        ThrowIfCancelled("StandardizeMatrixMissing");
        StandardizeLine(M, byColumn, line, byColumn ? rows : cols, &missing, "StandardizeMatrixMissing");
    }
    if (progress) progress->setValue(0);
}

std::vector<int> RandomPermutationRange(int lo, int hi, Random& random) {
    if (hi < lo) RaiseError(errnum::InvalidCall, "RandomPermutationRange");
    // The unsigned arithmetic wraps back to the right count for a negative lo: -2..2 gives 5.
    std::vector<int> a(static_cast<std::size_t>(hi) - lo + 1);
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = lo + static_cast<int>(k);
    // Positions above k are final; each draw picks among the k + 1 values not yet placed.
    for (std::size_t k = a.size() - 1; k > 0; --k)
        std::swap(a[k], a[static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(k)))]);
    return a;
}

std::vector<int> RandomPermutation(int n, Random& random) { return RandomPermutationRange(0, n, random); }

bool RescaleToMeanSD(const std::vector<double>& x, int n, double targetMean, double targetSD,
                     std::vector<double>& result) {
    double mean = 0.0, sd = 0.0;
    stats::MeanStdDev(x, n, mean, sd);
    const double a = stats::DivideOrRaise(targetSD, sd, "RescaleToMeanSD");
    // With mean 10, standard deviation 2 and targets 100 and 15, a = 7.5 and b = -25, so 12
    // becomes 115.
    const double b = mean * a - targetMean;
    // A longer result keeps its elements from n on.
    if (result.size() < static_cast<std::size_t>(n)) result.resize(n);
    for (int i = 0; i < n; ++i) result[i] = a * x[i] - b;
    return true;
}

}  // namespace korvi::numeric
