#include "analysis/motifs/hmm/HMM.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/CancelRequest.h"
#include "foundation/RaiseError.h"

namespace korvi::motifs {

namespace {

// The bar moves, and Stop is asked for, once per this many positions: a
// million-symbol run then costs a few hundred updates, not a million.
constexpr std::int32_t kHmmProgressStride = 4096;
// Keeps the logarithm of a zero probability finite (ln 1E-82 is about -188.8).
constexpr double kLogFloor = 1E-82;

[[noreturn]] void BadShape(const char* source, const std::string& what) {
    RaiseError(errnum::SubscriptOutOfRange, source, what);
}

// Every index the recursion will use must lie inside the model: a caller's
// fault is a run-time error, never a read beyond an array.
void CheckApplyInput(const char* source, std::int32_t N, std::int32_t L, const IndexSeq& x, const Matrix& T,
                     const Matrix& E, const std::vector<double>& I) {
    if (N < 1 || L < 1) BadShape(source, "The model needs at least one state and the sequence one symbol.");
    const auto n = static_cast<std::size_t>(N);
    if (T.rows() != n || T.cols() != n || E.rows() != n || I.size() != n)
        BadShape(source, "The matrices do not match the number of states.");
    if (x.size() < static_cast<std::size_t>(L)) BadShape(source, "The sequence is shorter than its stated length.");
    for (std::int32_t t = 0; t < L; ++t) {
        if (x[t] >= E.cols())
            BadShape(source, "Symbol index " + std::to_string(x[t]) + " at position " + std::to_string(t + 1) +
                                 " lies beyond the emission matrix.");
    }
}

void MarkProgress(ProgressSink& progress, std::int32_t t, const char* source) {
    if (t % kHmmProgressStride != 0) return;
    progress.setValue(t);
    ThrowIfCancelled(source);
}

double LogOf(double p) {
    const double shifted = p + kLogFloor;
    if (!(shifted > 0))
        RaiseError(errnum::InvalidCall, "ViterbiLong", "A probability below 0 has no logarithm.");
    return std::log(shifted);
}

// The columns of a recursion over the sequence: every column, for a caller
// that prints them, or only the two a step needs, which a long sequence
// decodes far faster without the memory of the whole matrix. Either way the
// matrix ends with the columns kept (the last one alone when not all).
class RecursionColumns {
public:
    RecursionColumns(Matrix& m, std::int32_t N, std::int32_t L, bool keepAll)
        : m_(m), keepAll_(keepAll), L_(L) {
        m_.reset(N, keepAll ? L : std::min(L, 2));
    }
    double& operator()(std::int32_t k, std::int32_t t) { return m_(k, keepAll_ ? t : t & 1); }
    void finish() {
        if (keepAll_) return;
        Matrix last(m_.rows(), 1);
        for (std::size_t k = 0; k < m_.rows(); ++k) last(k, 0) = (*this)(static_cast<std::int32_t>(k), L_ - 1);
        m_ = std::move(last);
    }

private:
    Matrix& m_;
    bool keepAll_;
    std::int32_t L_;
};

// Ties, and columns of zeros, go to the lowest-numbered state: a candidate
// replaces the best only when strictly greater.
std::uint8_t BestEndState(RecursionColumns& V, std::int32_t N, std::int32_t last, double start) {
    double best = start;
    std::uint8_t pointer = 0;
    for (std::int32_t k = 0; k < N; ++k) {
        if (V(k, last) > best) {
            best = V(k, last);
            pointer = static_cast<std::uint8_t>(k);
        }
    }
    return pointer;
}

void Backtrack(const ByteMatrix& B, std::int32_t L, IndexSeq& path, ProgressSink* progress) {
    for (std::int32_t t = L - 1; t >= 1; --t) {
        path[t - 1] = B(path[t], t);
        if (progress && t % kHmmProgressStride == 0) progress->setValue(t);
    }
}

// The recursion shared by both Viterbi forms: `combine` joins a predecessor's
// value with the step (a product, or a sum of logarithms), `emit` adds the
// emission, `start` is the value every candidate must beat.
template <class Combine, class Emit, class Step>
void ViterbiRecursion(std::int32_t N, std::int32_t L, const IndexSeq& x, const std::vector<double>& first,
                      RecursionColumns& V, ByteMatrix& B, IndexSeq& path, double start, Combine combine, Emit emit,
                      Step afterColumn) {
    B = ByteMatrix(N, L);
    path.assign(L, 0);
    for (std::int32_t k = 0; k < N; ++k) V(k, 0) = first[k];
    std::vector<double> best(N);
    for (std::int32_t t = 1; t < L; ++t) {
        for (std::int32_t j = 0; j < N; ++j) {
            double top = start;
            std::uint8_t pointer = 0;
            for (std::int32_t k = 0; k < N; ++k) {
                const double candidate = combine(V(k, t - 1), k, j);
                if (candidate > top) {
                    top = candidate;
                    pointer = static_cast<std::uint8_t>(k);
                }
            }
            B(j, t) = pointer;
            best[j] = top;
        }
        for (std::int32_t j = 0; j < N; ++j) V(j, t) = emit(best[j], j, x[t]);
        afterColumn(t);
    }
    path[L - 1] = BestEndState(V, N, L - 1, start);
    V.finish();
}

}  // namespace

bool Viterbi(std::int32_t N, std::int32_t, std::int32_t L, const IndexSeq& x, const Matrix& T, const Matrix& E,
             const std::vector<double>& I, Matrix& V, ByteMatrix& B, IndexSeq& path, bool keepMatrix) {
    CheckApplyInput("Viterbi", N, L, x, T, E, I);
    RecursionColumns columns(V, N, L, keepMatrix);
    ViterbiRecursion(
        N, L, x, I, columns, B, path, 0.0, [&](double v, std::int32_t k, std::int32_t j) { return v * T(k, j); },
        [&](double best, std::int32_t j, std::uint8_t symbol) { return best * E(j, symbol); }, [](std::int32_t) {});
    Backtrack(B, L, path, nullptr);
    return true;
}

bool ViterbiLong(std::int32_t N, std::int32_t M, std::int32_t L, const IndexSeq& x, const Matrix& T,
                 const Matrix& E, const std::vector<double>& I, Matrix& V, ByteMatrix& B, IndexSeq& path,
                 ProgressSink& progress, bool keepMatrix) {
    CheckApplyInput("ViterbiLong", N, L, x, T, E, I);
    if (M < 1 || E.cols() != static_cast<std::size_t>(M))
        BadShape("ViterbiLong", "The emission matrix does not match the number of symbols.");
    Matrix LT(N, N);
    Matrix LE(N, M);
    std::vector<double> LI(N);
    for (std::int32_t i = 0; i < N; ++i) {
        LI[i] = LogOf(I[i]);
        for (std::int32_t j = 0; j < N; ++j) LT(i, j) = LogOf(T(i, j));
        for (std::int32_t k = 0; k < M; ++k) LE(i, k) = LogOf(E(i, k));
    }
    progress.setRange(0, L);
    RecursionColumns columns(V, N, L, keepMatrix);
    ViterbiRecursion(
        N, L, x, LI, columns, B, path, -1E300, [&](double v, std::int32_t k, std::int32_t j) { return LT(k, j) + v; },
        [&](double best, std::int32_t j, std::uint8_t symbol) { return LE(j, symbol) + best; },
        [&](std::int32_t t) { MarkProgress(progress, t, "ViterbiLong"); });
    Backtrack(B, L, path, &progress);
    progress.setValue(0);
    return true;
}

bool Forward(std::int32_t N, std::int32_t, std::int32_t L, const IndexSeq& x, const Matrix& T, const Matrix& E,
             const std::vector<double>& I, double& probability, Matrix& matrix, bool keepMatrix) {
    CheckApplyInput("Forward", N, L, x, T, E, I);
    RecursionColumns F(matrix, N, L, keepMatrix);
    for (std::int32_t k = 0; k < N; ++k) F(k, 0) = I[k];
    for (std::int32_t t = 1; t < L; ++t) {
        for (std::int32_t i = 0; i < N; ++i) {
            double s = 0;
            for (std::int32_t j = 0; j < N; ++j) s += F(j, t - 1) * T(j, i);
            F(i, t) = s * E(i, x[t]);
        }
    }
    probability = 0;
    for (std::int32_t k = 0; k < N; ++k) probability += F(k, L - 1);
    F.finish();
    return true;
}

bool ForwardLong(std::int32_t N, std::int32_t, std::int32_t L, const IndexSeq& x, const Matrix& T, const Matrix& E,
                 const std::vector<double>& I, double& probability, double& lnProbability, Matrix& F,
                 std::vector<double>& c, ProgressSink&, bool keepMatrix) {
    CheckApplyInput("ForwardLong", N, L, x, T, E, I);
    // Filled aside and handed over at the end: a refused sequence leaves F
    // as it was.
    Matrix filled;
    RecursionColumns scaled(filled, N, L, keepMatrix);
    std::vector<double> factors(L);
    const auto scaleColumn = [&](std::int32_t t) {
        double s = 0;
        for (std::int32_t k = 0; k < N; ++k) s += scaled(k, t);
        if (!(s > 0))
            korvi::Refuse(errnum::DivisionByZero, "ForwardLong",
                          t == 0 ? std::string("The first column sums to 0: the observed sequence has probability 0.")
                                 : "No state can emit the observed symbol at position " + std::to_string(t + 1) +
                                       ": the observed sequence has probability 0.");
        factors[t] = 1 / s;
        for (std::int32_t k = 0; k < N; ++k) scaled(k, t) *= factors[t];
    };
    for (std::int32_t k = 0; k < N; ++k) scaled(k, 0) = I[k];
    scaleColumn(0);
    for (std::int32_t t = 1; t < L; ++t) {
        for (std::int32_t i = 0; i < N; ++i) {
            double s = 0;
            for (std::int32_t j = 0; j < N; ++j) s += scaled(j, t - 1) * T(j, i);
            scaled(i, t) = E(i, x[t]) * s;
        }
        scaleColumn(t);
        if (t % kHmmProgressStride == 0) ThrowIfCancelled("ForwardLong");
    }
    double product = 1;
    for (double factor : factors) product *= factor;
    double lastSum = 0;
    for (std::int32_t k = 0; k < N; ++k) lastSum += scaled(k, L - 1);
    if (std::isfinite(product) && product > 0) {
        probability = lastSum / product;
        lnProbability = -std::log(product);
    } else {
        // The product is 1 / probability: beyond about 1E308 only the sum of
        // the factors' logarithms still holds the answer.
        double logSum = 0;
        for (double factor : factors) logSum += std::log(factor);
        lnProbability = std::log(lastSum) - logSum;
        probability = std::exp(lnProbability);
    }
    scaled.finish();
    F = std::move(filled);
    c = std::move(factors);
    return true;
}

bool TrainHMM(std::int32_t N, std::int32_t M, std::int32_t L, const IndexSeq& x, const IndexSeq& h, Matrix& T,
              Matrix& E, ProgressSink& progress) {
    if (N < 1 || M < 1 || L < 1) BadShape("TrainHMM", "The model needs states and symbols, the sequence a symbol.");
    if (x.size() < static_cast<std::size_t>(L) || h.size() < static_cast<std::size_t>(L))
        BadShape("TrainHMM", "The sequences are shorter than their stated length.");
    for (std::int32_t t = 0; t < L; ++t) {
        if (x[t] >= M || h[t] >= N)
            BadShape("TrainHMM", "An index at position " + std::to_string(t + 1) + " lies beyond the model.");
    }
    Matrix counts(N, N);
    Matrix emitted(N, M);
    progress.setRange(0, L);
    // Every position emits; every position but the last leads somewhere.
    for (std::int32_t t = 0; t < L; ++t) {
        if (t + 1 < L) counts(h[t], h[t + 1]) += 1;
        emitted(h[t], x[t]) += 1;
        if (t % kHmmProgressStride == 0) progress.setValue(t);
    }
    progress.setRange(0, N);
    for (std::int32_t j = 0; j < N; ++j) {
        double rowT = 0;
        double rowE = 0;
        for (std::int32_t k = 0; k < N; ++k) rowT += counts(j, k);
        for (std::int32_t k = 0; k < M; ++k) rowE += emitted(j, k);
        // A state missing from positions 0..L-2 has no transition to
        // estimate, and 0 / 0 must not reach a saved model.
        if (rowT == 0 || rowE == 0)
            korvi::Refuse(errnum::DivisionByZero, "TrainHMM",
                          "State " + std::to_string(j) + " does not occur before the last position of the hidden "
                          "states, so its probabilities cannot be estimated.");
        for (std::int32_t k = 0; k < N; ++k) counts(j, k) /= rowT;
        for (std::int32_t k = 0; k < M; ++k) emitted(j, k) /= rowE;
        progress.setValue(j);
    }
    progress.setValue(0);
    T = std::move(counts);
    E = std::move(emitted);
    return true;
}

}  // namespace korvi::motifs
