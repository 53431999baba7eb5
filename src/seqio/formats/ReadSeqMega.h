#pragma once
// MEGA sequence files, read in both layouts (sequential: "#name" lines
// followed by the sequence; interleaved: blocks of "#name piece" lines) and
// written sequentially.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

// Everything before the first data line is the header; "!...;" commands and
// "[...]" comments vanish wherever they stand (a command alone on its line vanishes
// with its line). lSeqLen is the length of sequence 0.
SeqRecords ReadMEGA(std::string_view sText, const std::string& sFile = {});

// The title typed by the user ("" on Cancel).
std::string AskMEGATitle();
// The sequential MEGA text, its header dated `now` in the long date form.
std::string MEGAText(const std::string& title, std::time_t now, const std::vector<std::string>& sSeq,
                     const std::vector<std::string>& sSeqName, long lNumSeq, long lSeqLen);
// Writes the text, dated now. The title is asked before (AskMEGATitle), so
// that writing again after a failure does not ask it again.
void WriteMEGA(const std::string& sFile, const std::string& title, const std::vector<std::string>& sSeq,
               const std::vector<std::string>& sSeqName, long lNumSeq, long lSeqLen);

}  // namespace korvi::seqio
