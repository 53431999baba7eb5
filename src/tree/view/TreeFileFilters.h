#pragma once
// The filters of the tree window's "View Tree Files": one reading of a tree
// file behind all of them, so that a file is drawn, or refused in the same
// words, whichever filter the user chose; a filter only sets the kind of tree
// the window draws.

#include <string>

#include "tree/model/NarySupport.h"

namespace korvi::tree {

// The filters, by their index in the dialog.
enum class TreeFileFilter { NewHampshire = 1, Consensus = 2, MultipleTrees = 3, AllFiles = 4 };

// A tree as the tree window is asked to draw it.
struct WindowTreeText {
    TreeTypeNH0Dated1MRC2 type = TreeTypeNH0Dated1MRC2::NH;
    std::string newick;
    bool noBranch = false;
};

// The first tree of a tree file's text (as ReadTreeFileText gives it) as the
// tree window draws it under `filter`: read as a pasted tree is (a NEXUS
// file's translated, text before a Newick tree's first "(" passed over,
// clade supports found in its labels). The consensus filter draws it as a
// consensus tree, with its clade supports and without branch lengths (a
// consensus tree's lengths count trees); every other filter as the tree's
// labels tell. A tree the window cannot draw is refused in the words of
// UnreadableTreeFileSentence.
WindowTreeText FilteredFileTree(const std::string& path, const std::string& text, TreeFileFilter filter);

}  // namespace korvi::tree
