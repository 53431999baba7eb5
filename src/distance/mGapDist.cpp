/*
 * Turns one pair of aligned sequences, or its ready-made counts, into a distance and variance.
 * Each entry point builds the matrix and state frequencies its model needs and hands them to the
 * shared formulas. The LogDet variants differ mainly in where the frequencies come from: the
 * caller, whole sequences, or the margins of the pair matrix itself.
 */
#include "distance/mGapDist.h"

#include <cmath>
#include <vector>

#include "distance/mGenDist.h"
#include "distance/mGenDistAA.h"
#include "sequence/AAAlphabet.h"
#include "sequence/CodonCount.h"

namespace korvi::distance {
namespace {

// LogDet with the margins of N as frequencies and L their mean total.
bool MarginLogDet(const numeric::Matrix& F, int n, double& d, double& var) {
    std::vector<double> rows(n, 0.0), cols(n, 0.0);
    double total = 0.0;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            rows[a] += F(a, b);
            cols[b] += F(a, b);
            total += F(a, b);
        }
    // Columns and rows can be swapped freely here, because the formula uses just the product of
    // the two normalised frequencies of each state. An empty matrix has total 0 and gives false.
    return GetLogDetDistVar(F, cols, rows, static_cast<std::int32_t>(std::nearbyint(total)), d, var, n);
}

// Gaps and letters outside the twenty amino acids are skipped, but a residue facing a gap still
// counts, so these totals can exceed the margins of the pair matrix.
std::vector<double> StdResidueCounts(const std::string& seq) {
    static const auto index = sequence::BuildAAIndexTable();
    std::vector<double> counts(20, 0.0);
    for (unsigned char c : seq)
        if (c < index.size() && index[c] < 20) counts[index[c]] += 1.0;
    return counts;
}

}  // namespace

bool GetPairTN84DistVar(const sequence::PairCounts& S, std::int32_t L, const std::array<double, 4>& m1,
                        const std::array<double, 4>& m2, double& d, double& var) {
    const double D = S[1][0] + S[2][0] + S[2][1] + S[3][0] + S[3][1] + S[3][2];
    // With no compared sites p is passed as 0 to avoid the division; the callee then reports
    // kUndefinedDist and variance 0.
    GetTN84DistVar(L > 0 ? D / L : 0.0, m2, m1, L, S, d, var);
    return true;
}

bool GetPairLogDetDistVar(const sequence::PairCounts& N, std::int32_t L, const std::array<double, 4>& m1,
                          const std::array<double, 4>& m2, double& d, double& var) {
    numeric::Matrix F(4, 4);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) F(a, b) = N[a][b];
    return GetLogDetDistVar(F, {m1.begin(), m1.end()}, {m2.begin(), m2.end()}, L, d, var, 4);
}

bool GetPairAALake94DistVar(const std::string& seq1, const std::string& seq2, double& d, double& var) {
    return MarginLogDet(CountStdAAPairs(seq1, seq2), 20, d, var);
}

bool GetPairCodonLogDetDistVar(const std::string& seq1, const std::string& seq2, double& d, double& var) {
    numeric::Matrix F(64, 64);
    sequence::GetCodonPairCounts(seq1, seq2, F);
    return MarginLogDet(F, 64, d, var);
}

bool GetPairAALogDetDistVar(const std::string& seq1, const std::string& seq2, std::int32_t L, double& d,
                            double& var) {
    return GetLogDetDistVar(CountStdAAPairs(seq1, seq2), StdResidueCounts(seq2), StdResidueCounts(seq1), L, d, var,
                            20);
}

}  // namespace korvi::distance
