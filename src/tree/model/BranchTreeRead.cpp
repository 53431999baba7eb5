/*
 * Builds a tree from parent..child pairs and writes it out as Newick text. The pairs are parsed
 * and range-checked first, then one node is made for each number up to the largest used, and the
 * pairs link these nodes in list order. Ownership moves from a table of unique pointers into the
 * parents, while a parallel list of raw pointers keeps every node reachable by number.
 */
#include "tree/model/BranchTreeRead.h"

#include <cmath>
#include <optional>

#include "foundation/RaiseError.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

[[noreturn]] void BadBranch(const std::string& what) { Refuse(errnum::InvalidCall, "BranchListToTree", what); }

struct Branch {
    std::size_t parent;
    std::size_t child;
};

// "7..1" to 0-based entries (6, 0).
Branch ParseBranch(const std::string& token, std::size_t largestAllowed) {
    const std::size_t dot = token.find('.');
    if (dot == std::string::npos)
        BadBranch("A branch " + token + " has no \"..\".");
    auto entry = [&](std::string_view number) {
        const std::optional<double> read = FiniteNumber(number);
        if (!read || *read != std::floor(*read))
            BadBranch("A branch " + token + " names the node " + QuotedValue(number) + ", which is not a whole number.");
        // The range is checked on the double, before the cast, because converting a negative or
        // too large value to an unsigned type is undefined.
        const double value = *read - 1.0;
        if (value < 0.0 || value > static_cast<double>(largestAllowed))
            BadBranch("A branch " + token + " names a node outside the tree.");
        return static_cast<std::size_t>(value);
    };
    const std::string_view text(token);
    return {entry(text.substr(0, dot)), entry(dot + 2 <= text.size() ? text.substr(dot + 2) : std::string_view())};
}

bool IsAncestorOrSelf(const MyNode* candidate, const MyNode* node) {
    for (; node; node = node->Parent)
        if (node == candidate)
            return true;
    return false;
}

}  // namespace

void BranchListToTree(const std::string& branchList, std::int32_t n, std::unique_ptr<MyNode>& root, bool& rooted,
                      std::string& treeText, std::string& message, bool useValues, bool useNames,
                      const std::string& valueList, const std::vector<std::string>& names) {
    if (n < 0 || (useNames && static_cast<std::size_t>(n) > names.size()))
        RaiseError(errnum::SubscriptOutOfRange, "BranchListToTree");
    const std::size_t taxa = static_cast<std::size_t>(n);
    const std::vector<std::string> tokens = BlankSeparatedParts(branchList);
    std::vector<std::string> values;
    if (useValues) {
        values = BlankSeparatedParts(valueList);
        // The fallback clears useValues, so the later steps neither read values[b] nor write
        // lengths.
        if (values.size() != tokens.size()) {
            message = "Number of branches and number of branch lengths do not match. Branch lengths omitted.";
            useValues = false;
        }
    }
    // Every inner node is the parent of a branch, so no number beyond taxa +
    // branches + 1 can belong to the tree.
    const std::size_t largestAllowed = taxa + tokens.size() + 1;
    std::vector<Branch> branches;
    // Starting at taxa + 1 keeps the first inner node, index taxa, in the tables even when the
    // branch list is empty.
    std::size_t largest = taxa + 1;
    for (const std::string& token : tokens) {
        branches.push_back(ParseBranch(token, largestAllowed));
        largest = std::max({largest, branches.back().parent, branches.back().child});
    }

    std::vector<std::unique_ptr<MyNode>> table(largest + 1);
    std::vector<MyNode*> nodes(largest + 1);
    for (std::size_t k = 0; k <= largest; ++k) {
        table[k] = std::make_unique<MyNode>();
        nodes[k] = table[k].get();
        nodes[k]->Tip = k < taxa;
        nodes[k]->Caption = k < taxa && useNames ? names[k] : std::to_string(k);
    }
    for (std::size_t b = 0; b < branches.size(); ++b) {
        MyNode* parent = nodes[branches[b].parent];
        MyNode* child = nodes[branches[b].child];
        // An empty table slot means the child was already moved under a parent. A child that is
        // the parent itself or lies above it would close a cycle: after 7..8, the branch 8..7 is
        // refused because 7 is already above 8.
        if (!table[branches[b].child] || IsAncestorOrSelf(child, parent))
            BadBranch("The branch " + tokens[b] + " gives a node a second parent or closes a cycle.");
        if (useValues)
            child->BranchLen = RequireBranchLength(values[b], "the branch " + tokens[b] + " (to " +
                                                                  QuotedValue(child->Caption) + ")",
                                                   "BranchListToTree");
        parent->AppendChild(std::move(table[branches[b].child]));
    }
    // The search starts at the first inner index, so an unattached taxon is never taken for the
    // root. With n = 3, the list 1..4 1..5 gives both inner nodes a parent and is refused.
    std::size_t top = taxa;
    while (top <= largest && nodes[top]->Parent)
        ++top;
    if (top > largest)
        BadBranch("The branch list has no root.");
    rooted = nodes[top]->Children.size() == 2;
    if (useValues) {
        double length = 0.0;
        TreeToNHString(*nodes[top], treeText, length);
    } else {
        TreeToNHTopology(*nodes[top], treeText);
    }
    treeText += ';';
    // The root was never attached, so its table slot still owns it; nodes left in other slots are
    // freed on return.
    root = std::move(table[top]);
}

}  // namespace korvi::tree
