/*
 * Computes evolutionary distances from pair counts, with one internal core each for F84, TN93,
 * TN84 and LogDet behind thin public wrappers. The nucleotide cores first turn counts into
 * proportions and pooled base frequencies, then test each logarithm's argument before taking it.
 * When a test fails, control drops to a simpler model: TN93 to F84, and F84 to JC69, which reports
 * kUndefinedDist once saturated. The LogDet functions work on n x n matrices instead and share one
 * core, which the variance version extends with a matrix inversion.
 */
#include "distance/mGenDist.h"

#include <cmath>

#include "distance/mMLK80Dis.h"
#include "numeric/Graphics.h"
#include "numeric/KoNumRec.h"

namespace korvi::distance {
namespace {

// -ln x, or its gamma form.
double G(double x, double alpha) { return alpha > 0.0 ? alpha * (std::pow(x, -1.0 / alpha) - 1.0) : -std::log(x); }

// Pooled base frequencies of a pair (A, G, C, U) from its counts.
struct PairFreqs {
    std::array<double, 4> pi{};
    double piR = 0, piY = 0, AG = 0, CU = 0, RY = 0;
};

// An identical site gives two copies of its base and a differing site one copy of each. With L =
// 10, N[0][0] = 8 and S[1][0] = 2, A has 2 * 8 + 2 = 18 of 20 bases, so pi[0] = 0.9 and pi[1] =
// 0.1.
PairFreqs FreqsOfPair(const PairCounts& S, const PairCounts& N, std::int32_t L) {
    PairFreqs f;
    for (int i = 0; i < 4; ++i) {
        double c = 2.0 * N[i][i];
        // S is filled below the diagonal only, so the larger index must come first.
        for (int j = 0; j < 4; ++j)
            if (j != i) c += i > j ? S[i][j] : S[j][i];
        // The pooled count is rounded to a whole number before the division, so with fractional
        // counts the four frequencies need not add up to exactly 1.
        f.pi[i] = static_cast<double>(static_cast<std::int32_t>(std::nearbyint(c))) / (2.0 * L);
    }
    f.piR = f.pi[0] + f.pi[1];
    f.piY = f.pi[2] + f.pi[3];
    f.AG = f.pi[0] * f.pi[1];
    f.CU = f.pi[2] * f.pi[3];
    f.RY = f.piR * f.piY;
    return f;
}

double JC69Only(double p) {
    double d = 0.0;
    GetJC69Dist(p, d);
    return d;
}

// kappa is written just before the final return; the early exits for no sites, no differences and
// the JC69 fall-back leave it alone.
double F84Core(const PairCounts& S, const PairCounts& N, std::int32_t L, double alpha, double& kappa) {
    if (L <= 0) return kUndefinedDist;
    double P = 0, Q = 0;
    TransitionTransversion(S, L, P, Q);
    if (Q == 0.0) {
        if (P == 0.0) return 0.0;
        // Without transversions x1 would be 1 and X1 would be 0, and kappa = X2 / X1 - 1 would
        // divide by zero. A token Q of a thousandth of P keeps it finite.
        Q = P / 1000.0;
    }
    const PairFreqs f = FreqsOfPair(S, N, L);
    const double A = f.piR > 0.0 && f.piY > 0.0 ? f.CU / f.piY + f.AG / f.piR : 0.0;
    // Without purines, pyrimidines or any transition class the F84 terms
    // divide by zero; JC69 is what the formula falls back to elsewhere.
    if (!(A > 0.0)) return JC69Only(P + Q);
    const double B = f.CU + f.AG;
    const double x1 = 1.0 - Q / (2.0 * f.RY);
    if (x1 <= 0.0) return JC69Only(P + Q);
    const double x2 = 1.0 - P / (2.0 * A) - (A - B) * Q / (2.0 * A * f.RY);
    if (x2 <= 0.0) return JC69Only(P + Q);
    const double X1 = G(x1, alpha) / 2.0, X2 = G(x2, alpha) / 2.0;
    kappa = X2 / X1 - 1.0;
    return 4.0 * X1 * (f.RY + f.AG * (1.0 + kappa / f.piR) + f.CU * (1.0 + kappa / f.piY));
}

// The two transition classes, A-G and C-U, get their own rates here, where F84 has one.
// noTransversionStep is how far yQ is moved below 1 when no transversion was seen.
double TN93Core(const PairCounts& S, const PairCounts& N, std::int32_t L, double alpha, double& ratio,
                double noTransversionStep) {
    if (L <= 0) return kUndefinedDist;
    const double P1 = S[1][0] / L, P2 = S[3][2] / L;
    const double Q = (S[2][0] + S[3][0] + S[2][1] + S[3][1]) / L;
    // Identical sequences: no substitution, no distance (the formula would
    // leave a small positive value from the step below).
    if (P1 == 0.0 && P2 == 0.0 && Q == 0.0) return 0.0;
    const PairFreqs f = FreqsOfPair(S, N, L);
    // yY and yR divide by f.CU and f.AG, so a missing base has to leave before them. On this path
    // ratio receives the kappa of F84 if that core gets as far as computing one.
    if (f.AG == 0.0 || f.CU == 0.0) return F84Core(S, N, L, alpha, ratio);
    const double yY = 1.0 - f.piY * P2 / (2.0 * f.CU) - Q / (2.0 * f.piY);
    const double yR = 1.0 - f.piR * P1 / (2.0 * f.AG) - Q / (2.0 * f.piR);
    double yQ = 1.0 - Q / (2.0 * f.RY);
    // yQ is exactly 1 when Q is 0; then b would be 0 and the ratio below would divide by it.
    if (yQ == 1.0) yQ -= noTransversionStep;
    // This fall-back takes plain logarithms whatever alpha is, and leaves ratio as the caller set
    // it.
    if (yY <= 0.0 || yR <= 0.0 || yQ <= 0.0)
        return GetF84DistPQ(P1 + P2, Q, f.piR, f.piY, f.AG, f.CU, f.RY, f.piR * f.piR, f.piY * f.piY, f.RY * f.RY);
    const double LY = G(yY, alpha), LR = G(yR, alpha), LQ = G(yQ, alpha);
    const double aY = (LY - f.piR * LQ) / (2.0 * f.piY);
    const double aR = (LR - f.piY * LQ) / (2.0 * f.piR);
    const double b = LQ / 2.0;
    ratio = ((aR + aY) / 2.0) / b;
    if (b > 0.0 && ratio > 999.0) ratio = 999.0;
    return 4.0 * f.AG * aR + 4.0 * f.CU * aY + 4.0 * f.RY * b;
}

// var may be null, in which case just the distance is produced; otherwise every exit writes it.
void TN84Core(double p, const std::array<double, 4>& m1, const std::array<double, 4>& m2, std::int32_t L,
              const PairCounts& S, double& d, double* var) {
    if (L <= 0) {
        d = kUndefinedDist;
        if (var) *var = 0.0;
        return;
    }
    std::array<double, 4> g{};
    double sumG2 = 0.0;
    for (int i = 0; i < 4; ++i) {
        g[i] = (m1[i] + m2[i]) / (2.0 * L);
        // A base absent from both sequences would make the sum for h divide by zero, so the pair
        // is treated with JC69.
        if (g[i] == 0.0) {
            double v = 0.0;
            GetJC69DistVar(p, L, d, v);
            if (var) *var = v;
            return;
        }
        sumG2 += g[i] * g[i];
    }
    double h = 0.0;
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j <= i; ++j) {
            const double x = (j == i ? 0.0 : S[i][j]) / L;
            h += x * x / (2.0 * g[i] * g[j]);
        }
    // h is 0 when no two bases were paired unequally, and it is a divisor in the next step.
    if (h == 0.0) {
        d = 0.0;
        if (var) *var = 0.0;
        return;
    }
    // With equal frequencies of 0.25 and p = 0.3 spread evenly over the six base pairs, each x is
    // 0.05, h is 0.12 and p * p / h is 0.75. That gives b = (1 - 0.25 + 0.75) / 2 = 0.75, the
    // constant of JC69.
    const double b = (1.0 - sumG2 + p * p / h) / 2.0;
    if (p / b >= 1.0) {
        d = kUndefinedDist;
        if (var) *var = 0.0;
        return;
    }
    d = -b * std::log(1.0 - p / b);
    if (var) *var = b * b * p * (1.0 - p) / ((b - p) * (b - p) * L);
}

// -(1/n) ln(det(F/T) / sqrt(prod (f1/s1)(f2/s2))), T the total of F and s1,
// s2 the totals of f1, f2: counts on any scale give the distance of their
// proportions. False with kUndefinedDist when F is singular, its
// determinant not positive or a state frequency 0. h receives the products
// of the proportions.
bool LogDetCore(const numeric::Matrix& F, const std::vector<double>& f1, const std::vector<double>& f2, int n,
                double& d, std::vector<double>* h) {
    // Set first so that each early false return leaves the undefined value behind.
    d = kUndefinedDist;
    double total = 0.0, s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) total += F(i, j);
        s1 += f1.at(i);
        s2 += f2.at(i);
    }
    bool singular = false;
    const double det = numeric::MatDeterminant(F, n, singular);
    if (singular || !(det > 0.0) || !(total > 0.0)) return false;
    double logProd = 0.0;
    for (int i = 0; i < n; ++i) {
        const double hi = (f1[i] / s1) * (f2[i] / s2);
        if (!(hi > 0.0)) return false;
        logProd += std::log(hi);
        if (h) h->push_back(hi);
    }
    // Dividing each entry of F by its total divides the determinant by total to the power n, hence
    // the subtracted n * log(total) instead of a scaled copy of F.
    d = -(std::log(det) - n * std::log(total) - 0.5 * logProd) / n;
    // Identical sequences leave a rounding residue; no real pair comes this close.
    if (std::fabs(d) < 1e-12) d = 0.0;
    return true;
}

}  // namespace

void GetJC69Dist(double p, double& d) { d = p >= 0.75 ? kUndefinedDist : -0.75 * std::log(1.0 - (p * 4.0) / 3.0); }

void GetJC69DistVar(double p, std::int32_t L, double& d, double& var) {
    if (p >= 0.75 || L <= 0) {
        d = kUndefinedDist;
        var = 0.0;
        return;
    }
    const double a = 1.0 - (p * 4.0) / 3.0;
    d = -0.75 * std::log(a);
    var = p * (1.0 - p) / (a * a * L);
}

// kappa is set only when the closed form applies and Q is positive, since log(a2) is 0 for Q = 0.
void GetK80DistVar(double P, double Q, std::int32_t L, double& d, double& var, double& kappa) {
    if (L <= 0) {
        d = kUndefinedDist;
        var = 0.0;
        return;
    }
    if (P + Q == 0.0) {
        d = 0.0;
        var = 0.0;
        return;
    }
    const double a1 = 1.0 - 2.0 * P - Q, a2 = 1.0 - 2.0 * Q;
    // Arguments this close to zero are treated as saturated. JC69 then judges P + Q as a whole and
    // may itself return kUndefinedDist.
    if (a1 < 1e-7 || a2 < 1e-7) {
        GetJC69DistVar(P + Q, L, d, var);
        return;
    }
    d = -0.5 * std::log(a1) - 0.25 * std::log(a2);
    const double c1 = 1.0 / a1, c2 = 1.0 / a2, c3 = (c1 + c2) / 2.0;
    const double m = c1 * P + c3 * Q;
    var = (c1 * c1 * P + c3 * c3 * Q - m * m) / L;
    if (Q > 0.0) kappa = 2.0 * std::log(a1) / std::log(a2) - 1.0;
}

// Uses the same 1e-7 limit as GetK80DistVar, but a failing logarithm leads to the likelihood
// estimate rather than to JC69. The kappa and expected proportions that estimate fills in are
// dropped.
double K80DistOrML(double P, double Q) {
    if (P == 0.0 && Q == 0.0) return 0.0;
    const double a1 = 1.0 - 2.0 * P - Q, a2 = 1.0 - 2.0 * Q;
    if (a1 >= 1e-7 && a2 >= 1e-7) return -0.5 * std::log(a1) - 0.25 * std::log(a2);
    double kappa = 0.0, pExp = 0.0, qExp = 0.0;
    return GetMLK80Dist(P, Q, 1.0, kappa, 1e-6, false, pExp, qExp);
}

void GetTN84DistVar(double p, const std::array<double, 4>& m1, const std::array<double, 4>& m2, std::int32_t L,
                    const PairCounts& S, double& d, double& var) {
    TN84Core(p, m1, m2, L, S, d, &var);
}

void GetTN84Dist(double p, const std::array<double, 4>& m1, const std::array<double, 4>& m2, std::int32_t L,
                 const PairCounts& S, double& d) {
    TN84Core(p, m1, m2, L, S, d, nullptr);
}

double GetF84Dist(const PairCounts& S, const PairCounts& N, std::int32_t L, double alpha, double& kappa) {
    return F84Core(S, N, L, alpha, kappa);
}

double GetF84Dist2(const PairCounts& S, const PairCounts& N, double alpha, double& kappa, std::int32_t L) {
    return F84Core(S, N, L, alpha, kappa);
}

double GetF84DistPQ(double P, double Q, double piR, double piY, double AG, double CU, double RY, double piR2,
                    double piY2, double RY2) {
    const double denom = 2.0 * RY * (AG * piY + CU * piR);
    // The negated test also catches NaN frequencies, which would pass a plain comparison with <=
    // 0.
    if (!(piR > 0.0 && piY > 0.0 && denom > 0.0)) return JC69Only(P + Q);
    double x1 = 1.0 - Q / (2.0 * piY * piR);
    const double x2 = (2.0 * RY2 * (AG + CU) + 2.0 * RY * (CU * piR2 + AG * piY2) - Q * (CU * piR2 + AG * piY2) -
                       P * RY2) /
                      denom;
    if (x1 <= 0.0 || x2 <= 0.0) return JC69Only(P + Q);
    // Keeps X1 above zero when there are no transversions, so that kappa can be formed.
    if (x1 == 1.0) x1 = 1.0 - 6e-6;
    const double X1 = -0.5 * std::log(x1), X2 = -0.5 * std::log(x2);
    double kappa = X2 / X1 - 1.0;
    if (kappa < -0.5) kappa = -0.5;
    return 4.0 * X1 * (piR * piY + AG * (1.0 + kappa / piR) + CU * (1.0 + kappa / piY));
}

double GetTN93Dist(const PairCounts& S, const PairCounts& N, std::int32_t L, double alpha, double& ratio) {
    return TN93Core(S, N, L, alpha, ratio, 1e-6);
}

double GetTN93Dist2(const PairCounts& S, const PairCounts& N, double alpha, double& ratio, std::int32_t L) {
    return TN93Core(S, N, L, alpha, ratio, 6e-6);
}

// In the order A, G, C, U, entry [1][0] pairs the purines and [3][2] the pyrimidines; the other
// four cross the classes. L must not be 0, which F84Core checks before calling.
void TransitionTransversion(const PairCounts& S, std::int32_t L, double& P, double& Q) {
    P = (S[1][0] + S[3][2]) / L;
    Q = (S[2][0] + S[3][0] + S[2][1] + S[3][1]) / L;
}

bool GetLogDetDistVar(const numeric::Matrix& F, const std::vector<double>& f1, const std::vector<double>& f2,
                      std::int32_t L, double& d, double& var, int n) {
    std::vector<double> h;
    // The distance is computed before L is tested, so a false result can still come with a usable
    // d. The same holds when the inversion below fails.
    if (!LogDetCore(F, f1, f2, n, d, &h) || L <= 0) return false;
    double total = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) total += F(i, j);
    numeric::Matrix inverse(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) inverse(i, j) = F(i, j) / total;
    if (!numeric::drinv(inverse, n)) return false;
    // On proportions: sum F(i,j) G(j,i)^2 - sum 1/sqrt(h(i)), over n^2 L.
    double sum = 0.0;
    // The inverse is read transposed, (j, i) against (i, j); F need not be symmetric, so the order
    // matters.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) sum += F(i, j) / total * inverse(j, i) * inverse(j, i);
    for (int i = 0; i < n; ++i) sum -= 1.0 / std::sqrt(h[i]);
    var = sum / (static_cast<double>(n) * n * L);
    return true;
}

double GetParalinearDist(const numeric::Matrix& F, const std::vector<double>& f1, const std::vector<double>& f2,
                         int n) {
    double d = kUndefinedDist;
    LogDetCore(F, f1, f2, n, d, nullptr);
    return d;
}

double ParalinearOfCounts(const numeric::Matrix& N, int n) {
    std::vector<double> rows(n, 0.0), cols(n, 0.0);
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            // Rounding after every addition can lose small fractions: three entries of 0.4 leave a
            // sum of 0, not 1. The core divides by the totals of these rounded margins, so the
            // frequencies still add up to 1.
            rows[a] = std::nearbyint(rows[a] + N(a, b));
            cols[b] = std::nearbyint(cols[b] + N(a, b));
        }
    return GetParalinearDist(N, cols, rows, n);
}

}  // namespace korvi::distance
