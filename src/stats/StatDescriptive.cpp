/*
 * Computes plain and weighted means, variances and standard deviations over the first n entries of
 * a vector, or means per variable of a matrix. Divisors that may be 0 go through DivideOrRaise, so
 * a degenerate sample ends in a run-time error instead of a NaN. The vector routines compare n
 * with the vector's size through RequireElements before their loops index it unchecked.
 * WeightedVariance takes its mean and weight sum from AMean; the other routines keep their own
 * sums.
 */
#include "stats/StatDescriptive.h"

#include <cmath>

#include "foundation/ErrHandler.h"
#include "foundation/HostRequests.h"
#include "foundation/RunError.h"

namespace korvi::stats {

double DivideOrRaise(double num, double den, const char* source) {
    if (den == 0.0) RaiseError(num == 0.0 ? errnum::Overflow : errnum::DivisionByZero, source);
    return num / den;
}

double SqrtOrRaise(double x, const char* source) {
    if (x < 0.0) RaiseError(errnum::InvalidCall, source);
    return std::sqrt(x);
}

void PropagateAndRaise(const std::string& source, const std::string& description) {
    PropagateError(source, description);
    // This throw keeps the [[noreturn]] promise when PropagateError returns normally.
    throw *CurrentError();
}

namespace {
void RequireElements(const std::vector<double>& values, int n, const char* source) {
    // A count of 0 or less passes, as the loops then read nothing.
    if (n > 0 && static_cast<std::size_t>(n) > values.size()) RaiseError(errnum::SubscriptOutOfRange, source);
}
}  // namespace

std::optional<double> AMean(const std::vector<double>& values, int n, const std::vector<double>& weights,
                            double& sumOfWeights) {
    if (n == 0) {
        MessageBoxRequest box;
        box.text = "AMean:\r\nThe input array is empty. The result is unpredictable if you choose to ignore.";
        box.buttons = MsgButtons::AbortRetryIgnore;
        box.title = "Error!";
        // Abort and Retry both fall through to the raise; after Ignore sumOfWeights keeps its old
        // value.
        if (host().messageBox(box) == MsgResult::Ignore) return std::nullopt;
        PropagateAndRaise("AMean", "The input array is empty.");
    }
    RequireElements(values, n, "AMean");
    RequireElements(weights, n, "AMean");
    double sumXW = 0.0;
    sumOfWeights = 0.0;
    for (int i = 0; i < n; ++i) {
        sumXW += values[i] * weights[i];
        sumOfWeights += weights[i];
    }
    return DivideOrRaise(sumXW, sumOfWeights, "AMean");
}

double WeightedVariance(const std::vector<double>& values, int n, const std::vector<double>& weights,
                        double& mean, double& sumOfWeights) {
    if (n < 2) RaiseError(errnum::InvalidUseOfNull, "WeightedVariance");
    double total = 0.0;
    // n is at least 2 here, so AMean cannot return its empty result and the dereference holds.
    const double m = *AMean(values, n, weights, total);
    sumOfWeights = total;
    mean = m;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += weights[i] * (values[i] - m) * (values[i] - m);
    // Weights 2 and 2 on the values 1 and 3 give the mean 2, a sum of 4 and the variance 4 / 3.
    // Weights that add up to exactly 1 make the divisor 0 and raise.
    return DivideOrRaise(sum, total - 1.0, "WeightedVariance");
}

double SimpleMean(const std::vector<double>& values, int n) {
    if (n == 0) return 0.0;
    RequireElements(values, n, "SimpleMean");
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += values[i];
    return DivideOrRaise(sum, n, "SimpleMean");
}

void GetMultMean(const numeric::Matrix& data, std::vector<double>& means, int nVariables, int nCases,
                 bool variablesInColumns) {
    if (nCases == 0) PropagateAndRaise("GetMultMean", "The input array is empty.");
    // Grows means but never shrinks it: entries from nVariables on keep their old values.
    if (means.size() < static_cast<std::size_t>(std::max(nVariables, 0))) means.resize(nVariables);
    for (int v = 0; v < nVariables; ++v) {
        double sum = 0.0;
        for (int c = 0; c < nCases; ++c) sum += variablesInColumns ? data.at(c, v) : data.at(v, c);
        means[v] = sum / nCases;
    }
}

std::optional<double> SampleVariance(const std::vector<double>& values, int n) {
    if (n < 2) return std::nullopt;
    RequireElements(values, n, "SampleVariance");
    double sx = 0.0, sxx = 0.0;
    for (int i = 0; i < n; ++i) {
        sxx += values[i] * values[i];
        sx += values[i];
    }
    const double dn = n;
    // For 1, 2, 3 this is (3 * 14 - 6 * 6) / (3 * 2) = 1. The divisor is at least 2, since smaller
    // n has already returned.
    return (dn * sxx - sx * sx) / (dn * (dn - 1.0));
}

void MeanStdDev(const std::vector<double>& values, const int& n, double& mean, double& sd) {
    RequireElements(values, n, "MeanStdDev");
    // One value would make the divisor of the general formula 0 and raise, so it is answered here.
    if (n == 1) {
        mean = values[0];
        sd = 0.0;
        return;
    }
    double sx = 0.0, sxx = 0.0;
    for (int i = 0; i < n; ++i) {
        sxx += values[i] * values[i];
        sx += values[i];
    }
    const double dn = n;
    // The division comes before either output is written, which keeps both untouched on an error.
    const double variance = DivideOrRaise(dn * sxx - sx * sx, (dn - 1.0) * dn, "MeanStdDev");
    // Equal values can leave a variance a few ulps below 0; its true value is 0.
    sd = std::sqrt(std::max(variance, 0.0));
    mean = sx / dn;
}

}  // namespace korvi::stats
