/*
 * Checks a request for a minimum-evolution tree, builds or reads the topology, fits its branch
 * lengths and writes the result into buffers the caller has already sized. Both entry points pack
 * their arguments into a Request and hand it to Run, which calls Build and turns a Failure or a
 * standard exception into a message and a return of 0. Build answers one and two OTUs directly and
 * gives larger cases to MinEvoTree, in the order topology, optional swaps, length fit, output. A
 * node-distance pointer that is not null is what tells evaluation from plain building.
 */
#include "tree/build/mktree2.h"

#include <cmath>
#include <exception>
#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

#include "foundation/CancelRequest.h"
#include "tree/build/MinEvoTree.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

// Not derived from std::exception, so Run needs its own handler for it; the text ends up in the
// caller's message buffer.
struct Failure {
    std::string text;
};

// A NUL separates names just as a blank does, so a padded buffer adds no names, and runs of
// separators yield no empty ones: "A  B" followed by NULs gives A and B.
std::vector<std::string> SplitNames(const std::string& list)
{
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && (list[i] == ' ' || list[i] == '\0'))
            ++i;
        const std::size_t start = i;
        while (i < list.size() && list[i] != ' ' && list[i] != '\0')
            ++i;
        if (i > start)
            names.push_back(list.substr(start, i - start));
    }
    return names;
}

// Copies text to the start of a caller's buffer, as much as fits.
void WriteInto(std::string& buffer, const std::string& text)
{
    // The same count is removed and inserted, so the buffer keeps its length: a 3-character text
    // in a 10-character buffer leaves the last 7 characters as they were.
    buffer.replace(0, std::min(text.size(), buffer.size()), text, 0, std::min(text.size(), buffer.size()));
}

// The only trees of one and two OTUs.
std::string SmallTree(const std::vector<std::string>& names, const double* dist)
{
    // With one OTU there are no pairs, so dist is not read here.
    if (names.size() == 1)
        return "(" + names[0] + ":0.00000);";
    // The single distance is split evenly over the two branches: 0.3 gives 0.15000 on each side.
    const std::string half = FormatFixed(dist[0] / 2, 5);
    return "(" + names[0] + ":" + half + "," + names[1] + ":" + half + ");";
}

// Holds references and a bare pointer to the entry point's arguments, so it is good only for the
// duration of that call.
struct Request {
    const std::string& nameList;
    const double* dist;
    std::int32_t n;
    std::int32_t initialTree;
    const std::string& userTree;
    std::int32_t userTreeLen;
    std::int32_t branchSwap;
    std::int32_t treeEval;
};

// Runs before anything is computed from the request; the test of n comes first because the pair
// count further down relies on n being at least 1.
void CheckRequest(const Request& r, const std::vector<std::string>& names)
{
    if (r.n < 1)
        throw Failure{"The number of OTUs must be at least 1."};
    if (static_cast<std::int32_t>(names.size()) != r.n)
        throw Failure{"The name list holds " + std::to_string(names.size()) + " names for " + std::to_string(r.n) +
                      " OTUs."};
    if (r.initialTree < 0 || r.initialTree > 2 || r.branchSwap < 0 || r.branchSwap > 1 || r.treeEval < 0 ||
        r.treeEval > 1)
        throw Failure{"Unknown option for the initial tree, branch swapping or tree evaluation."};
    if (r.initialTree == 0 && (r.userTreeLen <= 0 || r.userTree.empty()))
        throw Failure{"No user tree given."};
    // Widened before multiplying: 70,000 OTUs make a product of 4,899,930,000, beyond 32 bits. One
    // OTU gives 0 pairs, and the loop reads nothing.
    const std::size_t pairs = static_cast<std::size_t>(r.n) * (r.n - 1) / 2;
    for (std::size_t k = 0; k < pairs; ++k)
        if (!std::isfinite(r.dist[k]))
            throw Failure{"The distance matrix holds a value that is not a finite number."};
}

// The unrooted topology of a user tree in the names of the name list: taxa
// 0..n-1 by name, inner nodes numbered from n in the order of the text. A
// root of two subtrees, and any node of one child, is dissolved into the
// branch through it.
bool ReadUserTopology(const std::string& text, const std::vector<std::string>& names,
                      std::vector<std::vector<int>>& adjacent, std::string& error)
{
    // Works in two passes: the parsed tree first becomes an undirected graph with one vertex per
    // node, then vertices of two branches are removed and the remaining inner ones renumbered
    // without gaps.
    std::unique_ptr<MyNode> root;
    if (!ReadNHTree(text, root, false, error, ""))
        return false;
    const int n = static_cast<int>(names.size());
    std::unordered_map<std::string, int> taxon;
    for (int i = 0; i < n; ++i)
        taxon.emplace(names[i], i);
    std::vector<std::vector<int>> graph(n);
    std::vector<bool> seen(n, false);
    // An explicit stack of nodes with their parent's vertex number, -1 for the root, so a deep
    // tree does not use up the call stack.
    std::vector<std::pair<const MyNode*, int>> stack{{root.get(), -1}};
    while (!stack.empty()) {
        const auto [node, parentId] = stack.back();
        stack.pop_back();
        int id;
        if (node->Children.empty()) {
            const auto it = taxon.find(node->Caption);
            // Each tip must match a name not met before, since its number is also its row in the
            // distances.
            if (it == taxon.end() || seen[it->second]) {
                error = "The user tree holds \"" + node->Caption + "\" " +
                        (it == taxon.end() ? "which is not an OTU of the matrix." : "more than once.");
                return false;
            }
            id = it->second;
            seen[id] = true;
        } else {
            id = static_cast<int>(graph.size());
            graph.emplace_back();
        }
        if (parentId >= 0) {
            // Every branch is entered at both ends; the removal of two-branch vertices below
            // depends on that symmetry.
            graph[id].push_back(parentId);
            graph[parentId].push_back(id);
        }
        for (const auto& child : node->Children)
            stack.push_back({child.get(), id});
    }
    // A name listed twice also ends here: emplace keeps its first index, so the second is never
    // marked as seen.
    for (int i = 0; i < n; ++i)
        if (!seen[i]) {
            error = "The user tree lacks the OTU \"" + names[i] + "\".";
            return false;
        }
    std::vector<int> renumber(graph.size(), -1);
    int next = n;
    for (int v = n; v < static_cast<int>(graph.size()); ++v) {
        auto& nb = graph[v];
        // The two neighbours are linked to each other in place of v. For ((A,B),(C,D)) the root is
        // vertex 4 between 5 and 6; it is emptied, 5 and 6 become neighbours and are renumbered 4
        // and 5, so next ends at 6, which is 2n - 2.
        if (nb.size() == 2) {
            const int a = nb[0], b = nb[1];
            std::replace(graph[a].begin(), graph[a].end(), v, b);
            std::replace(graph[b].begin(), graph[b].end(), v, a);
            nb.clear();
        } else if (nb.size() == 3) {
            renumber[v] = next++;
        } else if (!nb.empty()) {
            error = "The user tree is not binary: a node joins " + std::to_string(nb.size()) + " branches.";
            return false;
        }
    }
    adjacent.assign(static_cast<std::size_t>(next), {});
    for (int v = 0; v < static_cast<int>(graph.size()); ++v) {
        if (graph[v].empty())
            continue;
        // Taxa keep their numbers. Nothing points at an emptied vertex any more, so its -1 is not
        // copied into the result.
        const int at = v < n ? v : renumber[v];
        for (int w : graph[v])
            adjacent[at].push_back(w < n ? w : renumber[w]);
    }
    return true;
}

// Builds (or, with nodeDist, evaluates) the tree; throws Failure.
std::string Build(const Request& r, double& treeLen, double* nodeDist)
{
    const std::vector<std::string> names = SplitNames(r.nameList);
    CheckRequest(r, names);
    const int n = r.n;
    if (nodeDist && n < 2)
        throw Failure{"A tree of one OTU has no branch to evaluate."};
    if (n <= 2) {
        treeLen = n == 2 ? r.dist[0] : 0.0;
        if (nodeDist) {
            // Nodes 0 and 1 joined by one branch; elements 0 and 1 carry the counts.
            nodeDist[0] = 0.0;
            nodeDist[1] = treeLen;
            nodeDist[2] = treeLen;
            nodeDist[3] = 0.0;
        }
        return SmallTree(names, r.dist);
    }
    // The evaluation criterion governs swapping and the length fit; the insertion below takes its
    // criterion from initialTree, and the two may differ.
    const MECriterion crit = r.treeEval == 1 ? MECriterion::Balanced : MECriterion::OLS;
    MinEvoTree tree(r.dist, n);
    if (r.initialTree == 0) {
        std::vector<std::vector<int>> adjacent;
        std::string error;
        // Just the first userTreeLen characters count as the tree; whatever follows them in the
        // buffer is ignored.
        if (!ReadUserTopology(r.userTree.substr(0, static_cast<std::size_t>(r.userTreeLen)), names, adjacent, error))
            throw Failure{error};
        if (!tree.setTopology(adjacent))
            throw Failure{"The user tree is not a binary tree of the OTUs."};
    } else {
        tree.buildByInsertion(r.initialTree == 1 ? MECriterion::OLS : MECriterion::Balanced);
    }
    if (r.branchSwap == 1)
        tree.swapNNI(crit);
    // Fitted after the swaps, so that the length, the node distances and the Newick text all
    // describe the final topology.
    tree.fitLengths(crit);
    treeLen = tree.length();
    if (nodeDist) {
        tree.writeNodeDistances(nodeDist);
        // Must follow writeNodeDistances, because the counts take over elements 0 and 1 of the
        // matrix. For 5 OTUs element 0 becomes 6.
        nodeDist[0] = 2.0 * n - 4.0;
        nodeDist[1] = treeLen;
    }
    return tree.newick(names);
}

// outTree and treeLen are written only on success, but nodeDist is filled directly by Build and
// may already be changed when 0 is returned because the text does not fit.
std::int32_t Run(const Request& r, std::string& msg, std::string& outTree, double& treeLen, double* nodeDist)
{
    try {
        double length = 0.0;
        std::string text = Build(r, length, nodeDist);
        // The closing NUL is part of the text, so the size test below counts it too.
        text += '\0';
        if (text.size() > outTree.size())
            throw Failure{"The tree text does not fit into the tree buffer."};
        outTree.replace(0, text.size(), text);
        treeLen = length;
        return 1;
    } catch (const Failure& f) {
        WriteInto(msg, f.text);
    } catch (const std::bad_alloc&) {
        WriteInto(msg, "Not enough memory for a tree of " + std::to_string(r.n) + " OTUs.");
    } catch (const std::exception& e) {
        // A cancellation is passed on to the caller instead of being reported as a failed tree.
        if (IsCancel(e)) throw;
        WriteInto(msg, e.what());
    }
    return 0;
}

}  // namespace

std::int32_t fastmeMainDll(const std::string& SpaceDelimitedSpName, const double* DistMatCol, std::int32_t lNumOTU,
                           std::int32_t lInitialTree, const std::string& sUserTree, std::int32_t lUserTreeLen,
                           std::int32_t lBranchSwap, std::int32_t lTreeEval, std::string& sMsg,
                           std::string& sOutTree, double& dTreeLen)
{
    const Request r{SpaceDelimitedSpName, DistMatCol, lNumOTU,     lInitialTree,
                    sUserTree,            lUserTreeLen, lBranchSwap, lTreeEval};
    return Run(r, sMsg, sOutTree, dTreeLen, nullptr);
}

std::int32_t fastmeMainDllEval(const std::string& SpaceDelimitedSpName, const double* DistMatCol,
                               std::int32_t lNumOTU, std::int32_t lInitialTree, const std::string& sUserTree,
                               std::int32_t lUserTreeLen, std::int32_t lBranchSwap, std::int32_t lTreeEval,
                               std::string& sMsg, std::string& sOutTree, double* NodeDist, double& dTreeLen)
{
    const Request r{SpaceDelimitedSpName, DistMatCol, lNumOTU,     lInitialTree,
                    sUserTree,            lUserTreeLen, lBranchSwap, lTreeEval};
    // Refused before Run, so that the lengths are fitted to the given topology and not to one
    // built or rearranged here; the tree buffer, NodeDist and dTreeLen stay untouched.
    if (lInitialTree != 0 || lBranchSwap != 0) {
        WriteInto(sMsg, "Evaluation takes the user tree as it is: initial tree 0, no branch swapping.");
        return 0;
    }
    return Run(r, sMsg, sOutTree, dTreeLen, NodeDist);
}

}  // namespace korvi::tree
