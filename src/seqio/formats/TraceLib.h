#pragma once
// Sequencer trace files of every format the trace library io_lib reads
// (SCF, ZTR, ABI, ALF, EXP, plain and more): the base calls, their peak
// positions and the four signal channels, however many bases the file holds.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "seqio/formats/SeqText.h"

namespace korvi::seqio {

// What one trace file holds.
struct TraceReading {
    int format = 0;            // the library's format code
    std::string formatName;    // "SCF", "ZTR", ...
    std::string info;          // the file's comments
    // Unknown bases as N (the library hands them over as "-", which the
    // sequence buffer would take for gaps).
    std::string bases;
    std::vector<std::int32_t> peaks;                   // one per base
    std::array<std::vector<std::int32_t>, 4> traces;  // A, C, G, T, as stored
    std::int32_t baseline = 0;                         // the stored value of signal 0
};

// Reads the file; false when the library cannot read it.
bool ReadTraceReading(const std::string& path, TraceReading& reading);

// The base calls of one trace file, its name (the file name without folder
// and extension), their number, and a short report (path, format, comments).
// A file the library cannot read is refused (error 1 from
// "ReadOneTraceFile"); the outputs then keep what they held.
void ReadOneTraceFile(const std::string& path, std::string& report, std::string& sequence, std::string& name,
                      std::int32_t& length);

// True when the bytes begin like a trace file the library reads: ABIF (also
// after a 128-byte preamble), SCF or ZTR.
bool LooksLikeTraceFile(std::string_view head);

// The base calls of one trace file as the one record of a sequence file
// (for the open road); a file the library cannot read raises the error of
// ReadOneTraceFile.
SeqRecords ReadTraceRecords(const std::string& path);

}  // namespace korvi::seqio
