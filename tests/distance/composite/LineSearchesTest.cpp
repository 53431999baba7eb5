// The line searches of the composite fits: analytic minima found from
// either end, an end that holds or moves on, and the limit said.

#include <gtest/gtest.h>

#include <cmath>

#include "distance/composite/LineSearches.h"

namespace korvi::distance::composite {
namespace {

// A point of a test function for the line search.
struct Slope {
    double fx = 0.0, fxx = 0.0;
    bool outside = false;
};

TEST(CompositeLineSearch, FindsAnalyticMinimaFromEitherEnd) {
    struct Case {
        double end, minimum;
        double (*df)(double);
        double (*ddf)(double);
    };
    const Case cases[] = {
        {3.0, std::log(3.0), [](double x) { return std::exp(x) - 3; }, [](double x) { return std::exp(x); }},
        {4.0, 2.0, [](double x) { return 1 - 4 / (x * x); }, [](double x) { return 8 / (x * x * x); }},
        {2.0, 1.0 / 3.0, [](double x) { return 3 * std::sinh(3 * x - 1); },
         [](double x) { return 9 * std::cosh(3 * x - 1); }},
    };
    for (const Case& c : cases)
        for (const double start : {0.01 * c.end, 0.99 * c.end}) {
            double end = c.end, lastX = 0.0;
            Slope last;
            const LineSearchResult r = NewtonLineSearch(
                start, end, false, 1e4, 1e-9, 100, [&](double x) { return Slope{c.df(x), c.ddf(x)}; }, last, lastX);
            EXPECT_TRUE(r.converged && !r.atEnd);
            EXPECT_NEAR(r.x, c.minimum, 1e-12 * c.minimum) << start;
            EXPECT_NEAR(lastX, r.x, 1e-9 * r.x);
            EXPECT_EQ(last.fx, c.df(lastX));
        }
}

TEST(CompositeLineSearch, TheEndHoldsOrMovesOnAndTheLimitIsSaid) {
    // 1 / (1 + x) falls everywhere; (x - 7)^2 is least beyond the first end;
    // the third is not defined below 0.5.
    const auto falling = [](double x) { return Slope{-1 / ((1 + x) * (1 + x)), 2 / ((1 + x) * (1 + x) * (1 + x))}; };
    const auto beyond = [](double x) { return Slope{2 * (x - 7), 2}; };
    const auto halfDefined = [](double x) { return x < 0.5 ? Slope{0, 0, true} : Slope{2 * (x - 1), 2}; };
    Slope last;
    double lastX = 0.0, end = 2.0;
    LineSearchResult r = NewtonLineSearch(0.5, end, false, 1e4, 1e-9, 100, falling, last, lastX);
    EXPECT_TRUE(r.atEnd);
    EXPECT_EQ(r.x, 2.0);
    EXPECT_EQ(lastX, 2.0);
    r = NewtonLineSearch(0.5, end, true, 300.0, 1e-9, 100, falling, last, lastX);
    EXPECT_TRUE(r.atEnd);
    EXPECT_EQ(r.x, 300.0);
    EXPECT_EQ(end, 300.0);
    end = 2.0;
    r = NewtonLineSearch(0.5, end, true, 1e4, 1e-9, 100, beyond, last, lastX);
    EXPECT_FALSE(r.atEnd);
    EXPECT_NEAR(r.x, 7.0, 1e-12);
    EXPECT_EQ(end, 10.0);
    end = 2.0;
    r = NewtonLineSearch(0.1, end, false, 1e4, 1e-9, 100, halfDefined, last, lastX);
    EXPECT_NEAR(r.x, 1.0, 1e-12);
    r = NewtonLineSearch(0.1, end, false, 1e4, 1e-9, 1, halfDefined, last, lastX);
    EXPECT_FALSE(r.converged);
}

}  // namespace
}  // namespace korvi::distance::composite
