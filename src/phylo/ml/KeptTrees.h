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

    // A tree met, ready to be offered.
    struct Candidate {
        double lnL;
        std::string key;  // its topology
        LikelihoodTree::Snapshot shape;
    };
    static Candidate Met(const LikelihoodTree& tree, double lnL) { return {lnL, tree.TopologyKey(), tree.Save()}; }

    // Keeps the tree when it betters its topology's likelihood and beats the
    // worst kept tree (or there is room).
    void Offer(const LikelihoodTree& tree, double lnL);
    void Offer(Candidate candidate);
    // Whether any tree offered at this likelihood now would be refused. Once
    // true it stays true, whatever is offered meanwhile; and it is true
    // whenever another set of this room, offered some of the trees offered
    // here so far, refuses it (the other set's worst tree is the worst of
    // `room` topologies offered here at or above it).
    bool Refuses(double lnL) const { return room_ <= 1 || (byLnL_.size() >= room_ && lnL <= byLnL_.begin()->first); }
    std::size_t room() const { return room_; }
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
