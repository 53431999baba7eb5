#pragma once
// The buffer view: a ruler, one line per sequence and a conservation line,
// cut to the display limits of the Options dialog; the name-and-length
// table; and the summary of a buffer record.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "sequence/SeqBuffer.h"

namespace korvi::seqio {

// The text of the view of sequences 0 .. n-1: at most m sequences of at most
// x characters, the notes about what was left out, then the view and CR LF
// and sNote. With n = 0, "No sequence in memory.". bIsRNA shows U as T.
std::string SeqBufferViewText(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                              std::int32_t n, bool bAligned, bool bIsRNA, std::int32_t m, std::int32_t x,
                              const std::string& sNote, ProgressSink& progress);

class BufferWindow;
// Puts the view into the window's display.
void ShowSeqBuffer(BufferWindow& window, const std::vector<std::string>& sSeq,
                   const std::vector<std::string>& sSeqName, std::int32_t n, bool bAligned, bool bIsRNA,
                   std::int32_t m, std::int32_t x, const std::string& sNote);
// The same for the buffer with the display limits of the settings.
void ShowSeqBuffer(BufferWindow& window, const sequence::SeqBuffer& buffer, const std::string& sNote = {});

// "SeqName" and "SeqLen" over one line per sequence; "No sequence in memory."
// for none.
std::string SeqNameLenTableText(const std::vector<std::string>& names, const std::vector<std::int32_t>& lengths,
                                std::int32_t n);

// Date and time, the number of sequences, the type and the alignment.
std::string DataSummaryText(const sequence::SeqBuffer& buffer, std::time_t now = std::time(nullptr));

}  // namespace korvi::seqio
