#include "procrustes/mProcrustes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/RaiseError.h"
#include "foundation/TwoDoubles.h"
#include "numeric/DataTool.h"
#include "numeric/KoNumRec.h"
#include "numeric/MatB.h"

namespace korvi::procrustes {

namespace {
// Relative threshold and sweep limit of the decomposition: the cross-product
// matrix is at most 3 x 3, so 60 sweeps per value is far more than needed.
constexpr double kSvdTolerance = 1e-10;
constexpr int kSvdSweeps = 60;

// A residual below this share of the sums of squares is left to the turning
// fit: the subtraction of nearly equal sums would cost it digits, and the
// square root of the distance magnifies what is lost.
constexpr double kCloseFit = 1e-4;
// The 3 x 3 sum: the iteration stops once a step moves the turn by less
// than this; the new turn is then off by about its square, and one
// inverse-free step (Newton-Schulz) squares that again, far below rounding.
constexpr double kSettled = 1e-5;
constexpr int kPolarSteps = 40;
// Scaling speeds up the first steps only; near the turn it costs more than it saves.
constexpr double kScaledUntil = 1e-2;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double Square(double x) { return x * x; }

// c = a'b for m rows of two columns, two rows a step with sums of their
// own, so that the additions do not wait for each other. Named sums stay in
// registers.
void CrossProduct(const double* a, const double* b, int m, double (&c)[2][2]) {
    TwoDoubles top0{}, bottom0{}, top1{}, bottom1{};  // the rows of c, for even and odd rows
    int k = 0;
    for (; k + 2 <= m; k += 2, a += 4, b += 4) {
        const TwoDoubles even = LoadTwo(b), odd = LoadTwo(b + 2);
        top0 += BothAs(a[0]) * even;
        bottom0 += BothAs(a[1]) * even;
        top1 += BothAs(a[2]) * odd;
        bottom1 += BothAs(a[3]) * odd;
    }
    if (k < m) {
        const TwoDoubles last = LoadTwo(b);
        top0 += BothAs(a[0]) * last;
        bottom0 += BothAs(a[1]) * last;
    }
    const TwoDoubles top = top0 + top1, bottom = bottom0 + bottom1;
    c[0][0] = top[0], c[0][1] = top[1], c[1][0] = bottom[0], c[1][1] = bottom[1];
}

// c = a'b for m rows of three columns: the first two columns of c two at a
// time, the third one by one, even and odd rows with sums of their own.
// Named sums stay in registers.
void CrossProduct(const double* a, const double* b, int m, double (&c)[3][3]) {
    TwoDoubles left0{}, left1{}, left2{}, oddLeft0{}, oddLeft1{}, oddLeft2{};
    double right0 = 0.0, right1 = 0.0, right2 = 0.0, oddRight0 = 0.0, oddRight1 = 0.0, oddRight2 = 0.0;
    int k = 0;
    for (; k + 2 <= m; k += 2, a += 6, b += 6) {
        const TwoDoubles even = LoadTwo(b), odd = LoadTwo(b + 3);
        left0 += BothAs(a[0]) * even;
        left1 += BothAs(a[1]) * even;
        left2 += BothAs(a[2]) * even;
        right0 += a[0] * b[2];
        right1 += a[1] * b[2];
        right2 += a[2] * b[2];
        oddLeft0 += BothAs(a[3]) * odd;
        oddLeft1 += BothAs(a[4]) * odd;
        oddLeft2 += BothAs(a[5]) * odd;
        oddRight0 += a[3] * b[5];
        oddRight1 += a[4] * b[5];
        oddRight2 += a[5] * b[5];
    }
    if (k < m) {
        const TwoDoubles last = LoadTwo(b);
        left0 += BothAs(a[0]) * last;
        left1 += BothAs(a[1]) * last;
        left2 += BothAs(a[2]) * last;
        right0 += a[0] * b[2];
        right1 += a[1] * b[2];
        right2 += a[2] * b[2];
    }
    const TwoDoubles row0 = left0 + oddLeft0, row1 = left1 + oddLeft1, row2 = left2 + oddLeft2;
    c[0][0] = row0[0], c[0][1] = row0[1], c[0][2] = right0 + oddRight0;
    c[1][0] = row1[0], c[1][1] = row1[1], c[1][2] = right1 + oddRight1;
    c[2][0] = row2[0], c[2][1] = row2[1], c[2][2] = right2 + oddRight2;
}

// A 2 x 2 matrix is a scaled turn plus a scaled mirror; its singular values
// are the half sum and half difference of the two scales, so their sum is the
// larger scale.
double SingularValueSum(const double (&c)[2][2]) {
    const double turn = std::sqrt(Square(c[0][0] + c[1][1]) + Square(c[0][1] - c[1][0]));
    const double mirror = std::sqrt(Square(c[0][0] - c[1][1]) + Square(c[0][1] + c[1][0]));
    return std::max(turn, mirror);
}

// The sum of the singular values of c is trace(Q'c) for the orthogonal
// factor Q of c (a mirror when det c < 0). Newton's iteration X <- (gX +
// X^-T / g) / 2, scaled by g while far from Q, reaches it in a few steps
// of a fixed 3 x 3 inverse. False for a singular c or when the steps run out.
bool SingularValueSum(const double (&c)[3][3], double& sum) {
    double x[3][3];
    std::memcpy(x, c, sizeof x);
    double moved = kInfinity;  // squared size of the last step
    for (int step = 0; step < kPolarSteps; ++step) {
        double cof[3][3];  // cofactors: X^-T = cof / det
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s) {
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, s1 = (s + 1) % 3, s2 = (s + 2) % 3;
                cof[r][s] = x[r1][s1] * x[r2][s2] - x[r1][s2] * x[r2][s1];
            }
        const double det = x[0][0] * cof[0][0] + x[0][1] * cof[0][1] + x[0][2] * cof[0][2];
        // A singular X has no inverse to step with (its scale below would be
        // a division by zero).
        if (det == 0.0) return false;
        double g = 1.0;
        if (moved > kScaledUntil) {
            double normX = 0.0, normCof = 0.0;
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < 3; ++s) normX += Square(x[r][s]), normCof += Square(cof[r][s]);
            // ||X^-T|| / ||X|| = ||cof|| / (|det| ||X||); g is its square root.
            g = std::sqrt(std::sqrt(normCof / normX) / std::fabs(det));
        }
        if (!(std::isfinite(g) && g > 0.0)) return false;
        const double a = 0.5 * g, b = 0.5 / (g * det);
        moved = 0.0;
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s) {
                const double next = a * x[r][s] + b * cof[r][s];
                moved += Square(next - x[r][s]);
                x[r][s] = next;
            }
        if (moved <= kSettled * kSettled) {
            // Q = X (3I - X'X) / 2, and the sum trace(Q'c).
            double gram[3][3];
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < 3; ++s) gram[r][s] = x[0][r] * x[0][s] + x[1][r] * x[1][s] + x[2][r] * x[2][s];
            sum = 0.0;
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < 3; ++s) {
                    const double q = 0.5 * (3.0 * x[r][s] - (x[r][0] * gram[0][s] + x[r][1] * gram[1][s] +
                                                             x[r][2] * gram[2][s]));
                    sum += q * c[r][s];
                }
            return true;
        }
    }
    return false;
}

bool HasShape(const Matrix& X, int m, int d) {
    return X.rows() == static_cast<std::size_t>(m) && X.cols() == static_cast<std::size_t>(d);
}
}  // namespace

bool FitStandardized(const Matrix& A, const Matrix& B, int m, int d, Matrix& Bs, double& rss) {
    Matrix C;
    numeric::MatMultTranspose(A, B, C, true);  // d x d, rows for A's axes, columns for B's

    Matrix U(d, d), VT(d, d);
    if (!numeric::SVDecompose(C, d, d, U, VT, kSvdTolerance, kSvdSweeps)) return false;

    // R = V U' with V = VT'; no determinant correction, so mirror images fit.
    Matrix R(d, d);
    for (int a = 0; a < d; ++a)
        for (int b = 0; b < d; ++b) {
            double s = 0.0;
            for (int k = 0; k < d; ++k) s += VT(k, a) * U(b, k);
            R(a, b) = s;
        }

    Bs.reset(m, d);
    numeric::MatMult(B, R, Bs, m, d, d);
    double residual = 0.0;
    SumSqDiff(A, Bs, m, d, residual);
    if (!std::isfinite(residual)) RaiseError(errnum::Overflow, "Procrustes");
    rss += residual;
    return true;
}

bool FitResidual(const Matrix& A, const Matrix& B, int m, int d, double sumOfSquares, double& rss) {
    double singular = 0.0;
    bool decomposed = false;
    if (HasShape(A, m, d) && HasShape(B, m, d)) {
        if (d == 2) {
            double c[2][2];
            CrossProduct(A.data(), B.data(), m, c);
            singular = SingularValueSum(c);
            decomposed = true;
        } else if (d == 3) {
            double c[3][3];
            CrossProduct(A.data(), B.data(), m, c);
            decomposed = SingularValueSum(c, singular);
        }
    }
    const double residual = sumOfSquares - 2.0 * singular;
    // NaN fails the comparison too, and the turning fit then raises its error.
    if (!decomposed || !(residual >= kCloseFit * sumOfSquares)) {
        Matrix turned;
        return FitStandardized(A, B, m, d, turned, rss);
    }
    if (!std::isfinite(residual)) RaiseError(errnum::Overflow, "Procrustes");
    rss += residual;
    return true;
}

double SumOfSquares(const Matrix& X) {
    double sum = 0.0;
    for (std::size_t k = 0; k < X.rows() * X.cols(); ++k) sum += Square(X.data()[k]);
    return sum;
}

bool Procrustes(const Matrix& A, const Matrix& B, int m, int d, Matrix& As, Matrix& Bs, double& rss) {
    As = A;
    Matrix standardB = B;
    StandardizeConfiguration(As, m, d);
    StandardizeConfiguration(standardB, m, d);
    Bs = standardB;
    return FitStandardized(As, standardB, m, d, Bs, rss);
}

void StandardizeConfiguration(Matrix& X, int m, int d) {
    numeric::StandardizeMatrix(X, m, d, true);
    for (int k = 0; k < m; ++k)
        for (int c = 0; c < d; ++c)
            if (!std::isfinite(X(k, c))) RaiseError(errnum::Overflow, "Procrustes");
}

void SumSqDiff(const Matrix& X, const Matrix& Y, int m, int d, double& rss) {
    for (int k = 0; k < m; ++k)
        for (int c = 0; c < d; ++c) {
            const double diff = X(k, c) - Y(k, c);
            rss += diff * diff;
        }
}

}  // namespace korvi::procrustes
