#include "tree/build/MinEvoTree.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include <unistd.h>

#include "foundation/CancelRequest.h"
#include "foundation/HugePages.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

// Refuses an average matrix larger than the machine's memory before touching
// it, so that a huge matrix fails cleanly instead of waking the OOM killer.
void checkFitsInMemory(std::size_t bytes)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0 && bytes / static_cast<std::size_t>(pageSize) >= static_cast<std::size_t>(pages))
        throw std::bad_alloc();
}

void appendLength(std::string& out, double value)
{
    out += ':';
    out += FormatFixed(value, 5);
}

}  // namespace

// A block of zeros of `count` numbers. Fresh memory from the system is zero
// already: calloc leaves it untouched, so that no page is cleared twice, and
// each page is faulted in when the method first writes to it.
std::unique_ptr<double[], MinEvoTree::FreeCells> MinEvoTree::zeroCells(std::size_t count)
{
    auto* cells = static_cast<double*>(std::calloc(count, sizeof(double)));
    if (!cells)
        throw std::bad_alloc();
    // Every insertion writes a row of the matrix: huge pages spare the
    // address translation a miss per cell of a column, and the first touch
    // most of its cost.
    AskForHugePages(cells, count * sizeof(double));
    return std::unique_ptr<double[], FreeCells>(cells);
}

MinEvoTree::MinEvoTree(const double* dist, int n, const MinEvoOptions& options)
    : d_(dist), n_(n), options_(options), nodes_(2 * n - 2), parent_(nodes_, -1), kids_(nodes_, {-1, -1}),
      size_(nodes_, 0), depth_(nodes_, 0), first_(nodes_, -1), span_(nodes_, 0), len_(nodes_, 0.0), kLow_(nodes_),
      kUp_(nodes_), cost_(nodes_), rowV_(nodes_)
{
    const std::size_t inner = static_cast<std::size_t>(n) - 2;
    const std::size_t taxonInner = inner * static_cast<std::size_t>(n), innerInner = inner * (inner + 1) / 2;
    checkFitsInMemory((taxonInner + innerInner) * sizeof(double));
    taxonInner_ = zeroCells(taxonInner);
    innerInner_ = zeroCells(innerInner);
}

double MinEvoTree::mix(double a, int na, double b, int nb) const
{
    if (crit_ == MECriterion::Balanced)
        return 0.5 * (a + b);
    return (na * a + nb * b) / (na + nb);
}

double MinEvoTree::grown(double old, double below, double toK, double weight, int nX) const
{
    if (crit_ == MECriterion::Balanced)
        return old + (toK - below) * weight;
    return (nX * old + toK) / (nX + 1);
}

int MinEvoTree::sibling(int v) const
{
    return otherChild(parent_[v], v);
}

void MinEvoTree::replaceChild(int v, int oldChild, int newChild)
{
    if (v == 0) {
        root_ = newChild;
        return;
    }
    auto& k = kids_[v];
    (k[0] == oldChild ? k[0] : k[1]) = newChild;
}

// Preorder below the three-way root, subtree spans, sizes and depths.
void MinEvoTree::reindex()
{
    order_.clear();
    std::vector<int> stack{root_};
    depth_[0] = 0;
    size_[0] = 1;
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        first_[v] = static_cast<int>(order_.size());
        order_.push_back(v);
        depth_[v] = depth_[parent_[v]] + 1;
        if (!isLeaf(v)) {
            stack.push_back(kids_[v][1]);
            stack.push_back(kids_[v][0]);
        }
    }
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const int v = *it;
        if (isLeaf(v)) {
            size_[v] = 1;
            span_[v] = 1;
        } else {
            size_[v] = size_[kids_[v][0]] + size_[kids_[v][1]];
            span_[v] = 1 + span_[kids_[v][0]] + span_[kids_[v][1]];
        }
    }
}

// Number of branches between v and every node below the three-way root.
std::vector<int> MinEvoTree::distancesFrom(int v) const
{
    std::vector<int> out(nodes_, 0);
    for (int a = v; a != 0; a = parent_[a])
        out[a] = depth_[v] - depth_[a];
    for (int t : order_) {
        if (inside(t, v))
            out[t] = depth_[t] - depth_[v];
        else if (!inside(v, t))
            out[t] = out[parent_[t]] + 1;
    }
    return out;
}

void MinEvoTree::startWithThreeTaxa()
{
    root_ = n_;
    parent_[root_] = 0;
    kids_[root_] = {1, 2};
    parent_[1] = parent_[2] = root_;
    taxaIn_ = 3;
    reindex();
    set(1, 2, dist(1, 2));
    set(1, root_, dist(1, 0));
    set(2, root_, dist(2, 0));
}

void MinEvoTree::buildByInsertion(MECriterion crit)
{
    crit_ = crit;
    startWithThreeTaxa();
    for (int k = 3; k < n_; ++k) {
        ThrowIfCancelled("FastME");
        insertTaxon(k);
    }
    valid_ = crit == MECriterion::Balanced;
}

// Change of tree length when taxon k moves from the branch above v to the
// branch above its child `child`.
double MinEvoTree::insertionStep(int v, int child, const std::vector<double>& kLow,
                                 const std::vector<double>& kUp) const
{
    const int other = otherChild(v, child);
    // Blocks: 0 taxon k, 1 U(v), 2 L(child), 3 L(other).
    if (crit_ == MECriterion::Balanced)
        return 0.25 * ((at(other, v) + kLow[child]) - (at(child, other) + kUp[v]));
    const int size[4] = {1, taxaIn_ - size_[v], size_[child], size_[other]};
    const bool leaf[4] = {true, v == root_, isLeaf(child), isLeaf(other)};
    double avg[4][4] = {};
    auto put = [&avg](int i, int j, double value) { avg[i][j] = avg[j][i] = value; };
    put(0, 1, kUp[v]);
    put(0, 2, kLow[child]);
    put(0, 3, kLow[other]);
    put(1, 2, at(child, v));
    put(1, 3, at(other, v));
    put(2, 3, at(child, other));
    return olsQuartet(size, leaf, avg, 0, 2, 1, 3) - olsQuartet(size, leaf, avg, 0, 1, 2, 3);
}

void MinEvoTree::insertTaxon(int k)
{
    const int v = cheapestBranch(k);
    if (options_.steps)
        options_.steps->push_back({k, v, -1});
    if (options_.updateAverages)
        growAverages(k, v);
    linkTaxon(k, v);
    if (!options_.updateAverages)
        recomputeAverages();
}

// The node whose branch taxon k lengthens the tree least on; leaves the
// averages of k with every subtree in kLow_ and kUp_.
int MinEvoTree::cheapestBranch(int k)
{
    // Averages between k and every subtree of the current tree.
    std::vector<double>& kLow = kLow_;
    std::vector<double>& kUp = kUp_;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const int v = *it;
        kLow[v] = isLeaf(v) ? dist(k, v)
                            : mix(kLow[kids_[v][0]], size_[kids_[v][0]], kLow[kids_[v][1]], size_[kids_[v][1]]);
    }
    kUp[root_] = dist(k, 0);
    for (int v : order_) {
        if (v == root_)
            continue;
        const int p = parent_[v];
        const int s = sibling(v);
        kUp[v] = mix(kUp[p], taxaIn_ - size_[p], kLow[s], size_[s]);
    }

    // Cost of every branch relative to the branch above the root.
    std::vector<double>& cost = cost_;
    cost[root_] = 0.0;
    int best = root_;
    for (int v : order_) {
        if (isLeaf(v))
            continue;
        for (int child : kids_[v]) {
            cost[child] = cost[v] + insertionStep(v, child, kLow, kUp);
            if (cost[child] < cost[best])
                best = child;
        }
    }
    return best;
}

// The averages of the tree with taxon k on the branch above v (kLow_ and kUp_
// from cheapestBranch), updated before k is linked in.
void MinEvoTree::growAverages(int k, int v)
{
    const std::vector<double>& kLow = kLow_;
    const std::vector<double>& kUp = kUp_;
    const int p = parent_[v];
    const int x = n_ + k - 2;
    // Old averages of L(v) with everything, and of L(v) with U(v).
    std::vector<double>& rowV = rowV_;
    for (int t : order_)
        if (t != v)
            rowV[t] = at(v, t);
    if (v == root_)
        rowV[v] = mix(at(kids_[v][0], v), size_[kids_[v][0]], at(kids_[v][1], v), size_[kids_[v][1]]);
    else
        rowV[v] = mix(at(v, p), taxaIn_ - size_[p], at(v, sibling(v)), size_[sibling(v)]);

    // Under OLS only averages between adjacent subtrees are kept (they are all
    // that insertion needs, and the whole matrix is rebuilt before any use).
    const bool adjacentOnly = crit_ == MECriterion::OLS;
    const std::vector<int> fromV = adjacentOnly ? std::vector<int>() : distancesFrom(v);

    // Subtrees L(w) above the insertion point gain k.
    for (int w = p; w != 0; w = parent_[w]) {
        const double weight = growthWeight(depth_[v] - depth_[w]);
        auto update = [&](int t) {
            const double toK = inside(w, t) ? kUp[t] : kLow[t];
            double& c = cell(t, w);
            c = grown(c, rowV[t], toK, weight, size_[w]);
        };
        if (adjacentOnly) {
            if (w != root_) {
                update(sibling(w));
                update(parent_[w]);
            }
        } else {
            for (int t : order_)
                if (!inside(t, w))
                    update(t);
        }
    }
    // Subtrees U(w) that hold the insertion point gain k.
    for (int w : order_) {
        if (isLeaf(w) || (w != v && inside(v, w)))
            continue;
        int depth = 0;
        if (w != v && !adjacentOnly) {
            const int r = parent_[w];
            depth = fromV[r] + (inside(r, v) ? 1 : 0);
        }
        const int nX = taxaIn_ - size_[w];
        const double weight = growthWeight(depth);
        auto update = [&](int t) {
            double& c = cell(t, w);
            c = grown(c, rowV[t], kLow[t], weight, nX);
        };
        if (adjacentOnly) {
            update(kids_[w][0]);
            update(kids_[w][1]);
        } else {
            for (int i = first_[w] + 1; i < first_[w] + span_[w]; ++i)
                update(order_[i]);
        }
    }
    // The new inner node x above v and k, and the new taxon k.
    for (int t : order_) {
        if (inside(t, v)) {
            cell(t, x) = rowV[t];
            set(k, t, kLow[t]);
        } else if (inside(v, t)) {
            cell(t, x) = mix(rowV[t], size_[v], kUp[t], 1);
            set(k, t, kUp[t]);
        } else {
            cell(t, x) = mix(rowV[t], size_[v], kLow[t], 1);
            set(k, t, kLow[t]);
        }
    }
    set(k, x, kUp[v]);
}

// Taxon k joined by its inner node on the branch above v.
void MinEvoTree::linkTaxon(int k, int v)
{
    const int p = parent_[v];
    const int x = n_ + k - 2;
    replaceChild(p, v, x);
    parent_[x] = p;
    kids_[x] = {v, k};
    parent_[v] = x;
    parent_[k] = x;
    ++taxaIn_;
    reindex();
}

bool MinEvoTree::setTopology(const std::vector<std::vector<int>>& adjacent)
{
    if (static_cast<int>(adjacent.size()) != nodes_)
        return false;
    for (int v = 0; v < nodes_; ++v) {
        const std::size_t want = isLeaf(v) ? 1 : 3;
        if (adjacent[v].size() != want)
            return false;
        for (int w : adjacent[v])
            if (w < 0 || w >= nodes_)
                return false;
    }
    std::fill(parent_.begin(), parent_.end(), -1);
    root_ = adjacent[0][0];
    parent_[root_] = 0;
    std::vector<int> stack{root_};
    int reached = 1;
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        ++reached;
        if (isLeaf(v))
            continue;
        int slot = 0;
        for (int w : adjacent[v]) {
            if (w == parent_[v])
                continue;
            if (parent_[w] != -1 || w == 0 || slot == 2)
                return false;  // a cycle, or an edge given one way only
            parent_[w] = v;
            kids_[v][slot++] = w;
            stack.push_back(w);
        }
        if (slot != 2)
            return false;
    }
    if (reached != nodes_)
        return false;
    taxaIn_ = n_;
    reindex();
    valid_ = false;
    return true;
}

// Averages of every pair of disjoint subtrees, from the distances: first each
// taxon against every subtree below it, then inner nodes from their children,
// then the upper subtrees from the top down.
void MinEvoTree::recomputeAverages()
{
    std::vector<double> low(nodes_);
    for (int i = 0; i < taxaIn_; ++i) {
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            const int v = *it;
            low[v] = isLeaf(v) ? dist(i, v)
                               : mix(low[kids_[v][0]], size_[kids_[v][0]], low[kids_[v][1]], size_[kids_[v][1]]);
        }
        for (int t : order_) {
            if (i == 0) {
                if (t != root_)
                    set(t, root_, low[t]);
            } else if (t != i && !inside(i, t)) {
                set(i, t, low[t]);
            }
        }
    }
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const int v = *it;
        if (isLeaf(v))
            continue;
        const int a = kids_[v][0], b = kids_[v][1];
        for (int t : order_)
            if (!inside(t, v) && !inside(v, t))
                set(v, t, mix(at(a, t), size_[a], at(b, t), size_[b]));
    }
    for (int w : order_) {
        if (w == root_)
            continue;
        const int p = parent_[w];
        const int s = sibling(w);
        for (int i = first_[w] + 1; i < first_[w] + span_[w]; ++i) {
            const int t = order_[i];
            set(t, w, mix(at(t, p), taxaIn_ - size_[p], at(t, s), size_[s]));
        }
    }
}

// Sizes, leaf flags and averages of the four subtrees around the inner
// branch above v: 0 U(u), 1 L(s), 2 and 3 the subtrees below v's children,
// u being v's parent and s its sibling.
void MinEvoTree::gatherQuartet(int v, int size[4], bool leaf[4], double avg[4][4]) const
{
    const int u = parent_[v], s = sibling(v), c = kids_[v][0], d = kids_[v][1];
    const int sz[4] = {taxaIn_ - size_[u], size_[s], size_[c], size_[d]};
    const bool lf[4] = {u == root_, isLeaf(s), isLeaf(c), isLeaf(d)};
    for (int i = 0; i < 4; ++i) {
        size[i] = sz[i];
        leaf[i] = lf[i];
        avg[i][i] = 0.0;
    }
    auto put = [avg](int i, int j, double value) { avg[i][j] = avg[j][i] = value; };
    put(0, 1, at(s, u));
    put(0, 2, at(c, u));
    put(0, 3, at(d, u));
    put(1, 2, at(s, c));
    put(1, 3, at(s, d));
    put(2, 3, at(c, d));
}

// OLS length of the five branches around an inner branch that joins blocks
// w, x on one side and y, z on the other, leaving out the parts of the
// block branches that do not depend on how the blocks are joined. Within a
// block X of children X1, X2 whose branch leads to blocks P and Q, the OLS
// length is (|Q| D(X,P) + |P| D(X,Q)) / (2(|P|+|Q|)) - D(P,Q)/2 plus a term
// of X alone (for a taxon: (D(X,P) + D(X,Q))/2 - D(P,Q)/2 in all).
double MinEvoTree::olsQuartet(const int size[4], const bool leaf[4], const double avg[4][4], int w, int x, int y,
                              int z) const
{
    auto joined = [&](int from, int a, int b) {
        return (size[a] * avg[from][a] + size[b] * avg[from][b]) / (size[a] + size[b]);
    };
    // Block X whose branch leads to block P and to the union of blocks q1, q2.
    auto blockBranch = [&](int X, int P, int q1, int q2) {
        const double toP = avg[X][P];
        const double toQ = joined(X, q1, q2);
        const double pq = joined(P, q1, q2);
        const double nP = size[P], nQ = size[q1] + size[q2];
        const double share = leaf[X] ? 0.5 * (toP + toQ) : (nQ * toP + nP * toQ) / (2.0 * (nP + nQ));
        return share - 0.5 * pq;
    };
    return olsInnerBranch(size, avg, w, x, y, z) + blockBranch(w, x, y, z) + blockBranch(x, w, y, z) + blockBranch(y, z, w, x) +
           blockBranch(z, y, w, x);
}

// OLS length of the branch between blocks w, x on one side and y, z on the other.
double MinEvoTree::olsInnerBranch(const int size[4], const double avg[4][4], int w, int x, int y, int z)
{
    const double lambda = (static_cast<double>(size[w]) * size[z] + static_cast<double>(size[x]) * size[y]) /
                          (static_cast<double>(size[w] + size[x]) * (size[y] + size[z]));
    return 0.5 * (lambda * (avg[w][y] + avg[x][z]) + (1.0 - lambda) * (avg[w][z] + avg[x][y])) -
           0.5 * (avg[w][x] + avg[y][z]);
}

void MinEvoTree::useCriterion(MECriterion crit)
{
    if (valid_ && crit_ == crit)
        return;
    crit_ = crit;
    recomputeAverages();
    valid_ = true;
}

// Best interchange across the inner branch above v: the gain in tree length
// and the child of v that would trade places with v's sibling (-1: none).
void MinEvoTree::nniGain(int v, double& gain, int& swapWith) const
{
    int size[4];
    bool leaf[4];
    double avg[4][4];
    gatherQuartet(v, size, leaf, avg);
    // Blocks 0 U(u), 1 L(s), 2 and 3 below v. Swapping s with child 2 joins 0
    // with 2 and 1 with 3; swapping it with child 3 joins 0 with 3.
    double gains[2];
    if (crit_ == MECriterion::Balanced) {
        const double now = avg[0][1] + avg[2][3];
        gains[0] = 0.25 * (now - avg[0][2] - avg[1][3]);
        gains[1] = 0.25 * (now - avg[0][3] - avg[1][2]);
    } else {
        const double now = olsQuartet(size, leaf, avg, 0, 1, 2, 3);
        gains[0] = now - olsQuartet(size, leaf, avg, 0, 2, 1, 3);
        gains[1] = now - olsQuartet(size, leaf, avg, 0, 3, 1, 2);
    }
    gain = gains[0];
    swapWith = kids_[v][0];
    if (gains[1] > gain) {
        gain = gains[1];
        swapWith = kids_[v][1];
    }
}

int MinEvoTree::swapNNI(MECriterion crit)
{
    useCriterion(crit);
    // Gains below this are rounding noise; it keeps ties from swapping back and forth.
    const std::size_t pairs = numeric::PairCount(n_);
    double total = 0.0;
    for (std::size_t i = 0; i < pairs; ++i)
        total += std::abs(d_[i]);
    const double tolerance = 1e-12 * total / static_cast<double>(pairs);
    int count = 0;
    for (;;) {
        ThrowIfCancelled("FastME");
        double bestGain = tolerance;
        int bestV = -1, bestY = -1;
        for (int v : order_) {
            if (isLeaf(v) || v == root_)
                continue;
            double gain;
            int y;
            nniGain(v, gain, y);
            if (gain > bestGain) {
                bestGain = gain;
                bestV = v;
                bestY = y;
            }
        }
        if (bestV < 0)
            return count;
        applyNNI(bestV, bestY);
        ++count;
    }
}

// Swaps v's sibling s with v's child y, keeping the averages up to date.
void MinEvoTree::applyNNI(int v, int y)
{
    if (options_.steps)
        options_.steps->push_back({-1, v, y});
    const int u = parent_[v], s = sibling(v), x = otherChild(v, y);
    if (options_.updateAverages && crit_ == MECriterion::Balanced) {
        // Every subtree that holds the branch u-v in its inside sees two of the
        // four blocks around it trade depths; its averages with disjoint
        // subtrees move by a quarter of the difference, scaled by the depth at
        // which the subtree meets the branch.
        const std::vector<int> fromU = distancesFrom(u);
        for (int w = u; w != 0; w = parent_[w]) {
            const double f = std::ldexp(1.0, -fromU[w] - 2);
            for (int t : order_)
                if (!inside(t, w))
                    cell(t, w) += f * (at(y, t) - at(s, t));
        }
        for (int z : order_) {
            if (z == v || inside(u, z) || isLeaf(z))
                continue;
            const int r = parent_[z];
            const double f = std::ldexp(1.0, -(fromU[r] - (inside(r, v) ? 1 : 0)) - 2);
            int plus = y, minus = s;  // met from above u: D replaces B
            if (inside(z, s))
                plus = x, minus = u;
            else if (inside(z, y))
                plus = u, minus = x;
            else if (inside(z, x))
                plus = s, minus = y;
            for (int i = first_[z] + 1; i < first_[z] + span_[z]; ++i) {
                const int t = order_[i];
                cell(t, z) += f * (at(t, plus) - at(t, minus));
            }
        }
    }
    replaceChild(u, s, y);
    replaceChild(v, y, s);
    parent_[s] = v;
    parent_[y] = u;
    reindex();
    if (!options_.updateAverages) {
        recomputeAverages();
        return;
    }
    // L(v) and U(v) now hold other taxa.
    for (int t : order_) {
        if (t == v)
            continue;
        if (inside(t, v))
            set(t, v, mix(at(t, u), taxaIn_ - size_[u], at(t, y), size_[y]));
        else
            set(v, t, mix(at(x, t), size_[x], at(s, t), size_[s]));
    }
}

void MinEvoTree::fitLengths(MECriterion crit)
{
    useCriterion(crit);
    for (int v : order_) {
        if (v == root_) {
            const int a = kids_[v][0], b = kids_[v][1];
            len_[v] = 0.5 * (at(a, v) + at(b, v) - at(a, b));
        } else if (isLeaf(v)) {
            const int p = parent_[v], s = sibling(v);
            len_[v] = 0.5 * (at(v, p) + at(v, s) - at(s, p));
        } else {
            int size[4];
            bool leaf[4];
            double avg[4][4];
            gatherQuartet(v, size, leaf, avg);
            if (crit_ == MECriterion::Balanced)
                len_[v] = 0.25 * (avg[0][2] + avg[0][3] + avg[1][2] + avg[1][3]) - 0.5 * (avg[0][1] + avg[2][3]);
            else
                len_[v] = olsInnerBranch(size, avg, 2, 3, 0, 1);
        }
    }
}

double MinEvoTree::length() const
{
    double sum = 0.0;
    for (int v : order_)
        sum += len_[v];
    return sum;
}

std::string MinEvoTree::newick(const std::vector<std::string>& names) const
{
    // Children are written in the order of the smallest taxon below them.
    std::vector<int> lowest(nodes_);
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const int v = *it;
        lowest[v] = isLeaf(v) ? v : std::min(lowest[kids_[v][0]], lowest[kids_[v][1]]);
    }
    auto ordered = [&](int v) {
        std::array<int, 2> k = kids_[v];
        if (lowest[k[1]] < lowest[k[0]])
            std::swap(k[0], k[1]);
        return k;
    };
    std::string out = "(" + names[0];
    appendLength(out, len_[root_]);
    std::vector<std::pair<int, int>> stack;  // node, children written so far
    for (int top : ordered(root_)) {
        out += ',';
        stack.push_back({top, 0});
        while (!stack.empty()) {
            const int v = stack.back().first;
            const int done = stack.back().second;
            if (isLeaf(v)) {
                out += names[v];
                appendLength(out, len_[v]);
                stack.pop_back();
            } else if (done < 2) {
                out += done == 0 ? '(' : ',';
                ++stack.back().second;
                stack.push_back({ordered(v)[done], 0});
            } else {
                out += ')';
                appendLength(out, len_[v]);
                stack.pop_back();
            }
        }
    }
    out += ");";
    return out;
}

void MinEvoTree::writeNodeDistances(double* nodeDist) const
{
    const std::size_t d = static_cast<std::size_t>(nodes_);
    std::fill(nodeDist, nodeDist + d * d, std::numeric_limits<double>::infinity());
    for (std::size_t i = 0; i < d; ++i)
        nodeDist[i * d + i] = 0.0;
    for (int v : order_) {
        const std::size_t p = static_cast<std::size_t>(parent_[v]);
        nodeDist[v + p * d] = len_[v];
        nodeDist[p + v * d] = len_[v];
    }
}


}  // namespace korvi::tree
