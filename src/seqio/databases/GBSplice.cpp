/*
 * Turns feature coordinates into named strings appended to a SeqBuffer. A splicer derives 1-based
 * inclusive bounds, tests them with Inside, copies the bases, lets Strand flip them for a
 * minus-strand feature and stores the result through AppendSeq. Segments are walked in stored
 * order, so on the minus strand index 0 is the transcript's last exon; code that distinguishes 5'
 * from 3' therefore swaps buffers, lengths or directions on bComplement. Nothing is kept between
 * calls: results and notes are added to what the caller's buffers and sMsg already hold.
 */
#include "seqio/databases/GBSplice.h"

#include <algorithm>

#include "sequence/ReverseComplement.h"

namespace korvi::seqio {

namespace {

// Also refuses reversed or empty ranges (a > b), which keeps the unsigned casts in Piece from
// wrapping.
bool Inside(std::int64_t a, std::int64_t b, std::string_view seq) {
    return a >= 1 && a <= b && b <= static_cast<std::int64_t>(seq.size());
}

// Needs bounds that passed Inside: 3..5 becomes substr(2, 3), but position 0 would wrap to a huge
// offset and make substr throw.
std::string Piece(std::string_view seq, std::int64_t a, std::int64_t b) {
    return std::string(seq.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1)));
}

std::string Strand(std::string piece, bool bComplement) {
    if (bComplement) sequence::ReverseComplementInPlace(piece);
    return piece;
}

// The position is whatever the caller picks, a segment start or the base before a window: ID AB121
// at 200 on the minus strand gives AB121|C200.
std::string Name(const std::string& sID, bool bComplement, bool bIncludeLocationID, std::int64_t position) {
    if (!bIncludeLocationID) return sID;
    return sID + "|" + (bComplement ? "C" : "") + std::to_string(position);
}

void NoteOutside(std::string& sMsg, const std::string& sID, std::int64_t a, std::int64_t b, std::string_view seq) {
    sMsg += "Gene " + sID + ": " + std::to_string(a) + ".." + std::to_string(b) +
            " lies outside the sequence of " + std::to_string(seq.size()) + " bases; skipped.\r\n";
}

// Cuts one segment when it lies inside the sequence.
bool CutSegment(const GBFeature& f, std::int32_t u, std::string_view seq, std::string& piece, std::string& sMsg) {
    // A segment outside the sequence costs only itself: the note is written, piece stays untouched
    // and the caller can go on with the next segment.
    if (!Inside(f.lStart[u], f.lEnd[u], seq)) {
        NoteOutside(sMsg, f.sID, f.lStart[u], f.lEnd[u], seq);
        return false;
    }
    piece = Strand(Piece(seq, f.lStart[u], f.lEnd[u]), f.bComplement);
    return true;
}

void AppendSegment(const GBFeature& f, std::int32_t u, std::string_view seq, SeqBuffer& out, bool bUpperRNA,
                   bool bIncludeLocationID, std::string& sMsg) {
    std::string piece;
    if (!CutSegment(f, u, seq, piece, sMsg)) return;
    // Minus-strand pieces are already upper-case RNA after Strand, so bUpperRNA makes a difference
    // only for plus-strand ones.
    AppendSeq(out, bUpperRNA ? UpperRNA(std::move(piece)) : std::move(piece),
              Name(f.sID, f.bComplement, bIncludeLocationID, f.lStart[u]));
}

// A window a..b (with a second window c..d joined after it when c <= d).
bool AppendWindow(SeqBuffer& out, std::string_view seq, bool bComplement, std::string name, std::int64_t a,
                  std::int64_t b, std::int64_t c = 1, std::int64_t d = 0) {
    // All or nothing: if either window fails, nothing is appended and no message is written. The
    // defaults c = 1, d = 0 form an empty range that stands for no second window.
    if (!Inside(a, b, seq) || (c <= d && !Inside(c, d, seq))) return false;
    std::string window = Piece(seq, a, b);
    if (c <= d) window += Piece(seq, c, d);
    // The two windows are joined before the flip, so on the minus strand the complement of c..d
    // comes out ahead of that of a..b, as the transcript reads.
    AppendSeq(out, Strand(std::move(window), bComplement), std::move(name));
    return true;
}

std::int64_t SegLen(const GBFeature& f, std::int32_t u) { return f.lEnd[u] - f.lStart[u] + 1; }

}  // namespace

std::string UpperRNA(std::string piece) {
    for (char& c : piece) {
        // Case is raised first so that a lower-case t also reaches the T test and becomes U.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c == 'T') c = 'U';
    }
    return piece;
}

// The two lists run in parallel and lNumSeq counts their entries, so all three must change
// together.
void AppendSeq(SeqBuffer& tOut, std::string seq, std::string name) {
    tOut.sSeq.push_back(std::move(seq));
    tOut.sSeqName.push_back(std::move(name));
    ++tOut.lNumSeq;
}

void SpliceFeature(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tOut, bool bIncludeLocationID,
                   std::string& sMsg) {
    // Every segment is checked before anything is copied, because a spliced sequence with a
    // missing exon would be misleading; one segment outside drops the whole feature. The summed
    // length sizes the buffer.
    std::int64_t total = 0;
    for (std::int32_t u = 0; u < f.iNumSeg; ++u) {
        if (!Inside(f.lStart[u], f.lEnd[u], bytSeq)) {
            NoteOutside(sMsg, f.sID, f.lStart[u], f.lEnd[u], bytSeq);
            return;
        }
        total += SegLen(f, u);
    }
    bool crossesOrigin = false;
    bool overlaps = false;
    for (std::int32_t u = 1; u < f.iNumSeg; ++u) {
        // Compares neighbours in written order. For 900..1000 then 1..50, 50 < 900 means the
        // origin was crossed; the else matters, since 1 <= 1000 would otherwise count as an
        // overlap too. For 100..200 then 200..300, the shared base 200 is an overlap.
        if (f.lEnd[u] < f.lStart[u - 1]) crossesOrigin = true;
        else if (f.lStart[u] <= f.lEnd[u - 1]) overlaps = true;
    }
    if (crossesOrigin) sMsg += "Gene " + f.sID + ": the location crosses the origin of a circular sequence.\r\n";
    if (overlaps) sMsg += "Gene " + f.sID + ": overlapping exons. Programmed frameshifting?\r\n";
    std::string joined;
    joined.reserve(static_cast<std::size_t>(total));
    for (std::int32_t u = 0; u < f.iNumSeg; ++u)
        joined.append(bytSeq.substr(static_cast<std::size_t>(f.lStart[u] - 1), static_cast<std::size_t>(SegLen(f, u))));
    std::string name = f.sID;
    if (bIncludeLocationID)
        name += "|" + std::string(f.bComplement ? "C" : "") + std::to_string(f.lStart[0]) + "_" +
                std::to_string(f.lEnd[f.iNumSeg - 1]);
    // Flipping the joined string once reverses the exon order along with the bases: segments A, B
    // become the complement of B followed by that of A.
    AppendSeq(tOut, Strand(std::move(joined), f.bComplement), std::move(name));
}

void SpliceCDSExons(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tOut, bool bCompleteOnly,
                    bool bIncludeLocationID, std::string& sMsg) {
    std::int32_t first = 0;
    std::int32_t last = f.iNumSeg - 1;
    if (bCompleteOnly) {
        if (f.iNumSeg == 1 && (f.bStartPartial || f.bEndPartial)) return;
        if (f.iNumSeg > 1) {
            // The partial flags refer to the written ends, whatever the strand. With two segments
            // and both ends partial, first = 1 and last = 0, so the loop does not run.
            if (f.bStartPartial) first = 1;
            if (f.bEndPartial) last = f.iNumSeg - 2;
        }
    }
    for (std::int32_t u = first; u <= last; ++u) AppendSegment(f, u, bytSeq, tOut, false, bIncludeLocationID, sMsg);
}

void SpliceExonsByPosition(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tFirst, SeqBuffer& tMiddle,
                           SeqBuffer& tLast, SeqBuffer& tSingle, bool bIncludeLocationID, std::string& sMsg) {
    if (f.iNumSeg == 1) {
        AppendSegment(f, 0, bytSeq, tSingle, true, bIncludeLocationID, sMsg);
        return;
    }
    const std::int32_t last = f.iNumSeg - 1;
    // Segment 0 has the lowest place in written order, which is the transcript's end on the minus
    // strand, hence the swapped buffers. With two segments the middle loop is empty.
    AppendSegment(f, 0, bytSeq, f.bComplement ? tLast : tFirst, true, bIncludeLocationID, sMsg);
    AppendSegment(f, last, bytSeq, f.bComplement ? tFirst : tLast, true, bIncludeLocationID, sMsg);
    for (std::int32_t u = 1; u < last; ++u) AppendSegment(f, u, bytSeq, tMiddle, false, bIncludeLocationID, sMsg);
}

void SpliceMiddleExons(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tOut, bool bIncludeLocationID,
                       std::string& sMsg) {
    for (std::int32_t u = 1; u + 1 < f.iNumSeg; ++u)
        AppendSegment(f, u, bytSeq, tOut, false, bIncludeLocationID, sMsg);
}

void SpliceRange(const GBRange& r, std::string_view bytSeq, SeqBuffer& tOut, bool bIncludeLocationID,
                 std::string& sMsg) {
    if (!Inside(r.lStart, r.lEnd, bytSeq)) {
        NoteOutside(sMsg, r.sID, r.lStart, r.lEnd, bytSeq);
        return;
    }
    AppendSeq(tOut, Strand(Piece(bytSeq, r.lStart, r.lEnd), r.bComplement),
              Name(r.sID, r.bComplement, bIncludeLocationID, r.lStart));
}

void SpliceIntrons(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tOut, bool bIncludeLocationID,
                   std::string& sMsg) {
    for (std::int32_t u = 0; u + 1 < f.iNumSeg; ++u) {
        const std::int64_t a = f.lEnd[u] + 1;
        const std::int64_t b = f.lStart[u + 1] - 1;
        // Segments ending at 100 and starting at 103 leave 101..102, which is kept; a start at 102
        // leaves one base and is skipped. Overlapping or origin-crossing neighbours give a length
        // of zero or less and are passed over here without a note.
        if (b - a + 1 < 2) continue;
        if (!Inside(a, b, bytSeq)) {
            NoteOutside(sMsg, f.sID, a, b, bytSeq);
            continue;
        }
        AppendSeq(tOut, Strand(Piece(bytSeq, a, b), f.bComplement), Name(f.sID, f.bComplement, bIncludeLocationID, a));
    }
}

void SpliceUpstream(const GBFeatureEnd& e, std::string_view bytSeq, SeqBuffer& tOut, std::int64_t NumNuc,
                    bool bIncludeLocationID) {
    const std::string name = Name(e.sID, e.bComplement, bIncludeLocationID, e.lEndPos);
    // Upstream lies at higher positions on the minus strand. With the end at 500 and NumNuc 100,
    // that is 501..600 there and 400..499 on the plus strand; AppendWindow refuses the window if
    // any of it falls outside.
    if (e.bComplement) AppendWindow(tOut, bytSeq, true, name, e.lEndPos + 1, e.lEndPos + NumNuc);
    else AppendWindow(tOut, bytSeq, false, name, e.lEndPos - NumNuc, e.lEndPos - 1);
}

void SpliceDownstream(const GBFeatureEnd& e, std::string_view bytSeq, SeqBuffer& tOut, std::int64_t NumNuc,
                      bool bIncludeLocationID) {
    const auto length = static_cast<std::int64_t>(bytSeq.size());
    const std::string name = Name(e.sID, e.bComplement, bIncludeLocationID, e.lEndPos);
    if (e.bComplement) {
        // The count is cut to the bases that remain, unlike upstream. On the plus strand, an end
        // at 950 in 1000 bases with NumNuc 100 gives n = 50 and the window 951..1000; an end on
        // the sequence's edge gives n = 0 and no piece.
        const std::int64_t n = std::min(NumNuc, e.lEndPos - 1);
        if (n > 0) AppendWindow(tOut, bytSeq, true, name, e.lEndPos - n, e.lEndPos - 1);
    } else {
        const std::int64_t n = std::min(NumNuc, length - e.lEndPos);
        if (n > 0) AppendWindow(tOut, bytSeq, false, name, e.lEndPos + 1, e.lEndPos + n);
    }
}

void SpliceExonIntronJunctions(const GBFeature& f, std::string_view bytSeq, SeqBuffer& t5Sites, SeqBuffer& t3Sites,
                               std::int64_t NumNuc, std::int64_t NumNuc2, bool bIncludeLocationID) {
    if (NumNuc < 1 || NumNuc2 < 1) return;
    for (std::int32_t u = 0; u + 1 < f.iNumSeg; ++u) {
        const std::int64_t intron = f.lStart[u + 1] - f.lEnd[u] - 1;
        // Both exons and the intron must be long enough, or a window would run into a neighbouring
        // region. An overlap makes intron negative and is skipped as well.
        if (intron < NumNuc2 || SegLen(f, u) < NumNuc || SegLen(f, u + 1) < NumNuc) continue;
        // A: intron end then exon start; B: exon end then intron start.
        const std::int64_t a = f.lStart[u + 1] - NumNuc2;
        // For exons 1..100 and 201..300 with NumNuc 3 and NumNuc2 5, a = 196 gives the window
        // 196..203 and b = 98 gives 98..105; the names carry 195 and 97, the base before each
        // window. On the minus strand the flipped 196..203 reads exon then intron, so it goes to
        // t5Sites.
        const std::int64_t b = f.lEnd[u] - NumNuc + 1;
        AppendWindow(f.bComplement ? t5Sites : t3Sites, bytSeq, f.bComplement,
                     Name(f.sID, f.bComplement, bIncludeLocationID, a - 1), a, f.lStart[u + 1] + NumNuc - 1);
        AppendWindow(f.bComplement ? t3Sites : t5Sites, bytSeq, f.bComplement,
                     Name(f.sID, f.bComplement, bIncludeLocationID, b - 1), b, f.lEnd[u] + NumNuc2);
    }
}

void SpliceExonExonJunctions(const GBFeature& f, std::string_view bytSeq, SeqBuffer& tOut, std::int64_t NumNuc,
                             std::int64_t NumNuc2, bool bIncludeLocationID) {
    if (NumNuc < 1 || NumNuc2 < 1) return;
    // On the minus strand segment u + 1 is the upstream exon.
    const std::int64_t fromLeft = f.bComplement ? NumNuc2 : NumNuc;
    const std::int64_t fromRight = f.bComplement ? NumNuc : NumNuc2;
    for (std::int32_t u = 0; u + 1 < f.iNumSeg; ++u) {
        if (SegLen(f, u) < fromLeft || SegLen(f, u + 1) < fromRight) continue;
        // For exons 1..100 and 201..300 with lengths 3 and 5 on the plus strand, a = 98, so
        // 98..100 is joined to 201..205 and the name carries 97.
        const std::int64_t a = f.lEnd[u] - fromLeft + 1;
        AppendWindow(tOut, bytSeq, f.bComplement, Name(f.sID, f.bComplement, bIncludeLocationID, a - 1), a, f.lEnd[u],
                     f.lStart[u + 1], f.lStart[u + 1] + fromRight - 1);
    }
}

}  // namespace korvi::seqio
