#include "phylo/clock/ui/ClockTreeChoice.h"

#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "phylo/clock/ClockLS.h"
#include "tree/model/Phylogeny.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::phylo::clock {

bool ChooseClockTree(bool fromFile, const std::vector<std::string>& names, std::int32_t n, QWidget* parent,
                     std::string& unrooted, std::string& rooted) {
    std::string treeText;
    if (fromFile) {
        const std::string path = FileDialogPick("Open tree file", "dnd,tre,mrc,nhm", 1, oIni().DefaultOpenDir(), "");
        if (path.empty()) return false;
        std::string message;
        bool notRooted = false;
        if (!ReadClockTreeFile(GetFileText(path), names, n, treeText, notRooted, message)) {
            host().message(message, MsgButtons::OK, MsgIcon::Information);
            return false;
        }
        if (notRooted)
            host().message("Your input tree is not rooted, i.e., the root node has more than two descendents. In the "
                           "tree panel that comes next, you should drag the nodes to each other so that the tree "
                           "becomes bifurcating.",
                           MsgButtons::OK, MsgIcon::Information);
    } else {
        treeText = "(";
        for (std::int32_t i = 0; i < n; ++i) treeText += (i ? "," : "") + names[static_cast<std::size_t>(i)];
        treeText += ");";
    }
    std::string out;
    bool isRooted = false;
    if (!tree::frmUserTree::DrawUserTree(treeText, out, true, true, isRooted, false, false, nullptr, parent))
        return false;
    tree::ReplaceOTUNameByIndex(out, names, n, true, tree::sTmpNamePrefix());
    const std::size_t end = out.find(';');
    const std::size_t start = end == std::string::npos ? end : out.find('(', end);
    if (start == std::string::npos) return false;
    unrooted = out.substr(0, end + 1);
    rooted = out.substr(start);
    return true;
}

}  // namespace korvi::phylo::clock
