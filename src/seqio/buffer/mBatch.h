#pragma once
// Writing many sequence files in one go: a list of files converted into
// another format, and the data sets of the multi-set record exported into
// one file, into a chosen number of files, or one file per set.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "seqio/buffer/MultSetData.h"

namespace korvi::seqio {

// The output list of the batch-conversion window, in its order.
const std::vector<std::string>& BatchOutputList();
// The writer code of an entry of that list, or -1 for the formats nothing
// here writes (their entries cannot be chosen).
std::int16_t BatchListWriterCode(int position);

// Reads every file (in input code iInFmt; 22 detects each file's format) and
// writes it into outDir as its name with the extension outExt, in writer code
// iOutFmt; PHYLIP names get a field of NameLen characters. True when every
// file was converted; otherwise `failures` is "Cannot convert the following
// files:" and one line "i. path" per file that was not (i from 0).
bool BatchConvertFiles(const std::vector<std::string>& files, std::int16_t iInFmt, std::int16_t iOutFmt,
                       const std::string& outDir, std::string& failures, const std::string& outExt, bool bIsNuc,
                       const std::string& Seqtype, std::int32_t NameLen, ProgressSink& progress);

// The export formats, in the order of the job chooser's list.
enum class ExportFmt : std::int16_t { FASTA = 0, MEGA = 1, PHYLIP = 2, NEXUS = 3, PAML = 4 };
// ".fas", ".meg", ".phy", ".paup", ".pml".
std::string ExportExtension(ExportFmt format);

// Which sets go into which file when S sets are spread over F files: the
// number of sets of each file, as even as the numbers allow (earlier files
// take the one more), in set order; one file per set when F >= S.
std::vector<std::int32_t> ExportSplit(std::int32_t S, std::int32_t F);

// Writes the sets of the record. With F = 1 every set goes into the file at
// `path`; otherwise file j (from 1) is the path without its extension, "_j"
// and the format's extension. Nucleotide letters are written with T. A file
// that cannot be written has its error box, whose Retry writes it again
// without asking anything anew. True when every file was written; `message`
// says what was (and which file was given up).
bool ExportMultiSets(const MultSetData& record, ExportFmt format, std::int32_t F, const std::string& path,
                     std::string& message, ProgressSink& progress);

}  // namespace korvi::seqio
