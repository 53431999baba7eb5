#pragma once
// Eight measures of the distance between a data vector, column ColInd1 of
// InMat, and a group-mean vector, column ColInd2 of inGroupMat, over rows
// 0..NumRow-1. Both matrices are indexed (column, row). The measures that need
// the sums of the data columns read them from the public arrays, which the
// caller fills (entry c for data column c) over the same rows.
//
// Every class has the one method DistVectorToGroupMeanVector, so a procedure
// may be handed any of them through the common base. Failures reach the
// caller as run-time errors: a zero divisor raises 11 (6 for 0 / 0), an
// unset sum array 13, a subscript outside a matrix 9.

#include <vector>

#include "numeric/Matrix.h"

namespace korvi::stats {

class CDistTwoVector {
public:
    virtual ~CDistTwoVector() = default;
    virtual double DistVectorToGroupMeanVector(const numeric::Matrix& InMat, const numeric::Matrix& inGroupMat,
                                               int ColInd1, int ColInd2, int NumRow) const = 0;
};

// sqrt(sum (x - g)^2).
class CDistTwoVectorEuclid : public CDistTwoVector {
public:
    double DistVectorToGroupMeanVector(const numeric::Matrix& InMat, const numeric::Matrix& inGroupMat, int ColInd1,
                                       int ColInd2, int NumRow) const override;
};

// sum (x - g)^2.
class CDistTwoVectorSS : public CDistTwoVector {
public:
    double DistVectorToGroupMeanVector(const numeric::Matrix& InMat, const numeric::Matrix& inGroupMat, int ColInd1,
                                       int ColInd2, int NumRow) const override;
};

// The mean of the SQUARED differences, sum (x - g)^2 / NumRow, as this
// measure has always been computed (not the mean absolute difference that
// its name suggests).
class CDistTwoVectorManhattanMetric : public CDistTwoVector {
public:
    double DistVectorToGroupMeanVector(const numeric::Matrix& InMat, const numeric::Matrix& inGroupMat, int ColInd1,
                                       int ColInd2, int NumRow) const override;
};

// 2 (1 - C), C the cosine of the angle between the columns about the origin
// (no square root taken).
class CDistTwoVectorChord : public CDistTwoVector {
public:
    std::vector<double> SumX2Array;
    double DistVectorToGroupMeanVector(const numeric::Matrix& InMat, const numeric::Matrix& inGroupMat, int ColInd1,
                                       int ColInd2, int NumRow) const override;
};

// The angle arccos C in radians; C at or beyond +-1 gives 0 or pi.
class CDistTwoVectorGeodesic : public CDistTwoVector {
public:
    std::vector<double> SumX2Array;
    double DistVectorToGroupMeanVector(const numeric::Matrix& InMat, const numeric::Matrix& inGroupMat, int ColInd1,
                                       int ColInd2, int NumRow) const override;
};

// 100 - 100 sum min(x, g) / sum max(x, g).
class CDistTwoVectorPercentRemote : public CDistTwoVector {
public:
    double DistVectorToGroupMeanVector(const numeric::Matrix& InMat, const numeric::Matrix& inGroupMat, int ColInd1,
                                       int ColInd2, int NumRow) const override;
};

// 1 - R, R the Pearson correlation of the two columns.
class CDistTwoVectorPearsonR : public CDistTwoVector {
public:
    std::vector<double> SumXArray, SumX2Array;
    double DistVectorToGroupMeanVector(const numeric::Matrix& InMat, const numeric::Matrix& inGroupMat, int ColInd1,
                                       int ColInd2, int NumRow) const override;
};

// As CDistTwoVectorPearsonR; the rank correlation results when the caller
// passes ranks and the sums of the ranks.
class CDistTwoVectorSpearmanR : public CDistTwoVectorPearsonR {};

}  // namespace korvi::stats
