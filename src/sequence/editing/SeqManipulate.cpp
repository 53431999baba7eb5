/*
 * Carries out one whole-buffer operation on a sequence record, editing it in place.
 * RunSeqManipulation measures the lengths once, picks a handler by the choice, and the handler
 * changes letters, names, length, type, frame and alignment flag so that they still agree. Most
 * handlers read their number or names from a text box first and check them against the record
 * before they cut. Those that remove sites at the 5' end just raise a flag, and the reading frame
 * is then looked up again at the end of a run that was not stopped.
 */
#include "sequence/editing/SeqManipulate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/CharFilters.h"
#include "foundation/KoSortRank.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/TableJoin.h"
#include "sequence/AASeqUtil.h"
#include "sequence/GenCode.h"
#include "sequence/ReadingFrame.h"
#include "sequence/SeqUtilDepend.h"
#include "sequence/SiteWiseOps.h"
#include "sequence/editing/DegenerateCodons.h"

namespace korvi::sequence {

// This is also the default text of the box. If it reaches SeqNameList unedited, its words are
// taken as names like any other entry.
const char* const kSeqToKeepHint =
    "Paste the sequence \r\nnames here, separated by \r\neither a coma, a \r\nspace or a tab.\r\n";

namespace {

constexpr const char* kNoSequenceLeft =
    "No sequence would be left in memory. The sequences are kept as they were.";
constexpr const char* kNoSiteLeft = "No site would be left in the sequences. The sequences are kept as they were.";
// Above this many sequences the pairwise check for identical ones is skipped.
constexpr std::int32_t kIdenticalCheckLimit = 500;

void Inform(const std::string& text, const std::string& title = "KORVI") {
    host().message(text, MsgButtons::OK, MsgIcon::Information, title);
}

// Lets a handler give its reason and end the run in a single return.
RunEnd StopSaying(const std::string& text) {
    Inform(text);
    return RunEnd::Stopped;
}

// Codon data carry the name of their genetic code as type, so coding is tested by exclusion and a
// new code needs no change here.
bool IsCoding(const SeqBuffer& b) { return b.sSeqType != "AA" && b.sSeqType != "NonProtein"; }

// Measured from the letters themselves, because lSeqLen is out of date once sequences have lost
// letters one by one. Gives 0 when there are no sequences.
std::int64_t Longest(const SeqBuffer& b) {
    std::size_t longest = 0;
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) longest = std::max(longest, b.sSeq[i].size());
    return static_cast<std::int64_t>(longest);
}

// Keeps, in their order, the sequences (with their names) that pass.
template <class Keep>
std::int32_t KeepSequences(SeqBuffer& b, Keep keep) {
    // The write position never passes the read position, so no sequence is overwritten before it
    // has been tested. If 0 and 2 of three sequences pass, number 2 moves to place 1. The test is
    // called with positions from before the move.
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) {
        if (!keep(i)) continue;
        // Without this test a string would be move-assigned to itself, which leaves its content
        // unspecified.
        if (kept != i) {
            b.sSeq[kept] = std::move(b.sSeq[i]);
            b.sSeqName[kept] = std::move(b.sSeqName[i]);
        }
        ++kept;
    }
    b.sSeq.resize(kept);
    b.sSeqName.resize(kept);
    b.lNumSeq = kept;
    return kept;
}

// Sorts by the keys, names and sequences moving along; the order is sorted
// once and each sequence then moves once (not at every exchange).
template <class Keys>
void SortBy(SeqBuffer& b, Keys keys) {
    // order[i] ends up as the old position of the sequence that comes i-th: with {2, 0, 1} the old
    // number 2 becomes the first. The keys arrive by value, so the caller's vector stays as it was
    // whatever the sort does to them.
    std::vector<std::int32_t> order(static_cast<std::size_t>(b.lNumSeq));
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) order[i] = i;
    QuickSortKeyed1(keys, order, 0, b.lNumSeq - 1);
    std::vector<std::string> seqs(order.size()), names(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        seqs[i] = std::move(b.sSeq[order[i]]);
        names[i] = std::move(b.sSeqName[order[i]]);
    }
    b.sSeq = std::move(seqs);
    b.sSeqName = std::move(names);
}

void CheckIdentical(const SeqBuffer& b, bool& bIdenticalSeq) {
    // From 500 sequences on, bIdenticalSeq keeps the value it came in with, so false does not
    // prove that the check was made. 499 sequences are still compared. The list of pairs is not
    // used here.
    if (b.lNumSeq >= kIdenticalCheckLimit) return;
    std::string pairs;
    bIdenticalSeq = ListIdenticalSeqs(b.sSeq, b.sSeqName, b.lNumSeq, pairs);
}

// The reading frame again from the data after a cut at the 5' end.
void CheckFrame(SeqBuffer& b) {
    if (b.lNumSeq == 1) {
        b.iReadingFrame = GetSeqReadingFrame(b.sSeq[0], b.lSeqLen, GetStopCodons());
        return;
    }
    // With several sequences one frame must serve them together. A stop list that comes back
    // filled means that they no longer count as coding, and type and frame are then changed as a
    // pair, since "NonProtein" goes with frame 0.
    std::vector<std::int32_t> stopList;
    b.iReadingFrame = GetBestReadingFrame(b.sSeq, 2, b.lSeqLen, stopList);
    if (!stopList.empty()) {
        b.sSeqType = "NonProtein";
        b.iReadingFrame = 0;
    }
}

RunEnd KeepLonger(SeqBuffer& b, const std::vector<std::int32_t>& lengths, const std::string& box) {
    const std::int32_t T = WholeNumberOfBox(box, "Keep seq. longer than");
    const std::string T_ = std::to_string(T);
    // Aligned sequences share one length, so a threshold would keep either the whole set or
    // nothing. These cases therefore just inform the user and leave the record unchanged, but
    // still count as Done.
    if (b.bAligned) {
        const std::string tail = ". This function is mainly for sequences of different lengths.";
        if (b.lSeqLen > T) Inform("You have aligned sequences and they are all longer than " + T_ + tail);
        else if (b.lSeqLen == T) Inform("You have aligned sequences and they all have sequence length of " + T_ + tail);
        else
            Inform("You have aligned sequences of length " + std::to_string(b.lSeqLen) +
                   " and none is as long as what you have specified: " + T_ + tail);
        return RunEnd::Done;
    }
    // The comparison is strict: with 300 in the box a sequence of 300 sites goes and one of 301
    // stays. It is tested before anything is moved, so a refusal leaves the record whole.
    if (std::none_of(lengths.begin(), lengths.end(), [T](std::int32_t len) { return len > T; }))
        return StopSaying(kNoSequenceLeft);
    // The longest sequence passes whenever another one does, so lSeqLen needs no new value.
    KeepSequences(b, [&](std::int32_t i) { return lengths[i] > T; });
    return RunEnd::Done;
}

RunEnd KeepRightmost(SeqBuffer& b, const std::vector<std::int32_t>& lengths, std::int32_t shortest,
                     const std::string& box, bool& frameCheck) {
    const std::int32_t n = WholeNumberOfBox(box, "Keep rightmost sites");
    // Zero would erase every letter below, and a negative number would wrap around when converted
    // to size_t.
    if (n <= 0) return StopSaying(kNoSiteLeft);
    // Remembered because bAligned becomes true further down for unaligned data too, while the new
    // frame lookup is meant for data that were aligned on entry.
    const bool aligned = b.bAligned;
    if (aligned) {
        if (b.lSeqLen < n) {
            return StopSaying("You have aligned sequences of length " + std::to_string(b.lSeqLen) +
                          ", but you chose to keep the " + std::to_string(n) + " rightmost sites!");
        }
        if (b.lSeqLen == n) {
            return StopSaying("You have aligned sequences that are exactly " + std::to_string(b.lSeqLen) +
                          " sites long. Nothing needs to be done.");
        }
    } else if (n > shortest) {
        // Sequences shorter than n cannot supply n sites, so they have to go before the cut. An
        // answer other than Yes ends the run before anything has changed.
        const MsgResult answer = host().message(
            "You have chosen to keep the rightmost " + std::to_string(n) + " sites in each sequence. The shortest " +
                "sequence in KORVI is only " + std::to_string(shortest) + " nt. Such sequences will be removed. Proceed?",
            MsgButtons::YesNo);
        if (answer != MsgResult::Yes) return RunEnd::Stopped;
        if (std::none_of(lengths.begin(), lengths.end(), [n](std::int32_t len) { return len >= n; }))
            return StopSaying(kNoSequenceLeft);
        // lengths is indexed by the positions from before this call and no longer matches b.sSeq
        // after it.
        KeepSequences(b, [&](std::int32_t i) { return lengths[i] >= n; });
    }
    // Each sequence has at least n letters by now, so the subtraction cannot wrap. With 10 letters
    // and n = 3 the first 7 are erased.
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) b.sSeq[i].erase(0, b.sSeq[i].size() - static_cast<std::size_t>(n));
    b.lSeqLen = n;
    // Whatever their lengths were, the sequences now have n sites each, which is what the flag
    // requires.
    b.bAligned = true;
    frameCheck = aligned && IsCoding(b);
    return RunEnd::Done;
}

RunEnd KeepNamed(SeqBuffer& b, const std::vector<std::int32_t>& lengths, const std::string& box) {
    const std::vector<std::string> names = SeqNameList(box);
    // The binary search needs the sorted order that SeqNameList returns. A name has to match in
    // full, upper and lower case included.
    const auto listed = [&](std::int32_t i) { return std::binary_search(names.begin(), names.end(), b.sSeqName[i]); };
    std::int32_t longest = 0;
    bool any = false;
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) {
        if (!listed(i)) continue;
        any = true;
        // Found in this pass because lengths follows the old positions, which are lost once
        // KeepSequences has moved the sequences up.
        longest = std::max(longest, lengths[i]);
    }
    if (!any) return StopSaying(kNoSequenceLeft);
    KeepSequences(b, listed);
    b.lSeqLen = longest;
    return RunEnd::Done;
}

RunEnd DeleteSegment5(SeqBuffer& b, const std::string& box, bool& bIdenticalSeq, bool& frameCheck) {
    const std::int32_t n = WholeNumberOfBox(box, "5' end segments");
    if (n <= 0) {
        Inform("You have inputed a zero or negative value: " + std::to_string(n), "Input error");
        return RunEnd::Stopped;
    }
    // At least one site has to remain: of 10 sites, 9 can be deleted at the most.
    if (n >= b.lSeqLen) {
        return StopSaying("The sequence length is " + std::to_string(b.lSeqLen) +
                      " which is smaller than, or equal to, your input number.");
    }
    DeleteFivePrimeSites(n, b.sSeq, b.bAligned, b.sSeqType, b.iReadingFrame, b.lNumSeq, b.lSeqLen);
    // This has to follow the cut, since sequences that differed just in the deleted sites are now
    // the same: AAC and GAC both become AC when one site goes.
    CheckIdentical(b, bIdenticalSeq);
    frameCheck = IsCoding(b);
    return RunEnd::Done;
}

RunEnd DeleteSegment3(SeqBuffer& b, const std::string& box, bool& bIdenticalSeq) {
    const std::int32_t n = WholeNumberOfBox(box, "3' end segments");
    if (n <= 0) {
        host().message("You have either cancelled the operation or inputed a zero or negative value: " +
                       std::to_string(n));
        return RunEnd::Stopped;
    }
    // Here the run is ended through Refuse and not by returning Stopped; the lines below count on
    // it not coming back.
    if (n > b.lSeqLen) {
        korvi::Refuse(errnum::UserDefined, "SeqRidTail",
                      "The sequence length is " + std::to_string(b.lSeqLen) +
                      " which is smaller than your input number.");
    }
    // Unlike in the 5' box, 1 is refused here as leaving no site, while a number equal to the
    // sequence length goes through.
    if (n == 1) return StopSaying(kNoSiteLeft);
    DeleteThreePrimeSites(n, b.sSeq, b.lSeqLen, b.lNumSeq);
    CheckIdentical(b, bIdenticalSeq);
    return RunEnd::Done;
}

RunEnd DeleteSegmentMiddle(SeqBuffer& b, const std::string& box, bool& bIdenticalSeq) {
    const auto segment = MiddleSegment(box);
    if (!segment) {
        return StopSaying("Enter two positive integers separated by a comma (e.g., to delete sites from 11 to 23 "
                      "inclusive, enter 11,23)");
    }
    const auto [N1, N2] = *segment;
    const std::string both = std::to_string(N1) + ", " + std::to_string(N2);
    // Positions count from 1. Zero or less has to be stopped here, because N1 - 1 is converted to
    // an unsigned index below.
    if (N1 <= 0 || N2 <= 0) return StopSaying("You have inputed a zero or negative value: " + both);
    // Both ends must lie below the length, so the last site is never part of a middle segment:
    // with 20 sites, 19 is the highest number taken.
    if (N1 >= b.lSeqLen || N2 >= b.lSeqLen) {
        host().message("The sequence length is " + std::to_string(b.lSeqLen) +
                       " which is smaller than, or equal to, your input numbers: " + both);
        return RunEnd::Stopped;
    }
    // Equal numbers pass and delete that one site.
    if (N1 > N2) return StopSaying("The first number should be smaller than the second number.");
    if (b.bAligned) {
        DeleteMiddleSites(N1, N2, b.sSeq, b.lNumSeq, b.lSeqLen);
    } else {
        // Each sequence loses the sites it has of the segment.
        for (std::int32_t i = 0; i < b.lNumSeq; ++i) {
            std::string& s = b.sSeq[i];
            // The test is needed because erase throws when the start lies beyond the end of the
            // string. For 11,23 a sequence of 15 letters loses sites 11 to 15, as erase stops at
            // the end, and one of 10 letters stays as it is.
            if (static_cast<std::size_t>(N1 - 1) < s.size()) s.erase(static_cast<std::size_t>(N1 - 1), N2 - N1 + 1);
        }
        b.lSeqLen = static_cast<std::int32_t>(Longest(b));
    }
    CheckIdentical(b, bIdenticalSeq);
    // Taking out a multiple of three leaves the codons behind the cut in phase. Sites 11 to 22 are
    // 12 and the type stays; 11 to 23 are 13, which shifts the frame, so the data become general
    // nucleotides.
    if (IsCoding(b) && (N2 - N1 + 1) % 3 != 0) {
        b.sSeqType = "NonProtein";
        b.iReadingFrame = 0;
    }
    return RunEnd::Done;
}

RunEnd DeleteAmbiguous(SeqBuffer& b, bool& bIdenticalSeq, ProgressSink& progress) {
    // The question is put just for aligned data, and No clears the flag first, since the flag
    // decides below between deletion by site and by letter.
    if (b.bAligned &&
        host().message("Sitewise deletion?\r\n\r\nYes: the resulting sequence will still be aligned\r\nNo: the "
                       "resulting sequence will be unaligned.",
                       MsgButtons::YesNo) == MsgResult::No) {
        b.bAligned = false;
    }
    if (b.sSeqType == "AA") {
        DeleteUnresolvedAASites(b.sSeq, b.lSeqLen, b.lNumSeq, b.bAligned);
    } else if (b.sSeqType == "NonProtein" || b.sSeqType == "Binary") {
        // Binary data have no reading frame: they lose their letters one by one.
        DeleteUnresolvedNucSites(b.sSeq, b.lSeqLen, b.lNumSeq, b.bAligned, true);
        b.iReadingFrame = 0;
    } else if (b.bAligned) {
        TrimToCleanCodons(b.sSeq, b.iReadingFrame, b.lNumSeq, b.lSeqLen);
    } else {
        TrimSeqsToOwnFrame(b.sSeq, b.lNumSeq, progress);
        // TrimSeqsToOwnFrame is not given lSeqLen, so the new length is measured here.
        b.lSeqLen = static_cast<std::int32_t>(Longest(b));
    }
    // Whether something is left shows only after the deletion, so on this stop the record has
    // already been changed.
    if (Longest(b) == 0) return StopSaying(kNoSiteLeft);
    CheckIdentical(b, bIdenticalSeq);
    return RunEnd::Done;
}

RunEnd DeleteSharedGaps(SeqBuffer& b, bool& bIdenticalSeq) {
    const bool nucleotides = b.sSeqType == "NonProtein" || b.sSeqType == "Binary";
    // The order of the conditions keeps the question to codon data; amino acids, nucleotides and
    // binary data go straight on.
    if (b.sSeqType != "AA" && !nucleotides &&
        host().message("You have aligned codon sequences. If length of shared gaps is not in multiple of three, then "
                       "sitewise deletion of shared gaps will lead to frameshifts. KORVI will treat the resulting "
                       "sequences as general nucleotide sequences instead of codon sequences. If there is no "
                       "frameshifting, you may click 'Sequences|Change seqtype' to change the sequence type to codon "
                       "sequences. Continue?",
                       MsgButtons::YesNo) != MsgResult::Yes) {
        return RunEnd::Stopped;
    }
    DeleteAllGapSites(b.sSeq, b.lSeqLen, b.lNumSeq);
    if (b.lSeqLen == 0) return StopSaying(kNoSiteLeft);
    if (b.sSeqType != "AA") {
        // Codon data lose their type even when the removed gaps came in threes. "Binary" keeps its
        // own type, and amino acids keep both type and frame.
        if (!nucleotides) b.sSeqType = "NonProtein";
        b.iReadingFrame = 0;
    }
    CheckIdentical(b, bIdenticalSeq);
    return RunEnd::Done;
}

RunEnd Delete(SeqBuffer& b, const SeqManipulateChoice& choice, bool& bIdenticalSeq, bool& frameCheck,
              ProgressSink& progress) {
    switch (choice.ridWhat) {
        case RidWhat::AllGaps:
            for (std::int32_t i = 0; i < b.lNumSeq; ++i) std::erase(b.sSeq[i], '-');
            if (Longest(b) == 0) return StopSaying(kNoSiteLeft);
            // The sequences usually had their gaps in different places, so their sites no longer
            // match: A-C and AAC become AC and AAC. The length is measured again for the same
            // reason.
            b.bAligned = false;
            b.iReadingFrame = 0;
            b.lSeqLen = static_cast<std::int32_t>(Longest(b));
            return RunEnd::Done;
        case RidWhat::FivePrime: return DeleteSegment5(b, choice.txtSite5, bIdenticalSeq, frameCheck);
        case RidWhat::ThreePrime: return DeleteSegment3(b, choice.txtSite3, bIdenticalSeq);
        case RidWhat::Middle: return DeleteSegmentMiddle(b, choice.txtSiteMiddle, bIdenticalSeq);
        case RidWhat::Ambiguous: return DeleteAmbiguous(b, bIdenticalSeq, progress);
        case RidWhat::SharedGaps: return DeleteSharedGaps(b, bIdenticalSeq);
        case RidWhat::WithQuestionMark: {
            const auto clean = [&](std::int32_t i) { return b.sSeq[i].find('?') == std::string::npos; };
            std::int32_t left = 0;
            for (std::int32_t i = 0; i < b.lNumSeq; ++i) left += clean(i) ? 1 : 0;
            // Counted before anything is moved, so that a refusal leaves the record unchanged.
            if (left == 0) return StopSaying(kNoSequenceLeft);
            KeepSequences(b, clean);
            return RunEnd::Done;
        }
    }
    // Reached by a value without a case, such as the unused index 1; the record is then left as it
    // is.
    return RunEnd::Done;
}

RunEnd KeepSites(SeqBuffer& b, bool polymorphic) {
    // The number of sites left is known only after the edit, so the whole record is copied and put
    // back if none remain.
    const SeqBuffer before = b;
    if (polymorphic) KeepPolymorphicSites(b.sSeq, b.lNumSeq, b.lSeqLen);
    else KeepMonomorphicSites(b.sSeq, b.lNumSeq, b.lSeqLen);
    // A record that had no sites to begin with is not a refusal, hence the second condition.
    if (b.lSeqLen == 0 && before.lSeqLen > 0) {
        b = before;
        return StopSaying(kNoSiteLeft);
    }
    // The kept sites were not neighbours before. If sites 3, 6 and 7 remain they stand side by
    // side without being a codon, so neither a coding type nor a frame can hold.
    if (b.sSeqType != "AA") b.sSeqType = "NonProtein";
    b.iReadingFrame = 0;
    return RunEnd::Done;
}

}  // namespace

std::int32_t WholeNumberOfBox(const std::string& text, const std::string& box) {
    const double value = RequireTypedNumber(text, box);
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined. 2.5 fails against its floor of 2, 2147483647 passes and 2147483648 is refused;
    // -2147483648 is refused too, as the limit applies to the absolute value.
    if (value != std::floor(value) || std::fabs(value) > std::numeric_limits<std::int32_t>::max())
        RefuseTypedValue(text, box, "a whole number");
    return static_cast<std::int32_t>(value);
}

std::vector<std::string> SeqNameList(const std::string& text) {
    // One name a line whatever the line break: CR LF, LF or CR.
    std::string joined = ReplaceAll(text, "\r\n", ",");
    const auto separates = [](char c) { return c == '\t' || c == ' ' || c == '\n' || c == '\r'; };
    std::replace_if(joined.begin(), joined.end(), separates, ',');
    std::vector<std::string> entries = SplitAt(joined, ",");
    // Just the tail is trimmed, and one entry stays even if it is blank. "B, A" with a line break
    // at the end turns into "B,,A,": the last empty entry goes, the one between the names stays
    // and sorts to the front.
    std::size_t last = entries.size();
    while (last > 1 && TrimBlanks(entries[last - 1]).empty()) --last;
    entries.resize(last);
    // KeepNamed searches this list by bisection, so the sort must not be dropped.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::optional<std::pair<std::int32_t, std::int32_t>> MiddleSegment(const std::string& text) {
    if (text.find(',') == std::string::npos) return std::nullopt;
    // Nothing is returned only for a missing comma. Zero, negative or too large numbers are passed
    // on and judged by DeleteSegmentMiddle, which knows the sequence length.
    return std::pair{LeadingWholeNumber(TextBefore(text, ",")), LeadingWholeNumber(TextAfterLast(text, ","))};
}

RunEnd RunSeqManipulation(SeqBuffer& b, const SeqManipulateChoice& choice, bool& bIdenticalSeq,
                          ProgressSink& progress) {
    // Taken before any edit and never updated, so a handler may use these lengths only with the
    // original positions.
    std::vector<std::int32_t> lengths(static_cast<std::size_t>(b.lNumSeq));
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) lengths[i] = static_cast<std::int32_t>(b.sSeq[i].size());
    const std::int32_t shortest = lengths.empty() ? 0 : *std::min_element(lengths.begin(), lengths.end());
    progress.setRange(0, b.lNumSeq);
    bool frameCheck = false;
    RunEnd end = RunEnd::Done;
    switch (choice.doWhat) {
        // The keys have to be a copy of the names, because SortBy moves the names themselves out
        // of the record.
        case DoWhat::SortByName: SortBy(b, std::vector<std::string>(b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq)); break;
        case DoWhat::SortByLength: SortBy(b, lengths); break;
        case DoWhat::Degenerate: DegenerateCodSeq(b.sSeq, b.lNumSeq, b.lSeqLen, tGenCode()); break;
        case DoWhat::PurinePyrimidine:
            for (std::int32_t i = 0; i < b.lNumSeq; ++i) {
                for (char& c : b.sSeq[i]) {
                    // Letters other than these four stay, among them gaps and ambiguity codes:
                    // ACGU-N becomes RYRY-N.
                    if (c == 'A' || c == 'G') c = 'R';
                    else if (c == 'C' || c == 'U') c = 'Y';
                }
            }
            b.sSeqType = "Binary";
            b.iReadingFrame = 0;
            break;
        case DoWhat::Polymorphic: end = KeepSites(b, true); break;
        case DoWhat::Monomorphic: end = KeepSites(b, false); break;
        case DoWhat::KeepLonger: end = KeepLonger(b, lengths, choice.txtSeqLenThreshold); break;
        case DoWhat::KeepRightmost: end = KeepRightmost(b, lengths, shortest, choice.txtRightMost, frameCheck); break;
        case DoWhat::KeepNamed: end = KeepNamed(b, lengths, choice.txtSeqToKeep); break;
        case DoWhat::Unassigned: break;
        case DoWhat::Delete: end = Delete(b, choice, bIdenticalSeq, frameCheck, progress); break;
    }
    // The type is tested again because it may have changed since the flag was raised, and a
    // stopped run gets no new frame.
    if (end == RunEnd::Done && frameCheck && IsCoding(b)) CheckFrame(b);
    return end;
}

}  // namespace korvi::sequence
