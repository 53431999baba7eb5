#pragma once
// The LOCUS index of a GenBank file: the byte offset of every LOCUS line and
// which feature keys occur in the file, built in one pass over files of any
// size, chunk by chunk.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/FileIdentity.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::seqio {

// The padded feature keys as they stand in the key column of a feature line.
inline constexpr std::string_view kKeyCDS = "     CDS  ";
inline constexpr std::string_view kKeyrRNA = "     rRNA  ";
inline constexpr std::string_view kKeyExon = "     exon  ";
inline constexpr std::string_view kKeyIntron = "     intron  ";
inline constexpr std::string_view kKeymRNA = "     mRNA  ";
inline constexpr std::string_view kKeytRNA = "     tRNA  ";
inline constexpr std::string_view kKeyLocus = "LOCUS  ";

struct GBIndex {
    std::string sFileName;
    // The file indexed, known as it was then: the offsets hold for it alone.
    FileIdentity identity;
    std::int64_t lFileLen = 0;
    std::int64_t lNumLocus = 0;
    std::vector<std::int64_t> lLocusPos;  // offset of the "L" of each LOCUS line, ascending
    bool bHasCDS = false;
    bool bHasrRNA = false;
    bool bHasExonInFeature = false;
    bool bHasIntronInFeature = false;
    bool bHasmRNA = false;
    bool bHastRNA = false;
    bool operator==(const GBIndex&) const = default;
};

// The bytes read at a time: a fortieth of the free memory, at most 1 MB (and
// 1 MB when the free memory is unknown, 0).
std::int64_t GenBankChunkSize(std::int64_t freeMemory);

// Builds the index. Only "LOCUS  " and keys at the start of a line count,
// wherever the chunk borders fall; a UTF-8 byte-order mark is passed over.
// lFirstSeqLen and bFirstCircular describe the first LOCUS line. False after
// a message when the file is UTF-16 or UTF-32 text (named: the offsets are
// the file's own, so it is not read decoded), does not end with "//" or
// holds no LOCUS line. A failed read raises the platform's error naming the
// file; a file that changes while it is read is refused. chunkSize 0 takes
// GenBankChunkSize of the free memory. The progress runs over the chunks; a
// Stop leaves with the cancel error.
bool IndexGenBankFile(const std::string& sFile, GBIndex& tIndex, ProgressSink& oProgressBar,
                      std::int64_t& lFirstSeqLen, bool& bFirstCircular, std::int64_t chunkSize = 0);

// LOCUS i runs from lLocusPos[i] to the next offset - 1 (the file's end for
// the last).
std::int64_t LocusEnd(const GBIndex& tIndex, std::int64_t i);

// Refuses, naming the file and `source`, an index whose file the path no
// longer names as it was indexed (rewritten, replaced or gone): its offsets
// would cut records anywhere.
void RequireIndexedFile(const GBIndex& tIndex, const std::string& source);

}  // namespace korvi::seqio
