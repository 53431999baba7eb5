/*
 * Works on trees as text, without building nodes. The first half swaps whole tip labels between
 * names and numbered placeholders: each such function builds a table from label to index and hands
 * it to RewriteTips. The middle functions strip, add, mark or sum what stands after ":" and ")" by
 * scanning characters. The last part brings file text to that plain form: NEXUS is translated and
 * comments are taken out first, then blanks, then inner labels, and branch lengths last. Bad
 * counts and unreadable files raise an error.
 */
#include "tree/model/Phylogeny.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "foundation/CancelRequest.h"
#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
#include "foundation/RunError.h"
#include "foundation/StrUtil.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/NarySupport.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

// The count may be smaller than the list, and then only the first n entries take part. The callers
// run this before they touch the tree text or the names, so a bad count leaves both unchanged.
std::size_t CheckedCount(std::int32_t n, std::size_t available) {
    if (n < 0 || static_cast<std::size_t>(n) > available)
        RaiseError(errnum::SubscriptOutOfRange, "Phylogeny");
    return static_cast<std::size_t>(n);
}

// Index 0 with the prefix "xzxz" gives "xzxz0" when zeroBased and "xzxz1" otherwise. Replacing and
// restoring must use the same setting, or every name shifts by one.
std::string Placeholder(const std::string& prefix, std::size_t index, bool zeroBased) {
    return prefix + std::to_string(zeroBased ? index : index + 1);
}

// Rewrites the tips found in `table`, each at most maxCount times (no limit when negative).
void RewriteTips(std::string& treeText, const std::unordered_map<std::string, std::size_t>& table,
                 const std::vector<std::string>& replacements, std::int32_t maxCount) {
    // Counts uses per index, not per label; each index in the table must therefore be below
    // replacements.size().
    std::vector<std::int32_t> used(replacements.size(), 0);
    treeText = RewriteTipLabels(treeText, [&](std::string_view tip) -> std::optional<std::string> {
        const auto hit = table.find(std::string(tip));
        // The whole tip is looked up, so "xzxz1" never matches inside "xzxz12". With maxCount 1
        // the second tip of the same name stays as it is, and with 0 nothing is replaced.
        if (hit == table.end() || (maxCount >= 0 && used[hit->second] >= maxCount))
            return std::nullopt;
        ++used[hit->second];
        return replacements[hit->second];
    });
}

// Names as they stand in tree text, to their index; of two equal names the
// first keeps the tips.
std::unordered_map<std::string, std::size_t> NameTable(const std::vector<std::string>& names, std::size_t n) {
    std::unordered_map<std::string, std::size_t> table;
    for (std::size_t i = 0; i < n; ++i)
        table.emplace(NewickName(names[i]), i);
    return table;
}

// The sums reach this as long long, so that a size beyond 32 bits is still visible here and raises
// Overflow instead of wrapping.
std::int32_t Checked32(long long value) {
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        RaiseError(errnum::Overflow, "Phylogeny");
    return static_cast<std::int32_t>(value);
}

// Removes labels only where the file has lengths and its first ")" carries a label.
void RemoveLabelsWhereFound(std::string& text) {
    // The first ")" stands for the whole text: "((a:1,b:1)95:2,c:1);" has "9" after it and loses
    // its labels, while "((a:1,b:1):2,c:1);" is left alone.
    const std::size_t close = text.find(')');
    if (text.find(':') != std::string::npos && close != std::string::npos && close + 1 < text.size() &&
        text[close + 1] != ':')
        RemoveInternalLabels(text);
}

}  // namespace

const std::string& sTmpNamePrefix() {
    static const std::string prefix = "xzxz";
    return prefix;
}

// With replacement given, name i becomes entry i of that list in Newick form, and prefix and
// zeroBased have no effect; with null it becomes a placeholder. The list needs at least n entries.
void ReplaceOTUNameByIndex(std::string& treeText, const std::vector<std::string>& names, std::int32_t n,
                           bool zeroBased, const std::string& prefix, const std::vector<std::string>* replacement) {
    const std::size_t count = CheckedCount(n, names.size());
    if (replacement)
        CheckedCount(n, replacement->size());
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < count; ++i)
        targets.push_back(replacement ? NewickName((*replacement)[i]) : Placeholder(prefix, i, zeroBased));
    RewriteTips(treeText, NameTable(names, count), targets, -1);
}

// The first n names are overwritten by their placeholders, so a caller who wants to restore the
// tree with ReplaceIndexByOTUName has to keep a copy of the real names.
void ReplaceOTUNameByIndexInList(std::int32_t maxCount, std::string& treeText, std::vector<std::string>& names,
                                 std::int32_t n, bool zeroBased) {
    const std::size_t count = CheckedCount(n, names.size());
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < count; ++i)
        targets.push_back(Placeholder(sTmpNamePrefix(), i, zeroBased));
    // Must come before the names are overwritten, because NameTable looks for the old names in the
    // tree.
    RewriteTips(treeText, NameTable(names, count), targets, maxCount);
    for (std::size_t i = 0; i < count; ++i)
        names[i] = targets[i];
}

// The reverse of the placeholder step: with names Alpha and Beta and one-based numbers,
// "(xzxz1,xzxz2);" becomes "(Alpha,Beta);". The caller's first n names change too, to the Newick
// form written into the tree.
void ReplaceIndexByOTUName(std::int32_t n, std::string& treeText, std::vector<std::string>& names, bool zeroBased,
                           std::int32_t maxCount, const std::string& prefix) {
    const std::size_t count = CheckedCount(n, names.size());
    std::unordered_map<std::string, std::size_t> table;
    for (std::size_t i = 0; i < count; ++i) {
        names[i] = NewickName(names[i]);
        table.emplace(Placeholder(prefix, i, zeroBased), i);
    }
    RewriteTips(treeText, table, names, maxCount);
}

// Placeholders count from 0 here, whatever the caller used elsewhere. Unlike
// ReplaceIndexByOTUName, this leaves the list of values as it was.
void ReplaceIndexedLabels(const std::vector<std::string>& values, const std::string& prefix, std::int32_t n,
                          std::string& treeText) {
    const std::size_t count = CheckedCount(n, values.size());
    std::unordered_map<std::string, std::size_t> table;
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < count; ++i) {
        table.emplace(Placeholder(prefix, i, true), i);
        targets.push_back(NewickName(values[i]));
    }
    RewriteTips(treeText, table, targets, -1);
}

// Sized for a rooted tree of two-way nodes: 2n-2 lengths of `digits` characters, n names, and 5n-4
// for parentheses, commas, colons and ";". For n = 3, digits = 8 and nameLength = 10 that is 32 +
// 30 + 11 = 73.
std::int32_t GetTreeBufLen(std::int32_t n, std::int32_t digits, std::int32_t nameLength) {
    const long long taxa = n;
    return Checked32((2 * taxa - 2) * digits + taxa * (nameLength + 5LL) - 4);
}

std::int32_t GetTreeBufLenFromNames(const std::vector<std::string>& names, std::int32_t n, std::int16_t digits,
                                    bool rooted) {
    const std::size_t count = CheckedCount(n, names.size());
    long long total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += static_cast<long long>(names[i].size());
    const long long taxa = n;
    // Punctuation first, then a ":" and digits per branch. Three taxa rooted, "((a,b),c);", have 7
    // marks and 4 branches; unrooted, "(a,b,c);", they have 5 marks and 3 branches. With 8 digits
    // and one-letter names the totals are 46 and 35.
    total += rooted ? 3 * taxa - 2 + (digits + 1LL) * (2 * taxa - 2) : 3 * taxa - 4 + (digits + 1LL) * (2 * taxa - 3);
    return Checked32(total);
}

// "(a:0.1,b:0.2):0.3;" becomes "(a,b);". A ":" with no ")", "," or ";" after it takes the rest of
// the text with it.
void RemoveBranchLen(std::string& treeText) {
    std::string out;
    out.reserve(treeText.size());
    std::size_t i = 0;
    while (i < treeText.size()) {
        if (treeText[i] != ':') {
            out += treeText[i++];
            continue;
        }
        // A length on the root ends at the tree's ";".
        const std::size_t end = treeText.find_first_of("),;", i);
        i = end == std::string::npos ? treeText.size() : end;
    }
    treeText.swap(out);
}

void RemoveInternalLabels(std::string& treeText) {
    // Text after the last ";" is dropped, and a text without any ";" becomes empty.
    const std::size_t last = treeText.rfind(';');
    treeText.resize(last == std::string::npos ? 0 : last + 1);
    std::string out;
    out.reserve(treeText.size());
    TextStopPoll stop("RemoveInternalLabels");
    for (std::size_t i = 0; i < treeText.size(); ++i) {
        stop.at(i);
        out += treeText[i];
        if (treeText[i] != ')')
            continue;
        // The label ends at the node's length, at the next element or at the tree's end.
        const std::size_t end = treeText.find_first_of(":;,()", i + 1);
        // Stops one short of the delimiter, since the loop's ++i then lands on it and copies it:
        // ")95:2" gives "):2". The same step keeps a ")" that directly follows another.
        i = (end == std::string::npos ? treeText.size() : end) - 1;
    }
    RemoveChars(out, " ");
    treeText.swap(out);
}

// Reads each value after ":" as a support value, tips included, and gives every branch the length
// 0.1: "(a:100,b:95);" becomes "(a:[100]0.1,b:[95]0.1);". A value on the root, followed by ";"
// alone, is refused, and the text then stays unchanged.
void MarkCladeSupport(std::string& treeText) {
    std::vector<std::string> pieces = SplitAt(treeText, ":");
    std::string out = pieces[0];
    for (std::size_t k = 1; k < pieces.size(); ++k) {
        const std::string& piece = pieces[k];
        const std::size_t end = piece.find_first_of("),");
        if (end == std::string::npos)
            Refuse(errnum::InvalidCall, "MarkCladeSupport",
                   "A value after \":\" is not followed by \")\" or \",\".");
        out += ":[" + piece.substr(0, end) + "]0.1" + piece.substr(end);
    }
    treeText.swap(out);
}

// A length belongs before each "," and ")", where a child ends, so the root gets none:
// "((a,b),c);" with "1" becomes "((a:1,b:1):1,c:1);". Lengths already present are not looked for;
// the caller has to check.
std::string AddUniformBranchLen(const std::string& treeText, const std::string& length) {
    std::string out;
    out.reserve(treeText.size() * 2);
    for (char c : treeText) {
        if (c == ',' || c == ')')
            out += ":" + length;
        out += c;
    }
    return out;
}

double SumBranchLen(const std::string& treeText) {
    const std::string_view text = treeText;
    double total = 0.0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') {  // a comment, ":" inside it included
            // An unclosed "[" moves i to the end of the text, which ends the loop.
            i = std::min(text.find(']', i), text.size());
            continue;
        }
        if (text[i] != ':')
            continue;
        // A support value in brackets stands before the length (":[95]0.1").
        std::size_t from = i + 1;
        if (from < text.size() && text[from] == '[')
            from = std::min(text.find(']', from), text.size() - 1) + 1;
        const std::size_t end = std::min(text.find_first_of(",);[", from), text.size());
        // Looks back from the ":" for where its label begins. In "(a:1,b:2)95:3" the first ":"
        // belongs to the leaf a, and the last finds ")" and so belongs to a group, label or not.
        const std::size_t cut = text.find_last_of("(),", i);
        const std::size_t name = cut == std::string_view::npos ? 0 : cut + 1;
        const std::string owner = name > 0 && text[cut] == ')' ? "a group"
                                                               : "the leaf " + QuotedValue(text.substr(name, i - name));
        total += RequireBranchLength(TrimWhiteSpace(text.substr(from, end - from)), owner, "SumBranchLen");
        // The loop goes on at the delimiter itself, so a "[" that ends the length is still skipped
        // as a comment.
        i = end - 1;
    }
    return total;
}

void GetTreeLengths(const std::string& treeText, std::int32_t& treeCount, std::vector<double>& lengths) {
    std::int32_t count = 0;
    for (char c : treeText)
        count += c == ';';
    // Raised before the outputs are written, so treeCount and lengths keep their values when the
    // text has no ";".
    if (count == 0)
        RaiseError(errnum::SubscriptOutOfRange, "GetTreeLengths");
    treeCount = count;
    lengths.assign(static_cast<std::size_t>(count), 0.0);
    const std::vector<std::string> trees = SplitAt(treeText, ";");
    // Piece t is the text before the ";" number t + 1; whatever follows the last ";" is not
    // summed.
    for (std::size_t t = 0; t < lengths.size(); ++t)
        lengths[t] = SumBranchLen(trees[t]);
}

bool TreeNoFrill(const std::string& path, bool removeBranchLengths, std::vector<std::string>& trees,
                 std::int32_t& treeCount, bool& rooted, std::string& errorText, bool unitLengths) {
    std::string text = ReadTreeFileText(path);
    if (IsNexusText(text))
        text = NexusTrees(text);  // every tree of the block, one after the other
    // Runs before the label step, which acts only where it finds a ":". So "((a,b)95,c);" first
    // gets its unit lengths and then loses the 95.
    if (unitLengths && text.find(':') == std::string::npos)
        text = AddUniformBranchLen(text, "1");
    const std::size_t open = text.find('[');
    if (open != std::string::npos)
        text = StripTreeComments(text, open);
    RemoveChars(text, " \t\r\n");
    // Has to precede RemoveBranchLen: without a ":" left in the text the inner labels would stay.
    RemoveLabelsWhereFound(text);
    if (removeBranchLengths)
        RemoveBranchLen(text);
    if (text.find(';') == std::string::npos) {
        errorText = "The file " + path + " does not contain a valid tree which should end with ';'.";
        return false;
    }
    // One tree per ";", wherever the line breaks were.
    trees.clear();
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find(';', start);
        trees.push_back(end == std::string::npos ? text.substr(start) : text.substr(start, end - start + 1));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    treeCount = static_cast<std::int32_t>(trees.size());
    // The first tree alone decides for the whole file, and the check for ";" above ensures there
    // is one. "((a,b),c);" counts as rooted, "(a,b,c);" does not.
    rooted = IsRootedTree(trees.front());
    return true;
}

// For Newick, drops what stands before the first tree but keeps comments from there on; a text
// without a "(" comes back whole. FileTreesText does the opposite, removing comments and keeping
// any leading text.
std::string NewickTreesText(const std::string& text) {
    if (IsNexusText(text)) return NexusTrees(text);
    const std::size_t open = NewickTreeStart(text);
    return open == std::string::npos ? text : text.substr(open);
}

std::string FileTreesText(const std::string& text) {
    return IsNexusText(text) ? NexusTrees(text) : WithoutNewickComments(text);
}

std::string CompactTreeText(std::string text) {
    // Blanks part a NEXUS file's keywords and may stand in comments beside
    // ";" or ")": the trees and comments are taken out before the blanks.
    text = CompactNewick(FileTreesText(text));
    RemoveLabelsWhereFound(text);
    return text;
}

// Skips the checks of TreeFileText, so a Newick file without a tree is not refused here as
// ReadTreeFileText would refuse it.
std::string ReadTreeFile(const std::string& path) { return CompactTreeText(GetFileTextOrRaise(path)); }

// `problem` is set between two sentences, so it must be a complete sentence with its own full
// stop.
std::string UnreadableTreeFileSentence(const std::string& path, const std::string& problem) {
    return "The tree in the file " + path + " cannot be read. " + problem +
           " Please correct the tree or choose another file.";
}

std::string ReadTreeFileText(const std::string& path) { return TreeFileText(GetFileTextOrRaise(path), path); }

// Checks the text and returns it without its byte-order mark but otherwise unconverted: NEXUS is
// still NEXUS, and comments remain. The mark goes before the other tests because NEXUS is
// recognised at the very start, and a file holding only the mark should count as empty.
std::string TreeFileText(std::string text, const std::string& path) {
    if (const std::string wide = WideTextProblem(text); !wide.empty())
        Refuse(errnum::InvalidCall, "ReadTreeFileText", "The file " + path + " cannot be read as a tree file: " + wide);
    // Editors that save UTF-8 may begin the file with its byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    if (TrimWhiteSpace(text).empty())
        Refuse(errnum::InvalidCall, "ReadTreeFileText", "The file " + path + " seems empty. Please try another file.");
    bool holdsTree = false;
    try {
        // The translated trees are discarded; NexusTrees runs here to find faults early. It
        // refuses a text without a TREE statement itself, so the "holds no tree" message below is
        // for Newick text.
        holdsTree = IsNexusText(text) ? !NexusTrees(text).empty() : HoldsNewickTree(text);
    } catch (const RunError& unreadable) {
        // Only refusals are reworded with the file's path; any other RunError reaches the caller
        // as it was raised.
        if (!unreadable.isRefusal()) throw;
        Refuse(errnum::InvalidCall, "ReadTreeFileText", UnreadableTreeFileSentence(path, unreadable.description()));
    }
    if (!holdsTree)
        Refuse(errnum::InvalidCall, "ReadTreeFileText",
               "The file " + path + " holds no tree: a tree in Newick format is a text in parentheses ended by "
               "\";\". Please choose a file with a tree.");
    return text;
}

}  // namespace korvi::tree
