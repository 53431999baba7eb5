/*
 * Maps the eigenvalues of a matrix through exp or log and multiplies the factors back together. M
 * carries the data between the steps: first the input, then the eigenvalues on its diagonal, then
 * their exp or log. V keeps the eigenvectors until drinv replaces them by their inverse, so
 * MatTimesDiag has to form W from V before that call.
 */
#include "numeric/MatExpLog.h"

#include <algorithm>
#include <cmath>

#include "foundation/RaiseError.h"
#include "numeric/KoNumRec.h"
#include "numeric/LapackEigen.h"
#include "numeric/MatB.h"

namespace korvi::numeric {

bool MatExpLog(Matrix& M, int n, bool wantExp, bool isSymmetric, std::string& message, Matrix& result,
               double tol) {
    RequireShape(M, n, n, "MatExpLog");
    RequireShape(result, n, n, "MatExpLog");
    Matrix V(n, n);
    if (isSymmetric) {
        JacobiEigen(M, n, V, tol);
    } else {
        // LAPACK decomposes the transpose of what it is handed; handing it M'
        // gives the eigenvectors of M itself, so that the result is f(M)
        // and not its transpose.
        M = TransposeToDouble(M, n, n);
        if (!sgeevGetEigenValEigenVec(false, n, M, n, V, n, message)) {
            message = "Error in MatExpLog when calling sgeevGetEigenValEigenVec: " + message;
            return false;
        }
    }
    if (!wantExp) {
        int nonPositive = 0;
        // The negated comparison also counts a NaN eigenvalue, which a test for <= 0 would let
        // through.
        for (int i = 0; i < n; ++i)
            if (!(M(i, i) > 0.0)) ++nonPositive;
        if (nonPositive > 0) {
            message += std::to_string(nonPositive) + " negative eigenvalue(s). Can't take matrix logarithm.";
            return false;
        }
    }
    std::vector<double> f(n);
    for (int i = 0; i < n; ++i) {
        f[i] = wantExp ? std::exp(M(i, i)) : std::log(M(i, i));
        // exp(710) is already infinite in a double; stopping here keeps Inf and NaN out of the
        // products below.
        if (!std::isfinite(f[i])) RaiseError(errnum::Overflow, "MatExpLog");
    }
    M.reset(n, n);
    for (int i = 0; i < n; ++i) M(i, i) = f[i];
    Matrix W(n, n);
    MatTimesDiag(V, f, n, W);
    if (!drinv(V, n)) {
        message += "\r\nError in MatExpLog when calling drinv for matrix inverse";
        return false;
    }
    MatMult(W, V, result, n, n, n);
    return true;
}

// Scaling the columns directly takes n * n multiplications, where a full product with a diagonal
// matrix would take n * n * n.
void MatTimesDiag(const Matrix& A, const std::vector<double>& d, int n, Matrix& R) {
    RequireShape(A, n, n, "MatTimesDiag");
    RequireShape(R, n, n, "MatTimesDiag");
    if (d.size() < static_cast<std::size_t>(std::max(n, 0))) RaiseError(errnum::SubscriptOutOfRange, "MatTimesDiag");
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) R(i, j) = A(i, j) * d[j];
}

}  // namespace korvi::numeric
