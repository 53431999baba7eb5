#include "analysis/structure/StructTreeDist.h"

#include <algorithm>
#include <vector>

#include "analysis/structure/RnaFold.h"
#include "foundation/RaiseError.h"

namespace korvi::analysis::structure {

namespace {

enum Label : int { kUnpaired = 0, kPair = 1, kRoot = 2 };
constexpr int kForbidden = 1'000'000;

// A structure's tree in postorder, nodes numbered from 1.
struct PostorderTree {
    std::vector<int> label{0};
    std::vector<int> leftmost{0};  // leftmost leaf of each node's subtree
    std::vector<int> nodeAt;       // node of each character of the structure
    std::vector<int> keyroots;

    int size() const { return static_cast<int>(label.size()) - 1; }
};

PostorderTree BuildTree(std::string_view structure) {
    const auto pt = ParseDotBracket(structure);
    // The structures come from the folding engine, never from the user.
    if (!pt)
        RaiseError(errnum::InvalidCall, "StructTreeDistance",
                   "A folded structure is not a balanced dot-bracket structure of " +
                       std::to_string(structure.size()) + " characters.");
    PostorderTree t;
    t.nodeAt.assign(structure.size(), 0);
    auto addNode = [&](int lab, int leftmostLeaf) {
        t.label.push_back(lab);
        t.leftmost.push_back(leftmostLeaf);
        return t.size();
    };
    // The first node added below each open pair (its subtree's leftmost
    // leaf), -1 while there is none yet; the bottom entry is the root's.
    std::vector<int> firstLeaf{-1};
    for (std::size_t k = 0; k < structure.size(); ++k) {
        if (structure[k] == '(') {
            firstLeaf.push_back(-1);
            continue;
        }
        if (structure[k] == '.') {
            const int node = addNode(kUnpaired, t.size() + 1);
            t.nodeAt[k] = node;
            if (firstLeaf.back() < 0) firstLeaf.back() = node;
            continue;
        }
        const int below = firstLeaf.back();
        firstLeaf.pop_back();
        const int node = addNode(kPair, below < 0 ? t.size() + 1 : below);
        t.nodeAt[k] = node;
        t.nodeAt[(*pt)[k]] = node;
        if (firstLeaf.back() < 0) firstLeaf.back() = t.leftmost[node];
    }
    const int below = firstLeaf.back();
    addNode(kRoot, below < 0 ? t.size() + 1 : below);
    std::vector<bool> seen(t.size() + 2, false);
    for (int node = t.size(); node >= 1; --node)
        if (!seen[t.leftmost[node]]) {
            seen[t.leftmost[node]] = true;
            t.keyroots.push_back(node);
        }
    std::sort(t.keyroots.begin(), t.keyroots.end());
    return t;
}

int IndelCost(int label) { return label == kUnpaired ? 1 : label == kPair ? 2 : kForbidden; }
int RelabelCost(int a, int b) { return a == b ? 0 : kForbidden; }

// Zhang and Shasha's tree edit distance, keeping the distances of all
// subtree pairs so that the mapping can be traced back.
class TreeEditor {
public:
    TreeEditor(const PostorderTree& a, const PostorderTree& b)
        : a_(a), b_(b), width_(b.size() + 1), tree_((a.size() + 1) * width_, 0), forest_((a.size() + 2) * (width_ + 1)) {
        for (int i : a_.keyroots)
            for (int j : b_.keyroots) forestDistance(i, j, true);
    }

    int distance() const { return tree_[a_.size() * width_ + b_.size()]; }

    // Mapped node of b for every node of a (0 when none).
    std::vector<int> mapping() {
        std::vector<int> partner(a_.size() + 1, 0);
        std::vector<std::pair<int, int>> pending{{a_.size(), b_.size()}};
        while (!pending.empty()) {
            auto [i, j] = pending.back();
            pending.pop_back();
            forestDistance(i, j, false);
            const int li = a_.leftmost[i], lj = b_.leftmost[j];
            int x = i, y = j;
            while (x >= li || y >= lj) {
                if (x >= li && fd(x, y) == fd(x - 1, y) + IndelCost(a_.label[x])) {
                    --x;
                } else if (y >= lj && fd(x, y) == fd(x, y - 1) + IndelCost(b_.label[y])) {
                    --y;
                } else if (a_.leftmost[x] == li && b_.leftmost[y] == lj) {
                    partner[x] = y;
                    --x;
                    --y;
                } else {
                    pending.emplace_back(x, y);
                    x = a_.leftmost[x] - 1;
                    y = b_.leftmost[y] - 1;
                }
            }
        }
        return partner;
    }

private:
    // The forest table of the subtrees rooted at i and j, indexed by node
    // numbers (a column and a row below the leftmost leaves hold the empty forest).
    void forestDistance(int i, int j, bool store) {
        const int li = a_.leftmost[i], lj = b_.leftmost[j];
        lo1_ = li - 1;
        lo2_ = lj - 1;
        fd(lo1_, lo2_) = 0;
        for (int x = li; x <= i; ++x) fd(x, lo2_) = fd(x - 1, lo2_) + IndelCost(a_.label[x]);
        for (int y = lj; y <= j; ++y) fd(lo1_, y) = fd(lo1_, y - 1) + IndelCost(b_.label[y]);
        for (int x = li; x <= i; ++x)
            for (int y = lj; y <= j; ++y) {
                const int del = fd(x - 1, y) + IndelCost(a_.label[x]);
                const int ins = fd(x, y - 1) + IndelCost(b_.label[y]);
                if (a_.leftmost[x] == li && b_.leftmost[y] == lj) {
                    fd(x, y) = std::min({del, ins, fd(x - 1, y - 1) + RelabelCost(a_.label[x], b_.label[y])});
                    if (store) tree_[x * width_ + y] = fd(x, y);
                } else {
                    fd(x, y) = std::min({del, ins, fd(a_.leftmost[x] - 1, b_.leftmost[y] - 1) + tree_[x * width_ + y]});
                }
            }
    }

    int& fd(int x, int y) { return forest_[(x - lo1_) * (width_ + 1) + (y - lo2_)]; }

    const PostorderTree& a_;
    const PostorderTree& b_;
    int width_;
    std::vector<int> tree_;
    std::vector<int> forest_;
    int lo1_ = 0, lo2_ = 0;
};

// The two structures interleaved: characters of mapped nodes face each other
// (a mapping keeps ancestry and order, so their order agrees), the others
// face a gap.
std::string Merge(std::string_view s1, const PostorderTree& t1, std::string_view s2, const PostorderTree& t2,
                  const std::vector<int>& partner, std::string& aligned2) {
    std::vector<bool> mapped2(t2.size() + 1, false);
    for (int node : partner)
        if (node > 0) mapped2[node] = true;
    std::string aligned1;
    std::size_t a = 0, b = 0;
    while (a < s1.size() || b < s2.size()) {
        if (a < s1.size() && partner[t1.nodeAt[a]] == 0) {
            aligned1 += s1[a++];
            aligned2 += '_';
        } else if (b < s2.size() && !mapped2[t2.nodeAt[b]]) {
            aligned1 += '_';
            aligned2 += s2[b++];
        } else {
            aligned1 += s1[a++];
            aligned2 += s2[b++];
        }
    }
    return aligned1;
}

}  // namespace

double StructTreeDistance(std::string_view structure1, std::string_view structure2) {
    const PostorderTree a = BuildTree(structure1), b = BuildTree(structure2);
    return TreeEditor(a, b).distance();
}

StructAlignment AlignStructTrees(std::string_view structure1, std::string_view structure2) {
    const PostorderTree a = BuildTree(structure1), b = BuildTree(structure2);
    TreeEditor editor(a, b);
    StructAlignment result;
    result.distance = editor.distance();
    result.aligned1 = Merge(structure1, a, structure2, b, editor.mapping(), result.aligned2);
    return result;
}

}  // namespace korvi::analysis::structure
