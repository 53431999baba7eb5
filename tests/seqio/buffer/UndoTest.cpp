// The buffer's three undo levels.

#include <gtest/gtest.h>

#include "RecordingBufferWindow.h"
#include "sequence/SeqBuffer.h"

namespace korvi::test {
namespace {

using namespace sequence;

// Checks pushing, popping and clearing over the shared current buffer and its three undo copies,
// which the tests reach through global accessors. Every state is a one-sequence buffer known by
// its name, so comparing whole buffers shows which state sits at which level. The copies and the
// count in iNumUndo() have to move together, and most tests check both.
SeqBuffer State(const std::string& name) { return MakeBuffer({name}, {"ACGU"}); }

void Push() { PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3()); }

bool Erased(const SeqBuffer& b) { return b.lNumSeq == 0 && b.sSeq.empty() && b.lSeqLen == 0 && b.sSeqType.empty(); }

class Undo : public BufferTest {};

TEST_F(Undo, ThreeDeepAndBack) {
    tSeq() = State("A");
    Push();
    tSeq().sSeqName[0] = "changed";  // a copy never shares its data
    EXPECT_EQ(tSeqUndo1().sSeqName[0], "A");
    tSeq() = State("B");
    Push();
    tSeq() = State("C");
    Push();
    tSeq() = State("D");
    EXPECT_EQ(iNumUndo(), 3);
    EXPECT_EQ(tSeqUndo1(), State("C"));
    EXPECT_EQ(tSeqUndo2(), State("B"));
    EXPECT_EQ(tSeqUndo3(), State("A"));
    for (const char* expected : {"C", "B", "A"}) {
        PopSeqUndo();
        EXPECT_EQ(tSeq(), State(expected));
    }
    EXPECT_EQ(iNumUndo(), 0);
    EXPECT_TRUE(Erased(tSeqUndo1()) && Erased(tSeqUndo2()) && Erased(tSeqUndo3()));
}

// A fourth push drops the oldest copy and keeps three levels, each pop going
// one state further back (the count does not climb to 4 and repeat a state).
TEST_F(Undo, FourthPushDropsTheOldest) {
    // The last push stores D while D is still current, so the levels then hold D, C and B. The
    // first pop gives D once more and A cannot be reached.
    for (const char* name : {"A", "B", "C", "D"}) {
        tSeq() = State(name);
        Push();
    }
    EXPECT_EQ(iNumUndo(), 3);
    for (const char* expected : {"D", "C", "B"}) {
        PopSeqUndo();
        EXPECT_EQ(tSeq(), State(expected));
    }
    EXPECT_EQ(iNumUndo(), 0);
}

// With a count of zero the pop must do nothing; copying an empty level back would wipe the user's
// sequences.
TEST_F(Undo, PopWithoutLevelKeepsTheBuffer) {
    tSeq() = State("A");
    PopSeqUndo();
    EXPECT_EQ(tSeq(), State("A"));
    EXPECT_EQ(iNumUndo(), 0);
}

TEST_F(Undo, ClearingEmptiesButKeepsRnaFlag) {
    tSeq() = State("A");
    tSeq().bIsRNA = true;
    tSeq().iReadingFrame = 2;
    Push();
    Push();
    // The pair list lies outside the four buffers, yet ClearSeqUndo has to empty it too.
    sPairLabel() = {"a-b"};
    lNumPair() = 1;
    ClearUndoLevels(tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    EXPECT_EQ(tSeq().sSeqName[0], "A");
    EXPECT_EQ(iNumUndo(), 0);
    Push();
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    for (const SeqBuffer* b : {&tSeq(), &tSeqUndo1(), &tSeqUndo2(), &tSeqUndo3()}) {
        EXPECT_TRUE(Erased(*b));
        EXPECT_FALSE(b->bAligned);
        EXPECT_EQ(b->iReadingFrame, 0);
    }
    // The flag set before the clearing is the one buffer value here that outlives it.
    EXPECT_TRUE(tSeq().bIsRNA);
    EXPECT_EQ(lNumPair(), 0);
    EXPECT_TRUE(sPairLabel().empty());
}

}  // namespace
}  // namespace korvi::test
