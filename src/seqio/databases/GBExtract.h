#pragma once
// The extraction drivers: walk the LOCUS records of an indexed GenBank file
// in index order, read each one, scan the features of one key, cut the pieces
// with a splicer and append them, named, to sequence buffers. One driver per
// kind of piece; ExtractByChoice picks the driver for an extraction code.
//
// Every driver moves the progress over the records and polls the Stop after
// each one: a stopped run returns Cancelled and keeps what it had extracted.

#include <cstdint>
#include <string>
#include <string_view>

#include "seqio/databases/GBChoice.h"
#include "seqio/databases/GBIndex.h"
#include "seqio/databases/GBScanners.h"
#include "sequence/SeqBuffer.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::seqio {

using sequence::SeqBuffer;

enum class GBExtractEnd { Done, Cancelled };

struct GBExtractOptions {
    bool bCompleteOnly = false;
    bool bIncludeLocationID = false;
    std::int32_t IncludeLOCUS1SpName2 = 0;
    IDSource Gene0Product1ProteinID2LocusTag3Note4Any5 = IDSource::Any;
    std::int64_t NumNuc = 0;
    std::int64_t NumNuc2 = 0;
    std::int64_t lMinLen = 1;
};

// Each LOCUS sequence whole, upper case with U for T (IUPAC codes kept,
// anything else "?"), named by the LOCUS (and "_" species with prefix 2).
GBExtractEnd ExtractWholeSeqs(const GBIndex& tIndex, SeqBuffer& tOut, std::int32_t IncludeLOCUS1SpName2,
                              ProgressSink& oProgressBar);
// One spliced sequence per feature of the key; splicer notes go to sMessages.
GBExtractEnd ExtractFeatureSeqs(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                const GBExtractOptions& options, std::string& sMessages, ProgressSink& oProgressBar);
GBExtractEnd ExtractCDSExons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                             const GBExtractOptions& options, std::string& sMessages, ProgressSink& oProgressBar);
GBExtractEnd ExtractExonIntronJunctions(const GBIndex& tIndex, SeqBuffer& t5Sites, SeqBuffer& t3Sites,
                                        std::string_view bytKey, const GBExtractOptions& options,
                                        ProgressSink& oProgressBar);
GBExtractEnd ExtractExonExonJunctions(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                      const GBExtractOptions& options, ProgressSink& oProgressBar);
GBExtractEnd ExtractCDSIntrons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                               const GBExtractOptions& options, std::string& sMessages, ProgressSink& oProgressBar);
// Complete features only: first, middle and last exons, and one-segment
// features into tSingle (no name prefix there).
GBExtractEnd ExtractExonsByPosition(const GBIndex& tIndex, SeqBuffer& tFirst, SeqBuffer& tMiddle, SeqBuffer& tLast,
                                    SeqBuffer& tSingle, std::string_view bytKey, const GBExtractOptions& options,
                                    std::string& sMessages, ProgressSink& oProgressBar);
GBExtractEnd ExtractMiddleExons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                const GBExtractOptions& options, std::string& sMessages, ProgressSink& oProgressBar);
GBExtractEnd ExtractFirstExons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                               const GBExtractOptions& options, std::string& sMessages, ProgressSink& oProgressBar);
GBExtractEnd ExtractLastExons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                              const GBExtractOptions& options, std::string& sMessages, ProgressSink& oProgressBar);
// Features keyed exon or intron.
GBExtractEnd ExtractFeatureExonsIntrons(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                        const GBExtractOptions& options, std::string& sMessages,
                                        ProgressSink& oProgressBar);
GBExtractEnd ExtractUpstreamOfCDS(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                  const GBExtractOptions& options, ProgressSink& oProgressBar);
GBExtractEnd ExtractDownstreamOfCDS(const GBIndex& tIndex, SeqBuffer& tOut, std::string_view bytKey,
                                    const GBExtractOptions& options, ProgressSink& oProgressBar);
// The stretches before, between and after the features of the key (spans
// sorted and merged first), of at least lMinLen bases, named
// LOCUS_first_last.
GBExtractEnd ExtractIntergenicSeqs(const GBIndex& tIndex, std::int64_t lMinLen, SeqBuffer& tOut,
                                   std::string_view bytKey, ProgressSink& oProgressBar);

// The buffers of one run: the main output, the 3' splice sites (code 12),
// and the middle, last and single exons (code 10; the first go to tOut).
struct GBOutputs {
    SeqBuffer tOut;
    SeqBuffer t3Sites;
    SeqBuffer tMiddle;
    SeqBuffer tLast;
    SeqBuffer tSingle;
};

// The driver of an extraction code (0 to 34; "Between" with lMinLen).
GBExtractEnd ExtractByChoice(const GBIndex& tIndex, const GBChoice& choice, std::int64_t lMinLen, GBOutputs& out,
                             std::string& sMessages, ProgressSink& oProgressBar);

}  // namespace korvi::seqio
