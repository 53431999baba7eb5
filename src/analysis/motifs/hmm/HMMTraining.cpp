#include "analysis/motifs/hmm/HMMTraining.h"

#include "analysis/motifs/hmm/HMM.h"
#include "analysis/motifs/hmm/HMMInput.h"
#include "seqio/formats/ReadSeqFasta.h"

namespace korvi::motifs {

const char* const kTrainingFileMessage =
    "The input file should contain two sequences, with the first being the sequence of observable symbols, e.g., "
    "ACBACCCBCB, and the second being the hidden stats, e.g., NBNGBBBBBN. See sample file TrainingHMM.fas "
    "included with KORVI.";

std::optional<TrainingSequences> ReadTrainingText(std::string_view text) {
    const seqio::SeqRecords records = seqio::SplitFASTA(text);
    if (records.lNumSeq != 2) return std::nullopt;
    return TrainingSequences{records.sSeq[0], records.sSeq[1]};
}

TrainingOutcome TrainHMMModel(const std::string& stateCode, const std::string& symbolCode,
                              const TrainingSequences& sequences, ProgressSink& progress) {
    TrainingOutcome outcome;
    const std::optional<IndexSeq> x =
        CodeIndices(sequences.observed, symbolCode, "observed sequence", "symbol", outcome.refusal);
    if (!x) return outcome;
    const std::optional<IndexSeq> h =
        CodeIndices(sequences.hidden, stateCode, "sequence of hidden states", "state", outcome.refusal);
    if (!h) return outcome;
    std::vector<bool> counted(stateCode.size(), false);
    for (std::size_t t = 0; t + 1 < h->size(); ++t) counted[(*h)[t]] = true;
    for (std::size_t j = 0; j < counted.size(); ++j) {
        if (counted[j]) continue;
        outcome.refusal = "The state " + stateCode.substr(j, 1) +
                          " does not occur before the last position of the hidden states, so its transition "
                          "probabilities cannot be estimated.";
        return outcome;
    }
    HMMModel model;
    model.lNumState = static_cast<std::int32_t>(stateCode.size());
    model.lNumSymbol = static_cast<std::int32_t>(symbolCode.size());
    model.sStateCode = SplitCodes(stateCode);
    model.sSymbolCode = SplitCodes(symbolCode);
    TrainHMM(model.lNumState, model.lNumSymbol, static_cast<std::int32_t>(x->size()), *x, *h, model.dblTransProb,
             model.dblEmitProb, progress);
    outcome.model = std::move(model);
    return outcome;
}

}  // namespace korvi::motifs
