#pragma once
// Text views of protein-coding data: codons in blocks with their amino acids
// beneath (and, for aligned data, a line of conservation marks), and the
// table of a genetic code. Lines end with CR LF.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Host.h"
#include "sequence/GenCode.h"

namespace korvi::sequence {

// The label of a codon text, or three blanks when it is not one of the 64
// codons (T, ambiguity codes, gaps, short texts).
std::string CodonLabel(std::string_view codon, const std::array<std::string, 64>& SortedCodon,
                       const std::array<std::string, 64>& labels);

// The labels of tGenCode: its three-letter names, or " M "-style one-letter labels.
std::array<std::string, 64> CodonLabels(bool threeLetter);

// Aligned sequences in blocks of `blockWidth` sites, the first block starting
// at the site of `frame` (frame 0 is taken as 3). Each sequence gets a codon
// line and a label line, each block ends with a line of "*" where every
// sequence agrees with sequence 0. Names are padded to `nameWidth` (or to the
// longest name when that is longer).
std::string FormatCodonView(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                            std::int32_t nameWidth, std::int32_t blockWidth, ProgressSink& progress,
                            std::int16_t frame, bool threeLetter);

// The same for one sequence, without marks, the name not padded.
std::string FormatCodonViewSeq(const std::string& sequence, const std::string& name, std::int32_t blockWidth,
                               std::int16_t frame, bool threeLetter);

// The 64 codons of a code in four groups by first base (order U, C, A, G),
// then its long name.
std::string FormatGenCodeTable(const GenCodeTable& code);

}  // namespace korvi::sequence
