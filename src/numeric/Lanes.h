#pragma once
// Loops over doubles four at a time: the compilers turn arithmetic on
// DoubleLanes into vector instructions (two SSE2 or one AVX2 instruction
// each), where plain loops with a running sum stay scalar. The order of the
// additions is fixed by the code, so every instruction set gives the same
// bits. Callers that want AVX2 mark their hot functions with
// [[gnu::target_clones("avx2", "default")]]; these helpers inline into both.

#include <cstring>

namespace korvi::numeric {

using DoubleLanes = double __attribute__((vector_size(32)));

inline void LoadLanes(DoubleLanes& v, const double* p) { std::memcpy(&v, p, sizeof v); }
inline void StoreLanes(double* p, const DoubleLanes& v) { std::memcpy(p, &v, sizeof v); }
inline double SumLanes(const DoubleLanes& v) { return (v[0] + v[2]) + (v[1] + v[3]); }

// The sum of a[k] b[k] over k < n.
inline double Dot(const double* a, const double* b, int n) {
    DoubleLanes low{}, high{}, x, y;
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        LoadLanes(x, a + k), LoadLanes(y, b + k);
        low += x * y;
        LoadLanes(x, a + k + 4), LoadLanes(y, b + k + 4);
        high += x * y;
    }
    if (k + 4 <= n) {
        LoadLanes(x, a + k), LoadLanes(y, b + k);
        low += x * y;
        k += 4;
    }
    double sum = SumLanes(low + high);
    for (; k < n; ++k) sum += a[k] * b[k];
    return sum;
}

// y[k] += f x[k] for k < n.
inline void AddScaled(double* y, double f, const double* x, int n) {
    const DoubleLanes factor{f, f, f, f};
    DoubleLanes vx, vy;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        LoadLanes(vx, x + k), LoadLanes(vy, y + k);
        StoreLanes(y + k, vy + factor * vx);
    }
    for (; k < n; ++k) y[k] += f * x[k];
}

// y[k] -= f x[k] + g z[k] for k < n.
inline void SubtractRankTwo(double* y, double f, const double* x, double g, const double* z, int n) {
    const DoubleLanes lf{f, f, f, f}, lg{g, g, g, g};
    DoubleLanes vx, vy, vz;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        LoadLanes(vx, x + k), LoadLanes(vy, y + k), LoadLanes(vz, z + k);
        StoreLanes(y + k, vy - (lf * vx + lg * vz));
    }
    for (; k < n; ++k) y[k] -= f * x[k] + g * z[k];
}

}  // namespace korvi::numeric
