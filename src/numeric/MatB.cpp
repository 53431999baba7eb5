#include "numeric/MatB.h"

#include <utility>

#include "foundation/RaiseError.h"
#include "numeric/DistMatrix.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

void RequireShape(const Matrix& M, long long rows, long long cols, const char* source) {
    if (rows < 0 || cols < 0 || static_cast<unsigned long long>(rows) > M.rows() ||
        static_cast<unsigned long long>(cols) > M.cols())
        RaiseError(errnum::SubscriptOutOfRange, source);
}

void MatMult(const Matrix& A, const Matrix& B, Matrix& C, int rowsA, int colsA, int colsB) {
    RequireShape(A, rowsA, colsA, "MatMult");
    RequireShape(B, colsA, colsB, "MatMult");
    RequireShape(C, rowsA, colsB, "MatMult");
    for (int i = 0; i < rowsA; ++i)
        for (int j = 0; j < colsB; ++j) {
            double sum = 0.0;
            for (int k = 0; k < colsA; ++k) sum += A(i, k) * B(k, j);
            C(i, j) = sum;
        }
}

// A shape mismatch always stops the caller, also inside a handler, so that
// no one goes on with a stale C.
void MatMultTranspose(const Matrix& A, const Matrix& B, Matrix& C, bool transposeFirst) {
    if (transposeFirst && A.rows() != B.rows())
        stats::PropagateAndRaise("MatMultTranspose", "Can't do A'B because RowDimA <> RowDimB");
    if (!transposeFirst && A.cols() != B.cols())
        stats::PropagateAndRaise("MatMultTranspose", "Can't do AB' because ColDimA <> ColDimB");
    const std::size_t rows = transposeFirst ? A.cols() : A.rows();
    const std::size_t cols = transposeFirst ? B.cols() : B.rows();
    const std::size_t inner = transposeFirst ? A.rows() : A.cols();
    Matrix result(rows, cols);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j) {
            double sum = 0.0;
            for (std::size_t k = 0; k < inner; ++k)
                sum += transposeFirst ? A(k, i) * B(k, j) : A(i, k) * B(j, k);
            result(i, j) = sum;
        }
    C = std::move(result);
}

void MatMultSelfTranspose(const Matrix& A, int rows, int cols, bool outer, Matrix& C) {
    RequireShape(A, rows, cols, "MatMultSelfTranspose");
    const int order = outer ? rows : cols;
    const int inner = outer ? cols : rows;
    Matrix result(order, order);
    for (int i = 0; i < order; ++i)
        for (int j = 0; j < order; ++j) {
            double sum = 0.0;
            for (int k = 0; k < inner; ++k)
                sum += outer ? A(i, k) * A(j, k) : A(k, i) * A(k, j);
            result(i, j) = sum;
        }
    C = std::move(result);
}

namespace {
template <typename Better>
double MatExtreme(const Matrix& M, int r, int c, Better better, const char* source) {
    RequireShape(M, r, c, source);
    double extreme = M.at(0, 0);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            if (better(M(i, j), extreme)) extreme = M(i, j);
    return extreme;
}
}  // namespace

double MatMin(const Matrix& M, int r, int c) {
    return MatExtreme(M, r, c, [](double a, double b) { return a < b; }, "MatMin");
}

double MatMax(const Matrix& M, int r, int c) {
    return MatExtreme(M, r, c, [](double a, double b) { return a > b; }, "MatMax");
}

double TriangleMax(const Matrix& m, int n) {
    double largest = m.at(0, 0);
    for (int i = 1; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            if (m.at(i, j) > largest) largest = m(i, j);
    return largest;
}

Matrix TransposeToDouble(const Matrix& M, int a, int b) {
    RequireShape(M, a, b, "TransposeToDouble");
    Matrix R(b, a);
    for (int j = 0; j < a; ++j)
        for (int k = 0; k < b; ++k) R(k, j) = M(j, k);
    return R;
}

Matrix ScaleToDouble(const Matrix& M, int a, int b, double s) {
    RequireShape(M, a, b, "ScaleToDouble");
    Matrix R(a, b);
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) R(i, j) = M(i, j) * s;
    return R;
}

Matrix RowScaleToDouble(const Matrix& M, int a, int b, const std::vector<double>& v) {
    RequireShape(M, a, b, "RowScaleToDouble");
    if (a > 0 && v.size() < static_cast<std::size_t>(a))
        RaiseError(errnum::SubscriptOutOfRange, "RowScaleToDouble");
    Matrix R(a, b);
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) R(i, j) = M(i, j) * v[i];
    return R;
}

void SwapTaxonToFirst(Matrix& matArray, int nTaxa, int nMatrices, int taxon) {
    if (taxon < 0 || taxon >= nTaxa) RaiseError(errnum::SubscriptOutOfRange, "SwapTaxonToFirst");
    RequireShape(matArray, static_cast<long long>(PairCount(nTaxa)), nMatrices, "SwapTaxonToFirst");
    for (int m = 0; m < nMatrices; ++m)
        ForEachPairSwapToFirst(nTaxa, taxon,
                               [&](std::size_t p, std::size_t q) { std::swap(matArray(p, m), matArray(q, m)); });
}

}  // namespace korvi::numeric
