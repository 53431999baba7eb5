#pragma once
// Tree text handled as text: names swapped for placeholders and back around
// companion code, buffer sizes for tree text written by a library, the small
// edits of tree strings (lengths, labels, clade supports), and tree files
// reduced to clean Newick.
//
// Placeholders replace names as whole tip labels only, never inside other
// names, placeholders or numbers, so names such as "1", "12", "A" or "xz"
// come back unchanged. A name holding a character Newick reserves enters the
// tree text with "_" in its place.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::tree {

// The placeholder prefix of the whole program: "xzxz".
const std::string& sTmpNamePrefix();

// Every tip name among the first n names becomes prefix + index (0-based or
// 1-based); with a replacement list, the list entry of the same index instead.
void ReplaceOTUNameByIndex(std::string& treeText, const std::vector<std::string>& names, std::int32_t n,
                           bool zeroBased, const std::string& prefix,
                           const std::vector<std::string>* replacement = nullptr);

// As ReplaceOTUNameByIndex with the prefix sTmpNamePrefix, at most maxCount
// tips per name; every list entry becomes its placeholder.
void ReplaceOTUNameByIndexInList(std::int32_t maxCount, std::string& treeText, std::vector<std::string>& names,
                                 std::int32_t n, bool zeroBased);

// Placeholders back to names, at most maxCount tips per placeholder. The
// first n names get "_" for their reserved characters, in the list too, so
// that the list and the tree text agree. With an empty prefix the tips are
// the bare index numbers.
void ReplaceIndexByOTUName(std::int32_t n, std::string& treeText, std::vector<std::string>& names, bool zeroBased,
                           std::int32_t maxCount, const std::string& prefix);

// Tips named prefix + i (i from 0) become values[i].
void ReplaceIndexedLabels(const std::vector<std::string>& values, const std::string& prefix, std::int32_t n,
                          std::string& treeText);

// Buffer lengths for tree text written by companion code.
std::int32_t GetTreeBufLen(std::int32_t n, std::int32_t digits, std::int32_t nameLength);
std::int32_t GetTreeBufLenFromNames(const std::vector<std::string>& names, std::int32_t n, std::int16_t digits,
                                    bool rooted);

// ---- tree-string edits -------------------------------------------------------

// Removes every ":" and the length after it (up to the next ")", "," or ";").
void RemoveBranchLen(std::string& treeText);
// Cuts after the last ";", removes the label after every ")" and all blanks.
void RemoveInternalLabels(std::string& treeText);
// Every value after ":" becomes "[value]0.1" (clade percentages of a consensus tree).
void MarkCladeSupport(std::string& treeText);
// ":" + length before every "," and ")".
std::string AddUniformBranchLen(const std::string& treeText, const std::string& length);
// Sum of the numbers after every ":".
double SumBranchLen(const std::string& treeText);
// Number of trees (";") and the total branch length of each.
void GetTreeLengths(const std::string& treeText, std::int32_t& treeCount, std::vector<double>& lengths);

// ---- tree files ----------------------------------------------------------------

// Every tree of a Newick or NEXUS file as clean Newick (no blanks, line
// breaks, comments or internal labels), one per element ending in ";". The
// file is read by ReadTreeFileText, which raises its refusals.
bool TreeNoFrill(const std::string& path, bool removeBranchLengths, std::vector<std::string>& trees,
                 std::int32_t& treeCount, bool& rooted, std::string& errorText, bool unitLengths);

// The trees of a NEXUS file's text translated, one after the other; Newick
// text from the "(" that begins its first tree on, as it is (for readers
// that take its comments and blanks themselves, or hand them on to another
// program): a comment before the tree may hold any character.
std::string NewickTreesText(const std::string& text);

// The trees of a tree file's text: those of a NEXUS TREES block translated,
// one after the other, or the Newick text without its comments.
std::string FileTreesText(const std::string& text);

// A tree file's text as one line of Newick: the trees of a NEXUS TREES block
// translated, line breaks and blanks removed, internal labels removed.
std::string CompactTreeText(std::string text);

// The whole file, read as GetFileTextOrRaise reads it (a path that is not a
// readable regular file is refused, or raises the platform's error, naming
// it), made CompactTreeText; "" for an empty file.
std::string ReadTreeFile(const std::string& path);

// The text of a tree file the user chose, as it is in the file after its
// UTF-8 byte-order mark, read as GetFileTextOrRaise reads it (a path that is
// not a readable regular file is refused, or raises the platform's error,
// naming it). Text two or four bytes to a character is refused naming its
// width. A file that holds no
// tree is refused in words that name it: an empty file, a text without a
// Newick tree (a comment before it may hold any character), a NEXUS file
// whose trees cannot be read.
std::string ReadTreeFileText(const std::string& path);

// ReadTreeFileText's reading of the text of the file at `path`.
std::string TreeFileText(std::string text, const std::string& path);

// The sentence that refuses a tree file whose tree cannot be read, for this
// reason of the tree reader's.
std::string UnreadableTreeFileSentence(const std::string& path, const std::string& problem);

}  // namespace korvi::tree
