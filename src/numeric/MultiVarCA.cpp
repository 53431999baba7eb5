// Correspondence analysis by reciprocal averaging.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/KoNumRec.h"
#include "numeric/LapackEigen.h"
#include "numeric/MatB.h"
#include "numeric/MultiVar.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

namespace {
}  // namespace

// Both routes leave unsorted eigenvalues with their vectors in the columns of E, so the one sort
// at the end serves either.
void SymmetricEigenSorted(Matrix& A, int n, std::vector<double>& eigenvalues, Matrix& E, ProgressSink* progress) {
    if (!progress) {
        // The symmetric routine runs only after the general one has returned false, and the error
        // is raised only when both have failed.
        std::string message;
        // The product matrices are symmetric and often singular: rounding can
        // give the general routine complex pairs where the symmetric one
        // gives the true zeros.
        if (!dgeevGetEigenValEigenVec(A, n, eigenvalues, E, message, false, true) &&
            !dsyevGetEigenValEigenVec(A, n, eigenvalues, E, message))
            stats::PropagateAndRaise("LAPCAKsgeev", message);
    } else {
        JacobiEigen(A, n, E, 1e-6, progress);
        // Only grows the vector, so entries beyond n may be left from earlier use; the sort below
        // touches the first n alone.
        eigenvalues.resize(std::max<std::size_t>(eigenvalues.size(), n));
        for (int i = 0; i < n; ++i) eigenvalues[i] = A(i, i);
    }
    SortEigenDescending(eigenvalues, E, n);
}

void RowColumnCorrelations(const Matrix& F, int nRows, int nCols, const Matrix& R, const Matrix& C,
                           std::vector<double>& rho, double N) {
    // One column is lost to the trivial axis: a 4 x 3 table gives n = 2, with rho[0] for axis 1
    // and rho[1] for axis 2. An empty table would make n negative, hence the max in the next line.
    const int n = std::min(nRows, nCols) - 1;
    rho.assign(std::max(n, 0), 0.0);
    for (int k = 1; k <= n; ++k) {
        double sum = 0;
        for (int i = 0; i < nRows; ++i)
            for (int j = 0; j < nCols; ++j) sum += R(i, k) * F(i, j) * C(j, k);
        rho[k - 1] = sum / N;
    }
}

// Scales each cell to F(i, j) / sqrt(r[i] * c[j]), decomposes both self-products and scales the
// eigenvectors back to ordinations. For {{3, 1}, {1, 3}} the row and column totals are 4, M is
// {{0.75, 0.25}, {0.25, 0.75}}, and P has 0.625 on and 0.375 off its diagonal, so its eigenvalues
// are the trivial 1 and 0.25.
bool RA(const Matrix& F, int nRows, int nCols, Matrix& M, std::vector<double>& lambda, Matrix& U, Matrix& V,
        Matrix& R, Matrix& C, std::vector<double>& rho, ProgressSink* progress) {
    RequireShape(F, nRows, nCols, "RA");
    std::vector<double> r(nRows, 0.0), c(nCols, 0.0);
    for (int i = 0; i < nRows; ++i)
        for (int j = 0; j < nCols; ++j) r[i] += F(i, j), c[j] += F(i, j);
    double N = 0;
    for (double total : r) N += total;
    std::vector<double> a(nRows), b(nCols);
    // The reciprocal square roots are kept in a and b because they are needed twice: here for M
    // and later for the ordinations.
    for (int i = 0; i < nRows; ++i) a[i] = stats::DivideOrRaise(1, std::sqrt(r[i]), "RA");
    for (int j = 0; j < nCols; ++j) b[j] = stats::DivideOrRaise(1, std::sqrt(c[j]), "RA");
    M.reset(nRows, nCols);
    for (int i = 0; i < nRows; ++i)
        for (int j = 0; j < nCols; ++j) M(i, j) = b[j] * a[i] * F(i, j);
    Matrix P;
    MatMultSelfTranspose(M, nRows, nCols, true, P);
    // Passing nullptr selects the LAPACK route even when the caller supplied a progress bar; RA
    // moves the bar itself between its steps.
    SymmetricEigenSorted(P, nRows, lambda, U, nullptr);
    if (progress) progress->setRange(0, 4), progress->setValue(1);
    // The eigenvector of the trivial eigenvalue 1 is proportional to sqrt(r[i]). Scaling by
    // sqrt(N) and a[i] therefore turns column 0 into a constant 1 or -1 when that eigenvalue is
    // simple, which is why the useful axes start at column 1.
    R = RowScaleToDouble(ScaleToDouble(U, nRows, nRows, std::sqrt(N)), nRows, nRows, a);
    if (progress) progress->setValue(2);
    Matrix Q;
    MatMultSelfTranspose(M, nRows, nCols, false, Q);
    if (progress) progress->setValue(3);
    // Overwrites the eigenvalues of P in lambda. Nothing is lost by this, because MM' and M'M
    // share their non-zero eigenvalues.
    SymmetricEigenSorted(Q, nCols, lambda, V, nullptr);
    C = RowScaleToDouble(ScaleToDouble(V, nCols, nCols, std::sqrt(N)), nCols, nCols, b);
    if (progress) progress->setValue(0);
    RowColumnCorrelations(F, nRows, nCols, R, C, rho, N);
    return true;
}

namespace {

// Fifteen significant digits without trailing zeros, so -2.5 reads "-2.5"; the longest such text
// fits well within 32 characters.
std::string GeneralText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// Fewer than n names makes at() throw.
int LongestName(const std::vector<std::string>& names, int n) {
    std::size_t longest = 0;
    for (int i = 0; i < n; ++i) longest = std::max(longest, names.at(i).size());
    return static_cast<int>(longest);
}

// One line per row of A with the columns first..last, each (10, 4), after
// the optional label.
std::string Block(const Matrix& A, int rows, int first, int last, const std::vector<std::string>* labels) {
    std::string text;
    // The extra place keeps a blank between the longest label and the number field; without labels
    // the rows start directly with the numbers.
    const int width = labels ? LongestName(*labels, rows) + 1 : 0;
    for (int i = 0; i < rows; ++i) {
        if (labels) text += PadFixed((*labels)[i], width, true);
        for (int k = first; k <= last; ++k) text += FormatNumFixed(A(i, k), 10, 4);
        text += kCrLf;
    }
    return text;
}

// Plots columns 1 and 2, passing over the trivial column 0, so A needs at least three columns.
// DoCA ensures this by refusing charts for tables smaller than 3 x 3.
void ShowOrdination(const Matrix& A, int n, const std::vector<std::string>& names, const std::string& title) {
    ChartShowRequest chart;
    chart.title = title;
    chart.graphType = 9;
    chart.xName = "CA1";
    chart.yName = "CA2";
    chart.series.resize(1);
    for (int i = 0; i < n; ++i) chart.x.push_back(A(i, 1)), chart.series[0].push_back(A(i, 2));
    chart.labels.assign(names.begin(), names.begin() + n);
    // Ordination scores fall on both sides of zero.
    chart.xAllowNegative = chart.yAllowNegative = true;
    host().showChart(chart);
}

}  // namespace

bool DoCA(Matrix& F, int nRows, int nCols, const std::vector<std::string>& rowNames,
          const std::vector<std::string>& colNames, int nAxes, bool drawCharts, std::string& report,
          ProgressSink* progress, bool showM) {
    RequireShape(F, nRows, nCols, "DoCA");
    const double m = MatMin(F, nRows, nCols);
    if (!(m >= 0)) {
        const MsgResult answer = host().message(
            "Minimum value is " + GeneralText(m) +
                " in the input matrix. Correspondence analysis required all values to be non-negative. Do you wish "
                "to add " +
                GeneralText(std::fabs(m)) + " to every value in the data matrix?",
            MsgButtons::YesNo, MsgIcon::Question);
        if (answer != MsgResult::Yes) return false;
        // m was taken before the loop, so the shift is the same for each cell: with a minimum of
        // -2, the cells -2 and 3 become 0 and 5.
        for (int i = 0; i < nRows; ++i)
            for (int j = 0; j < nCols; ++j) F(i, j) += std::fabs(m);
    }
    // The charts plot axes 1 and 2, which a table needs three rows and three
    // columns to have: the user's data are too small.
    if (drawCharts && std::min(nRows, nCols) < 3)
        Refuse(errnum::SubscriptOutOfRange, "DoCA",
               "A correspondence analysis draws its first two axes, which need a table of at least three rows and "
               "three columns; the data give " + std::to_string(nRows) + " rows and " + std::to_string(nCols) +
                   " columns.");
    // A 4 x 3 table allows one or two axes. The name lists are checked here because Block and
    // ShowOrdination index them by row and column number without a check of their own.
    if (nAxes < 1 || nAxes > std::min(nRows, nCols) - 1 || static_cast<int>(rowNames.size()) < nRows ||
        static_cast<int>(colNames.size()) < nCols)
        RaiseError(errnum::SubscriptOutOfRange, "DoCA");
    Matrix M, U, V, R, C;
    std::vector<double> lambda, rho;
    // RA signals trouble by raising and otherwise returns true, so its result needs no test.
    RA(F, nRows, nCols, M, lambda, U, V, R, C, rho, progress);
    const std::string axes = std::to_string(nAxes);
    std::string t = "Correspondence analysis (Reciprocal averaging)" + std::string(kCrLf);
    if (showM) t += std::string(kCrLf) + "M matrix:" + kCrLf + Block(M, nRows, 0, nCols - 1, nullptr);
    t += std::string(kCrLf) + "Eigenvalues:" + kCrLf;
    // Starts at k = 0, so the trivial eigenvalue is listed as number 1 and nAxes + 1 lines appear.
    for (int k = 0; k <= nAxes; ++k) t += FormatNumFixed(k + 1, 4, 0) + FormatNumFixed(lambda[k], 10, 5) + kCrLf;
    t += std::string(kCrLf) + "The first " + axes + " eigenvectors for the P matrix (P = M*M'):" + kCrLf +
         Block(U, nRows, 1, nAxes, nullptr);
    t += std::string(kCrLf) + "Row ordination:" + kCrLf + Block(R, nRows, 1, nAxes, &rowNames);
    t += std::string(kCrLf) + "The first " + axes + " eigenvectors for the Q matrix (Q = M'*M):" + kCrLf +
         Block(V, nCols, 0, nAxes - 1, nullptr);
    t += std::string(kCrLf) + "Column ordination:" + kCrLf + Block(C, nCols, 1, nAxes, &colNames);
    t += std::string(kCrLf) + "Row-Column correlations:" + kCrLf;
    // rho has no entry for the trivial axis, hence the shift by one between axis number and
    // subscript.
    for (int k = 1; k <= nAxes; ++k) t += PadFixed(std::to_string(k), 3, true) + FormatNumFixed(rho[k - 1], 10, 4) + kCrLf;
    // Assigned only once the text is complete, so an error raised earlier leaves the caller's
    // report as it was.
    report = t;
    if (drawCharts) {
        ShowOrdination(R, nRows, rowNames, "Row ordination");
        ShowOrdination(C, nCols, colNames, "Column ordination");
    }
    return true;
}

}  // namespace korvi::numeric
