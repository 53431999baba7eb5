// Decoding and training against independent programs on 50 random models
// (2-6 states, 2-6 symbols, every probability above 0, so that no two paths
// tie) and sequences of 10 to 10,000 symbols drawn from them: the Viterbi
// path and its log score against Biopython's viterbi, the forward
// probability against the forward recursion in log space written with numpy,
// and training against Biopython's known-state trainer on the whole
// sequence. One Python run answers every case.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>

#include "analysis/motifs/hmm/HMM.h"
#include "numeric/Markov.h"
#include "sequence/SequenceTestSupport.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

using sequence::testing::RecordingProgress;
using sequence::testing::RunOracle;

// Generates seeded random cases, hands them to the Python script as one text file, and reads its
// answers back in the same case order. Each case carries its model, start vector, symbols and the
// states that produced them. ViterbiLong and ForwardLong are compared on every case, the plain
// Viterbi and Forward only where their products stay representable, and TrainHMM only where every
// state is left at least once. Counters at the end make sure those conditions did not skip too
// much.
struct Case {
    int N = 0, M = 0;
    Matrix T, E;
    std::vector<double> start;  // P(k) or 1 / N
    IndexSeq x, h;
};

// Dividing by the row sum turns raw values such as 0.2 and 0.6 into 0.25 and 0.75. Raw values
// start at 0.05, so no entry is 0 and every logarithm taken later is finite.
Matrix RandomStochastic(std::mt19937& rng, int rows, int cols) {
    std::uniform_real_distribution<double> u(0.05, 1.0);
    Matrix m(rows, cols);
    for (int i = 0; i < rows; ++i) {
        double sum = 0;
        for (int j = 0; j < cols; ++j) sum += m(i, j) = u(rng);
        for (int j = 0; j < cols; ++j) m(i, j) /= sum;
    }
    return m;
}

// Subtracts the probabilities from a uniform number until it turns negative. With p = {0.25, 0.75}
// and r = 0.4, 0.15 is left after the first, so index 1 is drawn. The last index takes whatever
// remains, so rounding in the sum cannot run past the end.
std::size_t Draw(std::mt19937& rng, const double* p, int n) {
    double r = std::uniform_real_distribution<double>(0, 1)(rng);
    for (int k = 0; k < n - 1; ++k) {
        if ((r -= p[k]) < 0) return k;
    }
    return n - 1;
}

std::vector<Case> RandomCases(int count) {
    // The fixed seed gives the same cases on each run with the same library; adding or reordering
    // draws changes all the cases that follow.
    std::mt19937 rng(7601);
    std::vector<Case> cases;
    for (int c = 0; c < count; ++c) {
        Case k;
        k.N = std::uniform_int_distribution<int>(2, 6)(rng);
        k.M = std::uniform_int_distribution<int>(2, 6)(rng);
        k.T = RandomStochastic(rng, k.N, k.N);
        k.E = RandomStochastic(rng, k.N, k.M);
        // Alternates between the equilibrium start and the uniform start, so both are compared.
        if (c % 2 == 0) {
            k.start = numeric::StationaryDistribution(k.T, k.N);
        } else {
            k.start.assign(k.N, 1.0 / k.N);
        }
        // Uniform in the logarithm: a length from 10 to 100 is as likely as one from 1,000 to
        // 10,000. This supplies the short sequences that the plain forms need.
        const auto L = static_cast<std::size_t>(std::exp(std::uniform_real_distribution<double>(std::log(10.0),
                                                                                                  std::log(10000.0))(rng)));
        std::size_t state = Draw(rng, k.start.data(), k.N);
        for (std::size_t t = 0; t < L; ++t) {
            if (t > 0) state = Draw(rng, k.T.row(state), k.N);
            k.h.push_back(static_cast<std::uint8_t>(state));
            k.x.push_back(static_cast<std::uint8_t>(Draw(rng, k.E.row(state), k.M)));
        }
        cases.push_back(std::move(k));
    }
    return cases;
}

// One digit per index is enough because there are at most 6 states or symbols; FromDigits is the
// inverse.
std::string Digits(const IndexSeq& s) {
    std::string d;
    for (auto v : s) d += static_cast<char>('0' + v);
    return d;
}

void WriteCases(const std::string& path, const std::vector<Case>& cases) {
    std::ofstream out(path);
    // 17 significant digits let a double be read back exactly, so both sides work on the same
    // model.
    out << std::setprecision(17) << cases.size() << "\n";
    for (const Case& k : cases) {
        out << k.N << " " << k.M << "\n";
        for (const Matrix* m : {&k.T, &k.E}) {
            for (std::size_t i = 0; i < m->rows(); ++i) {
                for (std::size_t j = 0; j < m->cols(); ++j) out << (*m)(i, j) << " ";
                out << "\n";
            }
        }
        for (double v : k.start) out << v << " ";
        out << "\n" << Digits(k.x) << "\n" << Digits(k.h) << "\n";
    }
}

// The natural logarithm of the path's probability. Paths that differ by a
// rotation of a cycle of states over repeated symbols have the same factors:
// such ties are resolved by rounding, so paths are compared by their score.
double PathLogScore(const Case& k, const IndexSeq& path) {
    // The first position has no predecessor and takes the start probability in place of a
    // transition. The path must not be empty.
    double score = std::log(k.start[path[0]]) + std::log(k.E(path[0], k.x[0]));
    for (std::size_t t = 1; t < path.size(); ++t)
        score += std::log(k.T(path[t - 1], path[t])) + std::log(k.E(path[t], k.x[t]));
    return score;
}

IndexSeq FromDigits(const std::string& digits) {
    IndexSeq s;
    for (char c : digits) s.push_back(static_cast<std::uint8_t>(c - '0'));
    return s;
}

// The last position is left out because no transition follows it: a state seen only there has no
// outgoing transitions to estimate a row from.
bool EveryStateBeforeTheEnd(const Case& k) {
    std::vector<bool> seen(k.N);
    for (std::size_t t = 0; t + 1 < k.h.size(); ++t) seen[k.h[t]] = true;
    return std::find(seen.begin(), seen.end(), false) == seen.end();
}

TEST(HMMOracle, DecodingAndTrainingEqualBiopythonAndNumpy) {
    const std::vector<Case> cases = RandomCases(50);
    test::TempFolder folder;
    WriteCases(folder / "cases.txt", cases);
    std::istringstream oracle(RunOracle({"/usr/bin/python3", std::string(KORVI_SOURCE_DIR) +
                                                                 "/tests/analysis/motifs/hmm/hmm_oracle.py",
                                         folder / "cases.txt"}));
    int trained = 0, plainCompared = 0, samePath = 0;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const Case& k = cases[c];
        const auto L = static_cast<std::int32_t>(k.x.size());
        std::string wantPath;
        double wantScore = 0, wantLnForward = 0;
        oracle >> wantPath >> wantScore >> wantLnForward;
        Matrix wantT(k.N, k.N), wantE(k.N, k.M);
        for (int i = 0; i < k.N; ++i)
            for (int j = 0; j < k.N; ++j) oracle >> wantT(i, j);
        for (int i = 0; i < k.N; ++i)
            for (int j = 0; j < k.M; ++j) oracle >> wantE(i, j);
        // Short or malformed output fails the stream; stopping here avoids comparing leftover
        // values.
        ASSERT_TRUE(oracle) << "case " << c;

        std::vector<double> first(k.N);
        // The routines take the first column with the emission of x[0] already multiplied in, not
        // the bare start vector.
        for (int s = 0; s < k.N; ++s) first[s] = k.E(s, k.x[0]) * k.start[s];
        RecordingProgress progress;
        Matrix V, F;
        ByteMatrix B;
        IndexSeq path;
        ViterbiLong(k.N, k.M, L, k.x, k.T, k.E, first, V, B, path, progress);
        const double tolerance = 1e-9 * std::fabs(wantScore);
        // Scoring the oracle's own path first shows that PathLogScore and the oracle agree, before
        // it is used to judge a different path.
        EXPECT_NEAR(PathLogScore(k, FromDigits(wantPath)), wantScore, tolerance) << "case " << c;
        if (Digits(path) != wantPath)
            EXPECT_NEAR(PathLogScore(k, path), wantScore, tolerance) << "case " << c << ", a tie expected";
        else
            ++samePath;
        // V holds logarithms here, so its last cell on the path is the score itself; the plain
        // form below needs a log first.
        EXPECT_NEAR(V(path[L - 1], L - 1), wantScore, tolerance) << "case " << c;

        double p = 0, lnP = 0, plainP = 0;
        std::vector<double> factors;
        ForwardLong(k.N, k.M, L, k.x, k.T, k.E, first, p, lnP, F, factors, progress);
        EXPECT_NEAR(lnP, wantLnForward, 1e-10 * std::fabs(wantLnForward)) << "case " << c;
        Forward(k.N, k.M, L, k.x, k.T, k.E, first, plainP, F);
        // Within the range of a double the plain forms agree.
        if (wantScore > -600) {
            // exp(-600) is about 1e-260, well above the smallest normal double, near 2e-308.
            ++plainCompared;
            // The tolerance is scaled by the expected value; an absolute one would let any tiny
            // number pass.
            EXPECT_NEAR(plainP, std::exp(wantLnForward), 1e-10 * std::exp(wantLnForward)) << "case " << c;
            EXPECT_NEAR(p, plainP, 1e-10 * plainP) << "case " << c;
            IndexSeq plainPath;
            Viterbi(k.N, k.M, L, k.x, k.T, k.E, first, V, B, plainPath);
            EXPECT_NEAR(PathLogScore(k, plainPath), wantScore, tolerance) << "case " << c;
            EXPECT_NEAR(std::log(V(plainPath[L - 1], L - 1)), wantScore, tolerance) << "case " << c;
        }

        // This may skip only the training: the oracle's matrices were already read above, so the
        // stream stays in step with the cases.
        if (!EveryStateBeforeTheEnd(k)) continue;
        ++trained;
        Matrix T, E;
        TrainHMM(k.N, k.M, L, k.x, k.h, T, E, progress);
        for (int i = 0; i < k.N; ++i) {
            for (int j = 0; j < k.N; ++j) EXPECT_NEAR(T(i, j), wantT(i, j), 1e-12) << "case " << c;
            for (int j = 0; j < k.M; ++j) EXPECT_NEAR(E(i, j), wantE(i, j), 1e-12) << "case " << c;
        }
    }
    // The draws must exercise both roads of the comparison.
    EXPECT_GT(trained, 40);
    EXPECT_GT(plainCompared, 5);
    // Ties may change a path, but more than 45 of the 50 must match letter for letter.
    EXPECT_GT(samePath, 45);
}

}  // namespace
}  // namespace korvi::motifs
