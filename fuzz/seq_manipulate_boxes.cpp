// Feeds arbitrary bytes to the text boxes of "Sequence manipulation": the
// whole-number boxes, the name list and the middle segment, and runs every
// operation that reads a box on a small buffer with the text typed in. A run
// either ends, stops with a message, or raises a run-time error; a run that
// ends leaves one site or more in one sequence or more, the names in step.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/CatchError.h"
#include "sequence/editing/SeqManipulate.h"

using namespace korvi;
using namespace korvi::sequence;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

SeqBuffer Small(bool aligned) {
    SeqBuffer b;
    b.sSeq = aligned ? std::vector<std::string>{"ACGU-ACGUN", "ACG?-ACGAA", "UCGUAACG-A"}
                     : std::vector<std::string>{"ACGU-A", "ACG?-ACGAA", "UC"};
    b.sSeqName = {"seq1", "seq 2", "Seq3"};
    b.lNumSeq = 3;
    b.lSeqLen = 10;
    b.bAligned = aligned;
    b.sSeqType = aligned ? "Standard" : "NonProtein";
    b.iReadingFrame = aligned ? 1 : 0;
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), std::min<std::size_t>(size - 1, 4000));
    const std::vector<std::string> names = SeqNameList(text);
    Check(!names.empty());
    for (std::size_t i = 0; i < names.size(); ++i) {
        Check(names[i].find_first_of(",\t ") == std::string::npos);
        if (i > 0) Check(!(names[i] < names[i - 1]));
    }
    MiddleSegment(text);
    CatchRunError([&] { WholeNumberOfBox(text, "Keep rightmost sites"); });

    SeqManipulateChoice choice;
    choice.txtSeqLenThreshold = choice.txtRightMost = choice.txtSeqToKeep = text;
    choice.txtSite5 = choice.txtSite3 = choice.txtSiteMiddle = text;
    const int pick = data[0] % 9;
    choice.doWhat = pick < 3 ? static_cast<DoWhat>(6 + pick) : DoWhat::Delete;
    constexpr RidWhat kDeletions[] = {RidWhat::AllGaps, RidWhat::FivePrime, RidWhat::ThreePrime,
                                      RidWhat::Middle, RidWhat::Ambiguous, RidWhat::WithQuestionMark};
    if (pick >= 3) choice.ridWhat = kDeletions[pick - 3];
    SeqBuffer b = Small(data[0] & 0x80);
    bool identical = false;
    RunEnd end = RunEnd::Stopped;
    const bool raised = CatchRunError([&] { end = RunSeqManipulation(b, choice, identical, host().progress()); })
                            .has_value();
    if (raised || end == RunEnd::Stopped) return 0;
    Check(b.lNumSeq >= 1 && b.sSeq.size() == static_cast<std::size_t>(b.lNumSeq));
    Check(b.sSeqName.size() == b.sSeq.size());
    bool anySite = false;
    for (const std::string& s : b.sSeq) anySite = anySite || !s.empty();
    Check(anySite);
    return 0;
}
