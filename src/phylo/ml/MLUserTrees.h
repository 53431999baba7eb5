#pragma once
// Trees the likelihood windows append to the library input: user trees read
// from a tree file (run mode 1) and the partial tree drawn in the tree editor
// (run mode 2), their names replaced by the placeholders "xzxz" + index as
// whole tip labels. Refusals are told to the user through the Host.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::phylo {

enum class UserTreeWindow { Search, ModelBased };

struct UserTreeFile {
    std::string sUserTree;                   // every tree ending ";" CR LF, placeholders
    std::vector<std::string> sUserTreeList;  // one tree per element, ending ";"
    std::int32_t lNumUserTree = 0;
    bool hasLengths = false;                 // the trees carry branch lengths
};

// Reads the tree file at `path` (by tree::ReadTreeFileText, which raises its
// refusals) for the n sequences named `names`. numSets
// above 0 (several data sets) keeps the first tree only, saying so. False
// after a message when the file holds no valid tree, a tree whose tips are
// not exactly the n sequences (a missing, unknown or repeated name), or a
// different number of taxa; nothing of `out` is then changed. True after
// the reminder to check the trees.
bool LoadUserTreeFile(const std::string& path, const std::vector<std::string>& names, std::int32_t n,
                      UserTreeWindow window, std::int32_t numSets, UserTreeFile& out);

// The text of a tree file reduced as the loader reduces it (no comments,
// blanks or line breaks; ";" CR LF after every tree), without its checks.
// False when it holds no tree.
bool CleanTreeFileText(std::string text, UserTreeWindow window, std::string& cleaned);

// The first tree (placeholder form) whose tips are not exactly the n
// placeholders, said in the sequences' names ("Tree k names X,
// which is not a sequence in the buffer."); "" when every tree is sound.
std::string TipProblem(const std::vector<std::string>& trees, const std::vector<std::string>& names, std::int32_t n);

// The star tree of the names (the tree editor's start for a partial tree).
std::string StarTree(const std::vector<std::string>& names, std::int32_t n);

// The edited partial tree on placeholders. False after a message when it
// already holds every sequence (nothing would be left to add).
bool PreparePartialTree(const std::string& edited, const std::vector<std::string>& names, std::int32_t n,
                        std::string& sUserTree);

// Every branch length whose value is 0 becomes 0.0001; other lengths keep
// their text.
std::string RaiseZeroLengths(const std::string& treeText);

}  // namespace korvi::phylo
