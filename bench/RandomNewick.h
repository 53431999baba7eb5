#pragma once
// A random binary tree of the given number of tips as Newick text, with
// lengths: the input of the Newick benchmarks.

#include <random>
#include <string>
#include <utility>
#include <vector>

inline std::string RandomNewickText(int tips) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> length(0.0, 1.0);
    std::vector<std::string> parts;
    for (int i = 0; i < tips; ++i) parts.push_back("taxon_" + std::to_string(i) + ":" + std::to_string(length(rng)));
    while (parts.size() > 1) {
        const std::size_t a = rng() % parts.size();
        std::swap(parts[a], parts.back());
        std::string first = std::move(parts.back());
        parts.pop_back();
        const std::size_t b = rng() % parts.size();
        parts[b] = "(" + first + "," + parts[b] + "):" + std::to_string(length(rng));
    }
    const std::string& all = parts.front();
    return all.substr(0, all.rfind(')') + 1) + ";";
}
