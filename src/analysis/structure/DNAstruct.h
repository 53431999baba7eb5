#pragma once
// DNA structural properties along nucleotide sequences: the built-in tables
// of the dinucleotide step (stacking energy, twist angle, base pairs per
// turn) and of the tetranucleotide (flexibility, minimum energy), and the
// profiles that read them step by step. U stands for the T of DNA; every
// other character counts as A. Each table equals itself read on the other
// strand: a step and its reverse complement share their value.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::analysis::structure {

// Subscripts: the codes of the bases from 5' to 3', A 0, C 1, G 2, U 3.
using DinucTable = std::array<std::array<double, 4>, 4>;
using TetranucTable = std::array<std::array<std::array<std::array<double, 4>, 4>, 4>, 4>;

// 0 stacking energy, 1 twist angle, 2 base pairs per turn; any other code a
// table of zeros.
DinucTable DinucPropTable(std::uint8_t Stacking0TwistAngle1NperTurn2);
// 0 flexibility; any other code the minimum energy.
TetranucTable TetranucPropTable(std::uint8_t Flex0MinE1);

// The base codes of every sequence, bCode[sequence][position], positions
// past a shorter sequence's end 0; the lengths and the longest.
void EncodeNucSeqs(const std::vector<std::string>& seqs, std::int32_t count,
                   std::vector<std::vector<std::uint8_t>>& bCode, std::vector<std::int32_t>& lLen,
                   std::int32_t& lMaxLen);

// dblProp(j, i): the property of the step that begins at position j of
// sequence i (0 where a shorter sequence has no such step); lSite(j) = j + 1.
// Raises error 9 when no sequence is as long as one step.
void DinucPropProfile(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t property,
                      numeric::Matrix& dblProp, std::vector<std::int32_t>& lSite);
void TetranucPropProfile(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t property,
                         numeric::Matrix& dblProp, std::vector<std::int32_t>& lSite);

}  // namespace korvi::analysis::structure
