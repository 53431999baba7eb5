#pragma once
// Aligned motif sites as cases of categorical characters (one per site),
// ordinated by principal components or by a correspondence analysis of their
// 0/1 indicator coding.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Host.h"

namespace korvi::motifs {

// The number of axes typed into the input box of this caption: a whole number
// of 2 or more, anything else refused naming the box and the range; a
// cancelled box gives 2.
int MotifAxisCount(const std::optional<std::string>& typed, const std::string& box);

// Whether some site holds two different characters.
bool HasVariableSite(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);

// The principal-component report of the sequences' indicator matrix, with
// the scatter of the first two component scores shown through the Host.
// nAxes is cut to the number of indicator columns; an alignment without a
// site of two characters raises error 5 with a message that says so.
std::string MotifPCA(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                     std::int32_t lNumSeq, std::int32_t lSeqLen, int nAxes, ProgressSink& progress);

// The correspondence-analysis report of the same indicator matrix, with its
// row and column ordinations shown; nAxes is cut to what the table holds.
std::string MotifMCA(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                     std::int32_t lNumSeq, std::int32_t lSeqLen, int nAxes, ProgressSink& progress);

}  // namespace korvi::motifs
