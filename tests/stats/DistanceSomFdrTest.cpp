// Distances of a data column to a group-mean column, the self-organising
// map's node search and update, and the false-discovery-rate table.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "StatsTestSupport.h"
#include "stats/CDistTwoVector.h"
#include "stats/CSOM.h"
#include "stats/mFDR.h"

namespace korvi::stats {
namespace {

using numeric::Matrix;
using testing::ErrorNumber;

// Column 0 of InMat is x, column 0 of the group matrix g.
struct Columns {
    Matrix X, G;
};

// Lays each vector out as column 0 of a one-column matrix, indexed column first. The loop runs
// over x, so g must be as long.
Columns Of(const std::vector<double>& x, const std::vector<double>& g) {
    Columns c{Matrix(1, x.size()), Matrix(1, g.size())};
    for (std::size_t r = 0; r < x.size(); ++r) {
        c.X(0, r) = x[r];
        c.G(0, r) = g[r];
    }
    return c;
}

// The two zeros pick the data column and the group column; n is the number of rows compared.
double Distance(CDistTwoVector& measure, const Columns& c, int n) {
    return measure.DistVectorToGroupMeanVector(c.X, c.G, 0, 0, n);
}

// Worked by hand for x = 1, 2, 3 and g = 1, 2, 4: the squared differences sum to 1, the products
// to 17, and the squares to 14 and 21. Chord is twice one minus the cosine with no root taken, and
// geodesic is the angle itself.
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
    // These sums belong to the data column and must be set before the call; entry 0 serves column
    // 0.
    chord.SumX2Array = geodesic.SumX2Array = pearson.SumX2Array = spearman.SumX2Array = {14};
    pearson.SumXArray = spearman.SumXArray = {6};
    EXPECT_EQ(Distance(euclid, c, 3), 1);
    EXPECT_EQ(Distance(ss, c, 3), 1);
    EXPECT_DOUBLE_EQ(Distance(manhattan, c, 3), 1.0 / 3);
    EXPECT_DOUBLE_EQ(Distance(remote, c, 3), 100.0 / 7);
    EXPECT_DOUBLE_EQ(Distance(chord, c, 3), 2 * (1 - 17 / std::sqrt(294.0)));
    EXPECT_NEAR(Distance(geodesic, c, 3), 0.1307826, 1e-7);
    EXPECT_NEAR(Distance(pearson, c, 3), 1 - std::sqrt(27.0 / 28), 1e-15);
    // No ranks are formed inside the measure, or the equal order of both columns would give 0
    // rather than Pearson's value.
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
    // The sum of squares has to follow the data: the next column is 1, 0, so 14 would give a wrong
    // cosine.
    geodesic.SumX2Array = chord.SumX2Array = {1};
    EXPECT_DOUBLE_EQ(Distance(chord, Of({1, 0}, {0, 5}), 2), 2);
    EXPECT_DOUBLE_EQ(Distance(geodesic, Of({1, 0}, {0, 5}), 2), M_PI / 2);
    CDistTwoVectorPearsonR pearson;
    pearson.SumXArray = {6};
    pearson.SumX2Array = {14};
    // A perfect falling line gives r = -1, the largest distance of 1 - r.
    EXPECT_DOUBLE_EQ(Distance(pearson, Of({1, 2, 3}, {9, 7, 5}), 3), 2);
    // Nothing to compare.
    CDistTwoVectorEuclid euclid;
    CDistTwoVectorManhattanMetric manhattan;
    EXPECT_EQ(Distance(euclid, Of({}, {}), 0), 0);
    // The mean over zero rows raises an error, unlike the plain sum above.
    EXPECT_NE(ErrorNumber([&] { Distance(manhattan, Of({}, {}), 0); }), 0);
    // A sum array the caller never filled.
    CDistTwoVectorChord unset;
    EXPECT_EQ(ErrorNumber([&] { Distance(unset, Of({1}, {1}), 1); }), 13);
}

// The row 1, 2 differs from node 1 only by 1 in the second value, so absolute and squared mismatch
// are both 1, and node 0 is farther by either.
TEST(CSOM, ChainSearchPicksTheNearestNodeByEachMismatch) {
    const Matrix row{{1, 2}};
    Matrix nodes{{0, 0}, {1, 3}};
    // Not a valid index, so the result shows that the search wrote it.
    int minI = -1;
    double minimum = 0;
    CSOMAbsDiff().GetMinSumSqDiff1D(row, 0, 2, nodes, 2, minI, minimum);
    EXPECT_EQ(minI, 1);
    EXPECT_EQ(minimum, 1);
    CSOMEuclid().GetMinSumSqDiff1D(row, 0, 2, nodes, 2, minI, minimum);
    EXPECT_EQ(minI, 1);
    EXPECT_EQ(minimum, 1);
    // Ties keep the first node; an empty map leaves the caller's index.
    Matrix twins{{5, 5}, {5, 5}};
    CSOMEuclid().GetMinSumSqDiff1D(row, 0, 2, twins, 2, minI, minimum);
    EXPECT_EQ(minI, 0);
    minI = 7;
    CSOMEuclid().GetMinSumSqDiff1D(row, 0, 2, twins, 0, minI, minimum);
    EXPECT_EQ(minI, 7);
    // With no node to compare, the minimum keeps the large value the search starts from.
    EXPECT_EQ(minimum, 1.7E+308);
}

// The winner is chosen from the nodes as they were before the update, then the winner and the
// nodes up to 2 steps away move toward the row. The weight 0.6 is divided by 1, 2 and 3 with
// growing distance.
TEST(CSOM, ChainUpdateMovesTheNeighboursByFallingWeights) {
    const Matrix row{{10}};
    Matrix nodes{{0}, {1}, {2}, {3}, {4}};
    int minI = 0;
    double minimum = 0;
    CSOMEuclid().GetMinSumSqDiffWithUpdate1D(row, 0, 1, 0.6, 2, nodes, 5, minI, minimum);
    EXPECT_EQ(minI, 4);
    // Rebuilt because the first update changed the chain; 9 is now nearest to 10, which puts the
    // winner at node 0.
    nodes = Matrix{{9}, {1}, {2}, {3}, {4}};
    CSOMAbsDiff().GetMinSumSqDiffWithUpdate1D(row, 0, 1, 0.6, 2, nodes, 5, minI, minimum);
    EXPECT_EQ(minI, 0);
    EXPECT_DOUBLE_EQ(nodes(0, 0), 0.6 * 10 + 0.4 * 9);
    EXPECT_DOUBLE_EQ(nodes(1, 0), 0.3 * 10 + 0.7 * 1);
    EXPECT_DOUBLE_EQ(nodes(2, 0), 0.2 * 10 + 0.8 * 2);
    EXPECT_EQ(nodes(3, 0), 3);
    EXPECT_EQ(nodes(4, 0), 4);
}

// Node 1, 2 wins and takes the full weight of 1, so it becomes the row. Side neighbours get 1 / (1
// + 1) = 0.5 and diagonal ones 1 / (1 + sqrt(2)), about 0.414.
TEST(CSOM, GridUpdateWeighsByStraightLineDistance) {
    const Matrix row{{1, 1}};
    SOMGrid grid(3, std::vector<std::vector<double>>(3, {0, 0}));
    grid[1][2] = {0.9, 0.9};
    int minI = 0, minJ = 0;
    double minimum = 0;
    CSOMEuclid().GetMinSumSqDiffWithUpdate(row, 0, 2, 1, 1, grid, 3, 3, minI, minJ, minimum);
    EXPECT_EQ(minI, 1);
    EXPECT_EQ(minJ, 2);
    EXPECT_DOUBLE_EQ(grid[1][2][0], 1);
    EXPECT_DOUBLE_EQ(grid[0][2][0], 0.5);
    EXPECT_DOUBLE_EQ(grid[2][2][1], 0.5);
    EXPECT_DOUBLE_EQ(grid[1][1][0], 0.5);
    EXPECT_DOUBLE_EQ(grid[0][1][0], 1 / (1 + std::sqrt(2.0)));
    EXPECT_DOUBLE_EQ(grid[2][1][1], 1 / (1 + std::sqrt(2.0)));
    // Column 0 is two columns from the winner, outside the neighbourhood of 1.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(grid[i][0], (std::vector<double>{0, 0})) << i;
    // Alpha 1 without neighbours: the winner becomes the row, nothing else moves.
    SOMGrid single(1, std::vector<std::vector<double>>(2, {3, 3}));
    // The nodes tie, and the first is the one that moves.
    CSOMAbsDiff().GetMinAbsDisWithUpdate(row, 0, 2, 1, 0, single, 1, 2, minI, minJ, minimum);
    EXPECT_EQ(single[0][0], (std::vector<double>{1, 1}));
    EXPECT_EQ(single[0][1], (std::vector<double>{3, 3}));
}

// Cuts the table body out of a report: the lines between the rule of 53 dashes and the rule of 53
// equals signs, without their line ends. Both rules must be present, as the loop stops only at the
// second.
std::vector<std::string> Rows(const std::string& report) {
    std::vector<std::string> rows;
    const std::string dashes = std::string(53, '-') + "\r\n";
    std::size_t at = report.find(dashes) + dashes.size();
    // end is set in the body before the step uses it; adding 2 skips the CR LF.
    for (std::size_t end; report.compare(at, 53, std::string(53, '=')) != 0; at = end + 2) {
        end = report.find("\r\n", at);
        rows.push_back(report.substr(at, end - at));
    }
    return rows;
}

TEST(WriteFDRReport, StepUpMarksAndSortedArrays) {
    std::vector<std::string> ids{"c", "a", "b", "d-with-a-long-name"};
    std::vector<double> P{0.035, 0.001, 0.03, 0.2};
    std::string report;
    WriteFDRReport(ids, P, 4, report, 0.05);
    // The caller's arrays are sorted by rising P, with each id moving along with its value.
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "d-with-a-long-name"}));
    EXPECT_EQ(P, (std::vector<double>{0.001, 0.03, 0.035, 0.2}));
    EXPECT_EQ(report.substr(0, 49), "Results based on the false discovery rate of 0.05");
    // An id is cut to 15 characters in its row, while the array keeps it whole. The star stands
    // before P and the hash after it.
    EXPECT_EQ(Rows(report), (std::vector<std::string>{
                                "a              *0.0010000000#  0.01250000  0.00600000",
                                "b              *0.0300000000   0.02500000  0.01200000",
                                "c              *0.0350000000   0.03750000  0.01800000",
                                "d-with-a-long-n 0.2000000000   0.05000000  0.02400000"}));
    EXPECT_NE(report.find("TestID                     P          pBH         pBY\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n* Significant by the criterion in "), std::string::npos);
    EXPECT_NE(report.find("\r\n# Significant by the criterion in "), std::string::npos);
}

// With one test the BY divisor is 1, so both limits are 0.05 and the marks come or go together. A
// P equal to the limit still counts.
TEST(WriteFDRReport, OneTestAndNoTests) {
    for (const auto& [p, marks] : std::vector<std::pair<double, std::string>>{{0.01, "*#"}, {0.05, "*#"}, {0.06, "  "}}) {
        std::vector<std::string> ids{"t"};
        std::vector<double> P{p};
        std::string report;
        WriteFDRReport(ids, P, 1, report, 0.05);
        // at throws when no row was found, which fails the test instead of reading past the end.
        const std::string row = Rows(report).at(0);
        // Columns 15 and 28 hold the two marks. The empty string comes first so that the
        // characters are joined rather than added as numbers.
        EXPECT_EQ(std::string() + row[15] + row[28], marks) << p;
    }
    std::vector<std::string> ids;
    std::vector<double> P;
    std::string report;
    WriteFDRReport(ids, P, 0, report, 0.05);
    // Without tests the report is the heading and a note, with no table, so Rows could not be used
    // on it.
    EXPECT_EQ(report, "Results based on the false discovery rate of 0.05\r\n\r\nThere are no tests to report.\r\n");
    // A count larger than the arrays is an error, not a shorter table.
    EXPECT_EQ(ErrorNumber([&] { WriteFDRReport(ids, P, 2, report, 0.05); }), 9);
}

}  // namespace
}  // namespace korvi::stats
