#pragma once
// Protein-coding nucleotide sequences aligned codon by codon under the aligned
// proteins of the buffer: the checks on the buffer, and the alignment itself
// done on copies, so that a refusal or an error leaves the buffer as it was.

#include <array>
#include <optional>
#include <string>

#include "foundation/Host.h"
#include "sequence/SeqBuffer.h"

namespace korvi::align {

struct Cod2AARefusal {
    std::string text;
    MsgIcon icon = MsgIcon::Critical;
};

// What stops the command before a file is asked for: fewer than two
// sequences, a type other than "AA", unaligned proteins, two equal names, a
// stop codon before the last column, an unresolved residue.
std::optional<Cod2AARefusal> Cod2AABufferRefusal(const sequence::SeqBuffer& protein);

// The explanation asked before the nucleotide file is chosen.
std::string Cod2AAExplanation();

// The buffer that results, or why there is none. The nucleotide record as
// read from `file` (post-processed: type chosen, T as U). Nucleotides that
// cannot be placed under their protein raise the placement's error; nothing
// has changed then either.
struct Cod2AAResult {
    std::optional<Cod2AARefusal> refusal;
    sequence::SeqBuffer buffer;  // the codon alignment, in the nucleotide file's order
    std::string notes;           // the placement's notes on reading frames
};
Cod2AAResult AlignNucToAlignedAA(const sequence::SeqBuffer& protein, sequence::SeqBuffer nucleotides,
                                 const std::string& file, const std::array<char, 64>& AAByCodon);

// The display text after a successful run with notes: the view, then the
// notes at the end.
std::string WithCod2AANotes(const std::string& view, const std::string& notes);

}  // namespace korvi::align
