#pragma once
// The whole-buffer operations of "Sequence manipulation": sorting, recoding
// to purines and pyrimidines, keeping polymorphic or monomorphic sites, long
// sequences, the rightmost sites or named sequences, and the deletions of
// gaps, end and middle segments, unresolved sites, shared gaps and
// sequences with "?". A run works on the record it is given; the window
// hands it a copy and keeps the result only when the run reaches its end.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Host.h"
#include "sequence/SeqBuffer.h"

namespace korvi::sequence {

// The operations, by their option index.
enum class DoWhat : int {
    SortByName = 0,
    SortByLength = 1,
    Degenerate = 2,
    PurinePyrimidine = 3,
    Polymorphic = 4,
    Monomorphic = 5,
    KeepLonger = 6,
    KeepRightmost = 7,
    KeepNamed = 8,
    Unassigned = 9,
    Delete = 10,
};

// The deletions, by their option index (1 is not used).
enum class RidWhat : int {
    AllGaps = 0,
    FivePrime = 2,
    ThreePrime = 3,
    Middle = 4,
    Ambiguous = 5,
    SharedGaps = 6,
    WithQuestionMark = 7,
};

extern const char* const kSeqToKeepHint;

// What the window holds when "Run" is clicked.
struct SeqManipulateChoice {
    DoWhat doWhat = DoWhat::KeepLonger;
    RidWhat ridWhat = RidWhat::AllGaps;
    std::string txtSeqLenThreshold = "300";
    std::string txtRightMost = "3";
    std::string txtSeqToKeep = kSeqToKeepHint;
    std::string txtSite5 = "3";
    std::string txtSite3 = "3";
    std::string txtSiteMiddle = "N1,N2";
};

// The whole number typed into the box of this caption (blanks around it
// allowed); anything else, a fraction too, is refused naming the box.
std::int32_t WholeNumberOfBox(const std::string& text, const std::string& box);
// The names typed into the list box, split at tabs, blanks, line breaks and
// commas, up to the last entry that is not blank, sorted by character codes.
std::vector<std::string> SeqNameList(const std::string& text);
// "N1,N2": the whole numbers at the start of the text before the first comma
// and after the last; nothing when the text holds no comma.
std::optional<std::pair<std::int32_t, std::int32_t>> MiddleSegment(const std::string& text);

enum class RunEnd { Done, Stopped };

// Carries out the chosen operation on the record. Stopped when a message or
// a refused question ended the run early; the record may then be half
// changed, and the caller drops it.
// bIdenticalSeq is set by the deletions that check for identical sequences.
RunEnd RunSeqManipulation(SeqBuffer& b, const SeqManipulateChoice& choice, bool& bIdenticalSeq,
                          ProgressSink& progress);

}  // namespace korvi::sequence
