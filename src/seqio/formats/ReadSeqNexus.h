#pragma once
// NEXUS data files: the first character matrix is read; sequences are
// written as one interleaved DATA block after a comment block that lists
// every sequence with its length and check value.

#include <string>
#include <string_view>
#include <vector>

#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

// Reads NTAX, NCHAR and INTERLEAVE from the commands before MATRIX and the
// names and sequences from the matrix: comments in square brackets vanish,
// quoted names lose their quotes and blanks, and ambiguity groups in braces
// become one character ({AG} R, {CT} Y, others ?). Every sequence must have
// NCHAR characters.
SeqRecords ReadPAUPStr(std::string_view sText, const std::string& sFile = {});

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
