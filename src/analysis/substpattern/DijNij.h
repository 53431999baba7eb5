#pragma once
// Amino-acid dissimilarity against the number of codon positions at which
// two codons differ: every pair of sense codons of the current genetic code
// that code for two different amino acids, in three classes by the number of
// differing positions, with the class statistics, their analysis of
// variance, and the statistics weighted by how often the two codons occur in
// the sequences.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stats/MeanTests.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::substpattern {

// The pairs of one class: dissimilarity and weight (the summed counts of the
// two codons), in codon-pair order.
struct DijNijClass {
    std::vector<double> dist, weight;
};
using DijNijClasses = std::array<DijNijClass, 3>;

// The pairs under tGenCode, with Grantham's distance (measure 0) or Miyata's
// (measure 1), weighted by the clean whole codons of the first nSeq
// sequences. Another measure raises error 5.
DijNijClasses CollectDijNijPairs(const std::vector<std::string>& seqs, std::int32_t nSeq, int measure,
                                 ProgressSink* progress);

// The statistics of the three classes: size, mean and sample variance, the
// analysis of variance among them, and the mean and variance weighted by the
// codon counts (the weights as frequencies). A class whose codons never
// occur has no weighted statistics, and one occurrence no weighted variance.
struct DijNijStats {
    std::array<int, 3> n{};
    std::array<double, 3> mean{};
    std::array<std::optional<double>, 3> var, wMean, wVar;
    stats::OneWayANOVAResult anova;
};
DijNijStats ComputeDijNijStats(const DijNijClasses& classes);

// The report (lines end in CR LF); "NA" stands for a missing statistic.
std::string DijNijReport(const DijNijStats& s, int measure);

}  // namespace korvi::analysis::substpattern
