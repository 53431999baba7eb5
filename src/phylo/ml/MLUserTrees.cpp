#include "phylo/ml/MLUserTrees.h"

#include <algorithm>
#include <set>

#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RunError.h"
#include "foundation/StrUtil.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo {

namespace {


void Warn(const std::string& text, const std::string& title) {
    host().message(text, MsgButtons::OK, MsgIcon::None, title);
}

void InvalidFile(const std::string& path) {
    Warn("The file " + path + " does not contain a valid tree. Please try another file.", "Warning");
}

std::vector<std::string> TipLabels(const std::string& tree) {
    std::vector<std::string> tips;
    tree::RewriteTipLabels(tree, [&](std::string_view tip) -> std::optional<std::string> {
        tips.emplace_back(tip);
        return std::nullopt;
    });
    return tips;
}

}  // namespace

std::string TipProblem(const std::vector<std::string>& trees, const std::vector<std::string>& names, std::int32_t n) {
    const std::string prefix = tree::sTmpNamePrefix();
    for (std::size_t k = 0; k < trees.size(); ++k) {
        const std::string which = "Tree " + std::to_string(k + 1) + " ";
        std::vector<int> seen(static_cast<std::size_t>(n), 0);
        for (const std::string& tip : TipLabels(trees[k])) {
            std::size_t index = 0;
            const bool placeholder = tip.rfind(prefix, 0) == 0 && tip.size() > prefix.size() && tip.size() - prefix.size() <= 9 &&
                                     std::all_of(tip.begin() + static_cast<std::ptrdiff_t>(prefix.size()), tip.end(),
                                                 [](char c) { return c >= '0' && c <= '9'; }) &&
                                     (index = std::stoul(tip.substr(prefix.size()))) < static_cast<std::size_t>(n);
            if (!placeholder) return which + "names " + tip + ", which is not a sequence in the buffer.";
            if (++seen[index] == 2) return which + "names " + names[index] + " more than once.";
        }
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (seen[i] == 0) return which + "does not name the sequence " + names[i] + ".";
    }
    return "";
}

namespace {

bool IsLengthEnd(char c) { return c == ',' || c == ')' || c == ';' || c == '[' || c == '\r' || c == '\n'; }

// A length is 0 exactly when no digit before its exponent is. Judged on the
// text, in no locale, so a length too large for a double is simply not 0.
bool IsZeroNumber(const std::string& text) {
    if (!tree::IsWholeNumber(text)) return false;
    return text.substr(0, text.find_first_of("eE")).find_first_of("123456789") == std::string::npos;
}

}  // namespace

bool CleanTreeFileText(std::string text, UserTreeWindow window, std::string& cleaned) {
    if (window == UserTreeWindow::Search) {
        const std::size_t open = text.find('(');
        if (open == std::string::npos) return false;
        text.erase(0, open);
    }
    const std::size_t last = text.rfind(';');
    if (last == std::string::npos) return false;
    text.erase(last + 1);
    if (const std::size_t bracket = text.find('['); bracket != std::string::npos) {
        try {
            text = tree::StripTreeComments(text, bracket);
        } catch (const RunError&) {
            return false;
        }
    } else {
        tree::RemoveChars(text, " ");
    }
    tree::RemoveChars(text, "\t\r\n");
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == ';') out += kCrLf;
    }
    cleaned = out;
    return true;
}

bool LoadUserTreeFile(const std::string& path, const std::vector<std::string>& names, std::int32_t n,
                      UserTreeWindow window, std::int32_t numSets, UserTreeFile& out) {
    std::string text;
    if (!CleanTreeFileText(tree::FileTreesText(tree::ReadTreeFileText(path)), window, text)) {
        InvalidFile(path);
        return false;
    }
    const std::vector<std::string> shown(names.begin(), names.begin() + n);
    if (window == UserTreeWindow::ModelBased) {
        std::set<std::string> tips;
        for (const std::string& tip : TipLabels(text)) tips.insert(tip);
        for (const std::string& name : shown)
            if (!tips.count(tree::NewickName(name))) {
                Inform("Sequence name " + name + " not found in the tree");
                return false;
            }
    }
    tree::ReplaceOTUNameByIndex(text, shown, n, true, tree::sTmpNamePrefix());
    if (window == UserTreeWindow::ModelBased) text = RaiseZeroLengths(text);

    std::vector<std::string> list;
    for (const std::string& piece : SplitAt(text, kCrLf))
        if (piece.find(';') != std::string::npos) list.push_back(piece);
    if (list.empty()) {
        InvalidFile(path);
        return false;
    }
    const auto taxa = static_cast<std::int32_t>(std::count(list[0].begin(), list[0].end(), ',')) + 1;
    if (taxa != n) {
        Inform("Input tree has " + std::to_string(taxa) + " OTUs, but there are " + std::to_string(n) +
               " sequences. The two numbers do not match.");
        return false;
    }
    if (numSets > 0 && list.size() > 1) {
        Inform("The tree file " + path + " contains " + std::to_string(list.size()) +
               " trees. Only the first tree will be evaluated against the " + std::to_string(numSets) +
               " sets of sequence data.");
        list.resize(1);
    }
    if (const std::string problem = TipProblem(list, shown, n); !problem.empty()) {
        Inform(problem + " Please check the tree file " + path + ".");
        return false;
    }
    out.sUserTreeList = list;
    out.lNumUserTree = static_cast<std::int32_t>(list.size());
    out.sUserTree.clear();
    for (const std::string& t : list) out.sUserTree += t + kCrLf;
    out.hasLengths = out.sUserTree.find(':') != std::string::npos;
    Warn(std::string("If the file is not generated by KORVI, then you should check to make sure the file contains "
                     "only valid trees in the PHYLIP format and sequence names in the trees match those in the "
                     "buffer. Each tree should with a semicolon.") +
             kCrLf + kCrLf +
             "All nodes should be bifurcating, although the root node can be either bifurcating or trifurcating." +
             kCrLf + kCrLf +
             "If you are not sure, quit this dialog box and view the trees in the tree file by clicking "
             "'Phylogenetics|View tree files (in NH format)'." +
             kCrLf + kCrLf + "Please check to make sure, otherwise KORVI may crash.",
         "Warning!");
    return true;
}

std::string StarTree(const std::vector<std::string>& names, std::int32_t n) {
    std::string tree = "(";
    for (std::int32_t i = 0; i < n; ++i) tree += (i ? "," : "") + names[static_cast<std::size_t>(i)];
    return tree + ");";
}

bool PreparePartialTree(const std::string& edited, const std::vector<std::string>& names, std::int32_t n,
                        std::string& sUserTree) {
    std::string text = edited;
    const std::vector<std::string> shown(names.begin(), names.begin() + n);
    tree::ReplaceOTUNameByIndex(text, shown, n, true, tree::sTmpNamePrefix());
    if (static_cast<std::int32_t>(TipLabels(text).size()) >= n) {
        Inform("The partial tree holds every sequence, so no sequence is left to add to it. To evaluate a complete "
               "tree, choose 'User tree(s) in a tree file'.");
        return false;
    }
    sUserTree = text;
    return true;
}

std::string RaiseZeroLengths(const std::string& treeText) {
    std::string out;
    std::size_t i = 0;
    while (i < treeText.size()) {
        out += treeText[i];
        if (treeText[i++] != ':') continue;
        std::size_t end = i;
        while (end < treeText.size() && !IsLengthEnd(treeText[end])) ++end;
        const std::string length = treeText.substr(i, end - i);
        out += IsZeroNumber(length) ? std::string("0.0001") : length;
        i = end;
    }
    return out;
}

}  // namespace korvi::phylo
