#pragma once
// Runs the BLAST+ programs (Debian package ncbi-blast+: makeblastdb,
// blastdbcmd, blastn, blastp on the PATH) as child processes with argument
// lists and a working folder of their own; the program's own folder never
// changes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/DOSOutput.h"

namespace korvi::align {

// Runs one BLAST+ program in the folder. "" when it ran to exit status 0;
// otherwise why not: the runner's reason (a missing program names the Debian
// package) or the exit status followed by the last of what BLAST+ printed.
// With `output`, everything the program printed.
std::string RunBlastPlus(const std::vector<std::string>& arguments, const std::string& folder,
                         std::string* output = nullptr);

// RunBlastPlus, telling the user on failure: the step, the reason and
// "Will quit now.". False after a failure.
bool RunBlastProgram(const std::vector<std::string>& arguments, const std::string& folder, const std::string& step);

// The hit table every search writes: comma-separated rows of the 12 standard
// fields, with comment lines that count the hits of each query and the
// queries processed, so that an output cut short anywhere can be told from a
// whole one.
inline constexpr std::string_view kBlastHitFormat = "7 delim=,";
inline constexpr OutputRow kBlastHitRow{"BLAST+", "a hit of the hit table", 12};
inline constexpr std::size_t kBlastHitFields = kBlastHitRow.fields;

// The hit rows of a search's output (kBlastHitFormat, the file `file`), read
// whole: every query's block ("# Query:") holds as many rows as its "# N hits
// found" line says, every row holds two identifiers and ten numbers (eight of
// them counts), and the output ends with the line of the queries processed,
// which counts them all. Anything else is the error of RaiseUnreadableOutput
// naming BLAST+ and the file. The rows point into `text`.
std::vector<std::vector<std::string_view>> BlastHitRows(std::string_view text, const std::string& file);

}  // namespace korvi::align
