/*
 * Runs each data set of a multi-set record through the same distance model, then either builds one
 * tree per set and a consensus from them, or writes the matrices as text blocks to one file. Both
 * runs first ask RefusalOf, turn the distance choices into a model with ModelOf, and then loop
 * over the sets; a set that fails is counted or listed while the others go on. Trees are built on
 * placeholder names, and the sequence names come in at the consensus step. A cancel leaves either
 * loop by an exception, while a refusal returns false with the reason in sError.
 */
#include "analysis/simulation/SetTrees.h"

#include <algorithm>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "numeric/DistMatrix.h"
#include "tree/build/DistRuns.h"
#include "tree/build/seq/ConsensusRuns.h"
#include "tree/build/seq/SeqDistRuns.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::analysis::simulation {

namespace {

using tree::DistTreeMethod;

const char* const kLogDetNote =
    "KORVI team. 2003. Distances with indel-containing sites in frequencies and substitution patterns.";

// RefusalOf tests the position in iMethod, while OptionsText picks its lines by the text in sName,
// so both must stand for the same entry of the distance list.
tree::DistModelOpt ModelOf(const GenDistOpt& opt) {
    tree::DistModelOpt model;
    model.iModel = opt.iMethod;
    model.dblAlpha = opt.dblAlpha;
    model.dblKsKaWeight = opt.dblKsKaWt;
    model.sModel = opt.sName;
    return model;
}

// What the run refuses before it starts, or "".
std::string RefusalOf(const GenDistOpt& tDistOpt, tree::DistInputKind kind, const seqio::MultSetData& data) {
    // Tested first, so that the later steps can count on at least one set and three names; the
    // clamp of the outgroup to n - 1 and the lookups at index 0 rely on it.
    if (data.lNumSet < 1 || data.lNumSeqPerSet < 3)
        return "Trees of several data sets need at least one data set of three or more sequences.";
    // FirstEmptySet gives 0 when no set is empty; any other value goes into the message as the
    // number of the set.
    if (const int empty = seqio::FirstEmptySet(data))
        return "Data set " + std::to_string(empty) + " holds no sequences.";
    if (!tree::SeqDistModelComputed(kind, tDistOpt.iMethod)) return tree::UnavailableModelText(ModelOf(tDistOpt));
    return "";
}

std::string YesNo(bool yes, const char* end = "") { return std::string(yes ? "Yes" : "No") + end; }

// Reads only the options of the chosen method. The return after the switch serves a value that
// matches no case and adds nothing to the report.
std::string MethodLines(const TreeBuildOpt& o) {
    switch (o.method()) {
        case DistTreeMethod::NJ: return "Input order randomized: " + YesNo(o.tNJ.bJumble) + kCrLf;
        case DistTreeMethod::UPGMA: return "Input order randomized: " + YesNo(o.tUPGMA.bJumble) + kCrLf;
        case DistTreeMethod::FastME: {
            static const char* const kInitial[] = {"user tree.", "GME.", "BME."};
            static const char* const kSwap[] = {"None.", "OLS.", "Balanced."};
            // The clamp keeps the index inside the table: -1 reads as "user tree." and 5 as
            // "BME.".
            const int initial = std::clamp(o.tFastME.lInitialTree, 0, 2);
            // No swapping is "None."; with swapping the evaluation names it.
            const int swap = o.tFastME.lBranchSwap == 0 ? 0 : 1 + std::clamp(o.tFastME.lTreeEval, 0, 1);
            // With lBranchSwap 1 and lTreeEval 1 the swap index is 1 + 1 = 2, "Balanced."; with
            // lBranchSwap 0 it is 0, whatever lTreeEval holds.
            return std::string("Initial tree generation: ") + kInitial[initial] + kCrLf + "Tree swapping: " +
                   kSwap[swap] + kCrLf;
        }
        case DistTreeMethod::Fitch:
            return "Input order randomized: " +
                   (o.tFitch.bJumble ? "Yes. Randomized for " + std::to_string(o.tFitch.iNumJumble) + " times."
                                     : std::string("No.")) +
                   kCrLf + "Global optimization: " + YesNo(o.tFitch.bGlobal, ".") + kCrLf;
    }
    return "";
}

// TreeBlock in SimSetAnalysis.cpp looks for the first "Trees" in the report it is given. The fixed
// wording here has only the singular "Tree", so the heading that BuildSetTrees adds below is not
// mistaken for an earlier word; keep it so.
std::string OptionsText(const TreeBuildOpt& tTreeOpt, const GenDistOpt& tDistOpt, const std::string& outgroup) {
    std::string text = "Phylogenetics with KORVI" + kCrLf + kCrLf + "I. Distance options:" + kCrLf +
                       "Genetic distance: " + tDistOpt.sName + kCrLf;
    if (tDistOpt.sName == "Li93Weighted")
        text += "  Ka/Ks weight = " + PlainNumberText(tDistOpt.dblKsKaWt) + kCrLf + kCrLf;
    else if (tDistOpt.sName == "LogDet" || tDistOpt.sName == "Lake94")
        text += std::string("(Please read '") + kLogDetNote +
                "' for subtle differences in computation between LogDet and Lake94 distances among different "
                "programs.)" +
                kCrLf + kCrLf;
    else
        text += kCrLf;
    if (tDistOpt.dblAlpha > 0) text += "  Shape parameter alpha: " + PlainNumberText(tDistOpt.dblAlpha) + kCrLf;
    text += kCrLf + kCrLf + "II. Tree options: " + kCrLf + "Outgroup: " + outgroup + kCrLf;
    return text + MethodLines(tTreeOpt);
}

// FastME's initial user tree on the placeholder names the trees are built on.
tree::UserTreeList UserTreeOnPlaceholders(const TreeBuildOpt& tTreeOpt, const tree::UserTreeList& tUserTree,
                                          const std::vector<std::string>& names) {
    // Works on a copy, because the caller's trees must keep their own names. Only the first tree
    // is renamed, as FastME starts from that one.
    tree::UserTreeList userTree = tUserTree;
    if (tree::StartsFromUserTree(tTreeOpt) && userTree.lNumTree > 0)
        tree::ReplaceOTUNameByIndex(userTree.sTree[0], names, static_cast<std::int32_t>(names.size()), true,
                                    tree::sTmpNamePrefix());
    return userTree;
}

// The first name padded to the names' column, as PHYLIP reads a lower
// triangle: every name fills the column, the first one too.
std::string PhylipBlock(const std::vector<double>& packed, const std::vector<std::string>& names, int decimals) {
    const int n = static_cast<int>(names.size());
    std::string block = FormatDistMatrix(packed, n, names, decimals);
    // The search begins after the opening line break, so it finds the end of the count line; first
    // is then the offset at which the row of names[0] starts.
    const std::size_t first = block.find(kCrLf, kCrLf.size()) + kCrLf.size();
    const int width = std::max<int>(10, static_cast<int>(MaxNameLen(names, n)));
    // A first name of 3 letters in a column of 10 gets 7 spaces after it; a name that already
    // fills the column gets none.
    block.insert(first + names[0].size(), static_cast<std::size_t>(std::max(0, width - static_cast<int>(names[0].size()))), ' ');
    return block;
}

}  // namespace

bool BuildSetTrees(const TreeBuildOpt& tTreeOpt, const GenDistOpt& tDistOpt, tree::DistInputKind kind,
                   const tree::UserTreeList& tUserTree, const seqio::MultSetData& data, std::string& sOut,
                   std::string& sError, ProgressSink* pbSets, bool /*bShowSecondBar*/, ProgressSink* /*pbSecond*/) {
    if (const std::string refusal = RefusalOf(tDistOpt, kind, data); !refusal.empty()) {
        sError = refusal;
        return false;
    }
    // Checked before any distance is computed, since without a tree to start from each set would
    // fail in turn.
    if (tree::StartsFromUserTree(tTreeOpt) && tUserTree.lNumTree < 1) {
        sError = "FastME was asked to start from a user tree, but no user tree was read.";
        return false;
    }
    const int n = data.lNumSeqPerSet;
    const int N = data.lNumSet;
    const std::vector<std::string> names(data.sSeqName.begin(), data.sSeqName.begin() + n);
    // The same placeholders label the matrices and the initial user tree, so FastME finds the same
    // leaves in both.
    const std::vector<std::string> placeholders = tree::PlaceholderNames(n);
    const tree::UserTreeList userTree = UserTreeOnPlaceholders(tTreeOpt, tUserTree, names);
    const tree::DistModelOpt model = ModelOf(tDistOpt);

    tree::TreeCollection collected;
    if (pbSets) pbSets->setRange(0, N);
    for (int s = 0; s < N; ++s) {
        ThrowIfCancelled("BuildSetTrees");
        numeric::DistMatrix matrix;
        std::string details, tree, error;
        double length = 0.0;
        // The tree is built only if the distances were computed; a failure of either step counts
        // against the set and the loop goes on. The length of the first set serves for all sets,
        // so they must be equally long.
        if (tree::ComputeSeqDistMatrix(seqio::SetSeqs(data, s), placeholders, n, data.lSetSeqLen.at(0), kind, nullptr,
                                       model, matrix, details) &&
            tree::BuildDistTree(tTreeOpt, userTree, matrix, tree, length, error, false, nullptr))
            collected.Add(tree, length, true);
        else
            collected.AddFailure();
        if (pbSets) pbSets->setValue(s + 1);
    }
    if (pbSets) pbSets->setValue(0);
    // One tree is enough to go on; only a run without any is an error.
    if (collected.count == 0) {
        sError = "No tree could be built from any of the " + std::to_string(N) + " data sets.";
        return false;
    }
    // The outgroup is an index from 0, held inside the names: with 5 sequences a choice of 9
    // becomes 4.
    const int outgroup = std::clamp(tTreeOpt.lOutgroup, 0, n - 1);
    // This call receives both the collected trees and the real names, and the report reads
    // collected.trees after it, so keep the two in this order.
    const std::string consensus = tree::ConsensusOfCollection(collected, outgroup, names);
    if (consensus.empty()) {
        sError = "The consensus of the trees could not be computed.";
        return false;
    }
    host().showTree(TreeShowRequest{consensus, "Consensus tree", 2, true, false});

    // Filled only after every check has passed, so a false return leaves sOut as the caller had
    // it. TreeBlock relies on the "Trees:" heading and the word "Majority" to find the trees
    // again.
    sOut = OptionsText(tTreeOpt, tDistOpt, tree::NewickName(names[outgroup])) + kCrLf + kCrLf + "Trees:" + kCrLf + collected.trees +
           kCrLf + kCrLf + "Majority-rule consensus tree from " + std::to_string(collected.count) + " data sets." +
           kCrLf + kCrLf + consensus + kCrLf + "(The values next to nodes are percentage values.)";
    if (collected.failures() > 0)
        sOut += kCrLf + kCrLf + std::to_string(collected.failures()) + " of the " + std::to_string(N) +
                " data sets gave no tree (their distances could not be computed).";
    return true;
}

// An empty input path must stay empty, or the result would be a bare ".dis".
std::string SetDistFilePath(const std::string& sSeqFile) {
    if (sSeqFile.empty()) return "";
    return FileNamePart(sSeqFile, true) + ".dis";
}

// Gathers all the blocks in memory and writes once at the end, so a cancel or a run without any
// distances leaves an existing file at path untouched.
bool WriteSetDistMatrices(const GenDistOpt& tDistOpt, tree::DistInputKind kind, const seqio::MultSetData& data,
                          const std::string& path, std::string& sOut, std::string& sError, ProgressSink* pbSets,
                          ProgressSink* /*pbSecond*/, std::int16_t iDecimals) {
    if (const std::string refusal = RefusalOf(tDistOpt, kind, data); !refusal.empty()) {
        sError = refusal;
        return false;
    }
    const int n = data.lNumSeqPerSet;
    const int N = data.lNumSet;
    const std::vector<std::string> names(data.sSeqName.begin(), data.sSeqName.begin() + n);
    const tree::DistModelOpt model = ModelOf(tDistOpt);
    // skipped lists set numbers from 1: failures at s = 2 and s = 6 give "3, 7".
    std::string text, skipped;
    // The cast comes first so that the whole product is worked out in size_t: 100 sequences in
    // 1000 sets make 160,000,000 bytes. This is only a first estimate, and the text may still grow
    // beyond it.
    text.reserve(static_cast<std::size_t>(16) * n * n * N);
    if (pbSets) pbSets->setRange(0, N);
    for (int s = 0; s < N; ++s) {
        ThrowIfCancelled("WriteSetDistMatrices");
        numeric::DistMatrix matrix;
        std::string details;
        // The real names are used here, not placeholders, because they go straight into the file.
        if (tree::ComputeSeqDistMatrix(seqio::SetSeqs(data, s), names, n, data.lSetSeqLen.at(0), kind, nullptr, model,
                                       matrix, details))
            text += PhylipBlock(matrix.packed(), names, iDecimals);
        else
            skipped += (skipped.empty() ? "" : ", ") + std::to_string(s + 1);
        if (pbSets) pbSets->setValue(s + 1);
    }
    if (pbSets) pbSets->setValue(0);
    // Each computed set adds a block that is not empty, so an empty text means that every set
    // failed.
    if (text.empty()) {
        sError = "The distances of none of the " + std::to_string(N) + " data sets could be computed.";
        return false;
    }
    // Retry writes again without computing the matrices anew; a save given
    // up after its box is no success.
    if (GuardStep([&] { ReplaceTextFile(path, text); }) != StepResult::Done) {
        sError = "The distance matrices were not saved to " + path + ".";
        return false;
    }
    sOut = "Distance matrices have been saved to " + path;
    // Skipped sets do not make the run fail; they are only named. The blocks in the file carry no
    // set number, so this line is what tells the user which sets are absent.
    if (!skipped.empty())
        sOut += kCrLf + "The distances of data sets " + skipped + " could not be computed; they are not in the file.";
    return true;
}

}  // namespace korvi::analysis::simulation
