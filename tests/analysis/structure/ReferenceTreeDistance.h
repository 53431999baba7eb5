/*
 * Parses dot-bracket text into ordered trees of bases and pairs, then finds the least cost of
 * turning one forest into another by deletions and insertions. ReferenceDistance recurses on the
 * rightmost trees and keeps results in the caller's memo, keyed by the text Key rebuilds from both
 * forests.
 */
#pragma once
// The tree edit distance of two dot-bracket structures by the plain
// recursion on the rightmost trees: the reference that the structure
// distances are checked against.

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace korvi::analysis::structure::testing {

struct Node {
    bool pair;
    std::vector<Node> children;
};
using Forest = std::vector<Node>;

// Stops on a ')' without consuming it; the caller that opened the pair steps over it.
inline Forest ParseForest(const std::string& s, std::size_t& k) {
    Forest f;
    while (k < s.size() && s[k] != ')') {
        if (s[k] == '.') {
            f.push_back({false, {}});
            ++k;
        } else {
            ++k;
            Forest inner = ParseForest(s, k);
            ++k;
            f.push_back({true, inner});
        }
    }
    return f;
}

// A pair weighs 2 and a base 1, the same costs as single deletions below.
inline int Size(const Forest& f) {
    int n = 0;
    for (const Node& x : f) n += (x.pair ? 2 : 1) + Size(x.children);
    return n;
}

inline std::string Key(const Forest& f) {
    std::string k;
    for (const Node& x : f) k += x.pair ? "(" + Key(x.children) + ")" : ".";
    return k;
}

inline int ReferenceDistance(const Forest& a, const Forest& b, std::map<std::string, int>& memo) {
    if (a.empty()) return Size(b);
    if (b.empty()) return Size(a);
    const std::string key = Key(a) + "|" + Key(b);
    if (auto it = memo.find(key); it != memo.end()) return it->second;
    const Node &x = a.back(), &y = b.back();
    Forest aOpen(a.begin(), a.end() - 1), bOpen(b.begin(), b.end() - 1);
    // Copied before the children go in: the rests lack the whole last tree, the opened forests
    // keep its children.
    Forest aRest = aOpen, bRest = bOpen;
    aOpen.insert(aOpen.end(), x.children.begin(), x.children.end());
    bOpen.insert(bOpen.end(), y.children.begin(), y.children.end());
    int best = std::min(ReferenceDistance(aOpen, b, memo) + (x.pair ? 2 : 1),
                        ReferenceDistance(a, bOpen, memo) + (y.pair ? 2 : 1));
    // Unlike nodes never match: "(.)" against "." costs 2, the pair deleted and the bases matched.
    if (x.pair == y.pair)
        best = std::min(best, ReferenceDistance(aRest, bRest, memo) + ReferenceDistance(x.children, y.children, memo));
    memo[key] = best;
    return best;
}

}  // namespace korvi::analysis::structure::testing
