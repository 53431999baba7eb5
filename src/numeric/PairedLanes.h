#pragma once
// Loops over doubles two at a time: the compilers turn arithmetic on
// DoublePair into vector instructions, where plain loops with a running sum
// stay scalar (the order of additions is kept).

#include <cstring>

namespace korvi::numeric {

using DoublePair = double __attribute__((vector_size(16)));

inline DoublePair LoadPair(const double* p) {
    DoublePair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void StorePair(double* p, DoublePair v) { std::memcpy(p, &v, sizeof v); }

// The sum of a[k] b[k] over k < n.
inline double Dot(const double* a, const double* b, int n) {
    DoublePair even{0, 0}, odd{0, 0};
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        even += LoadPair(a + k) * LoadPair(b + k);
        odd += LoadPair(a + k + 2) * LoadPair(b + k + 2);
    }
    double sum = (even[0] + odd[0]) + (even[1] + odd[1]);
    for (; k < n; ++k) sum += a[k] * b[k];
    return sum;
}

// y[k] += f x[k] for k < n.
inline void AddScaled(double* y, double f, const double* x, int n) {
    const DoublePair factor{f, f};
    int k = 0;
    for (; k + 2 <= n; k += 2) StorePair(y + k, LoadPair(y + k) + factor * LoadPair(x + k));
    for (; k < n; ++k) y[k] += f * x[k];
}

}  // namespace korvi::numeric
