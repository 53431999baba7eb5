#pragma once
// The transition/transversion ratio R and the gamma rate value c = 1/sqrt(alpha)
// estimated from repeated PHYLIP runs on one fixed tree: one parameter by
// Brent's method, both together by a downhill simplex. Every trial is a full
// run of the program; a run that fails counts as +infinity, so it can never
// win, and a search in which no run went through gives up.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
class Random;
}  // namespace korvi

namespace korvi::phylo::external {

class PhylipSession;

// The values used when estimation cannot start or every run failed.
inline constexpr double kFallbackRatio = 2.0;
inline constexpr double kFallbackRate = 1.414;

// Brent's method over the bracket (a, b) from x0: tolerance tol·|x| + guard,
// at most maxIter iterations, optionally stopping at the second trial whose
// value equals the best exactly. The progress runs from 0 to maxIter and is
// back at 0 at the end. The best point goes to x; the result is its value.
double PhylipBrent(double a, double x0, double b, double tol, double guard, int maxIter, bool stopAtSecondTie,
                   const std::function<double(double)>& f, double& x, ProgressSink* progress);

// The downhill simplex over two variables (reflection 1, contraction 0.5,
// expansion 2), its first vertices drawn around the start at 0.5 or 1.5
// times each coordinate (drawn again while the three lie on one line), trial points held at or above `lower`. It stops
// when the relative spread of the values falls below tol, after maxPasses
// passes, or when no vertex has a finite value; the point is the mean of the
// vertices, the value the smallest.
struct SimplexResult {
    std::array<double, 2> point{};
    double value = 0;
};
SimplexResult PhylipSimplex(const std::array<double, 2>& start, const std::array<double, 2>& lower, double tol,
                            int maxPasses, const std::function<double(const std::array<double, 2>&)>& f,
                            Random& random);

// A distance tree for the data under the short names, with the F84 ratio
// fitted on the way: false when none can be built.
using StartingTree = std::function<bool(std::string& newick, double& f84Ratio)>;

// The keystroke lines of the objective runs.
std::vector<std::string> DnamlRatioKeys(double R, double c, int k);
std::vector<std::string> DnamlGammaKeys(double R, double c, int k);
std::vector<std::string> PromlGammaKeys(double c, int k);

enum class EstimateOutcome { Estimated, NoStartingTree, EveryRunFailed };

// Estimation mode 1 (R by Brent), 2 (c by Brent) or 3 (both by the simplex,
// its first vertices drawn from `random`) for dnaml or dnamlk, on a starting
// tree when one is given, else on the user tree in "intree". R and c change
// only when estimated.
EstimateOutcome EstimateModelParams(PhylipSession& session, const StartingTree* startingTree, double& R, double& c,
                                    int mode, int k, ProgressSink* progress, Random& random);
// c for proml or promlk by Brent, on a starting tree when one is given, else
// on the user tree in "intree".
EstimateOutcome EstimateAlpha(PhylipSession& session, const StartingTree* startingTree, double& c, int k,
                              ProgressSink* progress);

// The note when no run of an estimation went through.
const std::string& EveryRunFailedNote();

}  // namespace korvi::phylo::external
