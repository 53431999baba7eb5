#include "distance/composite/CompositeFit.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "distance/NucPairs.h"
#include "distance/composite/LineSearches.h"
#include "distance/composite/PairWork.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "numeric/DistMatrix.h"

namespace korvi::distance::composite {

namespace {

constexpr double kNoTransversion = 1e-6;
constexpr double kKappaEnd = 1000.0;
// A pair's Newton steps stop once a step moves its x by less than this
// share: the next step would move it by about the square of it.
constexpr double kPairStep = 1e-9;
// A Newton step on the shared parameters that moves them by less than this
// share is taken without another pass over the pairs: the step after it
// would move them by about its square, far below the criterion's rounding.
constexpr double kLastStep = 1e-10;
// Ends of the pairs' x that move on are not moved beyond this.
constexpr double kFarEnd = 1e4;
constexpr std::size_t kPairChunk = 1024;

}  // namespace

// ---- Pair counts and proportions -------------------------------------------

PairCount PairCount::Of(const sequence::PairCounts& S, const sequence::PairCounts& N, std::int32_t L) {
    PairCount c;
    c.L = L;
    for (int a = 0; a < 4; ++a) {
        c.same[static_cast<std::size_t>(a)] = N[a][a];
        for (int b = 0; b < a; ++b) c.changed[static_cast<std::size_t>(a * (a - 1) / 2 + b)] = S[a][b];
    }
    return c;
}

std::vector<PairCount> CountAllPairs(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L,
                                     bool progress) {
    const NucPairs counter(seqs, n, L);
    const std::size_t rows = n < 2 ? 0 : static_cast<std::size_t>(n);
    std::vector<PairCount> counts(numeric::PairCount(rows));
    ProgressSink& bar = host().progress();
    if (progress) bar.setRange(0, static_cast<double>(counts.size()));
    // Rows from the last: the long ones first, so that the cores end together.
    ForChunks(
        rows < 2 ? 0 : rows - 1, 1,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r) {
                const std::size_t i = rows - 1 - r;
                for (std::size_t j = 0; j < i; ++j) {
                    const auto c = counter.Count(i, j);
                    counts[numeric::PairIndex(i, j)] = PairCount::Of(c.S, c.N, c.L);
                }
            }
        },
        [&](std::size_t rowsDone) {
            if (!progress) return;
            // Rows are taken from the last: these are the pairs counted so far.
            bar.setValue(static_cast<double>(counts.size() - numeric::PairCount(rows - rowsDone)));
            ThrowIfCancelled("MLCompositeDist");
        });
    if (progress) bar.setValue(0);
    return counts;
}

std::vector<PairCount> CountPairsToLast(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L) {
    const NucPairs counter(seqs, n, L);
    std::vector<PairCount> counts(n < 2 ? 0 : static_cast<std::size_t>(n) - 1);
    for (std::size_t j = 0; j < counts.size(); ++j) {
        const auto c = counter.Count(j, counts.size());
        counts[j] = PairCount::Of(c.S, c.N, c.L);
    }
    return counts;
}

bool PairProportionsOf(const std::vector<PairCount>& counts, CompositeModel model,
                       const std::function<std::string(std::size_t)>& pairName, std::vector<PairProportions>& pairs,
                       Composition& pi, std::string& why) {
    pairs.assign(counts.size(), {});
    double totalL = 0.0, cA = 0.0, cG = 0.0, cC = 0.0, cU = 0.0;
    for (std::size_t p = 0; p < counts.size(); ++p) {
        const PairCount& c = counts[p];
        if (c.L <= 0) {
            why = "The sequences " + pairName(p) +
                  " share no site at which both hold a base (A, G, C or U), so no composite distance can be "
                  "estimated. Please remove one of them or choose another distance.";
            return false;
        }
        const double L = c.L;
        const auto S = [&c](int a, int b) { return c.Changed(a, b); };
        totalL += L;
        cA += 2 * c.same[0] + S(1, 0) + S(2, 0) + S(3, 0);
        cG += 2 * c.same[1] + S(2, 1) + S(3, 1) + S(1, 0);
        cC += 2 * c.same[2] + S(2, 0) + S(2, 1) + S(3, 2);
        cU += 2 * c.same[3] + S(3, 0) + S(3, 1) + S(3, 2);
        PairProportions& o = pairs[p];
        o.p1 = S(1, 0) / L;
        o.p2 = S(3, 2) / L;
        o.q = (S(2, 0) + S(3, 0) + S(2, 1) + S(3, 1)) / L;
        o.same = 1.0 - o.p1 - o.p2 - o.q;
    }
    if (counts.empty()) {
        why = "A composite distance needs at least two sequences.";
        return false;
    }
    pi.A = cA / (2 * totalL), pi.G = cG / (2 * totalL), pi.C = cC / (2 * totalL), pi.U = cU / (2 * totalL);
    pi.R = pi.A + pi.G, pi.Y = pi.C + pi.U;
    pi.AG = pi.A * pi.G, pi.CU = pi.C * pi.U, pi.RY = pi.R * pi.Y;
    const bool fourBases = pi.AG > 0.0 && pi.CU > 0.0;
    if (!(pi.RY > 0.0) || (model != CompositeModel::F84 && !fourBases)) {
        why = model == CompositeModel::F84
                  ? "The composite F84 estimate needs purines (A, G) and pyrimidines (C, U) in the compared sites "
                    "(thymine counts only when written U)."
                  : "The composite estimate of this model needs each of the bases A, G, C and U in the compared "
                    "sites (thymine counts only when written U).";
        return false;
    }
    return true;
}

// ---- The model and its derivatives ------------------------------------------

// A pair's term at one x, as far as its Newton steps in x need it: the
// exponentials, the expected proportions and the first two derivatives in x.
struct CompositeFit::Slopes {
    std::array<double, 3> e{};
    std::array<double, 4> E{};
    double fx = 0.0, fxx = 0.0;
    bool outside = false;  // an expected proportion the likelihood cannot take
};

// The rest of the pair's term at the same x, from the same exponentials:
// its value and its derivatives in the shared parameters.
struct CompositeFit::Full {
    double f = 0.0;
    std::array<double, 2> ft{}, fxt{};
    std::array<std::array<double, 2>, 2> ftt{};
};

// Every differing pair's x at its optimum under one set of shared
// parameters, with what Newton's method on the parameters needs there: the
// criterion, its gradient (the pairs' own: each pair's x is at its optimum),
// its curvature with every pair's x moving along (the pairs' own less what
// their x takes up), and the slope of each pair's x in the parameters.
struct CompositeFit::Profile {
    std::vector<double> x;
    std::vector<std::array<double, 2>> slope;
    double F = 0.0;
    std::array<double, 2> g{};
    std::array<std::array<double, 2>, 2> H{};

    explicit Profile(std::size_t pairs) : x(pairs, 0.0), slope(pairs, std::array<double, 2>{}) {}
};

CompositeFit::CompositeFit(const FitSettings& settings, const Composition& pi,
                           const std::vector<PairProportions>& pairs)
    : settings_(settings), pi_(pi) {
    const bool ml = settings_.criterion == Criterion::Likelihood;
    Model& m = model_;
    const double R = pi.R, Y = pi.Y, AG = pi.AG, CU = pi.CU, RY = pi.RY;
    int categories = 0;
    if (settings_.model == CompositeModel::F84) {
        shared_ = 1;
        const double A = 2 * (AG + CU), B = 2 * (AG * Y / R + CU * R / Y), C = 2 * (AG / R + CU / Y);
        m.base = {1, 1, 0};
        m.slope = {0, 1, 0};
        m.a = {A, 2 * RY, 0, 0};
        m.b[0] = {B, -C, 0};
        m.b[1] = {-2 * RY, 0, 0};
        categories = 2;
    } else {
        shared_ = 2;
        m.base = {2, 2 * Y, 2 * R};
        m.slope = {0, 2 * R, 2 * Y};
        m.a = {2 * AG, 2 * CU, 2 * RY, 0};
        m.b[0] = {2 * AG * Y / R, -2 * AG / R, 0};
        m.b[1] = {2 * CU * R / Y, 0, -2 * CU / Y};
        m.b[2] = {-2 * RY, 0, 0};
        categories = 3;
    }
    if (ml) {
        // The identity proportion closes the likelihood.
        const int c = categories;
        m.a[c] = 1.0;
        for (int k = 0; k < c; ++k) {
            m.a[c] -= m.a[k];
            for (int e = 0; e < 3; ++e) m.b[c][e] -= m.b[k][e];
        }
    }
    observed_.resize(pairs.size());
    x_.assign(pairs.size(), 0.0);
    xEnd_.assign(pairs.size(), 0.0);
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const PairProportions& o = pairs[p];
        if (settings_.model == CompositeModel::F84)
            observed_[p] = {o.p1 + o.p2, o.q, o.same, 0};
        else
            observed_[p] = {o.p1, o.p2, o.q, o.same};
        if (o.differs()) differing_.push_back(p);
    }
    if (shared_ == 1)
        refineAll_ = ml ? &CompositeFit::RefineAll<1, true> : &CompositeFit::RefineAll<1, false>;
    else
        refineAll_ = ml ? &CompositeFit::RefineAll<2, true> : &CompositeFit::RefineAll<2, false>;
}

std::array<double, 3> CompositeFit::RatesAt(const double* theta) const {
    std::array<double, 3> r = model_.base;
    for (int j = 0; j < shared_; ++j) r[1 + j] += model_.slope[1 + j] * theta[j];
    return r;
}

// The first and second derivatives of a category's part of the criterion in
// its expected proportion E, whose observed proportion is O: -O ln E for
// the likelihood, (O - E)^2 for least squares. Everything else follows by
// the chain rule from E's own derivatives.
namespace {

template <bool ML>
std::array<double, 2> ByExpected(double O, double E) {
    if constexpr (ML)
        return {-O / E, O / (E * E)};
    else
        return {-2.0 * (O - E), 2.0};
}

}  // namespace

template <int Shared, bool ML>
CompositeFit::Slopes CompositeFit::SlopesAt(std::size_t p, double x, const std::array<double, 3>& r) const {
    constexpr int kExps = Shared + 1, kCategories = (Shared == 1 ? 2 : 3) + (ML ? 1 : 0);
    const Model& m = model_;
    const auto& O = observed_[p];
    Slopes d;
    for (int k = 0; k < kExps; ++k) d.e[k] = std::exp(-r[k] * x);
    for (int c = 0; c < kCategories; ++c) {
        if (ML && O[c] == 0.0) continue;
        double E = m.a[c], Ex = 0.0, Exx = 0.0;
        for (int k = 0; k < kExps; ++k) {
            const double be = m.b[c][k] * d.e[k];
            E += be;
            Ex -= r[k] * be;
            Exx += r[k] * r[k] * be;
        }
        d.E[c] = E;
        if (ML && !(E > 0.0)) {
            d.outside = true;
            return d;
        }
        const auto [fE, fEE] = ByExpected<ML>(O[c], E);
        d.fx += fE * Ex;
        d.fxx += fEE * Ex * Ex + fE * Exx;
    }
    return d;
}

// Rate k >= 1 moves with parameter k - 1 alone, so each expected proportion
// has one term per parameter and its second derivatives in them are
// diagonal.
template <int Shared, bool ML>
CompositeFit::Full CompositeFit::FullAt(std::size_t p, double x, const std::array<double, 3>& r,
                                        const Slopes& d) const {
    constexpr int kExps = Shared + 1, kCategories = (Shared == 1 ? 2 : 3) + (ML ? 1 : 0);
    const Model& m = model_;
    const auto& O = observed_[p];
    Full out;
    if (d.outside) {
        out.f = std::numeric_limits<double>::infinity();
        return out;
    }
    for (int c = 0; c < kCategories; ++c) {
        if (ML && O[c] == 0.0) continue;
        const double E = d.E[c];
        double Ex = 0.0;
        std::array<double, 2> Et{}, Ext{}, Ett{};
        for (int k = 0; k < kExps; ++k) Ex -= r[k] * m.b[c][k] * d.e[k];
        for (int j = 0; j < Shared; ++j) {
            const double cbe = m.slope[1 + j] * m.b[c][1 + j] * d.e[1 + j];
            Et[j] = -x * cbe;
            Ext[j] = (r[1 + j] * x - 1.0) * cbe;
            Ett[j] = x * x * m.slope[1 + j] * cbe;
        }
        const auto [fE, fEE] = ByExpected<ML>(O[c], E);
        out.f += ML ? -O[c] * std::log(E) : (O[c] - E) * (O[c] - E);
        for (int j = 0; j < Shared; ++j) {
            out.ft[j] += fE * Et[j];
            out.fxt[j] += fEE * Ex * Et[j] + fE * Ext[j];
            for (int i = 0; i < Shared; ++i) out.ftt[i][j] += fEE * Et[i] * Et[j];
            out.ftt[j][j] += fE * Ett[j];
        }
    }
    return out;
}

double CompositeFit::PairTerm(std::size_t p, double x, const double* theta, bool bDeriv) const {
    const std::array<double, 3> r = RatesAt(theta);
    const bool ml = settings_.criterion == Criterion::Likelihood;
    const auto term = [&]<int Shared, bool ML>() {
        const Slopes d = SlopesAt<Shared, ML>(p, x, r);
        if (bDeriv) return d.outside ? std::numeric_limits<double>::quiet_NaN() : d.fx;
        return FullAt<Shared, ML>(p, x, r, d).f;
    };
    if (shared_ == 1) return ml ? term.operator()<1, true>() : term.operator()<1, false>();
    return ml ? term.operator()<2, true>() : term.operator()<2, false>();
}

// ---- The fit -------------------------------------------------------------------

void CompositeFit::StartValues() {
    double R = 0.0, R1 = 0.0, R2 = 0.0;
    int m = 0;
    const bool f84 = settings_.model == CompositeModel::F84;
    for (const std::size_t p : differing_) {
        auto& O = observed_[p];
        double& q = f84 ? O[1] : O[2];
        if (q == 0.0) {
            q = kNoTransversion;
        } else {
            R += O[0] / q;
            R1 += O[0] / q;
            R2 += O[1] / q;
            ++m;
        }
        x_[p] = q / (4.0 * pi_.RY);
        xEnd_[p] = settings_.pairEndAtTwo ? 2.0 : std::max(5.0 * x_[p], 2.0);
    }
    if (f84) {
        if (R == 0.0 && settings_.emptyRatioSumIsOne) R = 1.0;
        theta_[0] = m == 0 ? 100.0 : pi_.RY * R / ((pi_.AG + pi_.CU) * m);
    } else {
        theta_[0] = m == 0 ? 100.0 : pi_.RY * R1 / pi_.AG / m;
        theta_[1] = m == 0 ? 100.0 : pi_.RY * R2 / pi_.CU / m;
    }
}

// Every differing pair's x at its optimum under theta, each started where
// the slope of `from` points for the step dTheta.
template <int Shared, bool ML>
void CompositeFit::RefineAll(const double* theta, const Profile& from, const std::array<double, 2>& dTheta,
                             Profile& out) {
    const std::array<double, 3> r = RatesAt(theta);
    const std::size_t chunks = (differing_.size() + kPairChunk - 1) / kPairChunk;
    std::vector<std::array<double, 6>> parts(chunks, std::array<double, 6>{});
    ForChunks(differing_.size(), kPairChunk, [&](std::size_t begin, std::size_t end) {
        auto& s = parts[begin / kPairChunk];
        for (std::size_t q = begin; q < end; ++q) {
            const std::size_t p = differing_[q];
            double start = from.x[p];
            for (int j = 0; j < Shared; ++j) start += from.slope[p][j] * dTheta[j];
            Slopes d;
            double atX = 0.0;
            const LineSearchResult best = NewtonLineSearch(
                start, xEnd_[p], !settings_.pairEndAtTwo, kFarEnd, kPairStep, settings_.lMaxIterPair,
                [&](double x) { return SlopesAt<Shared, ML>(p, x, r); }, d, atX);
            const double x = best.x;
            const Full full = FullAt<Shared, ML>(p, atX, r, d);
            const bool profiled = !best.atEnd && d.fxx > 0.0;
            out.x[p] = x;
            s[0] += full.f;
            for (int j = 0; j < Shared; ++j) {
                // The gradient where the pair's last step took its x.
                s[1 + j] += full.ft[j] + full.fxt[j] * (x - atX);
                out.slope[p][j] = profiled ? -full.fxt[j] / d.fxx : 0.0;
            }
            const auto curvature = [&](int i, int j) {
                return full.ftt[i][j] - (profiled ? full.fxt[i] * full.fxt[j] / d.fxx : 0.0);
            };
            s[3] += curvature(0, 0);
            if constexpr (Shared == 2) {
                s[4] += curvature(0, 1);
                s[5] += curvature(1, 1);
            }
        }
    });
    std::array<double, 6> sum{};
    for (const auto& s : parts)
        for (int k = 0; k < 6; ++k) sum[k] += s[k];
    out.F = sum[0];
    out.g = {sum[1], sum[2]};
    out.H = {{{sum[3], sum[4]}, {sum[4], sum[5]}}};
}

// The Newton step on the shared parameters of a profile. Parameters held at
// a bound by their gradient stay there; where the profile curves down a
// Newton step points nowhere, so the step goes downhill by the parameter's
// own size and the halving of the caller finds its length.
std::array<double, 2> CompositeFit::StepOf(const Profile& at, double upper) const {
    std::array<bool, 2> free{};
    for (int j = 0; j < shared_; ++j)
        free[j] = !((theta_[j] <= 0.0 && at.g[j] > 0.0) || (theta_[j] >= upper && at.g[j] < 0.0));
    const double h00 = at.H[0][0], h01 = at.H[0][1], h11 = at.H[1][1];
    const double det = h00 * h11 - h01 * h01;
    if (shared_ == 2 && free[0] && free[1] && h00 > 0.0 && det > 0.0)
        return {-(h11 * at.g[0] - h01 * at.g[1]) / det, -(h00 * at.g[1] - h01 * at.g[0]) / det};
    double norm = 0.0;
    for (int j = 0; j < shared_; ++j)
        if (free[j]) norm += at.g[j] * at.g[j];
    norm = std::sqrt(norm);
    std::array<double, 2> delta{};
    for (int j = 0; j < shared_; ++j) {
        const double h = at.H[j][j];
        if (!free[j] || norm == 0.0) continue;
        delta[j] = shared_ == 1 && h > 0.0 ? -at.g[j] / h : -at.g[j] / norm * (std::fabs(theta_[j]) + 1.0);
    }
    return delta;
}

// Newton's method on the shared parameters over the profile: steps are
// halved until the criterion falls. False when the steps did not settle
// within the limit.
bool CompositeFit::Newton(int& steps, double& criterion) {
    const double upper = settings_.model == CompositeModel::F84 ? kKappaEnd : 1e12;
    const std::size_t n = x_.size();
    Profile now(n), trial(n);
    trial.x = x_;
    (this->*refineAll_)(theta_.data(), trial, {}, now);
    bool converged = false;
    for (steps = 1;; ++steps) {
        ThrowIfCancelled("CompositeFit");
        const std::array<double, 2> delta = StepOf(now, upper);
        std::array<double, 2> next = theta_;
        double change = 0.0;
        for (int j = 0; j < shared_; ++j) {
            next[j] = std::clamp(theta_[j] + delta[j], 0.0, upper);
            change = std::max(change, std::fabs(next[j] - theta_[j]) / (std::fabs(theta_[j]) + 1e-12));
        }
        if (change <= kLastStep) {
            // The pairs follow their slopes the rest of the way.
            for (const std::size_t p : differing_) {
                const double x = now.x[p] + now.slope[p][0] * (next[0] - theta_[0]) +
                                 now.slope[p][1] * (next[1] - theta_[1]);
                now.x[p] = std::clamp(x, 0.0, xEnd_[p]);
            }
            theta_ = next;
            converged = true;
            break;
        }
        bool gained = false;
        for (double lambda = 1.0; lambda > 1e-12; lambda *= 0.5) {
            for (int j = 0; j < shared_; ++j) next[j] = std::clamp(theta_[j] + lambda * delta[j], 0.0, upper);
            if (next == theta_) break;
            (this->*refineAll_)(next.data(), now, {next[0] - theta_[0], next[1] - theta_[1]}, trial);
            if (trial.F <= now.F) {
                gained = trial.F < now.F;
                theta_ = next;
                std::swap(now, trial);
                break;
            }
        }
        // No step lowers the criterion any more: the optimum within rounding.
        if (!gained) {
            converged = true;
            break;
        }
        if (steps >= settings_.lMaxIter) break;
    }
    x_ = std::move(now.x);
    criterion = now.F;
    return converged;
}

double CompositeFit::Factor() const {
    if (settings_.model == CompositeModel::F84) {
        const double B = 2 * (pi_.AG * pi_.Y / pi_.R + pi_.CU * pi_.R / pi_.Y);
        const double C = 2 * (pi_.AG / pi_.R + pi_.CU / pi_.Y);
        return (theta_[0] + 1.0) * C + 2.0 * pi_.RY - B;
    }
    return 4.0 * (pi_.AG * theta_[0] + pi_.CU * theta_[1] + pi_.RY);
}

FitResult CompositeFit::Run() {
    FitResult result;
    StartValues();
    result.converged = Newton(result.iterations, result.criterion);
    result.capReached = result.iterations >= settings_.lMaxIter;
    result.params.assign(theta_.begin(), theta_.begin() + shared_);
    const double factor = Factor();
    result.dist.assign(x_.size(), 0.0);
    for (const std::size_t p : differing_) result.dist[p] = factor * x_[p];
    if (settings_.model == CompositeModel::F84) {
        const double k = theta_[0];
        result.ttr = (pi_.CU * (1.0 + k / pi_.Y) + pi_.AG * (1.0 + k / pi_.R)) / pi_.RY;
    }
    return result;
}

// ---- Report numbers --------------------------------------------------------------

std::string NumberText(double value, int decimals) { return TrimBlanks(FormatNumFixed(value, 40, decimals)); }

}  // namespace korvi::distance::composite

namespace korvi::distance::composite {

namespace {

std::string SequenceLabel(const std::vector<std::string>* names, std::size_t s) {
    return names && s < names->size() ? (*names)[s] : "number " + std::to_string(s + 1);
}

}  // namespace

std::string PackedPairName(const std::vector<std::string>* names, std::size_t p) {
    std::size_t i = 1;
    while (numeric::PairIndex(i + 1, 0) <= p) ++i;
    const std::size_t j = p - numeric::PairIndex(i, 0);
    return SequenceLabel(names, i) + " and " + SequenceLabel(names, j);
}

std::string PairToLastName(const std::vector<std::string>* names, std::size_t p, std::size_t n) {
    return SequenceLabel(names, p) + " and " + SequenceLabel(names, n - 1);
}

bool FitCountedPairs(const std::vector<PairCount>& counts, const FitSettings& settings,
                     const std::function<std::string(std::size_t)>& pairName, FitResult& result, std::string& why) {
    std::vector<PairProportions> pairs;
    Composition pi;
    if (!PairProportionsOf(counts, settings.model, pairName, pairs, pi, why)) return false;
    CompositeFit fit(settings, pi, pairs);
    result = fit.Run();
    return true;
}

}  // namespace korvi::distance::composite
