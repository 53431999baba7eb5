#pragma once
// Tree text from the clipboard or a file reduced to one clean Newick tree for
// the tree window, and the trees of a NEXUS TREES block with the TRANSLATE
// numbers replaced by the taxon names.

#include <cstdint>
#include <string>

namespace korvi::tree {

// Values of TreeTypeNH0Dated1MRC2.
enum class TreeTypeNH0Dated1MRC2 : std::uint8_t { NH = 0, Dated = 1, MRC = 2 };

// True with one clean tree in `prepared` (and in `source`), its tree type and
// no-branch flag; false with the error text.
bool PrepareTreeString(TreeTypeNH0Dated1MRC2& treeType, std::string& source, std::string& prepared,
                       bool& noBranch, std::string& errorText);

// The text becomes the first tree of the NEXUS text, with names for numbers.
void TranslateNexusTree(std::string& text);

// NEXUS recognition: the text starts with "#NEXUS" in any case.
bool IsNexusText(const std::string& text);

// Every tree of the NEXUS text, translated, one after the other.
std::string NexusTrees(const std::string& text);

}  // namespace korvi::tree
