#pragma once
// Entry points of the commands built directly on the sequence utilities: the
// site-specific nucleotide frequencies of the buffer and the isoelectric
// points of chosen proteins. Each returns true with its report in sOut, or
// false, leaving sOut as it was, when there is nothing to do.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "sequence/SeqBuffer.h"

namespace korvi::sequence {

// Per alignment column for aligned data; for unaligned data, after the user
// agrees, by distance from the 3' end. An empty buffer gets a message.
bool RunSiteNucFreq(const SeqBuffer& buffer, std::string& sOut, ProgressSink& progress);

// The detailed report of one chosen protein, or the table of several (those at
// least minLength long). Indices are 0-based buffer indices; none chosen, or
// one outside the buffer, gets a message.
bool RunProteinIE(const SeqBuffer& buffer, const std::vector<std::int32_t>& chosen, std::int32_t minLength,
                  std::string& sOut, ProgressSink& progress);

}  // namespace korvi::sequence
