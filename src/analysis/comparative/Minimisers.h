#pragma once
// The minimisers of the character fits: bracketing and Brent's method in one
// variable, and the two downhill-simplex variants in several. Each takes its
// objective as a callable; the caller passes the coefficients, tolerances and
// iteration caps its fit was tuned with.
//
// An objective receives its point by reference and may move it (a rate below
// zero is floored or redrawn); the minimisers go on from the point as the
// objective left it.

#include <cstdint>
#include <functional>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::comparative {

using Objective1 = std::function<double(double&)>;
using ObjectiveN = std::function<double(std::vector<double>&)>;
// Vertices of a simplex, each a point of n coordinates.
using Simplex = std::vector<std::vector<double>>;

// Turns ax, bx into a triple ax, bx, cx with f(bx) below f(ax) and f(cx),
// going downhill from the lower of the two by golden steps and parabolas. The
// passes repeat until the triple brackets a minimum or the search stalls (a
// bounded number of passes), so that Brent's method is handed a true bracket
// whenever the function has one.
void BracketMinLnL(const Objective1& f, double& ax, double& bx, double& cx, double& fa, double& fb, double& fc);

// Brent's method on a bracketing triple (its ends in either order), to the
// relative tolerance tol, at most itmax iterations; f(bx) is evaluated first.
// The bar, when given, runs 0..itmax with the iteration. Returns f(xmin).
double BrentMinLnL(const Objective1& f, double ax, double bx, double cx, double tol, std::int32_t itmax,
                   ProgressSink* bar, double& xmin);
// The same with the caller's known value fx = f(bx) and no bar.
double BrentMinRate(const Objective1& f, double ax, double bx, double cx, double fx, double tol,
                    std::int32_t itmax, double& xmin);

// The variance-test simplex (reflection 1, the given expansion and
// contraction, every vertex halfway to the lowest on a shrink). It evaluates
// the n + 1 start vertices itself, stops when the variance of the vertex
// values is at most tol or after maxIter iterations (at least one is made),
// and ends by evaluating the centroid of the final simplex: point holds its
// n coordinates and, at index n, its value, so that the objective's last
// evaluation is the returned point. The bar, when given, runs 0..maxIter.
// The per-site fits run it without a bar (SimplexMinLnLSite).
// Returns the number of iterations made.
std::int32_t SimplexMinLnL(const ObjectiveN& f, std::int32_t n, Simplex& simplex, double expansion,
                           double contraction, double tol, std::int32_t maxIter, ProgressSink* bar,
                           std::vector<double>& point, std::vector<double>& values);

// The relative-tolerance simplex: vertices p with their values y given by the
// caller (both updated), stop when 2|y_hi - y_lo| / (|y_lo| + |y_hi|) < ftol
// or after maxIter iterations; the lowest vertex is not moved by a shrink.
// best and fbest receive the lowest vertex of the final simplex, which is not
// evaluated again.
void SimplexMinRates(const ObjectiveN& f, Simplex& p, std::vector<double>& y, std::int32_t n, double ftol,
                     double reflection, double contraction, double expansion, std::int32_t maxIter,
                     std::int32_t& iter, std::vector<double>& best, double& fbest);

}  // namespace korvi::analysis::comparative
