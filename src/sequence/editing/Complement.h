#pragma once
// Chosen sequences of the buffer replaced by their reverse complements, in
// place, under their names.

#include <cstdint>
#include <string>
#include <vector>

#include "sequence/SeqBuffer.h"

namespace korvi::sequence {

// Why the buffer's sequences have no complement (amino acids), or "".
std::string ComplementProblem(const SeqBuffer& buffer);

// The 0-based sequence index of a chooser item ("007. name": the number
// before the first "." less one); -1 when the item holds no number in range.
std::int32_t ChosenSeqIndex(const std::string& item, std::int32_t lNumSeq);

// Every listed sequence becomes its reverse complement (RNA letters); names,
// length and flags stay.
void ComplementChosen(SeqBuffer& buffer, const std::vector<std::int32_t>& indices);

}  // namespace korvi::sequence
