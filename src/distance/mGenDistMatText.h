#pragma once
// Distance matrices from the text of a matrix file: a count n, then one or
// more matrices of n named rows in lower-triangle, upper-triangle or square
// layout, each later matrix preceded by its own count. Names are single
// tokens; only the order of the tokens matters, not the lines. UTF-16 and
// UTF-32 text is read decoded, a UTF-8 byte-order mark is passed over.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"

namespace korvi::distance {

// On success: one distance matrix per matrix of the file, in file order,
// all with the names of the first. On failure false with the reason in
// sError, naming the line; the outputs are then left as they were. A layout
// is taken only when every value it reads is a number; where two layouts
// fit, the one whose names are not numbers wins, then the one the lines
// show (a name alone on its line begins a lower triangle). Every later
// matrix must repeat the names in the same order.
bool GetMatFromFileStr(const std::string& sText, std::vector<numeric::DistMatrix>& MatArray, std::int32_t& lNumMat,
                       std::int32_t& lNumOTU, std::vector<std::string>& sName, std::string& sError);

}  // namespace korvi::distance
