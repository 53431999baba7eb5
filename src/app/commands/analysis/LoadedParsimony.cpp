#include "app/commands/analysis/LoadedParsimony.h"

#include <algorithm>

#include "distance/ReorderSeqByDivergence.h"
#include "foundation/AsciiCase.h"
#include "foundation/Host.h"
#include "sequence/SeqUtil.h"

namespace korvi::app {

namespace {

bool IsResolvedBase(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'U'; }

}  // namespace

tree::MPSequences ParsimonyInput(const sequence::SeqBuffer& loaded) {
    tree::MPSequences input{loaded.sSeq, loaded.sSeqName, loaded.lNumSeq, loaded.lSeqLen};
    for (std::string& s : input.sSeq)
        for (char& c : s) {
            c = UpperAscii(c);
            if (c == 'T') c = 'U';
        }
    std::vector<std::string> kept(input.sSeq.size());
    for (std::int32_t j = 0; j < input.lSeqLen; ++j) {
        const auto site = static_cast<std::size_t>(j);
        const bool clean = std::all_of(input.sSeq.begin(), input.sSeq.end(), [site](const std::string& s) {
            return site < s.size() && IsResolvedBase(s[site]);
        });
        if (clean)
            for (std::size_t i = 0; i < kept.size(); ++i) kept[i] += input.sSeq[i][site];
    }
    input.sSeq = std::move(kept);
    input.lSeqLen = input.sSeq.empty() ? 0 : static_cast<std::int32_t>(input.sSeq.front().size());
    sequence::MoveUnderscoreNamesLast(input.sSeq, input.sSeqName, input.lNumSeq);
    if (input.lSeqLen > 0)
        distance::ReorderSeqByDivergence(input.sSeq, input.sSeqName, input.lNumSeq, input.lSeqLen);
    return input;
}

bool LoadedSequencesEvaluator::EvalOne(std::int32_t OutGroupOpt, std::int32_t OutGroupNum, std::string& sTree,
                                       double& NumStep, double& CI, double& RI, double& RC) {
    const sequence::SeqBuffer& loaded = sequence::tSeq();
    if (loaded.lNumSeq == 0) {
        host().message("No sequences are loaded: parsimony scores are computed over the aligned sequences in the "
                       "buffer.",
                       MsgButtons::OK, MsgIcon::Information, "Maximum parsimony");
        return false;
    }
    if (loaded.lNumSeq < 4 || !loaded.bAligned) {
        host().message("Parsimony scores need at least four aligned sequences in the buffer.", MsgButtons::OK,
                       MsgIcon::Information, "Maximum parsimony");
        return false;
    }
    return tree::EvalOne(loaded.sSeq, loaded.sSeqName, loaded.lNumSeq, loaded.lSeqLen, OutGroupOpt, OutGroupNum, sTree,
                         NumStep, CI, RI, RC);
}

std::int32_t LoadedSequencesEvaluator::SequencePosition(const std::string& name) const {
    const auto& names = sequence::tSeq().sSeqName;
    for (std::size_t k = names.size(); k-- > 0;)
        if (names[k] == name) return static_cast<std::int32_t>(k + 1);
    return 0;
}

}  // namespace korvi::app
