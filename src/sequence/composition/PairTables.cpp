/*
 * Turns the 4 x 4 counts of aligned bases into report text. FormatObsExpLines folds the counts
 * into ten classes, takes base frequencies from the same counts, and spreads the identical and the
 * differing sites separately over their classes. FormatPairTable puts those lines ahead of the
 * triangle of sums and the count table with its margins. S is read only below its diagonal, so a
 * caller has to fill S[i][j] for i > j.
 */
#include "sequence/composition/PairTables.h"

#include <cmath>

#include "foundation/FormatMatrix.h"
#include "foundation/StrUtil.h"
#include "numeric/Graphics.h"
#include "stats/MathStat.h"

namespace korvi::sequence {
namespace {

// Mixed pairs in kClasses put the larger of these indices first, so S[x][y] lands in the lower
// triangle: G with A is S[1][0].
enum { A = 0, G = 1, C = 2, U = 3 };

double RoundEven(double x) { return std::nearbyint(x); }

// The ten classes in report order, as (first base, second base) in AGCU.
constexpr int kClasses[10][2] = {{A, A}, {C, C}, {G, G}, {U, U}, {G, A}, {U, C},
                                 {C, A}, {U, A}, {C, G}, {U, G}};

std::string ValueLine(const char* label, const double (&values)[10], int width) {
    std::string line = PadFixed(label, 4, true);
    for (double v : values) line += FormatNumFixed(v, width, 0);
    return line + kCrLf;
}

}  // namespace

std::string FormatObsExpLines(const PairCounts& M, const PairCounts& S, int width) {
    double observed[10];
    for (int k = 0; k < 10; ++k) {
        const auto [x, y] = kClasses[k];
        observed[k] = x == y ? M[x][x] : S[x][y];
    }
    std::string text = ValueLine("Obs", observed, width);

    double n[4];
    // An identical site holds its base twice and a differing site once, so M[A][A] = 10 and
    // S[G][A] = 2 give n[A] = 22.
    for (int b = 0; b < 4; ++b) {
        double sum = 2 * M[b][b];
        for (int o = 0; o < 4; ++o)
            if (o != b) sum += S[std::max(b, o)][std::min(b, o)];
        n[b] = RoundEven(sum);
    }
    const double nSame = RoundEven(M[A][A] + M[G][G] + M[C][C] + M[U][U]);
    double diff = 0;
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < i; ++j) diff += S[i][j];
    const double nDiff = RoundEven(diff);
    const double total = n[A] + n[C] + n[G] + n[U];
    double f[4] = {0, 0, 0, 0};
    if (total > 0)
        for (int b = 0; b < 4; ++b) f[b] = n[b] / total;
    double eDiag = 0, eOff = 0;
    double e[10];
    for (int k = 0; k < 10; ++k) {
        const auto [x, y] = kClasses[k];
        // A mixed class is doubled because either sequence may hold either base.
        e[k] = x == y ? f[x] * f[x] : 2 * f[x] * f[y];
        (x == y ? eDiag : eOff) += e[k];
    }
    // Without two different bases there is nothing to spread the differences over.
    if (eOff > 0) {
        // With only A and G at 0.5 each, 90 identical and 10 differing sites give 45 for AA and 10
        // for AG. Two bases present also keep eDiag above 0.
        double expected[10];
        for (int k = 0; k < 10; ++k)
            expected[k] = kClasses[k][0] == kClasses[k][1] ? nSame * e[k] / eDiag : nDiff * e[k] / eOff;
        text += ValueLine("Exp", expected, width) + std::string(79, '=') + kCrLf;
    }
    return text + kCrLf;
}

std::string FormatPairTable(const PairCounts& M, const PairCounts& S, bool bWide) {
    std::string text = FormatObsExpLines(M, S, bWide ? 9 : 7);
    const std::vector<std::string> names{"A", "G", "C", "T"};
    numeric::Matrix sums(4, 4), counts(4, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            counts(i, j) = M[i][j];
            if (i > j) sums(i, j) = S[i][j];
        }
    text += FormatDistMatrix(sums, 4, names, 1) + kCrLf;
    std::vector<double> rowTotals(4, 0.0), colTotals(4, 0.0), rowProps, colProps;
    double grand = 0, rowSum = 0, colSum = 0;
    numeric::MatrixMarginals(counts, 4, 4, rowTotals, colTotals, grand);
    stats::ToProportions(rowTotals, 4, rowProps, rowSum);
    stats::ToProportions(colTotals, 4, colProps, colSum);
    CountTableMargins margins{rowTotals, rowProps, colTotals, colProps, grand};
    return text + FormatCountTableNuc(names, 4, counts, margins, 1) + kCrLf + kCrLf;
}

}  // namespace korvi::sequence
