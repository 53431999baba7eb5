#pragma once
// The tree of a tree file's text for the invariant-site estimate.

#include <string>

namespace korvi::phylo {

// The first tree of the text: from its first "(" to the first ";" found from
// four positions after it, comments in square brackets and blanks removed,
// line breaks kept. When the text holds no such tree, or the tree cut out
// cannot be read as a Newick tree, the result is empty and `why` says what is
// wrong in words for the user. A NEXUS file's first tree is read as the tree
// window reads it, TRANSLATE numbers as names, comments and blanks removed.
std::string CutTreeFromFileText(const std::string& fileText, std::string& why);

}  // namespace korvi::phylo
