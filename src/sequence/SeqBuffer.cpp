#include "sequence/SeqBuffer.h"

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

void Empty(SeqBuffer& b) {
    b.sSeq.clear();
    b.sSeqName.clear();
    b.lNumSeq = 0;
    b.lSeqLen = 0;
    b.bAligned = false;
    b.iReadingFrame = 0;
    b.sSeqType.clear();
}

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

}  // namespace korvi::sequence
