#pragma once
// Names handed to the outside aligners in place of the sequence names, and the
// aligner's output taken back: checked against what was sent before anything
// of the caller's changes, so that a crashed, silent or misbehaving aligner
// can never leave a wrong sequence in the buffer.

#include <cstddef>
#include <optional>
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

// The sequences as every aligner is handed them: upper case, gaps kept, and
// every letter outside the aligners' common alphabet, the unresolved "?" and
// a stop "*" as N (nucleotides) or X (amino acids). clustalw drops such
// positions and MAFFT refuses them; one for one they keep each row as long as
// its input. Nothing, with the reason in `error`, when a sequence holds any
// other character (a digit of binary data, a dot): no aligner takes it for a
// residue.
std::optional<std::vector<std::string>> AlignerInputs(const std::vector<std::string>& sequences, bool aminoAcids,
                                                      std::string& error);

// The records must hold every placeholder exactly once (as a whole name), rows
// of one length, and each row the residues its input was sent as
// (AlignerInputs; gaps "-" aside, letters compared without case, with T and U
// alike). Each row is rebuilt from the input's own residues in the output's
// gap pattern, so the letters stay the caller's ("?", U, case: MAFFT writes
// lower case, some aligners T for U). False with the reason in `error`
// otherwise; `back` is then untouched.
bool TakeAlignmentBack(const seqio::SeqRecords& records, const std::vector<std::string>& placeholders,
                       const std::vector<std::string>& inputs, bool aminoAcids, AlignedBack& back,
                       std::string& error);

// Nothing when the aligner left a non-empty output file; otherwise "<program>
// wrote no alignment." and, when it printed anything, its last words.
std::string NoAlignmentProblem(const std::string& outputFile, const std::string& program,
                               const std::string& printed);

// The sequence without its "-".
std::string WithoutGaps(const std::string& sequence);

}  // namespace korvi::align
