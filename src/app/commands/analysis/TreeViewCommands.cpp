#include "app/commands/analysis/TreeViewCommands.h"

#include <algorithm>
#include <iterator>

#include <QApplication>
#include <QClipboard>

#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "app/commands/analysis/LoadedParsimony.h"
#include "foundation/CatchError.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/mEvolverTree.h"
#include "tree/build/ui/frmMPOpt.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/NarySupport.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/ui/frmRobinsonFoulds.h"
#include "tree/view/NaryLayout.h"
#include "tree/view/TreeFileFilters.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app {

namespace {

using tree::TreeTypeNH0Dated1MRC2;

void ShowTree(TreeTypeNH0Dated1MRC2 type, const std::string& newick, bool noBranch) {
    TreeShowRequest request;
    request.newick = newick;
    request.treeType = static_cast<int>(type);
    request.drawBranchLengths = !noBranch;
    host().showTree(request);
}

struct PreparedTree {
    bool ok = false;
    TreeTypeNH0Dated1MRC2 type = TreeTypeNH0Dated1MRC2::NH;
    std::string newick;
    bool noBranch = false;
    std::string error;
};

PreparedTree Prepare(std::string text) {
    PreparedTree tree;
    tree.ok = tree::PrepareTreeString(tree.type, text, tree.newick, tree.noBranch, tree.error);
    return tree;
}

// The text of the tree file the user chose (tree::ReadTreeFileText).
std::string ChosenFileText(AnalysisRun& run, const std::string& path) {
    std::string text;
    run.step([&] { text = tree::ReadTreeFileText(path); });
    return text;
}

// The trees of a tree file the user chose, as every road reads them
// (tree::ReadTreeFileText): a NEXUS file's translated, Newick as it is.
std::string ChosenTreesText(AnalysisRun& run, const std::string& path) {
    std::string text;
    run.step([&] { text = tree::NewickTreesText(tree::ReadTreeFileText(path)); });
    return text;
}

// The tree of the file's text as the filter draws it; a file it cannot draw
// is refused in a box that names it and ends the command.
tree::WindowTreeText FileTree(AnalysisRun& run, const std::string& path, const std::string& text,
                              tree::TreeFileFilter filter) {
    tree::WindowTreeText tree;
    run.step([&] { tree = tree::FilteredFileTree(path, text, filter); });
    return tree;
}

// A star tree of the loaded names, or the tree of a file the user picks,
// without branch lengths; empty when there is none to edit (the user was
// told why, or cancelled).
std::string StartingTree(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (b.lNumSeq > 3) {
        std::string star = "(";
        for (std::int32_t k = 0; k < b.lNumSeq; ++k) star += (k ? "," : "") + b.sSeqName[static_cast<std::size_t>(k)];
        return star + ");";
    }
    const std::string path = FileDialogPick("Open tree file", "dnd,tre,mrc,nhm", 1, oIni().DefaultOpenDir(), "");
    if (path.empty()) return {};
    tree::WindowTreeText tree = FileTree(run, path, ChosenFileText(run, path), tree::TreeFileFilter::NewHampshire);
    if (!tree.noBranch) tree::RemoveBranchLen(tree.newick);
    return tree.newick;
}

// The trees of the file, each ending in ";" (one-against-many: the tree of
// the second file first). Trees are split at every ";", whatever the lines.
std::vector<std::string> TreesToCompare(AnalysisRun& run, const std::string& fileN, bool allPairs,
                                        const std::string& file1) {
    std::vector<std::string> trees;
    if (!allPairs) {
        const std::vector<std::string> first = tree::SplitTreeList(ChosenTreesText(run, file1));
        if (!first.empty()) trees.push_back(first.front());
    }
    for (std::string& text : tree::SplitTreeList(ChosenTreesText(run, fileN))) trees.push_back(std::move(text));
    return trees;
}

std::vector<std::string> SortedTaxa(const std::string& tree) {
    std::vector<std::string> names;
    std::int32_t count = 0;
    bool rooted = false;
    tree::GetTreeOTUNames(tree, names, count, rooted);
    std::sort(names.begin(), names.end());
    return names;
}

// Bipartitions compare only trees of the same taxa: the first taxon that a
// tree adds to the first tree's, or lacks of them, in a sentence; "" when
// every tree holds the same taxa.
std::string TaxaMismatch(const std::vector<std::string>& trees) {
    const std::vector<std::string> first = SortedTaxa(trees.front());
    for (std::size_t k = 1; k < trees.size(); ++k) {
        const std::vector<std::string> names = SortedTaxa(trees[k]);
        std::vector<std::string> added, lacking;
        std::set_difference(names.begin(), names.end(), first.begin(), first.end(), std::back_inserter(added));
        std::set_difference(first.begin(), first.end(), names.begin(), names.end(), std::back_inserter(lacking));
        const std::string tree = "Tree " + std::to_string(k + 1);
        const std::string rule = " Trees compared by their bipartitions must all hold the same taxa.";
        if (!added.empty()) return tree + " holds the taxon " + added.front() + ", which tree 1 does not hold." + rule;
        if (!lacking.empty()) return tree + " does not hold the taxon " + lacking.front() + " of tree 1." + rule;
    }
    return "";
}

}  // namespace

void PhylViewTree_Click(AnalysisRun& run) {
    FileDialogRequest request;
    request.title = "Open";
    request.filter =
        "New Hampshire Format (treefile *.DND *.dnd);;Majority-rule consensus tree (*.MRC *.mrc);;File with "
        "multiple trees in N-H format (*.nhm *.NHM);;All Files (*)";
    request.initialDir = oIni().DefaultOpenDir();
    int kind = static_cast<int>(tree::TreeFileFilter::NewHampshire);
    request.chosenFilterIndex = &kind;
    const std::optional<std::string> chosen = host().openFile(request);
    if (!chosen || chosen->empty()) return;  // a cancel ends the command quietly
    const std::string path = *chosen;
    seqio::sSeqFile() = path;
    const auto chosenKind = static_cast<tree::TreeFileFilter>(kind);
    std::string trees = ChosenFileText(run, path);
    const tree::WindowTreeText tree = FileTree(run, path, trees, chosenKind);
    if (chosenKind != tree::TreeFileFilter::MultipleTrees) {
        ShowTree(tree.type, tree.newick, tree.noBranch);
        return;
    }
    // A file whose lines end in a lone CR would show as one line.
    if (const std::string lineBreak = DetectLineBreak(trees); !lineBreak.empty())
        trees = ReplaceAll(trees, lineBreak, kCrLf);
    run.showReport(trees);
    host().message("The trees have been retrieved. To display individual trees, copy one and choose Edit > "
                   "Paste tree in a tree window.",
                   MsgButtons::OK, MsgIcon::None);
}

void PhylPasteTree_Click(AnalysisRun&) {
    const PreparedTree tree = Prepare(TrimWhiteSpace(fromQString(QApplication::clipboard()->text())));
    if (tree.ok)
        ShowTree(tree.type, tree.newick, tree.noBranch);
    else
        Decline(tree.error);
}

void PhylUserTree_Click(AnalysisRun& run) {
    std::string start = StartingTree(run);
    if (start.empty()) return;
    std::string edited;
    bool rooted = false;
    LoadedSequencesEvaluator parsimony;
    tree::frmUserTree::DrawUserTree(start, edited, true, false, rooted, false, false, &parsimony, run.parent());
}

void PhylWinClade_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!Require(b.bAligned,
                 "This function is for aligned sequences. Please click 'Alignment|Align sequences with ClustalW' "
                 "first.") ||
        !Require(b.lNumSeq > 3, "WinClade function requires at least four OTUs."))
        return;
    const tree::MPSequences input = ParsimonyInput(b);
    if (!Require(input.lSeqLen > 0,
                 "Every site of the alignment holds a gap or an ambiguity code in some sequence, so no site is left "
                 "to build the parsimony tree from. Please check the alignment."))
        return;
    std::string report, trees;
    bool several = false;
    // A tree-only run shows no window and always hands a tree back.
    tree::frmMPOpt::DoMPTree(input, seqio::sSeqFile(), report, several, true, trees, run.parent());
    std::string first = trees.substr(0, trees.find(';') + 1);
    std::string edited;
    bool rooted = true;
    LoadedSequencesEvaluator parsimony;
    tree::frmUserTree::DrawUserTree(first, edited, true, false, rooted, true, false, &parsimony, run.parent());
}

void PhyRFDist_Click(AnalysisRun& run) {
    std::string fileN, file1;
    bool allPairs = true;
    if (!tree::frmRobinsonFoulds::GetParamRF(fileN, allPairs, file1, run.parent())) return;
    const std::vector<std::string> trees = TreesToCompare(run, fileN, allPairs, file1);
    if (!Require(!trees.empty(), "The tree file holds no Newick tree.")) return;
    const std::string mismatch = TaxaMismatch(trees);
    if (!Require(mismatch.empty(), mismatch)) return;
    std::vector<double> shared;
    std::int32_t partitions = 0;
    std::string report;
    bool ok = false;
    run.step([&] {
        host().setBusy(true);
        try {
            ok = tree::GetBiPartitionDist(static_cast<std::int32_t>(trees.size()), trees, allPairs ? 2 : 1, true,
                                          shared, partitions, report);
        } catch (...) {
            host().setBusy(false);
            throw;
        }
        host().setBusy(false);
    });
    if (ok)
        run.showReport("Bipartition analysis on file: " + fileN + kCrLf + kCrLf + report);
    else
        Decline("GetBiPartitionDist failed." + kCrLf + kCrLf + report);
}

void RegisterTreeViewCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"PhylViewTree", PhylViewTree_Click},
                                {"PhylPasteTree", PhylPasteTree_Click},
                                {"PhylUserTree", PhylUserTree_Click},
                                {"PhylWinClade", PhylWinClade_Click},
                                {"PhyRFDist", PhyRFDist_Click}});
}

}  // namespace korvi::app
