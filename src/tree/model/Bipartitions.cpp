#include "tree/model/Bipartitions.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "foundation/RunError.h"

namespace korvi::tree {

namespace {

constexpr const char* kSource = "Bipartitions";

[[noreturn]] void BadTree(std::int32_t treeNumber, const std::string& what) {
    throw RunError(errnum::InvalidCall, kSource, "Tree " + std::to_string(treeNumber) + " " + what);
}

struct Visit {
    const MyNode* node;
    std::size_t parent;  // position of the parent in the pre-order, or npos at the root
};

std::vector<Visit> PreOrder(const MyNode& root) {
    std::vector<Visit> order;
    std::vector<Visit> stack{{&root, std::string::npos}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        const std::size_t here = order.size();
        order.push_back(visit);
        for (auto child = visit.node->Children.rbegin(); child != visit.node->Children.rend(); ++child)
            stack.push_back({child->get(), here});
    }
    return order;
}

std::int32_t CountBits(const TaxonBits& bits) {
    std::int32_t count = 0;
    for (std::uint64_t word : bits)
        count += std::popcount(word);
    return count;
}

}  // namespace

std::size_t SplitCollection::BitsHash::operator()(const TaxonBits& bits) const {
    std::uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t word : bits) {
        hash ^= word + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
        hash *= 0xBF58476D1CE4E5B9ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 31));
}

SplitCollection::SplitCollection(std::vector<std::string> taxa, bool rooted)
    : taxa_(std::move(taxa)), rooted_(rooted) {
    for (std::size_t k = 0; k < taxa_.size(); ++k)
        if (!taxonIndex_.emplace(taxa_[k], static_cast<std::int32_t>(k)).second)
            throw RunError(errnum::InvalidCall, kSource, "The taxon " + taxa_[k] + " is named twice in the first tree.");
}

std::int32_t SplitCollection::TipTaxon(const MyNode& tip, std::int32_t treeNumber) const {
    const auto found = taxonIndex_.find(tip.Caption);
    if (found == taxonIndex_.end())
        BadTree(treeNumber, "holds the taxon " + tip.Caption + ", which is not in the first tree.");
    return found->second;
}

std::int32_t SplitCollection::Intern(TaxonBits bits) {
    const auto [place, added] = ids_.emplace(std::move(bits), static_cast<std::int32_t>(bits_.size()));
    if (added) {
        bits_.push_back(place->first);
        treesOf_.emplace_back();
    }
    return place->second;
}

std::vector<std::int32_t> SplitCollection::AddTree(const MyNode& root, std::int32_t treeNumber) {
    const std::size_t words = (taxa_.size() + 63) / 64;
    const std::int32_t n = TaxonCount();
    const std::vector<Visit> order = PreOrder(root);
    std::vector<TaxonBits> below(order.size(), TaxonBits(words, 0));
    TaxonBits seen(words, 0);
    // Children come after their parent in pre-order, so a backward pass has
    // every child's taxa ready when its parent is reached.
    for (std::size_t k = order.size(); k-- > 0;) {
        const MyNode& node = *order[k].node;
        if (node.Children.empty() && k != 0) {
            const std::int32_t taxon = TipTaxon(node, treeNumber);
            const std::uint64_t bit = 1ull << (taxon % 64);
            if (seen[taxon / 64] & bit)
                BadTree(treeNumber, "names the taxon " + node.Caption + " twice.");
            seen[taxon / 64] |= bit;
            below[k][taxon / 64] |= bit;
        }
        if (order[k].parent != std::string::npos)
            for (std::size_t w = 0; w < words; ++w)
                below[order[k].parent][w] |= below[k][w];
    }
    if (CountBits(seen) != n)
        BadTree(treeNumber, "lacks taxa of the first tree.");

    std::vector<std::int32_t> nodeSplits;
    std::vector<std::int32_t> ids;
    const std::uint64_t lastWordMask = n % 64 == 0 ? ~0ull : (1ull << (n % 64)) - 1;
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (order[k].node->Children.empty())
            continue;
        TaxonBits bits = std::move(below[k]);
        if (!rooted_ && (bits[0] & 1ull)) {
            for (auto& word : bits)
                word = ~word;
            bits.back() &= lastWordMask;
        }
        const std::int32_t size = CountBits(bits);
        const bool trivial = size < 2 || size > (rooted_ ? n - 1 : n - 2);
        const std::int32_t id = trivial ? -1 : Intern(std::move(bits));
        if (id >= 0)
            ids.push_back(id);
        nodeSplits.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const auto tree = static_cast<std::int32_t>(treeSplits_.size());
    for (std::int32_t id : ids)
        treesOf_[id].push_back(tree);
    treeSplits_.push_back(std::move(ids));
    return nodeSplits;
}

std::vector<std::int32_t> SplitCollection::TaxaOf(std::int32_t id) const {
    std::vector<std::int32_t> taxa;
    for (std::int32_t k = 0; k < TaxonCount(); ++k)
        if (bits_[id][k / 64] & (1ull << (k % 64)))
            taxa.push_back(k);
    return taxa;
}

std::vector<std::int32_t> SplitCollection::SharedCounts() const {
    const auto t = static_cast<std::size_t>(TreeCount());
    std::vector<std::int32_t> shared(t * t, 0);
    for (const auto& trees : treesOf_)
        for (std::size_t a = 0; a < trees.size(); ++a) {
            const std::size_t row = static_cast<std::size_t>(trees[a]) * t;
            for (std::size_t b = 0; b < trees.size(); ++b)
                ++shared[row + static_cast<std::size_t>(trees[b])];
        }
    return shared;
}

std::vector<std::int32_t> SplitCollection::RFDistances() const {
    const auto t = static_cast<std::size_t>(TreeCount());
    std::vector<std::int32_t> distance = SharedCounts();
    for (std::size_t a = 0; a < t; ++a)
        for (std::size_t b = 0; b < t; ++b)
            if (a != b)
                distance[a * t + b] = static_cast<std::int32_t>(treeSplits_[a].size() + treeSplits_[b].size()) -
                                      2 * distance[a * t + b];
    for (std::size_t a = 0; a < t; ++a)
        distance[a * t + a] = 0;
    return distance;
}

}  // namespace korvi::tree
