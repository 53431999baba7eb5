/*
 * Computes the ln likelihood of one character on a tree by pruning from the tips to the root.
 * LayOutTree checks the tree against the row names and flattens it into parallel arrays in
 * post-order, where a child comes before its parent. TwoStateTransition and ExpRateMatrix4 turn
 * rates and a branch length into transition probabilities, and Pruner combines these with the tip
 * states in a single forward pass over the arrays. The transitions handed to the pruner must
 * therefore be in the same order as the laid-out nodes.
 */
#include "analysis/comparative/TreePruning.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "tree/model/MyNode.h"
#include "tree/model/Phylogeny.h"

namespace korvi::analysis::comparative {

namespace {

// Partial likelihoods below this are rescaled: far above the smallest double,
// so that the next child's factor cannot underflow them.
constexpr double kRescaleBelow = 1e-100;

// A node flagged as a tip counts as one even if it has children, and the walk then does not go
// below it. A childless node without the flag is a tip too, so its caption must name a row.
bool IsTip(const tree::MyNode& node) { return node.Tip || node.Children.empty(); }

// Borrows the node, so the tree must outlive the list.
struct Visit {
    const tree::MyNode* node;
    std::int32_t parent;  // position of the parent in the post-order; -1 at the root
};

// The nodes below and at the root in post-order, children in their order.
// Parents are found by the walk itself, not by the nodes' links.
std::vector<Visit> PostOrder(const tree::MyNode& root) {
    // One node whose subtree is still being walked. Keeping these on an explicit stack means that
    // a very deep tree does not deepen the call stack.
    struct Open {
        const tree::MyNode* node;
        std::size_t next;
        std::vector<std::size_t> children;  // positions of the children already placed
    };
    std::vector<Visit> order;
    std::vector<Open> stack{{&root, 0, {}}};
    while (!stack.empty()) {
        Open& top = stack.back();
        if (!IsTip(*top.node) && top.next < top.node->Children.size()) {
            const tree::MyNode* child = top.node->Children[top.next++].get();
            // The push may reallocate the stack and leave top dangling, so the loop starts over
            // without touching it again.
            stack.push_back({child, 0, {}});
            continue;
        }
        const auto position = order.size();
        // A parent's position is known only once its children are placed, so it is filled in
        // afterwards. A root with tips A and B gives positions 0, 1 and 2 with parents 2, 2 and
        // -1.
        for (std::size_t child : top.children) order[child].parent = static_cast<std::int32_t>(position);
        order.push_back({top.node, -1});
        stack.pop_back();
        if (!stack.empty()) stack.back().children.push_back(position);
    }
    return order;
}

// When a name occurs twice, emplace keeps the first row and ignores the later one.
std::unordered_map<std::string, std::int32_t> RowsByName(const std::vector<std::string>& names) {
    std::unordered_map<std::string, std::int32_t> rows;
    for (std::size_t i = 0; i < names.size(); ++i) rows.emplace(names[i], static_cast<std::int32_t>(i));
    return rows;
}

using Matrix4 = std::array<double, 16>;

// Row-major product. The zeroed c is needed because the terms are added up in place.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 c{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            const double aik = a[i * 4 + k];
            for (int j = 0; j < 4; ++j) c[i * 4 + j] += aik * b[k * 4 + j];
        }
    return c;
}

// Solves D X = N by Gaussian elimination with partial pivoting.
Matrix4 Solve(Matrix4 d, Matrix4 n) {
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Choosing the largest remaining entry of the column as pivot keeps the factors below at
        // most 1 in size, which limits the growth of rounding errors.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(d[r * 4 + col]) > std::fabs(d[pivot * 4 + col])) pivot = r;
        if (pivot != col)
            for (int j = 0; j < 4; ++j) {
                std::swap(d[col * 4 + j], d[pivot * 4 + j]);
                std::swap(n[col * 4 + j], n[pivot * 4 + j]);
            }
        for (int r = col + 1; r < 4; ++r) {
            const double factor = d[r * 4 + col] / d[col * 4 + col];
            // Columns left of col are already eliminated in d and can be skipped, but n has no
            // such zeros and is updated across its full width.
            for (int j = col; j < 4; ++j) d[r * 4 + j] -= factor * d[col * 4 + j];
            for (int j = 0; j < 4; ++j) n[r * 4 + j] -= factor * n[col * 4 + j];
        }
    }
    // Back substitution, one column of X at a time. Rows go from the last upwards because each
    // needs the unknowns below it.
    Matrix4 x{};
    for (int j = 0; j < 4; ++j)
        for (int r = 3; r >= 0; --r) {
            double sum = n[r * 4 + j];
            for (int k = r + 1; k < 4; ++k) sum -= d[r * 4 + k] * x[k * 4 + j];
            x[r * 4 + j] = sum / d[r * 4 + r];
        }
    return x;
}

// Rounding drifts the rows of a transition matrix from summing to 1 while it
// is squared many times (a long branch at high rates); put each back.
Matrix4 Stochastic(Matrix4 p) {
    for (int i = 0; i < 4; ++i) {
        double sum = 0.0;
        // Negative rounding residue is set to 0 before it enters the sum: the row 0.5, 0.5, 0.25,
        // -0.01 is divided by 1.25 and becomes 0.4, 0.4, 0.2, 0.
        for (int j = 0; j < 4; ++j) sum += p[i * 4 + j] = std::max(p[i * 4 + j], 0.0);
        for (int j = 0; j < 4; ++j) p[i * 4 + j] /= sum;
    }
    return p;
}

}  // namespace

// A tree file that cannot be read is reported to the user here and answered with false, so the
// caller only has to stop and need not show the error again.
bool ReadCharacterTrees(const std::string& path, std::vector<std::string>& trees, bool& rooted) {
    std::int32_t count = 0;
    std::string error;
    if (tree::TreeNoFrill(path, false, trees, count, rooted, error, false)) return true;
    host().message("Error in " + path + ": " + error, MsgButtons::OK, MsgIcon::Information);
    return false;
}

// Matters because RowsByName would otherwise silently give a repeated name its first row.
// LayOutTree does not make this check itself.
void RequireDistinctNames(const std::vector<std::string>& names, const char* source, const std::string& rowsNoun) {
    std::unordered_set<std::string> seen;
    for (const std::string& name : names)
        if (!seen.insert(name).second)
            korvi::Refuse(errnum::InvalidCall, source,
                          "The name " + name + " is given to more than one of the " + rowsNoun + ".");
}

// Returns the first problem met in post-order as a message, or an empty string if the tree can be
// fitted. Names without a tip in the tree are accepted.
std::string TreeFitProblem(const tree::MyNode& root, const std::vector<std::string>& names,
                           const std::string& rowsNoun) {
    const auto rows = RowsByName(names);
    std::unordered_set<std::string> tipsSeen;
    double length = 0.0;
    for (const auto& [node, parent] : PostOrder(root)) {
        if (IsTip(*node)) {
            if (!rows.contains(node->Caption)) return "Tree tip " + node->Caption + " is not among the " + rowsNoun + ".";
            if (!tipsSeen.insert(node->Caption).second)
                return "Tree tip " + node->Caption + " appears more than once in the tree.";
        }
        // The root has no branch above it that counts: a length stored there is neither checked
        // nor added.
        if (parent < 0) continue;
        // A NaN length passes the comparison with 0 and is caught by isfinite. Single branches of
        // length 0 are allowed.
        if (node->BranchLen < 0.0 || !std::isfinite(node->BranchLen))
            return "The tree has a branch of negative or undefined length.";
        length += node->BranchLen;
    }
    // Also turns away a tree that is only a root, since it has no branch to add up.
    if (!(length > 0.0)) return "The tree has no branch lengths: its total length is 0.";
    return {};
}

PruningTree LayOutTree(const tree::MyNode& root, const std::vector<std::string>& names, const char* source,
                       const std::string& rowsNoun) {
    const std::string problem = TreeFitProblem(root, names, rowsNoun);
    if (!problem.empty()) korvi::Refuse(errnum::InvalidCall, source, problem);
    const auto rows = RowsByName(names);
    PruningTree laid;
    for (const auto& [node, parent] : PostOrder(root)) {
        const bool atRoot = parent < 0;
        laid.parent.push_back(parent);
        laid.branchLen.push_back(atRoot ? 0.0 : node->BranchLen);
        // A row of -1 marks an interior node for the pruner. The lookup finds every tip, because
        // TreeFitProblem has already matched the captions against the same names.
        laid.row.push_back(IsTip(*node) ? rows.at(node->Caption) : -1);
        if (!atRoot) laid.length += node->BranchLen;
    }
    return laid;
}

// Closed form for two states, row-major with the starting state as the row. With alpha = beta = 1
// and t = 0.3466, exp(-sum t) is 0.5 and change is 0.25, giving 0.75, 0.25, 0.25, 0.75.
Transition<2> TwoStateTransition(double alpha, double beta, double t) {
    const double sum = alpha + beta;
    // With both rates 0 the division by sum would be 0/0; no change can happen then, nor on a
    // branch of length 0, so the result is the identity.
    if (!(sum > 0.0) || t == 0.0) return {1.0, 0.0, 0.0, 1.0};
    // 1 - exp(-sum t) without losing the digits of a small product.
    const double change = -std::expm1(-sum * t) / sum;
    const double p01 = alpha * change;
    const double p10 = beta * change;
    return {1.0 - p01, p01, p10, 1.0 - p10};
}

// Matrix exponential of Q * t by scaling and squaring with a Padé approximant. Q is row-major and
// must be a rate matrix whose rows sum to 0, since the result is normalised to row sums of 1.
Transition<4> ExpRateMatrix4(const std::array<double, 16>& Q, double t) {
    Matrix4 a{};
    double norm = 0.0;
    for (int j = 0; j < 4; ++j) {
        double column = 0.0;
        for (int i = 0; i < 4; ++i) column += std::fabs(Q[i * 4 + j] * t);
        norm = std::max(norm, column);
    }
    // Halve until the norm is at most 1/2, where the degree-6 approximant is
    // exact to rounding; square as often afterwards.
    int squarings = 0;
    // A norm of 3 gives ceil(log2(6)) = 3 halvings and a scaled norm of 0.375; the three squarings
    // at the end then raise the result to the 8th power.
    if (norm > 0.5) squarings = static_cast<int>(std::ceil(std::log2(norm / 0.5)));
    const double scale = std::ldexp(t, -squarings);
    for (int k = 0; k < 16; ++k) a[k] = Q[k] * scale;
    static constexpr double c[] = {1.0,         0.5,           5.0 / 44.0,     1.0 / 66.0,
                                   1.0 / 792.0, 1.0 / 15840.0, 1.0 / 665280.0};
    const Matrix4 a2 = Multiply(a, a);
    const Matrix4 a4 = Multiply(a2, a2);
    const Matrix4 a6 = Multiply(a4, a2);
    // Splitting the polynomial into even and odd powers lets numerator and denominator share their
    // products: they differ only in the sign of the odd part u.
    Matrix4 odd{}, even{};
    for (int k = 0; k < 16; ++k) {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 row-major matrix.
        const double identity = (k % 5 == 0) ? 1.0 : 0.0;
        odd[k] = c[1] * identity + c[3] * a2[k] + c[5] * a4[k];
        even[k] = c[0] * identity + c[2] * a2[k] + c[4] * a4[k] + c[6] * a6[k];
    }
    const Matrix4 u = Multiply(a, odd);
    Matrix4 numerator{}, denominator{};
    for (int k = 0; k < 16; ++k) {
        numerator[k] = even[k] + u[k];
        denominator[k] = even[k] - u[k];
    }
    Matrix4 p = Stochastic(Solve(denominator, numerator));
    for (int s = 0; s < squarings; ++s) p = Stochastic(Multiply(p, p));
    return p;
}

// One forward pass suffices because a node's children have all been multiplied into its partial
// before it is reached. transitions is indexed by node position, and the root's entry is not read.
// The partials are overwritten on each call, so calls on the same object must not overlap.
template <int K>
double Pruner<K>::logLikelihood(const std::uint8_t* rowStates, const std::vector<Transition<K>>& transitions,
                                const StateVector<K>& rootWeights) {
    const std::size_t n = tree_.size();
    for (std::size_t i = 0; i < n; ++i) partial_[i].fill(1.0);
    double logScale = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        StateVector<K> v;
        if (tree_.row[i] >= 0) {
            const unsigned states = rowStates[tree_.row[i]];
            // The byte is a set of allowed states, bit b standing for state b, and not the 0, 1, 2
            // code of a StateMatrix. For two states, 2 gives {0, 1} and 3 gives {1, 1}, which
            // leaves the state open.
            for (int b = 0; b < K; ++b) v[b] = (states >> b) & 1u ? 1.0 : 0.0;
        } else {
            v = partial_[i];
        }
        const std::int32_t up = tree_.parent[i];
        if (up < 0) {
            double sum = 0.0;
            for (int s = 0; s < K; ++s) sum += rootWeights[s] * v[s];
            // logScale puts back the factors divided out on the way up. A sum of 0 means the data
            // are impossible under these weights.
            return sum > 0.0 ? std::log(sum) + logScale : -std::numeric_limits<double>::infinity();
        }
        const Transition<K>& p = transitions[i];
        StateVector<K>& target = partial_[static_cast<std::size_t>(up)];
        for (int a = 0; a < K; ++a) {
            double sum = 0.0;
            // Sums over the child's state b for a fixed parent state a, so the matrix is read
            // along row a.
            for (int b = 0; b < K; ++b) sum += p[a * K + b] * v[b];
            target[a] *= sum;
        }
        // Rescaling a partial scales the tree's likelihood by the same
        // factor; checked after every child, so that a node with many
        // children cannot underflow either.
        const double largest = *std::max_element(target.begin(), target.end());
        // If no state of the parent can explain its children, no later factor can change that;
        // leaving here also avoids a division by 0 below.
        if (!(largest > 0.0)) return -std::numeric_limits<double>::infinity();
        if (largest < kRescaleBelow) {
            // A partial of {1e-120, 4e-120} becomes {0.25, 1}, and logScale takes up ln(4e-120),
            // about -274.9.
            for (double& x : target) x /= largest;
            logScale += std::log(largest);
        }
    }
    return -std::numeric_limits<double>::infinity();  // a tree without a root: nothing to prune
}

// The member template is defined in this source file, so other files can link only against the
// sizes instantiated here; another K needs its own line.
template class Pruner<2>;
template class Pruner<4>;

}  // namespace korvi::analysis::comparative
