#pragma once
// The lines of a heterogeneity test in the composition reports: Pearson's
// chi-square and the likelihood-ratio chi-square with their degrees of
// freedom and probabilities, and the association measure, each label and
// its value ending together in column 36.

#include <string>

#include "numeric/StatDistr.h"

namespace korvi::sequence {

// "Chi-square", "Likelihood ratio chi-square", then "Conting. coef. C" when
// `square` (the table is square) or "Cramer's V"; every line ends in CR LF.
std::string ContingencyLines(const numeric::ContingencyResult& r, int df, bool square);

}  // namespace korvi::sequence
