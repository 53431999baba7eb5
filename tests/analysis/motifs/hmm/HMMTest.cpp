// The decoding and training routines on the worked examples of the model
// window's default model (states B, G, N; symbols A, B, C), on the edge cases
// of a single position, ties and impossible sequences, and on their faults.

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/motifs/hmm/HMM.h"
#include "numeric/Markov.h"
#include "sequence/SequenceTestSupport.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::motifs {
namespace {

using sequence::testing::RecordingProgress;

// Runs the plain and the long forms of Viterbi and Forward on small cases whose answers can be
// worked by hand, and then the counting trainer. A start column is built from the emissions of the
// first symbol, DecodeAll hands that same column to the four decoders, and the tests compare their
// paths, probabilities and scale factors. Other tests call the decoders directly to look at
// matrices, back pointers, cancelling and errors. Results come back through reference arguments,
// and matrices are indexed by state first and position second, both from 0.
const Matrix kT{{0.8, 0, 0.2}, {0.5, 0.2, 0.3}, {0.6, 0.2, 0.2}};
// Row k holds what state k emits, so B cannot emit A. In ACBAC, positions 1 and 4 must therefore
// be G or N, as both expected paths show.
const Matrix kE{{0, 0.1, 0.9}, {0.7, 0.2, 0.1}, {0.3, 0.4, 0.3}};
const IndexSeq kACBAC{0, 2, 1, 0, 2};

// Indexes 0, 1 and 2 pick B, G and N, so this suits three-state models only.
std::string Path(const IndexSeq& path) {
    std::string codes;
    for (auto s : path) codes += "BGN"[s];
    return codes;
}

// The first column of the two starts: E(k, x0) * P(k), or E(k, x0) / N.
std::vector<double> FirstColumn(const IndexSeq& x, bool equilibrium) {
    // The stationary distribution comes from kT, so a test that decodes with other matrices has to
    // pass its own start column to DecodeAll.
    std::vector<double> P = numeric::StationaryDistribution(kT, 3);
    std::vector<double> first(3);
    for (int k = 0; k < 3; ++k) first[k] = kE(k, x[0]) * (equilibrium ? P[k] : 1.0 / 3);
    return first;
}

// plain comes from Forward; probability, lnProbability and c come from ForwardLong, so a test can
// set the two forms side by side.
struct Decoded {
    std::string plainPath, longPath;
    double plain = 0, probability = 0, lnProbability = 0;
    std::vector<double> c;
};

// The matrices and the path are reused from one routine to the next, so each path is turned into
// text before the following call overwrites it. Passing the same start column to all four makes
// any difference between the forms a difference of arithmetic.
Decoded DecodeAll(const IndexSeq& x, const std::vector<double>& first, const Matrix& T = kT, const Matrix& E = kE) {
    Decoded d;
    RecordingProgress progress;
    Matrix V, F;
    ByteMatrix B;
    IndexSeq path;
    const auto L = static_cast<std::int32_t>(x.size());
    EXPECT_TRUE(Viterbi(3, 3, L, x, T, E, first, V, B, path));
    d.plainPath = Path(path);
    EXPECT_TRUE(ViterbiLong(3, 3, L, x, T, E, first, V, B, path, progress));
    d.longPath = Path(path);
    EXPECT_TRUE(Forward(3, 3, L, x, T, E, first, d.plain, F));
    EXPECT_TRUE(ForwardLong(3, 3, L, x, T, E, first, d.probability, d.lnProbability, F, d.c, progress));
    return d;
}

TEST(HMMDecoding, DefaultModelOnACBACWithBothStarts) {
    // G receives 0.2 of G and 0.2 of N, so N is four times G; balancing B the same way gives
    // 29/39, 2/39 and 8/39.
    const std::vector<double> P = numeric::StationaryDistribution(kT, 3);
    EXPECT_NEAR(P[0], 0.743590, 5e-7);
    EXPECT_NEAR(P[1], 0.051282, 5e-7);
    EXPECT_NEAR(P[2], 0.205128, 5e-7);

    // The start column is 0, 0.0359, 0.0615. At position 2, N gives 0.0615 * 0.6 = 0.0369 and G
    // gives 0.0359 * 0.5 = 0.0179, so the path to B begins in N.
    const Decoded eq = DecodeAll(kACBAC, FirstColumn(kACBAC, true));
    EXPECT_EQ(eq.plainPath, "NBNGB");
    EXPECT_EQ(eq.longPath, "NBNGB");
    EXPECT_NEAR(eq.plain, 7.6144E-04, 5e-9);
    EXPECT_NEAR(eq.probability, eq.plain, 1e-15);
    EXPECT_NEAR(eq.lnProbability, -7.18031, 5e-6);
    // A scale factor is 1 over the sum of its column before scaling: 0.0359 + 0.0615 = 0.0974
    // gives 10.263. The probability is 1 over the product of the factors, and its logarithm is
    // minus the sum of their logarithms.
    const std::vector<double> eqFactors{10.263, 1.673, 6.096, 7.368, 1.704};
    for (int t = 0; t < 5; ++t) EXPECT_NEAR(eq.c[t], eqFactors[t], 5e-4) << t;

    // With equal thirds the start column is 0, 0.2333, 0.1. Now G gives 0.2333 * 0.5 = 0.1167
    // against 0.1 * 0.6 = 0.06 from N, so the start alone changes the first state of the path.
    const Decoded uni = DecodeAll(kACBAC, FirstColumn(kACBAC, false));
    EXPECT_EQ(uni.plainPath, "GBNGB");
    EXPECT_EQ(uni.longPath, "GBNGB");
    EXPECT_NEAR(uni.plain, 2.5392E-03, 5e-8);
    EXPECT_NEAR(uni.lnProbability, -5.97591, 5e-6);
    // The scaled first column is 0, 0.7, 0.3. Symbol C then gives 0.53 * 0.9 + 0.2 * 0.1 + 0.27 *
    // 0.3 = 0.578, and 1 / 0.578 = 1.730104.
    const std::vector<double> uniFactors{3, 1.730104, 6.077813, 7.327560, 1.703753};
    for (int t = 0; t < 5; ++t) EXPECT_NEAR(uni.c[t], uniFactors[t], 5e-7) << t;
}

TEST(HMMDecoding, ViterbiMatricesHoldProbabilitiesOrTheirLogarithms) {
    const std::vector<double> first = FirstColumn(kACBAC, false);
    RecordingProgress progress;
    Matrix V, LV;
    ByteMatrix B, LB;
    IndexSeq path;
    Viterbi(3, 3, 5, kACBAC, kT, kE, first, V, B, path);
    ViterbiLong(3, 3, 5, kACBAC, kT, kE, first, LV, LB, path, progress);
    for (int k = 0; k < 3; ++k) {
        // The first column has no predecessor, so its back pointers are plain zeros and not
        // choices.
        EXPECT_EQ(B(k, 0), 0);
        for (int t = 0; t < 5; ++t) {
            EXPECT_EQ(B(k, t), LB(k, t)) << k << "," << t;
            // Where a probability is 0 its logarithm carries the floors of
            // every zero factor on the way.
            if (V(k, t) > 0)
                EXPECT_NEAR(LV(k, t), std::log(V(k, t)), 1e-9) << k << "," << t;
            else
                EXPECT_LT(LV(k, t), std::log(1E-82) + 1e-9) << k << "," << t;
        }
    }
    // B emits no A: its column-0 value is ln 1E-82, about -188.8.
    EXPECT_NEAR(LV(0, 0), std::log(1E-82), 1e-9);
    // The progress range spans the five positions, and the last value reported puts the bar back
    // to 0.
    EXPECT_EQ(progress.range, (std::pair<double, double>{0, 5}));
    EXPECT_EQ(progress.values.back(), 0);
}

// With one position no transition is used, so the results follow from the start column alone: its
// sum 0.1 + 0.3 + 0.3 = 0.7 is the probability, and the scaled column is each value over 0.7.
TEST(HMMDecoding, OnePosition) {
    const IndexSeq x{1};
    const std::vector<double> first{0.1, 0.3, 0.3};  // a tie between G and N
    Matrix V, F;
    ByteMatrix B;
    IndexSeq path;
    ASSERT_TRUE(Viterbi(3, 3, 1, x, kT, kE, first, V, B, path));
    EXPECT_EQ(Path(path), "G");
    double p = 0, lnP = 0;
    std::vector<double> c;
    Forward(3, 3, 1, x, kT, kE, first, p, F);
    EXPECT_DOUBLE_EQ(p, 0.7);
    RecordingProgress progress;
    ForwardLong(3, 3, 1, x, kT, kE, first, p, lnP, F, c, progress);
    EXPECT_DOUBLE_EQ(c[0], 1 / 0.7);
    EXPECT_DOUBLE_EQ(F(1, 0), 0.3 / 0.7);
    EXPECT_DOUBLE_EQ(p, 0.7);
    EXPECT_DOUBLE_EQ(lnP, std::log(0.7));

    // All zero: state 0.
    Viterbi(3, 3, 1, x, kT, kE, {0, 0, 0}, V, B, path);
    EXPECT_EQ(Path(path), "B");
}

TEST(HMMDecoding, TiesAndZeroColumnsGoToTheLowestState) {
    // Every state moves to every state alike and emits alike: all paths tie.
    const Matrix T(3, 3, 1.0 / 3);
    const Matrix E(3, 3, 1.0 / 3);
    const IndexSeq x{0, 1, 2, 1};
    // The start value 1/9 is 1/3 for the state times 1/3 for the symbol, which keeps the states
    // level from the first column on.
    const Decoded d = DecodeAll(x, {1.0 / 9, 1.0 / 9, 1.0 / 9}, T, E);
    EXPECT_EQ(d.plainPath, "BBBB");
    EXPECT_EQ(d.longPath, "BBBB");

    // No state emits symbol A after the start: every later column is 0, so
    // the plain recursion points to state 0 and the probability is 0.
    Matrix noA = kE;
    for (int k = 0; k < 3; ++k) noA(k, 0) = 0;
    const IndexSeq x2{2, 0, 0};
    Matrix V, F;
    ByteMatrix B;
    IndexSeq path;
    Viterbi(3, 3, 3, x2, kT, noA, {0.3, 0.1, 0.1}, V, B, path);
    EXPECT_EQ(Path(path), "BBB");
    // The pointers of the last column choose among zeros and fall to state 0. The column before it
    // is not checked, because its pointers still choose among the start values 0.3, 0.1 and 0.1.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(B(k, 2), 0);
    // Starting from -1 shows that the 0 was written by Forward and not left over.
    double p = -1;
    Forward(3, 3, 3, x2, kT, noA, {0.3, 0.1, 0.1}, p, F);
    EXPECT_EQ(p, 0);
}

// A column that sums to 0 has no scale factor, so the rescaled form must stop where the plain form
// returns 0. The first case fails at the third symbol, which the message counts from 1; the second
// fails at once, on a start column of zeros.
TEST(HMMDecoding, RescaledForwardRefusesAnImpossibleSequence) {
    Matrix noA = kE;
    for (int k = 0; k < 3; ++k) noA(k, 0) = 0;
    Matrix F;
    std::vector<double> c;
    double p = 0, lnP = 0;
    RecordingProgress progress;
    const CaughtError error =
        test::Raised([&] { ForwardLong(3, 3, 3, {2, 1, 0}, kT, noA, {0.3, 0.1, 0.1}, p, lnP, F, c, progress); });
    EXPECT_EQ(error.number, errnum::DivisionByZero);
    EXPECT_NE(error.description.find("position 3"), std::string::npos) << error.description;
    EXPECT_REFUSAL(ForwardLong(3, 3, 2, {2, 1}, kT, kE, {0, 0, 0}, p, lnP, F, c, progress),
                     errnum::DivisionByZero);
}

TEST(HMMDecoding, LongSequencesUnderflowOnlyInThePlainForms) {
    IndexSeq x(1000000);
    // The formula repeats ABCBCACAB, so all three symbols keep occurring.
    for (std::size_t t = 0; t < x.size(); ++t) x[t] = static_cast<std::uint8_t>((t * 7 + t / 3) % 3);
    const Decoded d = DecodeAll(x, FirstColumn(x, true));
    EXPECT_EQ(d.plain, 0);
    EXPECT_EQ(d.probability, 0);  // below the smallest double, as its logarithm says
    // The smallest positive double has a logarithm near -744, far above the value here, so only
    // the logarithm can carry the result.
    EXPECT_TRUE(std::isfinite(d.lnProbability));
    EXPECT_LT(d.lnProbability, -1e6);
    EXPECT_GT(d.lnProbability, -2e6);
    // The plain path has collapsed onto state 0 where its values underflowed.
    EXPECT_EQ(d.plainPath.substr(d.plainPath.size() - 1000), std::string(1000, 'B'));
    EXPECT_NE(d.longPath.substr(d.longPath.size() - 1000), std::string(1000, 'B'));
}

// Index 0 of each pair asks for the last column alone and index 1 for the whole matrix. The back
// pointers must be complete in both, since the path is traced through them.
TEST(HMMDecoding, KeepingOnlyTheLastColumnChangesNothingElse) {
    IndexSeq x(3000);
    for (std::size_t t = 0; t < x.size(); ++t) x[t] = static_cast<std::uint8_t>((t * t + t / 7) % 3);
    const std::vector<double> first = FirstColumn(x, true);
    const auto L = static_cast<std::int32_t>(x.size());
    RecordingProgress progress;
    for (bool log : {false, true}) {
        Matrix V[2], F[2];
        ByteMatrix B[2];
        IndexSeq path[2];
        double p[2] = {}, lnP[2] = {};
        std::vector<double> c[2];
        for (int keep = 0; keep < 2; ++keep) {
            if (log) {
                ViterbiLong(3, 3, L, x, kT, kE, first, V[keep], B[keep], path[keep], progress, keep);
                ForwardLong(3, 3, L, x, kT, kE, first, p[keep], lnP[keep], F[keep], c[keep], progress, keep);
            } else {
                Viterbi(3, 3, L, x, kT, kE, first, V[keep], B[keep], path[keep], keep);
                Forward(3, 3, L, x, kT, kE, first, p[keep], F[keep], keep);
            }
        }
        EXPECT_EQ(path[0], path[1]);
        EXPECT_EQ(p[0], p[1]);
        // The plain forms do not set lnP or c, so this comparison and the next one tell something
        // only in the logarithmic pass.
        EXPECT_EQ(lnP[0], lnP[1]);
        EXPECT_EQ(c[0], c[1]);
        // A fatal check, because the loop below reads column 0 as the last position.
        ASSERT_EQ(V[0].cols(), 1u);
        ASSERT_EQ(F[0].cols(), 1u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(V[0](k, 0), V[1](k, L - 1));
            EXPECT_EQ(F[0](k, 0), F[1](k, L - 1));
            // Stops at the first difference instead of reporting up to 9,000 of them.
            for (int t = 0; t < L; ++t) ASSERT_EQ(B[0](k, t), B[1](k, t));
        }
    }
}

TEST(HMMDecoding, StopLeavesTheLongFormsWithTheCancelError) {
    // Symbol B is emitted by all three states, so ForwardLong cannot end with a division by zero
    // before the cancel request is seen.
    IndexSeq x(100000, 1);
    const std::vector<double> first = FirstColumn(x, true);
    test::ScriptedHost ui;
    test::UseHost use(ui);
    Matrix V, F;
    ByteMatrix B;
    IndexSeq path;
    std::vector<double> c;
    double p = 0, lnP = 0;
    ui.requestCancelAfter(2);
    EXPECT_TRUE_ERROR(ViterbiLong(3, 3, 100000, x, kT, kE, first, V, B, path, ui.progress()),
                     errnum::DialogCancelled);
    // The request is set again for the second routine, so that each is stopped in its own run.
    ui.requestCancelAfter(0);
    EXPECT_TRUE_ERROR(ForwardLong(3, 3, 100000, x, kT, kE, first, p, lnP, F, c, ui.progress()),
                     errnum::DialogCancelled);
}

// In turn: symbol 3 where 0 to 2 exist, a length of 6 for five symbols, a start column of two
// values for three states, and a negative transition, which has no logarithm.
TEST(HMMDecoding, FaultsOfTheCallerAreRunErrors) {
    Matrix V, F;
    ByteMatrix B;
    IndexSeq path;
    RecordingProgress progress;
    EXPECT_TRUE_ERROR(Viterbi(3, 3, 2, {0, 3}, kT, kE, {1, 1, 1}, V, B, path), errnum::SubscriptOutOfRange);
    EXPECT_TRUE_ERROR(Viterbi(3, 3, 6, kACBAC, kT, kE, {1, 1, 1}, V, B, path), errnum::SubscriptOutOfRange);
    EXPECT_TRUE_ERROR(Viterbi(3, 3, 5, kACBAC, kT, kE, {1, 1}, V, B, path), errnum::SubscriptOutOfRange);
    Matrix negative = kT;
    negative(1, 1) = -0.5;
    EXPECT_TRUE_ERROR(ViterbiLong(3, 3, 5, kACBAC, negative, kE, {1, 1, 1}, V, B, path, progress),
                     errnum::InvalidCall);
}

TEST(HMMTraining, CountsTransitionsAndEveryEmission) {
    // ACBACCCBCB with the states NBNGBBBBBN: N emits A, B and, last, B.
    const IndexSeq x{0, 2, 1, 0, 2, 2, 2, 1, 2, 1};
    const IndexSeq h{2, 0, 2, 1, 0, 0, 0, 0, 0, 2};
    Matrix T, E;
    RecordingProgress progress;
    ASSERT_TRUE(TrainHMM(3, 3, 10, x, h, T, E, progress));
    // The last position has no successor, so it counts as an emission but not as a transition. B
    // is left six times, four to B and two to N, giving 2/3 and 1/3. N is left twice but emits
    // three times, A, B, B, so its rows are divided by 2 and by 3.
    const Matrix wantT{{2.0 / 3, 0, 1.0 / 3}, {1, 0, 0}, {0.5, 0.5, 0}};
    const Matrix wantE{{0, 1.0 / 6, 5.0 / 6}, {1, 0, 0}, {1.0 / 3, 2.0 / 3, 0}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_DOUBLE_EQ(T(i, j), wantT(i, j)) << i << j;
            EXPECT_DOUBLE_EQ(E(i, j), wantE(i, j)) << i << j;
        }
    }
    EXPECT_EQ(progress.values.back(), 0);
}

TEST(HMMTraining, AStateMissingBeforeTheLastPositionLeavesTheMatrices) {
    // The 1 x 1 matrices holding 9 are markers: a refused training must neither resize nor
    // overwrite them.
    Matrix T{{9}}, E{{9}};
    RecordingProgress progress;
    // G (1) occurs only at the last position.
    EXPECT_REFUSAL(TrainHMM(3, 3, 4, {0, 1, 2, 0}, {0, 2, 0, 1}, T, E, progress), errnum::DivisionByZero);
    // One position counts nothing at all.
    EXPECT_REFUSAL(TrainHMM(1, 1, 1, {0}, {0}, T, E, progress), errnum::DivisionByZero);
    EXPECT_EQ(T, (Matrix{{9}}));
    EXPECT_EQ(E, (Matrix{{9}}));
    EXPECT_TRUE_ERROR(TrainHMM(3, 3, 2, {0, 3}, {0, 0}, T, E, progress), errnum::SubscriptOutOfRange);
}

}  // namespace
}  // namespace korvi::motifs
