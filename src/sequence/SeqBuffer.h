#pragma once
// The global sequence buffer tSeq and its three-level undo stack. The whole
// program works on this one buffer: the file-opening road fills it, the
// Sequences-menu commands change it, the analyses read it.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::sequence {

struct SeqBuffer {
    std::vector<std::string> sSeq;         // sequences, 0-based
    std::vector<std::string> sSeqName;     // names, parallel to sSeq
    std::vector<std::string> sSeqTmpName;  // placeholder names "xzxz0", "xzxz1", ...
    std::int32_t lNumSeq = 0;
    std::int32_t lSeqLen = 0;
    bool bAligned = false;
    bool bIsRNA = false;
    std::string sSeqType;                  // "NonProtein", "AA", "Binary" or a genetic code's short name
    std::int16_t iReadingFrame = 0;
    bool operator==(const SeqBuffer&) const = default;
};

// The buffer, its undo copies (newest first) and the count of copies in use.
SeqBuffer& tSeq();
SeqBuffer& tSeqUndo1();
SeqBuffer& tSeqUndo2();
SeqBuffer& tSeqUndo3();
std::int16_t& iNumUndo();

// Labels of the sequence pairs for the pair-choosing windows.
std::vector<std::string>& sPairLabel();
std::int32_t& lNumPair();

// Empties the buffer, the three undo copies and the pair labels and sets the
// undo count to 0. Placeholder names and the RNA flag keep their values.
void ClearSeqUndo(SeqBuffer& seq, SeqBuffer& undo1, SeqBuffer& undo2, SeqBuffer& undo3);

// Saves a copy of the buffer as the newest undo level; the older levels move
// down one place and the oldest of three is dropped. The count never goes
// above 3, so every pop restores an earlier state.
void PushSeqUndo(const SeqBuffer& seq, SeqBuffer& undo1, SeqBuffer& undo2, SeqBuffer& undo3);
// Restores the buffer from the newest level and drops that level. With no
// level in use nothing happens: there is nothing to go back to.
void PopSeqUndo();
// Empties the three levels and sets the count to 0; the buffer stays.
void ClearUndoLevels(SeqBuffer& undo1, SeqBuffer& undo2, SeqBuffer& undo3);

}  // namespace korvi::sequence
