#include "tree/build/ClusterMatrix.h"

#include <algorithm>
#include <limits>

#include "foundation/HugePages.h"
#include "foundation/TwoDoubles.h"

namespace korvi::tree {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Smallest h * d[i] - r[i] - rb and smallest d[i] over i < len. Four
// independent minima keep the loop free of a dependency chain.
double BlockMinimum(const double* d, const double* r, std::size_t len, double h, double rb, double& dMin) {
    double m[4] = {kInfinity, kInfinity, kInfinity, kInfinity};
    double low[4] = {kInfinity, kInfinity, kInfinity, kInfinity};
    std::size_t i = 0;
    for (; i + 4 <= len; i += 4)
        for (int k = 0; k < 4; ++k) {
            const double q = h * d[i + k] - r[i + k] - rb;
            m[k] = q < m[k] ? q : m[k];
            low[k] = d[i + k] < low[k] ? d[i + k] : low[k];
        }
    for (; i < len; ++i) {
        const double q = h * d[i] - r[i] - rb;
        m[0] = q < m[0] ? q : m[0];
        low[0] = d[i] < low[0] ? d[i] : low[0];
    }
    dMin = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
    return std::min(std::min(m[0], m[1]), std::min(m[2], m[3]));
}

}  // namespace

ClusterMatrix::ClusterMatrix(const numeric::DistMatrix& dist, const std::vector<int>& order)
    : rowCount_(order.size()),
      liveCount_(order.size()),
      live_(order.size(), 1),
      otu_(order),
      blocksPerRow_((order.size() + kBlock - 1) / kBlock),
      blockMin_(order.size() * blocksPerRow_) {
    // Each join touches every row: huge pages save the misses of the
    // address translation as well as the cost of the first touch.
    const std::size_t cellCount = numeric::PairCount(rowCount_ + 1);
    cells_.reserve(cellCount);
    AskForHugePages(cells_.data(), cellCount * sizeof(double));
    cells_.resize(cellCount);
    for (std::size_t b = 1; b < rowCount_; ++b)
        for (std::size_t a = 0; a < b; ++a) cells_[numeric::PairIndex(b, a)] = dist(otu_[a], otu_[b]);
    computeBlockBounds();
}

void ClusterMatrix::computeBlockBounds() {
    std::fill(blockMin_.begin(), blockMin_.end(), kInfinity);
    for (std::size_t b = 1; b < rowCount_; ++b) {
        const double* d = cells_.data() + numeric::PairIndex(b, 0);
        double* bounds = blockMin_.data() + b * blocksPerRow_;
        for (std::size_t a = 0; a < b; ++a) bounds[a / kBlock] = std::min(bounds[a / kBlock], d[a]);
    }
}

double ClusterMatrix::rowSum(std::size_t r) const {
    double sum = 0.0;
    for (std::size_t x = 0; x < rowCount_; ++x)
        if (x != r && live_[x]) sum += get(x, r);
    return sum;
}

void ClusterMatrix::kill(std::size_t r) {
    for (std::size_t x = 0; x < rowCount_; ++x)
        if (x != r) set(x, r, kInfinity);
    live_[r] = 0;
    --liveCount_;
}

void ClusterMatrix::moveRowData(std::size_t from, std::size_t to) {
    // Rows only move towards the front and the live rows before `from` have
    // already moved, so the row's live entries can be gathered in place.
    std::size_t column = 0;
    for (std::size_t x = 0; x < from; ++x)
        if (wasLive_[x]) cells_[numeric::PairIndex(to, column++)] = cells_[numeric::PairIndex(from, x)];
    otu_[to] = otu_[from];
}

bool ClusterMatrix::closestPair(double h, const std::vector<double>& rowSums, double limit,
                                std::size_t& a, std::size_t& b) {
    const double* r = rowSums.data();
    blockMaxSum_.assign(blocksPerRow_, -kInfinity);
    for (std::size_t x = 0; x < rowCount_; ++x)
        if (live_[x]) blockMaxSum_[x / kBlock] = std::max(blockMaxSum_[x / kBlock], r[x]);

    double best = limit;
    bool found = false;
    for (std::size_t row = 1; row < rowCount_; ++row) {
        if (!live_[row]) continue;
        const double* d = cells_.data() + numeric::PairIndex(row, 0);
        double* bounds = blockMin_.data() + row * blocksPerRow_;
        const double rb = r[row];
        // Rounding is monotone, so the bound never exceeds any criterion of
        // its block: a block that cannot go below the best is skipped.
        const auto scan = [&](std::size_t block) {
            if (!(h * bounds[block] - blockMaxSum_[block] - rb < best)) return;
            const std::size_t begin = block * kBlock, len = std::min(kBlock, row - begin);
            // The fast minimum only tells whether the block can hold a new
            // best; the plain pass then finds it with the strict comparison.
            if (!(BlockMinimum(d + begin, r + begin, len, h, rb, bounds[block]) < best)) return;
            for (std::size_t col = begin; col < begin + len; ++col) {
                const double q = h * d[col] - r[col] - rb;
                if (q < best) {
                    best = q;
                    a = col;
                    b = row;
                    found = true;
                }
            }
        };
        // Two bounds at a time; most pairs of blocks are skipped at once.
        const std::size_t blocks = (row + kBlock - 1) / kBlock;
        std::size_t block = 0;
        for (; block + 2 <= blocks; block += 2) {
            const TwoDoubles low = BothAs(h) * LoadTwo(bounds + block) - LoadTwo(blockMaxSum_.data() + block) - BothAs(rb);
            const auto below = low < BothAs(best);
            if (!(below[0] | below[1])) continue;
            scan(block);
            scan(block + 1);
        }
        if (block < blocks) scan(block);
    }
    return found;
}

std::size_t ClusterMatrix::nearestBefore(std::size_t r, double& distance) const {
    const double* d = cells_.data() + numeric::PairIndex(r, 0);
    std::size_t nearest = r;
    distance = kInfinity;
    for (std::size_t a = 0; a < r; ++a) {
        if (d[a] < distance) {
            distance = d[a];
            nearest = a;
        }
    }
    return nearest;
}

void ClusterMatrix::firstLivePair(std::size_t& a, std::size_t& b) const {
    std::size_t found = 0;
    for (std::size_t row = 0; row < rowCount_ && found < 2; ++row) {
        if (!live_[row]) continue;
        (found == 0 ? a : b) = row;
        ++found;
    }
}

}  // namespace korvi::tree
