/*
 * Lists every tree topology for n taxa as compact text with one character per taxon, and expands
 * such text to longer taxon names. ListTrees runs a counter in which each digit picks the edge
 * that receives the next taxon; for rooted trees a last digit picks the edge for the root. For
 * each counter value TopologyBuilder rebuilds the edge list, derives a node table from it and
 * writes the tree from that table. The text reaches the caller only when the whole list is done.
 */
#include "tree/model/ListTree.h"

#include <array>
#include <limits>
#include <vector>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/Topology.h"

namespace korvi::tree {

namespace {

// An unrooted tree of 21 taxa has 40 nodes and 39 edges, a rooted one of 20 has 39 and 38; the
// limits in ListTrees keep to these sizes.
constexpr int kMaxNodes = 40;
constexpr int kMaxEdges = 39;

struct Edge {
    std::int16_t from = 0;
    std::int16_t to = 0;
};

// Derived from the edge list by BuildNodeTable; parent and inEdge stay -1 at the root, and a node
// without children is a taxon.
struct TopologyNode {
    std::int16_t parent = -1;
    std::int16_t childCount = 0;
    std::array<std::int16_t, 4> children{};
    std::int16_t inEdge = -1;
};

// One topology in small fixed tables, rebuilt from scratch for every counter value.
class TopologyBuilder {
public:
    explicit TopologyBuilder(int n) : n_(n) {}

    void Build(const std::vector<int>& counter, TreeKind kind) {
        edgeCount_ = 3;
        for (int i = 0; i < 3; ++i)
            edges_[i] = {3, static_cast<std::int16_t>(i)};
        for (int i = 0; i + 3 < n_; ++i)
            InsertTaxon(i + 3, counter[static_cast<std::size_t>(i)]);
        // Splitting an edge changes only its lower end, so edge 0 still leaves the original
        // centre, whatever number that has by now.
        root_ = edges_[0].from;
        BuildNodeTable();
        if (kind == TreeKind::Rooted)
            PlaceRoot(counter.back());
    }

    void WriteCompact(std::string& out) const { WriteCompactSubtree(root_, out); }

private:
    // Taxa hold the lowest numbers, so inner nodes move up by 2 to free taxon and taxon + 1.
    // Inserting taxon 3 into the starting star turns centre 3 into 5, and the new inner node is 4.
    void InsertTaxon(int taxon, int edge) {
        for (int e = 0; e < edgeCount_; ++e) {
            if (edges_[e].from >= taxon)
                edges_[e].from += 2;
            if (edges_[e].to >= taxon)
                edges_[e].to += 2;
        }
        const auto inner = static_cast<std::int16_t>(taxon + 1);
        const std::int16_t lower = edges_[edge].to;
        edges_[edge].to = inner;
        edges_[edgeCount_++] = {inner, lower};
        edges_[edgeCount_++] = {inner, static_cast<std::int16_t>(taxon)};
    }

    // The root goes onto the chosen edge u-v: the path from u up to the old
    // root is turned round, and the new root r gets v first, then u.
    void PlaceRoot(int edge) {
        const auto r = static_cast<std::int16_t>(2 * n_ - 2);
        const std::int16_t u = edges_[edge].from;
        edges_[edge].from = r;
        // The walk reads parents from nodes_, which still describes the old rooting while edges_
        // is overwritten; the table may be rebuilt only after the last edge is in.
        for (std::int16_t x = u; x != root_;) {
            const TopologyNode& node = nodes_[x];
            edges_[node.inEdge] = {x, node.parent};
            x = node.parent;
        }
        edges_[edgeCount_++] = {r, u};
        root_ = r;
        BuildNodeTable();
    }

    void ResetTopologyNode(int k) { nodes_[k] = TopologyNode{}; }

    void BuildNodeTable() {
        // A tree has one node more than edges, hence the inclusive bound.
        for (int k = 0; k <= edgeCount_ && k < kMaxNodes; ++k)
            ResetTopologyNode(k);
        for (int e = 0; e < edgeCount_; ++e) {
            TopologyNode& from = nodes_[edges_[e].from];
            from.children[static_cast<std::size_t>(from.childCount++)] = edges_[e].to;
            nodes_[edges_[e].to].parent = edges_[e].from;
            nodes_[edges_[e].to].inEdge = static_cast<std::int16_t>(e);
        }
    }

    // Depth is at most the number of taxa, so recursion is safe here.
    void WriteCompactSubtree(int node, std::string& out) const {
        out += '(';
        const TopologyNode& self = nodes_[node];
        for (int c = 0; c < self.childCount; ++c) {
            const int child = self.children[static_cast<std::size_t>(c)];
            if (nodes_[child].childCount > 0)
                WriteCompactSubtree(child, out);
            else
                out += static_cast<char>(child + 49);
            if (n_ >= 10 && c + 1 < self.childCount)
                out += ',';
        }
        out += ')';
    }

    int n_;
    std::array<Edge, kMaxEdges> edges_{};
    int edgeCount_ = 0;
    std::array<TopologyNode, kMaxNodes> nodes_{};
    std::int16_t root_ = 0;
};

// Adds 1 to the last digit, carrying where digit i reaches 2i + 3; false
// once the first digit has run through its values.
bool AdvanceCounter(std::vector<int>& counter) {
    // Digit i places a taxon on a tree of i + 3 taxa, which has 2i + 3 edges. For five unrooted
    // taxa the limits are 3 and 5, giving 15 trees; {0, 4} is followed by {1, 0}.
    for (std::size_t i = counter.size(); i-- > 0;) {
        if (++counter[i] < static_cast<int>(2 * i + 3))
            return true;
        counter[i] = 0;
    }
    return false;
}

}  // namespace

void ListTrees(std::int32_t n, TreeKind kind, double expectedCount, std::string& text) {
    const bool rooted = kind == TreeKind::Rooted;
    if (n < (rooted ? 3 : 4)) {
        host().message(std::string("ListTrees: There can only be one ") + (rooted ? "rooted" : "unrooted") +
                           " tree with only " + std::to_string(n) + " OTUs.",
                       MsgButtons::OK, MsgIcon::None, "Error!");
        return;
    }
    if (n > (rooted ? 20 : 21)) Refuse(errnum::InvalidCall, "ListTrees", "Too many OTUs to list every tree.");
    const double bytesPerTree = GetTreeBufLen(n, 0, 5);
    const double trees = rooted ? CountRootedTrees(n) : CountUnrootedTrees(n);
    if (trees * bytesPerTree > std::numeric_limits<std::int32_t>::max())
        RaiseError(errnum::OutOfMemory, "ListTrees");
    ProgressSink& progress = host().progress();
    progress.setRange(0, std::max(expectedCount, trees) * bytesPerTree);

    std::string buffer;
    buffer.reserve(static_cast<std::size_t>(trees * bytesPerTree));
    std::vector<int> counter(static_cast<std::size_t>(n - 3 + (rooted ? 1 : 0)), 0);
    TopologyBuilder builder(n);
    do {
        builder.Build(counter, kind);
        builder.WriteCompact(buffer);
        buffer += ";\n";
        progress.setValue(static_cast<double>(buffer.size()));
        ThrowIfCancelled("ListTrees");
    } while (AdvanceCounter(counter));
    progress.setValue(0);
    text = std::move(buffer);
}

// Commas are added here by looking one character ahead, so the input must be the comma-free form
// that ListTrees writes for fewer than 10 taxa. Names count from 0: ((14)23); turns into
// ((S0,S3),S1,S2);. A taxon or ')' as the very last character raises an error, as nothing follows
// it to look at.
void ExpandCompactTree(std::string& text) {
    auto isTaxon = [](char c) { return c >= '1' && c <= '9'; };
    std::string out;
    out.reserve(text.size() * 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool looksAhead = isTaxon(c) || c == ')';
        if (looksAhead && i + 1 == text.size())
            RaiseError(errnum::SubscriptOutOfRange, "ExpandCompactTree");
        if (isTaxon(c)) {
            out += 'S';
            out += static_cast<char>(c - 1);
            if (text[i + 1] != ')')
                out += ',';
        } else if (c == ')') {
            out += ')';
            if (text[i + 1] == '(' || isTaxon(text[i + 1]))
                out += ',';
        } else {
            out += c;
        }
    }
    text.swap(out);
}

}  // namespace korvi::tree
