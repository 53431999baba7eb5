#pragma once
// Multivariate analyses: principal components of a data matrix, the 0/1
// indicator matrix of aligned sequences, and correspondence analysis by
// reciprocal averaging, with their fixed-width reports.

#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::numeric {

// ---- Principal components ---------------------------------------------------

// Principal components of X (nRows cases x nCols variables) on the
// correlation (useCorrelation; X is then standardised in place) or the
// covariance matrix. eigenvalues receives all nCols eigenvalues largest
// first, eigenvectors the first nPC eigenvectors as columns (nCols x nPC,
// columns beyond nCols are 0), scores the nRows x nPC centred (or with
// standardizeScores standardised) component scores. With hasMissing, elements
// equal to `missing` are left out pairwise. Fewer than two variables are told
// to the user and nothing but the scores' shape changes. With writeReport the
// report text is replaced by the association matrix, the eigenvalue table and
// the eigenvectors. nPC < 1 raises error 9.
void PrincipalComponents(Matrix& X, int nRows, int nCols, const std::vector<std::string>& names,
                         bool useCorrelation, Matrix& scores, int nPC, std::vector<double>& eigenvalues,
                         Matrix& eigenvectors, ProgressSink* progress, bool standardizeScores, bool writeReport,
                         bool hasMissing, double missing, std::string& report, double tolerance);

// Puts eigenvalues[0..n-1] in descending order and the columns of
// eigenvectors with them (the keyed quicksort decides the order of equal
// eigenvalues).
void SortEigenDescending(std::vector<double>& eigenvalues, Matrix& eigenvectors, int n);

// One 0/1 column per character at every polymorphic site of the aligned
// sequences (bytes compared exactly, in order of first appearance down the
// sequences), labelled with the character and the 1-based site number ("A7").
// Every sequence must hold at least nSites characters (else error 9).
bool CharToBinary(const std::vector<std::string>& sequences, int nSeq, int nSites, Matrix& indicator,
                  int& nColumns, std::vector<std::string>& labels);

// ---- Correspondence analysis ------------------------------------------------

// Correspondence analysis of the non-negative table F (nRows x nCols) with
// its report and, with drawCharts, the row and then the column ordination
// on axes 1 and 2 through the Host's chart window. A table with a negative
// cell asks whether to shift every cell by the minimum's magnitude: No
// returns false with F and the report untouched. nAxes beyond
// min(nRows, nCols) - 1 raises error 9; a zero row or column total the
// division error.
bool DoCA(Matrix& F, int nRows, int nCols, const std::vector<std::string>& rowNames,
          const std::vector<std::string>& colNames, int nAxes, bool drawCharts, std::string& report,
          ProgressSink* progress, bool showM);

// The computing core: M = the table scaled by its row and column totals, the
// sorted eigen-decompositions of P = MM' (U) and Q = M'M (V, lambda), the row
// (R) and column (C) ordinations and the row-column correlations rho of the
// axes. Column 0 of U, V, R and C belongs to the trivial eigenvalue 1.
bool RA(const Matrix& F, int nRows, int nCols, Matrix& M, std::vector<double>& lambda, Matrix& U, Matrix& V,
        Matrix& R, Matrix& C, std::vector<double>& rho, ProgressSink* progress);

// rho[k-1] = (1/N) sum over cells of R(i, k) F(i, j) C(j, k), k = 1..min(nRows, nCols) - 1.
void RowColumnCorrelations(const Matrix& F, int nRows, int nCols, const Matrix& R, const Matrix& C,
                           std::vector<double>& rho, double N);

// Eigenvalues largest first and unit eigenvectors as columns of the symmetric
// A: through LAPACK without a progress bar (A only read), through the Jacobi
// method with one (A's off-diagonal destroyed). A LAPACK failure raises
// error 1 from "LAPCAKsgeev".
void SymmetricEigenSorted(Matrix& A, int n, std::vector<double>& eigenvalues, Matrix& E, ProgressSink* progress);

}  // namespace korvi::numeric
