#pragma once
// Tests of means and of counts: one-way analysis of variance, t-tests from
// summary values, least-squares lines (through the origin too), the
// goodness-of-fit test with Yates' correction and the Mann-Whitney U test.
// No state; results go to the arguments. Failures reach the caller as
// run-time errors (a zero divisor raises 11, or 6 for 0 / 0).

#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::stats {

struct OneWayANOVAResult {
    double ssTotal = 0, ssBetween = 0, ssWithin = 0;
    double msBetween = 0, msWithin = 0;
    long dfBetween = 0, dfWithin = 0;
    double F = 0, P = 0;
};

// One-way ANOVA of the groups[0..k-1], group i holding sizes[i] values. An
// empty group raises error 1 from "OneWayANOVA" ("Group 3 is empty.") and
// leaves `result` as it was.
void OneWayANOVA(const std::vector<std::vector<double>>& groups, int k, const std::vector<int>& sizes,
                 OneWayANOVAResult& result);

// As OneWayANOVA, with each group's mean and standard deviation (n - 1) in
// means[i] and sds[i] (the caller sizes both). A group of one value raises
// the overflow error (0 / 0 in its deviation).
void OneWayANOVAGroupStats(const std::vector<std::vector<double>>& groups, int k, const std::vector<int>& sizes,
                           OneWayANOVAResult& result, std::vector<double>& means, std::vector<double>& sds);

// t = |mean1 - mean2| / SE with SE = sqrt(v1/n1 + v2/n2) and the
// Welch-Satterthwaite degrees of freedom, left real.
void WelchTTest(double mean1, double v1, double n1, double mean2, double v2, double n2, double& t, double& df,
                double& SE);

// t = |mean - mu| / SE, df = n - 1, P one-tailed (doubled when twoTailed)
// and the 95 % interval of the mean whatever the tails. n = 1 raises error 9
// (no critical value for 0 df); a zero variance the division error.
bool OneSampleTTest(double mean, const double& variance, int n, double mu, double& SE, double& t, int& df, double& P,
                    double& lower, double& upper, const bool& twoTailed);

// Least-squares line y = intercept + slope x over x[0..n-1], y[0..n-1], the
// standard error of the slope, Pearson's r, t = slope / SE (signed) and the
// ONE-tailed probability of |t| with n - 2 degrees of freedom (callers that
// want the usual two-tailed P double it). n <= 2 or all x equal raise the
// division error.
void LinearRegression(const std::vector<double>& x, const std::vector<double>& y, int n, double& intercept,
                      double& slope, double& slopeSE, double& r, double& t, double& P);

// For every pair of variables I > J of data(case, variable), the regression
// through the origin: slope(I, J) of J on I and slope(J, I) of I on J, the
// two-tailed probability(I, J) of slope(I, J) with n - 1 degrees of freedom
// and correlation(I, J), the absolute uncentred correlation. The caller sizes
// the m x m matrices; the diagonal and the upper triangles of probability and
// correlation are not written.
void OriginRegressionMatrix(const numeric::Matrix& data, int n, int m, numeric::Matrix& slope,
                            numeric::Matrix& probability, numeric::Matrix& correlation);

// Replaces the report with the chi-square and G goodness-of-fit table of the
// observed[0..k-1] against expected[0..k-1], both with Yates' correction, and
// their probabilities with df degrees of freedom; the per-class
// contributions go to chiSquare and G (resized to k). An expected count of 0
// raises the division error, df < 1 error 1 from ChiSqd.
void GoodnessOfFitYates(const std::vector<int>& observed, const std::vector<double>& expected, int k, int df,
                        std::string& report, std::vector<double>& chiSquare, std::vector<double>& G);

// The Mann-Whitney U test of sample1[0..n1-1] against sample2[0..n2-1]: U is
// the larger of U1 and U2 from the rank sum, tied values sharing their mean
// rank (U may then end in .5), and P = P(U' >= U) under the exact null
// distribution of U without ties, doubled when twoTailed and never above 1.
// Replaces the report with the test and a table of the groups' sizes,
// means and standard deviations. A sample without values raises error 9.
void MannWhitneyTest(const std::vector<double>& sample1, const std::vector<double>& sample2, int n1, int n2,
                     const std::string& name1, const std::string& name2, double& U, double& P, bool twoTailed,
                     std::string& report);

}  // namespace korvi::stats
