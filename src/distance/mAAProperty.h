#pragma once
// Seventeen numeric scales of the twenty amino acids and the per-site
// profiles of sequences under them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::distance {

inline constexpr int kNumAAProps = 17;

// The index 0..16 of a property name or of a distance model's short name
// ("Volume", "Hydro", ...); any other name gives 0.
std::uint8_t GetAAPropIndex(const std::string& sName);
// The property's names in index order.
const std::array<const char*, kNumAAProps>& AAPropNames();

// Elements 0..19 the values in "ARNDCQEGHILKMFPSTWYV" order, 20 (D + N)/2,
// 21 (E + Q)/2. An index outside 0..16 raises error 9.
std::array<double, 22> GetAAPropTable(std::int32_t iProp);

// dblProp(site, sequence) = the value of the residue at the site, for the
// twenty upper-case letters only; other elements keep their value. lSite
// receives the site numbers 1..lSeqLen.
void GetAAPropProfile(const std::vector<std::string>& sSeq, std::int32_t lSeqLen, std::int32_t lNumSeq,
                      std::int32_t iProp, numeric::Matrix& dblProp, std::vector<std::int32_t>& lSite);
void GetAAPropProfileBytes(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t iProp,
                           numeric::Matrix& dblProp);

}  // namespace korvi::distance
