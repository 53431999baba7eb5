#include "numeric/Markov.h"

#include "numeric/KoNumRec.h"
#include "numeric/MatB.h"

namespace korvi::numeric {

std::vector<double> StationaryDistribution(const Matrix& P, int n) {
    Matrix A = TransposeToDouble(P, n, n);
    std::vector<double> b(n, 0.0);
    if (n > 0) b[0] = 1.0;
    // Row 0 carries state 0's balance equation plus the normalisation.
    for (int i = 1; i < n; ++i) {
        A(0, i) += 1.0;
        A(i, i) -= 1.0;
    }
    if (!SolveLinearFullPivot(A, b, n)) return {};
    return b;
}

}  // namespace korvi::numeric
