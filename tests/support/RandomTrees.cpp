/*
 * Builds a random tree as a flat list of nodes that name their children by index. The constructor
 * puts the tips first, then each joined pair after its two parts, and the root last; Newick,
 * Clusters and Splits rely on that last place to find the root. Write and Below recurse from
 * there.
 */
#include "support/RandomTrees.h"

#include <algorithm>
#include <iterator>

namespace korvi::test {

RandomTree::RandomTree(const std::vector<std::string>& names, int rootChildren, std::mt19937& rng)
    : tips_(names.size()) {
    std::vector<std::size_t> loose;
    for (const std::string& name : names) {
        loose.push_back(nodes_.size());
        nodes_.push_back({name, {}});
    }
    const auto takeOne = [&] {
        const std::size_t k = std::uniform_int_distribution<std::size_t>(0, loose.size() - 1)(rng);
        const std::size_t node = loose[k];
        loose.erase(loose.begin() + static_cast<std::ptrdiff_t>(k));
        return node;
    };
    // Each round takes two and adds one: five names with rootChildren 3 need two rounds, giving
    // pairs at 5 and 6 and the root at 7. rootChildren must be at least 1, or takeOne would draw
    // from an empty list.
    while (loose.size() > static_cast<std::size_t>(rootChildren)) {
        const std::size_t a = takeOne(), b = takeOne();
        loose.push_back(nodes_.size());
        nodes_.push_back({"", {a, b}});
    }
    nodes_.push_back({"", loose});
}

std::string RandomTree::Newick(std::mt19937* shuffle) const {
    std::string out;
    Write(nodes_.size() - 1, out, shuffle);
    return out + ";";
}

void RandomTree::Write(std::size_t node, std::string& out, std::mt19937* shuffle) const {
    std::vector<std::size_t> children = nodes_[node].children;
    if (children.empty()) {
        out += nodes_[node].name;
        return;
    }
    // Only the copy is shuffled, so the tree keeps its own order.
    if (shuffle) std::shuffle(children.begin(), children.end(), *shuffle);
    out += '(';
    for (std::size_t k = 0; k < children.size(); ++k) {
        if (k) out += ',';
        Write(children[k], out, shuffle);
    }
    out += ')';
}

TipSet RandomTree::Below(std::size_t node, std::set<TipSet>& clusters) const {
    if (nodes_[node].children.empty()) return {nodes_[node].name};
    TipSet tips;
    for (const std::size_t child : nodes_[node].children) tips.merge(Below(child, clusters));
    if (node + 1 != nodes_.size()) clusters.insert(tips);
    return tips;
}

std::set<TipSet> RandomTree::Clusters() const {
    std::set<TipSet> clusters;
    Below(nodes_.size() - 1, clusters);
    return clusters;
}

std::set<TipSet> RandomTree::Splits(const std::string& first) const {
    std::set<TipSet> clusters;
    const TipSet all = Below(nodes_.size() - 1, clusters);
    std::set<TipSet> splits;
    for (const TipSet& cluster : clusters) {
        TipSet side;
        if (cluster.count(first))
            std::set_difference(all.begin(), all.end(), cluster.begin(), cluster.end(), std::inserter(side, side.end()));
        else
            side = cluster;
        // With two children at the root, both clusters describe one split: in ((t0,t1),(t2,t3))
        // with first t0, each becomes {t2,t3}, and the set keeps it once.
        if (side.size() >= 2 && side.size() + 2 <= tips_) splits.insert(side);
    }
    return splits;
}

void RandomTree::SwapTips(const std::string& a, const std::string& b) {
    // The else matters: without it a tip just renamed from a to b would be turned back. Both names
    // must be in the tree, or the one found is merely renamed.
    for (Node& node : nodes_)
        if (node.name == a)
            node.name = b;
        else if (node.name == b)
            node.name = a;
}

std::vector<std::string> TipNames(std::int32_t n) {
    std::vector<std::string> names;
    for (std::int32_t k = 0; k < n; ++k) names.push_back("t" + std::to_string(k));
    return names;
}

}  // namespace korvi::test
