#pragma once
// Random binary trees over given tip names, written as Newick text, with the
// groups of tips below their inner nodes worked out the plain way, as sets
// of names: what code that keeps such groups as bit masks must agree with.

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace korvi::test {

using TipSet = std::set<std::string>;

class RandomTree {
public:
    // Random pairs of subtrees joined until `rootChildren` (2 or 3) are left
    // to hang from the root.
    RandomTree(const std::vector<std::string>& names, int rootChildren, std::mt19937& rng);

    // Without lengths, ended by ";"; with `shuffle`, every node's children
    // in a random order (the same tree written another way).
    std::string Newick(std::mt19937* shuffle = nullptr) const;
    // The tips below each inner node but the root.
    std::set<TipSet> Clusters() const;
    // The splits of the tree taken as unrooted: each cluster written from
    // the side without `first`, those of fewer than two tips on a side left
    // out.
    std::set<TipSet> Splits(const std::string& first) const;
    // Two tips trade places.
    void SwapTips(const std::string& a, const std::string& b);

private:
    struct Node {
        std::string name;  // tips only
        std::vector<std::size_t> children;
    };
    void Write(std::size_t node, std::string& out, std::mt19937* shuffle) const;
    TipSet Below(std::size_t node, std::set<TipSet>& clusters) const;

    std::vector<Node> nodes_;
    std::size_t tips_ = 0;
};

// The names t0, t1, ... of n tips.
std::vector<std::string> TipNames(std::int32_t n);

}  // namespace korvi::test
