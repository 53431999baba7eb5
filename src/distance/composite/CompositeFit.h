#pragma once
// The joint fit behind the composite distances: one set of F84 or TN93
// parameters shared by all pairs, one divergence variable x per pair, by
// least squares on the pairs' observed proportions of difference types or by
// maximum composite likelihood. The fit is Newton's method on the shared
// parameters with every pair's x profiled out: each step sets every pair's x
// to its optimum under the step's parameters (Newton on that pair alone,
// started where the pair's own slope in the parameters points), so that the
// criterion is only ever compared between points where it is minimal in
// every x, and the result is the optimum of the composite criterion.
//
// Expected proportions are sums of exponentials in x whose rates are linear
// in the shared parameters, which gives every derivative in closed form:
//   F84:  P(x) = A + B e^-x - C e^-(k+1)x,  Q(x) = 2 piR piY (1 - e^-x)
//   TN93: P1(x) = 2 piA piG / piR (piR + piY e^-2x - e^-2x ER),
//         P2(x) = 2 piC piU / piY (piY + piR e^-2x - e^-2x EY),
//         Q(x) = 2 piR piY (1 - e^-2x), ER = piR k1 + piY, EY = piY k2 + piR
// and the identity proportion I = 1 - the others for the likelihood.
//
// A fit object belongs to one call: two fits never share anything, and the
// pair loops run on every core.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sequence/composition/NucDiff.h"

namespace korvi::distance::composite {

enum class CompositeModel : std::uint8_t { F84 = 0, TN93 = 1, GTR = 2 };
enum class Criterion { LeastSquares, Likelihood };

// The counts of one pair that the fits read, a fraction of the pair
// counter's (base order A, G, C, U): the sites where both sequences hold
// base a, the sites where they hold a and b in either order (a > b, in the
// order (G,A), (C,A), (C,G), (U,A), (U,G), (U,C)), and the number of
// compared sites. Every pair of a large set is kept until its fit starts,
// so they are kept small.
struct PairCount {
    std::array<double, 4> same{};
    std::array<double, 6> changed{};
    std::int32_t L = 0;

    static PairCount Of(const sequence::PairCounts& S, const sequence::PairCounts& N, std::int32_t L);
    double Changed(int a, int b) const { return changed[static_cast<std::size_t>(a * (a - 1) / 2 + b)]; }
};

// Composite base frequencies and the products the models use.
struct Composition {
    double A = 0, G = 0, C = 0, U = 0;
    double R = 0, Y = 0, AG = 0, CU = 0, RY = 0;
};

// Observed proportions of one pair: A-G and C-U transitions, transversions,
// and 1 minus the three (below 1: the pair differs).
struct PairProportions {
    double p1 = 0, p2 = 0, q = 0, same = 1;
    bool differs() const { return same < 1.0; }
};

// The proportions of every pair and the composition pooled over all pairs'
// compared sites. False, with the reason in `why`, when a pair has no
// compared site (named through pairName) or when the composition lacks what
// the model divides by: purines and pyrimidines, and for TN93 each of A, G,
// C and U.
bool PairProportionsOf(const std::vector<PairCount>& counts, CompositeModel model,
                       const std::function<std::string(std::size_t)>& pairName, std::vector<PairProportions>& pairs,
                       Composition& pi, std::string& why);

// The pair counts of the pairs (i, j), i = 1..n-1, j = 0..i-1 in packed
// order, counted on every core; the Host's bar shows the pairs done when
// `progress` is set.
std::vector<PairCount> CountAllPairs(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L,
                                     bool progress);
// The pairs (j, n - 1), j = 0..n-2.
std::vector<PairCount> CountPairsToLast(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L);

struct FitSettings {
    CompositeModel model = CompositeModel::F84;
    Criterion criterion = Criterion::Likelihood;
    // Pairs' x end at 2; otherwise at 5 times their start, an end that moves
    // on fivefold while the criterion still falls there.
    bool pairEndAtTwo = true;
    // F84: an empty sum of P/Q over the pairs with transversions counts as 1.
    bool emptyRatioSumIsOne = false;
    int lMaxIterPair = 100;  // Newton steps of one pair's x
    int lMaxIter = 100;      // Newton steps on the shared parameters
};

struct FitResult {
    std::vector<double> dist;    // per pair; 0 for pairs without differences
    std::vector<double> params;  // F84: k; TN93: k1, k2
    double criterion = 0.0;      // sum of squares, or minus the composite log-likelihood
    double ttr = 0.0;            // F84: the transition/transversion ratio
    int iterations = 0;          // Newton steps, the one that found nothing left to gain included
    bool capReached = false;
    bool converged = true;
};

class CompositeFit {
public:
    CompositeFit(const FitSettings& settings, const Composition& pi, const std::vector<PairProportions>& pairs);

    FitResult Run();

    // One pair's term at x under the shared parameters theta, or its
    // derivative in x.
    double PairTerm(std::size_t p, double x, const double* theta, bool bDeriv) const;

private:
    // Category c expects a[c] + sum over k of b[c][k] exp(-rate_k x), with
    // rate_k = base[k] + slope[k] theta_(k-1) (rate 0 is fixed).
    struct Model {
        std::array<double, 3> base{}, slope{};
        std::array<double, 4> a{};
        std::array<std::array<double, 3>, 4> b{};
    };
    struct Slopes;
    struct Full;
    struct Profile;
    using RefineAllFn = void (CompositeFit::*)(const double*, const Profile&, const std::array<double, 2>&,
                                               Profile&);

    std::array<double, 3> RatesAt(const double* theta) const;
    template <int Shared, bool ML>
    Slopes SlopesAt(std::size_t p, double x, const std::array<double, 3>& r) const;
    template <int Shared, bool ML>
    Full FullAt(std::size_t p, double x, const std::array<double, 3>& r, const Slopes& d) const;

    void StartValues();
    template <int Shared, bool ML>
    void RefineAll(const double* theta, const Profile& from, const std::array<double, 2>& dTheta, Profile& out);
    std::array<double, 2> StepOf(const Profile& at, double upper) const;
    bool Newton(int& steps, double& criterion);
    double Factor() const;

    FitSettings settings_;
    Composition pi_;
    std::vector<std::size_t> differing_;
    std::vector<std::array<double, 4>> observed_;  // per pair, in the model's category order
    std::vector<double> x_;                         // per pair: the start, then the fit's
    std::vector<double> xEnd_;                      // per pair: the end of its x
    std::array<double, 2> theta_{};
    int shared_ = 1;
    Model model_;
    RefineAllFn refineAll_ = nullptr;
};

// A number with the given decimals, C locale, no padding.
std::string NumberText(double value, int decimals);

}  // namespace korvi::distance::composite

namespace korvi::distance::composite {

// "A and B" for the pair at packed index p of the named sequences (their
// numbers when there are no names).
std::string PackedPairName(const std::vector<std::string>* names, std::size_t p);
// The same for pair p of the pairs with the last of n sequences.
std::string PairToLastName(const std::vector<std::string>* names, std::size_t p, std::size_t n);

// Proportions, fit and distances of counted pairs. False, with the reason
// in `why`, for data the fit cannot take (PairProportionsOf).
bool FitCountedPairs(const std::vector<PairCount>& counts, const FitSettings& settings,
                     const std::function<std::string(std::size_t)>& pairName, FitResult& result, std::string& why);

}  // namespace korvi::distance::composite
