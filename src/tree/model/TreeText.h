#pragma once
// Small text tools shared by the tree readers, writers and tree-string
// editors: whole-number reading, the C-locale number forms of tree text,
// the Newick name rule and a scanner of tip labels.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/StrUtil.h"

namespace korvi::tree {

// For data values that must be numbers: the number the whole text (blanks
// around it aside) is; 0 for a blank text; nothing when the text is not one
// number ("nan", "inf", a word, "0.2x", "0x1A", "0,2", "1 000", "0.2.5") or is
// one beyond the range of a double.
std::optional<double> ReadFiniteNumber(std::string_view text);

using korvi::QuotedValue;

// A branch length written in a tree: one finite number. Anything else
// ("0x1A", "nan", "inf", "1.5abc", ".5.5") is refused from `source`, naming the
// value and `owner`, the node it belongs to ("the leaf \"a\"").
double RequireBranchLength(std::string_view text, const std::string& owner, const char* source);

// For text written two or four bytes to a character (as WideFormOf tells it
// from its first 16 bytes, with or without its mark), why a tree cannot be
// read from it; "" for other text.
std::string WideTextProblem(std::string_view text);

// Why a control character (a NUL byte in a name, say) cannot stand in the tree
// text; "" when there is none. The sentence shows the name that holds it, the
// character written as its code, and says where the name stands ("in the
// tree", "in the TRANSLATE table").
std::string ControlCharacterProblem(std::string_view tree, std::string_view where = "in the tree");

// True when the whole text (blanks around it aside) is one finite number.
bool IsWholeNumber(std::string_view text);

// Fixed-point text (FormatNumFixed) without padding: exactly `decimals`
// digits after ".", rounded half away from zero on the shortest decimal form.
std::string FormatFixed(double value, int decimals);

// Characters that end or break a Newick label (blanks, punctuation of the
// tree text, brackets of comments and quotes); a name holding one gets "_" in
// its place wherever it enters tree text.
bool IsNewickReserved(char c);
std::string NewickName(std::string_view name);

void RemoveChars(std::string& text, std::string_view chars);

// Tree text on one line: blanks, TABs and line breaks removed outside quoted
// names; each inside one becomes "_", the character NEXUS and Newick read
// as a blank in an unquoted name, so that a taxon has one name whether a
// file quotes it with a blank or writes it with "_" (as the matrices of
// NEXUS files name it). An unclosed quote runs to the end.
std::string CompactNewick(std::string_view text);
// Parts of the text between runs of blanks.
std::vector<std::string> BlankSeparatedParts(const std::string& text);

// Copies the tree text, offering every tip label (the text after "(" or ","
// up to the next delimiter, blanks around it excluded) to `replace`; a label
// for which it returns a text is replaced by that text. Comments and branch
// lengths are never offered, so names are matched as whole labels only.
std::string RewriteTipLabels(std::string_view text,
                             const std::function<std::optional<std::string>(std::string_view)>& replace);

}  // namespace korvi::tree
