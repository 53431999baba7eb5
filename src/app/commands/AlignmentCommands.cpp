#include "app/commands/AlignmentCommands.h"

#include <algorithm>

#include "align/zrt/mZRT.h"
#include "align/zrt/ui/frmZRTAlnParam.h"
#include "app/commands/CommandTable.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/buffer/SeqBufferView.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

bool HasTwoSequences(const sequence::SeqBuffer& b) {
    if (b.lNumSeq >= 2) return true;
    host().message("You need to have at least two sequences to align.", MsgButtons::OK, MsgIcon::Information, "");
    return false;
}

}  // namespace

void RunZRTAlignment(frmStart& window) {
    sequence::SeqBuffer& b = sequence::tSeq();
    if (!HasTwoSequences(b)) return;
    const bool bIsAA = b.sSeqType == "AA";
    align::ZrtParam p;
    if (!align::frmZRTAlnParam::GetAlnParam(!bIsAA, p.lMinLenForConstPenalty, p.lGapOpen, p.lGapExtend, p.lMatch,
                                            p.lMismatch, p.bUseSubMat, p.lSubMatInd, false, p.bKeepOriginalOrder,
                                            &window))
        return;
    // The aligner works on copies: the buffer changes all at once, and only
    // after a successful run.
    std::vector<std::string> seqs(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
    std::vector<std::string> names(b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq);
    std::string error, matrixText;
    const auto display = MainBufferWindow(window);
    if (!align::MapAlign(seqs, b.lNumSeq, bIsAA, p, error, matrixText, p.bKeepOriginalOrder ? nullptr : &names)) {
        display->setDisplayText(error);
        return;
    }
    std::copy(seqs.begin(), seqs.end(), b.sSeq.begin());
    std::copy(names.begin(), names.end(), b.sSeqName.begin());
    b.bAligned = true;
    b.lSeqLen = static_cast<std::int32_t>(b.sSeq[0].size());
    seqio::ShowSeqBuffer(*display, b, kCrLf + align::ZrtReport(bIsAA, p, matrixText));
    seqio::EnableMenusBySeqType(*display, b);
}

void AlignClustal_Click(frmStart& window) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!HasTwoSequences(b)) return;
    std::size_t longest = 0;
    for (std::int32_t k = 0; k < b.lNumSeq; ++k) longest = std::max(longest, b.sSeq[static_cast<std::size_t>(k)].size());
    const bool clustal = b.sSeqType == "AA" ? longest >= 5 : longest >= 13;
    if (!clustal) return RunZRTAlignment(window);
    host().message("\"Align Sequences Using Clustalw\" is not available yet for sequences this long.",
                   MsgButtons::OK, MsgIcon::Information);
}

void RegisterAlignmentCommands(CommandTable& table) {
    table.add("AlignClustal", [](frmStart& window) { GuardCommand([&] { AlignClustal_Click(window); }); });
}

}  // namespace korvi::app
