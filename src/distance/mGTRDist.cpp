#include "distance/mGTRDist.h"

#include <cmath>

#include "distance/NucPairs.h"
#include "distance/PairLoop.h"
#include "distance/mGenDist.h"
#include "distance/mGenDistNuc.h"
#include "numeric/KoNumRec.h"
#include "numeric/LapackEigen.h"
#include "sequence/composition/NucDiff.h"

namespace korvi::distance {
namespace {

// The diagonal of log(M) through the double-precision eigen-decomposition;
// false when an eigenvalue is not positive or V cannot be inverted. (The
// decomposition works on the transpose of M, whose logarithm has the same
// diagonal.)
bool LogDiagonal(const numeric::Matrix& M, int n, std::vector<double>& diag) {
    std::vector<double> values;
    numeric::Matrix V;
    std::string message;
    if (!numeric::dgeevGetEigenValEigenVec(M, n, values, V, message, false, true)) return false;
    for (double v : values)
        if (!(v > 0.0)) return false;
    numeric::Matrix inverse = V;
    if (!numeric::drinv(inverse, n)) return false;
    diag.assign(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) diag[i] += V(i, k) * std::log(values[k]) * inverse(k, i);
    return true;
}

// GTR of every pair from the pair counts, repaired afterwards.
struct GTRPass {
    std::vector<double> d;
    std::size_t failed = 0;
};

double PairGTR(const sequence::PairCounts& N, GTRPass& pass) {
    numeric::Matrix F(4, 4);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) F(a, b) = N[a][b];
    double d = kUndefinedDist;
    if (!GTRDistFromDivergence(F, 4, d, kUndefinedDist)) ++pass.failed;
    return d;
}

// Failed pairs get a E^2 + E from their plain F84 distance E, with a chosen
// so that the succeeded pairs' mean GTR matches their mean F84 stretched
// the same way; the succeeded pairs keep their own GTR distance.
void RepairFailed(std::vector<double>& d, const std::vector<double>& E) {
    double SG = 0.0, SF = 0.0;
    std::size_t good = 0;
    for (std::size_t k = 0; k < d.size(); ++k)
        if (d[k] != kUndefinedDist) {
            SG += d[k];
            SF += E[k];
            ++good;
        }
    if (good == 0 || !(SF > 0.0)) return;
    const double a = (SG / SF - 1.0) / (SF / static_cast<double>(good));
    for (std::size_t k = 0; k < d.size(); ++k)
        if (d[k] == kUndefinedDist && E[k] != kUndefinedDist) d[k] = a * E[k] * E[k] + E[k];
}

}  // namespace

bool GTRDistFromDivergence(numeric::Matrix& F, int n, double& d, double failure) {
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) F(i, j) = F(j, i) = (F(i, j) + F(j, i)) / 2.0;
    std::vector<double> r(n, 0.0);
    double T = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) r[i] += F(i, j);
        T += r[i];
    }
    std::vector<double> diag;
    bool ok = T > 0.0;
    for (int i = 0; i < n && ok; ++i) ok = r[i] > 0.0;
    if (ok) {
        numeric::Matrix P(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) P(i, j) = F(i, j) / r[j];
        ok = LogDiagonal(P, n, diag);
    }
    if (!ok) {
        d = failure;
        return false;
    }
    d = 0.0;
    for (int i = 0; i < n; ++i) d -= r[i] / T * diag[i];
    if (d == 0.0) d = 0.0;  // no negative zero in reports
    return true;
}

std::vector<double> GTRDistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    const NucPairs prepared(vSeq, lNumSeq, lSeqLen);
    GTRPass pass;
    std::vector<double> d =
        ForEachPairPacked(lNumSeq, [&](std::size_t i, std::size_t j) { return PairGTR(prepared.Count(i, j).N, pass); });
    if (pass.failed > 0) RepairFailed(d, F84DistMatrix(vSeq, lNumSeq, lSeqLen, 0.0));
    return d;
}

void GTRDistToLast(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                   std::vector<double>& dblDist) {
    if (lNumSeq < 2) return;
    const NucPairs prepared(vSeq, lNumSeq, lSeqLen);
    GTRPass pass;
    std::vector<double> d(static_cast<std::size_t>(lNumSeq) - 1);
    ForEachToLast(lNumSeq, d, [&](std::size_t i, std::size_t j) { return PairGTR(prepared.Count(i, j).N, pass); });
    if (pass.failed > 0) {
        std::vector<double> E(d.size());
        F84DistToLast(vSeq, lNumSeq, lSeqLen, E, 0.0);
        RepairFailed(d, E);
    }
    if (dblDist.size() < d.size()) dblDist.resize(d.size());
    std::copy(d.begin(), d.end(), dblDist.begin());
}

}  // namespace korvi::distance
