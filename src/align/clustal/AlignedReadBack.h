#pragma once
// Names handed to the outside aligners in place of the sequence names, and the
// aligner's output taken back: checked against what was sent before anything
// of the caller's changes, so that a crashed, silent or misbehaving aligner
// can never leave a wrong sequence in the buffer.

#include <cstddef>
#include <string>
#include <vector>

#include "seqio/formats/SeqText.h"

namespace korvi::align {

// "S" + index for n sequences: bare (S0, S1, ..., S12) or padded with "0" to
// the digits of n (S00 .. S11 for 12), so that sorting them as text gives the
// input order.
std::vector<std::string> PlaceholderNames(std::size_t n, bool padded);

// The aligner's records matched to what was sent. `aligned[k]` is the
// alignment row of input sequence k, `order[j]` the input index of the j-th
// record of the output.
struct AlignedBack {
    std::vector<std::string> aligned;
    std::vector<std::size_t> order;
};

// The records must hold every placeholder exactly once (as a whole name), rows
// of one length, and each row the residues of its input sequence (gaps "-"
// aside, letters compared without case, with T and U alike and a stop "*"
// alike with the "?" the Clustal reader makes of it). Each row is
// rebuilt from the input's own residues in the output's gap pattern, so the
// letters stay the caller's (MAFFT writes lower case, some aligners T for U).
// False with the reason in `error` otherwise; `back` is then untouched.
bool TakeAlignmentBack(const seqio::SeqRecords& records, const std::vector<std::string>& placeholders,
                       const std::vector<std::string>& inputs, AlignedBack& back, std::string& error);

// The sequence without its "-".
std::string WithoutGaps(const std::string& sequence);

}  // namespace korvi::align
