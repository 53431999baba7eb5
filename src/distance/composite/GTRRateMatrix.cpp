#include "distance/composite/GTRRateMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "distance/mGenDist.h"
#include "distance/composite/PairWork.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/Random.h"
#include "numeric/Graphics.h"
#include "numeric/KoNumRec.h"
#include "numeric/LapackEigen.h"
#include "numeric/MatExpLog.h"

namespace korvi::distance::composite {

namespace {

constexpr int kAmoebaCap = 500;
constexpr std::size_t kGTRChunk = 64;

numeric::Matrix ToMatrix(const Mat4& a) {
    numeric::Matrix m(4, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m(i, j) = a[i][j];
    return m;
}

Mat4 FromMatrix(const numeric::Matrix& m) {
    Mat4 a{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) a[i][j] = m(i, j);
    return a;
}

Mat4 Multiply(const Mat4& a, const Mat4& b) {
    Mat4 c{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j) c[i][j] += a[i][k] * b[k][j];
    return c;
}

bool Invert(const Mat4& a, Mat4& inverse) {
    numeric::Matrix m = ToMatrix(a);
    if (!numeric::drinv(m, 4)) return false;
    inverse = FromMatrix(m);
    for (const auto& row : inverse)
        for (const double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}

double MeanRate(const std::array<double, 4>& p, const GTRRates& r) {
    const Mat4 Q = GTRRateMatrix(p, r);
    double rate = 0.0;
    for (int i = 0; i < 4; ++i) rate -= p[i] * Q[i][i];
    return rate;
}

// Rates at or below 0 are evaluated as a small positive rate.
void KeepPositive(GTRRates& r) {
    for (double& v : r)
        if (v <= 0.0) v = 0.00001;
}

AmoebaOutcome AmoebaCore(std::vector<GTRRates>& v, std::vector<double>& y, GTRRates& r, double ftol, int cap,
                         const std::function<double(const GTRRates&)>& f, double alpha, double beta, double gamma) {
    constexpr int n = 5, m = n + 1;
    AmoebaOutcome out;
    for (;;) {
        int ihi = y[0] > y[1] ? 0 : 1, inhi = y[0] > y[1] ? 1 : 0, ilo = 0;
        for (int k = 0; k < m; ++k) {
            if (y[k] < y[ilo]) ilo = k;
            if (y[k] > y[ihi]) {
                inhi = ihi;
                ihi = k;
            } else if (y[k] > y[inhi] && k != ihi) {
                inhi = k;
            }
        }
        const double scale = std::fabs(y[ihi]) + std::fabs(y[ilo]);
        const double rtol = scale > 0.0 ? 2.0 * std::fabs(y[ihi] - y[ilo]) / scale : 0.0;
        out.best = y[ilo];
        if (rtol < ftol) {
            out.converged = true;
            for (int j = 0; j < n; ++j) {
                r[j] = 0.0;
                for (int k = 0; k < m; ++k) r[j] += v[k][j];
                r[j] /= m;
            }
            return out;
        }
        if (out.cycles >= cap) {
            r = v[ilo];
            return out;
        }
        ++out.cycles;
        GTRRates c{};
        for (int k = 0; k < m; ++k)
            if (k != ihi)
                for (int j = 0; j < n; ++j) c[j] += v[k][j] / n;
        const auto along = [&](double a, const GTRRates& from, const GTRRates& to) {
            GTRRates x{};
            for (int j = 0; j < n; ++j) x[j] = (1.0 - a) * from[j] + a * to[j];
            KeepPositive(x);
            return x;
        };
        const GTRRates xr = along(-alpha, c, v[ihi]);
        const double yr = f(xr);
        if (yr <= y[ilo]) {
            const GTRRates xe = along(gamma, c, xr);
            const double ye = f(xe);
            if (ye < y[ilo])
                v[ihi] = xe, y[ihi] = ye;
            else
                v[ihi] = xr, y[ihi] = yr;
        } else if (yr < y[inhi]) {
            v[ihi] = xr, y[ihi] = yr;
        } else {
            if (yr < y[ihi]) v[ihi] = xr, y[ihi] = yr;
            const GTRRates xc = along(beta, c, v[ihi]);
            const double yc = f(xc);
            if (yc < y[ihi]) {
                v[ihi] = xc, y[ihi] = yc;
            } else {
                for (int k = 0; k < m; ++k) {
                    if (k == ilo) continue;
                    v[k] = along(0.5, v[k], v[ilo]);
                    y[k] = f(v[k]);
                }
            }
        }
    }
}

}  // namespace

Mat4 GTRRateMatrix(const std::array<double, 4>& p, const GTRRates& r) {
    const double rate[4][4] = {{0, r[0], r[1], r[2]}, {r[0], 0, r[3], r[4]}, {r[1], r[3], 0, 1}, {r[2], r[4], 1, 0}};
    Mat4 Q{};
    for (int i = 0; i < 4; ++i) {
        double row = 0.0;
        for (int j = 0; j < 4; ++j) {
            if (i == j) continue;
            Q[i][j] = p[j] * rate[i][j];
            row += Q[i][j];
        }
        Q[i][i] = -row;
    }
    return Q;
}

bool EigenRateMatrix(const Mat4& Q, RateEigen& out) {
    numeric::Matrix M = ToMatrix(Q), V(4, 4);
    std::string message;
    if (!numeric::sgeevGetEigenValEigenVec(false, 4, M, 4, V, 4, message)) return false;
    Mat4 Vd = FromMatrix(V), Vinv{};
    if (!Invert(Vd, Vinv)) return false;
    double scale = 0.0;
    for (const auto& row : Q)
        for (const double q : row) scale = std::max(scale, std::fabs(q));
    if (scale == 0.0) return false;
    Mat4 Qt{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) Qt[i][j] = Q[j][i];
    // One refinement step in double precision: in the basis of the single
    // precision vectors Q' is diagonal up to their error, which a first-order
    // correction removes between eigenvalues that are apart.
    const Mat4 A = Multiply(Multiply(Vinv, Qt), Vd);
    Mat4 X{};
    for (int i = 0; i < 4; ++i) {
        X[i][i] = 1.0;
        for (int j = 0; j < 4; ++j) {
            if (i == j) continue;
            if (std::fabs(A[i][j]) > 1e-3 * scale) return false;
            const double gap = A[j][j] - A[i][i];
            if (std::fabs(gap) > 1e-6 * scale) X[i][j] = A[i][j] / gap;
        }
    }
    out.V = Multiply(Vd, X);
    if (!Invert(out.V, out.Vinv)) return false;
    for (int i = 0; i < 4; ++i) out.lambda[i] = A[i][i];
    // The decomposition must give Q' back.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double back = 0.0;
            for (int k = 0; k < 4; ++k) back += out.V[i][k] * out.lambda[k] * out.Vinv[k][j];
            if (!(std::fabs(back - Qt[i][j]) <= 1e-5 * scale)) return false;
        }
    return true;
}

// The decomposition of a symmetric matrix by Jacobi rotations in double
// precision, which never meets complex eigenvalues.
bool SymmetricEigen(const Mat4& S, RateEigen& out) {
    numeric::Matrix A = ToMatrix(S), U(4, 4);
    numeric::JacobiEigen(A, 4, U, 1e-15);
    out.V = FromMatrix(U);
    for (int k = 0; k < 4; ++k) out.lambda[k] = A(k, k);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.Vinv[i][j] = out.V[j][i];
    return true;
}

bool GTRRateMatrixEigen(const std::array<double, 4>& p, const GTRRates& r, RateEigen& out) {
    // A reversible Q is D^-1/2 S D^1/2 with S symmetric (D the frequencies),
    // so S is decomposed and its vectors carried back: the transpose of Q is
    // (D^1/2 U) diag (U^-1 D^-1/2). Repeated eigenvalues, which single
    // precision may split into a complex pair, go to the rotations.
    for (const double f : p)
        if (!(f > 0.0)) return EigenRateMatrix(GTRRateMatrix(p, r), out);
    const Mat4 Q = GTRRateMatrix(p, r);
    std::array<double, 4> root{};
    for (int i = 0; i < 4; ++i) root[i] = std::sqrt(p[i]);
    Mat4 S{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) S[i][j] = i == j ? Q[i][i] : root[i] * root[j] * (Q[i][j] / p[j]);
    RateEigen s;
    if (!EigenRateMatrix(S, s) && !SymmetricEigen(S, s)) return false;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            out.V[i][k] = root[i] * s.V[i][k];
            out.Vinv[k][i] = s.Vinv[k][i] / root[i];
        }
    out.lambda = s.lambda;
    return true;
}

Mat4 TransitionMatrix(const RateEigen& e, double t) {
    std::array<double, 4> ex{};
    for (int k = 0; k < 4; ++k) ex[k] = std::exp(e.lambda[k] * t);
    Mat4 P{};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            const double a = e.V[i][k] * ex[k];
            for (int j = 0; j < 4; ++j) P[i][j] += a * e.Vinv[k][j];
        }
    return P;
}

double GTRPairSS(const Mat4& O, double t, const RateEigen& e) {
    const Mat4 P = TransitionMatrix(e, t);
    double ss = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) ss += (O[i][j] - P[i][j]) * (O[i][j] - P[i][j]);
    return ss;
}

double GTRAllPairsSS(const std::vector<Mat4>& O, const GTRRates& r, const std::vector<double>& t,
                     const std::vector<std::array<double, 4>>& freqs) {
    return SumChunks(O.size(), kGTRChunk, [&](std::size_t begin, std::size_t end) {
        double s = 0.0;
        for (std::size_t p = begin; p < end; ++p) {
            RateEigen e;
            if (!GTRRateMatrixEigen(freqs[p], r, e)) return std::numeric_limits<double>::infinity();
            s += GTRPairSS(O[p], t[p], e);
        }
        return s;
    });
}

LineSearchResult LSLineSearchPairGTR(double ax, double bx, double cx, const Mat4& O, const RateEigen& e, double tol,
                                     int itmax, double zeps) {
    return BrentLineSearch(
        ax, bx, cx, [&](double t) { return GTRPairSS(O, t, e); }, tol, itmax, zeps);
}

bool GTRRateMatrixFromCounts(const Mat4& F, Mat4& Qhat) {
    std::array<double, 4> s{};
    double total = 0.0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) s[i] += F[i][j];
        if (!(s[i] > 0.0)) return false;
        total += s[i];
    }
    numeric::Matrix M(4, 4), L(4, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) M(i, j) = F[j][i] / s[i];
    std::string message;
    if (!numeric::MatExpLog(M, 4, false, false, message, L, 1e-8)) return false;
    double tau = 0.0;
    for (int i = 0; i < 4; ++i) tau += s[i] / total * L(i, i);
    if (!(tau < 0.0)) return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) Qhat[i][j] = -L(i, j) / tau;
    return true;
}

GTRRates GTRRatesFromRateMatrix(const Mat4& Qhat, double pG, double pC, double pT) {
    return {Qhat[0][1] / pG, Qhat[0][2] / pC, Qhat[0][3] / pT, Qhat[2][1] / pG, Qhat[3][1] / pG};
}

AmoebaOutcome AmoebaGTRRates(GTRRates& r, double ftol, const std::function<double(const GTRRates&)>& f, double alpha,
                             double beta, double gamma, Random& random) {
    std::vector<GTRRates> v(6, r);
    for (int k = 1; k < 6; ++k)
        for (int j = 0; j < 5; ++j) v[k][j] = r[j] * (random.uniform() < 0.5 ? 0.5 : 1.5);
    std::vector<double> y(6);
    for (int k = 0; k < 6; ++k) y[k] = f(v[k]);
    return AmoebaCore(v, y, r, ftol, kAmoebaCap, f, alpha, beta, gamma);
}

namespace {

// The data of the pairs as the GTR fit uses them.
struct GTRPairs {
    std::vector<Mat4> O;
    std::vector<std::array<double, 4>> freq;
    std::vector<double> t;
    std::vector<char> differs;
    Mat4 pooled{};
};

GTRPairs PrepareGTRPairs(const std::vector<PairCount>& counts, const std::vector<PairProportions>& props) {
    GTRPairs d;
    const std::size_t n = counts.size();
    d.O.resize(n);
    d.freq.resize(n);
    d.t.assign(n, 0.0);
    d.differs.resize(n);
    for (std::size_t p = 0; p < n; ++p) {
        Mat4 N{};
        for (int a = 0; a < 4; ++a) {
            N[a][a] = counts[p].same[a];
            for (int b = 0; b < a; ++b) N[a][b] = N[b][a] = 0.5 * counts[p].Changed(a, b);
        }
        std::array<double, 4> column{};
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) {
                d.pooled[a][b] += N[a][b];
                d.freq[p][a] += N[a][b] / counts[p].L;
                column[b] += N[a][b];
            }
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) d.O[p][a][b] = column[b] > 0.0 ? N[a][b] / column[b] : (a == b ? 1.0 : 0.0);
        d.differs[p] = props[p].differs();
    }
    return d;
}

// Every differing pair's time at its optimum under r, from its time in t;
// +infinity when a decomposition fails.
double ProfileSS(const GTRPairs& d, const GTRRates& r, std::vector<double>& t) {
    return SumChunks(d.O.size(), kGTRChunk, [&](std::size_t begin, std::size_t end) {
        double s = 0.0;
        for (std::size_t p = begin; p < end; ++p) {
            if (!d.differs[p]) continue;
            RateEigen e;
            if (!GTRRateMatrixEigen(d.freq[p], r, e)) return std::numeric_limits<double>::infinity();
            const double x = t[p];
            const LineSearchResult res = LSLineSearchPairGTR(0.0, x, std::max(5.0 * x, 2.0), d.O[p], e, kSearchTol, 200, 1e-12);
            t[p] = res.xmin;
            s += res.value;
        }
        return s;
    });
}

// One cycle's pair searches on the bracket (t/2, t, reach t).
double SearchGTRPairs(GTRPairs& d, const GTRRates& r, double reach, std::string& why) {
    bool failed = false;
    const double ss = SumChunks(d.O.size(), kGTRChunk, [&](std::size_t begin, std::size_t end) {
        double s = 0.0;
        for (std::size_t p = begin; p < end; ++p) {
            RateEigen e;
            if (!GTRRateMatrixEigen(d.freq[p], r, e)) {
                failed = true;
                return 0.0;
            }
            const double x = d.t[p];
            const LineSearchResult res = LSLineSearchPairGTR(x / 2, x, reach * x, d.O[p], e, kSearchTol, 100, kSearchZeps);
            d.t[p] = res.xmin;
            s += res.value;
        }
        return s;
    });
    if (failed) why = "The GTR rate matrix of the current rates could not be decomposed; no distance was computed.";
    return failed ? -1.0 : ss;
}

// The simplex restarted around the best point until a restart gains nothing.
bool PolishGTR(GTRPairs& d, GTRRates& rates, double& best) {
    std::vector<double> t = d.t;
    const auto profile = [&](const GTRRates& r) {
        std::vector<double> trial = d.t;
        return ProfileSS(d, r, trial);
    };
    best = ProfileSS(d, rates, t);
    d.t = t;
    for (int round = 0; round < 12; ++round) {
        ThrowIfCancelled("LSCompositeDist");
        std::vector<GTRRates> v(6, rates);
        for (int k = 1; k < 6; ++k) v[k][k - 1] *= 1.1;
        std::vector<double> y(6);
        for (int k = 0; k < 6; ++k) y[k] = profile(v[k]);
        GTRRates centroid = rates;
        AmoebaCore(v, y, centroid, 1e-14, 4000, profile, 1.0, 0.5, 2.0);
        GTRRates next = v[std::min_element(y.begin(), y.end()) - y.begin()];
        double value = *std::min_element(y.begin(), y.end());
        const double atCentroid = profile(centroid);
        if (atCentroid < value) next = centroid, value = atCentroid;
        const double gain = best - value;
        if (value < best) {
            rates = next;
            best = ProfileSS(d, rates, d.t);
        }
        if (!(gain > 1e-13 * std::max(best, 1e-300))) return true;
    }
    return false;
}

}  // namespace

bool FitGTRComposite(const std::vector<PairCount>& counts, const std::function<std::string(std::size_t)>& pairName,
                     int lMaxIter, bool showProgress, GTRFitResult& result, std::string& why) {
    std::vector<PairProportions> props;
    Composition pi;
    if (!PairProportionsOf(counts, CompositeModel::GTR, pairName, props, pi, why)) return false;
    GTRPairs d = PrepareGTRPairs(counts, props);
    result = GTRFitResult{};
    result.rates = {2, 0.1, 0.1, 0.1, 0.1};
    result.dist.assign(counts.size(), 0.0);
    result.anyDifference = std::any_of(d.differs.begin(), d.differs.end(), [](char c) { return c != 0; });
    if (!result.anyDifference) return true;

    for (std::size_t p = 0; p < counts.size(); ++p) {
        if (!d.differs[p]) continue;
        const double P = props[p].p1 + props[p].p2, Q = props[p].q == 0.0 ? 1e-6 : props[p].q;
        d.t[p] = GetF84DistPQ(P, Q, pi.R, pi.Y, pi.AG, pi.CU, pi.RY, pi.R * pi.R, pi.Y * pi.Y, pi.RY * pi.RY);
    }
    bool singular = false;
    Mat4 Qhat{};
    if (numeric::MatDeterminant(ToMatrix(d.pooled), 4, singular) >= 0.0 && GTRRateMatrixFromCounts(d.pooled, Qhat)) {
        const double total = pi.A + pi.G + pi.C + pi.U;
        const GTRRates start = GTRRatesFromRateMatrix(Qhat, pi.G / total, pi.C / total, pi.U / total);
        if (std::all_of(start.begin(), start.end(), [](double r) { return r > 0.0 && std::isfinite(r); }))
            result.rates = start;
    }

    ProgressSink& bar = host().progress();
    if (showProgress) bar.setRange(0, 10);
    const auto allPairs = [&](const GTRRates& r) { return GTRAllPairsSS(d.O, r, d.t, d.freq); };
    for (;;) {
        if (showProgress) bar.setValue(result.iterations % 10);
        const double ss = SearchGTRPairs(d, result.rates, 5.0, why);
        if (ss < 0.0) return false;
        const AmoebaOutcome a = AmoebaGTRRates(result.rates, 0.001, allPairs, 1.0, 0.5, 2.0, Random::global());
        ++result.iterations;
        if (ss - a.best <= 1e-6 || result.iterations >= lMaxIter) break;
        ThrowIfCancelled("LSCompositeDist");
    }
    result.cycleCapReached = result.iterations >= lMaxIter;
    double best = 0.0;
    result.converged = PolishGTR(d, result.rates, best);
    result.ss = SearchGTRPairs(d, result.rates, 2.0, why);
    if (result.ss < 0.0) return false;
    for (std::size_t p = 0; p < counts.size(); ++p)
        if (d.differs[p]) result.dist[p] = d.t[p] * MeanRate(d.freq[p], result.rates);
    if (showProgress) bar.setValue(0);
    return true;
}

}  // namespace korvi::distance::composite
