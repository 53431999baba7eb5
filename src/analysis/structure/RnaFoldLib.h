#pragma once
// The entry points of the program's own RNA folding engine (Turner 1999
// nearest-neighbour energies). Every entry point returns 1 on success and 0
// on failure; text buffers are replaced, energies are in kcal/mol. The three
// switches forbid, when 1: G·U pairs, G·U pairs closing loops (see
// FoldSwitches), lonely pairs.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::analysis::structure {

// The longest sequence one fold accepts (its tables grow with the square).
inline constexpr std::int32_t kMaxFoldLength = 8000;

// The fold temperatures in Celsius the energies are defined for: strictly
// between these two.
inline constexpr double kColdestFoldT = -100.0, kHottestFoldT = 200.0;
bool UsableTemperature(double T);

std::int32_t fold1(std::int32_t noGU, std::int32_t noGUClosing, std::int32_t noLonelyPairs, const std::string& seq,
                   std::int32_t length, double T, std::string& structure, double& energy);
// A batch: fold1st sets the switches that foldNext and foldLast use.
std::int32_t fold1st(std::int32_t noGU, std::int32_t noGUClosing, std::int32_t noLonelyPairs, const std::string& seq,
                     std::int32_t length, double T, std::string& structure, double& energy);
std::int32_t foldNext(const std::string& seq, std::int32_t length, double T, std::string& structure, double& energy);
std::int32_t foldLast(const std::string& seq, std::int32_t length, double T, std::string& structure, double& energy);

// The energy of a given dot-bracket structure; 0 for a structure that is not
// one of the sequence.
std::int32_t EnergyOfStruct(const std::string& seq, double T, const std::string& structure, double& energy);

// The structures within rangeHundredths / 100 kcal/mol of the minimum
// (folded with the switches of the last batch or fold1), at most maxCount,
// sorted by energy: their number, their energies and the structures written
// back to back into `buffer`; `structure` receives the optimal one.
std::int32_t getSubOpt(const std::string& seq, std::string& structure, std::int32_t rangeHundredths,
                       std::int32_t length, double T, std::int32_t maxCount, std::int32_t& count,
                       std::vector<double>& energies, std::string& buffer);

// Folds both sequences and aligns their structures' trees: both structures,
// the two aligned structures, both minimum free energies and the distance.
std::int32_t getTreeDist(std::int32_t noGU, std::int32_t noGUClosing, std::int32_t noLonelyPairs,
                         const std::string& seq1, const std::string& seq2, double T, std::string& structure1,
                         std::string& structure2, std::string& aligned1, std::string& aligned2, double& e1,
                         double& e2, double& distance);

// Folds the n sequences joined in `joined` (lengths[k] bases each) once each
// and fills the n(n-1)/2 structure distances in the order (1,0), (2,0),
// (2,1), (3,0), ...; the pairs are spread over all cores.
std::int32_t getDistMatCol(std::int32_t noGU, std::int32_t noGUClosing, std::int32_t noLonelyPairs,
                           const std::string& joined, std::int32_t n, const std::vector<std::int32_t>& lengths,
                           double T, std::vector<double>& distances);

// The picture of a structure: the coordinates of every base (X and Y hold at
// least `length` elements), their extremes, and the pairs as 1-based
// positions (pairStart and pairEnd hold at least as many elements as there
// are pairs). Layout 1, the only one, puts every loop on a circle and keeps
// helices straight. errorFlag is 0 on success.
std::int32_t svg_rna_plot2(const std::string& seq, const std::string& structure, std::int32_t layout,
                           std::int32_t length, std::vector<float>& X, std::vector<float>& Y, float& minX,
                           float& minY, float& maxX, float& maxY, std::vector<std::int32_t>& pairStart,
                           std::vector<std::int32_t>& pairEnd, std::int32_t& pairCount, std::int32_t& errorFlag);

}  // namespace korvi::analysis::structure
