#pragma once
// Descriptive statistics: weighted and plain means, the means of the
// variables of a data matrix, sample variances, mean with standard deviation.
// A leaf module: it includes only the foundation's error and Host headers and
// the plain matrix type, so the numerical library may use it.
//
// Failures reach the caller as run-time errors: a zero divisor raises the
// division-by-zero error (11), or the overflow error (6) when the dividend is
// 0 as well, as floating-point division would not.

#include <optional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::stats {

// num / den, raising 11 (or 6 for 0 / 0) from `source` when den is 0.
double DivideOrRaise(double num, double den, const char* source);
// The square root, raising the invalid-argument error (5) for x < 0.
double SqrtOrRaise(double x, const char* source);
// PropagateError that always ends the caller: outside a handler it raises
// error 1; inside one the text joins the error in flight, which is raised
// again so that no caller goes on with a meaningless result.
[[noreturn]] void PropagateAndRaise(const std::string& source, const std::string& description);

// Sum w(i) x(i) / sum w(i) over i < n; sumOfWeights receives sum w(i).
// n = 0 asks the user (Abort/Retry/Ignore): Ignore gives no value, the
// others raise error 1 from "AMean".
std::optional<double> AMean(const std::vector<double>& values, int n, const std::vector<double>& weights,
                            double& sumOfWeights);

// Sum w(i) (x(i) - m)^2 / (sum w(i) - 1) with m the weighted mean (written to
// mean): the weights act as frequencies. n < 2 raises error 94.
double WeightedVariance(const std::vector<double>& values, int n, const std::vector<double>& weights,
                        double& mean, double& sumOfWeights);

// The mean of values[0..n-1]; 0 for n = 0.
double SimpleMean(const std::vector<double>& values, int n);

// means[v] = mean of variable v over the cases: data(case, variable) when
// variablesInColumns, else data(variable, case). No cases raises error 1
// from "GetMultMean". means is resized to nVariables when smaller.
void GetMultMean(const numeric::Matrix& data, std::vector<double>& means, int nVariables, int nCases,
                 bool variablesInColumns);

// (n Sxx - Sx^2) / (n (n - 1)) in double precision; no value for n < 2.
std::optional<double> SampleVariance(const std::vector<double>& values, int n);

// Mean and sample standard deviation (one-pass form). n = 1 gives sd 0; a
// variance that rounding makes slightly negative (equal values) counts as 0.
// n = 0 raises the overflow error (0 / 0) and leaves both outputs.
void MeanStdDev(const std::vector<double>& values, const int& n, double& mean, double& sd);

}  // namespace korvi::stats
