#pragma once
// The inner step of a self-organising map: for one data row (InMat(RowInd,
// k), k < NumCol) find the best-matching node of a grid (NodeGrid[i][j][k])
// or a chain (NodeGrid(i, k)), and in the update forms move the nodes around
// the winner towards the row: node at grid distance d moves by h = Alpha /
// (d + 1), d the straight-line distance on the grid (|i - MinI| on a chain),
// over the square (or run) of NeighborSize nodes each way.
//
// CSOMAbsDiff measures the mismatch as the sum of absolute differences,
// CSOMEuclid as the sum of squared differences; the methods are otherwise the
// same. The minimum starts at 1.7E+308; ties keep the first node (lowest
// row, then lowest column); an empty map leaves MinI, MinJ as passed.
// Subscripts outside the arrays raise error 9.

#include <vector>

#include "numeric/Matrix.h"

namespace korvi::stats {

using SOMGrid = std::vector<std::vector<std::vector<double>>>;

namespace detail {

struct AbsoluteMismatch {
    static double Of(double d) { return d < 0 ? -d : d; }
};
struct SquaredMismatch {
    static double Of(double d) { return d * d; }
};

// Everything the two classes share; only the name of the grid update and
// the measure of mismatch differ.
template <class Mismatch>
class SOMNodes {
public:
    // The best-matching node of the grid.
    void GetMinSumSqDiff(const numeric::Matrix& InMat, int RowInd, int NumCol, const SOMGrid& NodeGrid,
                         int NumRowGrid, int NumColGrid, int& MinI, int& MinJ, double& Minimum) const;
    // The best-matching node of the chain, and then the update of its run.
    void GetMinSumSqDiffWithUpdate1D(const numeric::Matrix& InMat, int RowInd, int NumCol, double Alpha,
                                     int NeighborSize, numeric::Matrix& NodeGrid, int NumNode, int& MinI,
                                     double& Minimum) const;
    // The best-matching node of the chain.
    void GetMinSumSqDiff1D(const numeric::Matrix& InMat, int RowInd, int NumCol, const numeric::Matrix& NodeGrid,
                           int NumNode, int& MinI, double& Minimum) const;

protected:
    // The grid search followed by the update of the winner's square.
    void SearchAndUpdateGrid(const numeric::Matrix& InMat, int RowInd, int NumCol, double Alpha, int NeighborSize,
                             SOMGrid& NodeGrid, int NumRowGrid, int NumColGrid, int& MinI, int& MinJ,
                             double& Minimum) const;
};

}  // namespace detail

class CSOMAbsDiff : public detail::SOMNodes<detail::AbsoluteMismatch> {
public:
    void GetMinAbsDisWithUpdate(const numeric::Matrix& InMat, int RowInd, int NumCol, double Alpha, int NeighborSize,
                                SOMGrid& NodeGrid, int NumRowGrid, int NumColGrid, int& MinI, int& MinJ,
                                double& MinSumAbsDis) const {
        SearchAndUpdateGrid(InMat, RowInd, NumCol, Alpha, NeighborSize, NodeGrid, NumRowGrid, NumColGrid, MinI, MinJ,
                            MinSumAbsDis);
    }
};

class CSOMEuclid : public detail::SOMNodes<detail::SquaredMismatch> {
public:
    void GetMinSumSqDiffWithUpdate(const numeric::Matrix& InMat, int RowInd, int NumCol, double Alpha,
                                   int NeighborSize, SOMGrid& NodeGrid, int NumRowGrid, int NumColGrid, int& MinI,
                                   int& MinJ, double& MinSumSqDiff) const {
        SearchAndUpdateGrid(InMat, RowInd, NumCol, Alpha, NeighborSize, NodeGrid, NumRowGrid, NumColGrid, MinI, MinJ,
                            MinSumSqDiff);
    }
};

}  // namespace korvi::stats
