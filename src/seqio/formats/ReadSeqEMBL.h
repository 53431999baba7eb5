#pragma once
// EMBL-style output: one entry per sequence with its identification,
// description (length and check value) and sequence header lines, the
// sequence in groups of ten and the closing "//".

#include <string>
#include <vector>

namespace korvi::seqio {

// The entries of sequences 0 .. lNumSeq - 1, each stating and writing its
// own length; the text ends with the last "//" (the file adds its break).
std::string EMBLText(const std::vector<std::string>& vSeq, const std::vector<std::string>& vSeqName, long lNumSeq);
void WriteEMBL(const std::string& sFile, const std::vector<std::string>& vSeq,
               const std::vector<std::string>& vSeqName, long lNumSeq);

}  // namespace korvi::seqio
