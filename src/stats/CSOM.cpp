/*
 * Holds the search and update steps of a self-organizing map, for nodes in a two-dimensional grid
 * or in a line. A search compares one input row with each node and reports the closest; the update
 * variants run that search first and then pull the winner and its neighbours towards the row. The
 * type parameter supplies the mismatch of a single component.
 */
#include "stats/CSOM.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korvi::stats::detail {

namespace {

// The node comes in as a callable from k to its component, so one loop serves both the nested
// vectors of the grid and the matrix of the line.
template <class Measure, class Node>
double MismatchOf(const numeric::Matrix& InMat, int RowInd, int NumCol, const Node& component) {
    double D = 0;
    for (int k = 0; k < NumCol; ++k) D += Measure::Of(InMat.at(RowInd, k) - component(k));
    return D;
}

// The start of every search: no node has matched yet.
constexpr double kNoMatch = 1.7E+308;

}  // namespace

template <class M>
void SOMNodes<M>::GetMinSumSqDiff(const numeric::Matrix& InMat, int RowInd, int NumCol, const SOMGrid& NodeGrid,
                                  int NumRowGrid, int NumColGrid, int& MinI, int& MinJ, double& Minimum) const {
    Minimum = kNoMatch;
    for (int i = 0; i < NumRowGrid; ++i)
        for (int j = 0; j < NumColGrid; ++j) {
            const std::vector<double>& node = NodeGrid.at(i).at(j);
            const double D = MismatchOf<M>(InMat, RowInd, NumCol, [&](int k) { return node.at(k); });
            // The strict comparison lets the first of several equal nodes win, in row order. If no
            // node beats the starting value, MinI and MinJ keep what the caller had in them.
            if (D < Minimum) {
                Minimum = D;
                MinI = i;
                MinJ = j;
            }
        }
}

template <class M>
void SOMNodes<M>::GetMinSumSqDiff1D(const numeric::Matrix& InMat, int RowInd, int NumCol,
                                    const numeric::Matrix& NodeGrid, int NumNode, int& MinI, double& Minimum) const {
    Minimum = kNoMatch;
    for (int i = 0; i < NumNode; ++i) {
        const double D = MismatchOf<M>(InMat, RowInd, NumCol, [&](int k) { return NodeGrid.at(i, k); });
        if (D < Minimum) {
            Minimum = D;
            MinI = i;
        }
    }
}

template <class M>
void SOMNodes<M>::GetMinSumSqDiffWithUpdate1D(const numeric::Matrix& InMat, int RowInd, int NumCol, double Alpha,
                                              int NeighborSize, numeric::Matrix& NodeGrid, int NumNode, int& MinI,
                                              double& Minimum) const {
    GetMinSumSqDiff1D(InMat, RowInd, NumCol, NodeGrid, NumNode, MinI, Minimum);
    // The range is cut off at the ends of the line: with winner 1, NeighborSize 2 and 5 nodes it
    // is 0 to 3.
    for (int i = std::max(0, MinI - NeighborSize); i <= std::min(MinI + NeighborSize, NumNode - 1); ++i) {
        // With Alpha 0.6 the winner gets 0.6, its direct neighbours 0.3 and the next ones 0.2.
        // Minimum still holds the mismatch from before the update.
        const double h = Alpha / (std::abs(i - MinI) + 1);
        for (int k = 0; k < NumCol; ++k) NodeGrid.at(i, k) = h * InMat.at(RowInd, k) + (1 - h) * NodeGrid.at(i, k);
    }
}

template <class M>
void SOMNodes<M>::SearchAndUpdateGrid(const numeric::Matrix& InMat, int RowInd, int NumCol, double Alpha,
                                      int NeighborSize, SOMGrid& NodeGrid, int NumRowGrid, int NumColGrid, int& MinI,
                                      int& MinJ, double& Minimum) const {
    GetMinSumSqDiff(InMat, RowInd, NumCol, NodeGrid, NumRowGrid, NumColGrid, MinI, MinJ, Minimum);
    const int s = NeighborSize;
    for (int i = std::max(0, MinI - s); i <= std::min(MinI + s, NumRowGrid - 1); ++i)
        for (int j = std::max(0, MinJ - s); j <= std::min(MinJ + s, NumColGrid - 1); ++j) {
            // The weight falls with the straight-line distance on the grid,
            // although the neighbourhood is a square.
            const double d = std::sqrt(static_cast<double>((j - MinJ) * (j - MinJ) + (i - MinI) * (i - MinI)));
            // With Alpha 0.6, a side neighbour (d = 1) gets 0.3 and a diagonal one (d = 1.414)
            // about 0.249.
            const double h = Alpha / (d + 1);
            std::vector<double>& node = NodeGrid.at(i).at(j);
            for (int k = 0; k < NumCol; ++k) node.at(k) = h * InMat.at(RowInd, k) + (1 - h) * node.at(k);
        }
}

// The member templates are defined in this source file, so other files can link only to the
// measures instantiated here; a new measure needs its own line.
template class SOMNodes<AbsoluteMismatch>;
template class SOMNodes<SquaredMismatch>;

}  // namespace korvi::stats::detail
