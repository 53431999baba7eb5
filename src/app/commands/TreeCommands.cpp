#include "app/commands/TreeCommands.h"

#include <QTextEdit>

#include "app/commands/CommandTable.h"
#include "app/commands/ParsimonyCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/mEvolverTree.h"
#include "tree/model/ui/frmRobinsonFoulds.h"
#include "tree/view/ui/frmUserTree.h"
#include "foundation/HostRequests.h"

namespace korvi::app {

namespace {

void ShowInDisplay(frmStart& window, const std::string& text) {
    window.RichTextBox1()->setPlainText(toQString(text));
}

// A star tree of the loaded names, or the tree of a file the user picks.
std::string StartingTree() {
    const auto& buffer = sequence::tSeq();
    if (buffer.lNumSeq > 3) {
        std::string star = "(";
        for (std::int32_t k = 0; k < buffer.lNumSeq; ++k)
            star += (k ? "," : "") + buffer.sSeqName[static_cast<std::size_t>(k)];
        return star + ");";
    }
    const std::string path = FileDialogPick("Open tree file", "dnd,tre,mrc,nhm", 1, oIni().DefaultOpenDir(), "");
    if (path.empty())
        return {};
    const std::vector<std::string> trees = tree::SplitTreeList(GetFileText(path));
    if (trees.empty())
        host().messageBox({"The file holds no Newick tree: " + path, MsgButtons::OK, MsgIcon::Information, "", 1});
    return trees.empty() ? std::string() : trees.front();
}

}  // namespace

void PhyRFDist_Click(frmStart& window) {
    GuardCommand([&] {
        std::string treeFileN;
        std::string treeFile1;
        bool allPairs = true;
        if (!tree::frmRobinsonFoulds::GetParamRF(treeFileN, allPairs, treeFile1, &window))
            return;
        std::vector<std::string> trees;
        if (!allPairs)
            trees = tree::SplitTreeList(GetFileText(treeFile1));
        for (std::string& text : tree::SplitTreeList(GetFileText(treeFileN)))
            trees.push_back(std::move(text));
        if (trees.empty()) {
            host().messageBox({"The tree file holds no Newick tree.", MsgButtons::OK, MsgIcon::Information, "", 1});
            return;
        }
        std::vector<double> shared;
        std::int32_t partitions = 0;
        std::string report;
        host().setBusy(true);
        bool ok = false;
        try {
            ok = tree::GetBiPartitionDist(static_cast<std::int32_t>(trees.size()), trees, allPairs ? 2 : 1, true, shared,
                                          partitions, report);
        } catch (...) {
            host().setBusy(false);
            throw;
        }
        host().setBusy(false);
        if (ok)
            ShowInDisplay(window, "Bipartition analysis on file: " + treeFileN + "\r\n\r\n" + report);
        else
            host().messageBox({"GetBiPartitionDist failed.\r\n\r\n" + report, MsgButtons::OK, MsgIcon::None, "", 1});
    });
}

void PhylUserTree_Click(frmStart& window) {
    GuardCommand([&] {
        std::string start = StartingTree();
        if (start.empty())
            return;
        std::string exported;
        bool rooted = false;
        LoadedSequencesEvaluator parsimony;
        if (tree::frmUserTree::DrawUserTree(start, exported, true, false, rooted, false, false, &parsimony, &window))
            ShowInDisplay(window, exported);
    });
}

void RegisterTreeCommands(CommandTable& table) {
    table.add("PhyRFDist", [](frmStart& window) { PhyRFDist_Click(window); });
    table.add("PhylUserTree", [](frmStart& window) { PhylUserTree_Click(window); });
}

}  // namespace korvi::app
