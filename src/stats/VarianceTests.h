#pragma once
// Tests of equal variances as report text: the F test of two variances,
// Bartlett's test of k variances followed by pairwise F tests (Part I) and
// Student-Newman-Keuls comparisons (Part II). The distance-tree runs use them
// to compare how well several trees fit one distance matrix. Every line ends
// with CR LF; nothing is shown to the user.

#include <string>
#include <vector>

namespace korvi::stats {

// Appends the F test of elements 0 and 1 of vVariance (degrees of freedom in
// vDf): a table with one row per variance, the smaller marked best. With
// vExtra, a column of those values headed sExtraName stands beside it.
void VarianceFTestReport(const std::vector<double>& vVariance, const std::vector<long>& vDf, std::string& sOut,
                         const std::string& sLabel, const std::vector<double>* vExtra = nullptr,
                         const std::string& sExtraName = "");

// Replaces sOut with Bartlett's test of the first k variances and, unless the
// variances are plainly equal, Part I and Part II; Part II leaves vVariance
// and vDf sorted ascending by variance. A variance of 0 or less, or a degree
// of freedom of 0 or less, raises error 5 (the test needs their logarithms
// and reciprocals).
void BartlettTest(std::vector<double>& vVariance, std::vector<long>& vDf, long k, std::string& sOut,
                  const std::string& sLabel, const std::vector<double>* vExtra = nullptr,
                  const std::string& sExtraName = "");

// Appends the Student-Newman-Keuls comparisons of the first k variances
// (large-sample, GetqProb); sorts vVariance and vDf ascending by variance.
// sLabel names one item in the headings ("Tree", "Matrix").
void SNKVarianceTest(std::vector<double>& vVariance, std::vector<long>& vDf, long k, std::string& sOut,
                     const std::string& sLabel = "Tree");

}  // namespace korvi::stats
