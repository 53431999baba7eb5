#pragma once
// The matrices the distance-tree benchmarks time a whole process on.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "WholeProcess.h"

namespace korvi::bench {

// A random tree's path lengths between its n leaves, each times exp(N(0,
// 0.1)), written as the packed matrix file the whole processes read: n, then the
// distances (1,0), (2,0), (2,1), (3,0), ... as doubles.
inline int WriteNoisyAdditiveMatrix(int n, const std::string& file)
{
    std::mt19937_64 rng(5000 + n);
    std::uniform_real_distribution<double> branch(0.01, 0.1);
    std::normal_distribution<double> noise(0.0, 0.1);
    // Leaves 0..n-1 joined two at a time at random; node k > n-1 is the k-th join.
    std::vector<std::vector<std::pair<int, double>>> adjacent(static_cast<std::size_t>(2 * n - 1));
    std::vector<int> open(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        open[i] = i;
    for (int next = n; open.size() > 1; ++next) {
        for (int side = 0; side < 2; ++side) {
            std::swap(open[rng() % open.size()], open.back());
            const double length = branch(rng);
            adjacent[next].push_back({open.back(), length});
            adjacent[open.back()].push_back({next, length});
            open.pop_back();
        }
        open.push_back(next);
    }
    std::vector<double> packed(static_cast<std::size_t>(n) * (n - 1) / 2), from(adjacent.size());
    std::vector<int> stack;
    for (int i = 1; i < n; ++i) {
        std::fill(from.begin(), from.end(), -1.0);
        from[i] = 0;
        stack.assign(1, i);
        while (!stack.empty()) {
            const int v = stack.back();
            stack.pop_back();
            for (const auto& [w, length] : adjacent[v])
                if (from[w] < 0) {
                    from[w] = from[v] + length;
                    stack.push_back(w);
                }
        }
        for (int j = 0; j < i; ++j)
            packed[static_cast<std::size_t>(i) * (i - 1) / 2 + j] = from[j] * std::exp(noise(rng));
    }
    std::ofstream out(file, std::ios::binary);
    const double count = n;
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size() * sizeof(double)));
    return out ? 0 : 1;
}

// The packed distances of a file WriteNoisyAdditiveMatrix wrote; empty when
// it cannot be read.
inline std::vector<double> ReadPackedMatrix(const std::string& file, int& n) {
    std::ifstream in(file, std::ios::binary);
    double count = 0;
    in.read(reinterpret_cast<char*>(&count), sizeof count);
    n = static_cast<int>(count);
    if (!in || n < 3) return {};
    std::vector<double> packed(static_cast<std::size_t>(n) * (n - 1) / 2);
    in.read(reinterpret_cast<char*>(packed.data()), static_cast<std::streamsize>(packed.size() * sizeof(double)));
    if (!in) return {};
    return packed;
}

// The matrix of n taxa written in `folder` by a fresh process of this
// program ("--matrix N FILE", which calls WriteNoisyAdditiveMatrix), so that
// this one's peak memory stays that of a fresh process; its file name.
inline std::string MatrixWrittenByFreshProcess(int n, const std::string& folder) {
    const std::string matrix = "m" + std::to_string(n) + ".bin";
    if (!CostOfProcess({SelfPath(), "--matrix", std::to_string(n), matrix}, folder)) {
        std::fprintf(stderr, "the matrix of %d taxa was not written\n", n);
        std::exit(EXIT_FAILURE);
    }
    return matrix;
}

// R lines that read such a file, named by the script's first argument, into
// the square matrix m.
inline constexpr const char* kReadPackedMatrixInR = R"R(
con <- file(commandArgs(TRUE)[1], "rb")
n <- readBin(con, "double", 1)
v <- readBin(con, "double", n * (n - 1) / 2)
close(con)
m <- matrix(0, n, n)
m[upper.tri(m)] <- v
m <- m + t(m)
)R";

}  // namespace korvi::bench
