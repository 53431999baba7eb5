#include "phylo/saturation/mCodRates.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "numeric/Lanes.h"
#include "numeric/SymmetricExp.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "sequence/Translate.h"

namespace korvi::phylo {

namespace {

// Codons enumerated with the first letter slowest, each through U, C, A, G.
constexpr char kCodonLetterOrder[] = "UCAG";

using sequence::BaseCode;
using sequence::CodonIndex;

// Pattern lists keep their first-appearance order; the map finds a pattern
// at once, so that long alignments with many codon patterns stay fast.
class PatternList {
public:
    explicit PatternList(std::vector<SitePattern>& list) : list_(list) { list_.clear(); }
    void add(int s0, int s1, int s2) {
        const std::int64_t key = (static_cast<std::int64_t>(s0) * 4096 + s1) * 4096 + s2;
        const auto [it, isNew] = index_.try_emplace(key, list_.size());
        if (isNew) {
            SitePattern p;
            p.iState = {static_cast<std::int16_t>(s0), static_cast<std::int16_t>(s1), static_cast<std::int16_t>(s2)};
            list_.push_back(p);
        }
        ++list_[it->second].lCount;
    }

private:
    std::vector<SitePattern>& list_;
    std::unordered_map<std::int64_t, std::size_t> index_;
};

// The sense-codon index by codon index, -1 for a stop.
std::vector<int> SenseIndexByCodon(const RateTestState& s) {
    std::vector<int> byCodon(64, -1);
    for (int i = 0; i < s.iNumSenseCodon; ++i) {
        const auto& c = s.SenseCodon[i];
        byCodon[CodonIndex(c[0], c[1], c[2])] = i;
    }
    return byCodon;
}

// The Kimura two-parameter transition and transversion terms of a pair. A
// saturated pair (a logarithm of a non-positive number) is taken at the
// distance of a log argument of 1E-4, so that the start stays finite.
constexpr double kSaturatedLogArgument = 1e-4;
std::array<double, 2> KimuraTerms(double ts, double tv, double n) {
    const double p = ts / n, q = tv / n;
    const double w1 = std::max(1 - 2 * p - q, kSaturatedLogArgument);
    const double w2 = std::max(1 - 2 * q, kSaturatedLogArgument);
    return {0.5 * std::log(1 / w1) - 0.25 * std::log(1 / w2), 0.5 * std::log(1 / w2)};
}

double& RateOf(RateTestState& s, RateParam param, int lineage) {
    return param == RateParam::Alpha ? s.Alpha[lineage] : s.Beta[lineage];
}

// The log-likelihood sum of count x log(site). Sites of patterns seen a few
// times (most of them) are multiplied together, count times, the product
// kept in range through its binary exponent, so that one logarithm serves
// many sites.
class LogLikelihoodSum {
public:
    void add(double site, long count) {
        if (!(site > 0))
            RaiseError(errnum::InvalidCall, "mCodRates",
                       "A site pattern has a likelihood of 0 under the current rates.");
        if (count > kMostFactors || site < kSmallFactor) {
            logs_ += count * std::log(site);
            return;
        }
        for (long k = 0; k < count; ++k) {
            product_ *= site;
            if (product_ < kRescaleBelow) {
                int exponent = 0;
                product_ = std::frexp(product_, &exponent);
                exponent_ += exponent;
            }
        }
    }
    double value() const { return logs_ + std::log(product_) + exponent_ * std::numbers::ln2; }

private:
    static constexpr long kMostFactors = 16;
    // A product at or above kRescaleBelow times a factor at or above
    // kSmallFactor stays a normal number.
    static constexpr double kSmallFactor = 1e-100;
    static constexpr double kRescaleBelow = 1e-200;
    double logs_ = 0, product_ = 1;
    long exponent_ = 0;
};

// A walk that has not found a maximum after this many steps of 0.1 stops:
// the likelihood then keeps rising (or stays flat) with the rate, and the
// last bracket is searched as it is.
constexpr int kMaxWalkSteps = 1000;
constexpr double kWalkStep = 0.1;
constexpr double kWalkFallback = 0.2;
constexpr double kWalkGuard = 0.00001;
constexpr double kMinCycleGain = 0.00001;
// Brent's absolute tolerance on a rate: far below the five decimals a rate
// is reported with, and above the scale at which rounding in the
// log-likelihood, not the likelihood itself, decides between trials.
constexpr double kRateTolerance = 1e-7;

}  // namespace

// ---- Set-up ------------------------------------------------------------------

void InitCodonTables(RateTestState& s) {
    s.SenseCodon.clear();
    s.SenseCodonAA.clear();
    for (int k = 0; k < 64; ++k) {
        const std::array<char, 3> codon{kCodonLetterOrder[k / 16], kCodonLetterOrder[(k / 4) % 4],
                                        kCodonLetterOrder[k % 4]};
        const char aa = sequence::TranslateCodon(std::string_view(codon.data(), 3));
        if (aa == '*') continue;
        s.SenseCodon.push_back(codon);
        s.SenseCodonAA.push_back(aa);
    }
    s.iNumSenseCodon = static_cast<int>(s.SenseCodon.size());
    s.CodonFreq.assign(s.iNumSenseCodon, 0.0);
    for (auto& p : s.CodonProbP) p.reset(s.iNumSenseCodon, s.iNumSenseCodon);
    for (auto& p : s.CodonSymP) p.reset(s.iNumSenseCodon, s.iNumSenseCodon);
    for (auto& p : s.NucProbP) p.reset(4, 4);
}

void GetSitePatterns(RateTestState& s, std::string_view inG1, std::string_view inG2, std::string_view outG,
                     PairCounts& counts) {
    const std::array<std::string_view, 3> seq{inG1, inG2, outG};
    const std::size_t numSite = inG1.size();
    if (inG2.size() != numSite || outG.size() != numSite)
        korvi::Refuse(errnum::SubscriptOutOfRange, "GetSitePatterns", "The three sequences differ in length.");
    std::array<double, 4> tally{};
    PatternList nuc(s.NucPattern);
    long counted = 0;
    constexpr std::array<std::array<int, 2>, 3> kPairs{{{0, 1}, {0, 2}, {1, 2}}};
    for (std::size_t site = 0; site < numSite; ++site) {
        std::array<int, 3> code{};
        bool missing = false;
        for (int q = 0; q < 3 && !missing; ++q) missing = (code[q] = BaseCode(seq[q][site])) < 0;
        if (missing) continue;
        ++counted;
        nuc.add(code[0], code[1], code[2]);
        for (int q = 0; q < 3; ++q) tally[code[q]] += 1;
        for (int k = 0; k < 3; ++k) {
            const int a = code[kPairs[k][0]], b = code[kPairs[k][1]];
            if (a == b) continue;
            (sequence::IsTransitionCode(a, b) ? counts.ts[k] : counts.tv[k]) += 1;
        }
    }
    s.lNumSite = counted;

    const std::vector<int> senseIndex = SenseIndexByCodon(s);
    PatternList codons(s.CodonPattern);
    for (std::size_t start = 0; start + 3 <= numSite; start += 3) {
        std::array<int, 3> state{};
        bool usable = true;
        for (int q = 0; q < 3 && usable; ++q) {
            const int codon = CodonIndex(seq[q][start], seq[q][start + 1], seq[q][start + 2]);
            usable = codon >= 0 && (state[q] = senseIndex[codon]) >= 0;
        }
        if (usable) codons.add(state[0], state[1], state[2]);
    }

    for (int b = 0; b < 4; ++b) s.BaseFreq[b] = counted > 0 ? tally[b] / (3.0 * counted) : 0.0;
    const double purine = s.BaseFreq[0] + s.BaseFreq[2], pyrimidine = s.BaseFreq[1] + s.BaseFreq[3];
    s.BaseClassFreq = {purine, pyrimidine, purine, pyrimidine};
    for (int b = 0; b < 4; ++b)
        s.BaseClassRatio[b] = s.BaseClassFreq[b] > 0 ? (1 - s.BaseClassFreq[b]) / s.BaseClassFreq[b] : 0.0;
    double sum = 0;
    for (int i = 0; i < s.iNumSenseCodon; ++i) {
        const auto& c = s.SenseCodon[i];
        s.CodonFreq[i] = s.BaseFreq[BaseCode(c[0])] * s.BaseFreq[BaseCode(c[1])] * s.BaseFreq[BaseCode(c[2])];
        sum += s.CodonFreq[i];
    }
    if (sum > 0)
        for (double& f : s.CodonFreq) f /= sum;
}

void BuildOneStepTables(RateTestState& s) {
    const int n = s.iNumSenseCodon;
    s.lNumNeighbour.assign(n, 0);
    s.lNeighbour.assign(n, {});
    s.lOneStepFrom.clear();
    s.lOneStepTo.clear();
    s.lOneStepBase.clear();
    s.bOneStepSyn.clear();
    for (int i = 0; i < n; ++i) {
        s.lNeighbour[i][0] = i;
        for (int j = 0; j < n; ++j) {
            int diffs = 0, where = 0;
            for (int p = 0; p < 3; ++p)
                if (s.SenseCodon[i][p] != s.SenseCodon[j][p]) ++diffs, where = p;
            if (diffs != 1) continue;
            s.lNeighbour[i][++s.lNumNeighbour[i]] = j;
            s.lOneStepFrom.push_back(i);
            s.lOneStepTo.push_back(j);
            s.lOneStepBase.push_back(BaseCode(s.SenseCodon[j][where]));
            s.bOneStepSyn.push_back(s.SenseCodonAA[i] == s.SenseCodonAA[j]);
        }
    }
}

void InitBranchRates(RateTestState& s, const PairCounts& counts) {
    const double n = static_cast<double>(s.lNumSite);
    std::array<double, 3> ts{}, tv{};  // pairs 1-2, 1-3, 2-3
    for (int k = 0; k < 3; ++k) {
        const auto terms = KimuraTerms(counts.ts[k], counts.tv[k], n);
        ts[k] = terms[0];
        tv[k] = terms[1];
    }
    const auto split = [](const std::array<double, 3>& d, std::array<double, 3>& lineage) {
        lineage = {(d[0] + d[1] - d[2]) / 2, (d[0] + d[2] - d[1]) / 2, (d[1] + d[2] - d[0]) / 2};
        for (double& x : lineage)
            if (x < 0) x = 1e-7;
    };
    split(ts, s.Alpha);
    split(tv, s.Beta);
}

// ---- HKY85 -----------------------------------------------------------------------

void HKYProbMatrix(RateTestState& s) {
    for (int l = 0; l < 3; ++l) {
        const double a = s.Alpha[l], c = s.Beta[l];
        const double e1 = std::exp(-c);
        numeric::Matrix& p = s.NucProbP[l];
        p.reset(4, 4);
        for (int k = 0; k < 4; ++k) {
            const double f = s.BaseFreq[k], F = s.BaseClassFreq[k], R = s.BaseClassRatio[k];
            if (F <= 0) continue;  // a class that never occurs is never reached
            const double e2 = std::exp(-(F * a + (1 - F) * c));
            for (int j = 0; j < 4; ++j) {
                if (k == j)
                    p(j, k) = f * (1 + R * e1) + ((F - f) / F) * e2;
                else if (sequence::IsTransitionCode(j, k))
                    p(j, k) = f * (1 + R * e1 - e2 / F);
                else
                    p(j, k) = f * (1 - e1);
            }
        }
    }
}

double NucLnL(RateTestState& s) {
    HKYProbMatrix(s);
    LogLikelihoodSum sum;
    for (const SitePattern& pat : s.NucPattern) {
        double site = 0;
        for (int j = 0; j < 4; ++j)
            site += s.BaseFreq[j] * s.NucProbP[0](j, pat.iState[0]) * s.NucProbP[1](j, pat.iState[1]) *
                    s.NucProbP[2](j, pat.iState[2]);
        sum.add(site, pat.lCount);
    }
    s.dblLnL = sum.value();
    return s.dblLnL;
}

// ---- Codon model ---------------------------------------------------------------

namespace {

void FillCodonRateMatrix(const RateTestState& s, int lineage, numeric::Matrix& q) {
    const int n = s.iNumSenseCodon;
    q.reset(n, n);
    for (std::size_t k = 0; k < s.lOneStepFrom.size(); ++k) {
        const double rate = s.bOneStepSyn[k] ? s.Alpha[lineage] : s.Beta[lineage];
        q(s.lOneStepFrom[k], s.lOneStepTo[k]) = rate * s.BaseFreq[s.lOneStepBase[k]];
    }
    for (int i = 0; i < n; ++i) {
        double row = 0;
        for (int j = 0; j < n; ++j) row += j == i ? 0 : q(i, j);
        q(i, i) = -row;
    }
}

// The sum over k of w[k] a[k] b[k] c[k].
[[gnu::always_inline]] inline double WeightedTripleDot(const double* w, const double* a, const double* b, const double* c,
                                                    int n) {
    using numeric::LoadLanes;
    numeric::DoubleLanes sum{}, vw, va, vb, vc;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        LoadLanes(vw, w + k), LoadLanes(va, a + k), LoadLanes(vb, b + k), LoadLanes(vc, c + k);
        sum += vw * va * vb * vc;
    }
    double total = numeric::SumLanes(sum);
    for (; k < n; ++k) total += w[k] * a[k] * b[k] * c[k];
    return total;
}

// The square roots of the codon frequencies and their inverses (0 for a
// codon of frequency 0).
void FrequencyRoots(const RateTestState& s, std::vector<double>& root, std::vector<double>& inverse) {
    root.resize(s.iNumSenseCodon);
    inverse.resize(s.iNumSenseCodon);
    for (int i = 0; i < s.iNumSenseCodon; ++i) {
        root[i] = std::sqrt(s.CodonFreq[i]);
        inverse[i] = root[i] > 0 ? 1 / root[i] : 0.0;
    }
}

// What the decompositions need besides the state, kept between the calls
// of one thread so that the thousands of trials of a fit allocate nothing.
struct CodonScratch {
    numeric::Matrix q;
    std::vector<int> live;
    std::vector<double> root, inverseRoot, sym, scaled;
};

CodonScratch& Scratch() {
    thread_local CodonScratch scratch;
    return scratch;
}

// The symmetric form Y Y' and the probabilities from the factor Y of the
// live codons (`scaled`).
[[gnu::target_clones("avx2", "default")]] void FormProbabilities(const CodonScratch& w, int n, numeric::Matrix& sym,
                                                                 numeric::Matrix& p) {
    const std::vector<int>& live = w.live;
    const int m = static_cast<int>(live.size());
    sym.reset(n, n);
    p.reset(n, n);
    for (int i = 0; i < n; ++i) p(i, i) = 1;
    for (int a = 0; a < m; ++a) {
        const int i = live[a];
        for (int b = a; b < m; ++b) {
            const int j = live[b];
            const double v = std::max(0.0, numeric::Dot(&w.scaled[a * m], &w.scaled[b * m], m));
            sym(i, j) = sym(j, i) = v;
            p(i, j) = v * w.root[j] * w.inverseRoot[i];
            p(j, i) = v * w.root[i] * w.inverseRoot[j];
        }
    }
}

[[gnu::target_clones("avx2", "default")]] double SumCodonSites(const RateTestState& s, const CodonScratch& w) {
    LogLikelihoodSum sum;
    for (const SitePattern& pat : s.CodonPattern) {
        const auto [c0, c1, c2] = pat.iState;
        const double site = WeightedTripleDot(w.inverseRoot.data(), s.CodonSymP[0].row(c0), s.CodonSymP[1].row(c1),
                                              s.CodonSymP[2].row(c2), s.iNumSenseCodon);
        sum.add(site * (w.root[c0] * w.root[c1] * w.root[c2]), pat.lCount);
    }
    return sum.value();
}

}  // namespace

numeric::Matrix CodonRateMatrix(const RateTestState& s, int lineage) {
    numeric::Matrix q;
    FillCodonRateMatrix(s, lineage, q);
    return q;
}

void CodonProbMatrix(RateTestState& s, int lineage) {
    const int n = s.iNumSenseCodon;
    CodonScratch& w = Scratch();
    FillCodonRateMatrix(s, lineage, w.q);
    FrequencyRoots(s, w.root, w.inverseRoot);
    // Codons with a base that never occurs have frequency 0: no rate leads
    // into them, so the others form a closed block whose exponential is the
    // block of the whole one. Their own rows are never read (the likelihood
    // weighs them by 0) and stay the identity.
    w.live.clear();
    for (int i = 0; i < n; ++i)
        if (s.CodonFreq[i] > 0) w.live.push_back(i);
    const int m = static_cast<int>(w.live.size());
    const std::vector<int>& live = w.live;
    w.sym.resize(static_cast<std::size_t>(m) * m);
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b)
            w.sym[a * m + b] = w.q(live[a], live[b]) * w.root[live[a]] * w.inverseRoot[live[b]];
    // The symmetric form is exp of the symmetrised rates, Y Y' (row a of
    // `scaled` holds codon a's part of Y).
    if (!numeric::SymmetricExpFactor(m, w.sym.data(), w.scaled))
        RaiseError(errnum::InvalidCall, "CodonProbMatrix", "The eigen-decomposition of the codon rates failed.");
    FormProbabilities(w, n, s.CodonSymP[lineage], s.CodonProbP[lineage]);
}

namespace {

// Ingroup1 takes Ingroup2's transition matrix when their rates are the same.
void UpdateTiedCodonProbMatrix(RateTestState& s) {
    if (s.Alpha[0] == s.Alpha[1] && s.Beta[0] == s.Beta[1]) {
        s.CodonProbP[0] = s.CodonProbP[1];
        s.CodonSymP[0] = s.CodonSymP[1];
    } else {
        CodonProbMatrix(s, 0);
    }
}

}  // namespace

// With P = F^-1/2 S F^1/2 for each lineage (S symmetric, F the codon
// frequencies), a site's likelihood sum_j F_j P0(j, c0) P1(j, c1) P2(j, c2)
// is F_c0^1/2 F_c1^1/2 F_c2^1/2 sum_j F_j^-1/2 S0(c0, j) S1(c1, j) S2(c2, j).
double CodonLnL(RateTestState& s) {
    CodonScratch& w = Scratch();
    FrequencyRoots(s, w.root, w.inverseRoot);
    s.dblLnL = SumCodonSites(s, w);
    return s.dblLnL;
}

double EvaluateRate(RateTestState& s, RateModel model, RateParam param, bool tied, int lineage, double x) {
    RateOf(s, param, lineage) = x;
    const bool followsTie = tied && lineage == 1;
    if (followsTie) RateOf(s, param, 0) = x;
    if (model == RateModel::Nucleotide) return NucLnL(s);
    CodonProbMatrix(s, lineage);
    if (followsTie) UpdateTiedCodonProbMatrix(s);
    return CodonLnL(s);
}

// ---- The one-dimensional search ------------------------------------------------

RateBracket WalkToBracket(double r, double lnLAtR, const std::function<double(double)>& lnLAt) {
    RateBracket k{0, r, 0, 0, lnLAtR, 0};
    k.xa = r - kWalkStep;
    if (k.xa <= 0) k.xa = kWalkFallback * r;
    k.la = lnLAt(k.xa);
    k.xc = r + kWalkStep;
    k.lc = lnLAt(k.xc);
    for (int step = 0; step < kMaxWalkSteps; ++step) {
        if (k.la >= k.lb) {
            if (k.xc <= kWalkGuard) break;
            k.xc = k.xb, k.lc = k.lb;
            k.xb = k.xa, k.lb = k.la;
            k.xa = k.xa - kWalkStep;
            if (k.xa <= 0) k.xa = kWalkFallback * k.xb;
            k.la = lnLAt(k.xa);
        } else if (k.lc >= k.lb) {
            k.xa = k.xb, k.la = k.lb;
            k.xb = k.xc, k.lb = k.lc;
            k.xc = k.xc + kWalkStep;
            k.lc = lnLAt(k.xc);
        } else {
            break;
        }
    }
    return k;
}

namespace {

// The codon probabilities of the best rate a search has tried, so that the
// search ends on them without another decomposition: Brent's last trial
// need not be its best.
class BestCodonProbe {
public:
    BestCodonProbe(const RateTestState& s, double x, int firstLineage, int lineage)
        : x_(x), lnL_(s.dblLnL), first_(firstLineage), last_(lineage) {
        take(s);
    }
    // Ties move to the later trial, as Brent's best point does.
    void offer(const RateTestState& s, double x, double lnL) {
        if (!(lnL >= lnL_)) return;
        x_ = x, lnL_ = lnL;
        take(s);
    }
    // Puts the probabilities back when x is the best rate tried.
    bool restore(RateTestState& s, double x) const {
        if (x != x_) return false;
        for (int l = first_; l <= last_; ++l) {
            s.CodonProbP[l] = p_[l - first_];
            s.CodonSymP[l] = sym_[l - first_];
        }
        return true;
    }

private:
    void take(const RateTestState& s) {
        for (int l = first_; l <= last_; ++l) {
            p_[l - first_] = s.CodonProbP[l];
            sym_[l - first_] = s.CodonSymP[l];
        }
    }
    double x_, lnL_;
    int first_, last_;
    std::array<numeric::Matrix, 2> p_, sym_;
};

}  // namespace

void SearchRate(RateTestState& s, RateModel model, RateParam param, bool tied, int lineage) {
    const bool codon = model == RateModel::Codon;
    const int firstChanged = tied && lineage == 1 ? 0 : lineage;
    std::optional<BestCodonProbe> best;
    if (codon) best.emplace(s, RateOf(s, param, lineage), firstChanged, lineage);
    const auto lnLAt = [&](double x) {
        const double lnL = EvaluateRate(s, model, param, tied, lineage, x);
        if (best) best->offer(s, x, lnL);
        return lnL;
    };
    const RateBracket k = WalkToBracket(RateOf(s, param, lineage), s.dblLnL, lnLAt);
    double xmin = k.xb;
    numeric::BrentExtras extras;
    extras.fAtBx = -k.lb;
    extras.guard = kRateTolerance;
    const double fmin = BrentMinimize(k.xa, k.xb, k.xc, xmin, [&](double x) { return -lnLAt(x); }, 0, 200, extras);
    // The probabilities are brought back to the rate that stays.
    if (best && best->restore(s, xmin)) {
        RateOf(s, param, lineage) = xmin;
        if (firstChanged != lineage) RateOf(s, param, firstChanged) = xmin;
    } else {
        lnLAt(xmin);
    }
    s.dblLnL = -fmin;
}

// ---- Fits ------------------------------------------------------------------------

namespace {

struct FitPlan {
    bool tieAlpha, tieBeta;
};

FitPlan PlanOf(RateFit fit) {
    switch (fit) {
        case RateFit::Full: return {false, false};
        case RateFit::ConstrainBoth: return {true, true};
        case RateFit::ConstrainAlpha: return {true, false};
        case RateFit::ConstrainBeta: return {false, true};
    }
    return {false, false};
}

double EvaluateAll(RateTestState& s, RateModel model) {
    if (model == RateModel::Nucleotide) return NucLnL(s);
    for (int l = 1; l < 3; ++l) CodonProbMatrix(s, l);
    UpdateTiedCodonProbMatrix(s);
    return CodonLnL(s);
}

// One cycle's searches of one parameter: a tied parameter leaves Ingroup1 to
// follow Ingroup2. The codon fits skip a lineage whose rate is not above 0.
void SearchParam(RateTestState& s, RateModel model, RateParam param, bool tied) {
    for (int l = tied ? 1 : 0; l < 3; ++l) {
        ThrowIfCancelled("FitRates");
        if (model == RateModel::Codon && !(RateOf(s, param, l) > 0)) continue;
        SearchRate(s, model, param, tied, l);
    }
}

}  // namespace

void FitRates(RateTestState& s, RateModel model, RateFit fit, int maxCycle, ProgressSink& progress) {
    const FitPlan plan = PlanOf(fit);
    if (plan.tieAlpha || plan.tieBeta) {
        for (const RateParam param : {RateParam::Alpha, RateParam::Beta}) {
            if (!(param == RateParam::Alpha ? plan.tieAlpha : plan.tieBeta)) continue;
            double& first = RateOf(s, param, 0);
            first = (first + RateOf(s, param, 1)) / 2;
            RateOf(s, param, 1) = first;
        }
        s.dblLnL = EvaluateAll(s, model);
    }
    const bool showCycles = model == RateModel::Codon;
    if (showCycles) progress.setRange(1, maxCycle);
    double reference = -1e25;
    for (int cycle = 1; cycle <= maxCycle; ++cycle) {
        SearchParam(s, model, RateParam::Alpha, plan.tieAlpha);
        SearchParam(s, model, RateParam::Beta, plan.tieBeta);
        if (s.dblLnL - reference < kMinCycleGain) break;
        reference = s.dblLnL;
        if (showCycles) progress.setValue(cycle);
    }
    if (showCycles) progress.setValue(1);
}

}  // namespace korvi::phylo
