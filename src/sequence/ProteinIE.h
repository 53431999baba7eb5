#pragma once
// Net charge of a protein over a pH grid (0.5, 1.0, ..., 13.5) from the counts
// of its ionisable groups and a fixed pK table, and the isoelectric point: the
// pH at which the net charge, interpolated by a quadratic through three grid
// points, is zero. A protein whose charge keeps one sign over the grid gets a
// point extrapolated beyond it.
//
// Groups in order: Arg, Lys, His (protonated +1), Tyr, Cys, Glu, Asp
// (deprotonated -1), the amino terminus NH2 (+1) and the carboxyl terminus
// COOH (-1), each terminus counted once. Only upper-case R, K, H, Y, C, E, D
// are counted.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "numeric/Matrix.h"

namespace korvi::sequence {

inline constexpr int kNumIEGroups = 9;
inline constexpr int kNumPHGrid = 27;

// prot(j, i) = counts[i] x h / (k_i + h) with h = 10^-pH[j], k_i = 10^-pK[i]:
// the protonated groups i at grid point j.
void ProtonatedGroupCounts(const std::vector<double>& pH, int numGrid, const std::array<std::int32_t, 9>& counts,
                           int numGroups, const std::array<double, 9>& pK, numeric::Matrix& prot);

// frac(j, i) = h / (k_i + h): the protonated fraction of group i at pH[j].
void ProtonatedFractions(const std::vector<double>& pH, int numGrid, int numGroups, const std::array<double, 9>& pK,
                         numeric::Matrix& frac);

// Replaces `report` by the group counts, the charged groups and net charge at
// every grid pH, and the isoelectric point. Returns true.
bool ProteinIEReport(const std::string& sequence, std::string& report);

// The isoelectric points of the sequences at least minLength characters long
// (ie, in input order, resized to their number) with a table of their
// residue counts, means and standard deviations (shown as NA when there are
// too few sequences for them); numUsed grows by the sequences used. Returns
// true.
bool ProteinIEAll(const std::vector<std::string>& sequences, const std::vector<std::string>& names, std::int32_t n,
                  std::vector<double>& ie, std::string& report, std::int32_t minLength, std::int32_t& numUsed,
                  ProgressSink& progress);

// The isoelectric point of every protein.
std::vector<double> IsoelectricPointArray(const std::vector<std::string>& proteins, std::int32_t n,
                                          ProgressSink& progress);

}  // namespace korvi::sequence
