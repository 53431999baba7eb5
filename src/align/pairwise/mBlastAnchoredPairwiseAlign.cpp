/*
 * Finds shared ungapped segments between the pairs of a sequence set with one BLAST+ search and
 * uses them as fixed points for pairwise alignment. BlastAllPairs writes the sequences, runs the
 * programs and passes the hit table to ParseBlastHits, which files each usable hit under its pair
 * and lets ChainAnchors thin it to a chain that rises in both sequences. AnchoredPairwiseAlign
 * relies on that chain when it joins copied anchors and aligned stretches. If the sequences are
 * reordered in between, PermuteAnchors must first rebuild the records for the new indices.
 */
#include "align/pairwise/mBlastAnchoredPairwiseAlign.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <numeric>

#include "align/pairwise/BlastPrograms.h"
#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/WorkerLease.h"
#include "tree/build/KORVIDLL.h"

namespace korvi::align {

namespace {

bool ParseInt(std::string_view text, std::int64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// The index behind a placeholder "S<k>" of the n sequences searched; any
// other name is no output of this search.
std::int64_t SequenceIndex(std::string_view id, std::size_t n, const std::string& file) {
    std::int64_t k = -1;
    if (id.size() < 2 || id.front() != 'S' || !ParseInt(id.substr(1), k) || k < 0 || k >= static_cast<std::int64_t>(n))
        RaiseUnreadableOutput("BLAST+", file, "a hit names " + QuotedValue(id) + ", none of the sequences searched");
    return k;
}

// A count of a row read whole by BlastHitRows, or -1 where no anchor can
// have it: below zero, or beyond the length of any sequence.
std::int64_t Count(std::string_view field) {
    const double count = FiniteNumber(field).value_or(-1);
    return count >= 0 && count <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int64_t>(count) : -1;
}

// One hit row into its pair's record, when it is a usable anchor.
void AddHit(const std::vector<std::string_view>& f, const std::string& file, const std::vector<std::int32_t>& lengths,
            BlastAnchors& anchors) {
    // Both names are checked before a row can be dropped, so an unknown name is an error even in a
    // row that would be passed over.
    const std::int64_t d = SequenceIndex(f[0], lengths.size(), file), e = SequenceIndex(f[1], lengths.size(), file);
    // The set is searched against itself, so a pair can turn up in both directions; only the one
    // with the later sequence as query is kept, and hits of a sequence on itself go too.
    if (d <= e) return;
    const std::int64_t len = Count(f[3]), qs = Count(f[6]), qe = Count(f[7]), ss = Count(f[8]), se = Count(f[9]);
    // Ungapped plus-strand hits: each piece is as long as the hit and lies
    // inside its sequence, so the aligner can copy it as it stands.
    if (len < 1 || qs < 1 || ss < 1 || qe - qs + 1 != len || se - ss + 1 != len || qe > lengths[d] || se > lengths[e])
        return;
    // Query 3 and subject 1 land in record 3 * 2 / 2 + 1 = 4. BLAST+ counts from 1, so a hit over
    // 5 to 14 is stored as 4 to 13, both ends included.
    PairAnchors& p = anchors.tPairAnchors[static_cast<std::size_t>(d * (d - 1) / 2 + e)];
    p.lAnchorLen.push_back(static_cast<std::int32_t>(len));
    p.lQStart.push_back(static_cast<std::int32_t>(qs - 1));
    p.lQEnd.push_back(static_cast<std::int32_t>(qe - 1));
    p.lSStart.push_back(static_cast<std::int32_t>(ss - 1));
    p.lSEnd.push_back(static_cast<std::int32_t>(se - 1));
    ++p.lNumAnchor;
}

// Copies n codes of `from` starting at `start` into `to` at `at`.
void CopyCodes(const CodedSeq& from, std::int32_t start, std::int32_t n, CodedSeq& to, std::int32_t at) {
    // Callers pass 0 for an empty head, gap or tail and count on nothing being copied.
    if (n <= 0) return;
    std::copy_n(from.begin() + start, n, to.begin() + at);
}

}  // namespace

// A core count of 0 is taken as 1; 3 stays 3, while 4 also gives 3 and 8 gives 7.
int BlastThreadCount(unsigned cores) {
    const int n = static_cast<int>(std::max(1u, cores));
    return n > 3 ? n - 1 : n;
}

// Greedy: after sorting by query start, a hit survives only if it starts past the end of the last
// kept one in both sequences. With 0-9, 5-20 and 10-30 in both, the second is dropped and the
// third kept, since anchors may touch. Hits with equal query starts keep their order, so the first
// one that fits wins.
void ChainAnchors(PairAnchors& p) {
    const std::size_t n = static_cast<std::size_t>(p.lNumAnchor);
    if (n < 2) return;
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return p.lQStart[a] < p.lQStart[b]; });
    PairAnchors kept;
    for (std::size_t k : order) {
        if (kept.lNumAnchor > 0 && !(p.lQStart[k] > kept.lQEnd.back() && p.lSStart[k] > kept.lSEnd.back())) continue;
        kept.lAnchorLen.push_back(p.lAnchorLen[k]);
        kept.lQStart.push_back(p.lQStart[k]);
        kept.lQEnd.push_back(p.lQEnd[k]);
        kept.lSStart.push_back(p.lSStart[k]);
        kept.lSEnd.push_back(p.lSEnd[k]);
        ++kept.lNumAnchor;
    }
    p = std::move(kept);
}

std::size_t ParseBlastHits(const std::string& text, const std::string& file, const std::vector<std::int32_t>& lengths,
                           BlastAnchors& anchors) {
    const std::vector<std::vector<std::string_view>> rows = BlastHitRows(text, file);
    const std::size_t n = lengths.size();
    anchors.lNumAnchorPairs = static_cast<std::int32_t>(n < 2 ? 0 : n * (n - 1) / 2);
    anchors.tPairAnchors.assign(static_cast<std::size_t>(anchors.lNumAnchorPairs), PairAnchors{});
    for (const auto& row : rows) AddHit(row, file, lengths, anchors);
    for (PairAnchors& p : anchors.tPairAnchors) ChainAnchors(p);
    // Counts the rows AddHit dropped as well, so a table of self-hits alone is not taken for an
    // empty search.
    return rows.size();
}

BlastAnchors PermuteAnchors(const BlastAnchors& anchors, const std::vector<std::int32_t>& oldIndexOf) {
    const std::size_t n = oldIndexOf.size();
    // The inner test keeps n - 1 from wrapping around when n is 0.
    if (n * (n < 1 ? 0 : n - 1) / 2 != static_cast<std::size_t>(anchors.lNumAnchorPairs))
        RaiseError(errnum::InvalidCall, "PermuteAnchors");
    BlastAnchors out;
    out.lNumAnchorPairs = anchors.lNumAnchorPairs;
    out.tPairAnchors.resize(anchors.tPairAnchors.size());
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const std::size_t a = static_cast<std::size_t>(oldIndexOf[i]), b = static_cast<std::size_t>(oldIndexOf[j]);
            const std::size_t hi = std::max(a, b), lo = std::min(a, b);
            PairAnchors p = anchors.tPairAnchors.at(hi * (hi - 1) / 2 + lo);
            // With oldIndexOf {2, 0, 1}, new pair (1, 0) is old sequences 0 and 2, stored in
            // record 1 with 2 as the query. Sequence 2 now has the lower index, so the roles swap.
            // The chain rises in both sequences and so stays in order after the swap.
            if (a < b) {
                std::swap(p.lQStart, p.lSStart);
                std::swap(p.lQEnd, p.lSEnd);
            }
            out.tPairAnchors[i * (i - 1) / 2 + j] = std::move(p);
        }
    return out;
}

bool BlastAllPairs(std::uint8_t Nuc0AA1, const std::vector<std::string>& sSeq,
                   const std::vector<std::string>& /*sSeqName*/, std::int32_t lNumSeq, BlastAnchors& anchors) {
    const std::size_t n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    if (sSeq.size() < n) RaiseError(errnum::SubscriptOutOfRange, "BlastAllPairs");
    const bool nuc = Nuc0AA1 == 0;
    tree::PrivateFolder folder;
    const std::string db = "seqs.fas", hits = "hits.csv";
    WriteFileContent(folder / db, [&](const PieceSink& put) {
        for (std::size_t k = 0; k < n; ++k)
            put(">S" + std::to_string(k) + ' ' + std::to_string(sSeq[k].size()) + (nuc ? " bases\n" : " AA\n") +
                sSeq[k] + '\n');
    });
    if (!RunBlastProgram({"makeblastdb", "-in", db, "-dbtype", nuc ? "nucl" : "prot", "-parse_seqids"}, folder.path(),
                         "Error in creating BlastDB"))
        return false;
    std::error_code ec;
    // The index file ends in .nin for nucleotides and .pin for proteins; the error code overload
    // returns false instead of throwing.
    if (!std::filesystem::exists(folder / (db + ".nin"), ec) && !std::filesystem::exists(folder / (db + ".pin"), ec)) {
        Inform("Database creation failed.");
        return false;
    }
    const std::string threads = std::to_string(BlastThreadCount(static_cast<unsigned>(LeasedThreads())));
    // Ungapped plus-strand hits are what AddHit can use. blastp refuses an ungapped search unless
    // composition-based statistics are off.
    std::vector<std::string> search =
        nuc ? std::vector<std::string>{"blastn", "-db", db, "-query", db, "-evalue", "0.00000001", "-word_size", "11",
                                       "-ungapped", "-strand", "plus"}
            : std::vector<std::string>{"blastp", "-db", db, "-query", db, "-evalue", "0.00000001", "-word_size", "3",
                                       "-comp_based_stats", "F", "-ungapped"};
    // The high target limit keeps BLAST+'s much lower default from cutting off pairs in a large
    // set.
    search.insert(search.end(), {"-max_target_seqs", "1000000", "-outfmt", std::string(kBlastHitFormat), "-num_threads",
                                 threads, "-out", hits});
    if (!RunBlastProgram(search, folder.path(), nuc ? "Error in BlastN" : "Error in BlastP")) return false;
    std::vector<std::int32_t> lengths(n);
    for (std::size_t k = 0; k < n; ++k) lengths[k] = static_cast<std::int32_t>(sSeq[k].size());
    if (ParseBlastHits(GetFileText(folder / hits), folder / hits, lengths, anchors) == 0) {
        host().message("Error in options.", MsgButtons::OK, MsgIcon::None);
        return false;
    }
    return true;
}

void AnchoredPairwiseAlign(CodedSeq& Seq1, CodedSeq& Seq2, std::int32_t lLen1, std::int32_t lLen2,
                           std::int32_t lGapOpen, std::int32_t lGapExtend, const ScoreTable& SubMat,
                           bool /*bEndGapPenalty*/, bool /*bGetAln*/, std::int32_t& lAlnLen, std::int32_t& lAlnScore,
                           std::int32_t lPairIndex, std::uint8_t GapCode, const BlastAnchors& anchors) {
    if (lPairIndex < 0 || lPairIndex >= anchors.lNumAnchorPairs)
        RaiseError(errnum::SubscriptOutOfRange, "AnchoredPairwiseAlign");
    const PairAnchors& A = anchors.tPairAnchors[static_cast<std::size_t>(lPairIndex)];
    const std::int32_t n = A.lNumAnchor;
    // The chain rises, so its last anchor has the largest ends and testing that one covers the
    // rest.
    if (n > 0 && (A.lQEnd[n - 1] >= lLen1 || A.lSEnd[n - 1] >= lLen2))
        RaiseError(errnum::SubscriptOutOfRange, "AnchoredPairwiseAlign", "The anchors do not fit the sequences.");
    if (static_cast<std::size_t>(std::max(lLen1, 0)) > Seq1.size() || static_cast<std::size_t>(std::max(lLen2, 0)) > Seq2.size())
        RaiseError(errnum::SubscriptOutOfRange, "AnchoredPairwiseAlign");
    if (n == 0)
        return AffineAlignPair(Seq1, Seq2, lLen1, lLen2, lGapOpen, lGapExtend, SubMat, true, true, lAlnLen, lAlnScore,
                               GapCode);
    // No alignment here is longer than both sequences laid end to end. Filling with GapCode up
    // front means that only residues have to be written in the gapped parts.
    const std::size_t room = static_cast<std::size_t>(lLen1) + lLen2;
    CodedSeq R1(room, GapCode), R2(room, GapCode);
    std::int32_t u = 0;
    // Aligns Seq1[q0, q1) with Seq2[s0, s1) and puts the result at u.
    const auto alignStretch = [&](std::int32_t q0, std::int32_t q1, std::int32_t s0, std::int32_t s1) {
        // AffineAlignPair puts its result into the sequences it is given, so the stretches are
        // copied out first and Seq1 and Seq2 stay readable at their original positions.
        CodedSeq a(Seq1.begin() + q0, Seq1.begin() + q1), b(Seq2.begin() + s0, Seq2.begin() + s1);
        std::int32_t h = 0, score = 0;
        AffineAlignPair(a, b, q1 - q0, s1 - s0, lGapOpen, lGapExtend, SubMat, true, true, h, score, GapCode);
        CopyCodes(a, 0, h, R1, u);
        CopyCodes(b, 0, h, R2, u);
        u += h;
    };
    const auto copyAnchor = [&](std::int32_t k) {
        CopyCodes(Seq1, A.lQStart[k], A.lAnchorLen[k], R1, u);
        CopyCodes(Seq2, A.lSStart[k], A.lAnchorLen[k], R2, u);
        u += A.lAnchorLen[k];
    };
    const std::int32_t q = A.lQStart[0], s = A.lSStart[0];
    if (q > 0 && s > 0) {
        alignStretch(0, q, 0, s);
    } else {
        // A head in one sequence only stands against gaps.
        CopyCodes(Seq1, 0, q, R1, 0);
        CopyCodes(Seq2, 0, s, R2, q);
        u = q + s;
    }
    copyAnchor(0);
    for (std::int32_t k = 1; k < n; ++k) {
        // Counts the residues strictly between two anchors. With ends 9 and 9 and next starts 15
        // and 10, v is 5 and w is 0, so five codes of Seq1 stand against gaps; two anchors that
        // touch in both sequences give 0 and 0 and add nothing.
        const std::int32_t v = A.lQStart[k] - A.lQEnd[k - 1] - 1, w = A.lSStart[k] - A.lSEnd[k - 1] - 1;
        if (v > 0 && w > 0) {
            alignStretch(A.lQEnd[k - 1] + 1, A.lQStart[k], A.lSEnd[k - 1] + 1, A.lSStart[k]);
        } else {
            CopyCodes(Seq2, A.lSStart[k] - w, w, R2, u);
            CopyCodes(Seq1, A.lQStart[k] - v, v, R1, u + w);
            u += v + w;
        }
        copyAnchor(k);
    }
    const std::int32_t z = n - 1;
    const std::int32_t v = lLen1 - A.lQEnd[z] - 1, w = lLen2 - A.lSEnd[z] - 1;
    if (v > 0 && w > 0) {
        alignStretch(A.lQEnd[z] + 1, lLen1, A.lSEnd[z] + 1, lLen2);
    } else {
        CopyCodes(Seq1, A.lQEnd[z] + 1, v, R1, u);
        CopyCodes(Seq2, A.lSEnd[z] + 1, w, R2, u);
        u += v + w;
    }
    lAlnLen = u;
    R1.resize(static_cast<std::size_t>(u));
    R2.resize(static_cast<std::size_t>(u));
    Seq1 = std::move(R1);
    Seq2 = std::move(R2);
    std::int32_t opens = 0, extensions = 0;
    // The stretch scores were discarded since they leave out the anchors; the joined alignment is
    // scored once as a whole.
    ScoreAlignedPair(Seq1, Seq2, lAlnLen, SubMat, lGapOpen, lGapExtend, opens, extensions, lAlnScore, GapCode);
}

}  // namespace korvi::align
