#pragma once
// Random trees and the distance matrices they generate, for the tests of the
// minimum-evolution tree builder.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::tree::testing {

// An unrooted binary tree on n taxa: nodes 0..n-1 are the taxa, n..2n-3 the
// inner nodes; adjacent[v] lists v's neighbours, length[v][i] the length of
// the branch to adjacent[v][i].
struct TestTree {
    int n = 0;
    std::vector<std::vector<int>> adjacent;
    std::vector<std::vector<double>> length;
};

// Each taxon from the fourth on joins a uniformly chosen branch; branch
// lengths are uniform in [minLength, maxLength].
inline TestTree RandomTree(int n, std::mt19937_64& rng, double minLength = 0.05, double maxLength = 1.0)
{
    TestTree t;
    t.n = n;
    t.adjacent.assign(2 * n - 2, {});
    t.length.assign(2 * n - 2, {});
    std::uniform_real_distribution<double> len(minLength, maxLength);
    auto join = [&](int a, int b, double l) {
        t.adjacent[a].push_back(b);
        t.length[a].push_back(l);
        t.adjacent[b].push_back(a);
        t.length[b].push_back(l);
    };
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < 3; ++i) {
        join(i, n, len(rng));
        edges.push_back({i, n});
    }
    for (int k = 3; k < n; ++k) {
        const int inner = n + k - 2;
        const std::size_t pick = std::uniform_int_distribution<std::size_t>(0, edges.size() - 1)(rng);
        const auto [a, b] = edges[pick];
        // Split branch a-b at the new inner node.
        for (int side : {a, b}) {
            const int other = side == a ? b : a;
            auto& adj = t.adjacent[side];
            for (std::size_t i = 0; i < adj.size(); ++i)
                if (adj[i] == other) {
                    adj[i] = inner;
                    t.length[side][i] = len(rng);
                    t.adjacent[inner].push_back(side);
                    t.length[inner].push_back(t.length[side][i]);
                }
        }
        join(k, inner, len(rng));
        edges[pick] = {a, inner};
        edges.push_back({inner, b});
        edges.push_back({k, inner});
    }
    return t;
}

// Path lengths between all taxa, n x n row-major.
inline std::vector<double> PathLengths(const TestTree& t)
{
    std::vector<double> out(static_cast<std::size_t>(t.n) * t.n);
    for (int i = 0; i < t.n; ++i) {
        std::vector<double> d(t.adjacent.size(), -1.0);
        std::vector<int> stack{i};
        d[i] = 0.0;
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            for (std::size_t j = 0; j < t.adjacent[v].size(); ++j) {
                const int w = t.adjacent[v][j];
                if (d[w] < 0.0) {
                    d[w] = d[v] + t.length[v][j];
                    stack.push_back(w);
                }
            }
        }
        for (int j = 0; j < t.n; ++j)
            out[static_cast<std::size_t>(i) * t.n + j] = d[j];
    }
    return out;
}

// The lower triangle (1,0), (2,0), (2,1), ... of an n x n matrix.
inline std::vector<double> Packed(const std::vector<double>& full, int n)
{
    std::vector<double> out;
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j)
            out.push_back(full[static_cast<std::size_t>(i) * n + j]);
    return out;
}

// Every distance times (1 + noise * e), e uniform in [-1, 1].
inline std::vector<double> WithNoise(std::vector<double> packed, double noise, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> e(-1.0, 1.0);
    for (double& x : packed)
        x *= 1.0 + noise * e(rng);
    return packed;
}

// Distances drawn uniformly from [0.1, 1]: no tree fits them.
inline std::vector<double> RandomMatrix(int n, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> u(0.1, 1.0);
    std::vector<double> out(static_cast<std::size_t>(n) * (n - 1) / 2);
    for (double& x : out)
        x = u(rng);
    return out;
}

// The placeholder name list the library reads: "xzxz0 xzxz1 ...".
inline std::string NameList(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? " xzxz" : "xzxz") + std::to_string(i);
    return s;
}

// Newick text of the topology, in the names xzxz0, xzxz1, ..., hung from
// node `top` (an inner node gives a three-way root, a taxon's neighbour
// with that taxon's branch cut gives a rooted tree).
inline std::string TopologyText(const TestTree& t, int top, const std::string& prefix = "xzxz")
{
    auto root = std::make_unique<MyNode>();
    std::vector<std::pair<MyNode*, std::pair<int, int>>> stack{{root.get(), {top, -1}}};
    while (!stack.empty()) {
        const auto [node, at] = stack.back();
        stack.pop_back();
        const auto [v, from] = at;
        if (v < t.n) {
            node->Tip = true;
            node->Caption = prefix + std::to_string(v);
            continue;
        }
        for (int w : t.adjacent[v])
            if (w != from)
                stack.push_back({&node->AppendChild(std::make_unique<MyNode>()), {w, v}});
    }
    std::string text;
    TreeToNHTopology(*root, text);
    return text + ";";
}

// Closes a node-distance matrix (d x d, column-major pairs) under shortest
// paths, as the callers of the evaluation do.
inline void CloseUnderShortestPaths(std::vector<double>& m, int d)
{
    for (int k = 0; k < d; ++k)
        for (int i = 0; i < d; ++i)
            for (int j = 0; j < d; ++j) {
                const double via = m[i + static_cast<std::size_t>(k) * d] + m[k + static_cast<std::size_t>(j) * d];
                if (via < m[i + static_cast<std::size_t>(j) * d])
                    m[i + static_cast<std::size_t>(j) * d] = via;
            }
}

}  // namespace korvi::tree::testing
