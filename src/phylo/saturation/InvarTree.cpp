#include "phylo/saturation/InvarTree.h"

#include "foundation/CatchError.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/NarySupport.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo {

namespace {

// Why the Newick text cannot serve as a tree, or empty when it can. Line
// breaks inside the text are kept for the caller but play no part here.
std::string UnreadableTree(std::string tree) {
    tree::RemoveChars(tree, "\r\n\t");
    std::unique_ptr<tree::MyNode> root;
    std::string error;
    bool read = false;
    const std::optional<CaughtError> caught =
        CatchRunError([&] { read = tree::ParseNHTreeText(tree, root, error); });
    if (caught) return caught->description;
    if (!read) return "left and right parentheses do not match.";
    return {};
}

}  // namespace

std::string CutTreeFromFileText(const std::string& fileText, std::string& why) {
    // A NEXUS file's first tree is read as every road reads one: by NEXUS's
    // rules, its TRANSLATE numbers replaced by the names.
    std::string text = fileText;
    if (tree::IsNexusText(fileText))
        if (const std::optional<CaughtError> caught = CatchRunError([&] { tree::TranslateNexusTree(text); })) {
            why = "The tree in the file cannot be read: " + caught->description;
            return {};
        }
    const std::size_t open = text.find('(');
    if (open == std::string::npos) {
        why = "The file holds no tree: there is no \"(\" in it.";
        return {};
    }
    const std::size_t end = text.find(';', open + 4);
    if (end == std::string::npos) {
        why = "The file holds no tree: no \";\" ends the tree that begins with \"(\".";
        return {};
    }
    std::string cut = text.substr(open, end - open + 1);
    std::string tree;
    if (const std::size_t bracket = cut.find('['); bracket != std::string::npos) {
        const std::optional<CaughtError> caught =
            CatchRunError([&] { tree = tree::StripTreeComments(cut, bracket); });
        if (caught) {
            why = "The tree in the file cannot be read: " + caught->description;
            return {};
        }
    } else {
        tree = cut;
        tree::RemoveChars(tree, " ");
    }
    if (tree.find(']') != std::string::npos) {
        why = "The tree in the file cannot be read: a \"]\" closes no comment.";
        return {};
    }
    if (const std::string reason = UnreadableTree(tree); !reason.empty()) {
        why = "The tree in the file cannot be read: " + reason;
        return {};
    }
    return tree;
}

}  // namespace korvi::phylo
