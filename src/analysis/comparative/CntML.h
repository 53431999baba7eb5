#pragma once
// Continuous characters and allele frequencies for likelihood trees: the
// replicates of a species × columns table for bootstrap and jackknife runs,
// and the comparison of user trees by their per-locus log-likelihoods.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::comparative {

// A uniform draw in [0, 1); an index below m is the integer part of draw × m.
using UnitDraw = std::function<double()>;
// Draws of the program's one generator.
UnitDraw GlobalDraw();

// ---- Resampling: a column is one character, or one allele of a locus whose
// alleles take consecutive columns (a locus is taken or left whole). Each
// returns a new matrix; the input stays as it was. An empty result (no kept
// column) raises error 9.

// m draws of a column, all drawn first.
numeric::Matrix BootstrapCharacters(std::int32_t rows, std::int32_t columns, const numeric::Matrix& matrix,
                                    const UnitDraw& draw = GlobalDraw());
// L draws of a locus; `total` receives the output's columns, `drawnCounts`
// the allele count of each drawn locus. Column values, when given, are
// resampled the same way and replace the caller's.
numeric::Matrix BootstrapLoci(std::int32_t rows, std::int32_t loci, const numeric::Matrix& matrix, std::int32_t& total,
                              const std::vector<std::int16_t>& alleleCounts, std::vector<std::int16_t>& drawnCounts,
                              std::vector<std::int32_t>* columnValues, const UnitDraw& draw = GlobalDraw());
// The first `kept` columns of a random permutation (swaps from the last
// position down).
numeric::Matrix JackknifeCharacters(std::int32_t rows, std::int32_t columns, std::int32_t kept,
                                    const numeric::Matrix& matrix, const UnitDraw& draw = GlobalDraw());
// The first `kept` loci of a random permutation (swaps from the first
// position up); `keptCounts` receives the allele count of each permuted locus.
numeric::Matrix JackknifeLoci(std::int32_t rows, std::int32_t loci, std::int32_t kept, const numeric::Matrix& matrix,
                              const std::vector<std::int16_t>& alleleCounts, std::vector<std::int16_t>& keptCounts,
                              std::vector<std::int32_t>* columnValues, const UnitDraw& draw = GlobalDraw());

// ---- User trees compared: `values` holds T trees × K loci, tree t's value at
// locus k at t × K + k.

// The tree with the largest total; the first of equal ones.
std::int32_t BestUserTree(const std::vector<double>& values, std::int32_t trees, std::int32_t loci);

struct TreeTotals {
    std::vector<double> ML, Diff, SE_Diff;
    std::string siteTable;
};
// Totals, differences from the best tree and their standard errors (0 for
// the best tree and, with one locus, for all: no error can be measured),
// with the table of site values.
TreeTotals SiteTableAndStats(const std::vector<double>& values, std::int32_t loci, std::int32_t trees,
                             std::int32_t best, ProgressSink* progress);

// The Student-Newman-Keuls table of every tree against the best one. A
// tree equal to the best at every locus is "identical"; where q or its
// probability cannot be had (one locus, no spread of the differences, a
// tie giving k = 1) the table says "n/a".
std::string StudentNewmanKeulsTable(const TreeTotals& totals, std::int32_t trees, std::int32_t best,
                                    std::int32_t loci);

}  // namespace korvi::analysis::comparative
