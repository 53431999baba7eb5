#include "sequence/SeqBuffer.h"

#include <algorithm>
#include <utility>

namespace korvi::sequence {

namespace {

struct BufferState {
    SeqBuffer seq, undo1, undo2, undo3;
    std::int16_t numUndo = 0;
    std::vector<std::string> pairLabel;
    std::int32_t numPair = 0;
};

BufferState& State() {
    static BufferState state;
    return state;
}

// An erased undo level: no data, but its placeholder names and flags stay.
void Erase(SeqBuffer& b) {
    b.sSeq.clear();
    b.sSeqName.clear();
    b.lNumSeq = 0;
    b.lSeqLen = 0;
    b.sSeqType.clear();
}

void Empty(SeqBuffer& b) {
    Erase(b);
    b.bAligned = false;
    b.iReadingFrame = 0;
}

constexpr std::int16_t kUndoLevels = 3;

}  // namespace

SeqBuffer& tSeq() { return State().seq; }
SeqBuffer& tSeqUndo1() { return State().undo1; }
SeqBuffer& tSeqUndo2() { return State().undo2; }
SeqBuffer& tSeqUndo3() { return State().undo3; }
std::int16_t& iNumUndo() { return State().numUndo; }
std::vector<std::string>& sPairLabel() { return State().pairLabel; }
std::int32_t& lNumPair() { return State().numPair; }

void ClearSeqUndo(SeqBuffer& seq, SeqBuffer& undo1, SeqBuffer& undo2, SeqBuffer& undo3) {
    for (SeqBuffer* b : {&seq, &undo1, &undo2, &undo3}) Empty(*b);
    sPairLabel().clear();
    lNumPair() = 0;
    iNumUndo() = 0;
}

void PushSeqUndo(const SeqBuffer& seq, SeqBuffer& undo1, SeqBuffer& undo2, SeqBuffer& undo3) {
    std::int16_t& count = iNumUndo();
    if (count >= 2) undo3 = std::move(undo2);
    if (count >= 1) undo2 = std::move(undo1);
    undo1 = seq;
    count = std::min<std::int16_t>(count + 1, kUndoLevels);
}

void PopSeqUndo() {
    std::int16_t& count = iNumUndo();
    if (count <= 0) return;
    BufferState& s = State();
    s.seq = std::move(s.undo1);
    s.undo1 = std::move(s.undo2);
    s.undo2 = std::move(s.undo3);
    // The levels no longer in use are erased, the moved-from ones included.
    SeqBuffer* levels[] = {&s.undo1, &s.undo2, &s.undo3};
    for (int level = count - 1; level < kUndoLevels; ++level) Erase(*levels[level]);
    --count;
}

void ClearUndoLevels(SeqBuffer& undo1, SeqBuffer& undo2, SeqBuffer& undo3) {
    for (SeqBuffer* b : {&undo1, &undo2, &undo3}) Erase(*b);
    iNumUndo() = 0;
}

}  // namespace korvi::sequence
