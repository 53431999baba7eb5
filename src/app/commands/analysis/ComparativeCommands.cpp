#include "app/commands/analysis/ComparativeCommands.h"

#include "analysis/comparative/BinaryTreeEvaluation.h"
#include "analysis/comparative/ui/frmCompBiol.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "sequence/SeqBuffer.h"
#include "tree/model/Phylogeny.h"

namespace korvi::app {

namespace {

using analysis::comparative::TreeBinaryFits;

// The checks of the loaded data, in their order; a refused buffer is shown.
bool BinaryDataReady(AnalysisRun& run, const sequence::SeqBuffer& b) {
    if (b.sSeqType != "Binary") {
        Decline("This function is for binary data only.");
        run.showSeqBuffer();
        return false;
    }
    if (!CheckHasSequences(b)) return false;
    if (!CheckEnoughForTree(b)) {
        run.showSeqBuffer();
        return false;
    }
    return CheckAligned(b);
}

}  // namespace

void PhylMLBinary_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!BinaryDataReady(run, b)) return;
    std::string states;
    if (const std::string problem = analysis::comparative::BinaryStateSymbols(b.sSeq, b.sSeqName, b.lNumSeq, states);
        !problem.empty()) {
        Decline(problem);
        return;
    }
    host().message("This function evaluates phylogenetic trees by maximum likelihood method with binary data. You "
                   "will be prompted to input a tree file.",
                   MsgButtons::OK, MsgIcon::Information);
    const std::string path = FileDialogPick("Open tree file", "dnd,nex,nhm", 1, oIni().DefaultOpenDir(), "");
    if (path.empty()) return;
    std::vector<std::string> trees;
    std::int32_t treeCount = 0;
    bool rooted = false;
    std::string error;
    bool read = false;
    run.step([&] { read = tree::TreeNoFrill(path, false, trees, treeCount, rooted, error, false); });
    if (!read) {
        Decline("Error in " + path + ": " + error);
        return;
    }
    if (trees.front().find(':') == std::string::npos) {
        Decline("This function requires a tree with branch lengths. The tree in file " + path +
                " does not have branch lengths");
        return;
    }
    std::vector<TreeBinaryFits> fits(trees.size());
    for (std::size_t i = 0; i < trees.size(); ++i)
        run.step([&] {
            fits[i] = analysis::comparative::FitBinaryTree(trees[i], b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, states,
                                                           host().progress());
        });
    if (fits.size() > 1) {
        run.showReport(analysis::comparative::SeveralTreesBinaryReport(fits, states));
        return;
    }
    const TreeBinaryFits& one = fits.front();
    if (one.unreadable) {
        Decline("Error in reading tree in " + path);
        run.showReport("");
        return;
    }
    if (!one.problem.empty()) {
        Decline(one.problem);
        return;
    }
    run.showReport(analysis::comparative::OneTreeBinaryReport(one.two, one.one, states));
}

void PhylMLContrast_Click(AnalysisRun& run) {
    std::string report;
    analysis::comparative::frmCompBiol::DoContrast(report, run.parent());
    run.showReport(report);
}

void RegisterComparativeCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"PhylMLBinary", PhylMLBinary_Click}, {"PhylMLContrast", PhylMLContrast_Click}});
}

}  // namespace korvi::app
