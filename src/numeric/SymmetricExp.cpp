#include "numeric/SymmetricExp.h"

#include <lapacke.h>

#include <cmath>
#include <cstddef>

#include "numeric/Lanes.h"

namespace korvi::numeric {

namespace {

// Scratch space kept between the calls of one thread: callers decompose
// thousands of matrices of one size.
struct TridiagonalWork {
    std::vector<double> reflectors, tau, diagonal, offDiagonal, z, work, u;
    std::vector<lapack_int> iwork;
};

// Reduces a to T = H(m-3) ... H(0) a H(0) ... H(m-3), H(k) = I - tau(k) v(k) v(k)'
// with v(k) zero up to position k; row k of `reflectors` holds v(k).
[[gnu::target_clones("avx2", "default")]] void Tridiagonalise(int m, double* a, TridiagonalWork& w) {
    const auto at = [&](int i) { return a + static_cast<std::size_t>(i) * m; };
    w.reflectors.assign(static_cast<std::size_t>(m) * m, 0.0);
    w.tau.assign(m, 0.0);
    w.diagonal.resize(m);
    w.offDiagonal.assign(m, 0.0);
    w.u.resize(m);
    double* p = w.u.data();
    for (int k = 0; k < m; ++k) {
        w.diagonal[k] = at(k)[k];
        if (k + 1 == m) break;
        const int lo = k + 1, len = m - lo;
        // Row k beyond the diagonal is column k below it.
        const double* x = at(k) + lo;
        const double tail = Dot(x + 1, x + 1, len - 1);
        if (tail == 0) {
            w.offDiagonal[k] = x[0];
            continue;
        }
        const double alpha = -std::copysign(std::sqrt(x[0] * x[0] + tail), x[0]);
        double* v = w.reflectors.data() + static_cast<std::size_t>(k) * m;
        for (int i = 0; i < len; ++i) v[lo + i] = x[i];
        v[lo] -= alpha;
        const double tau = 2 / (tail + v[lo] * v[lo]);
        w.tau[k] = tau;
        w.offDiagonal[k] = alpha;
        // The trailing block B becomes H B H = B - v q' - q v' with
        // p = tau B v and q = p - (tau/2)(v'p) v.
        for (int i = lo; i < m; ++i) p[i] = tau * Dot(at(i) + lo, v + lo, len);
        const double half = tau / 2 * Dot(v + lo, p + lo, len);
        for (int i = lo; i < m; ++i) p[i] -= half * v[i];
        for (int i = lo; i < m; ++i) SubtractRankTwo(at(i) + lo, v[i], p + lo, p[i], v + lo, len);
    }
}

// y = H(0) ... H(m-3) y: the vectors of T become those of a.
[[gnu::target_clones("avx2", "default")]] void ApplyReflections(int m, TridiagonalWork& w, double* y) {
    const auto row = [m](double* base, int i) { return base + static_cast<std::size_t>(i) * m; };
    double* u = w.u.data();
    for (int k = m - 1; k >= 0; --k) {
        if (w.tau[k] == 0) continue;
        const double* v = row(w.reflectors.data(), k);
        for (int c = 0; c < m; ++c) u[c] = 0;
        for (int i = k + 1; i < m; ++i) AddScaled(u, v[i], row(y, i), m);
        for (int i = k + 1; i < m; ++i) AddScaled(row(y, i), -w.tau[k] * v[i], u, m);
    }
}

}  // namespace

bool SymmetricExpFactor(int m, double* a, std::vector<double>& y) {
    thread_local TridiagonalWork w;
    y.resize(static_cast<std::size_t>(m) * m);
    if (m == 0) return true;
    Tridiagonalise(m, a, w);
    // LAPACK's documented workspace of the tridiagonal divide and conquer
    // with the vectors of T alone.
    w.z.resize(static_cast<std::size_t>(m) * m);
    w.work.resize(1 + 4 * static_cast<std::size_t>(m) + static_cast<std::size_t>(m) * m);
    w.iwork.resize(3 + 5 * static_cast<std::size_t>(m));
    if (LAPACKE_dstedc_work(LAPACK_COL_MAJOR, 'I', m, w.diagonal.data(), w.offDiagonal.data(), w.z.data(), m,
                            w.work.data(), static_cast<lapack_int>(w.work.size()), w.iwork.data(),
                            static_cast<lapack_int>(w.iwork.size())) != 0)
        return false;
    // Eigenvector k of T is the run z[k m ...]; scaled, it becomes column k of y.
    const auto index = [m](int row, int col) { return static_cast<std::size_t>(row) * m + col; };
    for (int k = 0; k < m; ++k) {
        const double scale = std::exp(w.diagonal[k] / 2);
        for (int i = 0; i < m; ++i) y[index(i, k)] = w.z[index(k, i)] * scale;
    }
    ApplyReflections(m, w, y.data());
    return true;
}

}  // namespace korvi::numeric
