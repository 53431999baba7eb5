// Principal components and the sequence indicator matrix.

#include "numeric/MultiVar.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/DataTool.h"
#include "numeric/KoNumRec.h"
#include "numeric/MatB.h"
#include "stats/MathStat.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

namespace {
}  // namespace

// Sorts the eigenvalues with a list of their old positions alongside, then gathers the columns by
// that list. Eigenvalues {1, 5, 3} become {5, 3, 1} with idx {1, 2, 0}, so new column 0 is old
// column 1.
void SortEigenDescending(std::vector<double>& eigenvalues, Matrix& eigenvectors, int n) {
    if (n > static_cast<int>(eigenvalues.size()) || n > static_cast<int>(eigenvectors.cols()))
        RaiseError(errnum::SubscriptOutOfRange, "SortEigenDescending");
    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    QuickSortKeyed1Desc(eigenvalues, idx, 0, n - 1);
    // The gathering reads from a copy, because writing column k in place could destroy a column
    // that a later k still needs.
    const Matrix vectors = eigenvectors;
    for (int k = 0; k < n; ++k)
        for (std::size_t j = 0; j < vectors.rows(); ++j) eigenvectors(j, k) = vectors(j, idx[k]);
}

namespace {

// Centres every column of S on the mean of its cells (those that differ from
// `missing` when skipMissing).
void CentreColumns(Matrix& S, int nRows, int nCols, bool skipMissing, double missing) {
    for (int k = 0; k < nCols; ++k) {
        double sum = 0;
        int count = 0;
        for (int r = 0; r < nRows; ++r)
            if (!skipMissing || S(r, k) != missing) sum += S(r, k), ++count;
        // A column without a usable cell has no mean; skipping it avoids 0/0 and leaves its cells
        // as they are.
        if (count == 0) continue;
        const double mean = sum / count;
        // The same test as in the sum keeps the missing marker itself unshifted, so later steps
        // can still recognise it.
        for (int r = 0; r < nRows; ++r)
            if (!skipMissing || S(r, k) != missing) S(r, k) -= mean;
    }
}

// Expects lambda already sorted in descending order, since the Difference column subtracts the
// next eigenvalue from the current one. Eigenvalues 3 and 1 give the difference 2, the proportions
// 0.75 and 0.25, and the cumulative values 0.75 and 1.
std::string PcaReport(int nRows, int nCols, const std::vector<std::string>& names, bool useCorrelation,
                      const Matrix& association, const std::vector<double>& lambda, const Matrix& E, int nPC) {
    std::string t = "Number of rows: " + std::to_string(nRows) + kCrLf + "Number of columns: " + std::to_string(nCols) +
                    kCrLf + kCrLf;
    t += useCorrelation ? "Correlation matrix:" + std::string(kCrLf) + FormatDistMatrix(association, nCols, names, 4)
                        : "Covariance matrix:" + std::string(kCrLf) + FormatSymMatrix(association, nCols, names, 4);
    t += std::string(kCrLf) + "       Eigenvalue  Difference  Proportion  Cumulative" + kCrLf;
    // The total runs over nCols eigenvalues, not just the nPC components kept, so a proportion
    // refers to the whole variance. With a correlation matrix it equals the trace, nCols.
    const double total = std::accumulate(lambda.begin(), lambda.begin() + nCols, 0.0);
    double cumulative = 0;
    for (int k = 1; k <= nCols; ++k) {
        const double proportion = lambda[k - 1] / total;
        cumulative += proportion;
        t += "PC" + FormatNumFixed(k, 3, 0) + FormatNumFixed(lambda[k - 1], 12, 4);
        // The last eigenvalue has no successor; its proportion is set in 24 places, the width of
        // two fields, which leaves the Difference column blank.
        t += k < nCols ? FormatNumFixed(lambda[k - 1] - lambda[k], 12, 4) + FormatNumFixed(proportion, 12, 4)
                       : FormatNumFixed(proportion, 24, 4);
        t += FormatNumFixed(cumulative, 12, 4) + kCrLf;
    }
    t += std::string(kCrLf) + kCrLf + "Eigenvectors:" + kCrLf + std::string(20, ' ');
    for (int k = 1; k <= nPC; ++k) t += PadFixed("PC" + std::to_string(k), 8, false);
    t += kCrLf;
    for (int v = 0; v < nCols; ++v) {
        t += PadFixed(names.at(v), 20, true);
        for (int k = 0; k < nPC; ++k) t += FormatNumFixed(E(v, k), 8, 4);
        t += kCrLf;
    }
    return t;
}

}  // namespace

void PrincipalComponents(Matrix& X, int nRows, int nCols, const std::vector<std::string>& names,
                         bool useCorrelation, Matrix& scores, int nPC, std::vector<double>& eigenvalues,
                         Matrix& eigenvectors, ProgressSink* progress, bool standardizeScores, bool writeReport,
                         bool hasMissing, double missing, std::string& report, double tolerance) {
    if (nPC < 1 || nRows < 1 || nCols < 0) RaiseError(errnum::SubscriptOutOfRange, "PrincipalComponents");
    RequireShape(X, nRows, nCols, "PrincipalComponents");
    Matrix C(nCols, nCols);
    scores.reset(nRows, nPC);
    if (nCols <= 1) {
        host().message("There are < 2 variables: inappropriate for PCA.", MsgButtons::OK, MsgIcon::Information);
        return;
    }
    if (useCorrelation) {
        if (hasMissing) stats::CorrMatrixMissing(X, C, nRows, nCols, missing);
        else stats::CorrMatrix(X, C, nRows, nCols, true);
        // Sets the diagonal to exactly 1, whatever the correlation routine left there.
        for (int i = 0; i < nCols; ++i) C(i, i) = 1;
    } else {
        if (hasMissing) stats::CovMatrixMissing(X, C, nRows, nCols, missing);
        else stats::CovMatrix(X, C, nRows, nCols, true);
    }
    // Mirrors the lower triangle onto the upper one, so the solver and the report both see a
    // symmetric matrix.
    for (int i = 0; i < nCols; ++i)
        for (int j = i + 1; j < nCols; ++j) C(i, j) = C(j, i);
    // JacobiEigen leaves the eigenvalues on the diagonal of C, so the report needs this copy of
    // the matrix from before the call.
    const Matrix association = C;
    Matrix E;
    JacobiEigen(C, nCols, E, tolerance, progress);
    // Only grows the vector: a longer one from the caller keeps its entries beyond nCols.
    eigenvalues.resize(std::max<std::size_t>(eigenvalues.size(), nCols));
    for (int k = 0; k < nCols; ++k) eigenvalues[k] = C(k, k);
    SortEigenDescending(eigenvalues, E, nCols);
    eigenvectors.reset(nCols, nPC);
    // With nCols = 3 and nPC = 5, three columns are copied and the last two keep the zeros from
    // the reset.
    for (int v = 0; v < nCols; ++v)
        for (int k = 0; k < std::min(nPC, nCols); ++k) eigenvectors(v, k) = E(v, k);
    // Eigenvectors of a correlation matrix apply to standardised variables, so X is converted
    // before the projection. On the covariance route X is projected as it stands and the scores
    // are centred afterwards; without missing cells this equals projecting centred data, because
    // the projection is linear.
    if (useCorrelation) {
        if (hasMissing) StandardizeMatrixMissing(X, nRows, nCols, true, missing, progress);
        else StandardizeMatrix(X, nRows, nCols, true);
    }
    MatMult(X, eigenvectors, scores, nRows, nCols, nPC);
    if (standardizeScores) {
        if (hasMissing) StandardizeMatrixMissing(scores, nRows, nPC, true, missing, progress);
        else StandardizeMatrix(scores, nRows, nPC, true);
    } else {
        CentreColumns(scores, nRows, nPC, hasMissing, missing);
    }
    if (writeReport)
        report = PcaReport(nRows, nCols, names, useCorrelation, association, eigenvalues, eigenvectors, nPC);
}

// Works in two passes: the first collects the characters of each site and counts the columns, the
// second fills labels and cells. Sequences ACT, ACA and GCT give the columns A1, G1, T3 and A3,
// and the second sequence becomes 1 0 0 1; site 2 is constant and gets no column.
bool CharToBinary(const std::vector<std::string>& sequences, int nSeq, int nSites, Matrix& indicator,
                  int& nColumns, std::vector<std::string>& labels) {
    if (nSeq > static_cast<int>(sequences.size())) RaiseError(errnum::SubscriptOutOfRange, "CharToBinary");
    for (int s = 0; s < nSeq; ++s)
        if (static_cast<int>(sequences[s].size()) < nSites) RaiseError(errnum::SubscriptOutOfRange, "CharToBinary");
    // The characters of every site in order of first appearance.
    std::vector<std::string> seen(std::max(nSites, 0));
    nColumns = 0;
    for (int t = 0; t < nSites; ++t) {
        std::array<bool, 256> present{};
        for (int s = 0; s < nSeq; ++s) {
            // The unsigned conversion keeps bytes above 127 from becoming negative subscripts.
            const auto byte = static_cast<unsigned char>(sequences[s][t]);
            if (!present[byte]) present[byte] = true, seen[t] += static_cast<char>(byte);
        }
        if (seen[t].size() > 1) nColumns += static_cast<int>(seen[t].size());
    }
    labels.assign(nColumns, "");
    indicator.reset(std::max(nSeq, 0), nColumns);
    int offset = 0;
    for (int t = 0; t < nSites; ++t) {
        if (seen[t].size() < 2) continue;
        // Maps a byte to its place within the site's block of columns. Entries for characters that
        // do not occur at the site stay 0 but are never looked up.
        std::array<int, 256> position{};
        for (std::size_t q = 0; q < seen[t].size(); ++q) {
            labels[offset + q] = seen[t][q] + std::to_string(t + 1);
            position[static_cast<unsigned char>(seen[t][q])] = static_cast<int>(q);
        }
        // Each sequence gets exactly one 1 in the block, since its character was recorded in the
        // first pass.
        for (int s = 0; s < nSeq; ++s) indicator(s, offset + position[static_cast<unsigned char>(sequences[s][t])]) = 1;
        offset += static_cast<int>(seen[t].size());
    }
    return true;
}

}  // namespace korvi::numeric
