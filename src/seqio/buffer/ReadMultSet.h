#pragma once
// Filling the multi-set record: several data sets from one FASTA, PHYLIP or
// NEXUS file, or one data set from each file of a batch. Every set must hold
// the same sequence names in the same order. The record is replaced only when
// every set was read; a refused file leaves it as it was, and the user has
// been told why (a malformed set raises the reader's error, naming the file).

#include <cstdint>
#include <string>
#include <vector>

#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/MultSetData.h"

namespace korvi::seqio {

// The read modes of a multi-set file.
enum class MultSetMode : std::int32_t { FASTA = 1, PHYLIP = 2, NEXUS = 3 };

// FASTA: the sets follow each other, their size asked of the user. PHYLIP:
// every set starts with its header line (the number of sequences and sites).
// NEXUS: every set is a "#NEXUS" block. True when the record was filled.
bool ReadMultSet(BufferWindow& window, const std::string& sFile, MultSetMode mode, MultSetData& record);

// One set per file, read in the input-format code (22 detects each file's
// format). True when the record was filled.
bool ReadBatchFiles(BufferWindow& window, const std::vector<std::string>& files, std::int16_t iInFmt,
                    MultSetData& record);

}  // namespace korvi::seqio
