#include "analysis/comparative/Likelihood.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "analysis/comparative/Minimisers.h"
#include "analysis/comparative/TreePruning.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"

namespace korvi::analysis::comparative {

namespace {

// The floor under a rate that a minimiser has stepped below zero.
constexpr double kRateFloor = 1e-7;
const std::string kImpossible = " has likelihood 0 on this tree: tips joined by branches of length 0 differ in state.";

std::uint8_t StateBits(std::uint8_t state) { return state == 0 ? 1 : (state == 1 ? 2 : 3); }

// The distinct columns (as state bits per row) in order of first appearance.
struct Patterns {
    std::vector<std::string> columns;
    std::vector<std::int32_t> counts;
    std::vector<std::int32_t> ofSite;
};

std::string ColumnBits(const StateMatrix& m, std::int32_t col) {
    std::string bits(static_cast<std::size_t>(m.rows), '\0');
    for (std::int32_t i = 0; i < m.rows; ++i) bits[static_cast<std::size_t>(i)] = static_cast<char>(StateBits(m.at(i, col)));
    return bits;
}

Patterns CompressColumns(const StateMatrix& m) {
    Patterns p;
    std::unordered_map<std::string, std::int32_t> index;
    for (std::int32_t j = 0; j < m.cols; ++j) {
        std::string bits = ColumnBits(m, j);
        const auto [it, added] = index.emplace(bits, static_cast<std::int32_t>(p.columns.size()));
        if (added) {
            p.columns.push_back(std::move(bits));
            p.counts.push_back(0);
        }
        ++p.counts[static_cast<std::size_t>(it->second)];
        p.ofSite.push_back(it->second);
    }
    return p;
}

// Freq0 = zeros / (zeros + ones); even weights when nothing is observed.
StateVector<2> ObservedFreq(const StateMatrix& m, std::int32_t firstCol, std::int32_t lastCol) {
    double zeros = 0.0, ones = 0.0;
    for (std::int32_t i = 0; i < m.rows; ++i)
        for (std::int32_t j = firstCol; j <= lastCol; ++j) {
            const std::uint8_t s = m.at(i, j);
            if (s == 0) zeros += 1.0;
            if (s == 1) ones += 1.0;
        }
    if (zeros + ones == 0.0) return {0.5, 0.5};
    const double freq0 = zeros / (zeros + ones);
    return {freq0, 1.0 - freq0};
}

class TwoStateLikelihood {
public:
    explicit TwoStateLikelihood(const PruningTree& tree) : tree_(tree), pruner_(tree), transitions_(tree.size()) {}

    void setRates(double alpha, double beta) {
        for (std::size_t i = 0; i < tree_.size(); ++i)
            transitions_[i] = TwoStateTransition(alpha, beta, tree_.branchLen[i]);
    }
    double logLikelihood(const std::string& column, const StateVector<2>& freq) {
        return pruner_.logLikelihood(reinterpret_cast<const std::uint8_t*>(column.data()), transitions_, freq);
    }

private:
    const PruningTree& tree_;
    Pruner<2> pruner_;
    std::vector<Transition<2>> transitions_;
};

// Minus the log-likelihood, +infinity for an impossible pattern, so that a
// minimiser turns away from it.
double NegativeOf(double lnL) { return std::isfinite(lnL) ? -lnL : std::numeric_limits<double>::infinity(); }

// The data and tree of a whole-data fit, and its objective at given rates.
class WholeDataFit {
public:
    WholeDataFit(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                 std::int32_t lSeqLen, const std::string& states, const tree::MyNode& root, const char* source)
        : coded_(CodeBinaryStates(sSeq, sSeqName, lNumSeq, lSeqLen, states)),
          tree_(Prepare(sSeqName, lNumSeq, root, source)),
          patterns_(CompressColumns(coded_)),
          freq_(ObservedFreq(coded_, 0, coded_.cols - 1)),
          likelihood_(tree_),
          patternLnL_(patterns_.columns.size()) {}

    double treeLength() const { return tree_.length; }

    double negLnL(double alpha, double beta) {
        likelihood_.setRates(alpha, beta);
        double sum = 0.0;
        for (std::size_t k = 0; k < patterns_.columns.size(); ++k) {
            patternLnL_[k] = likelihood_.logLikelihood(patterns_.columns[k], freq_);
            sum += patterns_.counts[k] * patternLnL_[k];
        }
        return NegativeOf(sum);
    }

    // An impossible site makes every rate equally bad: say which one.
    void requirePossible(double alpha, double beta, const char* source) {
        if (std::isfinite(negLnL(alpha, beta))) return;
        for (std::size_t j = 0; j < patterns_.ofSite.size(); ++j)
            if (!std::isfinite(patternLnL_[static_cast<std::size_t>(patterns_.ofSite[j])]))
                Refuse(errnum::InvalidCall, source, "Site " + std::to_string(j + 1) + kImpossible);
    }

    void fillPatterns(BinaryFit& fit) const {
        fit.patternCount = static_cast<std::int32_t>(patterns_.columns.size());
        fit.counts.assign(static_cast<std::size_t>(coded_.cols), 0);
        std::copy(patterns_.counts.begin(), patterns_.counts.end(), fit.counts.begin());
        fit.patternLnL = patternLnL_;
    }

private:
    static PruningTree Prepare(const std::vector<std::string>& names, std::int32_t count, const tree::MyNode& root,
                               const char* source) {
        const std::vector<std::string> rows(names.begin(), names.begin() + count);
        RequireDistinctNames(rows, source, "sequences");
        return LayOutTree(root, rows, source);
    }

    StateMatrix coded_;
    PruningTree tree_;
    Patterns patterns_;
    StateVector<2> freq_;
    TwoStateLikelihood likelihood_;
    std::vector<double> patternLnL_;
};

void FloorNegative(double& rate) {
    if (rate < 0.0) rate = kRateFloor;
}

// The two-rate fits search the logarithms of the rates, so that every point
// of the simplex has rates of at least 0 and the likelihood changes with both
// everywhere. On linear rates a step below zero met the floor, where it no
// longer changes with that rate: the simplex settled there, short of an
// optimum close to zero. A rate of 0 starts at the floor.
double RateAt(double logRate) { return std::exp(logRate); }
double LogOfStart(double rate) { return std::log(std::max(rate, kRateFloor)); }

// A simplex that has shrunk on a gentle slope (a rate on its way to zero)
// stops before its end: the search begins afresh around its result until a
// fresh simplex gains no more than this in lnL.
constexpr double kRestartGain = 1e-9;
constexpr int kMaxSearches = 20;
// The variance of the vertex values at which a search stops: while the
// starts are compared, relative to lnL (whose modes lie further apart the
// more sites there are), and tight enough to rank modes a thousandth apart
// in lnL, where a looser search stalls along a ridge below its mode's top;
// tight for the one searched to the end.
constexpr double kScreenTolerance = 1e-10;
constexpr double kFinalTolerance = 1e-10;
// A rate below this share of the tree's scale may belong to a maximum at 0;
// a search towards such a maximum begins with the rate at this share.
constexpr double kSmallRate = 1e-2;
constexpr double kNearZero = 1e-3;

// The simplex around a point of log rates: each rate once raised by half.
Simplex AroundLogRates(const std::vector<double>& x) {
    const double step = std::log(1.5);
    return {{x[0], x[1]}, {x[0] + step, x[1]}, {x[0], x[1] + step}};
}

// A simplex search of log rates; the simplex is left where it ended, and the
// centroid it ends at is returned with minus lnL there at index 2 (the
// objective's last evaluation).
std::vector<double> Search(const ObjectiveN& negLnL, Simplex& simplex, double tol, ProgressSink* bar) {
    std::vector<double> point, values;
    SimplexMinLnL(negLnL, 2, simplex, 1.2, 0.6, tol, 500, bar, point, values);
    return point;
}

// Where one search begins is not always where the maximum lies: the
// likelihood of one character can have several modes, some far from equal
// rates. Besides the fit's own start, searches begin at every pair of rates
// among a hundredth to a hundred times the tree's scale (one over its length).
std::vector<std::vector<double>> StartLogRates(double alpha, double beta, double scale) {
    std::vector<std::vector<double>> starts{{LogOfStart(alpha), LogOfStart(beta)}};
    constexpr double kFactors[] = {0.01, 0.1, 1.0, 10.0, 100.0};
    for (const double a : kFactors)
        for (const double b : kFactors) {
            std::vector<double> start{LogOfStart(a * scale), LogOfStart(b * scale)};
            if (start != starts.front()) starts.push_back(std::move(start));
        }
    return starts;
}

// A maximum at a rate of 0 is approached in that log rate only as fast as
// lnL still changes there, which is ever more slowly: the simplex stops with
// the rate small but not 0, and lnL short by about the rate itself. The
// rate is set to 0 (a log rate of minus infinity) and the other one refined
// by Brent's method; minus lnL there at index 2, or infinity when a site
// needs the missing change.
std::vector<double> WithRateZero(const ObjectiveN& negLnL, std::vector<double> from, std::size_t zero) {
    const std::size_t other = 1 - zero;
    from[zero] = -std::numeric_limits<double>::infinity();
    const Objective1 along = [&](double& x) {
        std::vector<double> point{from[0], from[1]};
        point[other] = x;
        return negLnL(point);
    };
    double start = from[other];
    from[2] = along(start);
    if (!std::isfinite(from[2])) return from;
    double ax = from[other] - 0.1, bx = from[other], cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    BracketMinLnL(along, ax, bx, cx, fa, fb, fc);
    from[2] = BrentMinLnL(along, ax, bx, cx, 1e-10, 200, nullptr, from[other]);
    return from;
}

// Newton's steps on minus lnL in the log rates, the derivatives from central
// differences, each kept only when it lowers the value. True when the
// quadratic model there has its minimum at the point (positive curvature and
// a promised gain of at most kRestartGain); false when the model cannot be
// trusted (no positive curvature, a step that fails its promise).
bool NewtonPolish(const ObjectiveN& negLnL, std::vector<double>& best) {
    constexpr double h = 1e-3;
    constexpr int kMaxSteps = 5;
    for (int step = 0; step < kMaxSteps; ++step) {
        const auto at = [&](double d0, double d1) {
            std::vector<double> x{best[0] + d0, best[1] + d1};
            return negLnL(x);
        };
        const double f0 = best[2];
        const double fp0 = at(h, 0.0), fm0 = at(-h, 0.0), f0p = at(0.0, h), f0m = at(0.0, -h);
        const double fpp = at(h, h), fmm = at(-h, -h);
        const double g0 = (fp0 - fm0) / (2.0 * h), g1 = (f0p - f0m) / (2.0 * h);
        const double h00 = (fp0 - 2.0 * f0 + fm0) / (h * h), h11 = (f0p - 2.0 * f0 + f0m) / (h * h);
        const double h01 = (fpp - fp0 - f0p + 2.0 * f0 - fm0 - f0m + fmm) / (2.0 * h * h);
        const double det = h00 * h11 - h01 * h01;
        if (!(h00 > 0.0) || !(det > 0.0)) return false;
        const double d0 = -(h11 * g0 - h01 * g1) / det, d1 = -(h00 * g1 - h01 * g0) / det;
        if (-(g0 * d0 + g1 * d1) / 2.0 <= kRestartGain) return true;
        const double value = at(d0, d1);
        if (!(value < f0)) return false;
        best = {best[0] + d0, best[1] + d1, value};
    }
    return false;
}

struct TwoRates {
    double Alpha = 0.0;
    double Beta = 0.0;
    double lnL = 0.0;
};

bool Finite(const std::vector<double>& logRates) { return std::isfinite(logRates[0]) && std::isfinite(logRates[1]); }

// The maximum of the likelihood. Every start is searched to the loose
// tolerance; the likelihood can also have a mode with one rate at 0, flat in
// that log rate, which a search that reaches it cannot leave, so each rate is
// also set to 0 with the other refined from the tree's scale. The best of
// these is searched on to the tight tolerance (a rate of 0 from near 0),
// then polished by Newton's steps (or, where they cannot be trusted,
// searched afresh around itself), and a small rate tried at 0. The objective
// (minus lnL at the log rates) is evaluated last at the returned rates.
TwoRates MaximiseTwoRates(const ObjectiveN& negLnL, double alpha, double beta, double scale, ProgressSink* bar) {
    const std::vector<std::vector<double>> starts = StartLogRates(alpha, beta, scale);
    std::vector<double> best = starts.front();
    best.push_back(negLnL(best));
    Simplex bestSimplex = AroundLogRates(best);
    const double screen = kScreenTolerance * std::max(1.0, std::fabs(best[2]));
    for (const std::vector<double>& start : starts) {
        Simplex simplex = AroundLogRates(start);
        std::vector<double> point = Search(negLnL, simplex, screen, bar);
        if (point[2] < best[2]) best = std::move(point), bestSimplex = std::move(simplex);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        std::vector<double> edge = WithRateZero(negLnL, {std::log(scale), std::log(scale), 0.0}, k);
        if (!(edge[2] < best[2])) continue;
        std::vector<double> nearEdge = edge;
        nearEdge[k] = LogOfStart(kNearZero * scale);
        best = std::move(edge);
        bestSimplex = AroundLogRates(nearEdge);
    }
    std::vector<double> point = Search(negLnL, bestSimplex, kFinalTolerance, bar);
    if (point[2] <= best[2]) best = std::move(point);
    for (int search = 0; search < kMaxSearches && Finite(best) && !NewtonPolish(negLnL, best); ++search) {
        Simplex simplex = AroundLogRates(best);
        point = Search(negLnL, simplex, kFinalTolerance, bar);
        const double gain = best[2] - point[2];
        if (gain >= 0.0) best = std::move(point);
        if (gain <= kRestartGain) break;
    }
    for (std::size_t k = 0; k < 2 && Finite(best); ++k) {
        if (RateAt(best[k]) >= kSmallRate * scale) continue;
        std::vector<double> edge = WithRateZero(negLnL, best, k);
        if (edge[2] < best[2]) best = std::move(edge);
    }
    std::vector<double> rates(best.begin(), best.begin() + 2);
    negLnL(rates);
    return {RateAt(best[0]), RateAt(best[1]), -best[2]};
}

void RequireRows(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName, std::int32_t count,
                 const char* source) {
    if (count < 1 || sSeq.size() < static_cast<std::size_t>(count) || sSeqName.size() < static_cast<std::size_t>(count))
        RaiseError(errnum::SubscriptOutOfRange, source);
}

}  // namespace

StateMatrix CodeBinaryStates(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                             std::int32_t lNumSeq, std::int32_t lSeqLen, const std::string& states) {
    RequireRows(sSeq, sSeqName, lNumSeq, "CodeBinaryStates");
    if (states.empty() || lSeqLen < 0) RaiseError(errnum::InvalidCall, "CodeBinaryStates");
    StateMatrix m;
    m.rows = lNumSeq;
    m.cols = lSeqLen;
    m.cells.reserve(static_cast<std::size_t>(lNumSeq) * static_cast<std::size_t>(lSeqLen));
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        const std::string& seq = sSeq[static_cast<std::size_t>(i)];
        if (seq.size() < static_cast<std::size_t>(lSeqLen))
            Refuse(errnum::InvalidCall, "CodeBinaryStates",
                   "Sequence " + sSeqName[static_cast<std::size_t>(i)] + " is shorter than the others.");
        for (std::int32_t j = 0; j < lSeqLen; ++j) {
            const char c = seq[static_cast<std::size_t>(j)];
            if (c == states.front())
                m.cells.push_back(0);
            else if (c == states.back())
                m.cells.push_back(1);
            else if (c == '-' || c == '?')
                m.cells.push_back(kMissingState);
            else
                Refuse(errnum::InvalidCall, "CodeBinaryStates",
                       "Sequence " + sSeqName[static_cast<std::size_t>(i)] + " has \"" + std::string(1, c) +
                           "\" at site " + std::to_string(j + 1) + ", which is neither of the states \"" +
                           std::string(1, states.front()) + "\" and \"" + std::string(1, states.back()) + "\".");
        }
    }
    return m;
}

std::string StateSymbol(const std::string& states, int state) {
    if (state == 0 || states.size() > 1) return std::string(1, state == 0 ? states.front() : states.back());
    return "?";
}

std::string ChangeName(const std::string& from, const std::string& to) { return from + "→" + to; }

std::string Heading(const std::string& text, int width) {
    const auto shown = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    return std::string(static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, width - shown)), ' ') + text;
}

bool FitBinaryTwoParam(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                       std::int32_t lNumSeq, std::int32_t lSeqLen, const std::string& states,
                       const tree::MyNode& root, ProgressSink& bar, BinaryFit& fit) {
    WholeDataFit data(sSeq, sSeqName, lNumSeq, lSeqLen, states, root, "FitBinaryTwoParam");
    const double start = 1.0 / data.treeLength();
    data.requirePossible(start, start, "FitBinaryTwoParam");
    const ObjectiveN negLnL = [&](std::vector<double>& x) { return data.negLnL(RateAt(x[0]), RateAt(x[1])); };
    const TwoRates best = MaximiseTwoRates(negLnL, start, start, start, &bar);
    fit.Alpha = best.Alpha;
    fit.Beta = best.Beta;
    fit.lnL = best.lnL;
    data.fillPatterns(fit);
    return true;
}

bool FitBinaryOneParam(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                       std::int32_t lNumSeq, std::int32_t lSeqLen, const std::string& states,
                       const tree::MyNode& root, ProgressSink& bar, BinaryFit& fit) {
    WholeDataFit data(sSeq, sSeqName, lNumSeq, lSeqLen, states, root, "FitBinaryOneParam");
    const double start = 1.0 / data.treeLength();
    data.requirePossible(start, start, "FitBinaryOneParam");
    const Objective1 negLnL = [&](double& x) {
        FloorNegative(x);
        return data.negLnL(x, x);
    };
    double ax = start / 100.0, bx = start, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    BracketMinLnL(negLnL, ax, bx, cx, fa, fb, fc);
    double alpha = 0.0;
    BrentMinLnL(negLnL, ax, bx, cx, 1e-9, 200, &bar, alpha);
    // Brent's last evaluation need not be its best point: the pattern values
    // handed back belong to the returned rate.
    fit.lnL = -negLnL(alpha);
    fit.Alpha = alpha;
    fit.Beta = alpha;
    data.fillPatterns(fit);
    return true;
}

bool GetLnL2ParamBySite(const StateMatrix& coded, const std::vector<std::string>& names, const tree::MyNode& root,
                        ProgressSink& bar, std::vector<CharacterFit>& fits) {
    if (names.size() < static_cast<std::size_t>(coded.rows)) RaiseError(errnum::SubscriptOutOfRange, "GetLnL2ParamBySite");
    const std::vector<std::string> rows(names.begin(), names.begin() + coded.rows);
    RequireDistinctNames(rows, "GetLnL2ParamBySite", "sequences");
    const PruningTree tree = LayOutTree(root, rows, "GetLnL2ParamBySite");
    TwoStateLikelihood likelihood(tree);
    std::unordered_map<std::string, CharacterFit> fitted;
    fits.assign(static_cast<std::size_t>(coded.cols), CharacterFit{});
    bar.setRange(0, coded.cols);
    for (std::int32_t j = 0; j < coded.cols; ++j) {
        ThrowIfCancelled("GetLnL2ParamBySite");
        const std::string column = ColumnBits(coded, j);
        if (const auto known = fitted.find(column); known != fitted.end()) {
            fits[static_cast<std::size_t>(j)] = known->second;
        } else {
            CharacterFit fit;
            fit.Freq = ObservedFreq(coded, j, j);
            const ObjectiveN negLnL = [&](std::vector<double>& x) {
                likelihood.setRates(RateAt(x[0]), RateAt(x[1]));
                return NegativeOf(likelihood.logLikelihood(column, fit.Freq));
            };
            // A state that the character lacks starts its rate at the floor.
            const double alpha = fit.Freq[0] / tree.length, beta = fit.Freq[1] / tree.length;
            std::vector<double> start{LogOfStart(alpha), LogOfStart(beta)};
            if (!std::isfinite(negLnL(start)))
                Refuse(errnum::InvalidCall, "GetLnL2ParamBySite", "Character " + std::to_string(j + 1) + kImpossible);
            const TwoRates best = MaximiseTwoRates(negLnL, alpha, beta, 1.0 / tree.length, nullptr);
            fit.Alpha = best.Alpha;
            fit.Beta = best.Beta;
            fit.lnL = best.lnL;
            fitted.emplace(column, fit);
            fits[static_cast<std::size_t>(j)] = fit;
        }
        bar.setValue(j);
    }
    bar.setValue(0);
    return true;
}

}  // namespace korvi::analysis::comparative
