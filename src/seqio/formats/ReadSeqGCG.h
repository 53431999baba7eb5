#pragma once
// Clustal alignments, GCG single-sequence files and GCG multiple-sequence
// (MSF) files are read; alignments are written as MSF.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

// Clustal: the title line is skipped; blocks of "name sequence" lines end at
// empty or conservation lines. Digits (residue counts) and blanks go, "*"
// becomes "?".
SeqRecords ReadClustal(std::string_view sText, const std::string& sFile = {});

// GCG single sequence: the name is the first word of the header line
// "name  Length: n ... .." (or, without "Length:" there, of the first line
// that is not the "!!" format line); the sequence follows the ".." line,
// position numbers dropped, upper-cased.
SeqRecords ReadGCGSingle(std::string_view sText, const std::string& sFile = {});

// MSF: everything through the "//" line is header; then blocks of "name
// pieces" lines separated by empty and ruler lines.
SeqRecords ReadMSF(std::string_view sText, const std::string& sFile = {});

// The GCG check value of a sequence: the sum of (position mod 57 + 1) times
// the upper-cased character code, modulo 10000.
int GCGCheckSum(std::string_view sequence);

// The MSF text, dated `now`: the "PileUp" line, the header line with the
// length, type (P for "AA", else N), date, time, check value and "..", the
// "Name:" lines with GCG check values, "//" and the blocks of 50 in groups
// of 10. Blanks in names become "_" (`changes` lists the names changed).
std::string MSFText(std::time_t now, const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                    long lNumSeq, long lSeqLen, const std::string& sSeqType, long lNameWidth, std::string& changes);
void WriteMSF(const std::string& sFile, const std::vector<std::string>& sSeq,
              const std::vector<std::string>& sSeqName, long lNumSeq, long lSeqLen, const std::string& sSeqType,
              long lNameWidth);

}  // namespace korvi::seqio
