#pragma once
// The entropy of a site expected when the site is saturated: every sequence's
// character an independent draw from the overall composition. Exact for
// nucleotides (a sum over every composition of the site), simulated for
// amino acids.

#include <array>
#include <cstdint>

#include "foundation/Host.h"

namespace korvi::sequence {

// The expected entropy (bits) of one site of n sequences drawn from the four
// base frequencies: the sum over the (n+1)(n+2)(n+3)/6 compositions of their
// multinomial probability times their entropy. The work grows with n^3.
// A negative n or frequency raises error 5.
void ExpectedSiteEntropy(std::int32_t n, const std::array<double, 4>& freq, double& result);

// Mean and sample standard deviation of the entropies of m simulated sites of
// n sequences, residues drawn (single precision, from the program's random
// generator) from the first nineteen cumulative frequencies of
// "ARNDCQEGHILKMFPSTWYV", V taking the rest. n or m below 1 raises error 5.
void SimulateAAEntropy(const std::array<double, 20>& freq, std::int32_t n, std::int32_t m, double& mean,
                       double& sd, ProgressSink& progress);

}  // namespace korvi::sequence
