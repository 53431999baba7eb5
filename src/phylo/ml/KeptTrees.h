#pragma once
// The best trees a likelihood search has met: each topology once, with the
// best log-likelihood it was met at; with no room left the worst gives way.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "phylo/ml/F84Tree.h"

namespace korvi::phylo {

class KeptTrees {
public:
    // A room of one or none keeps nothing: the search holds its best tree itself.
    explicit KeptTrees(std::size_t room) : room_(room) {}

    // Keeps the tree when it betters its topology's likelihood and beats the
    // worst kept tree (or there is room).
    void Offer(const LikelihoodTree& tree, double lnL);
    // The kept trees, worst first.
    std::vector<LikelihoodTree::Snapshot> Shapes() const;
    // Every kept tree is found by its topology at its likelihood, and no
    // other topology is indexed.
    bool Consistent() const;

private:
    struct Entry {
        std::string key;
        LikelihoodTree::Snapshot shape;
    };
    void Erase(const std::string& key, double lnL);
    void DropWorst();

    std::size_t room_;
    std::multimap<double, Entry> byLnL_;
    std::map<std::string, double> byKey_;
};

}  // namespace korvi::phylo
