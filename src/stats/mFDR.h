#pragma once
// The false-discovery-rate table of many tests: the tests sorted by P with
// their Benjamini-Hochberg and Benjamini-Yekutieli critical values at rate q
// and the step-up marks of each method.

#include <string>
#include <vector>

namespace korvi::stats {

// Replaces the report with the table of the n tests (ids[i], P[i]); both
// arrays come back sorted together by ascending P. "*" marks the tests
// significant by the Benjamini-Hochberg criterion, "#" those significant by
// the Benjamini-Yekutieli criterion. n = 0 gives a report that says there
// are no tests; fewer than n elements raise error 9.
void WriteFDRReport(std::vector<std::string>& ids, std::vector<double>& P, int n, std::string& report, double q);

}  // namespace korvi::stats
