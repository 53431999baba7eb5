#pragma once
// Nearest-neighbour values of DNA duplexes from the unified parameter set:
// the relative melting temperature (summed enthalpy over summed entropy) and
// the summed free energy at 37 degrees, with terms for both terminal pairs.
// U stands for the T of the published tables; any other letter counts as A
// in a pair and adds no terminal term.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::analysis::structure {

// Both take the sequence and the index of its last base (length - 1, at
// least 0).
double OligoMeltingTemp(const std::string& seq, std::int32_t lastBase);
double OligoFreeEnergy(const std::string& seq, std::int32_t lastBase);

// The reports of the two Structure commands over the first `count`
// sequences; a sequence without bases gets no row but a note after the table.
std::string MeltingTempReport(const std::vector<std::string>& names, const std::vector<std::string>& seqs,
                              std::int32_t count);
std::string FreeEnergyReport(const std::vector<std::string>& names, const std::vector<std::string>& seqs,
                             std::int32_t count);

}  // namespace korvi::analysis::structure
