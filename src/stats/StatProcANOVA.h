#pragma once
// The two-sample t-test report of the statistics window's ANOVA procedure
// when exactly two groups are given.

#include <string>
#include <vector>

namespace korvi::stats {

// Compares the means of sample1[0..n1-1] and sample2[0..n2-1] by the pooled
// t-test (p[1]) and Welch's test for unequal variances (p[2]: Welch's t with
// the real-valued Welch-Satterthwaite df), and the variances by the F test.
// With writeReport the report is replaced by the table; otherwise it is left
// alone. A sample of fewer than two values, two zero variances or a zero
// standard error raise a run-time error and leave the report as it was.
void TwoSampleTTestReport(const std::vector<double>& sample1, const std::vector<double>& sample2, int n1, int n2,
                          bool writeReport, std::string& report, const std::string& name1, const std::string& name2);

}  // namespace korvi::stats
