// The Procrustes fit: the worked example (a fit that needs a reflection),
// the invariances that per-axis standardisation and reflections promise,
// the accumulator contract and the errors of degenerate configurations.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/RunError.h"
#include "numeric/DataTool.h"
#include "numeric/KoNumRec.h"
#include "numeric/MatB.h"
#include "procrustes/mProcrustes.h"

namespace korvi::procrustes {
namespace {

// Exercises the Procrustes fit by two routes and checks that they agree. One route hands raw
// configurations, one landmark per row and one axis per column, to Procrustes, which standardises
// them itself. The other calls FitStandardized and FitResidual, which are given configurations
// that StandardizeConfiguration has already treated. Both routes add the residual to the caller's
// rss, so a test must start it at zero or subtract the starting value. The expected figures rest
// on this small pair, on transformations that standardising and turning can undo, and on random
// configurations from a fixed seed.
const Matrix kA{{0, 0}, {2, 0}, {0, 1}, {1, 3}};
const Matrix kB{{0, 1}, {2, 2}, {1, 0}, {3, 3}};

// Takes the dimensions from A alone, so B must have the same shape. The result includes `start`;
// with the default 0.0 it is the bare residual.
double Fit(const Matrix& A, const Matrix& B, double start = 0.0) {
    Matrix As, Bs;
    double rss = start;
    EXPECT_TRUE(Procrustes(A, B, static_cast<int>(A.rows()), static_cast<int>(A.cols()), As, Bs, rss));
    return rss;
}

TEST(ProcrustesFit, WorkedExampleNeedsTheReflection) {
    Matrix As, Bs;
    double rss = 0.0;
    ASSERT_TRUE(Procrustes(kA, kB, 4, 2, As, Bs, rss));
    EXPECT_NEAR(rss, 3.538921, 5e-7);
    EXPECT_NEAR(std::sqrt(rss), 1.881202, 5e-7);
    // The best proper rotation would leave 4.660744.
    EXPECT_GT(std::fabs(rss - 4.660744), 1.0);

    // The singular values of As'Bs, and the identity RSS = 2d(m-1) - 2 sum(s).
    Matrix C, U(2, 2), VT(2, 2);
    // kB is standardised afresh here so that the check does not depend on how the fit leaves Bs.
    Matrix standardB = kB;
    numeric::StandardizeMatrix(standardB, 4, 2, true);
    numeric::MatMultTranspose(As, standardB, C, true);
    // The decomposition works in place: afterwards the diagonal of C holds the singular values, no
    // longer the cross products.
    ASSERT_TRUE(numeric::SVDecompose(C, 2, 2, U, VT, 1e-10, 60));
    EXPECT_NEAR(C(0, 0), 3.950084, 5e-7);
    EXPECT_NEAR(C(1, 1), 0.280456, 5e-7);
    // Each standardised axis has a sum of squares of m - 1 = 3, so the two configurations total 2
    // * 2 * 3 = 12, and 12 - 2 * (3.950084 + 0.280456) = 3.538920, equal to the residual within
    // rounding. A proper rotation has to subtract the smaller value instead: 12 - 2 * (3.950084 -
    // 0.280456) = 4.660744, the figure ruled out above.
    EXPECT_NEAR(rss, 2 * 2 * 3 - 2 * (C(0, 0) + C(1, 1)), 1e-9);

    // The first configuration is standardised only, never turned.
    for (int c = 0; c < 2; ++c) {
        double sum = 0.0, sumSq = 0.0;
        for (int k = 0; k < 4; ++k) {
            sum += As(k, c);
            sumSq += As(k, c) * As(k, c);
        }
        EXPECT_NEAR(sum, 0.0, 1e-12);
        // 3.0 is m - 1 for four landmarks, which pins the divisor of the variance to m - 1 rather
        // than m.
        EXPECT_NEAR(sumSq, 3.0, 1e-12);
    }
    EXPECT_EQ(kA, (Matrix{{0, 0}, {2, 0}, {0, 1}, {1, 3}}));  // inputs untouched
}

// Swapping transposes the cross product matrix, which keeps its singular values and therefore the
// residual.
TEST(ProcrustesFit, SwappingThePairGivesTheSameResidual) {
    EXPECT_NEAR(Fit(kA, kB), Fit(kB, kA), 1e-12);
}

// Both coordinates are read from M, not from `out`, so writing column 0 cannot disturb column 1.
// The quarter turn, for example, takes (1.5, 2.25) to (-2.25, 1.5).
Matrix Transformed(const Matrix& M, double (*f)(double x, double y, int column)) {
    Matrix out = M;
    for (std::size_t k = 0; k < M.rows(); ++k)
        for (int c = 0; c < 2; ++c) out(k, c) = f(M(k, 0), M(k, 1), c);
    return out;
}

TEST(ProcrustesFit, ShiftScaleMirrorAndQuarterTurnLeaveNoResidual) {
    const Matrix face{{1.5, 2.25}, {3, -1}, {0.5, 4}, {-2, 0.75}, {2.5, 2.5}, {-1, -3}};
    struct Case {
        const char* what;
        double (*f)(double, double, int);
    };
    // Standardising cancels shifts and positive factors on each axis. What remains is at most a
    // sign change or an exchange of axes, which an orthogonal matrix undoes exactly.
    const std::vector<Case> cases = {
        {"identical", [](double x, double y, int c) { return c == 0 ? x : y; }},
        {"x scaled and shifted", [](double x, double y, int c) { return c == 0 ? 3.5 * x - 7 : y; }},
        {"both axes scaled differently", [](double x, double y, int c) { return c == 0 ? 0.1 * x : 40 * y + 2; }},
        {"mirror image", [](double x, double y, int c) { return c == 0 ? -x : y; }},
        {"quarter turn", [](double x, double y, int c) { return c == 0 ? -y : x; }},
    };
    for (const auto& c : cases) EXPECT_NEAR(Fit(face, Transformed(face, c.f)), 0.0, 1e-10) << c.what;

    // Another angle generally leaves a residual, since each axis is scaled on its own.
    const double t = 0.6;
    Matrix turned = face;
    for (std::size_t k = 0; k < face.rows(); ++k) {
        turned(k, 0) = std::cos(t) * face(k, 0) - std::sin(t) * face(k, 1);
        turned(k, 1) = std::sin(t) * face(k, 0) + std::cos(t) * face(k, 1);
    }
    EXPECT_GT(Fit(face, turned), 1e-3);
}

// (x, y, z) becomes (z, -x, y): the cyclic exchange alone is a proper rotation, and the single
// sign change makes it a reflection. A fit limited to rotations would leave a residual here.
TEST(ProcrustesFit, ThreeDimensionalMirrorLeavesNoResidual) {
    const Matrix A{{0, 0, 1}, {2, 1, 0}, {1, 3, 2}, {4, 0, 1}, {2, 2, 5}};
    Matrix B = A;
    for (std::size_t k = 0; k < A.rows(); ++k) {
        B(k, 0) = A(k, 2);
        B(k, 1) = -A(k, 0);
        B(k, 2) = A(k, 1);
    }
    EXPECT_NEAR(Fit(A, B), 0.0, 1e-10);
    EXPECT_GT(Fit(A, Matrix{{1, 0, 1}, {2, 1, 3}, {1, 0, 2}, {0, 0, 1}, {2, 5, 5}}), 0.1);
}

TEST(ProcrustesFit, ResidualIsAddedToTheAccumulator) {
    EXPECT_NEAR(Fit(kA, kB, 5.0), 5.0 + 3.538921, 5e-7);
}

TEST(ProcrustesFit, DegenerateConfigurationsRaiseDivisionByZero) {
    const std::vector<Matrix> bad = {
        Matrix{{1, 0}, {1, 2}, {1, 5}},  // x has no spread
        Matrix{{1, 2}},                  // one landmark
    };
    for (const auto& B : bad) {
        Matrix As, Bs;
        double rss = 0.0;
        const int m = static_cast<int>(B.rows());
        Matrix A(m, 2);
        // For three landmarks this gives (0, 0), (1, 1), (2, 4), which has spread on both axes, so
        // the error can only come from B. With one landmark A is degenerate as well.
        for (int k = 0; k < m; ++k) A(k, 0) = k, A(k, 1) = k * k;
        try {
            Procrustes(A, B, m, 2, As, Bs, rss);
            ADD_FAILURE() << "no error for " << m << " landmarks";
        } catch (const RunError& e) {
            EXPECT_EQ(e.number(), errnum::DivisionByZero);
        }
    }
}

// A configuration turned by a random orthogonal matrix (a mirror image when
// `mirror`), with noise of the given size, standardised.
Matrix Moved(const Matrix& A, bool mirror, double noise, std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    const std::size_t d = A.cols();
    // Gram-Schmidt on random columns gives the orthogonal matrix.
    Matrix Q(d, d);
    for (std::size_t c = 0; c < d; ++c) {
        for (std::size_t r = 0; r < d; ++r) Q(r, c) = normal(rng);
        for (std::size_t p = 0; p < c; ++p) {
            double dot = 0.0;
            for (std::size_t r = 0; r < d; ++r) dot += Q(r, c) * Q(r, p);
            // The projection is taken off at once, so the next dot product sees the already
            // reduced column. Q(., p) has unit length by then, so no division is needed.
            for (std::size_t r = 0; r < d; ++r) Q(r, c) -= dot * Q(r, p);
        }
        double length = 0.0;
        for (std::size_t r = 0; r < d; ++r) length += Q(r, c) * Q(r, c);
        for (std::size_t r = 0; r < d; ++r) Q(r, c) /= std::sqrt(length);
    }
    // Negating one column keeps Q orthogonal and flips the sign of its determinant.
    if (mirror)
        for (std::size_t r = 0; r < d; ++r) Q(r, 0) = -Q(r, 0);
    Matrix B(A.rows(), d);
    for (std::size_t k = 0; k < A.rows(); ++k)
        for (std::size_t c = 0; c < d; ++c) {
            // The product is summed in place, which relies on a new Matrix starting at zero.
            for (std::size_t p = 0; p < d; ++p) B(k, c) += A(k, p) * Q(p, c);
            B(k, c) += noise * normal(rng);
        }
    // Scaling each axis again after the turn means that B generally keeps a residual against A
    // even when the noise is 0.
    StandardizeConfiguration(B, static_cast<int>(A.rows()), static_cast<int>(d));
    return B;
}

TEST(ProcrustesFit, ResidualWithoutTurningMatchesTheTurningFit) {
    // One generator feeds the sizes, the landmarks and Moved, so adding or reordering draws
    // changes every later sample.
    std::mt19937_64 rng(20261212);
    std::normal_distribution<double> normal;
    std::uniform_int_distribution<int> landmarks(3, 90);
    int compared = 0;
    for (const int d : {2, 3})
        for (int trial = 0; trial < 200; ++trial) {
            // Three landmarks in 3-D are included: centred, they span at most a plane, so the
            // smallest singular value is zero.
            const int m = landmarks(rng);
            Matrix A(m, d);
            for (int k = 0; k < m; ++k)
                for (int c = 0; c < d; ++c) A(k, c) = normal(rng) * (c + 1);
            StandardizeConfiguration(A, m, d);
            for (const double noise : {10.0, 0.3, 1e-2, 1e-4, 1e-7, 0.0})
                for (const bool mirror : {false, true}) {
                    const Matrix B = Moved(A, mirror, noise, rng);
                    Matrix turned;
                    double general = 1.0, fast = 1.0;  // both add to what is there
                    ASSERT_TRUE(FitStandardized(A, B, m, d, turned, general));
                    ASSERT_TRUE(FitResidual(A, B, m, d, SumOfSquares(A) + SumOfSquares(B), fast));
                    // The starting 1.0 is removed before the roots are taken, so distances are
                    // compared, not sums of squares.
                    ASSERT_NEAR(std::sqrt(fast - 1.0), std::sqrt(general - 1.0), 1e-12)
                        << d << "-D, " << m << " landmarks, noise " << noise << (mirror ? ", mirrored" : "");
                    ++compared;
                }
        }
    // 4800 comparisons; the count shows that no loop was skipped.
    EXPECT_EQ(compared, 2 * 200 * 6 * 2);
}

TEST(ProcrustesFit, ResidualWithoutTurningKeepsTheWorkedExample) {
    Matrix A = kA, B = kB;
    StandardizeConfiguration(A, 4, 2);
    StandardizeConfiguration(B, 4, 2);
    double rss = 0.0;
    // FitResidual gets the total sum of squares from the caller, here 6 + 6 = 12.
    ASSERT_TRUE(FitResidual(A, B, 4, 2, SumOfSquares(A) + SumOfSquares(B), rss));
    EXPECT_NEAR(rss, Fit(kA, kB), 1e-12);
    EXPECT_NEAR(rss, 3.538921, 5e-7);
}

}  // namespace
}  // namespace korvi::procrustes
