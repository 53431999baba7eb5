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

// R (upper triangular, k x k) and the first k entries of Q'b of the
// Householder QR of the columns.
struct QRParts {
    std::vector<std::vector<double>> R;
    std::vector<double> c;
};

QRParts HouseholderQR(std::vector<Column> a, std::vector<double> b) {
    const std::size_t k = a.size(), m = b.size();
    for (std::size_t j = 0; j < k; ++j) {
        double norm = 0.0;
        for (std::size_t i = j; i < m; ++i) norm += a[j][i] * a[j][i];
        norm = std::sqrt(norm);
        if (norm == 0.0) continue;
        const double alpha = a[j][j] > 0 ? -norm : norm;
        std::vector<double> v(a[j].begin() + static_cast<long>(j), a[j].end());
        v[0] -= alpha;
        double vv = 0.0;
        for (double x : v) vv += x * x;
        const auto reflect = [&](Column& col) {
            double s = 0.0;
            for (std::size_t i = j; i < m; ++i) s += v[i - j] * col[i];
            s *= 2.0 / vv;
            for (std::size_t i = j; i < m; ++i) col[i] -= s * v[i - j];
        };
        for (std::size_t l = j; l < k; ++l) reflect(a[l]);
        reflect(b);
    }
    QRParts q{std::vector<std::vector<double>>(k, std::vector<double>(k, 0.0)), std::vector<double>(k)};
    for (std::size_t i = 0; i < k; ++i) {
        for (std::size_t j = i; j < k; ++j) q.R[i][j] = a[j][i];
        q.c[i] = b[i];
    }
    return q;
}

std::vector<double> BackSubstitute(const std::vector<std::vector<double>>& R, std::vector<double> y) {
    const std::size_t k = y.size();
    for (std::size_t i = k; i-- > 0;) {
        for (std::size_t j = i + 1; j < k; ++j) y[i] -= R[i][j] * y[j];
        if (R[i][i] == 0.0)
            RaiseError(errnum::InvalidCall, "DistClock",
                       "The branch lengths of this tree cannot all be told apart from the distances (a node with "
                       "a single descendant?).");
        y[i] /= R[i][i];
    }
    return y;
}

std::vector<double> LeastSquares(const std::vector<Column>& columns, const std::vector<double>& b) {
    const QRParts q = HouseholderQR(columns, b);
    return BackSubstitute(q.R, q.c);
}

// The tree as the fits see it: every node's parent, its tips' name indices.
struct FitTree {
    std::unique_ptr<tree::MyNode> root;
    std::vector<tree::MyNode*> nodes;  // pre-order, root first
    std::map<const tree::MyNode*, int> order;
    std::vector<const tree::MyNode*> tipOf;  // by name index
};

FitTree ReadFitTree(const std::string& treeText, const std::vector<std::string>& names, std::int32_t n) {
    FitTree t;
    std::string error;
    if (treeText.find('(') == std::string::npos || !tree::ParseNHTreeText(treeText, t.root, error) || !t.root)
        RaiseError(errnum::InvalidCall, "DistClock",
                   "The tree cannot be read" + (error.empty() ? std::string(".") : ": " + error));
    std::map<std::string, int> index;
    for (int i = 0; i < n; ++i) index[names.at(static_cast<std::size_t>(i))] = i;
    t.tipOf.assign(static_cast<std::size_t>(n), nullptr);
    std::function<void(tree::MyNode&)> walk = [&](tree::MyNode& node) {
        t.order[&node] = static_cast<int>(t.nodes.size());
        t.nodes.push_back(&node);
        if (node.Children.empty()) {
            const auto hit = index.find(node.Caption);
            if (hit == index.end())
                RaiseError(errnum::InvalidCall, "DistClock",
                           "The tree has a tip \"" + node.Caption + "\" that is not among the sequence names.");
            if (t.tipOf[hit->second])
                RaiseError(errnum::InvalidCall, "DistClock", "The tree has the tip \"" + node.Caption + "\" twice.");
            t.tipOf[hit->second] = &node;
        }
        for (auto& child : node.Children) walk(*child);
    };
    walk(*t.root);
    for (int i = 0; i < n; ++i)
        if (!t.tipOf[i])
            RaiseError(errnum::InvalidCall, "DistClock",
                       "The tree lacks the sequence \"" + names[static_cast<std::size_t>(i)] + "\".");
    return t;
}

// The nodes from a tip up to the root, tip first.
std::vector<const tree::MyNode*> PathToRoot(const tree::MyNode* node) {
    std::vector<const tree::MyNode*> path;
    for (; node; node = node->Parent) path.push_back(node);
    return path;
}

double Weight(double d, double power) { return d > 0.0 ? std::pow(d, -power) : 1.0; }

struct Weighted {
    std::vector<double> sqrtW, y;
};
Weighted WeighDistances(const std::vector<double>& dist, std::size_t pairs, double power) {
    if (dist.size() < pairs) RaiseError(errnum::SubscriptOutOfRange, "DistClock");
    Weighted w;
    for (std::size_t p = 0; p < pairs; ++p) {
        w.sqrtW.push_back(std::sqrt(Weight(dist[p], power)));
        w.y.push_back(w.sqrtW.back() * dist[p]);
    }
    return w;
}

// Fitted path lengths, RSS, tree text and length, once branch lengths are set.
LSTreeFit Finish(FitTree& t, std::int32_t n, const std::vector<double>& dist, double power) {
    LSTreeFit fit;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) {
            const auto a = PathToRoot(t.tipOf[i]), b = PathToRoot(t.tipOf[j]);
            double d = 0.0;
            for (const auto* x : a)
                if (std::find(b.begin(), b.end(), x) == b.end()) d += x->BranchLen;
            for (const auto* x : b)
                if (std::find(a.begin(), a.end(), x) == a.end()) d += x->BranchLen;
            const double r = dist[fit.fitted.size()] - d;
            fit.RSS += Weight(dist[fit.fitted.size()], power) * r * r;
            fit.fitted.push_back(d);
        }
    // What is left of an exact fit is rounding; the tests that follow take
    // the logarithm of the sum, so an exact fit must read as one.
    double total = 0.0;
    for (std::size_t p = 0; p < dist.size() && p < fit.fitted.size(); ++p)
        total += Weight(dist[p], power) * dist[p] * dist[p];
    if (fit.RSS <= 1e-20 * total) fit.RSS = 0.0;
    tree::TreeToNHString(*t.root, fit.tree, fit.treeLength);
    fit.tree += ";";
    fit.treeLength = 0.0;
    for (const auto* node : t.nodes)
        if (node != t.root.get()) fit.treeLength += node->BranchLen;
    return fit;
}

// Solves for x >= 0 over the columns with G x >= 0 (rows of G), through the
// least-distance problem of Lawson and Hanson.
std::vector<double> ConstrainedLeastSquares(const std::vector<Column>& columns, const std::vector<double>& y,
                                            const std::vector<std::vector<double>>& G) {
    const QRParts q = HouseholderQR(columns, y);
    const std::size_t m = q.c.size();
    std::vector<double> h = BackSubstitute(q.R, q.c);
    bool feasible = true;
    for (const auto& g : G) {
        double s = 0.0;
        for (std::size_t i = 0; i < m; ++i) s += g[i] * h[i];
        if (s < 0.0) feasible = false;
    }
    if (feasible) return h;
    // z = R h - c; the constraints G R^-1 z >= -G R^-1 c.
    std::vector<Column> E;
    for (const auto& g : G) {
        std::vector<double> gh(m);
        for (std::size_t i = 0; i < m; ++i) {
            double s = g[i];
            for (std::size_t j = 0; j < i; ++j) s -= q.R[j][i] * gh[j];
            gh[i] = s / q.R[i][i];
        }
        double rhs = 0.0;
        for (std::size_t i = 0; i < m; ++i) rhs -= gh[i] * q.c[i];
        gh.push_back(rhs);
        E.push_back(std::move(gh));
    }
    std::vector<double> f(m + 1, 0.0);
    f[m] = 1.0;
    const std::vector<double> u = NonNegativeLeastSquares(E, f);
    std::vector<double> r(m + 1, 0.0);
    for (std::size_t k = 0; k < E.size(); ++k)
        for (std::size_t i = 0; i <= m; ++i) r[i] += E[k][i] * u[k];
    r[m] -= 1.0;
    std::vector<double> z(m);
    for (std::size_t i = 0; i < m; ++i) z[i] = q.c[i] - r[i] / r[m];
    return BackSubstitute(q.R, z);
}

}  // namespace

std::vector<double> NonNegativeLeastSquares(const std::vector<Column>& columns, const std::vector<double>& b) {
    const std::size_t k = columns.size(), m = b.size();
    std::vector<double> x(k, 0.0);
    std::vector<bool> passive(k, false);
    double scale = 0.0;
    for (const auto& col : columns)
        for (double v : col) scale = std::max(scale, std::fabs(v));
    for (double v : b) scale = std::max(scale, std::fabs(v));
    const double tol = 1e-12 * std::max(scale, 1.0) * std::max(scale, 1.0) * static_cast<double>(m);
    const auto gradient = [&] {
        std::vector<double> r = b;
        for (std::size_t j = 0; j < k; ++j)
            if (x[j] != 0.0)
                for (std::size_t i = 0; i < m; ++i) r[i] -= columns[j][i] * x[j];
        std::vector<double> w(k, 0.0);
        for (std::size_t j = 0; j < k; ++j)
            for (std::size_t i = 0; i < m; ++i) w[j] += columns[j][i] * r[i];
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
            std::vector<Column> cols;
            for (std::size_t j = 0; j < k; ++j)
                if (passive[j]) {
                    set.push_back(j);
                    cols.push_back(columns[j]);
                }
            const std::vector<double> zP = LeastSquares(cols, b);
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
                if (x[j] <= 1e-15 * std::max(scale, 1.0)) {
                    x[j] = 0.0;
                    passive[j] = false;
                }
        }
    }
    return x;
}

LSTreeFit fitchDLL(std::int32_t n, const std::vector<std::string>& names, const std::vector<double>& dist,
                   const std::string& treeText, bool negativeAllowed, double power) {
    FitTree t = ReadFitTree(treeText, names, n);
    // Every non-root node carries the branch above it; a root of two
    // branches makes them one.
    tree::MyNode* root = t.root.get();
    const tree::MyNode* merged = root->Children.size() == 2 ? root->Children[1].get() : nullptr;
    std::vector<const tree::MyNode*> edges;
    for (const auto* node : t.nodes)
        if (node != root && node != merged) edges.push_back(node);
    const auto edgeOf = [&](const tree::MyNode* node) {
        return static_cast<std::size_t>(std::find(edges.begin(), edges.end(), node) - edges.begin());
    };
    const std::size_t pairs = static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2;
    const Weighted w = WeighDistances(dist, pairs, power);
    std::vector<Column> columns(edges.size(), Column(pairs, 0.0));
    std::size_t p = 0;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j, ++p) {
            const auto a = PathToRoot(t.tipOf[i]), b = PathToRoot(t.tipOf[j]);
            for (const auto* path : {&a, &b})
                for (const auto* x : *path) {
                    const auto& other = path == &a ? b : a;
                    // A path over the merged branch also crosses its twin, which carries both.
                    if (x == root || x == merged || std::find(other.begin(), other.end(), x) != other.end())
                        continue;
                    columns[edgeOf(x)][p] += w.sqrtW[p];
                }
        }
    std::vector<double> lengths = LeastSquares(columns, w.y);
    if (!negativeAllowed && std::any_of(lengths.begin(), lengths.end(), [](double v) { return v < 0.0; }))
        lengths = NonNegativeLeastSquares(columns, w.y);
    for (std::size_t e = 0; e < edges.size(); ++e) const_cast<tree::MyNode*>(edges[e])->BranchLen = lengths[e];
    if (merged) {
        const double both = root->Children[0]->BranchLen;
        root->Children[0]->BranchLen = both / 2.0;
        root->Children[1]->BranchLen = both / 2.0;
    }
    return Finish(t, n, dist, power);
}

LSTreeFit kitschDLL(std::int32_t n, const std::vector<std::string>& names, const std::vector<double>& dist,
                    const std::string& treeText, bool negativeAllowed, double power) {
    FitTree t = ReadFitTree(treeText, names, n);
    std::vector<const tree::MyNode*> inner;
    for (const auto* node : t.nodes)
        if (!node->Children.empty()) inner.push_back(node);
    const auto heightIndex = [&](const tree::MyNode* node) {
        return static_cast<std::size_t>(std::find(inner.begin(), inner.end(), node) - inner.begin());
    };
    const std::size_t pairs = static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2;
    const Weighted w = WeighDistances(dist, pairs, power);
    std::vector<Column> columns(inner.size(), Column(pairs, 0.0));
    std::size_t p = 0;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j, ++p) {
            const auto a = PathToRoot(t.tipOf[i]), b = PathToRoot(t.tipOf[j]);
            const auto lca = std::find_first_of(a.begin(), a.end(), b.begin(), b.end());
            columns[heightIndex(*lca)][p] = 2.0 * w.sqrtW[p];
        }
    std::vector<double> heights;
    if (negativeAllowed) {
        heights = LeastSquares(columns, w.y);
    } else {
        // Every branch, tips' included, at least 0: parent height >= child height.
        std::vector<std::vector<double>> G;
        for (const auto* node : t.nodes) {
            if (!node->Parent) continue;
            std::vector<double> g(inner.size(), 0.0);
            g[heightIndex(node->Parent)] = 1.0;
            if (!node->Children.empty()) g[heightIndex(node)] = -1.0;
            G.push_back(std::move(g));
        }
        heights = ConstrainedLeastSquares(columns, w.y, G);
    }
    for (auto* node : t.nodes) {
        node->Dist2Tip = node->Children.empty() ? 0.0 : heights[heightIndex(node)];
        if (node->Parent) node->BranchLen = heights[heightIndex(node->Parent)] - node->Dist2Tip;
    }
    return Finish(t, n, dist, power);
}

}  // namespace korvi::phylo::clock
