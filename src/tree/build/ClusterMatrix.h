#pragma once
// Working distances of the clustering builders (neighbour joining, UPGMA).
//
// Rows are the clusters in scan order, and only the lower triangle is kept,
// packed row after row, so the closest-pair scan reads contiguous memory. A
// merged-away cluster stays behind as a dead row whose entries are +infinity
// (they never qualify) until dead rows make up a quarter of the triangle;
// then the triangle is compacted in place. The scan order of the live rows
// never changes, so ties are broken exactly as a scan over all slots would.
//
// Each row also keeps, for every block of kBlock columns, a lower bound of its
// distances there. With the largest row sum among a block's columns, it
// bounds the neighbour-joining criterion of the whole block, so the search
// for the closest pair reads only the blocks that could hold a new best.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "numeric/DistMatrix.h"

namespace korvi::tree {

class ClusterMatrix {
public:
    // Row p holds OTU order[p].
    ClusterMatrix(const numeric::DistMatrix& dist, const std::vector<int>& order);

    std::size_t rows() const noexcept { return rowCount_; }
    bool live(std::size_t r) const noexcept { return live_[r]; }
    int otu(std::size_t r) const noexcept { return otu_[r]; }

    double get(std::size_t a, std::size_t b) const noexcept {
        return a > b ? cells_[numeric::PairIndex(a, b)] : cells_[numeric::PairIndex(b, a)];
    }
    void set(std::size_t a, std::size_t b, double value) noexcept {
        if (a < b) std::swap(a, b);
        cells_[numeric::PairIndex(a, b)] = value;
        double& bound = blockMin_[a * blocksPerRow_ + b / kBlock];
        if (value < bound) bound = value;
    }

    // Sum of the row's distances to all other live rows.
    double rowSum(std::size_t r) const;

    // Marks the row merged away.
    void kill(std::size_t r);

    // Drops dead rows once they are a quarter of all rows. `moveRow(from, to)`
    // is called for every live row that moves, so the caller can move its own
    // per-row data along; it is called in increasing order of `to`. Returns
    // whether the rows were compacted.
    template <class MoveRow>
    bool compactIfSparse(MoveRow&& moveRow) {
        if (4 * (rowCount_ - liveCount_) < rowCount_) return false;
        wasLive_ = live_;
        std::size_t to = 0;
        for (std::size_t from = 0; from < rowCount_; ++from) {
            if (!live_[from]) continue;
            moveRowData(from, to);
            moveRow(from, to);
            ++to;
        }
        rowCount_ = to;
        std::fill(live_.begin(), live_.begin() + static_cast<std::ptrdiff_t>(to), 1);
        computeBlockBounds();
        return true;
    }

    // The pair (a, b), a < b, with the smallest h * D(a, b) - R(a) - R(b)
    // strictly below `limit`; among equal values the first one met when b
    // runs through the rows and, for each b, a runs through the rows before
    // it. Returns false when no pair is below the limit. Tightens the block
    // bounds of the blocks it reads.
    bool closestPair(double h, const std::vector<double>& rowSums, double limit,
                     std::size_t& a, std::size_t& b);

    // The first row a < r with the smallest distance to row r, and that
    // distance; r itself and +infinity when no row qualifies.
    std::size_t nearestBefore(std::size_t r, double& distance) const;

    // The first two live rows in scan order.
    void firstLivePair(std::size_t& a, std::size_t& b) const;

private:
    static constexpr std::size_t kBlock = 16;

    void moveRowData(std::size_t from, std::size_t to);
    void computeBlockBounds();

    std::size_t rowCount_;
    std::size_t liveCount_;
    std::vector<double> cells_;
    std::vector<char> live_;
    std::vector<char> wasLive_;  // live flags before a compaction
    std::vector<int> otu_;
    std::size_t blocksPerRow_;
    std::vector<double> blockMin_;   // row r, block k at r * blocksPerRow_ + k
    std::vector<double> blockMaxSum_;  // closestPair's largest row sum per column block
};

}  // namespace korvi::tree
