#pragma once
// Hidden Markov model computations on index-coded sequences: the most
// probable path of hidden states (Viterbi), the probability of an observed
// sequence (forward), and supervised estimation of the model from a sequence
// with known states.
//
// N states and M symbols are referred to by their 0-based index; T is N x N
// (from-state, to-state), E is N x M (state, symbol). The first column I
// already holds the emission of the first observed symbol. Matrices over the
// sequence are indexed (state, position). Every routine sizes its outputs
// itself and returns true when it has run; a fault (an index outside the
// model, a sequence shorter than L) raises a RunError. With keepMatrix false
// the matrix of the recursion (V or F) keeps only its last column, which long
// sequences decode much faster without; everything else is the same.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Host.h"
#include "numeric/Matrix.h"

namespace korvi::motifs {

using numeric::Matrix;
// Symbol or state indices, one byte each: at most 256 of either kind.
using IndexSeq = std::vector<std::uint8_t>;

// The back-pointers of the Viterbi recursion, (state, position), one byte each.
class ByteMatrix {
public:
    ByteMatrix() = default;
    ByteMatrix(std::size_t rows, std::size_t cols) : rows_(rows), cols_(cols), data_(rows * cols, 0) {}
    std::size_t rows() const noexcept { return rows_; }
    std::size_t cols() const noexcept { return cols_; }
    std::uint8_t& operator()(std::size_t r, std::size_t c) noexcept { return data_[r * cols_ + c]; }
    std::uint8_t operator()(std::size_t r, std::size_t c) const noexcept { return data_[r * cols_ + c]; }

private:
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
    std::vector<std::uint8_t> data_;
};

// The Viterbi recursion in probabilities. Among equally probable
// predecessors (and end states) the lowest-numbered state wins, also when all
// are 0; long sequences underflow to 0 without an error.
bool Viterbi(std::int32_t N, std::int32_t M, std::int32_t L, const IndexSeq& x, const Matrix& T, const Matrix& E,
             const std::vector<double>& I, Matrix& V, ByteMatrix& B, IndexSeq& path, bool keepMatrix = true);

// The same recursion in natural logarithms, each probability taken as
// ln(p + 1E-82) so that zeros stay finite. Shows the positions on `progress`
// and stops with the cancel error when the user asks. A probability below 0
// raises error 5.
bool ViterbiLong(std::int32_t N, std::int32_t M, std::int32_t L, const IndexSeq& x, const Matrix& T,
                 const Matrix& E, const std::vector<double>& I, Matrix& V, ByteMatrix& B, IndexSeq& path,
                 ProgressSink& progress, bool keepMatrix = true);

// The forward recursion in probabilities; the probability of the sequence is
// the sum of the last column (0 when it underflows).
bool Forward(std::int32_t N, std::int32_t M, std::int32_t L, const IndexSeq& x, const Matrix& T, const Matrix& E,
             const std::vector<double>& I, double& probability, Matrix& F, bool keepMatrix = true);

// The forward recursion with every column rescaled to sum 1 by the factor
// c(t). The probability is the last column's sum over the product of the
// factors and its logarithm minus the logarithm of that product; when the
// product leaves the range of a double, the logarithm is summed factor by
// factor instead (the probability is then its exponential, 0 when it
// underflows). A column that sums to 0 (a sequence of probability 0) raises
// error 11 naming the position. Does not draw on `progress`; stops with the
// cancel error when the user asks.
bool ForwardLong(std::int32_t N, std::int32_t M, std::int32_t L, const IndexSeq& x, const Matrix& T,
                 const Matrix& E, const std::vector<double>& I, double& probability, double& lnProbability,
                 Matrix& F, std::vector<double>& c, ProgressSink& progress, bool keepMatrix = true);

// Transition and emission probabilities, the maximum-likelihood estimates
// from the observed sequence x and the hidden path h: the emissions of all L
// positions, the transitions from positions 0..L-2 (the last state is only
// the target of the last transition). A state that does not occur before
// the last position raises error 11 naming its index and leaves T and E as
// they were.
bool TrainHMM(std::int32_t N, std::int32_t M, std::int32_t L, const IndexSeq& x, const IndexSeq& h, Matrix& T,
              Matrix& E, ProgressSink& progress);

}  // namespace korvi::motifs
