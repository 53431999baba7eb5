#pragma once
// Felsenstein's pruning of discrete characters on a tree with branch lengths,
// shared by the two-state fits and the joint four-state fits of character
// pairs. The tree is laid out once per fit (nodes in post-order, each tip
// bound to its row of the data), so that the many evaluations of a fit walk
// flat arrays. Partial likelihoods are rescaled where they grow small and the
// scale factors kept as logarithms, so that large trees do not underflow.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi::tree {
class MyNode;
}

namespace korvi::analysis::comparative {

struct PruningTree {
    // Post-order: every node after its children, the root last.
    std::vector<std::int32_t> parent;  // -1 at the root
    std::vector<double> branchLen;     // the branch above the node
    std::vector<std::int32_t> row;     // a tip's row of the data, -1 for an inner node
    double length = 0.0;               // sum of the branch lengths below the root
    std::size_t size() const { return parent.size(); }
};

// Why the tree cannot carry data rows of these names, or "" when it can:
// a tip that is not one of the names ("Tree tip X is not among the
// <rowsNoun>."), a tip name given twice, a negative branch length, or a tree
// whose total length is 0 (the rates are started from it).
std::string TreeFitProblem(const tree::MyNode& root, const std::vector<std::string>& names,
                           const std::string& rowsNoun = "sequences");

// The laid-out tree; raises the problem (error 5, from `source`) when
// TreeFitProblem finds one. Rows must have distinct names.
PruningTree LayOutTree(const tree::MyNode& root, const std::vector<std::string>& names, const char* source,
                       const std::string& rowsNoun = "sequences");

// The trees of a tree file for the character analyses, as clean Newick
// strings, and whether the first is rooted; false after the information box
// "Error in <path>: <why>" when the file holds no tree.
bool ReadCharacterTrees(const std::string& path, std::vector<std::string>& trees, bool& rooted);

// Raises error 5 naming the first name that appears twice.
void RequireDistinctNames(const std::vector<std::string>& names, const char* source, const std::string& rowsNoun);

// P(i -> b) along one branch at (i * K + b).
template <int K>
using Transition = std::array<double, K * K>;
template <int K>
using StateVector = std::array<double, K>;

// The two-state model with rate alpha from 0 to 1 and beta from 1 to 0; a
// branch of length 0 (or both rates 0) keeps the state.
Transition<2> TwoStateTransition(double alpha, double beta, double t);

// exp(Q t) of a 4 x 4 rate matrix (row i holds the rates out of state i), by
// scaling and squaring of a Pade approximant in double precision: a rate
// matrix of the dependent model may have complex eigenvalues, where an
// eigen-decomposition in real numbers fails.
Transition<4> ExpRateMatrix4(const std::array<double, 16>& Q, double t);

// The likelihood of one pattern at a time. A pattern gives, for every data
// row, the set of states the row may be in (bit s for state s): one bit for
// an observed state, all bits for missing data.
template <int K>
class Pruner {
public:
    explicit Pruner(const PruningTree& tree) : tree_(tree), partial_(tree.size()) {}

    // ln of the likelihood; -infinity when the pattern is impossible on the
    // tree (tips joined by branches of length 0 that differ).
    double logLikelihood(const std::uint8_t* rowStates, const std::vector<Transition<K>>& transitions,
                         const StateVector<K>& rootWeights);

private:
    const PruningTree& tree_;
    std::vector<StateVector<K>> partial_;
};

extern template class Pruner<2>;
extern template class Pruner<4>;

}  // namespace korvi::analysis::comparative
