#pragma once
// Random nucleotide or amino-acid sequences that replace or extend the
// buffer: the frequencies the loaded sequences offer as a start, and the
// drawing and storing of the new sequences.

#include <cstdint>
#include <string>
#include <vector>

#include "sequence/SeqBuffer.h"

namespace korvi::sequence {

// The loaded data's kind and residue frequencies: A, C, G, U unless the type
// is "AA", then A R N D C Q E G H I L K M F P S T W Y V. Other letters are
// not counted; a buffer without a counted residue offers equal frequencies.
void RandomSeqStart(const SeqBuffer& buffer, bool& bIsNucSeq, std::vector<double>& dblFreq);

// Why the new sequences cannot join the loaded ones (amino acids to
// nucleotides or the reverse), or "".
std::string RandomSeqAppendProblem(const SeqBuffer& buffer, bool bIsNucSeq, bool bAddToExisting);

// Draws lNumSeq sequences from the frequencies (each of lSeqLen residues, or
// of the length of the loaded sequence of the same index), named "RndSeq"
// and their number in the buffer, and stores them after the loaded ones or
// in their place. The buffer takes the new sequences' type; it is aligned
// when all its sequences have one length.
void StoreRandomSeqs(SeqBuffer& buffer, std::int32_t lNumSeq, bool bSeqLenSameAsInput, std::int32_t lSeqLen,
                     bool bIsNucSeq, const std::vector<double>& dblFreq, bool bAddToExisting);

}  // namespace korvi::sequence
