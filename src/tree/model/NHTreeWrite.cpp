// The writing half of NHTreeRead.h: MyNode trees to Newick text, and the
// measures taken from tree text.

#include <cmath>
#include <utility>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

// Writes the subtree below `start` without recursion. A node without
// children is written by `writeLeaf`; after the ")" of an inner child,
// `writeInnerEnd` adds its label and length.
template <class Node, class WriteLeaf, class WriteInnerEnd>
void WriteSubtree(Node& start, std::string& text, WriteLeaf writeLeaf, WriteInnerEnd writeInnerEnd) {
    struct Frame {
        Node* node;
        std::size_t next;
    };
    std::vector<Frame> stack{{&start, 0}};
    text += '(';
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.node->Children.size()) {
            if (top.next > 0)
                text += ',';
            Node& child = *top.node->Children[top.next++];
            if (child.Children.empty()) {
                writeLeaf(child);
            } else {
                text += '(';
                stack.push_back({&child, 0});
            }
            continue;
        }
        Node* done = top.node;
        stack.pop_back();
        text += ')';
        if (!stack.empty())
            writeInnerEnd(*done);
    }
}

std::string Length5(double length) { return FormatFixed(length, 5); }

// Leaves as name:length in every writer but the topology.
auto LeafWithLength(std::string& text, double& treeLength) {
    return [&text, &treeLength](const MyNode& leaf) {
        text += NewickName(leaf.Caption);
        text += ':';
        text += Length5(leaf.BranchLen);
        treeLength += std::fabs(leaf.BranchLen);
    };
}

// "mean±sd" of the node's time estimates; a single value is written as it
// stands, followed by "±0".
const char* const kPlusMinus = "\xC2\xB1";

std::string AgeSummary(const MyNode& node, bool singleAsGeneral) {
    const std::vector<double>& t = node.T;
    if (t.empty()) RaiseError(errnum::InvalidCall, "TreeToNHWithAgeStats", "A node of the tree has no time estimates.");
    const double n = static_cast<double>(t.size());
    double sum = 0.0;
    double squares = 0.0;
    for (double v : t) {
        sum += v;
        squares += v * v;
    }
    if (t.size() == 1)
        return singleAsGeneral ? PlainNumberText(t[0]) + kPlusMinus + "0" : FormatFixed(t[0], 3);
    // Equal values can leave a variance a rounding error below 0.
    const double variance = std::max(0.0, (n * squares - sum * sum) / (n * (n - 1.0)));
    return FormatFixed(sum / n, 3) + kPlusMinus + FormatFixed(std::sqrt(variance), 3);
}

struct TextCounts {
    std::int32_t commas = 0;
    std::int32_t open = 0;
    std::int32_t close = 0;
    std::int32_t rootCommas = 0;  // commas between the root's children
};

// Each comma parts two siblings, however many children a node has, so the
// leaves are one more than the commas; the root is the outermost pair of
// parentheses, and a tree is rooted when the root has two children, whatever
// the other nodes have. Comments in square brackets are no part of the tree.
TextCounts CountCharacters(const std::string& text) {
    TextCounts counts;
    std::int32_t depth = 0;
    bool inComment = false;
    for (char c : text) {
        if (inComment) {
            inComment = c != ']';
            continue;
        }
        if (c == '[') {
            inComment = true;
        } else if (c == '(') {
            ++counts.open;
            ++depth;
        } else if (c == ')') {
            ++counts.close;
            --depth;
        } else if (c == ',') {
            ++counts.commas;
            counts.rootCommas += depth == 1;
        }
    }
    return counts;
}

bool RootHasTwoChildren(const TextCounts& counts) { return counts.rootCommas == 1; }

}  // namespace

void TreeToNHTopology(const MyNode& node, std::string& text) {
    WriteSubtree(
        node, text, [&](const MyNode& leaf) { text += NewickName(leaf.Caption); }, [](const MyNode&) {});
}

void TreeToNHString(const MyNode& node, std::string& text, double& treeLength) {
    WriteSubtree(node, text, LeafWithLength(text, treeLength), [&](const MyNode& inner) {
        text += ':';
        text += Length5(inner.BranchLen);
        treeLength += std::fabs(inner.BranchLen);
    });
}

void TreeToNHWithNodeLabel(const MyNode& node, std::string& text, double& treeLength, bool captionFlag) {
    WriteSubtree(node, text, LeafWithLength(text, treeLength), [&](const MyNode& inner) {
        text += ":[";
        text += captionFlag ? NewickName(RemoveString(inner.Caption, ",")) : FormatFixed(inner.Dist2Tip, 3);
        text += ']';
        text += Length5(inner.BranchLen);
        treeLength += std::fabs(inner.BranchLen);
    });
}

void TreeToNHWithSupport(const MyNode& node, std::string& text, double& treeLength) {
    WriteSubtree(node, text, LeafWithLength(text, treeLength), [&](const MyNode& inner) {
        text += ":[";
        text += PlainNumberText(inner.BootstrapVal);
        text += ']';
        text += Length5(inner.BranchLen);
        treeLength += std::fabs(inner.BranchLen);
    });
}

void TreeToNHSubtreeWithAgeStats(MyNode& node, std::string& text, double& treeLength) {
    WriteSubtree(node, text, LeafWithLength(text, treeLength), [&](MyNode& inner) {
        inner.Caption = AgeSummary(inner, true);
        text += ":[";
        text += inner.Caption;
        text += ']';
        text += Length5(inner.BranchLen);
        treeLength += std::fabs(inner.BranchLen);
    });
}

void TreeToNHWithAgeStats(MyNode& node, std::string& text, double& treeLength) {
    TreeToNHSubtreeWithAgeStats(node, text, treeLength);
    node.Caption = AgeSummary(node, false);
    text += ';';
}

void GetThreeRootedTrees(const std::string& treeText, const std::vector<std::string>& /*names*/,
                         std::int32_t /*nameCount*/, std::string& outText) {
    std::unique_ptr<MyNode> root;
    std::string errorText;
    if (!ParseNHTreeText(treeText, root, errorText))
        return;
    if (root->Children.size() < 3)
        Refuse(errnum::InvalidCall, "GetThreeRootedTrees", "The tree's root has fewer than three children.");
    auto& children = root->Children;
    // (C,(A,B)), ((A,C),B), ((B,C),A): the pair joined, then the third.
    const int joins[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    std::vector<std::unique_ptr<MyNode>> abc;
    for (int i = 0; i < 3; ++i)
        abc.push_back(std::move(children[static_cast<std::size_t>(i)]));
    children.clear();
    std::string result;
    for (const auto& join : joins) {
        auto joined = std::make_unique<MyNode>();
        joined->AppendChild(std::move(abc[static_cast<std::size_t>(join[0])]));
        joined->AppendChild(std::move(abc[static_cast<std::size_t>(join[1])]));
        const bool joinedFirst = join[2] != 2;
        std::unique_ptr<MyNode> single = std::move(abc[static_cast<std::size_t>(join[2])]);
        MyNode* joinedNode = joined.get();
        if (joinedFirst) {
            root->AppendChild(std::move(joined));
            root->AppendChild(std::move(single));
        } else {
            root->AppendChild(std::move(single));
            root->AppendChild(std::move(joined));
        }
        double length = 0.0;
        TreeToNHString(*root, result, length);
        result += ";\r\n";
        // Take the three subtrees back for the next pairing.
        abc[static_cast<std::size_t>(join[0])] = std::move(joinedNode->Children[0]);
        abc[static_cast<std::size_t>(join[1])] = std::move(joinedNode->Children[1]);
        for (auto& child : root->Children)
            if (child.get() != joinedNode)
                abc[static_cast<std::size_t>(join[2])] = std::move(child);
        root->Children.clear();
    }
    outText = result;
}

bool IsRootedTree(const std::string& treeText) { return RootHasTwoChildren(CountCharacters(treeText)); }

bool GetTreeShapeCounts(const std::string& treeText, std::int32_t& nodeCount, std::int32_t& leafCount,
                        bool& rooted) {
    const TextCounts counts = CountCharacters(treeText);
    leafCount = counts.commas + 1;
    nodeCount = leafCount + counts.close;
    if (counts.open != counts.close)
        return false;
    rooted = RootHasTwoChildren(counts);
    return true;
}

std::int32_t CountTreeOTUs(const std::string& treeText, bool& rooted) {
    const TextCounts counts = CountCharacters(treeText);
    if (RootHasTwoChildren(counts)) rooted = true;
    return counts.commas + 1;
}

void GetTreeOTUNames(const std::string& treeText, std::vector<std::string>& names, std::int32_t& leafCount,
                     bool& rooted) {
    // A name starts right after "(" or "," and ends before ":", "," or ")";
    // labels after ")" and lengths after ":" are never taken.
    std::string joined;
    bool inName = false;
    std::string current;
    for (char c : treeText) {
        if (c == '(' || c == ',') {
            if (inName && c == ',' && !current.empty())
                joined += (joined.empty() ? "" : " ") + current;
            inName = true;
            current.clear();
        } else if (c == ':' || c == ')') {
            if (inName && !current.empty())
                joined += (joined.empty() ? "" : " ") + current;
            inName = false;
            current.clear();
        } else if (inName) {
            current += c;
        }
    }
    names = BlankSeparatedParts(joined);
    if (names.empty())
        Refuse(errnum::InvalidCall, "GetTreeOTUNames",
               "The tree text holds no leaf name, so it is no tree in Newick form. A Newick tree gives its leaf "
               "names in parentheses, separated by commas, and ends with \";\", as in ((a,b),c); - please choose "
               "a file that holds such a tree.",
               "Tree text: " + QuotedValue(treeText));
    leafCount = CountTreeOTUs(treeText, rooted);
}

void GetTreeLen(const MyNode& node, double& total) {
    // Signed sum of every branch below the node; the same as the nested sums
    // of subtrees, without recursion.
    std::vector<const MyNode*> stack{&node};
    while (!stack.empty()) {
        const MyNode& current = *stack.back();
        stack.pop_back();
        for (const auto& child : current.Children) {
            total += child->BranchLen;
            if (!child->Tip)
                stack.push_back(child.get());
        }
    }
}

}  // namespace korvi::tree
