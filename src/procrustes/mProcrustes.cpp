#include "procrustes/mProcrustes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/RunError.h"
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
// The 3 x 3 decomposition: columns count as orthogonal when their product is
// below this share of their lengths; a few sweeps always get there.
constexpr double kOrthogonal = 1e-15;
constexpr int kJacobiSweeps = 30;

double Square(double x) { return x * x; }

// Two doubles side by side: the cross products below run two columns of
// the second configuration in one instruction.
typedef double Pair __attribute__((vector_size(16)));

Pair Both(double x) { return Pair{x, x}; }

Pair Load(const double* at) {
    Pair p;
    std::memcpy(&p, at, sizeof p);
    return p;
}

// c = a'b for m rows of two columns, two rows a step with sums of their
// own, so that the additions do not wait for each other. Named sums stay in
// registers.
void CrossProduct(const double* a, const double* b, int m, double (&c)[2][2]) {
    Pair top0{}, bottom0{}, top1{}, bottom1{};  // the rows of c, for even and odd rows
    int k = 0;
    for (; k + 2 <= m; k += 2, a += 4, b += 4) {
        const Pair even = Load(b), odd = Load(b + 2);
        top0 += Both(a[0]) * even;
        bottom0 += Both(a[1]) * even;
        top1 += Both(a[2]) * odd;
        bottom1 += Both(a[3]) * odd;
    }
    if (k < m) {
        const Pair last = Load(b);
        top0 += Both(a[0]) * last;
        bottom0 += Both(a[1]) * last;
    }
    const Pair top = top0 + top1, bottom = bottom0 + bottom1;
    c[0][0] = top[0], c[0][1] = top[1], c[1][0] = bottom[0], c[1][1] = bottom[1];
}

// c = a'b for m rows of three columns: the first two columns of c two at a
// time, the third one by one.
void CrossProduct(const double* a, const double* b, int m, double (&c)[3][3]) {
    Pair left0{}, left1{}, left2{};
    double right0 = 0.0, right1 = 0.0, right2 = 0.0;
    for (int k = 0; k < m; ++k, a += 3, b += 3) {
        const Pair row = Load(b);
        left0 += Both(a[0]) * row;
        left1 += Both(a[1]) * row;
        left2 += Both(a[2]) * row;
        right0 += a[0] * b[2];
        right1 += a[1] * b[2];
        right2 += a[2] * b[2];
    }
    c[0][0] = left0[0], c[0][1] = left0[1], c[0][2] = right0;
    c[1][0] = left1[0], c[1][1] = left1[1], c[1][2] = right1;
    c[2][0] = left2[0], c[2][1] = left2[1], c[2][2] = right2;
}

// A 2 x 2 matrix is a scaled turn plus a scaled mirror; its singular values
// are the half sum and half difference of the two scales, so their sum is the
// larger scale.
double SingularValueSum(const double (&c)[2][2]) {
    const double turn = std::sqrt(Square(c[0][0] + c[1][1]) + Square(c[0][1] - c[1][0]));
    const double mirror = std::sqrt(Square(c[0][0] - c[1][1]) + Square(c[0][1] + c[1][0]));
    return std::max(turn, mirror);
}

// One-sided Jacobi: pairs of columns are turned until all are orthogonal;
// their lengths are then the singular values. False if the sweeps run out.
bool SingularValueSum(double (&c)[3][3], double& sum) {
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep) {
        bool turned = false;
        for (int i = 0; i < 2; ++i)
            for (int j = i + 1; j < 3; ++j) {
                double alpha = 0.0, beta = 0.0, gamma = 0.0;
                for (int r = 0; r < 3; ++r) {
                    alpha += Square(c[r][i]);
                    beta += Square(c[r][j]);
                    gamma += c[r][i] * c[r][j];
                }
                if (std::fabs(gamma) <= kOrthogonal * std::sqrt(alpha * beta)) continue;
                turned = true;
                const double zeta = (beta - alpha) / (2.0 * gamma);
                const double t = std::copysign(1.0, zeta) / (std::fabs(zeta) + std::hypot(1.0, zeta));
                const double cosine = 1.0 / std::sqrt(1.0 + t * t), sine = cosine * t;
                for (int r = 0; r < 3; ++r) {
                    const double x = c[r][i], y = c[r][j];
                    c[r][i] = cosine * x - sine * y;
                    c[r][j] = sine * x + cosine * y;
                }
            }
        if (!turned) {
            sum = 0.0;
            for (int col = 0; col < 3; ++col)
                sum += std::sqrt(Square(c[0][col]) + Square(c[1][col]) + Square(c[2][col]));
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
