#include "distance/composite/GTRRateMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "distance/mGenDist.h"
#include "distance/composite/LineSearches.h"
#include "distance/composite/PairWork.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "numeric/Graphics.h"
#include "numeric/KoNumRec.h"
#include "numeric/LapackEigen.h"
#include "numeric/MatExpLog.h"
#include "numeric/mNumRec.h"

namespace korvi::distance::composite {

namespace {

constexpr std::size_t kGTRChunk = 64;
// As in the F84 and TN93 fits: a pair's Newton steps in its time stop at a
// step below this share of it, the steps on the rates at a step below this
// share of them, and a time's end moves on no further than this.
constexpr double kTimeStep = 1e-9;
constexpr double kLastRateStep = 1e-10;
constexpr double kFarTime = 1e4;
constexpr int kTimeSteps = 100;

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

namespace {

// The decomposition of a symmetric matrix by cyclic Jacobi rotations in
// double precision, which never meets the complex pairs that a general
// routine may make of repeated eigenvalues: A ends diagonal, and the
// rotations gathered in U are its orthonormal eigenvectors.
void SymmetricEigen(Mat4 A, RateEigen& out) {
    Mat4 U{};
    for (int i = 0; i < 4; ++i) U[i][i] = 1.0;
    const auto rotateColumns = [](Mat4& M, int p, int q, double c, double s) {
        for (int k = 0; k < 4; ++k) {
            const double mp = M[k][p], mq = M[k][q];
            M[k][p] = c * mp - s * mq;
            M[k][q] = s * mp + c * mq;
        }
    };
    for (int sweep = 0; sweep < 50; ++sweep) {
        double off = 0.0, diagonal = 0.0;
        for (int i = 0; i < 4; ++i) {
            diagonal += A[i][i] * A[i][i];
            for (int j = i + 1; j < 4; ++j) off += A[i][j] * A[i][j];
        }
        if (!(off > 1e-34 * diagonal)) break;
        for (int p = 0; p < 3; ++p)
            for (int q = p + 1; q < 4; ++q) {
                if (A[p][q] == 0.0) continue;
                // The angle that clears A(p, q).
                const double theta = (A[q][q] - A[p][p]) / (2.0 * A[p][q]);
                const double t = std::fabs(theta) > 1e150
                                     ? 0.5 / theta
                                     : std::copysign(1.0, theta) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                rotateColumns(A, p, q, c, s);
                for (int k = 0; k < 4; ++k) {
                    const double ap = A[p][k], aq = A[q][k];
                    A[p][k] = c * ap - s * aq;
                    A[q][k] = s * ap + c * aq;
                }
                rotateColumns(U, p, q, c, s);
            }
    }
    for (int k = 0; k < 4; ++k) out.lambda[k] = A[k][k];
    out.V = U;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) out.Vinv[k][i] = U[i][k];
}

}  // namespace

bool GTRRateMatrixEigen(const std::array<double, 4>& p, const GTRRates& r, RateEigen& out) {
    // A reversible Q is D^-1/2 S D^1/2 with S symmetric (D the frequencies),
    // so S is decomposed and its vectors carried back: the transpose of Q is
    // (D^1/2 U) diag (U' D^-1/2).
    for (const double f : p)
        if (!(f > 0.0)) return EigenRateMatrix(GTRRateMatrix(p, r), out);
    const Mat4 Q = GTRRateMatrix(p, r);
    std::array<double, 4> root{};
    for (int i = 0; i < 4; ++i) root[i] = std::sqrt(p[i]);
    Mat4 S{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) S[i][j] = i == j ? Q[i][i] : root[i] * root[j] * (Q[i][j] / p[j]);
    RateEigen s;
    SymmetricEigen(S, s);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) {
            out.V[i][k] = root[i] * s.V[i][k];
            out.Vinv[k][i] = s.Vinv[k][i] / root[i];
        }
    out.lambda = s.lambda;
    return true;
}

std::array<Mat4, 3> TransitionMatrices(const RateEigen& e, double t) {
    std::array<Mat4, 3> P{};
    for (int k = 0; k < 4; ++k) {
        const double ex = std::exp(e.lambda[k] * t);
        const std::array<double, 3> scale{ex, e.lambda[k] * ex, e.lambda[k] * e.lambda[k] * ex};
        for (int i = 0; i < 4; ++i)
            for (int d = 0; d < 3; ++d) {
                const double a = e.V[i][k] * scale[d];
                for (int j = 0; j < 4; ++j) P[d][i][j] += a * e.Vinv[k][j];
            }
    }
    return P;
}

Mat4 TransitionMatrix(const RateEigen& e, double t) { return TransitionMatrices(e, t)[0]; }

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

// The bases that each of the five rates exchanges.
constexpr int kRateBases[5][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}};

double Dot(const Mat4& a, const Mat4& b) {
    double s = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) s += a[i][j] * b[i][j];
    return s;
}

// The slopes of P(t) in the logarithms of the five rates. A rate r of the
// bases a and b moves the transpose of Q by a matrix whose image in the
// eigenvector basis is the rank-one u w' (u = Vinv(., b) - Vinv(., a),
// w = p(b) V(a, .) - p(a) V(b, .)); P moves by V (Phi o u w') Vinv times r,
// Phi holding the divided differences of exp(lambda t).
std::array<Mat4, 5> RateSlopes(const RateEigen& e, const std::array<double, 4>& p, const GTRRates& r, double t) {
    std::array<double, 4> ex{};
    for (int k = 0; k < 4; ++k) ex[k] = std::exp(e.lambda[k] * t);
    Mat4 phi{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double gap = e.lambda[i] - e.lambda[j];
            phi[i][j] = std::fabs(gap * t) < 1e-6 ? t * std::exp(0.5 * (e.lambda[i] + e.lambda[j]) * t)
                                                  : (ex[i] - ex[j]) / gap;
        }
    std::array<Mat4, 5> slopes{};
    for (int k = 0; k < 5; ++k) {
        const int a = kRateBases[k][0], b = kRateBases[k][1];
        Mat4 C{};
        for (int i = 0; i < 4; ++i) {
            const double u = (e.Vinv[i][b] - e.Vinv[i][a]) * r[k];
            for (int j = 0; j < 4; ++j) C[i][j] = phi[i][j] * u * (p[b] * e.V[a][j] - p[a] * e.V[b][j]);
        }
        slopes[k] = Multiply(Multiply(e.V, C), e.Vinv);
    }
    return slopes;
}

// A pair's sum of squares at time t, as far as the Newton steps in its time
// need it.
struct TimePoint {
    double fx = 0.0, fxx = 0.0;
    bool outside = false;
};

TimePoint TimePointAt(const Mat4& O, const RateEigen& e, double t) {
    const std::array<Mat4, 3> P = TransitionMatrices(e, t);
    TimePoint at;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double res = O[i][j] - P[0][i][j];
            at.fx -= 2.0 * res * P[1][i][j];
            at.fxx += 2.0 * (P[1][i][j] * P[1][i][j] - res * P[2][i][j]);
        }
    return at;
}

// Every differing pair's time at its optimum under one rate vector, with
// what a Gauss-Newton step on the logarithms of the rates (which keeps them
// positive) needs there: the criterion, its gradient (the pairs' own, each
// time being at its optimum), the curvature of the residuals with every
// pair's time moving along, and each time's slope in the rates.
struct GTRProfile {
    std::vector<double> t;
    std::vector<GTRRates> slope;
    double F = 0.0;  // +infinity when a rate matrix could not be decomposed
    GTRRates g{};
    std::array<GTRRates, 5> H{};

    explicit GTRProfile(std::size_t pairs) : t(pairs, 0.0), slope(pairs, GTRRates{}) {}
};

// One profile over thousands of pairs takes seconds: the user is heard
// between its chunks, whose sums are added in their order whoever computed
// them, so that a run not stopped is the same to the last bit.
void AskBetweenGTRChunks(std::size_t /*pairsDone*/) {
    ThrowIfCancelled("LSCompositeDist");
}

// The profile under rates r, every time started where the slope of `from`
// points for the step dLog on the logarithms of the rates. `end` holds the
// pairs' ends of their times, moved on where a pair's sum still falls there.
void ProfileAt(const GTRPairs& d, const GTRRates& r, const GTRProfile& from, const GTRRates& dLog,
               std::vector<double>& end, GTRProfile& out) {
    constexpr std::size_t kSums = 1 + 5 + 25;
    const std::size_t pairs = d.O.size(), chunks = (pairs + kGTRChunk - 1) / kGTRChunk;
    std::vector<std::array<double, kSums>> parts(chunks, std::array<double, kSums>{});
    ForChunks(pairs, kGTRChunk, [&](std::size_t begin, std::size_t stop) {
        auto& s = parts[begin / kGTRChunk];
        for (std::size_t p = begin; p < stop; ++p) {
            if (!d.differs[p]) continue;
            RateEigen e;
            if (!GTRRateMatrixEigen(d.freq[p], r, e)) {
                s[0] = std::numeric_limits<double>::infinity();
                return;
            }
            double start = from.t[p];
            for (int k = 0; k < 5; ++k) start += from.slope[p][k] * dLog[k];
            TimePoint last;
            double lastT = 0.0;
            const LineSearchResult best = NewtonLineSearch(
                start, end[p], true, kFarTime, kTimeStep, kTimeSteps,
                [&](double t) { return TimePointAt(d.O[p], e, t); }, last, lastT);
            const double t = best.x;
            const std::array<Mat4, 3> P = TransitionMatrices(e, t);
            const std::array<Mat4, 5> J = RateSlopes(e, d.freq[p], r, t);
            Mat4 res{};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) res[i][j] = d.O[p][i][j] - P[0][i][j];
            const double tt = Dot(P[1], P[1]);
            const bool profiled = !best.atEnd && tt > 0.0;
            GTRRates cross{};
            for (int k = 0; k < 5; ++k) cross[k] = Dot(J[k], P[1]);
            out.t[p] = t;
            s[0] += Dot(res, res);
            for (int k = 0; k < 5; ++k) {
                s[1 + k] -= 2.0 * Dot(res, J[k]);
                out.slope[p][k] = profiled ? -cross[k] / tt : 0.0;
                for (int l = 0; l <= k; ++l)
                    s[6 + 5 * k + l] += 2.0 * (Dot(J[k], J[l]) - (profiled ? cross[k] * cross[l] / tt : 0.0));
            }
        }
    }, AskBetweenGTRChunks);
    std::array<double, kSums> sum{};
    for (const auto& s : parts)
        for (std::size_t k = 0; k < kSums; ++k) sum[k] += s[k];
    out.F = sum[0];
    for (int k = 0; k < 5; ++k) {
        out.g[k] = sum[1 + k];
        for (int l = 0; l <= k; ++l) out.H[k][l] = out.H[l][k] = sum[6 + 5 * k + l];
    }
}

// The Gauss-Newton step on the logarithms of the rates, damped towards the
// gradient where the curvature is not positive definite.
GTRRates GaussNewtonStep(const GTRProfile& at) {
    double largest = 0.0;
    for (int k = 0; k < 5; ++k) largest = std::max(largest, std::fabs(at.H[k][k]));
    for (double damping = 0.0; damping < 1e300; damping = damping == 0.0 ? 1e-12 * (largest + 1e-300) : 10 * damping) {
        numeric::Matrix A(5, 5), b(5, 1);
        for (int k = 0; k < 5; ++k) {
            b(k, 0) = -at.g[k];
            for (int l = 0; l < 5; ++l) A(k, l) = at.H[k][l] + (k == l ? damping : 0.0);
        }
        if (numeric::CholeskySolve(A, 5, 1, b) != numeric::kCholeskyDone) continue;
        GTRRates step{};
        for (int k = 0; k < 5; ++k) step[k] = b(k, 0);
        return step;
    }
    return {};
}

GTRRates Scaled(const GTRRates& r, const GTRRates& logStep) {
    GTRRates next{};
    for (int k = 0; k < 5; ++k) next[k] = r[k] * std::exp(logStep[k]);
    return next;
}

// The rates at the optimum of the profile and every differing pair's time
// there (in d.t), by Gauss-Newton steps halved until the criterion falls.
// False, with the reason in `why`, when a rate matrix cannot be decomposed.
bool FitRates(GTRPairs& d, int lMaxIter, bool showProgress, GTRFitResult& result, std::string& why) {
    const std::size_t pairs = d.O.size();
    std::vector<double> end(pairs);
    for (std::size_t p = 0; p < pairs; ++p) end[p] = std::max(5.0 * d.t[p], 2.0);
    GTRProfile now(pairs), trial(pairs);
    trial.t = d.t;
    ProfileAt(d, result.rates, trial, {}, end, now);
    if (!std::isfinite(now.F)) {
        why = "The GTR rate matrix of the current rates could not be decomposed; no distance was computed.";
        return false;
    }
    ProgressSink& bar = host().progress();
    result.converged = false;
    for (result.iterations = 1;; ++result.iterations) {
        if (showProgress) bar.setValue(result.iterations % 10);
        const GTRRates step = GaussNewtonStep(now);
        double change = 0.0;
        for (const double s : step) change = std::max(change, std::fabs(s));
        if (change <= kLastRateStep) {
            // The times follow their slopes the rest of the way.
            for (std::size_t p = 0; p < pairs; ++p) {
                for (int k = 0; k < 5; ++k) now.t[p] += now.slope[p][k] * step[k];
                now.t[p] = std::clamp(now.t[p], 0.0, end[p]);
            }
            result.rates = Scaled(result.rates, step);
            result.converged = true;
            break;
        }
        bool gained = false;
        for (double lambda = 1.0; lambda > 1e-12; lambda *= 0.5) {
            GTRRates logStep{};
            for (int k = 0; k < 5; ++k) logStep[k] = lambda * step[k];
            const GTRRates next = Scaled(result.rates, logStep);
            ProfileAt(d, next, now, logStep, end, trial);
            if (trial.F <= now.F) {
                gained = trial.F < now.F;
                result.rates = next;
                std::swap(now, trial);
                break;
            }
        }
        // No step lowers the criterion any more: the optimum within rounding.
        if (!gained) {
            result.converged = true;
            break;
        }
        if (result.iterations >= lMaxIter) break;
    }
    d.t = std::move(now.t);
    result.ss = now.F;
    return true;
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
    if (!FitRates(d, lMaxIter, showProgress, result, why)) return false;
    result.capReached = result.iterations >= lMaxIter;
    for (std::size_t p = 0; p < counts.size(); ++p)
        if (d.differs[p]) result.dist[p] = d.t[p] * MeanRate(d.freq[p], result.rates);
    if (showProgress) bar.setValue(0);
    return true;
}

}  // namespace korvi::distance::composite
