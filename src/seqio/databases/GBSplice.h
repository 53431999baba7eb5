#pragma once
// The splicers: cut the pieces of one feature out of a LOCUS sequence (the
// whole spliced feature, every exon, exons by position, introns, one range,
// flanks and splice-junction windows), reverse-complement what lies on the
// minus strand and append each piece with its name to a sequence buffer.
//
// Positions are 1-based and inclusive; position p is bytSeq[p - 1]. A piece
// that reaches outside the sequence is not cut: the splicer adds a line to
// sMsg and goes on. Minus-strand pieces come out as upper-case RNA letters,
// plus-strand pieces keep the letters of the file (unless said otherwise).

#include <cstdint>
#include <string>
#include <string_view>

#include "seqio/databases/GBLocation.h"
#include "seqio/databases/GBScanners.h"
#include "sequence/SeqBuffer.h"

namespace korvi::seqio {

using sequence::SeqBuffer;

// The piece in upper case with U for T: the letters of a minus-strand piece.
std::string UpperRNA(std::string piece);

// All segments joined in written order (reverse-complemented as a whole on
// the minus strand); named sID, or sID|[C]first_last. Overlapping segments
// are copied whole (the frameshift reading) with a note in sMsg; a location
// that crosses the origin of a circular molecule gets a note of its own.
void SpliceFeature(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tOut, bool bIncludeLocationID,
                   std::string& sMsg);
// Each segment on its own, in written order; with bCompleteOnly the segments
// at partial ends (and one-segment partial features) are left out.
void SpliceCDSExons(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tOut, bool bCompleteOnly,
                    bool bIncludeLocationID, std::string& sMsg);
// First and last exon in transcript terms (upper case with U), the middle
// exons in written order, or a one-segment feature into tSingle.
void SpliceExonsByPosition(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tFirst, SeqBuffer& tMiddle,
                           SeqBuffer& tLast, SeqBuffer& tSingle, bool bIncludeLocationID, std::string& sMsg);
// Segments 1 .. n - 2.
void SpliceMiddleExons(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tOut, bool bIncludeLocationID,
                       std::string& sMsg);
void SpliceRange(const GBRange& r, std::string_view bytSeq, SeqBuffer& tOut, bool bIncludeLocationID,
                 std::string& sMsg);
// The bases between consecutive segments, each intron of at least 2 bases.
void SpliceIntrons(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tOut, bool bIncludeLocationID,
                   std::string& sMsg);

// NumNuc bases before the 5' end (dropped when they do not fit whole).
void SpliceUpstream(const GBFeatureEnd& e, std::string_view bytSeq, SeqBuffer& tOut, std::int64_t NumNuc,
                    bool bIncludeLocationID);
// Up to NumNuc bases after the 3' end (cut at the sequence end).
void SpliceDownstream(const GBFeatureEnd& e, std::string_view bytSeq, SeqBuffer& tOut, std::int64_t NumNuc,
                      bool bIncludeLocationID);
// Per intron of at least NumNuc2 bases between exons of at least NumNuc
// bases: the 5' splice site (NumNuc exon then NumNuc2 intron bases, in
// transcript terms) into t5Sites and the 3' site (NumNuc2 intron then NumNuc
// exon bases) into t3Sites. Windows outside the sequence are left out.
void SpliceExonIntronJunctions(const GBFeature& f, std::string_view bytSeq, SeqBuffer& t5Sites, SeqBuffer& t3Sites,
                               std::int64_t NumNuc, std::int64_t NumNuc2, bool bIncludeLocationID);
// Per pair of consecutive exons: NumNuc bases from the end of the upstream
// exon and NumNuc2 from the start of the downstream exon (transcript terms).
void SpliceExonExonJunctions(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tOut, std::int64_t NumNuc,
                             std::int64_t NumNuc2, bool bIncludeLocationID);

// Appends one sequence and its name.
void AppendSeq(SeqBuffer& tOut, std::string seq, std::string name);

}  // namespace korvi::seqio
