/*
 * Turns trees into sets of interned split ids and compares the trees through those sets. AddTree
 * flattens a tree, gathers the taxa below each node into rows of bits, refuses a tree whose tips
 * do not match the taxon list, and passes each non-trivial row to Intern. The resulting ids index
 * the pooled bits and the frequency table, and each tree keeps its own sorted id list.
 * SharedCounts and RFDistances work from those lists, so they cover the trees added up to the
 * call.
 */
#include "tree/model/Bipartitions.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "foundation/RaiseError.h"

namespace korvi::tree {

namespace {

constexpr const char* kSource = "Bipartitions";

[[noreturn]] void BadTree(std::int32_t treeNumber, const std::string& what) {
    Refuse(errnum::InvalidCall, kSource, "Tree " + std::to_string(treeNumber) + " " + what);
}

struct Visit {
    const MyNode* node;
    std::size_t parent;  // position of the parent in the pre-order, or npos at the root
};

// Children are pushed last to first so that they come off the stack in their stored order, and
// every parent lands before its children.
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

std::int32_t CountBits(const std::uint64_t* bits, std::size_t words) {
    std::int32_t count = 0;
    for (std::size_t w = 0; w < words; ++w)
        count += std::popcount(bits[w]);
    return count;
}

std::uint64_t HashBits(const std::uint64_t* bits, std::size_t words) {
    std::uint64_t hash = 0x9E3779B97F4A7C15ull;
    for (std::size_t w = 0; w < words; ++w) {
        hash ^= bits[w] + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
        hash *= 0xBF58476D1CE4E5B9ull;
    }
    return hash ^ (hash >> 31);
}

}  // namespace

// The position of a taxon in the list is its bit number in every row, so words_ rounds up: 64 taxa
// need one word, 65 need two.
SplitCollection::SplitCollection(std::vector<std::string> taxa, bool rooted)
    : taxa_(std::move(taxa)), rooted_(rooted), words_((taxa_.size() + 63) / 64) {
    for (std::size_t k = 0; k < taxa_.size(); ++k)
        if (!taxonIndex_.emplace(taxa_[k], static_cast<std::int32_t>(k)).second)
            Refuse(errnum::InvalidCall, kSource, "The taxon " + taxa_[k] + " is named twice in the first tree.");
}

std::int32_t SplitCollection::TipTaxon(const MyNode& tip, std::int32_t treeNumber) const {
    const auto found = taxonIndex_.find(tip.Caption);
    if (found == taxonIndex_.end())
        BadTree(treeNumber, "holds the taxon " + tip.Caption + ", which is not in the first tree.");
    return found->second;
}

// When the hash is already known, its chain of ids is searched for identical bits, so a collision
// cannot merge two splits. A new split becomes the head of its chain and points to the former
// head, or to -1 when it is the first. Pool, frequency and chain tables must grow together, as one
// id indexes all three.
std::int32_t SplitCollection::Intern(const std::uint64_t* bits) {
    const std::uint64_t hash = HashBits(bits, words_);
    const auto [place, added] = firstWithHash_.emplace(hash, SplitCount());
    if (!added)
        for (std::int32_t id = place->second; id >= 0; id = sameHash_[id])
            if (std::equal(bits, bits + words_, pool_.begin() + static_cast<std::ptrdiff_t>(id * words_)))
                return id;
    const std::int32_t id = SplitCount();
    pool_.insert(pool_.end(), bits, bits + words_);
    frequency_.push_back(0);
    sameHash_.push_back(added ? -1 : place->second);
    place->second = id;
    return id;
}

std::vector<std::int32_t> SplitCollection::AddTree(const MyNode& root, std::int32_t treeNumber) {
    const std::size_t words = words_;
    const std::int32_t n = TaxonCount();
    const std::vector<Visit> order = PreOrder(root);
    // The taxa below each node, one row of words per node of the pre-order.
    std::vector<std::uint64_t> below(order.size() * words, 0);
    std::vector<std::uint64_t> seen(words, 0);
    // Children come after their parent in pre-order, so a backward pass has
    // every child's taxa ready when its parent is reached.
    for (std::size_t k = order.size(); k-- > 0;) {
        const MyNode& node = *order[k].node;
        std::uint64_t* row = below.data() + k * words;
        if (node.Children.empty() && k != 0) {
            const std::int32_t taxon = TipTaxon(node, treeNumber);
            const std::uint64_t bit = 1ull << (taxon % 64);
            if (seen[taxon / 64] & bit)
                BadTree(treeNumber, "names the taxon " + node.Caption + " twice.");
            seen[taxon / 64] |= bit;
            row[taxon / 64] |= bit;
        }
        if (order[k].parent != std::string::npos) {
            std::uint64_t* parentRow = below.data() + order[k].parent * words;
            for (std::size_t w = 0; w < words; ++w)
                parentRow[w] |= row[w];
        }
    }
    // Unknown and repeated taxa were refused above, so a count of n proves that each taxon occurs
    // once. The collection is still unchanged here, so a refused tree leaves no trace in it.
    if (CountBits(seen.data(), words) != n)
        BadTree(treeNumber, "lacks taxa of the first tree.");

    std::vector<std::int32_t> nodeSplits;
    std::vector<std::int32_t> ids;
    // With n a multiple of 64 the shift would give a mask of 0 and wipe the last word, hence the
    // separate case; n = 5 gives 31, the five low bits.
    const std::uint64_t lastWordMask = n % 64 == 0 ? ~0ull : (1ull << (n % 64)) - 1;
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (order[k].node->Children.empty())
            continue;
        std::uint64_t* bits = below.data() + k * words;
        // Complementing also sets the unused bits past the last taxon, and the mask clears them so
        // that equal splits have equal words. With 5 taxa, {0, 1} becomes {2, 3, 4}.
        if (!rooted_ && (bits[0] & 1ull)) {
            for (std::size_t w = 0; w < words; ++w)
                bits[w] = ~bits[w];
            bits[words - 1] &= lastWordMask;
        }
        const std::int32_t size = CountBits(bits, words);
        // Unrooted, a side of n - 1 taxa faces a single taxon, so n - 2 is the largest useful
        // size; rooted, only a group of all n is too large.
        const bool trivial = size < 2 || size > (rooted_ ? n - 1 : n - 2);
        const std::int32_t id = trivial ? -1 : Intern(bits);
        if (id >= 0)
            ids.push_back(id);
        nodeSplits.push_back(id);
    }
    // Two root branches can yield the same id; removing duplicates makes the frequency count trees
    // rather than branches, while nodeSplits keeps both entries.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (std::int32_t id : ids)
        ++frequency_[id];
    treeSplits_.push_back(std::move(ids));
    return nodeSplits;
}

std::vector<std::int32_t> SplitCollection::TaxaOf(std::int32_t id) const {
    std::vector<std::int32_t> taxa;
    for (std::int32_t k = 0; k < TaxonCount(); ++k)
        if (pool_[static_cast<std::size_t>(id) * words_ + k / 64] & (1ull << (k % 64)))
            taxa.push_back(k);
    return taxa;
}

std::vector<std::int32_t> SplitCollection::SharedCounts() const {
    const auto t = static_cast<std::size_t>(TreeCount());
    // The trees of each split, laid out split after split.
    std::vector<std::size_t> start(frequency_.size() + 1, 0);
    // Prefix sums give each split its own stretch of holders: frequencies 2, 1, 3 give starts 0,
    // 2, 3, 6.
    for (std::size_t id = 0; id < frequency_.size(); ++id)
        start[id + 1] = start[id] + static_cast<std::size_t>(frequency_[id]);
    std::vector<std::int32_t> holders(start.back());
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    for (std::size_t tree = 0; tree < t; ++tree)
        for (std::int32_t id : treeSplits_[tree])
            holders[fill[id]++] = static_cast<std::int32_t>(tree);
    std::vector<std::int32_t> shared(t * t, 0);
    // Each ordered pair of holders adds one, a tree with itself included, which fills both halves
    // of the matrix and the diagonal.
    for (std::size_t id = 0; id < frequency_.size(); ++id)
        for (std::size_t a = start[id]; a < start[id + 1]; ++a) {
            const std::size_t row = static_cast<std::size_t>(holders[a]) * t;
            for (std::size_t b = start[id]; b < start[id + 1]; ++b)
                ++shared[row + static_cast<std::size_t>(holders[b])];
        }
    return shared;
}

std::vector<std::int32_t> SplitCollection::RFDistances() const {
    const auto t = static_cast<std::size_t>(TreeCount());
    // The shared counts are rewritten in place as distances: trees with 3 and 4 splits, 2 of them
    // shared, are 3 + 4 - 4 = 3 apart.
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
