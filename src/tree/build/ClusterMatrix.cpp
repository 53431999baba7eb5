#include "tree/build/ClusterMatrix.h"

#include <limits>

namespace korvi::tree {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Smallest h * d[i] - r[i] - rb over i < len. Four independent minima keep
// the loop free of a dependency chain, so it runs at memory speed.
double RowMinimum(const double* d, const double* r, std::size_t len, double h, double rb) {
    double m0 = kInfinity, m1 = kInfinity, m2 = kInfinity, m3 = kInfinity;
    std::size_t i = 0;
    for (; i + 4 <= len; i += 4) {
        const double q0 = h * d[i] - r[i] - rb;
        const double q1 = h * d[i + 1] - r[i + 1] - rb;
        const double q2 = h * d[i + 2] - r[i + 2] - rb;
        const double q3 = h * d[i + 3] - r[i + 3] - rb;
        m0 = q0 < m0 ? q0 : m0;
        m1 = q1 < m1 ? q1 : m1;
        m2 = q2 < m2 ? q2 : m2;
        m3 = q3 < m3 ? q3 : m3;
    }
    for (; i < len; ++i) {
        const double q = h * d[i] - r[i] - rb;
        m0 = q < m0 ? q : m0;
    }
    m0 = m1 < m0 ? m1 : m0;
    m2 = m3 < m2 ? m3 : m2;
    return m2 < m0 ? m2 : m0;
}

}  // namespace

ClusterMatrix::ClusterMatrix(const numeric::DistMatrix& dist, const std::vector<int>& order)
    : rowCount_(order.size()),
      liveCount_(order.size()),
      cells_(numeric::PairCount(order.size() + 1)),
      live_(order.size(), 1),
      otu_(order) {
    for (std::size_t b = 1; b < rowCount_; ++b)
        for (std::size_t a = 0; a < b; ++a) cells_[numeric::PairIndex(b, a)] = dist(otu_[a], otu_[b]);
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
                                std::size_t& a, std::size_t& b) const {
    double best = limit;
    bool found = false;
    const double* r = rowSums.data();
    for (std::size_t row = 1; row < rowCount_; ++row) {
        if (!live_[row]) continue;
        const double* d = cells_.data() + numeric::PairIndex(row, 0);
        const double rb = r[row];
        // The fast minimum only tells whether the row can hold a new best;
        // the plain pass then finds it with the strict comparison.
        if (!(RowMinimum(d, r, row, h, rb) < best)) continue;
        for (std::size_t col = 0; col < row; ++col) {
            const double q = h * d[col] - r[col] - rb;
            if (q < best) {
                best = q;
                a = col;
                b = row;
                found = true;
            }
        }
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
