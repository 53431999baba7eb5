/*
 * Turns several distance matrices, resampled replicates or sequence data sets into trees and joins
 * those trees into one consensus. The three public runs share one path: distances go under
 * placeholder names, BuildDistTree makes a tree per item, a TreeCollection gathers the trees, and
 * MajorityConsensus hands them to consense. ConsensusOfCollection also rewrites the collected
 * trees in the OTU names, so report text that quotes them has to be put together after it. A
 * caller that wants trees alone leaves before the tree window and the report. Cancellation leaves
 * the loops as an exception, and the trees gathered so far go with the local collection.
 */
#include "tree/build/seq/ConsensusRuns.h"

#include <algorithm>

#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "stats/StatDescriptive.h"
#include "tree/build/DistRuns.h"
#include "tree/build/DistTreeReport.h"
#include "tree/build/KORVIDLL.h"
#include "tree/build/Resample.h"
#include "tree/build/seq/SeqDistRuns.h"
#include "tree/model/Phylogeny.h"

namespace korvi::tree {

namespace {

const std::string kRule = "====================";

// The user's initial tree with its OTU names turned into the placeholders
// the trees are built on.
UserTreeList OnPlaceholders(const TreeMethodOpt& TreeOpt, const UserTreeList& tUserTree,
                            const std::vector<std::string>& names) {
    // Work on a copy: the caller's list keeps the OTU names, which UserTreeSection later prints in
    // the report.
    UserTreeList userTree = tUserTree;
    if (StartsFromUserTree(TreeOpt) && userTree.lNumTree > 0)
        ReplaceOTUNameByIndex(userTree.sTree[0], names, static_cast<std::int32_t>(names.size()), true,
                              sTmpNamePrefix());
    return userTree;
}

// FastME's trees start from OTU 0, where the dispatch has put the outgroup.
int OutgroupIndex(const TreeMethodOpt& TreeOpt) {
    // MoveOutgroupFirst, or outgroupFirst in DistTreesMultSet, has already swapped the outgroup to
    // position 0 for FastME, so lOutgroup would now point at the OTU that was first before.
    return TreeOpt.method() == DistTreeMethod::FastME ? 0 : TreeOpt.lOutgroup;
}

// The tree of one matrix, or the note that it gave none.
void AddTreeOf(const numeric::DistMatrix& matrix, const TreeMethodOpt& TreeOpt, const UserTreeList& userTree,
               bool fastMEText, TreeCollection& collected) {
    // The reason for a failed tree is dropped here on purpose of the collection: AddFailure leaves
    // an empty length, so the item keeps its row in the table and the run goes on with the next
    // one.
    std::string tree, error;
    double length = 0.0;
    if (BuildDistTree(TreeOpt, userTree, matrix, tree, length, error, false, nullptr))
        collected.Add(tree, length, fastMEText);
    else
        collected.AddFailure();
}

// The consensus of the collected trees; false with the reason when no item
// gave a tree or consense gave nothing.
bool MajorityConsensus(TreeCollection& collected, const TreeMethodOpt& TreeOpt, const std::vector<std::string>& names,
                    const char* items, std::string& consensus, std::string& error) {
    // The number of lengths counts failed items too, while count holds only the trees made. With 5
    // matrices and no tree, count is 0 and the message speaks of 5 distance matrices.
    if (collected.count == 0) {
        error = "No tree could be built from any of the " + std::to_string(collected.lengths.size()) + " " + items + ".";
        return false;
    }
    // From here on collected.trees carries the OTU names if a consensus came back; on an empty
    // result it still has the placeholders.
    consensus = ConsensusOfCollection(collected, OutgroupIndex(TreeOpt), names);
    if (consensus.empty()) {
        error = "The consensus of the trees could not be computed.";
        return false;
    }
    return true;
}

std::string UserTreeSection(const TreeMethodOpt& TreeOpt, const UserTreeList& tUserTree) {
    // The list given here is the caller's, not the placeholder copy. The test on lNumTree comes
    // before sTree[0] is read, so an empty list gives an empty section.
    if (!StartsFromUserTree(TreeOpt) || tUserTree.lNumTree < 1) return "";
    return kCrLf + kCrLf + "User-supplied initial tree:" + kCrLf + tUserTree.sTree[0] + kCrLf;
}

std::string OutgroupSentence(const TreeMethodOpt& TreeOpt, const std::vector<std::string>& names) {
    // UPGMA places the root itself, so naming an outgroup would be untrue for its trees.
    if (TreeOpt.method() == DistTreeMethod::UPGMA) return "";
    return " The tree is rooted by outgroup " + OutgroupName(TreeOpt, names) + ".";
}

// The replicates' matrices go where the user says; Cancel keeps them unsaved.
// Retry writes them again without asking anew or drawing other replicates;
// a save given up after its box leaves the tree to be built all the same.
void OfferMatrixFile(const std::string& matrices) {
    // A cancelled dialog and an empty path both end here with nothing written, and the run carries
    // on as after a save.
    FileDialogRequest request;
    request.title = "Disttance matrix file";
    request.filter = "Distance matrix files (*.dis);;All files (*)";
    request.initialDir = oIni().DefaultSaveDir();
    const auto path = host().saveFile(request);
    if (path && !path->empty()) GuardStep([&] { ReplaceTextFile(*path, matrices); });
}

}  // namespace

// The number after the prefix is the position in the list of OTU names, counted from 0, which is
// how ReplaceIndexByOTUName finds the way back. For n = 3 the numbers are 0, 1 and 2.
std::vector<std::string> PlaceholderNames(int n) {
    std::vector<std::string> names(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) names[i] = sTmpNamePrefix() + std::to_string(i);
    return names;
}

// The count and the lengths grow together here, while AddFailure adds only a length. That keeps
// lengths[k] tied to item k, and makes failures() the difference of the two.
void TreeCollection::Add(const std::string& tree, double length, bool fastME) {
    trees += fastME ? tree + "\n" : "\n" + tree;
    ++count;
    lengths.push_back(length);
}

// Runs consense on the placeholder text first and puts the names back afterwards. The file, the
// outgroup lookup and the consensus must all use the same names, so renaming collected.trees any
// earlier would break the match with PlaceholderNames(n).
std::string ConsensusOfCollection(TreeCollection& collected, int outgroupIndex, const std::vector<std::string>& names) {
    const auto n = static_cast<std::int32_t>(names.size());
    std::string consensus;
    {
        // The inner block limits the life of the folder to the consense call; the result is
        // already in a string when the folder object ends.
        PrivateFolder folder;
        WriteTextFile(folder / "infile", collected.trees);
        // The outgroup is passed to consense as an ordinal worked out from the tree text as well
        // as the index, so outgroupIndex itself cannot be handed over in its place.
        const std::int32_t ordinal = GetOutgroupOrdinal(outgroupIndex, collected.trees, PlaceholderNames(n), n);
        consensus = ConsenseTreeFile(folder / "infile", ordinal, false, collected.count);
    }
    if (consensus.empty()) return consensus;
    // The renaming calls get a copy, so the caller's names stay as they are.
    std::vector<std::string> shown = names;
    // The fifth argument is the number of trees in the text: one for the consensus,
    // collected.count for the collected trees.
    ReplaceIndexByOTUName(n, consensus, shown, true, 1, sTmpNamePrefix());
    ReplaceIndexByOTUName(n, collected.trees, shown, true, collected.count, sTmpNamePrefix());
    MarkCladeSupport(consensus);
    return consensus;
}

// Rows are numbered by item, not by tree made. Lengths of 1.5, none and 2.5 give rows 1 to 3 with
// "no tree" in the second, a mean of 2, and a last line saying that 1 of 3 gave no tree and that
// the statistics are over 2 trees.
std::string TreeLengthTable(const TreeCollection& collected) {
    std::string table = kCrLf + kRule + kCrLf + "Tree      TreeLength" + kCrLf + "--------------------";
    std::vector<double> made;
    for (std::size_t k = 0; k < collected.lengths.size(); ++k) {
        const auto& length = collected.lengths[k];
        table += kCrLf + PadFixed(std::to_string(k + 1), 8, true) +
                 (length ? FormatNumFixed(*length, 12, 4) : PadFixed("no tree", 12, false));
        if (length) made.push_back(*length);
    }
    double mean = 0.0, sd = 0.0;
    // Without any tree there is nothing to average, and the mean and the deviation are printed as
    // the zeros they start with.
    if (!made.empty()) stats::MeanStdDev(made, static_cast<int>(made.size()), mean, sd);
    table += kCrLf + kRule;
    table += kCrLf + PadFixed("Mean", 8, true) + FormatNumFixed(mean, 12, 4);
    table += kCrLf + PadFixed("Std", 8, true) + FormatNumFixed(sd, 12, 4);
    if (collected.failures() > 0)
        table += kCrLf + std::to_string(collected.failures()) + " of " + std::to_string(collected.lengths.size()) +
                 " gave no tree; the mean and the standard deviation are over the " + std::to_string(made.size()) +
                 " trees made.";
    return table;
}

// The names come from the first matrix and stand for all of them, so the matrices must hold the
// same taxa in the same order, and there must be at least one matrix because front() is taken at
// once.
bool MultDistMatToConsensus(const TreeMethodOpt& TreeOpt, const UserTreeList& tUserTree,
                            const std::vector<numeric::DistMatrix>& MatArrayIn, std::string& sOutText,
                            std::string& sErrText, ProgressSink* ProgressBar1, std::string* sNHTreeOnly) {
    const int m = static_cast<int>(MatArrayIn.size());
    const std::vector<std::string>& names = MatArrayIn.front().names();
    const std::vector<std::string> placeholders = PlaceholderNames(static_cast<int>(names.size()));
    const UserTreeList userTree = OnPlaceholders(TreeOpt, tUserTree, names);
    const bool fastME = TreeOpt.method() == DistTreeMethod::FastME;

    TreeCollection collected;
    if (ProgressBar1) ProgressBar1->setRange(0, m);
    for (int i = 0; i < m; ++i) {
        ThrowIfCancelled("MultDistMatToConsensus");
        // Only the packed distances are taken over; row i goes under placeholder i whatever the
        // matrix itself calls that taxon.
        const numeric::DistMatrix matrix(placeholders, MatArrayIn[i].packed());
        AddTreeOf(matrix, TreeOpt, userTree, fastME, collected);
        if (ProgressBar1) ProgressBar1->setValue(i + 1);
    }
    if (ProgressBar1) ProgressBar1->setValue(0);
    std::string consensus;
    if (!MajorityConsensus(collected, TreeOpt, names, "distance matrices", consensus, sErrText)) return false;
    // The caller that wants the tree alone leaves before showTree, and sOutText stays as it was.
    if (sNHTreeOnly) {
        *sNHTreeOnly = consensus;
        return true;
    }
    host().showTree(TreeShowRequest{consensus, "Consensus tree", 2, true, false});

    std::string refList;
    // TreeMethodPhrase fills refList while the caption is built, so this has to come before the
    // text below that prints the references.
    std::string caption = "Tree caption: Consensus tree from " + std::to_string(m) + " distance matrices, based on the " +
                          TreeMethodPhrase(TreeOpt, refList) + OutgroupSentence(TreeOpt, names) +
                          " The values next to nodes are percentage values.";
    // MajorityConsensus has already put the OTU names into collected.trees, so the list of trees
    // can be printed as it stands.
    sOutText = WordWrap(caption, 80) + kCrLf + kCrLf + "References" + kCrLf + refList +
               UserTreeSection(TreeOpt, tUserTree) + "Trees:" + kCrLf + kCrLf + collected.trees + kCrLf + kCrLf +
               "Consensus tree:" + kCrLf + kCrLf + consensus + kCrLf + kCrLf + "Tree length statistics" + kCrLf +
               TreeLengthTable(collected);
    return true;
}

// For each replicate the run draws columns, computes a matrix and builds a tree. A matrix that
// cannot be computed ends the run, whereas a tree that cannot be built only becomes a "no tree"
// row.
bool ResampledSeqToConsensus(const TreeMethodOpt& TreeOpt, const ResampleOpt& ResampleOpt,
                             const DistModelOpt& DistOpt, const OTUSeqSet& tOTU, const UserTreeList& tUserTree,
                             DistInputKind kind, std::string& sOutText, std::string& sErrText,
                             ProgressSink* ProgressBar1, std::string* sNHTreeOnly, Random& random) {
    const int n = tOTU.lNumOTU;
    const int L = tOTU.lSeqLen;
    const int m = ResampleOpt.lNumSet;
    if (n < 3) {
        sErrText = "A tree needs at least three sequences.";
        return false;
    }
    if (m < 2) {
        sErrText = "Resampling needs at least two data sets.";
        return false;
    }
    // Any value but 1 means jackknife here; the dispatch sends a run this way only when the value
    // is not 0.
    const auto resample = ResampleOpt.iBoot1Jack2 == 1 ? ResampleKind::Bootstrap : ResampleKind::Jackknife;
    const bool codon = kind == DistInputKind::Codon;
    const std::vector<std::string> placeholders = PlaceholderNames(n);
    const UserTreeList userTree = OnPlaceholders(TreeOpt, tUserTree, tOTU.sOTUName);
    const bool fastME = TreeOpt.method() == DistTreeMethod::FastME;

    TreeCollection collected;
    std::string matrices;
    std::vector<std::string> replicate;
    if (ProgressBar1) ProgressBar1->setRange(0, m);
    for (int i = 0; i < m; ++i) {
        ThrowIfCancelled("ResampledSeqToConsensus");
        // One draw of columns serves all n sequences, so residues that were aligned stay in the
        // same column. Drawing per sequence would destroy the alignment.
        CopyColumns(tOTU.SeqBytes, n, ResampleColumns(resample, L, codon, random), replicate);
        numeric::DistMatrix matrix;
        std::string details;
        // The length is read from the replicate and not from L, because a resampled set need not
        // have as many columns as the original.
        if (!ComputeSeqDistMatrix(replicate, placeholders, n, static_cast<int>(replicate.front().size()), kind, nullptr,
                                  DistOpt, matrix, details)) {
            // Every replicate would fail alike: the model is not computed here.
            sErrText = details;
            return false;
        }
        // The saved matrices carry the OTU names, since the placeholders mean nothing outside this
        // run.
        if (ResampleOpt.bOutDist)
            matrices += DistMatrixText(TreeOpt, numeric::DistMatrix(tOTU.sOTUName, matrix.packed())) + kCrLf;
        // The flag is false for FastME as well, so in this run each tree follows a line break,
        // which the report counts on when it appends the list at its end.
        AddTreeOf(matrix, TreeOpt, userTree, false, collected);
        if (ProgressBar1) ProgressBar1->setValue(i + 1);
    }
    if (ProgressBar1) ProgressBar1->setValue(0);
    // The offer comes before the consensus, so the user can keep the matrices even when the
    // consensus then fails.
    if (ResampleOpt.bOutDist) OfferMatrixFile(matrices);
    std::string consensus;
    if (!MajorityConsensus(collected, TreeOpt, tOTU.sOTUName, "resampled data sets", consensus, sErrText)) return false;
    if (sNHTreeOnly) {
        *sNHTreeOnly = consensus;
        return true;
    }
    host().showTree(TreeShowRequest{consensus, "Consensus tree", 2, true, false});

    std::string refList;
    std::string method = TreeMethodPhrase(TreeOpt, refList);
    // This text must match the sentence in TreeMethodPhrase letter for letter. The replacement
    // below relies on finding it: a position of npos would make replace throw std::out_of_range.
    const std::string oneTreeSwap =
        "The final tree results from evaluating candidate trees generated by extensive NNI (nearest neighbor "
        "interchange). ";
    if (fastME && TreeOpt.tFastME.lBranchSwap != 0)
        method.replace(method.find(oneTreeSwap), oneTreeSwap.size(),
                       "Each tree from each set of resampled sequences results from evaluating candidate trees "
                       "generated by extensive NNI (nearest neighbor interchange). ");
    // The method's phrase and the model's phrase work on the same refList, the method first; both
    // must be done before the references are printed.
    const std::string modelSentence = DistModelPhrase(DistOpt, kind, refList);

    std::string caption = "Tree caption: Consensus tree from " + std::to_string(n) + " aligned sequences of " +
                          std::to_string(L) + " sites, based on the " + method + "The sequences are " +
                          (resample == ResampleKind::Bootstrap ? "bootstrapped " : "jackknifed ") + std::to_string(m) +
                          " times. " + "We used the " + DistOpt.sModel + " distance " + modelSentence +
                          " Branch lengths are proportional to the number of substitutions per site." +
                          " The values next to nodes are percentage values." + OutgroupSentence(TreeOpt, tOTU.sOTUName);
    sOutText = WordWrap(caption, 80) + kCrLf + kCrLf + "References" + kCrLf + refList +
               UserTreeSection(TreeOpt, tUserTree) + "Consensus tree" + kCrLf + consensus + kCrLf + kCrLf +
               "Tree length statistics" + kCrLf + TreeLengthTable(collected) + kCrLf + kCrLf + collected.trees;
    return true;
}

// Unlike the other two runs, this one stops at the first set that gives no distances or no tree.
// Past the loop there are therefore exactly S trees, and each entry of collected.lengths holds a
// value.
bool DistTreesMultSet(const TreeMethodOpt& TreeOpt, const DistModelOpt& DistOpt, const UserTreeList& tUserTree,
                      const seqio::MultSetData& data, DistInputKind kind, const PairwiseScoring* unaligned, bool bGetTreeOnly,
                      bool bOutDistMat, bool bOutTreeLen, std::string& sOut, std::string& sError,
                      std::string& sNHTreeOut, ProgressSink* ProgressBar1, ProgressSink* ProgressBar2) {
    const int n = data.lNumSeqPerSet;
    const int S = data.lNumSet;
    if (n < 3 || S < 1) {
        sError = "Trees of several data sets need at least one data set of three or more sequences.";
        return false;
    }
    // Zero means that no set is empty, and any other value is the set's number as the message
    // shows it.
    if (const int empty = seqio::FirstEmptySet(data)) {
        sError = "Data set " + std::to_string(empty) + " holds no sequences.";
        return false;
    }
    const std::vector<std::string> placeholders = PlaceholderNames(n);
    // FastME draws its trees from the first OTU: there the outgroup goes, in
    // every set and in the names of one set, as for one set.
    const int first = TreeOpt.method() == DistTreeMethod::FastME ? TreeOpt.lOutgroup : 0;
    // Takes the list by value and returns the swapped copy, leaving the data set as it was. With
    // the outgroup at 2, A, B, C, D becomes C, B, A, D; with first at 0 the swap changes nothing.
    // An index past the list throws from at().
    auto outgroupFirst = [first](std::vector<std::string> items) {
        std::swap(items.at(0), items.at(first));
        return items;
    };
    // The first n names serve for every set, so the sequences must come in the same order in each.
    // The minimum keeps the range inside a shorter list of names.
    const std::vector<std::string> setNames =
        outgroupFirst({data.sSeqName.begin(),
                       data.sSeqName.begin() + std::min<std::ptrdiff_t>(n, std::ssize(data.sSeqName))});
    const UserTreeList userTree = OnPlaceholders(TreeOpt, tUserTree, setNames);

    TreeCollection collected;
    std::string treeList, matrices;
    if (ProgressBar2) ProgressBar2->setRange(0, S);
    for (int k = 0; k < S; ++k) {
        ThrowIfCancelled("DistTreesMultSet");
        numeric::DistMatrix matrix;
        // The sequences get the same swap as setNames; otherwise placeholder 0 would stand for one
        // OTU in the matrix and for another in the names.
        if (!ComputeSeqDistMatrix(outgroupFirst(seqio::SetSeqs(data, k)), placeholders, n, data.lSetSeqLen.at(k), kind,
                                  unaligned, DistOpt, matrix, sError))
            return false;
        if (bOutDistMat) matrices += DistMatrixText(TreeOpt, numeric::DistMatrix(setNames, matrix.packed())) + kCrLf;
        std::string tree;
        double length = 0.0;
        if (!BuildDistTree(TreeOpt, userTree, matrix, tree, length, sError, true, ProgressBar1)) return false;
        // The tree is kept twice: collected feeds consense and the statistics, while treeList
        // holds the same trees with CR LF for the output.
        collected.Add(tree, length, false);
        treeList += tree + kCrLf;
        if (ProgressBar2) ProgressBar2->setValue(k + 1);
    }

    std::vector<std::string> names = setNames;
    // The trees alone need no consensus, so consense is not run and no tree window opens.
    if (bGetTreeOnly) {
        ReplaceIndexByOTUName(n, treeList, names, true, S, sTmpNamePrefix());
        sNHTreeOut = treeList;
        return true;
    }
    std::string consensus;
    if (!MajorityConsensus(collected, TreeOpt, setNames, "data sets", consensus, sError)) return false;
    host().showTree(TreeShowRequest{consensus, "Consensus tree", 2, true, false});
    // ConsensusOfCollection renames only its own text, so treeList needs its names put back
    // separately.
    ReplaceIndexByOTUName(n, treeList, names, true, S, sTmpNamePrefix());

    std::string refList;
    std::string caption = "Tree caption: Phylogenetic tree from " + std::to_string(S) + " sets of sequences each with " +
                          std::to_string(n) + (unaligned ? " unaligned sequences in " : " aligned sequences in ") +
                          data.sFileName + ", based on the ";
    // The method's phrase is added in a statement of its own, so that its references enter refList
    // before those of the model.
    caption += TreeMethodPhrase(TreeOpt, refList);
    caption += std::string(unaligned ? "We performed pairwise alignment and used the " : "We used the ") +
               DistOpt.sModel + " distance " + DistModelPhrase(DistOpt, kind, refList);
    // The names in data were never swapped, so lOutgroup still points at the outgroup here, for
    // FastME too.
    if (TreeOpt.method() != DistTreeMethod::UPGMA)
        caption += " The tree is rooted by outgroup " + data.sSeqName.at(TreeOpt.lOutgroup) + ".";

    sOut = WordWrap(caption, 80) + kCrLf + kCrLf + "References:" + kCrLf + refList + UserTreeSection(TreeOpt, tUserTree);
    sOut += kCrLf + "Consensus tree" + kCrLf + consensus + kCrLf + kCrLf;
    sOut += std::to_string(S) + " best trees from " + std::to_string(S) + " data sets." + kCrLf + treeList;
    if (bOutDistMat) sOut += kCrLf + kCrLf + "Distance matrix:" + kCrLf + matrices;
    if (bOutTreeLen) {
        sOut += kCrLf + kCrLf + "Tree length (sum of branch lengths)" + kCrLf;
        // The lengths can be read without a test because a set without a tree has already ended
        // the run.
        for (int k = 0; k < S; ++k)
            sOut += PadFixed("Tree" + std::to_string(k + 1), 8, true) + FormatNumFixed(*collected.lengths[k], 10, 6) +
                    kCrLf;
    }
    return true;
}

}  // namespace korvi::tree
