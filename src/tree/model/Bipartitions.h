#pragma once
// Trees over one taxon list compared by the groups of taxa their inner
// branches cut off. Every group is a bit set over the taxa; equal groups of
// different trees are interned to one id, so that each tree becomes a sorted
// list of ids and a pair of trees is compared in time linear in the taxa.
//
// Unrooted comparison (bipartitions): a branch splits the taxa in two and
// the side without the first taxon stands for the split; a rooted tree's two
// root branches make one split. Rooted comparison (clusters): every inner
// node below the root stands for the taxa below it.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tree/model/MyNode.h"

namespace korvi::tree {

class SplitCollection {
public:
    SplitCollection(std::vector<std::string> taxa, bool rooted);

    // The split of each inner branch of the tree, one entry per non-root
    // inner node in pre-order (a rooted tree's two root branches may share
    // one); -1 where the branch cuts off a single taxon. Adds the tree to
    // the collection. A tip outside the taxon list, a taxon named twice or a
    // taxon missing raises a RunError naming the tree (1-based `treeNumber`).
    std::vector<std::int32_t> AddTree(const MyNode& root, std::int32_t treeNumber);

    std::int32_t TaxonCount() const { return static_cast<std::int32_t>(taxa_.size()); }
    std::int32_t TreeCount() const { return static_cast<std::int32_t>(treeSplits_.size()); }
    // Sorted, distinct split ids of tree t (0-based).
    const std::vector<std::int32_t>& SplitsOfTree(std::int32_t t) const { return treeSplits_[t]; }
    // 0-based taxa on the side that stands for the split.
    std::vector<std::int32_t> TaxaOf(std::int32_t id) const;
    // Number of trees holding the split.
    std::int32_t Frequency(std::int32_t id) const { return frequency_[id]; }
    std::int32_t SplitCount() const { return static_cast<std::int32_t>(frequency_.size()); }

    // Row-major T x T counts of splits shared by each pair of trees (the
    // diagonal holds each tree's own count). Work grows with the number of
    // pairs that actually share a split, never beyond T * T * taxa.
    std::vector<std::int32_t> SharedCounts() const;
    // Robinson-Foulds distances: splits in one tree of the pair but not in
    // the other, row-major T x T.
    std::vector<std::int32_t> RFDistances() const;

private:
    // The id of the split, a new one when it was not seen before.
    std::int32_t Intern(const std::uint64_t* bits);
    std::int32_t TipTaxon(const MyNode& tip, std::int32_t treeNumber) const;

    std::vector<std::string> taxa_;
    bool rooted_;
    std::unordered_map<std::string, std::int32_t> taxonIndex_;
    std::size_t words_;
    // Splits by hash, chained through sameHash_ when hashes collide; the bits
    // of split i are pool_[i * words_ ...].
    std::unordered_map<std::uint64_t, std::int32_t> firstWithHash_;
    std::vector<std::int32_t> sameHash_;
    std::vector<std::uint64_t> pool_;
    std::vector<std::int32_t> frequency_;
    std::vector<std::vector<std::int32_t>> treeSplits_;
};

}  // namespace korvi::tree
