#pragma once
// Reading a sequence file into name and sequence arrays by its input-format
// code, and writing such arrays in an output-format code: the one place that
// knows which reader and which writer serve which code.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Host.h"

namespace korvi::seqio {

// Reads the file in input format iInFmt. True when at least one sequence was
// read and the first is not empty; only then are the arrays, the count and
// the length replaced (names trimmed of blanks). A false result leaves them
// as they were. Formats without a reader in this build say so in a message;
// a malformed file raises the reader's error.
bool ReadSeqFile(const std::string& sFile, std::int16_t iInFmt, std::vector<std::string>& sSeq,
                 std::vector<std::string>& sSeqName, std::int32_t& lNumSeq, std::int32_t& lSeqLen,
                 ProgressSink& oProgress);

// Writes sequences 0 .. lNumSeq - 1 in output format iOutFmt. True when the
// file was written; false when the format has no writer here or the write
// failed (its error was shown and the user gave up).
bool WriteSeqFileByFormat(const std::string& sFile, std::int16_t iOutFmt, const std::vector<std::string>& sSeq,
                          const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, bool bIsRNA,
                          const std::string& sSeqType, std::int32_t lSeqLen, bool bIsAA);

// Formats 1, 2, 3, 5 and 6 (MEGA, PHYLIP, NEXUS, PAML, GCG MSF) hold
// alignments only.
bool OutFmtNeedsAlignment(std::int16_t iOutFmt);
// The refusal of such a format for unaligned sequences.
std::string UnalignedRefusal(std::int16_t iOutFmt);

}  // namespace korvi::seqio
