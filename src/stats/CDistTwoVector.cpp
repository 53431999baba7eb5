/*
 * Computes the distance between a column of data and a column of group means, one formula per
 * class. The classes are thin: shared helpers form the sum of squared differences and the cosine,
 * and the results differ in how these are scaled. Sums over the group column are computed on each
 * call, while those over the data column are read from arrays the caller has filled beforehand.
 */
#include "stats/CDistTwoVector.h"

#include <algorithm>
#include <cmath>

#include "foundation/RaiseError.h"
#include "stats/StatDescriptive.h"

namespace korvi::stats {

namespace {

using numeric::Matrix;

// Tells an array that was never filled from one that is too short, and does both checks first
// because operator[] makes none.
double SumEntry(const std::vector<double>& sums, int column, const char* source) {
    if (sums.empty()) RaiseError(errnum::TypeMismatch, source);
    if (column < 0 || static_cast<std::size_t>(column) >= sums.size()) RaiseError(errnum::SubscriptOutOfRange, source);
    return sums[column];
}

double SumSquaredDifferences(const Matrix& X, const Matrix& G, int c1, int c2, int n) {
    double s = 0;
    for (int r = 0; r < n; ++r) {
        const double d = X.at(c1, r) - G.at(c2, r);
        s += d * d;
    }
    return s;
}

// The cosine about the origin between data column c1 and group column c2.
double Cosine(const Matrix& X, const Matrix& G, int c1, int c2, int n, const std::vector<double>& sumX2,
              const char* source) {
    // Only the group column's squares are summed here; the data column's come from sumX2, which
    // must cover the same n rows. For x = (3, 4) and g = (4, 3) the cosine is 24 / sqrt(25 * 25) =
    // 0.96, a chord distance of 0.08.
    double sxg = 0, sgg = 0;
    for (int r = 0; r < n; ++r) {
        sxg += X.at(c1, r) * G.at(c2, r);
        sgg += G.at(c2, r) * G.at(c2, r);
    }
    // A column of zeros has no direction: the divisor is 0 and an error is raised.
    return DivideOrRaise(sxg, std::sqrt(SumEntry(sumX2, c1, source) * sgg), source);
}

}  // namespace

double CDistTwoVectorEuclid::DistVectorToGroupMeanVector(const Matrix& InMat, const Matrix& inGroupMat, int ColInd1,
                                                          int ColInd2, int NumRow) const {
    return std::sqrt(SumSquaredDifferences(InMat, inGroupMat, ColInd1, ColInd2, NumRow));
}

double CDistTwoVectorSS::DistVectorToGroupMeanVector(const Matrix& InMat, const Matrix& inGroupMat, int ColInd1,
                                                      int ColInd2, int NumRow) const {
    return SumSquaredDifferences(InMat, inGroupMat, ColInd1, ColInd2, NumRow);
}

double CDistTwoVectorManhattanMetric::DistVectorToGroupMeanVector(const Matrix& InMat, const Matrix& inGroupMat,
                                                                   int ColInd1, int ColInd2, int NumRow) const {
    return DivideOrRaise(SumSquaredDifferences(InMat, inGroupMat, ColInd1, ColInd2, NumRow), NumRow,
                         "CDistTwoVectorManhattanMetric");
}

double CDistTwoVectorChord::DistVectorToGroupMeanVector(const Matrix& InMat, const Matrix& inGroupMat, int ColInd1,
                                                         int ColInd2, int NumRow) const {
    return 2 * (1 - Cosine(InMat, inGroupMat, ColInd1, ColInd2, NumRow, SumX2Array, "CDistTwoVectorChord"));
}

double CDistTwoVectorGeodesic::DistVectorToGroupMeanVector(const Matrix& InMat, const Matrix& inGroupMat, int ColInd1,
                                                            int ColInd2, int NumRow) const {
    // Proportional columns give C = +-1 exactly or a hair beyond it.
    const double C = Cosine(InMat, inGroupMat, ColInd1, ColInd2, NumRow, SumX2Array, "CDistTwoVectorGeodesic");
    // acos gives NaN for an argument even slightly above 1, so the clamp turns such a value into
    // an angle of 0.
    return std::acos(std::clamp(C, -1.0, 1.0));
}

double CDistTwoVectorPercentRemote::DistVectorToGroupMeanVector(const Matrix& InMat, const Matrix& inGroupMat,
                                                                 int ColInd1, int ColInd2, int NumRow) const {
    double smaller = 0, larger = 0;
    for (int r = 0; r < NumRow; ++r) {
        const double x = InMat.at(ColInd1, r), g = inGroupMat.at(ColInd2, r);
        // Equal values add the same amount to both sums. For x = (2, 6) and g = (4, 3) the sums
        // are 2 + 3 = 5 and 4 + 6 = 10, a distance of 50.
        smaller += x > g ? g : x;
        larger += x > g ? x : g;
    }
    return 100 - 100 * DivideOrRaise(smaller, larger, "CDistTwoVectorPercentRemote");
}

double CDistTwoVectorPearsonR::DistVectorToGroupMeanVector(const Matrix& InMat, const Matrix& inGroupMat,
                                                            int ColInd1, int ColInd2, int NumRow) const {
    const char* source = "CDistTwoVectorPearsonR";
    double Sg = 0, Sgg = 0, Sxg = 0;
    for (int r = 0; r < NumRow; ++r) {
        const double g = inGroupMat.at(ColInd2, r);
        Sg += g;
        Sgg += g * g;
        Sxg += InMat.at(ColInd1, r) * g;
    }
    const double S1 = SumEntry(SumXArray, ColInd1, source), S2 = SumEntry(SumX2Array, ColInd1, source);
    // This division comes first and is the checked one: with NumRow at 0 it raises before the two
    // plain divisions below are reached.
    const double Cxg = Sxg - DivideOrRaise(S1 * Sg, NumRow, source);
    const double Cxx = S2 - S1 * S1 / NumRow;
    const double Cgg = Sgg - Sg * Sg / NumRow;
    // For x = (1, 2, 3) and g = (2, 4, 6), Cxg = 4, Cxx = 2 and Cgg = 8, so R = 4 / sqrt(16) = 1
    // and the distance is 0; a perfect negative correlation gives 2. A column without variation
    // leaves a zero divisor, which raises.
    return 1 - DivideOrRaise(Cxg, SqrtOrRaise(Cgg * Cxx, source), source);
}

}  // namespace korvi::stats
