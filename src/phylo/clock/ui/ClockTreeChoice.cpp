/*
 * Gets a tree from the user for the clock windows, by way of the tree editor. Both entry points
 * take their starting text from StartingTree, unless ChooseClockTree is given a tree to start on,
 * and then open the editor modally over the parent. ChooseClockTree splits the editor's text into
 * an unrooted and a rooted form, while ChooseCalibratedTree takes over the node tree and its
 * calibration points. The output arguments are written only after the last check has passed, so a
 * false return leaves the caller's earlier values as they were.
 */
#include "phylo/clock/ui/ClockTreeChoice.h"

#include <map>
#include <optional>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "phylo/clock/ClockLS.h"
#include "tree/model/Phylogeny.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::phylo::clock {

namespace {

// The tree the editor starts on: the star tree of the names, or a tree
// file's tree; nothing when the dialog was cancelled or the file refused.
std::optional<std::string> StartingTree(bool fromFile, const std::vector<std::string>& names, std::int32_t n) {
    std::string treeText;
    if (!fromFile) {
        treeText = "(";
        // The comma goes before each name but the first: with n = 3 and names A, B, C the text
        // becomes "(A,B,C);". n must not exceed the size of names.
        for (std::int32_t i = 0; i < n; ++i) treeText += (i ? "," : "") + names[static_cast<std::size_t>(i)];
        return treeText + ");";
    }
    const std::string path = FileDialogPick("Open tree file", "dnd,tre,mrc,nhm", 1, oIni().DefaultOpenDir(), "");
    if (path.empty()) return std::nullopt;
    std::string message;
    bool notRooted = false;
    std::string text;
    if (GuardStep([&] { text = tree::ReadTreeFileText(path); }) != StepResult::Done) return std::nullopt;
    if (!ReadClockTreeFile(tree::NewickTreesText(text), names, n, treeText, notRooted, message)) {
        host().message(message, MsgButtons::OK, MsgIcon::Information);
        return std::nullopt;
    }
    // An unrooted file tree is not refused: the text still goes to the editor, where the user can
    // root it.
    if (notRooted)
        host().message("Your input tree is not rooted, i.e., the root node has more than two descendents. In the "
                       "tree panel that comes next, you should drag the nodes to each other so that the tree "
                       "becomes bifurcating.",
                       MsgButtons::OK, MsgIcon::Information);
    return treeText;
}

}  // namespace

bool ChooseClockTree(bool fromFile, const std::vector<std::string>& names, std::int32_t n, QWidget* parent,
                     std::string& unrooted, std::string& rooted, const std::string& newTree) {
    // newTree counts only when fromFile is false; with a file the text comes from StartingTree
    // even if newTree is filled.
    std::optional<std::string> treeText = !fromFile && !newTree.empty() ? newTree : StartingTree(fromFile, names, n);
    if (!treeText) return false;
    std::string out;
    bool isRooted = false;
    if (!tree::frmUserTree::DrawUserTree(*treeText, out, true, true, isRooted, false, false, nullptr, parent))
        return false;
    // Replacing the names before the split gives both forms the same placeholders in one pass.
    tree::ReplaceOTUNameByIndex(out, names, n, true, tree::sTmpNamePrefix());
    // The editor's text holds the unrooted tree first and the rooted one after it. For
    // "(a,b,c);((a,b),c);" end is 7 and start is 8, so the parts are "(a,b,c);" and "((a,b),c);".
    // Without a semicolon, or without a parenthesis after it, start is npos and the choice fails.
    const std::size_t end = out.find(';');
    const std::size_t start = end == std::string::npos ? end : out.find('(', end);
    if (start == std::string::npos) return false;
    unrooted = out.substr(0, end + 1);
    rooted = out.substr(start);
    return true;
}

bool ChooseCalibratedTree(bool fromFile, const std::vector<std::string>& names, std::int32_t n, QWidget* parent,
                          CalibratedTree& chosen) {
    std::optional<std::string> treeText = StartingTree(fromFile, names, n);
    if (!treeText) return false;
    std::string out;
    std::unique_ptr<tree::MyNode> root;
    std::map<std::int32_t, tree::MyNode*> points;
    if (!tree::frmUserTree::GetCalibPoint(*treeText, out, root, points, true, parent) || !root) {
        host().message("Calibration information is not saved. Please remember that you need to click "
                       "'File|Export\\Exit' to save the calibration points.",
                       MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    // Moving the unique_ptr leaves the nodes at their addresses, so the raw pointers in points
    // stay usable. MyRoot owns the root, and NodeCP holds plain pointers that own nothing.
    chosen.MyRoot = std::move(root);
    chosen.NodeCP.clear();
    // The map is walked by ascending key, which fixes the order of NodeCP; the keys themselves are
    // dropped.
    for (const auto& [index, node] : points) chosen.NodeCP.push_back(node);
    return true;
}

}  // namespace korvi::phylo::clock
