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

// The dependent model's rates 1..8 at r[0..7].
RateMatrix FillRateMatrix(const std::vector<double>& r) {
    RateMatrix q{};
    auto at = [&q](int i, int j) -> double& { return q[static_cast<std::size_t>(i * 4 + j)]; };
    at(0, 1) = r[0];
    at(0, 2) = r[1];
    at(1, 0) = r[2];
    at(2, 0) = r[3];
    at(2, 3) = r[4];
    at(1, 3) = r[5];
    at(3, 2) = r[6];
    at(3, 1) = r[7];
    for (int i = 0; i < 4; ++i) {
        double out = 0.0;
        for (int j = 0; j < 4; ++j)
            if (j != i) out += at(i, j);
        at(i, i) = -out;
    }
    return q;
}

// Under the independent model the characters change apart, so that a
// transition of the pair is the product of the characters' own: the first
// with Beta and Gamma, the second with Alpha and Delta.
Transition<4> IndependentTransition(const std::vector<double>& r, double t) {
    const Transition<2> first = TwoStateTransition(r[1], r[3], t);
    const Transition<2> second = TwoStateTransition(r[0], r[2], t);
    Transition<4> p{};
    for (std::size_t a = 0; a < 4; ++a)
        for (std::size_t b = 0; b < 4; ++b) p[a * 4 + b] = first[a / 2 * 2 + b / 2] * second[a % 2 * 2 + b % 2];
    return p;
}

class JointLikelihood {
public:
    explicit JointLikelihood(const PruningTree& tree) : tree_(tree), pruner_(tree), transitions_(tree.size()) {}

    // Minus ln L of the pattern at these rates; +infinity when impossible.
    double negLnL(const std::vector<double>& rates, bool eightRates, const std::string& column,
                  const StateVector<4>& freq) {
        if (eightRates) {
            const RateMatrix q = FillRateMatrix(rates);
            for (std::size_t i = 0; i < tree_.size(); ++i) transitions_[i] = ExpRateMatrix4(q, tree_.branchLen[i]);
        } else {
            for (std::size_t i = 0; i < tree_.size(); ++i)
                transitions_[i] = IndependentTransition(rates, tree_.branchLen[i]);
        }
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
    double lnL = -std::numeric_limits<double>::infinity();
};

ModelFit Better(const ModelFit& a, const ModelFit& b) { return b.lnL > a.lnL ? b : a; }

// Rates are searched as logarithms within these bounds (in changes per unit
// of tree length): a rate the data say nothing about (out of a state no
// taxon is in) would otherwise drift without end. Near the upper bound every
// branch is close to equilibrium, but where a state no taxon is in is left
// ever faster the likelihood still rises with that rate (by some 4e-4
// beyond the bound on one pair of chloroplast characters, shrinking as one
// over the rate): a fit with a rate at the bound is climbed on with the
// bound raised to kFarRate. The search itself keeps the lower bound, as its
// restarts send rates to the bound, and from a higher one they climb back
// into lower basins.
constexpr double kSmallestRate = 1e-10;
constexpr double kLargestRate = 1e6;
constexpr double kFarRate = 1e10;
// A rate below this (per unit of tree length) changes no branch's likelihood
// in its first six digits; one above kPairRateHigh has every branch near
// equilibrium, so that the likelihood barely changes with it.
constexpr double kPairRateNearZero = 1e-6;
constexpr double kPairRateHigh = 1e3;
constexpr double kBringBack = 1e3;
// A climb is a simplex on the log rates begun afresh around its result until
// a fresh one gains less than `gain` in lnL (at most `rounds` times), each
// stopping at the relative spread `spread` of its vertex values. Every start
// is climbed roughly, and the two best of them to the end.
struct Climb {
    double spread;
    double gain;
    int rounds;
};
constexpr Climb kRough{1e-6, 1e-3, 4};
constexpr Climb kFine{1e-12, 1e-9, 20};
// The even scales the rates start from, in changes per unit of tree length,
// and starts whose rates are spread at random between 0.01 and 100 (drawn by
// a generator of the fit's own, always from the same seed, so that the fit
// never depends on the program's generator). Some maxima lie near no change
// at all, others at near-instant exchange between two joint states, which
// the climbs reach from these by the simplex's expansions.
constexpr double kStartScales[] = {0.1, 1.0, 10.0};
constexpr std::uint64_t kSpreadSeed = 20261213;
constexpr int kSpreadStarts = 16;
constexpr double kSpreadLow = 0.01;
constexpr double kSpreadHigh = 100.0;

// One model fitted to one pattern: from several starts, each climbed on the
// logarithms of its rates, where the rates keep their sign and their scale
// and a rate near zero still changes the likelihood. The fit is the same in
// every run.
class PatternFit {
public:
    PatternFit(JointLikelihood& likelihood, bool eightRates, const std::string& column, const StateVector<4>& freq,
               double treeLength)
        : likelihood_(likelihood),
          eightRates_(eightRates),
          column_(column),
          freq_(freq),
          treeLength_(treeLength),
          lowestLog_(std::log(kSmallestRate / treeLength)),
          highestLog_(std::log(kLargestRate / treeLength)) {}

    double at(const std::vector<double>& rates) { return likelihood_.negLnL(rates, eightRates_, column_, freq_); }

    // The best of the given starts, the even scales, the spread starts and
    // the restarts from the best of those.
    ModelFit fromStarts(const std::vector<std::vector<double>>& starts) {
        const std::size_t n = eightRates_ ? 8 : 4;
        std::vector<ModelFit> rough;
        for (const std::vector<double>& start : starts) rough.push_back(climb(start, kRough));
        for (const double scale : kStartScales) rough.push_back(climb(std::vector<double>(n, scale / treeLength_), kRough));
        Random draws(kSpreadSeed);
        for (int k = 0; k < kSpreadStarts; ++k) {
            std::vector<double> start(n);
            for (double& x : start)
                x = kSpreadLow * std::pow(kSpreadHigh / kSpreadLow, draws.uniform()) / treeLength_;
            rough.push_back(climb(start, kRough));
        }
        for (const std::vector<double>& start : restartsFrom(BestOf(rough).rates)) rough.push_back(climb(start, kRough));
        // Rough climbs end on a plateau at various heights: the two best
        // are climbed to the end.
        std::sort(rough.begin(), rough.end(), [](const ModelFit& a, const ModelFit& b) { return a.lnL > b.lnL; });
        ModelFit best;
        for (std::size_t k = 0; k < std::min<std::size_t>(2, rough.size()); ++k)
            best = Better(best, climb(rough[k].rates, kFine));
        return pastTheBound(best);
    }

    // A rough climb from a point of the caller's, taken to the end when it
    // rises above lnL.
    ModelFit climbIfAbove(const std::vector<double>& rates, double lnL) {
        const ModelFit rough = climb(rates, kRough);
        return rough.lnL > lnL ? pastTheBound(climb(rough.rates, kFine)) : rough;
    }

private:
    // The fit climbed on with the upper bound raised, when a rate is at it.
    ModelFit pastTheBound(const ModelFit& fit) {
        const double atBound = std::exp(highestLog_) * (1.0 - 1e-9);
        if (std::none_of(fit.rates.begin(), fit.rates.end(), [atBound](double r) { return r >= atBound; })) return fit;
        const double bound = highestLog_;
        highestLog_ = std::log(kFarRate / treeLength_);
        const ModelFit beyond = climb(fit.rates, kFine);
        highestLog_ = bound;
        return Better(fit, beyond);
    }

    // Starts near the leader that its climb does not reach: a maximum can lie
    // with a rate near zero or at near-instant change where the leader has it
    // elsewhere, or with two rates far below the upper bound where the
    // leader has both at it. So each rate in turn is sent near zero, and
    // toward the upper bound (or, from there, back to the tree's scale), and
    // all rates near the upper bound are brought back a thousandfold
    // together, their ratios kept.
    std::vector<std::vector<double>> restartsFrom(const std::vector<double>& leader) const {
        std::vector<std::vector<double>> starts;
        const double nearZero = kPairRateNearZero / treeLength_, high = kPairRateHigh / treeLength_;
        std::vector<double> broughtBack = leader;
        for (std::size_t k = 0; k < leader.size(); ++k) {
            std::vector<double> start = leader;
            if (leader[k] >= nearZero) {
                start[k] = std::exp(lowestLog_);
                starts.push_back(start);
            }
            start[k] = leader[k] >= high ? 1.0 / treeLength_ : std::exp(highestLog_);
            starts.push_back(std::move(start));
            if (leader[k] >= high) broughtBack[k] /= kBringBack;
        }
        if (broughtBack != leader) starts.push_back(std::move(broughtBack));
        return starts;
    }

    static ModelFit BestOf(const std::vector<ModelFit>& fits) {
        ModelFit best;
        for (const ModelFit& f : fits) best = Better(best, f);
        return best;
    }

    ModelFit climb(const std::vector<double>& rates, const Climb& how) {
        const auto n = static_cast<std::int32_t>(rates.size());
        const ObjectiveN inLogs = [&](std::vector<double>& logs) {
            std::vector<double> r(logs.size());
            for (std::size_t k = 0; k < logs.size(); ++k) {
                logs[k] = std::clamp(logs[k], lowestLog_, highestLog_);
                r[k] = std::exp(logs[k]);
            }
            return at(r);
        };
        std::vector<double> point(rates.size());
        for (std::size_t k = 0; k < rates.size(); ++k)
            point[k] = std::clamp(rates[k] > 0.0 ? std::log(rates[k]) : lowestLog_, lowestLog_, highestLog_);
        double fbest = inLogs(point);
        for (int round = 0; round < how.rounds; ++round) {
            Simplex p(point.size() + 1, point);
            for (std::size_t k = 0; k < point.size(); ++k) p[k + 1][k] += 1.0;
            std::vector<double> y(p.size());
            for (std::size_t i = 0; i < p.size(); ++i) y[i] = inLogs(p[i]);
            std::vector<double> best;
            double f = 0.0;
            std::int32_t iter = 0;
            SimplexMinRates(inLogs, p, y, n, how.spread, 1.0, 0.5, 2.0, 2000, iter, best, f);
            if (!(f < fbest)) break;
            const double gain = fbest - f;
            point = best;
            fbest = f;
            if (gain < how.gain) break;
        }
        ModelFit fit{std::vector<double>(point.size()), -fbest};
        for (std::size_t k = 0; k < point.size(); ++k) fit.rates[k] = std::exp(point[k]);
        return fit;
    }

    JointLikelihood& likelihood_;
    bool eightRates_;
    const std::string& column_;
    const StateVector<4>& freq_;
    double treeLength_;
    double lowestLog_;
    double highestLog_;
};

std::string ColumnOf(const PairMatrix& pairs, std::int32_t col) {
    std::string column(static_cast<std::size_t>(pairs.rows), '\0');
    for (std::int32_t i = 0; i < pairs.rows; ++i) column[static_cast<std::size_t>(i)] = static_cast<char>(pairs.at(i, col));
    return column;
}

std::string PairName(const std::vector<std::string>& labels, std::int32_t col) {
    return static_cast<std::size_t>(col) < labels.size() ? labels[static_cast<std::size_t>(col)]
                                                          : std::to_string(col + 1);
}

// The independent model's rates doubled into the dependent model's.
std::vector<double> Twice(const std::vector<double>& four) {
    std::vector<double> eight(four);
    eight.insert(eight.end(), four.begin(), four.end());
    return eight;
}

// A bar that shows nothing but passes on the request to stop.
class QuietBar : public ProgressSink {
public:
    explicit QuietBar(ProgressSink& outer) : outer_(outer) {}
    void setRange(double, double) override {}
    void setValue(double) override {}
    bool cancelRequested() override { return outer_.cancelRequested(); }

private:
    ProgressSink& outer_;
};

// The two-rate fit of each character of a pair alone, kept by the
// character's states: the independent model at the two characters' own
// optima (first 0->1 is Beta, first 1->0 Gamma, second 0->1 Alpha and
// second 1->0 Delta) is where its maximum usually lies.
class CharacterOptima {
public:
    CharacterOptima(const std::vector<std::string>& rows, const tree::MyNode& root, ProgressSink& bar)
        : rows_(rows), root_(root), quiet_(bar) {}

    std::vector<double> fourRates(const PairMatrix& pairs, std::int32_t col) {
        const CharacterFit& first = of(pairs, col, 0b0011, 0b1100);
        const CharacterFit& second = of(pairs, col, 0b0101, 0b1010);
        return {second.Alpha, first.Alpha, second.Beta, first.Beta};
    }

private:
    // The character whose state 0 is the joint states in zeroBits and state 1
    // those in oneBits.
    const CharacterFit& of(const PairMatrix& pairs, std::int32_t col, unsigned zeroBits, unsigned oneBits) {
        StateMatrix m;
        m.rows = pairs.rows;
        m.cols = 1;
        for (std::int32_t i = 0; i < pairs.rows; ++i) {
            const unsigned bits = pairs.at(i, col);
            const bool zero = (bits & zeroBits) != 0, one = (bits & oneBits) != 0;
            m.cells.push_back(zero && one ? kMissingState : (one ? 1 : 0));
        }
        const std::string key(m.cells.begin(), m.cells.end());
        if (const auto known = fitted_.find(key); known != fitted_.end()) return known->second;
        std::vector<CharacterFit> fit;
        GetLnL2ParamBySite(m, rows_, root_, quiet_, fit);
        return fitted_.emplace(key, fit.front()).first->second;
    }

    const std::vector<std::string>& rows_;
    const tree::MyNode& root_;
    QuietBar quiet_;
    std::unordered_map<std::string, CharacterFit> fitted_;
};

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
    CharacterOptima alone(rows, root, bar);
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
                if (!std::isfinite(pattern.at(std::vector<double>(8, 0.1))))
                    Refuse(errnum::InvalidCall, source,
                               "Pair " + PairName(pairLabels, j) +
                                   " has likelihood 0 on this tree: tips joined by branches of length 0 differ in state.");
                const ModelFit m = pattern.fromStarts({Twice(alone.fourRates(pairs, j))});
                std::copy(m.rates.begin(), m.rates.end(), fit.eight.begin() + 1);
                fit.lnL8 = m.lnL;
            } else {
                std::vector<double> averaged(4);
                for (std::size_t k = 0; k < 4; ++k) averaged[k] = (fit.eight[k + 1] + fit.eight[k + 5]) / 2.0;
                const ModelFit m = pattern.fromStarts({alone.fourRates(pairs, j), averaged});
                std::copy(m.rates.begin(), m.rates.end(), fit.four.begin() + 1);
                fit.lnL4 = m.lnL;
                // The dependent model holds the independent one: from its
                // rates the dependent fit can only do as well or better.
                const ModelFit d =
                    PatternFit(likelihood, true, column, fit.Freq, tree.length).climbIfAbove(Twice(m.rates), fit.lnL8);
                if (d.lnL > fit.lnL8) {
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
