#include "procrustes/mProcrustes.h"

#include <cmath>

#include "foundation/RaiseError.h"
#include "numeric/DataTool.h"
#include "numeric/KoNumRec.h"
#include "numeric/MatB.h"

namespace korvi::procrustes {

namespace {
// Relative threshold and sweep limit of the decomposition: the cross-product
// matrix is at most 3 x 3, so 60 sweeps per value is far more than needed.
constexpr double kSvdTolerance = 1e-10;
constexpr int kSvdSweeps = 60;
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
