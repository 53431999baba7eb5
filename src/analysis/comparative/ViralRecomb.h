#pragma once
// Sliding-window scans for recombination: where a query sequence (the last
// one) changes its nearest relative. Simplot gives, in every window, the
// distance of every other sequence to the query; BootScan the percentage of
// resampled data sets of the window in which each is the nearest.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/HostRequests.h"
#include "foundation/Random.h"
#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::comparative {

// What a scan reads: the sequences with the query last, all of length L.
struct RecombScanInput {
    std::vector<std::string> seqs, names;
    std::int32_t n = 0, L = 0;
    int Nuc0AA1Cod2 = 0;
    int distIndex = 0;      // in the distance list of the data kind
    std::string distName;
    double alphaOrWeight = 0;  // gamma shape (F84, TN93) or Ka weight (Li93Weighted)
    std::int32_t W = 0, S = 0;
};

struct RecombScanResult {
    std::vector<std::int32_t> starts;  // 1-based first site of each window
    numeric::Matrix values;            // (window, sequence) for the n - 1 sequences besides the query
    std::int32_t nWindows = 0;
    std::int32_t windowsWithUndefined = 0;
    std::string report;
};

// (L - W + S) \ S; window i covers sites i S + 1 .. i S + W.
std::int32_t NumWindows(std::int32_t L, std::int32_t W, std::int32_t S);

// The distances of sequences 0..n-2 to the last over their first `width`
// sites, by the data kind's list index; undefined ones are 9. A composite
// fit that cannot take the data raises error 5 with its reason.
std::vector<double> DistancesToQuery(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t width,
                                     int Nuc0AA1Cod2, int distIndex, double alphaOrWeight);

RecombScanResult Simplot(const RecombScanInput& in, ProgressSink* progress);

// Boot1Jack2: 1 bootstrap (W columns drawn with replacement), 2 jackknife
// (W \ 2 without); codon data are resampled by whole codons. A data set in
// which every distance is undefined names no nearest sequence, so such a
// window's percentages sum to less than 100; the report counts those windows.
RecombScanResult BootScan(const RecombScanInput& in, int Boot1Jack2, std::int32_t R, ProgressSink* progress,
                          Random& random = Random::global());

// The lines of a scan over the window starts, one per sequence besides the
// query (names in the scan's order, the query last), titled by the distance.
ChartShowRequest ScanChart(const RecombScanResult& r, const std::vector<std::string>& names,
                           const std::string& distName);

}  // namespace korvi::analysis::comparative
