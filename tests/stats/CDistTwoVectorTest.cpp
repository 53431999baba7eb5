// Distances of a data column to a group-mean column in every measure.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StatsTestSupport.h"
#include "stats/CDistTwoVector.h"

namespace korvi::stats {
namespace {

using numeric::Matrix;
using testing::ErrorNumber;

// Column 0 of InMat is x, column 0 of the group matrix g.
struct Columns {
    Matrix X, G;
};

// Matrix takes the column before the row, so each vector fills column 0. Both need the same
// length, since g is read at every index of x.
Columns Of(const std::vector<double>& x, const std::vector<double>& g) {
    Columns c{Matrix(1, x.size()), Matrix(1, g.size())};
    for (std::size_t r = 0; r < x.size(); ++r) {
        c.X(0, r) = x[r];
        c.G(0, r) = g[r];
    }
    return c;
}

double Distance(CDistTwoVector& measure, const Columns& c, int n) {
    return measure.DistVectorToGroupMeanVector(c.X, c.G, 0, 0, n);
}

// Only the last pair differs, by 1, so Euclid and SS both give 1 and Manhattan divides it by 3
// rows. The cosine is 17 / sqrt(14 * 21).
TEST(CDistTwoVector, TheWorkedExampleInEveryMeasure) {
    const Columns c = Of({1, 2, 3}, {1, 2, 4});
    CDistTwoVectorEuclid euclid;
    CDistTwoVectorSS ss;
    CDistTwoVectorManhattanMetric manhattan;
    CDistTwoVectorPercentRemote remote;
    CDistTwoVectorChord chord;
    CDistTwoVectorGeodesic geodesic;
    CDistTwoVectorPearsonR pearson;
    CDistTwoVectorSpearmanR spearman;
    // The caller supplies the sums for the data column: 1 + 4 + 9 = 14 and, below, 1 + 2 + 3 = 6.
    // Those of the group column are not passed in.
    chord.SumX2Array = geodesic.SumX2Array = pearson.SumX2Array = spearman.SumX2Array = {14};
    pearson.SumXArray = spearman.SumXArray = {6};
    EXPECT_EQ(Distance(euclid, c, 3), 1);
    EXPECT_EQ(Distance(ss, c, 3), 1);
    EXPECT_DOUBLE_EQ(Distance(manhattan, c, 3), 1.0 / 3);
    EXPECT_DOUBLE_EQ(Distance(remote, c, 3), 100.0 / 7);
    EXPECT_DOUBLE_EQ(Distance(chord, c, 3), 2 * (1 - 17 / std::sqrt(294.0)));
    EXPECT_NEAR(Distance(geodesic, c, 3), 0.1307826, 1e-7);
    EXPECT_NEAR(Distance(pearson, c, 3), 1 - std::sqrt(27.0 / 28), 1e-15);
    // Same value as Pearson: the numbers are used as given. Ranking them first would make the
    // columns equal and the distance 0.
    EXPECT_NEAR(Distance(spearman, c, 3), 1 - std::sqrt(27.0 / 28), 1e-15);
}

TEST(CDistTwoVector, EdgesOfTheMeasures) {
    CDistTwoVectorGeodesic geodesic;
    CDistTwoVectorChord chord;
    geodesic.SumX2Array = chord.SumX2Array = {14};
    // Proportional columns: the angle is 0, not a division error; opposite
    // columns give pi.
    EXPECT_EQ(Distance(geodesic, Of({1, 2, 3}, {2, 4, 6}), 3), 0);
    EXPECT_DOUBLE_EQ(Distance(geodesic, Of({1, 2, 3}, {-1, -2, -3}), 3), M_PI);
    geodesic.SumX2Array = chord.SumX2Array = {1};
    // Perpendicular columns have cosine 0, which gives 2 * (1 - 0) and a right angle.
    EXPECT_DOUBLE_EQ(Distance(chord, Of({1, 0}, {0, 5}), 2), 2);
    EXPECT_DOUBLE_EQ(Distance(geodesic, Of({1, 0}, {0, 5}), 2), M_PI / 2);
    CDistTwoVectorPearsonR pearson;
    pearson.SumXArray = {6};
    pearson.SumX2Array = {14};
    // 9, 7, 5 falls in a straight line as x rises, so r is -1 and the distance 1 + 1.
    EXPECT_DOUBLE_EQ(Distance(pearson, Of({1, 2, 3}, {9, 7, 5}), 3), 2);
    // Nothing to compare.
    CDistTwoVectorEuclid euclid;
    CDistTwoVectorManhattanMetric manhattan;
    EXPECT_EQ(Distance(euclid, Of({}, {}), 0), 0);
    // Manhattan averages over the rows, so no rows is an error here, while Euclid's empty sum is
    // 0.
    EXPECT_NE(ErrorNumber([&] { Distance(manhattan, Of({}, {}), 0); }), 0);
    // A sum array the caller never filled.
    CDistTwoVectorChord unset;
    EXPECT_EQ(ErrorNumber([&] { Distance(unset, Of({1}, {1}), 1); }), 13);
}

}  // namespace
}  // namespace korvi::stats
