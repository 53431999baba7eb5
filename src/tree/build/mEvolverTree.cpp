/*
 * Compares phylogenetic trees by the bipartitions they share, and turns the counts into text
 * reports, number arrays and drawn trees. GetBiPartitionDist replaces the OTU names by numbers,
 * puts the tree count in front and hands one text to ECalculateBiPartitions, which writes its
 * result as plain text. ReportBiPartitions then parses that text line by line, so the wording,
 * line order and extra root lines written by OneAgainstOthers and AllPairs form a contract with
 * the report functions. A change on one side needs the matching change on the other.
 */
#include "tree/build/mEvolverTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "foundation/CatchError.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/build/KORVIDLL.h"
#include "tree/model/Bipartitions.h"
#include "tree/model/BranchTreeRead.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

// AllPairs raises an error once its table reaches this many bytes.
constexpr std::size_t kOutBufLen = 20480000;
// Strips only blanks, so tabs and line breaks stay; a text of nothing but blanks becomes empty.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Searching backwards from position 0 can only match at the very start, so the rest of the text is
// not scanned.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The offset turns 0-based indices into the 1-based numbers of the output: {0, 2} with offset 1
// gives "1 3".
std::string JoinNumbers(const std::vector<std::int32_t>& numbers, std::int32_t offset) {
    std::string text;
    for (std::size_t k = 0; k < numbers.size(); ++k)
        text += (k ? " " : "") + std::to_string(numbers[k] + offset);
    return text;
}

// ---- the comparison routine ------------------------------------------------------

struct TreeSet {
    std::int32_t n = 0;
    // Owns the roots; index k holds tree k + 1 of the messages and the output.
    std::vector<std::unique_ptr<MyNode>> trees;
};

// Expects a header such as "5 3" and then the trees, each ended by a semicolon. Text after the
// last semicolon is ignored, and a bad header, an unreadable tree or a wrong tree count ends in an
// error.
TreeSet ReadTreeSet(const std::string& text, std::int32_t& declaredTrees) {
    TreeSet set;
    std::istringstream header(text.substr(0, text.find('\n')));
    if (!(header >> set.n >> declaredTrees) || set.n < 1 || declaredTrees < 1)
        RaiseError(errnum::InvalidCall, "ECalculateBiPartitions",
                   "The first line must hold the numbers of OTUs and trees.");
    const std::size_t bodyStart = text.find('\n');
    // Without a line break there is no body: the search starts at the end, finds no tree, and the
    // count check below raises the error.
    std::size_t from = bodyStart == std::string::npos ? text.size() : bodyStart + 1;
    for (std::size_t semicolon; (semicolon = text.find(';', from)) != std::string::npos; from = semicolon + 1) {
        std::string piece = text.substr(from, semicolon - from + 1);
        RemoveChars(piece, "\r\n");
        // A piece without a parenthesis, such as a stray semicolon, is no tree and does not count
        // towards the declared number.
        if (piece.find('(') == std::string::npos)
            continue;
        std::unique_ptr<MyNode> root;
        std::string error;
        if (!ReadNHTree(piece, root, false, error, ""))
            Refuse(errnum::InvalidCall, "ECalculateBiPartitions",
                       "Tree " + std::to_string(set.trees.size() + 1) + ": " + error);
        set.trees.push_back(std::move(root));
    }
    // The callers size their tables and loops by the declared number, so a surplus tree is refused
    // just like a missing one.
    if (static_cast<std::int32_t>(set.trees.size()) != declaredTrees)
        RaiseError(errnum::InvalidCall, "ECalculateBiPartitions",
                   "The text holds " + std::to_string(set.trees.size()) + " trees, not " +
                       std::to_string(declaredTrees) + ".");
    return set;
}

// One branch of tree 1 in the numbering of the branch list: tips by OTU
// number, inner nodes N+1, N+2, ... in pre-order.
struct NumberedBranch {
    // Both ends are numbers of the branch list, so Text() gives for instance "6..7"; `inner` is
    // true when the child is not a tip.
    std::int32_t parent;
    std::int32_t child;
    bool inner;
    std::string Text() const { return std::to_string(parent) + ".." + std::to_string(child); }
};

// Appends each branch before the branches below it. For ((1,2),(3,4),5) with root 6 and nextInner
// 7 the list is 6..7, 7..1, 7..2, 6..8, 8..3, 8..4, 6..5.
void NumberBranches(const MyNode& node, std::int32_t number, std::int32_t& nextInner,
                    std::vector<NumberedBranch>& branches) {
    for (const auto& child : node.Children) {
        if (child->Children.empty()) {
            // SplitCollection::AddTree has matched every tip to an OTU number 1..N.
            branches.push_back({number, static_cast<std::int32_t>(std::stoi(child->Caption)), false});
        } else {
            // The number is taken before the descent, and nextInner is shared by reference through
            // the whole recursion; that gives the pre-order numbering without duplicates.
            const std::int32_t inner = nextInner++;
            branches.push_back({number, inner, true});
            NumberBranches(*child, inner, nextInner, branches);
        }
    }
}

// A negative id means that the branch has no split in the collection; its OTU list is then left
// empty. The ids of TaxaOf are 0-based, hence the offset of 1.
std::string PartitionLine(const NumberedBranch& branch, const SplitCollection& splits, std::int32_t id) {
    return "  (" + branch.Text() + ")  (" + (id < 0 ? std::string() : JoinNumbers(splits.TaxaOf(id), 1)) + ")";
}

// Tree 1 against the others, in the layout the report reads: the branch
// list after the first line ending in ";", the partitions after "Inter",
// the trees after "Correct", the counts per partition after "(This". The
// first line already says "Correct internal", so that a reader that starts
// after it still finds the tree lines under the first "Correct".
std::string OneAgainstOthers(const TreeSet& set, SplitCollection& splits) {
    const std::int32_t n = set.n;
    const auto t = static_cast<std::int32_t>(set.trees.size());
    // The trees must be added before NumberBranches runs, because its std::stoi relies on the tip
    // check made there. All trees go into one collection, so equal ids mean equal splits across
    // trees.
    std::vector<std::vector<std::int32_t>> nodeSplits;
    for (std::int32_t k = 0; k < t; ++k)
        nodeSplits.push_back(splits.AddTree(*set.trees[k], k + 1));
    const MyNode& first = *set.trees[0];
    std::vector<NumberedBranch> branches;
    // The root itself takes n + 1, so the first inner node below it gets n + 2.
    std::int32_t nextInner = n + 2;
    NumberBranches(first, n + 1, nextInner, branches);

    std::vector<std::pair<NumberedBranch, std::int32_t>> inner;
    // Pairs the r-th inner branch with the r-th split id of tree 1. This depends on AddTree and
    // NumberBranches visiting the inner nodes in the same order.
    std::size_t innerRank = 0;
    for (const NumberedBranch& branch : branches)
        if (branch.inner)
            inner.emplace_back(branch, nodeSplits[0][innerRank++]);
    const bool rooted = first.Children.size() == 2;
    // A rooted tree's first root branch to an inner node repeats (or cuts
    // off one OTU of) the split of the other root branch: it is listed
    // before the partitions, where the reader skips it.
    std::vector<std::pair<NumberedBranch, std::int32_t>> partitions(inner.begin() + (rooted && !inner.empty()),
                                                                    inner.end());
    // An unrooted, fully resolved tree of n OTUs has n - 3 inner branches. A rooted one has n - 2,
    // and the one left out above brings it to n - 3 too: ((1,2),(3,(4,5))) has three inner
    // branches, of which two remain for n = 5.
    const bool resolved = std::all_of(partitions.begin(), partitions.end(), [](const auto& p) { return p.second >= 0; });
    if (!resolved || static_cast<std::int32_t>(partitions.size()) != n - 3)
        Refuse(errnum::InvalidCall, "ECalculateBiPartitions",
                   "Tree 1 is not fully resolved: it has " + std::to_string(splits.SplitsOfTree(0).size()) +
                       " bipartitions, not " + std::to_string(n - 3) + ".");

    std::string out = std::to_string(n) + " OTUs, " + std::to_string(t) +
                      " trees. Correct internal branches of trees 2 to " + std::to_string(t) +
                      " are counted against tree 1;" + kCrLf;
    // The branch list stands alone on the line directly after the one ending in a semicolon, where
    // OneAgainstOthersReport picks it up.
    for (const NumberedBranch& branch : branches)
        out += " " + branch.Text();
    out += kCrLf;
    out += std::string("Internal branches of tree 1, each with the OTUs on one side of it:") + kCrLf;
    // With four or more OTUs the check above leaves at least one partition, so inner.front()
    // exists here.
    if (rooted)
        out += PartitionLine(inner.front().first, splits, inner.front().second) + kCrLf;
    for (const auto& [branch, id] : partitions)
        out += PartitionLine(branch, splits, id) + kCrLf;

    out += std::string("Correct internal branches shared with tree 1 (count: partition IDs)") + kCrLf;
    // holders[p] counts the trees 2 to t that have partition p; tree 1 is not counted, which is
    // why percentages are later taken of t - 1.
    std::vector<std::int32_t> holders(partitions.size(), 0);
    for (std::int32_t k = 1; k < t; ++k) {
        // The binary search below needs these ids in ascending order.
        const auto& own = splits.SplitsOfTree(k);
        std::vector<std::int32_t> shared;
        for (std::size_t p = 0; p < partitions.size(); ++p)
            if (std::binary_search(own.begin(), own.end(), partitions[p].second)) {
                shared.push_back(static_cast<std::int32_t>(p));
                ++holders[p];
            }
        // A line reads "Tree 3: 2: 1 4": tree 3 shares two partitions, those with IDs 1 and 4.
        // WriteSharedPerTree splits it at the colons.
        out += "Tree " + std::to_string(k + 1) + ": " + std::to_string(shared.size()) + ": " + JoinNumbers(shared, 1) +
               kCrLf;
    }
    // This line must begin with "(This" without a leading blank, because the report tests it
    // untrimmed.
    out += "(This is the number of the other " + std::to_string(t - 1) +
           " trees that share each partition of tree 1)" + kCrLf;
    // The extra line keeps this section in step with the partition section: for a rooted tree the
    // report skips one line in both.
    if (rooted)
        out += "  (" + inner.front().first.Text() + "): root branch" + kCrLf;
    for (std::size_t p = 0; p < partitions.size(); ++p)
        out += "  (" + partitions[p].first.Text() + "): " + std::to_string(holders[p]) + kCrLf;
    return out;
}

// All pairs: a label column ended by ":" on the first line, then one line
// per tree from tree 2 on with the counts shared with each earlier tree.
std::string AllPairs(const TreeSet& set, SplitCollection& splits) {
    const auto t = static_cast<std::int32_t>(set.trees.size());
    for (std::int32_t k = 0; k < t; ++k)
        splits.AddTree(*set.trees[k], k + 1);
    // A t by t table stored row by row: the count for trees j + 1 and k + 1 is at j * t + k.
    const std::vector<std::int32_t> shared = splits.SharedCounts();
    // For n = 5 the label is "Tree (2):". AllPairsReport takes the "(2):" out of the text and uses
    // the position of the colon to cut off the row labels.
    const std::string label = "Tree (" + std::to_string(set.n - 3) + "):";
    const int width = static_cast<int>(label.size());
    std::string out = label;
    for (std::int32_t k = 1; k < t; ++k)
        out += FormatIntFixed(k, 6);
    out += kCrLf;
    for (std::int32_t j = 1; j < t; ++j) {
        // The padded number plus one blank is as wide as the label, so the counts of every row
        // start just behind the column of the colon.
        out += PadFixed(std::to_string(j + 1), width - 1, false) + " ";
        for (std::int32_t k = 0; k < j; ++k)
            out += FormatIntFixed(shared[static_cast<std::size_t>(j) * t + k], 6);
        out += kCrLf;
        // The size is checked after each row, so a table that is too large stops early instead of
        // being built to the end.
        if (out.size() >= kOutBufLen)
            RaiseError(errnum::InvalidCall, "ECalculateBiPartitions",
                       "The table of shared bipartitions does not fit the output buffer.");
    }
    return out;
}

// ---- the report ------------------------------------------------------------------

// The comparison's output is read like another program's: a count that is
// not one whole number makes it unreadable (error 62), naming the line.
const char* const kComparisonOutput = "bipartition comparison output";

// The whole number `text` of the output's line (0-based index).
std::int32_t OutputCount(std::string_view text, std::size_t line) {
    const double value = RequireOutputNumber(text, kComparisonOutput, static_cast<long>(line) + 1);
    // Rejects fractions and anything beyond the 32-bit range before the cast, which would
    // otherwise be undefined. Negative whole numbers pass; callers that need a range check it
    // themselves.
    if (value != std::floor(value) || std::fabs(value) > std::numeric_limits<std::int32_t>::max())
        RaiseError(errnum::InputPastEnd, "GetBiPartitionDist",
                   "The output of another program holds " + QuotedValue(text) + " where a whole number must stand.",
                   "File: " + std::string(kComparisonOutput) + ", line " + std::to_string(line + 1));
    return static_cast<std::int32_t>(value);
}

// A text without a line break comes back as one line. The rest after the last break is added even
// when it is empty.
std::vector<std::string> SplitLines(std::string text) {
    const std::string lineBreak = DetectLineBreak(text);
    std::vector<std::string> lines;
    if (lineBreak.empty()) {
        lines.push_back(text);
        return lines;
    }
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(lineBreak, from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

// The first line at or after `from` that passes `test`; lines.size() when none.
template <typename Test>
std::size_t FindLine(const std::vector<std::string>& lines, std::size_t from, Test test) {
    // A start beyond the end simply finds nothing, so callers may pass an index that was computed
    // past the last line.
    for (std::size_t k = from; k < lines.size(); ++k)
        if (test(lines[k]))
            return k;
    return lines.size();
}

// The report computes its line indices from the expected layout; going through here turns an
// output that is too short into an error instead of a read past the vector.
const std::string& LineAt(const std::vector<std::string>& lines, std::size_t k) {
    if (k >= lines.size())
        RaiseError(errnum::SubscriptOutOfRange, "GetBiPartitionDist",
                   "The comparison's output lacks the lines the report needs.");
    return lines[k];
}

struct Partition {
    // The branch exactly as the output numbers it; WriteSupportTree compares it with the tokens of
    // the branch list.
    std::string libraryBranch;
    // The same branch with both node numbers one lower, as printed in the report.
    std::string reportBranch;
    std::vector<std::int32_t> otus;
    // Filled in later from the "(This" section.
    std::int32_t trees = 0;
};

// "  (6..7)  (1 2)": the branch between two nodes and the OTUs on one side.
Partition ReadPartitionLine(const std::vector<std::string>& lines, std::size_t k) {
    const std::string& line = LineAt(lines, k);
    Partition p;
    const std::size_t open = line.find('(');
    const std::size_t close = line.find(')', open == std::string::npos ? 0 : open);
    const std::size_t dots = line.find("..", open == std::string::npos ? 0 : open);
    // A missing ".." is npos, the largest value, so the last test catches that case as well as
    // dots that stand after the bracket.
    if (open == std::string::npos || close == std::string::npos || dots > close)
        RaiseError(errnum::InvalidCall, "GetBiPartitionDist", "A partition line has no branch: " + line);
    p.libraryBranch = Trim(line.substr(open + 1, close - open - 1));
    const std::int32_t a = OutputCount(std::string_view(line).substr(open + 1, dots - open - 1), k);
    const std::int32_t b = OutputCount(std::string_view(line).substr(dots + 2, close - dots - 2), k);
    // "6..7" in the output is printed as "5..6"; only the report text uses this form.
    p.reportBranch = std::to_string(a - 1) + ".." + std::to_string(b - 1);
    // The OTU list may be absent; `otus` then stays empty and no error is raised.
    const std::size_t listOpen = line.find('(', close);
    const std::size_t listClose = listOpen == std::string::npos ? std::string::npos : line.find(')', listOpen);
    if (listClose != std::string::npos)
        for (const std::string& number : BlankSeparatedParts(line.substr(listOpen + 1, listClose - listOpen - 1)))
            p.otus.push_back(OutputCount(number, k));
    return p;
}

// Section 2: the lines of trees 2 to T after the first line (from `from`)
// beginning with "Correct". Returns the index after the last tree line.
std::size_t WriteSharedPerTree(const std::vector<std::string>& lines, std::size_t from, std::int32_t t,
                               std::vector<double>& counts, std::string& out) {
    std::size_t first = FindLine(lines, from, [](const std::string& l) { return StartsWith(Trim(l), "Correct"); });
    // Without a "Correct" heading the tree lines are taken to start at `from` itself.
    first = first == lines.size() ? from : first + 1;
    out += kCrLf;
    out += std::string("2. Number of partitions (NumP) shared between Tree_1 and Tree_i") + kCrLf;
    out += std::string(" Tree NumP Partitions") + kCrLf;
    // counts[k] belongs to tree k + 2, so there are t - 1 entries and t must be at least 1.
    counts.assign(static_cast<std::size_t>(t - 1), 0.0);
    for (std::int32_t k = 0; k < t - 1; ++k) {
        long count = 0;
        std::vector<std::string> fields(3);
        SplitRuns(LineAt(lines, first + k), count, fields, ":");
        // The code below reads fields[1] and may read fields[2], so the vector must hold three
        // entries even after a line with fewer colons.
        fields.resize(std::max<std::size_t>(fields.size(), 3));
        out += FormatIntFixed(k + 2, 5) + PadFixed(Trim(fields[1]), 5, false) + (count >= 3 ? fields[2] : "") + kCrLf;
        // "Tree 3: 2: 1 4" leaves " 2" in fields[1], so 2 is stored. Text that is no whole number
        // raises an error naming this line.
        counts[k] = OutputCount(fields[1], first + k);
    }
    return first + static_cast<std::size_t>(t - 1);
}

// Used for column widths only; every value from 1000 up counts as four digits.
std::int32_t DigitsOf(std::int32_t value) { return value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : 4; }

void ShowFirstTree(const std::string& newick) {
    host().messageBox({"You are to see the first tree with numbered internal nodes. Copy the tree to Microsoft "
                       "PowerPoint or other graphic programs. You need them to interpret the output. Each "
                       "bi-partition is defined by a branch flanked by two internal nodes.",
                       MsgButtons::OK, MsgIcon::Information, "", 1});
    TreeShowRequest request;
    request.newick = newick;
    request.title = "Tree 1 with numbered internal nodes";
    request.treeType = 0;
    request.drawBranchLengths = false;
    host().showTree(request);
}

// The text is taken by value because MarkCladeSupport works on it in place before it is shown.
void ShowSupportTree(std::string newick, const std::string& title) {
    MarkCladeSupport(newick);
    TreeShowRequest request;
    request.newick = newick;
    request.title = title;
    request.treeType = 2;
    request.drawBranchLengths = false;
    host().showTree(request);
}

// `line`: the index of the branch list's line in the output.
void WriteSupportTree(const std::string& branchList, std::size_t line, std::int32_t n, std::int32_t t, bool rooted,
                      const std::vector<Partition>& partitions, const std::vector<std::string>& names) {
    std::string values;
    // Index of the next partition not yet used. One pass is enough because OneAgainstOthers writes
    // the partitions in the same order as the inner branches of the branch list.
    std::size_t matched = 0;
    for (const std::string& token : BlankSeparatedParts(branchList)) {
        const std::size_t dot = token.find("..");
        // Tips are numbered 1 to n, so a branch is an inner one only when both of its ends lie
        // above n.
        const bool inner = dot != std::string::npos && OutputCount(token.substr(0, dot), line) > n &&
                           OutputCount(token.substr(dot + 2), line) > n;
        // Branches to tips keep this value, and so does an inner branch that matches no partition.
        std::string value = "100";
        if (inner) {
            // In a rooted tree the first root branch has no partition and is passed over silently;
            // in an unrooted one every inner branch must match, so a mismatch is reported.
            if (matched < partitions.size() && token == partitions[matched].libraryBranch) {
                // Rounds halves up: 5 of 8 other trees is 62.5, shown as 63.
                value = std::to_string(static_cast<long>(
                    std::floor(partitions[matched].trees * 100.0 / (t - 1) + 0.5)));
                ++matched;
            } else if (!rooted) {
                host().messageBox({"Logical error: sInternalNodePair does not match. Check", MsgButtons::OK,
                                   MsgIcon::Information, "", 1});
            }
        }
        // Each token adds exactly one value, which keeps the list in step with the branches when
        // the tree is built from both.
        values += (values.empty() ? "" : " ") + value;
    }
    std::unique_ptr<MyNode> root;
    bool rootedAgain = false;
    std::string newick;
    std::string message;
    // The percentages go in where branch lengths would stand, so they come out in the Newick text
    // behind the colons.
    BranchListToTree(branchList, n, root, rootedAgain, newick, message, true, true, values, names);
    // The values are whole percentages: they go on the branches without the
    // decimals that branch lengths carry ("[95]0.1").
    for (std::size_t colon = newick.find(':'); colon != std::string::npos; colon = newick.find(':', colon + 1)) {
        // Finds the first character after the digits that follow the colon: ":95.00000" becomes
        // ":95", while a number with other decimals stays as it is.
        const std::size_t point = newick.find_first_not_of("0123456789", colon + 1);
        if (point != std::string::npos && newick.compare(point, 6, ".00000") == 0)
            newick.erase(point, 6);
    }
    ShowSupportTree(newick, "Share of the other trees holding each bipartition of tree 1");
}

void OneAgainstOthersReport(const std::string& output, std::int32_t t, std::int32_t n, std::int32_t p, bool rooted,
                            const std::vector<std::string>& names, std::vector<double>& counts, std::string& sOut) {
    const std::vector<std::string> lines = SplitLines(output);
    // The first line ending in a semicolon announces the branch list on the next line. If there is
    // none, no tree is drawn and the search for the partitions starts at the top.
    const std::size_t treeLine = FindLine(lines, 0, [](const std::string& l) {
        const std::string trimmed = Trim(l);
        return !trimmed.empty() && trimmed.back() == ';';
    });
    std::size_t searchFrom = 0;
    std::string branchList;
    if (treeLine < lines.size()) {
        branchList = Trim(LineAt(lines, treeLine + 1));
        std::unique_ptr<MyNode> root;
        std::string newick;
        std::string message;
        BranchListToTree(branchList, n, root, rooted, newick, message, false, true, "", names);
        ShowFirstTree(newick);
        searchFrom = treeLine + 2;
    }
    const std::size_t inter = FindLine(lines, searchFrom, [](const std::string& l) { return StartsWith(Trim(l), "Inter"); });
    // For a rooted tree the first line after "Inter" is the extra root branch, which is no
    // partition of its own.
    const std::size_t firstPartition = inter + 1 + (rooted ? 1 : 0);
    std::vector<Partition> partitions;
    for (std::int32_t k = 0; k < p; ++k) partitions.push_back(ReadPartitionLine(lines, firstPartition + k));

    std::string out;
    // Only an estimate to save reallocations; longer text still fits.
    out.reserve(static_cast<std::size_t>(p) * 64 + static_cast<std::size_t>(t) * 32);
    out += std::string("1. Bipartitions of the first tree, with partition ID (P_ID), internal branches (Branch) "
                       "that partition the OTUs into two sets, and OTU list in one of the two partitions.") + kCrLf;
    out += std::string("P_ID   Branch OTU_list") + kCrLf;
    for (std::int32_t k = 0; k < p; ++k) {
        out += FormatIntFixed(k + 1, 4) + PadFixed(partitions[k].reportBranch, 9, false);
        for (std::int32_t otu : partitions[k].otus) {
            // The comparison numbers the OTUs of the trees it was given, 1 to n.
            if (otu < 1 || otu > n)
                RaiseError(errnum::SubscriptOutOfRange, "GetBiPartitionDist",
                           "The comparison's output lists OTU " + std::to_string(otu) + " in partition " +
                               std::to_string(k + 1) + ", but the trees have OTUs 1 to " + std::to_string(n) + ".");
            out += " " + names[otu - 1];
        }
        out += kCrLf;
    }
    // Starting behind the partition lines keeps the search away from the earlier lines. It also
    // fills `counts`, so these are already changed if a later section raises an error.
    const std::size_t afterTrees = WriteSharedPerTree(lines, firstPartition + p, t, counts, out);

    const std::size_t thisLine = FindLine(lines, afterTrees, [](const std::string& l) { return StartsWith(l, "(This"); });
    // The root line is skipped here as in the partition section; otherwise each count would land
    // on the partition before its own.
    const std::size_t firstCount = thisLine + 1 + (rooted ? 1 : 0);
    for (std::int32_t k = 0; k < p; ++k) {
        const std::string& line = LineAt(lines, firstCount + k);
        const std::size_t colon = line.find(':');
        // A line without a colon hands over empty text, leaving it to OutputCount to judge.
        partitions[k].trees =
            OutputCount(colon == std::string::npos ? std::string_view() : std::string_view(line).substr(colon + 1),
                        firstCount + k);
    }
    // Room for two node numbers, the two dots and one blank, with 2n - 2 as the largest printed
    // number: for n = 10 that is 18, so 2 * 2 + 3 = 7.
    const int width = 2 * DigitsOf(2 * n - 2) + 3;
    out += kCrLf;
    out += std::string("3. Partition ID (P_ID), branch specification (Branch), number of trees sharing the partition "
                       "(N_Tree) are shown below, with the percentage support also diaplayed graphically in a "
                       "consensus like tree.") + kCrLf;
    out += "P_ID" + PadFixed("Branch", width, false) + " N_Tree      %" + kCrLf;
    for (std::int32_t k = 0; k < p; ++k)
        out += FormatIntFixed(k + 1, 4) + PadFixed(partitions[k].reportBranch, width, false) +
               FormatIntFixed(partitions[k].trees, 7) + FormatNumFixed(partitions[k].trees * 100.0 / (t - 1), 7, 2) +
               kCrLf;
    // The text is handed over before the support tree is drawn, so the caller has it even if the
    // drawing raises an error.
    sOut = out;
    if (!branchList.empty())
        WriteSupportTree(branchList, treeLine + 1, n, t, rooted, partitions, names);
}

// Fills only the counts. "Correct internal" already occurs in the first output line, so the search
// for the heading goes on from the second; the section text is built but dropped.
void QuickReport(const std::string& output, std::int32_t t, std::vector<double>& counts) {
    const std::vector<std::string> lines = SplitLines(output);
    const std::size_t marker =
        FindLine(lines, 0, [](const std::string& l) { return l.find("Correct internal") != std::string::npos; });
    std::string unused;
    WriteSharedPerTree(lines, marker == lines.size() ? 0 : marker + 1, t, counts, unused);
}

void AllPairsReport(const std::string& output, std::int32_t t, std::int32_t p, std::vector<double>& shared,
                    std::string& sOut) {
    const std::vector<std::string> lines = SplitLines(output);
    // Joins the lines again with uniform line breaks and adds none after the last one.
    std::string body;
    for (std::size_t k = 0; k < lines.size(); ++k)
        body += lines[k] + (k + 1 < lines.size() ? kCrLf : "");
    sOut = "Number of partitions shared among " + std::to_string(t) + " input trees, out of a total of " +
           std::to_string(p) + " partitions:" + kCrLf + RemoveString(body, "(" + std::to_string(p) + "):");
    // The colon of the first line marks the end of the label column for all rows.
    const std::size_t colon = LineAt(lines, 0).find(':');
    // Only cells below the diagonal are filled. With t = 3 the row of tree 3 (j = 2) goes to the
    // cells 6 and 7; the diagonal and the upper half stay 0.
    shared.assign(static_cast<std::size_t>(t) * t, 0.0);
    for (std::int32_t j = 1; j < t; ++j) {
        const std::string& line = LineAt(lines, j);
        // Cuts off the row label, so that the tree number is not read as a count. A line too short
        // for the cut is split whole.
        const std::vector<std::string> pieces =
            BlankSeparatedParts(colon == std::string::npos || colon + 1 > line.size() ? line : line.substr(colon + 1));
        // The second bound keeps an overlong line from spilling into the row of the next tree.
        for (std::size_t k = 0; k < pieces.size() && k < static_cast<std::size_t>(t); ++k)
            shared[static_cast<std::size_t>(j) * t + k] = OutputCount(pieces[k], static_cast<std::size_t>(j));
    }
}

// The majority-rule consensus of the numbered trees, drawn with the share
// of trees holding each clade. The trees go to the consensus program in a
// private folder, so no file of the user's is touched.
void ShowConsensus(const std::string& placeholderText, std::int32_t n, std::int32_t t,
                   std::vector<std::string> names) {
    // The folder object must live until the consensus has been read from the file inside it.
    PrivateFolder folder;
    const std::string file = folder / "intrees";
    std::string text = placeholderText;
    // Removes the carriage returns, so the lines in the file end in a bare line feed.
    for (std::size_t at; (at = text.find('\r')) != std::string::npos;)
        text.erase(at, 1);
    WriteFileContent(file, text);
    // An empty result means that there is nothing to draw; the function returns quietly and the
    // comparison goes on.
    std::string consensus = ConsenseTreeFile(file, n, false, t);
    if (consensus.empty())
        return;
    // The tips still carry the temporary prefix with an index; here they get their real names back
    // for the drawing.
    ReplaceIndexByOTUName(n, consensus, names, false, 1, sTmpNamePrefix());
    ShowSupportTree(consensus, "Majority-rule consensus tree");
}

}  // namespace

// Returns each tree on one line, without line breaks and tabs. Pieces without a parenthesis are
// dropped, and so is text after the last tree end.
std::vector<std::string> SplitTreeList(const std::string& text) {
    std::vector<std::string> trees;
    std::size_t from = 0;
    for (std::size_t semicolon; (semicolon = NewickTreeEnd(text, from)) != std::string::npos; from = semicolon + 1) {
        const std::string tree = Trim(text.substr(from, semicolon - from + 1));
        std::string compact = tree;
        RemoveChars(compact, "\r\n\t");
        if (compact.find('(') != std::string::npos)
            trees.push_back(compact);
    }
    return trees;
}

// Returns 1 on success and 0 on failure. sOutBuf is assigned only once the whole text is built,
// and sErrBuf only on failure, so the other one keeps its old content.
std::int32_t ECalculateBiPartitions(std::string& sOutBuf, std::string& sErrBuf, const std::string& sTreeSet,
                                    std::int32_t mode) {
    // Run errors raised while reading or comparing are caught here and become the return code and
    // text below instead of reaching the caller.
    const auto failed = CatchRunError([&] {
        std::int32_t declared = 0;
        const TreeSet set = ReadTreeSet(sTreeSet, declared);
        std::vector<std::string> taxa;
        // The trees carry numbers in place of names, so the taxa are simply "1" to "n".
        for (std::int32_t k = 1; k <= set.n; ++k)
            taxa.push_back(std::to_string(k));
        SplitCollection splits(std::move(taxa), false);
        // Every mode other than 1 gives the all-pairs table.
        sOutBuf = mode == 1 ? OneAgainstOthers(set, splits) : AllPairs(set, splits);
    });
    if (failed) sErrBuf = failed->description;
    return failed ? 0 : 1;
}

// Returns false with an explanation in sOut when there are too few OTUs or trees or the comparison
// fails; lNumPartition and dblNumShared are then unchanged. An empty sTree and errors met while
// reading the output are raised instead.
bool GetBiPartitionDist(std::int32_t lNumTree, const std::vector<std::string>& sTree,
                        std::int32_t OneVsAll1AllPairs2, bool bFullOutput, std::vector<double>& dblNumShared,
                        std::int32_t& lNumPartition, std::string& sOut) {
    if (sTree.empty()) RaiseError(errnum::InvalidCall, "GetBiPartitionDist", "No tree was given.");
    std::vector<std::string> names;
    std::int32_t n = 0;
    bool rooted = false;
    // The names of the first tree set the numbering for all trees.
    GetTreeOTUNames(sTree[0], names, n, rooted);
    n = static_cast<std::int32_t>(names.size());
    // Fewer OTUs leave no inner branch to compare, and one tree leaves no pair.
    if (n < 4) {
        sOut = "Comparing trees by their bipartitions needs at least four OTUs; the first tree has " +
               std::to_string(n) + ".";
        return false;
    }
    if (lNumTree < 2) {
        sOut = "Comparing trees by their bipartitions needs at least two trees; there is " + std::to_string(lNumTree) +
               ".";
        return false;
    }
    std::string joined;
    for (std::size_t k = 0; k < sTree.size(); ++k)
        joined += (k ? kCrLf : "") + sTree[k];
    // Each name becomes the temporary prefix plus its index. The prefix stays on for
    // ShowConsensus, which needs it to put the names back, and is removed for the comparison,
    // which reads bare numbers.
    ReplaceOTUNameByIndex(joined, names, n, false, sTmpNamePrefix());
    // The consensus is shown before the comparison runs, so it appears even if the comparison
    // fails afterwards.
    if (OneVsAll1AllPairs2 == 2)
        ShowConsensus(joined, n, lNumTree, names);

    // The header takes lNumTree as given, so it must equal the number of trees in sTree; otherwise
    // ReadTreeSet refuses the text.
    const std::string treeSet = std::to_string(n) + " " + std::to_string(lNumTree) + kCrLf +
                                RemoveString(joined, sTmpNamePrefix());
    std::string output;
    std::string error;
    if ((ECalculateBiPartitions(output, error, treeSet, OneVsAll1AllPairs2) & 0xFFFF) == 0) {
        sOut = "Error in GetBiPartitionDist: Copy your tree file in a writable directory in your local drive and try "
               "again.";
        // The actual reason from the comparison follows the general advice.
        sOut += kCrLf + error;
        return false;
    }
    lNumPartition = n - 3;
    ReportBiPartitions(output, lNumTree, names, rooted, OneVsAll1AllPairs2, bFullOutput, dblNumShared, sOut);
    return true;
}

// The shape of dblNumShared depends on the mode: lNumTree squared cells for all pairs, otherwise
// lNumTree - 1 entries starting with tree 2. The short one-against-all form leaves sOut untouched.
void ReportBiPartitions(const std::string& output, std::int32_t lNumTree, const std::vector<std::string>& names,
                        bool rooted, std::int32_t OneVsAll1AllPairs2, bool bFullOutput,
                        std::vector<double>& dblNumShared, std::string& sOut) {
    const auto n = static_cast<std::int32_t>(names.size());
    // Must match the number of partition lines that OneAgainstOthers writes, because the report
    // reads exactly p lines in each section.
    const std::int32_t p = n - 3;
    if (OneVsAll1AllPairs2 == 2)
        AllPairsReport(output, lNumTree, p, dblNumShared, sOut);
    else if (bFullOutput)
        OneAgainstOthersReport(output, lNumTree, n, p, rooted, names, dblNumShared, sOut);
    else
        QuickReport(output, lNumTree, dblNumShared);
}

}  // namespace korvi::tree
