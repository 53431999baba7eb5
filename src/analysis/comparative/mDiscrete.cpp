#include "analysis/comparative/mDiscrete.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "analysis/comparative/Minimisers.h"
#include "analysis/comparative/TreePruning.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"

namespace korvi::analysis::comparative {

namespace {

using RateMatrix = std::array<double, 16>;

RateMatrix FillRateMatrix(const std::vector<double>& r, bool eightRates) {
    RateMatrix q{};
    auto at = [&q](int i, int j) -> double& { return q[static_cast<std::size_t>(i * 4 + j)]; };
    at(0, 1) = r[0];
    at(0, 2) = r[1];
    at(1, 0) = r[2];
    at(2, 0) = r[3];
    const std::size_t second = eightRates ? 4 : 0;  // the four-rate model shares rates 1..4
    at(2, 3) = r[second + 0];
    at(1, 3) = r[second + 1];
    at(3, 2) = r[second + 2];
    at(3, 1) = r[second + 3];
    for (int i = 0; i < 4; ++i) {
        double out = 0.0;
        for (int j = 0; j < 4; ++j)
            if (j != i) out += at(i, j);
        at(i, i) = -out;
    }
    return q;
}

class JointLikelihood {
public:
    explicit JointLikelihood(const PruningTree& tree) : tree_(tree), pruner_(tree), transitions_(tree.size()) {}

    // Minus ln L of the pattern at these rates; +infinity when impossible.
    double negLnL(const std::vector<double>& rates, bool eightRates, const std::string& column,
                  const StateVector<4>& freq) {
        const RateMatrix q = FillRateMatrix(rates, eightRates);
        for (std::size_t i = 0; i < tree_.size(); ++i) transitions_[i] = ExpRateMatrix4(q, tree_.branchLen[i]);
        const double lnL =
            pruner_.logLikelihood(reinterpret_cast<const std::uint8_t*>(column.data()), transitions_, freq);
        return std::isfinite(lnL) ? -lnL : std::numeric_limits<double>::infinity();
    }

private:
    const PruningTree& tree_;
    Pruner<4> pruner_;
    std::vector<Transition<4>> transitions_;
};

StateVector<4> ObservedJointFreq(const PairMatrix& pairs, std::int32_t col) {
    StateVector<4> freq{};
    double known = 0.0;
    for (std::int32_t i = 0; i < pairs.rows; ++i)
        for (int s = 0; s < 4; ++s)
            if (pairs.at(i, col) == (1u << s)) {
                freq[static_cast<std::size_t>(s)] += 1.0;
                known += 1.0;
            }
    if (known == 0.0) return {0.25, 0.25, 0.25, 0.25};
    for (double& f : freq) f /= known;
    return freq;
}

struct ModelFit {
    std::vector<double> rates;
    double lnL = 0.0;
};

// Rounds of the polishing simplex, and the gain in lnL below which a round
// ends them.
constexpr int kPolishRounds = 20;
constexpr double kPolishGain = 1e-8;
// Rates are polished as logarithms within these bounds (in changes per unit of
// tree length): a rate the data say nothing about (out of a state no taxon
// is in) would otherwise drift without end, and beyond the upper bound every
// branch is at equilibrium anyway.
constexpr double kSmallestRate = 1e-10;
constexpr double kLargestRate = 1e6;

// One model fitted to one pattern: the simplex from a start point, each rate
// refined in turn by Brent's method within (rate / 100, 2 rate), then the
// simplex restarted on the logarithms of the rates until it gains no more.
// The first simplex alone often stops short of the optimum (by several units
// of lnL on trees of a few dozen tips); on logarithms the rates keep their
// sign and their scale, so that restarts reach the optimum a general-purpose
// optimiser finds.
class PatternFit {
public:
    PatternFit(JointLikelihood& likelihood, bool eightRates, const std::string& column, const StateVector<4>& freq,
               double treeLength)
        : likelihood_(likelihood),
          eightRates_(eightRates),
          column_(column),
          freq_(freq),
          lowestLog_(std::log(kSmallestRate / treeLength)),
          highestLog_(std::log(kLargestRate / treeLength)) {}

    double at(const std::vector<double>& rates) { return likelihood_.negLnL(rates, eightRates_, column_, freq_); }

    ModelFit run(const std::vector<double>& start, double step) {
        const auto n = static_cast<std::int32_t>(start.size());
        best_ = start;
        bestValue_ = std::numeric_limits<double>::infinity();
        const ObjectiveN objective = [this](std::vector<double>& x) { return redrawnAndRecorded(x); };
        Simplex p(static_cast<std::size_t>(n) + 1, start);
        for (std::int32_t k = 0; k < n; ++k) p[static_cast<std::size_t>(k) + 1][static_cast<std::size_t>(k)] += step;
        std::vector<double> y(p.size());
        for (std::size_t i = 0; i < p.size(); ++i) y[i] = objective(p[i]);
        std::int32_t iter = 0;
        std::vector<double> point;
        double fbest = 0.0;
        SimplexMinRates(objective, p, y, n, 1e-10, 1.1, 0.5, 2.0, 500, iter, point, fbest);
        const double tol = eightRates_ ? 1e-9 : 1e-8;
        for (std::size_t k = 0; k < point.size(); ++k) {
            const Objective1 oneRate = [&](double& x) {
                std::vector<double> trial = point;
                trial[k] = x;
                return at(trial);
            };
            const double x = point[k];
            double xmin = x;
            const double f = BrentMinRate(oneRate, x / 100.0, x, 2.0 * x, fbest, tol, 100, xmin);
            if (eightRates_ || f < fbest) {
                point[k] = xmin;
                fbest = f;
            }
        }
        polish(point, fbest);
        return {point, -fbest};
    }

    // The polishing alone, from a point of the caller's.
    ModelFit polishFrom(std::vector<double> point) {
        double fbest = at(point);
        polish(point, fbest);
        return {point, -fbest};
    }

private:
    void polish(std::vector<double>& point, double& fbest) {
        const auto n = static_cast<std::int32_t>(point.size());
        const ObjectiveN inLogs = [&](std::vector<double>& logs) {
            std::vector<double> rates(logs.size());
            for (std::size_t k = 0; k < logs.size(); ++k) {
                logs[k] = std::clamp(logs[k], lowestLog_, highestLog_);
                rates[k] = std::exp(logs[k]);
            }
            return at(rates);
        };
        for (int round = 0; round < kPolishRounds; ++round) {
            std::vector<double> start(point.size());
            for (std::size_t k = 0; k < point.size(); ++k)
                start[k] = point[k] > 0.0 ? std::log(point[k]) : lowestLog_;
            Simplex p(point.size() + 1, start);
            for (std::size_t k = 0; k < point.size(); ++k) p[k + 1][k] += 1.0;
            std::vector<double> y(p.size());
            for (std::size_t i = 0; i < p.size(); ++i) y[i] = inLogs(p[i]);
            std::vector<double> best;
            double f = 0.0;
            std::int32_t iter = 0;
            SimplexMinRates(inLogs, p, y, n, 1e-12, 1.0, 0.5, 2.0, 2000, iter, best, f);
            // The first round is taken whatever it gives: it brings the rates
            // within their bounds.
            if (round > 0 && !(f < fbest)) return;
            const double gain = fbest - f;
            for (std::size_t k = 0; k < point.size(); ++k) point[k] = std::exp(best[k]);
            fbest = f;
            if (round > 0 && gain < kPolishGain) return;
        }
    }

private:
    // Rates the simplex steps below zero are drawn anew between a tenth and
    // a twentieth of the best point's.
    double redrawnAndRecorded(std::vector<double>& x) {
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i] < 0.0) x[i] = best_[i] / (10.0 * (1.0 + Random::global().uniform()));
        const double value = at(x);
        if (value < bestValue_) {
            bestValue_ = value;
            best_ = x;
        }
        return value;
    }

    JointLikelihood& likelihood_;
    bool eightRates_;
    const std::string& column_;
    const StateVector<4>& freq_;
    double lowestLog_;
    double highestLog_;
    std::vector<double> best_;
    double bestValue_ = 0.0;
};

ModelFit Better(const ModelFit& a, const ModelFit& b) { return b.lnL > a.lnL ? b : a; }

std::string ColumnOf(const PairMatrix& pairs, std::int32_t col) {
    std::string column(static_cast<std::size_t>(pairs.rows), '\0');
    for (std::int32_t i = 0; i < pairs.rows; ++i) column[static_cast<std::size_t>(i)] = static_cast<char>(pairs.at(i, col));
    return column;
}

std::string PairName(const std::vector<std::string>& labels, std::int32_t col) {
    return static_cast<std::size_t>(col) < labels.size() ? labels[static_cast<std::size_t>(col)]
                                                          : std::to_string(col + 1);
}

}  // namespace

std::uint8_t JointStateBits(std::uint8_t first, std::uint8_t second) {
    const unsigned firstBits = first == 0 ? 1u : (first == 1 ? 2u : 3u);
    const unsigned secondBits = second == 0 ? 1u : (second == 1 ? 2u : 3u);
    unsigned bits = 0;
    for (unsigned a = 0; a < 2; ++a)
        for (unsigned b = 0; b < 2; ++b)
            if ((firstBits >> a & 1u) && (secondBits >> b & 1u)) bits |= 1u << (2 * a + b);
    return static_cast<std::uint8_t>(bits);
}

bool GetLnL8And4ParamByPair(const PairMatrix& pairs, const std::vector<std::string>& names, const tree::MyNode& root,
                            ProgressSink& bar, std::vector<PairFit>& fits, const std::vector<std::string>& pairLabels) {
    constexpr const char* source = "GetLnL8And4ParamByPair";
    if (names.size() < static_cast<std::size_t>(pairs.rows)) RaiseError(errnum::SubscriptOutOfRange, source);
    const std::vector<std::string> rows(names.begin(), names.begin() + pairs.rows);
    RequireDistinctNames(rows, source, "sequences");
    const PruningTree tree = LayOutTree(root, rows, source);
    JointLikelihood likelihood(tree);
    // A second start for every fit, one change per unit of tree length on
    // each rate: the starts above can leave the simplex on a plateau of
    // huge rates, where no step gains anything.
    const double neutral = 1.0 / tree.length;
    fits.assign(static_cast<std::size_t>(pairs.cols), PairFit{});

    for (const bool eightRates : {true, false}) {
        std::unordered_map<std::string, PairFit> fitted;
        bar.setRange(0, pairs.cols);
        for (std::int32_t j = 0; j < pairs.cols; ++j) {
            ThrowIfCancelled(source);
            PairFit& fit = fits[static_cast<std::size_t>(j)];
            const std::string column = ColumnOf(pairs, j);
            if (const auto known = fitted.find(column); known != fitted.end()) {
                fit.eight = known->second.eight, fit.lnL8 = known->second.lnL8;
                if (!eightRates) fit.four = known->second.four, fit.lnL4 = known->second.lnL4;
                fit.Freq = known->second.Freq;
                bar.setValue(j);
                continue;
            }
            fit.Freq = ObservedJointFreq(pairs, j);
            PatternFit pattern(likelihood, eightRates, column, fit.Freq, tree.length);
            if (eightRates) {
                const std::vector<double> start(8, 0.1);
                if (!std::isfinite(pattern.at(start)))
                    RaiseError(errnum::InvalidCall, source,
                               "Pair " + PairName(pairLabels, j) +
                                   " has likelihood 0 on this tree: tips joined by branches of length 0 differ in state.");
                const ModelFit first = pattern.run(start, 1.5);
                const ModelFit m = Better(first, pattern.polishFrom(std::vector<double>(8, neutral)));
                std::copy(m.rates.begin(), m.rates.end(), fit.eight.begin() + 1);
                fit.lnL8 = m.lnL;
            } else {
                std::vector<double> start(4);
                for (std::size_t k = 0; k < 4; ++k) start[k] = (fit.eight[k + 1] + fit.eight[k + 5]) / 2.0;
                const ModelFit first = pattern.run(start, 0.01);
                const ModelFit m = Better(first, pattern.polishFrom(std::vector<double>(4, neutral)));
                std::copy(m.rates.begin(), m.rates.end(), fit.four.begin() + 1);
                fit.lnL4 = m.lnL;
                if (fit.lnL4 > fit.lnL8) {
                    // The dependent model holds the independent one: from its
                    // rates the dependent fit can only do as well or better.
                    std::vector<double> point(m.rates);
                    point.insert(point.end(), m.rates.begin(), m.rates.end());
                    const ModelFit d = PatternFit(likelihood, true, column, fit.Freq, tree.length).polishFrom(point);
                    std::copy(d.rates.begin(), d.rates.end(), fit.eight.begin() + 1);
                    fit.lnL8 = d.lnL;
                }
            }
            fitted.emplace(column, fit);
            bar.setValue(j);
        }
    }
    bar.setValue(0);
    return true;
}

}  // namespace korvi::analysis::comparative
