// The long numeric loops stop when the user presses Stop: each leaves with
// the cancel error at its next poll instead of running to its end.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/RunErrorChecks.h"
#include "foundation/Host.h"
#include "numeric/DataTool.h"
#include "numeric/KoNumRec.h"
#include "numeric/Matrix.h"
#include "numeric/NumRecKeltaro.h"
#include "numeric/ThinPointsForScreen.h"
#include "support/ScriptedHost.h"

namespace korvi::numeric {
namespace {

// Every element is nonzero, so Jacobi has rotations to do: with n = 12, A(0, 0) is 13 and A(1, 0)
// is 0.5.
Matrix Symmetric(int n) {
    Matrix A(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) A(i, j) = A(j, i) = 1.0 / (1 + i + j) + (i == j ? n : 0);
    return A;
}

TEST(LoopCancel, EachLongLoopStopsAtItsNextPoll) {
    // A constant expression, so the lambdas below can use it without a capture.
    const int n = 12;
    const struct {
        const char* name;
        // Must leave the loop work to do: a loop that ends before the stop raises nothing, and the
        // test fails.
        int updatesBeforeStop;
        std::function<void(ProgressSink&)> run;
    } loops[] = {
        {"JacobiEigen", 5,
         [](ProgressSink& bar) {
             Matrix A = Symmetric(n), V;
             JacobiEigen(A, n, V, 1e-12, &bar);
         }},
        {"MinD", 0,
         [](ProgressSink& bar) {
             std::vector<double> D(n * n, 1.0);
             MinD(true, n, D, true, &bar);
         }},
        {"StandardizeMatrixMissing", 3,
         [](ProgressSink& bar) {
             Matrix M = Symmetric(n);
             StandardizeMatrixMissing(M, n, n, true, -99, &bar);
         }},
        {"ThinPointsForScreen", 4,
         [](ProgressSink& bar) {
             std::vector<double> X(n);
             Matrix Y(n, 1);
             for (int i = 0; i < n; ++i) X[i] = Y(i, 0) = i;
             int points = n;
             ThinPointsForScreen(X, Y, points, 1, &bar, 5, ScreenTwips{1000, 1000});
         }},
    };
    for (const auto& loop : loops) {
        // The host is declared before the guard that refers to it, so it outlives the guard in
        // each round.
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.requestCancelAfter(loop.updatesBeforeStop);
        const CaughtError e = test::Raised([&] { loop.run(host().progress()); });
        EXPECT_EQ(e.number, errnum::DialogCancelled) << loop.name;
        // The source of the error must equal the name in the table exactly, so the names are more
        // than labels for the output.
        EXPECT_EQ(e.source, loop.name);
    }
}

}  // namespace
}  // namespace korvi::numeric
