#pragma once
// Minimum-evolution trees on one distance matrix: greedy insertion of the
// taxa (ordinary least squares or balanced), nearest-neighbour interchanges
// under either criterion, and branch lengths under either criterion.
//
// The tree is held rooted at taxon 0: taxon 0 has one child, the three-way
// root of the unrooted tree. Every other node v stands for the branch above
// it and for two subtrees: L(v), the taxa below v, and U(v), all the others.
// The average distances between every two disjoint subtrees form one
// symmetric node-by-node matrix M:
//   v, w unrelated            M(v,w) = average(L(v), L(w))
//   w a proper ancestor of v  M(v,w) = average(L(v), U(w))
// "Average" is the plain mean under OLS and the balanced (topology-weighted)
// mean under the balanced criterion. Insertion and interchanges keep M up to
// date instead of recomputing it, so one insertion or one interchange costs
// O(n * depth) at most. M of two taxa is their distance, read from the
// caller's matrix; only the cells of an inner node are stored, each pair
// once: about 1.5 n^2 numbers where the square of all nodes holds 4 n^2.

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"

namespace korvi::tree {

enum class MECriterion { OLS, Balanced };

// A step of a build: taxon `taxon` inserted on the branch above node `node`,
// or (taxon -1) an interchange across the branch above `node` that trades
// its sibling for its child `child`.
struct MinEvoStep {
    int taxon = -1;
    int node = -1;
    int child = -1;
    bool operator==(const MinEvoStep&) const = default;
};

struct MinEvoOptions {
    // The averages kept up to date through each insertion and interchange, a
    // cell at a time with the weights of the criterion; off, they are all made
    // again from the distances after each (slower by about the taxa), which
    // gives the same steps and, to rounding, the same lengths.
    bool updateAverages = true;
    std::vector<MinEvoStep>* steps = nullptr;  // receives every insertion and interchange made
};

class MinEvoTree {
public:
    // `dist` holds the n(n-1)/2 distances in packed lower-triangle order,
    // (1,0), (2,0), (2,1), (3,0), ..., and must outlive the object; n >= 3.
    // Throws std::bad_alloc when the average matrix cannot be held in memory.
    MinEvoTree(const double* dist, int n, const MinEvoOptions& options = {});

    // Builds the tree by inserting taxa 3, 4, ..., n-1 into the tree of taxa
    // 0, 1, 2, each where it lengthens the tree least: GME under OLS, BME
    // under the balanced criterion.
    void buildByInsertion(MECriterion crit);
    // Takes the topology of an unrooted binary tree: `adjacent[v]` lists the
    // neighbours of node v, nodes 0..n-1 being the taxa (one neighbour each)
    // and n..2n-3 the inner nodes (three each). False when it is not such a tree.
    bool setTopology(const std::vector<std::vector<int>>& adjacent);

    // Interchanges across inner branches, the most shortening one first, until
    // none shortens the tree under `crit`. Returns how many were made.
    int swapNNI(MECriterion crit);
    // Branch lengths of the current topology under `crit`.
    void fitLengths(MECriterion crit);

    int taxa() const { return n_; }
    int parent(int v) const { return parent_[v]; }        // -1 for taxon 0
    double branchLength(int v) const { return len_[v]; }  // of the branch above v
    double length() const;                                // sum of branch lengths

    // Newick text in the given taxon names, taxon 0 first under the three-way
    // root, lengths with five decimals, ended by ";".
    std::string newick(const std::vector<std::string>& names) const;
    // Writes the branch lengths into a (2n-2) x (2n-2) matrix of adjacent
    // nodes; unjoined nodes get +infinity, the diagonal 0.
    void writeNodeDistances(double* nodeDist) const;

private:
    double dist(int i, int j) const;
    // The stored cell of M for node a and inner node w.
    double& cell(int a, int w) const;
    double at(int a, int b) const
    {
        if (!isLeaf(b))
            return cell(a, b);
        return isLeaf(a) ? dist(a, b) : cell(b, a);
    }
    // Two taxa keep their distance: every average of two taxa is that distance.
    void set(int a, int b, double value)
    {
        if (!isLeaf(b))
            cell(a, b) = value;
        else if (!isLeaf(a))
            cell(b, a) = value;
    }
    // Average over the union of two disjoint subtrees hanging from one node.
    double mix(double a, int na, double b, int nb) const;
    // Average distance updated for a subtree X of nX taxa that gains taxon k
    // on a branch at depth `depth` below its root, the part below that branch
    // having average `below` with the same partner. `weight` is
    // growthWeight(depth), worked out once for all partners.
    double grown(double old, double below, double toK, double weight, int nX) const;
    // The balanced weight 2^-(depth+1) of a taxon inserted at that depth: a
    // product with it is exactly the scaling by that power.
    static double growthWeight(int depth) { return std::ldexp(1.0, -depth - 1); }

    bool isLeaf(int v) const { return v < n_; }
    bool inside(int t, int w) const { return first_[w] <= first_[t] && first_[t] < first_[w] + span_[w]; }
    int sibling(int v) const;
    int otherChild(int v, int child) const { return kids_[v][0] == child ? kids_[v][1] : kids_[v][0]; }
    void replaceChild(int v, int oldChild, int newChild);
    void reindex();
    std::vector<int> distancesFrom(int v) const;

    void startWithThreeTaxa();
    void insertTaxon(int k);
    int cheapestBranch(int k);
    void growAverages(int k, int v);
    void linkTaxon(int k, int v);
    double insertionStep(int v, int child, const std::vector<double>& kLow, const std::vector<double>& kUp) const;
    void recomputeAverages();
    void nniGain(int v, double& gain, int& swapWith) const;
    void applyNNI(int v, int y);
    static double olsInnerBranch(const int size[4], const double avg[4][4], int w, int x, int y, int z);
    void useCriterion(MECriterion crit);
    double olsQuartet(const int size[4], const bool leaf[4], const double avg[4][4], int w, int x, int y, int z) const;
    void gatherQuartet(int v, int size[4], bool leaf[4], double avg[4][4]) const;

    const double* d_;
    int n_;
    MinEvoOptions options_;
    int nodes_;       // 2n-2
    int taxaIn_ = 0;  // taxa in the tree so far
    int root_ = -1;   // the child of taxon 0
    MECriterion crit_ = MECriterion::Balanced;
    bool valid_ = false;  // whether the whole average matrix holds under crit_
    std::vector<int> parent_;
    std::vector<std::array<int, 2>> kids_;
    std::vector<int> size_, depth_, first_, span_, order_;
    std::vector<double> len_;
    // Work rows of an insertion: averages of the new taxon with every lower
    // and upper subtree, the cost of each insertion point, the old row of
    // the insertion point. Each insertion writes every entry it reads, so
    // the rows are kept for the next one instead of cleared.
    std::vector<double> kLow_, kUp_, cost_, rowV_;
    struct FreeCells {
        void operator()(double* cells) const { std::free(cells); }
    };
    static std::unique_ptr<double[], FreeCells> zeroCells(std::size_t count);
    // M of taxon i and inner node n + q at [q * n + i]; of inner nodes
    // n + q >= n + r at [q(q+1)/2 + r]. Both start as zeros.
    std::unique_ptr<double[], FreeCells> taxonInner_, innerInner_;
};

inline double MinEvoTree::dist(int i, int j) const
{
    if (i == j)
        return 0.0;
    return d_[i > j ? numeric::PairIndex(i, j) : numeric::PairIndex(j, i)];
}

inline double& MinEvoTree::cell(int a, int w) const
{
    auto q = static_cast<std::size_t>(w - n_);
    if (isLeaf(a))
        return taxonInner_[q * n_ + a];
    auto r = static_cast<std::size_t>(a - n_);
    if (q < r)
        std::swap(q, r);
    return innerInner_[q * (q + 1) / 2 + r];
}

}  // namespace korvi::tree
