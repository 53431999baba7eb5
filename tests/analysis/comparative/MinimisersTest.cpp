// The one-dimensional and simplex minimisers of the character fits and the
// two test objectives that come with them.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "analysis/comparative/Minimisers.h"
#include "analysis/comparative/clsAmoebaF.h"
#include "analysis/comparative/clsBrent.h"
#include "support/ScriptedHost.h"

namespace korvi::analysis::comparative {
namespace {

// x^2 - x through clsBrent, counting the evaluations.
struct Parabola {
    int evaluations = 0;
    Objective1 objective() {
        return [this](double& x) {
            ++evaluations;
            return clsBrent().ReturnValue(x);
        };
    }
};

TEST(TestObjectives, BrentParabolaAndBesselAmoeba) {
    const clsBrent brent;
    EXPECT_DOUBLE_EQ(brent.ReturnValue(0.5), -0.25);
    EXPECT_DOUBLE_EQ(brent.ReturnValue(0.0), 0.0);
    EXPECT_DOUBLE_EQ(brent.ReturnValue(1.0), 0.0);

    const clsAmoebaF amoeba;
    EXPECT_NEAR(amoeba.BESSJ0(1.0), 0.76519768, 5e-9);
    EXPECT_NEAR(amoeba.BESSJ0(10.0), -0.24593576, 5e-9);
    EXPECT_NEAR(amoeba.BESSJ0(0.0), 1.0, 3e-9);
    EXPECT_DOUBLE_EQ(amoeba.BESSJ0(-3.7), amoeba.BESSJ0(3.7));
    // The rational form below 8 and the asymptotic form above meet at 8.
    EXPECT_NEAR(amoeba.BESSJ0(std::nextafter(8.0, 0.0)), amoeba.BESSJ0(8.0), 1e-9);
    EXPECT_NEAR(amoeba.AMOEB({0.0, 0.5, 0.6, 0.7}, 3), -0.4, 3e-9);
    // The squared distance, not the distance, enters J0.
    EXPECT_NEAR(amoeba.AMOEB({0.0, 1.5, 0.6, 0.7}, 3), 0.6 - amoeba.BESSJ0(1.0), 1e-15);
    EXPECT_NEAR(amoeba.AMOEB({0.0, 0.5, 0.6, 0.7 + std::sqrt(2.0)}, 3), 0.6 - amoeba.BESSJ0(2.0), 1e-12);
}

TEST(OneDimensional, BracketAndBrentFindTheParabolasMinimum) {
    Parabola f;
    double ax = 0.0, bx = 0.1, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    BracketMinLnL(f.objective(), ax, bx, cx, fa, fb, fc);
    EXPECT_LT(fb, fa);
    EXPECT_LT(fb, fc);
    EXPECT_GT((0.5 - std::min(ax, cx)) * (std::max(ax, cx) - 0.5), 0.0);
    double xmin = 0.0;
    const double fmin = BrentMinLnL(f.objective(), ax, bx, cx, 1e-9, 200, nullptr, xmin);
    EXPECT_NEAR(xmin, 0.5, 1e-7);
    EXPECT_NEAR(fmin, -0.25, 1e-14);
}

TEST(OneDimensional, ABracketFoundAtOnceCostsThreeEvaluations) {
    Parabola f;
    double ax = 0.0, bx = 0.4, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    BracketMinLnL(f.objective(), ax, bx, cx, fa, fb, fc);
    EXPECT_EQ(f.evaluations, 3);
    EXPECT_DOUBLE_EQ(ax, 0.0);
    EXPECT_DOUBLE_EQ(bx, 0.4);
    EXPECT_DOUBLE_EQ(cx, 0.4 + 1.618034 * 0.4);
}

TEST(OneDimensional, BracketingGoesOnUntilItBrackets) {
    // Far downhill from the start: one pass cannot reach the valley at 100.
    const Objective1 valley = [](double& x) { return (x - 100.0) * (x - 100.0); };
    double ax = 0.0, bx = 0.01, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    BracketMinLnL(valley, ax, bx, cx, fa, fb, fc);
    EXPECT_LT(std::min(ax, cx), 100.0);
    EXPECT_GT(std::max(ax, cx), 100.0);
    EXPECT_LT(fb, std::min(fa, fc));
}

TEST(OneDimensional, ADescendingTripleIsStillRefined) {
    // The bracket may come back as cx < bx < ax; Brent's method sorts its ends
    // instead of returning bx unrefined.
    Parabola f;
    double xmin = 0.0;
    const double fmin = BrentMinLnL(f.objective(), 1.0, 0.9, 0.0, 1e-9, 200, nullptr, xmin);
    EXPECT_NEAR(xmin, 0.5, 1e-7);
    EXPECT_NEAR(fmin, -0.25, 1e-14);
}

TEST(OneDimensional, KnownValueCostsOneEvaluationPerIteration) {
    Parabola f;
    double xmin = 0.0;
    test::ScriptedHost host;
    test::UseHost use(host);
    BrentMinLnL(f.objective(), 0.0, 0.3, 1.0, 1e-9, 200, &host.progress(), xmin);
    int iterations = 0;
    for (const auto& call : host.progressCalls)
        if (call.kind == test::ProgressCall::Value && call.a > 0) ++iterations;
    EXPECT_EQ(f.evaluations, iterations + 1);  // BrentMinLnL evaluates bx first
    EXPECT_EQ(host.progressCalls.front().kind, test::ProgressCall::Range);
    EXPECT_EQ(host.progressCalls.front().b, 200);
    EXPECT_EQ(host.progressCalls.back().a, 0);  // the bar goes back to 0

    Parabola g;
    BrentMinRate(g.objective(), 0.0, 0.3, 1.0, clsBrent().ReturnValue(0.3), 1e-9, 200, xmin);
    EXPECT_EQ(g.evaluations, iterations);
}

TEST(OneDimensional, AFlooredAbscissaStaysWhereTheObjectivePutIt) {
    // A rate objective floors a negative rate; the bracket point moves with it.
    std::vector<double> seen;
    const Objective1 rising = [&](double& x) {
        if (x < 0.0) x = 1e-7;
        seen.push_back(x);
        return x;
    };
    double ax = 0.5, bx = 0.2, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    BracketMinLnL(rising, ax, bx, cx, fa, fb, fc);
    for (double x : seen) EXPECT_GE(x, 1e-7);
    EXPECT_GE(std::min({ax, bx, cx}), 1e-7);
}

// A function given at a few points (the rest x^2), recording where it was evaluated.
struct TablePoints {
    std::map<double, double> table;
    std::vector<double> evaluated;
    ObjectiveN objective() {
        return [this](std::vector<double>& x) {
            evaluated.push_back(x[0]);
            const auto hit = table.find(x[0]);
            return hit != table.end() ? hit->second : x[0] * x[0];
        };
    }
};

TEST(Simplex, VarianceTestShrinksEveryVertexAndEndsAtTheCentroid) {
    // Reflection and contraction both worse than the highest vertex: shrink.
    TablePoints f;
    f.table = {{0.0, 0.0}, {1.0, 5.0}, {-1.0, 10.0}, {0.6, 7.0}};
    Simplex s{{0.0}, {1.0}};
    std::vector<double> point, values;
    const auto iterations = SimplexMinLnL(f.objective(), 1, s, 1.2, 0.6, 1e-10, 1, nullptr, point, values);
    EXPECT_EQ(iterations, 1);
    // start 0, 1; reflection -1; contraction 0.6; shrink re-evaluates both
    // vertices, the lowest among them; the centroid last.
    EXPECT_EQ(f.evaluated, (std::vector<double>{0.0, 1.0, -1.0, 0.6, 0.0, 0.5, 0.25}));
    EXPECT_DOUBLE_EQ(point[0], 0.25);
    EXPECT_DOUBLE_EQ(point[1], 0.0625);
}

TEST(Simplex, RelativeToleranceShrinkLeavesTheLowestAlone) {
    TablePoints f;
    f.table = {{0.0, 1.0}, {1.0, 5.0}, {-1.1, 10.0}, {0.5, 7.0}};
    Simplex p{{0.0}, {1.0}};
    std::vector<double> y{1.0, 5.0};
    std::vector<double> best;
    std::int32_t iter = 0;
    double fbest = 0.0;
    SimplexMinRates(f.objective(), p, y, 1, 1e-10, 1.1, 0.5, 2.0, 1, iter, best, fbest);
    EXPECT_EQ(iter, 1);
    // reflection 2.1 * 0 - 1.1 * 1; contraction 0.5; the shrink moves and
    // evaluates only the highest vertex.
    EXPECT_EQ(f.evaluated, (std::vector<double>{-1.1, 0.5, 0.5}));
    EXPECT_DOUBLE_EQ(best[0], 0.0);
    EXPECT_DOUBLE_EQ(fbest, 1.0);
}

TEST(Simplex, EqualStartValuesStillMakeOneIteration) {
    int evaluations = 0;
    const ObjectiveN flat = [&](std::vector<double>&) {
        ++evaluations;
        return 3.0;
    };
    Simplex s{{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}};
    std::vector<double> point, values;
    EXPECT_EQ(SimplexMinLnL(flat, 2, s, 1.2, 0.6, 1e-10, 500, nullptr, point, values), 1);
    EXPECT_EQ(evaluations, 5);  // three vertices, one reflection, the centroid
}

// The variance of the vertex values is the stopping test: minus a lnL of
// some 1e5 must not make it rounding noise (the sum of squares less m times
// the squared mean cancels there), so the search stops as it does at 0.
TEST(Simplex, VarianceTestStopsAlikeAtAnyOffset) {
    const auto run = [](double offset, std::vector<double>& point) {
        const ObjectiveN f = [offset](std::vector<double>& x) {
            return offset + (x[0] - 1.0) * (x[0] - 1.0) + 3.0 * (x[1] - 2.0) * (x[1] - 2.0);
        };
        Simplex s{{5.0, 5.0}, {6.0, 5.0}, {5.0, 6.0}};
        std::vector<double> values;
        return SimplexMinLnL(f, 2, s, 1.2, 0.6, 1e-10, 500, nullptr, point, values);
    };
    std::vector<double> atZero;
    const std::int32_t iterations = run(0.0, atZero);
    ASSERT_LT(iterations, 500);
    for (const double offset : {3e5, 3e6, 3e7}) {
        std::vector<double> point;
        EXPECT_NEAR(run(offset, point), iterations, 3) << offset;
        EXPECT_NEAR(point[0], 1.0, 1e-2) << offset;
        EXPECT_NEAR(point[1], 2.0, 1e-2) << offset;
    }
}

TEST(Simplex, BothVariantsReachTheAmoebaMinimum) {
    const clsAmoebaF amoeba;
    const ObjectiveN f = [&](std::vector<double>& x) { return amoeba.AMOEB({0.0, x[0], x[1], x[2]}, 3); };
    Simplex s{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    Simplex p = s;
    std::vector<double> point, values;
    test::ScriptedHost host;
    test::UseHost use(host);
    SimplexMinLnL(f, 3, s, 1.2, 0.6, 1e-20, 500, &host.progress(), point, values);
    EXPECT_NEAR(point[3], -0.4, 1e-8);
    EXPECT_EQ(host.progressCalls.front().b, 500);

    std::vector<double> y;
    for (auto& vertex : p) y.push_back(f(vertex));
    std::vector<double> best;
    std::int32_t iter = 0;
    double fbest = 0.0;
    SimplexMinRates(f, p, y, 3, 1e-10, 1.1, 0.5, 2.0, 500, iter, best, fbest);
    EXPECT_NEAR(fbest, -0.4, 1e-8);
    EXPECT_NEAR(best[0], 0.5, 0.05);
    EXPECT_NEAR(best[1], 0.6, 0.05);
    EXPECT_NEAR(best[2], 0.7, 0.05);
    EXPECT_LT(iter, 500);
}

}  // namespace
}  // namespace korvi::analysis::comparative
