/*
 * Chooses and starts the run that fits the input and the options of the distance-method window.
 * DistOptState carries the data in and the report, tree text, error text and outcome out.
 * DispatchDistRun first settles the user trees and the place of the outgroup, then routes
 * matrices, structures or sequences to their own helper, which picks the run. These preparations
 * must come first, because the routing tests the user trees and FastME's runs expect the outgroup
 * at position 0. The helpers return true or false, and the dispatch turns that, or a cancellation,
 * into Done, Error or Cancel.
 */
#include "tree/build/seq/DistRunDispatch.h"

#include <utility>

#include "align/pairwise/mBlastAnchoredPairwiseAlign.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "numeric/DistMatrix.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "tree/build/seq/ConsensusRuns.h"
#include "tree/build/DistRuns.h"
#include "tree/build/seq/SeqDistRuns.h"
#include "tree/build/seq/StructDistRuns.h"
#include "tree/build/seq/TwoSeqDistReport.h"

namespace korvi::tree {

// Swaps rather than shifts: with the outgroup at 2, A, B, C, D becomes C, B, A, D. The state
// itself is changed, and a second call with the same index would swap the sequences and names
// back. Data, anchors and names must move together, since they are matched by position alone.
void MoveOutgroupFirst(DistOptState& state, int lOutgroup) {
    if (lOutgroup == 0) return;
    auto& otu = state.tOTU;
    if (state.iInputKind == DistInputKind::Matrix) {
        for (numeric::DistMatrix& matrix : state.MatArrayIn) matrix.SwapTaxonToFirst(lOutgroup);
    } else if (otu.SeqBytes.size() > static_cast<std::size_t>(lOutgroup)) {
        std::swap(otu.SeqBytes[0], otu.SeqBytes[lOutgroup]);
        if (state.tAnchors) {
            // The anchors follow their sequences.
            std::vector<std::int32_t> order(otu.SeqBytes.size());
            for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<std::int32_t>(k);
            // For four sequences and the outgroup at 2 the order becomes 2, 1, 0, 3, the same swap
            // as the one made on the sequences.
            std::swap(order[0], order[static_cast<std::size_t>(lOutgroup)]);
            // The anchors are shared and const, so a permuted copy takes their place; another
            // holder of the old pointer still sees the old order.
            state.tAnchors = std::make_shared<const align::BlastAnchors>(align::PermuteAnchors(*state.tAnchors, order));
        }
    }
    // The names are swapped for matrices and sequences alike, and at() throws when the index lies
    // past the list.
    std::swap(otu.sOTUName.at(0), otu.sOTUName.at(lOutgroup));
}

namespace {

// The user trees take part only where the options choose them: Fitch's
// user-tree box, or FastME's initial tree "User tree". Trees read for one
// choice must not be evaluated by a method the user picked afterwards.
bool TakesUserTrees(const TreeMethodOpt& options) {
    return (options.method() == DistTreeMethod::Fitch && options.tFitch.bUserTree) || StartsFromUserTree(options);
}

// Given trees are evaluated rather than searched: always when there are
// several, and Fitch's single user tree too (FastME only starts from one).
bool EvaluatesUserTrees(const TreeMethodOpt& options, const UserTreeList& trees) {
    return trees.lNumTree >= 2 ||
           (trees.lNumTree == 1 && options.method() == DistTreeMethod::Fitch && options.tFitch.bUserTree);
}

// Where a consensus run puts its tree for a caller that wants the tree alone.
std::string* TreeOnly(DistOptState& state) { return state.bGetTreeOnly ? &state.sNHTreeOut : nullptr; }

// Several matrices lead to a consensus before the user trees are looked at, so given trees are
// evaluated only against a single matrix. That evaluation returns a report and takes no place for
// a lone tree.
bool RunMatrices(DistOptState& state, const TreeMethodOpt& TreeMethodOpt, ProgressSink* ProgressBar1) {
    if (state.MatArrayIn.size() > 1)
        return MultDistMatToConsensus(TreeMethodOpt, state.tUserTree, state.MatArrayIn, state.sOutText,
                                      state.sErrText, ProgressBar1, TreeOnly(state));
    if (!EvaluatesUserTrees(TreeMethodOpt, state.tUserTree))
        return DistMatTo1Tree(TreeMethodOpt, state.tUserTree, state.bGetTreeOnly, state.MatArrayIn.at(0),
                              state.sOutText, state.sErrText, state.sNHTreeOut, ProgressBar1);
    return EvalUserTreesFromMat(TreeMethodOpt, state.tUserTree, state.MatArrayIn.at(0), state.sOutText,
                                state.sErrText, ProgressBar1);
}

// The user trees fitted to the distances of the sequences.
bool EvalUserTreesFromSeq(DistOptState& state, const TreeMethodOpt& TreeMethodOpt, const DistModelOpt& DistModelOpt,
                          ProgressSink* ProgressBar1) {
    const OTUSeqSet& otu = state.tOTU;
    numeric::DistMatrix matrix;
    // The scoring pointer is taken inside the call, so what pairwiseScoring() returns lives until
    // the call is over. Storing the raw pointer beforehand could leave it dangling.
    if (!ComputeSeqDistMatrix(otu.SeqBytes, otu.sOTUName, otu.lNumOTU, otu.lSeqLen, state.iInputKind,
                              state.pairwiseScoring().get(), DistModelOpt, matrix, state.sErrText))
        return false;
    return EvalUserTreesFromMat(TreeMethodOpt, state.tUserTree, matrix, state.sOutText, state.sErrText,
                                ProgressBar1);
}

// Two sequences are compared; more give a tree of their structure distances.
bool RunStructures(DistOptState& state, const TreeMethodOpt& TreeMethodOpt, ProgressSink* ProgressBar1) {
    if (state.lNumStructOTU == 2)
        return analysis::structure::StructDist2Seq(state.tFoldSwitches, state.dblFoldT, state.sStructSeq[0],
                                                   state.sStructSeq[1], state.sStructName[0], state.sStructName[1],
                                                   state.sOutText, state.sErrText);
    return StructDistTo1Tree(state.tFoldSwitches, state.dblFoldT, TreeMethodOpt, state.tUserTree, state.sStructSeq,
                             state.sStructName, state.bGetTreeOnly, state.sOutText, state.sErrText, state.sNHTreeOut,
                             ProgressBar1);
}

// The order of the tests decides which option wins: two sequences, then resampling, then user
// trees, then several data sets, then one tree. Three user trees together with a bootstrap
// therefore give the bootstrap consensus, and the trees are not evaluated.
bool RunSequences(DistOptState& state, const TreeMethodOpt& TreeMethodOpt, const DistModelOpt& DistModelOpt,
                  const ResampleOpt& ResampleOpt, ProgressSink* ProgressBar1, ProgressSink* ProgressBar2) {
    const DistInputKind kind = state.iInputKind;
    // Two sequences make no tree, so they leave first; the resampling options go along to the
    // report instead of starting a consensus run.
    if (state.tOTU.lNumOTU == 2)
        return TwoSeqDistReport(state.tOTU, kind, DistModelOpt, ResampleOpt, seqio::sSeqFile(), state.sOutText,
                                state.sErrText);
    if (ResampleOpt.iBoot1Jack2 != 0)
        return ResampledSeqToConsensus(TreeMethodOpt, ResampleOpt, DistModelOpt, state.tOTU, state.tUserTree, kind,
                                       state.sOutText, state.sErrText, ProgressBar1, TreeOnly(state));
    if (EvaluatesUserTrees(TreeMethodOpt, state.tUserTree)) return EvalUserTreesFromSeq(state, TreeMethodOpt, DistModelOpt, ProgressBar1);
    // The data sets come from the shared seqio buffer and not from the state, so that buffer must
    // still hold the input when the run starts.
    if (state.bMultSetInput)
        return DistTreesMultSet(TreeMethodOpt, DistModelOpt, state.tUserTree, seqio::tMultSet(), kind, state.pairwiseScoring().get(),
                                state.bGetTreeOnly, state.bOutDistMat, state.bOutTreeLen, state.sOutText,
                                state.sErrText, state.sNHTreeOut, ProgressBar1, ProgressBar2);
    return DistTreeFromSeq(TreeMethodOpt, DistModelOpt, state.tUserTree, state.tOTU, kind, state.pairwiseScoring().get(),
                           state.bGetTreeOnly, state.sOutText, state.sErrText, state.sNHTreeOut, ProgressBar1);
}

}  // namespace

void DispatchDistRun(DistOptState& state, TreeMethodOpt& TreeMethodOpt, const DistModelOpt& DistModelOpt,
                     const ResampleOpt& ResampleOpt, ProgressSink* ProgressBar1, ProgressSink* ProgressBar2) {
    // Start from Error, so that a return which sets nothing else counts as a failure.
    state.iDoneCancelError = Done0Cancel1Error2::Error;
    // EvaluatesUserTrees accepts two or more trees without asking for the method, so a list the
    // options do not choose has to be emptied before the routing.
    if (!TakesUserTrees(TreeMethodOpt)) state.tUserTree = UserTreeList{};
    // Several data sets are left out because DistTreesMultSet puts the outgroup first by itself,
    // on copies.
    const bool holdsData = state.iInputKind == DistInputKind::Matrix || (state.isSequenceInput() && !state.bMultSetInput);
    if (TreeMethodOpt.method() == DistTreeMethod::FastME && holdsData)
        MoveOutgroupFirst(state, TreeMethodOpt.lOutgroup);

    if (state.iInputKind == DistInputKind::Structure) {
        bool done = false;
        // The result needs two flags: a false return here means that the user stopped the run,
        // while done tells whether a run that reached its end succeeded.
        if (!RunUnlessCancelled([&] { done = RunStructures(state, TreeMethodOpt, ProgressBar1); })) {
            state.sOutText.clear();
            state.iDoneCancelError = Done0Cancel1Error2::Cancel;
            return;
        }
        if (done) state.iDoneCancelError = Done0Cancel1Error2::Done;
        return;
    }
    // This test stands before the routing because RunSequences would send any two sequences to
    // TwoSeqDistReport, which is given no pairwise scoring.
    if (state.isSequenceInput() && state.tOTU.lNumOTU == 2 && state.bUnalignedInput && !state.bMultSetInput) {
        host().message("No function implemented for two unaligned sequences. You may aligned them first by click "
                       "'Alignment|Clustal', or let me know what kind of analysis you wish to have.",
                       MsgButtons::OK, MsgIcon::Information);
        // The user has been told; the run ends as a cancel, with no error box after it.
        state.sErrText.clear();
        state.iDoneCancelError = Done0Cancel1Error2::Cancel;
        return;
    }
    bool done = false;
    // The consensus runs signal a cancel by throwing from inside their loops, so the call is
    // wrapped here. If it finishes with done still false, the outcome stays Error and sErrText
    // holds the reason the run gave.
    const bool finished = RunUnlessCancelled([&] {
        done = state.iInputKind == DistInputKind::Matrix
                   ? RunMatrices(state, TreeMethodOpt, ProgressBar1)
                   : RunSequences(state, TreeMethodOpt, DistModelOpt, ResampleOpt, ProgressBar1, ProgressBar2);
    });
    if (!finished) {
        // Stopped by the user: nothing built, nothing to report.
        state.sOutText.clear();
        state.iDoneCancelError = Done0Cancel1Error2::Cancel;
        return;
    }
    if (done) state.iDoneCancelError = Done0Cancel1Error2::Done;
}

}  // namespace korvi::tree
