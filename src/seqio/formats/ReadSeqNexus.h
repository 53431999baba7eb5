#pragma once
// NEXUS data files: the first character matrix is read; sequences are
// written as one interleaved DATA block after a comment block that lists
// every sequence with its length and check value.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/NexusText.h"
#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

// Reads NTAX, NCHAR and INTERLEAVE from the commands before the first MATRIX
// command of a DATA or CHARACTERS block (NTAX may come from a TAXA block) and
// the names and sequences from that matrix. Commands and words are read by
// NEXUS's own rules (foundation/NexusText.h): a title, a block's name or a
// comment that holds a keyword sets nothing. Comments in square brackets
// vanish, quoted names lose their quotes and blanks ('' is one quote), and
// ambiguity groups in braces become one character ({AG} R, {CT} Y, others
// ?). Every sequence must have NCHAR characters.
SeqRecords ReadPAUPStr(std::string_view sText, const std::string& sFile = {});

// Refuses a NEXUS file at a quote or comment that is never closed, naming
// its line.
[[noreturn]] void FailNexusFault(const std::string& source, const std::string& file, std::string_view text,
                                 const NexusWord& fault);

// The NEXUS text. Names are quoted where NEXUS needs it and cut to NameWidth
// when longer (made unique; `changes` lists the names changed); the datatype
// is Protein for the type "AA", RNA for "NonProtein" without the nucleotide
// flag, otherwise DNA (U written as T). Gaps are "-" and missing data "?".
std::string NEXUSText(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                      long lNumSeq, long lSeqLen, int NameWidth, bool bIsNuc, const std::string& sSeqType,
                      std::string& changes);
void WriteNEXUS(const std::string& sFile, const std::vector<std::string>& sSeq,
                const std::vector<std::string>& sSeqName, long lNumSeq, long lSeqLen, int NameWidth, bool bIsNuc,
                const std::string& sSeqType);

}  // namespace korvi::seqio
