#include "phylo/clock/DistClock.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "foundation/RaiseError.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::phylo::clock {

namespace {

using Column = std::vector<double>;
using Square = std::vector<std::vector<double>>;

// The tree designs are sparse (a pair touches the branches of its path), so
// the fits work on the normal equations, which are built pair by pair.

[[noreturn]] void RaiseNotIdentifiable() {
    Refuse(errnum::InvalidCall, "DistClock",
           "The branch lengths of this tree cannot all be told apart from the distances (a node with a single "
           "descendant?).");
}

// Upper-triangular R with R'R = G (Cholesky).
Square Cholesky(const Square& G) {
    const std::size_t k = G.size();
    Square R(k, std::vector<double>(k, 0.0));
    for (std::size_t j = 0; j < k; ++j) {
        double s = G[j][j];
        for (std::size_t i = 0; i < j; ++i) s -= R[i][j] * R[i][j];
        if (!(s > 1e-300)) RaiseNotIdentifiable();
        R[j][j] = std::sqrt(s);
        for (std::size_t l = j + 1; l < k; ++l) {
            double t = G[j][l];
            for (std::size_t i = 0; i < j; ++i) t -= R[i][j] * R[i][l];
            R[j][l] = t / R[j][j];
        }
    }
    return R;
}

// R' y = b (forward), then R x = y (back).
std::vector<double> ForwardSubstitute(const Square& R, std::vector<double> b) {
    for (std::size_t i = 0; i < b.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) b[i] -= R[j][i] * b[j];
        b[i] /= R[i][i];
    }
    return b;
}
std::vector<double> BackSubstitute(const Square& R, std::vector<double> y) {
    for (std::size_t i = y.size(); i-- > 0;) {
        for (std::size_t j = i + 1; j < y.size(); ++j) y[i] -= R[i][j] * y[j];
        y[i] /= R[i][i];
    }
    return y;
}
std::vector<double> SolveNormal(const Square& G, const std::vector<double>& h) {
    const Square R = Cholesky(G);
    return BackSubstitute(R, ForwardSubstitute(R, h));
}

// x >= 0 minimising x'Gx/2 - h'x: the active-set method of Lawson and Hanson
// on the normal equations (Bro and de Jong).
std::vector<double> NonNegativeNormal(const Square& G, const std::vector<double>& h) {
    const std::size_t k = h.size();
    std::vector<double> x(k, 0.0);
    std::vector<bool> passive(k, false);
    double scale = 0.0;
    for (double v : h) scale = std::max(scale, std::fabs(v));
    const double tol = 1e-12 * std::max(scale, 1e-300);
    const auto gradient = [&] {
        std::vector<double> w = h;
        for (std::size_t j = 0; j < k; ++j)
            if (x[j] != 0.0)
                for (std::size_t i = 0; i < k; ++i) w[i] -= G[i][j] * x[j];
        return w;
    };
    for (std::size_t outer = 0; outer < 3 * k + 3; ++outer) {
        const std::vector<double> w = gradient();
        std::size_t best = k;
        for (std::size_t j = 0; j < k; ++j)
            if (!passive[j] && w[j] > tol && (best == k || w[j] > w[best])) best = j;
        if (best == k) break;
        passive[best] = true;
        for (std::size_t inner = 0; inner < 3 * k + 3; ++inner) {
            std::vector<std::size_t> set;
            for (std::size_t j = 0; j < k; ++j)
                if (passive[j]) set.push_back(j);
            Square sub(set.size(), std::vector<double>(set.size()));
            std::vector<double> rhs(set.size());
            for (std::size_t a = 0; a < set.size(); ++a) {
                rhs[a] = h[set[a]];
                for (std::size_t b = 0; b < set.size(); ++b) sub[a][b] = G[set[a]][set[b]];
            }
            const std::vector<double> zP = SolveNormal(sub, rhs);
            std::vector<double> z(k, 0.0);
            bool positive = true;
            for (std::size_t s = 0; s < set.size(); ++s) {
                z[set[s]] = zP[s];
                if (zP[s] <= 0.0) positive = false;
            }
            if (positive) {
                x = z;
                break;
            }
            double alpha = 1.0;
            for (std::size_t j : set)
                if (z[j] <= 0.0) alpha = std::min(alpha, x[j] / (x[j] - z[j]));
            for (std::size_t j = 0; j < k; ++j) x[j] += alpha * (z[j] - x[j]);
            for (std::size_t j : set)
                if (x[j] <= 0.0) {
                    x[j] = 0.0;
                    passive[j] = false;
                }
        }
    }
    return x;
}

// The tree as the fits see it: nodes in pre-order (root first), each with
// its parent's position and depth, and the node of each name's tip.
struct FitTree {
    std::unique_ptr<tree::MyNode> root;
    std::vector<tree::MyNode*> nodes;
    std::vector<int> parent, depth;
    std::vector<int> tipOf;
};

FitTree ReadFitTree(const std::string& treeText, const std::vector<std::string>& names, std::int32_t n) {
    FitTree t;
    std::string error;
    if (treeText.find('(') == std::string::npos || !tree::ParseNHTreeText(treeText, t.root, error) || !t.root)
        Refuse(errnum::InvalidCall, "DistClock",
               "The tree cannot be read" + (error.empty() ? std::string(".") : ": " + error));
    std::map<std::string, int> index;
    for (int i = 0; i < n; ++i) index[names.at(static_cast<std::size_t>(i))] = i;
    t.tipOf.assign(static_cast<std::size_t>(n), -1);
    std::function<void(tree::MyNode&, int, int)> walk = [&](tree::MyNode& node, int parent, int depth) {
        const int self = static_cast<int>(t.nodes.size());
        t.nodes.push_back(&node);
        t.parent.push_back(parent);
        t.depth.push_back(depth);
        if (node.Children.empty()) {
            const auto hit = index.find(node.Caption);
            if (hit == index.end())
                Refuse(errnum::InvalidCall, "DistClock",
                       "The tree has a tip \"" + node.Caption + "\" that is not among the sequence names.");
            if (t.tipOf[hit->second] >= 0)
                Refuse(errnum::InvalidCall, "DistClock", "The tree has the tip \"" + node.Caption + "\" twice.");
            t.tipOf[hit->second] = self;
        }
        for (auto& child : node.Children) walk(*child, self, depth + 1);
    };
    walk(*t.root, -1, 0);
    for (int i = 0; i < n; ++i)
        if (t.tipOf[i] < 0)
            Refuse(errnum::InvalidCall, "DistClock",
                   "The tree lacks the sequence \"" + names[static_cast<std::size_t>(i)] + "\".");
    return t;
}

// The nodes whose branches the path between two tips crosses; the return
// value is their last common ancestor.
int PathBetween(const FitTree& t, int a, int b, std::vector<int>& crossed) {
    crossed.clear();
    while (a != b) {
        if (t.depth[a] >= t.depth[b]) {
            crossed.push_back(a);
            a = t.parent[a];
        } else {
            crossed.push_back(b);
            b = t.parent[b];
        }
    }
    return a;
}

double Weight(double d, double power) { return d > 0.0 ? std::pow(d, -power) : 1.0; }

// Refuses a distance vector too short for the n names.
void CheckPairCount(std::int32_t n, const std::vector<double>& dist) {
    if (n < 2) Refuse(errnum::InvalidCall, "DistClock", "A tree fit needs at least two OTUs.");
    if (dist.size() < static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2)
        RaiseError(errnum::SubscriptOutOfRange, "DistClock");
}

// Fitted path lengths, RSS, tree text and length, once branch lengths are set.
LSTreeFit Finish(FitTree& t, std::int32_t n, const std::vector<double>& dist, double power) {
    std::vector<double> fromRoot(t.nodes.size(), 0.0);
    for (std::size_t v = 1; v < t.nodes.size(); ++v) fromRoot[v] = fromRoot[t.parent[v]] + t.nodes[v]->BranchLen;
    LSTreeFit fit;
    double total = 0.0;
    std::vector<int> crossed;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) {
            const int lca = PathBetween(t, t.tipOf[i], t.tipOf[j], crossed);
            const double d = fromRoot[t.tipOf[i]] + fromRoot[t.tipOf[j]] - 2 * fromRoot[lca];
            const double observed = dist[fit.fitted.size()], w = Weight(observed, power);
            fit.RSS += w * (observed - d) * (observed - d);
            total += w * observed * observed;
            fit.fitted.push_back(d);
        }
    // What is left of an exact fit is rounding; the tests that follow take
    // the logarithm of the sum, so an exact fit must read as one.
    if (fit.RSS <= 1e-20 * total) fit.RSS = 0.0;
    tree::TreeToNHString(*t.root, fit.tree, fit.treeLength);
    fit.tree += ";";
    fit.treeLength = 0.0;
    for (std::size_t v = 1; v < t.nodes.size(); ++v) fit.treeLength += t.nodes[v]->BranchLen;
    return fit;
}

// The heights closest to the free ones (sum of g (H - h/g)^2) with every
// inner node at least as high as its inner children and no inner node below
// the tips: isotonic regression on the tree. Children before parents, each
// node pools with the highest block hanging below it while that block lies
// above it; the tips' height 0 is a bound that pins a block at 0.
std::vector<double> TreeIsotonicHeights(const FitTree& t, const std::vector<int>& heightOf,
                                        const std::vector<double>& g, const std::vector<double>& h) {
    struct Block {
        double w = 0.0, wv = 0.0;
        bool pinned = false, tipBelow = false;
        std::vector<int> members, below;
        double value() const { return pinned ? 0.0 : wv / w; }
    };
    std::vector<Block> blocks;
    std::vector<int> blockOfNode(t.nodes.size(), -1);
    for (std::size_t v = t.nodes.size(); v-- > 0;) {
        if (heightOf[v] < 0) continue;
        Block b;
        b.w = g[heightOf[v]];
        b.wv = h[heightOf[v]];
        b.members.push_back(heightOf[v]);
        for (const auto& child : t.nodes[v]->Children) {
            const int x = static_cast<int>(std::find(t.nodes.begin(), t.nodes.end(), child.get()) - t.nodes.begin());
            if (heightOf[x] < 0)
                b.tipBelow = true;
            else
                b.below.push_back(blockOfNode[x]);
        }
        for (;;) {
            int highest = -1;
            for (std::size_t k = 0; k < b.below.size(); ++k)
                if (highest < 0 || blocks[b.below[k]].value() > blocks[b.below[highest]].value())
                    highest = static_cast<int>(k);
            const double top = highest < 0 ? -HUGE_VAL : blocks[b.below[highest]].value();
            if (b.tipBelow && !b.pinned && 0.0 >= top && b.value() < 0.0) {
                b.pinned = true;
                continue;
            }
            if (highest < 0 || top <= b.value()) break;
            Block& merged = blocks[b.below[highest]];
            b.below.erase(b.below.begin() + highest);
            b.w += merged.w;
            b.wv += merged.wv;
            b.pinned = b.pinned || merged.pinned;
            b.members.insert(b.members.end(), merged.members.begin(), merged.members.end());
            b.below.insert(b.below.end(), merged.below.begin(), merged.below.end());
            merged.members.clear();
        }
        blockOfNode[v] = static_cast<int>(blocks.size());
        blocks.push_back(std::move(b));
    }
    std::vector<double> heights(g.size(), 0.0);
    for (const Block& b : blocks)
        for (int k : b.members) heights[k] = b.value();
    return heights;
}

}  // namespace

std::vector<double> NonNegativeLeastSquares(const std::vector<Column>& columns, const std::vector<double>& b) {
    const std::size_t k = columns.size();
    Square G(k, std::vector<double>(k, 0.0));
    std::vector<double> h(k, 0.0);
    for (std::size_t a = 0; a < k; ++a) {
        for (std::size_t i = 0; i < b.size(); ++i) h[a] += columns[a][i] * b[i];
        for (std::size_t c = a; c < k; ++c) {
            double s = 0.0;
            for (std::size_t i = 0; i < b.size(); ++i) s += columns[a][i] * columns[c][i];
            G[a][c] = G[c][a] = s;
        }
    }
    return NonNegativeNormal(G, h);
}

LSTreeFit fitchDLL(std::int32_t n, const std::vector<std::string>& names, const std::vector<double>& dist,
                   const std::string& treeText, bool negativeAllowed, double power) {
    FitTree t = ReadFitTree(treeText, names, n);
    CheckPairCount(n, dist);
    // Every non-root node carries the branch above it; a root of two
    // branches makes them one, carried by its first child.
    const tree::MyNode* root = t.root.get();
    int merged = -1;
    if (root->Children.size() == 2)
        merged = static_cast<int>(std::find(t.nodes.begin(), t.nodes.end(), root->Children[1].get()) - t.nodes.begin());
    std::vector<int> edgeOf(t.nodes.size(), -1);
    int edges = 0;
    for (std::size_t v = 1; v < t.nodes.size(); ++v)
        if (static_cast<int>(v) != merged) edgeOf[v] = edges++;
    Square G(static_cast<std::size_t>(edges), std::vector<double>(static_cast<std::size_t>(edges), 0.0));
    std::vector<double> h(static_cast<std::size_t>(edges), 0.0);
    std::vector<int> crossed, columns;
    std::size_t p = 0;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j, ++p) {
            PathBetween(t, t.tipOf[i], t.tipOf[j], crossed);
            columns.clear();
            // A path over the merged branch also crosses its twin, which carries both.
            for (int x : crossed)
                if (x != merged) columns.push_back(edgeOf[x]);
            const double w = Weight(dist[p], power);
            for (int a : columns) {
                h[a] += w * dist[p];
                for (int b : columns) G[a][b] += w;
            }
        }
    std::vector<double> lengths = SolveNormal(G, h);
    if (!negativeAllowed && std::any_of(lengths.begin(), lengths.end(), [](double v) { return v < 0.0; }))
        lengths = NonNegativeNormal(G, h);
    for (std::size_t v = 1; v < t.nodes.size(); ++v)
        if (edgeOf[v] >= 0) t.nodes[v]->BranchLen = lengths[edgeOf[v]];
    if (merged >= 0) {
        const double both = root->Children[0]->BranchLen;
        root->Children[0]->BranchLen = both / 2.0;
        root->Children[1]->BranchLen = both / 2.0;
    }
    return Finish(t, n, dist, power);
}

LSTreeFit kitschDLL(std::int32_t n, const std::vector<std::string>& names, const std::vector<double>& dist,
                    const std::string& treeText, bool negativeAllowed, double power) {
    FitTree t = ReadFitTree(treeText, names, n);
    CheckPairCount(n, dist);
    std::vector<int> heightOf(t.nodes.size(), -1);
    int inner = 0;
    for (std::size_t v = 0; v < t.nodes.size(); ++v)
        if (!t.nodes[v]->Children.empty()) heightOf[v] = inner++;
    // A pair fixes the height of its last common ancestor only, so the
    // normal equations are diagonal.
    std::vector<double> g(static_cast<std::size_t>(inner), 0.0), h(static_cast<std::size_t>(inner), 0.0);
    std::vector<int> crossed;
    std::size_t p = 0;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j, ++p) {
            const int lca = heightOf[PathBetween(t, t.tipOf[i], t.tipOf[j], crossed)];
            const double w = Weight(dist[p], power);
            g[lca] += 4 * w;
            h[lca] += 2 * w * dist[p];
        }
    if (std::any_of(g.begin(), g.end(), [](double v) { return v <= 0.0; })) RaiseNotIdentifiable();
    std::vector<double> heights(static_cast<std::size_t>(inner));
    for (int k = 0; k < inner; ++k) heights[k] = h[k] / g[k];
    const auto negativeBranch = [&] {
        for (std::size_t v = 1; v < t.nodes.size(); ++v)
            if (heights[heightOf[t.parent[v]]] < (heightOf[v] >= 0 ? heights[heightOf[v]] : 0.0)) return true;
        return false;
    };
    // Every branch, tips' included, at least 0: parent height >= child height.
    if (!negativeAllowed && negativeBranch()) heights = TreeIsotonicHeights(t, heightOf, g, h);
    for (std::size_t v = 0; v < t.nodes.size(); ++v) {
        tree::MyNode* node = t.nodes[v];
        node->Dist2Tip = heightOf[v] >= 0 ? heights[heightOf[v]] : 0.0;
        if (v > 0) node->BranchLen = heights[heightOf[t.parent[v]]] - node->Dist2Tip;
    }
    LSTreeFit fit = Finish(t, n, dist, power);
    for (const tree::MyNode* node : t.nodes) fit.heights.push_back(node->Dist2Tip);
    return fit;
}

}  // namespace korvi::phylo::clock
