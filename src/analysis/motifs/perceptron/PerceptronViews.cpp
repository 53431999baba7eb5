/*
 * Turns the training groups and the target list into plain text for display by handing them to the
 * sequence buffer's listing functions.
 */
#include "analysis/motifs/perceptron/PerceptronViews.h"

#include "foundation/LineBreak.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/SeqBufferView.h"

namespace korvi::motifs {

std::string TrainingSeqText(const PerceptronTrainSet& set, ProgressSink& progress) {
    // One listing serves both groups, so they share the sequence type, display limits and progress
    // sink and differ only in sequences, names and count.
    const auto listing = [&](const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                             std::int32_t n) {
        return seqio::SeqBufferViewText(seqs, names, n, true, set.bIsNuc, oIni().MaxSeqDisplay(),
                                        oIni().MaxSeqLenDisplay(), "", progress);
    };
    return "Sequences in positive group:" + kCrLf + listing(set.sPosSeq, set.sPosName, set.lNumPosSeq) + kCrLf +
           "Sequences in negative group:" + kCrLf + listing(set.sNegSeq, set.sNegName, set.lNumNegSeq);
}

std::string TargetSeqText(const PerceptronTargetSet& set) {
    return seqio::SeqNameLenTableText(set.sTargetName, set.lTargetLen, set.lNumTarget);
}

}  // namespace korvi::motifs
