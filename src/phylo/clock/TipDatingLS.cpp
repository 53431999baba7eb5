/*
 * Finds one substitution rate and the inner-node dates that best fit a distance matrix to a rooted
 * tree with dated tips. The constructor turns sampling times into ages and the tree into the
 * placeholder text that kitschDLL fits; SearchRate then tries rates through GetTipDateRSS, and
 * DatedTree refits at the chosen rate and turns heights into dates. Single runs do this once. Runs
 * over many matrices or replicates collect rates, dates and distances in TipMulti, then date the
 * mean matrix as the final tree. Each run shows its tree before it writes the report.
 */
#include "phylo/clock/TipDatingLS.h"

#include <algorithm>
#include <cmath>

#include "foundation/CancelRequest.h"
#include "foundation/CatchError.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/BrentMinimize.h"
#include "phylo/clock/DatingLS.h"
#include "phylo/clock/DatingReports.h"
#include "phylo/clock/DistClock.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo::clock {

namespace {

const char* const kTipSource = "TipDatingLS";

[[noreturn]] void RefuseTip(const std::string& text) { Refuse(errnum::InvalidCall, kTipSource, text); }

// The starting rates of the searches: one given matrix, and all others.
constexpr double kLowStart = 1e-11, kOneMatrixStart = 0.02, kOtherStart = 0.001;
// The first cap is for the Brent iterations, the second for the steps that widen the bracket
// before them.
constexpr int kMaxIter = 100, kMaxExpansions = 60;
// Each widening step is this many times as long as the one before, measured on log r.
constexpr double kGold = 1.618034;

// With captions the node labels must reach the text, so the labelled writer is used and the
// closing semicolon added here; the length it also fills in is dropped.
std::string DatedText(const tree::MyNode& root, bool captions) {
    if (!captions) return DatedTreeText(root);
    std::string text;
    double length = 0.0;
    tree::TreeToNHWithNodeLabel(root, text, length, true);
    return text + ";";
}

// An empty sum takes its size from the first vector, so later vectors must not be longer than that
// one.
void AddInto(std::vector<double>& sum, const std::vector<double>& v) {
    if (sum.empty()) sum.assign(v.size(), 0.0);
    for (std::size_t k = 0; k < v.size(); ++k) sum[k] += v[k];
}

// Works on its own copy, so the caller's running sum stays as it was.
std::vector<double> Divided(std::vector<double> v, double by) {
    for (double& x : v) x /= by;
    return v;
}

// The rates and node dates of many matrices or replicates, and the sum of
// their distances; the final tree is dated on the mean distances.
struct TipMulti {
    // One rate for each matrix added, so the size of this list is also the divisor of the mean
    // matrix.
    std::vector<double> rates, sum;
    NodeDateStats stats;

    void Add(const TipDating& t, const std::vector<double>& dist) {
        const double r = t.SearchRate(kLowStart, kOtherStart, dist);
        double ss = 0.0;
        std::unique_ptr<tree::MyNode> dated = t.DatedTree(r, dist, ss);
        stats.Add(*dated);
        rates.push_back(r);
        AddInto(sum, dist);
    }

    // The captioned tree of the mean matrix; its rate in r.
    std::string Finish(const TipDating& t, double& r) {
        // Replicates that were left out never reached Add, so they count neither in the sum nor in
        // the divisor. At least one matrix must have been added.
        const std::vector<double> mean = Divided(sum, static_cast<double>(rates.size()));
        r = t.SearchRate(kLowStart, kOtherStart, mean);
        double ss = 0.0;
        std::unique_ptr<tree::MyNode> dated = t.DatedTree(r, mean, ss);
        // The tree of the mean matrix is not added to the statistics: its nodes show its own
        // dates, with the spread of the single trees beside them.
        stats.SetNodeDateCaptions(*dated);
        return DatedText(*dated, true);
    }
};

}  // namespace

// The list of names must hold at least n entries, since they are copied before any check runs.
TipDating::TipDating(const std::string& sUserTree, const std::vector<std::string>& names, std::int32_t n,
                     const std::vector<double>& TipDate)
    : names_(names.begin(), names.begin() + n), n_(n) {
    std::string error;
    if (sUserTree.find('(') == std::string::npos || !tree::ParseNHTreeText(sUserTree, shape_, error) || !shape_)
        RefuseTip("The tree cannot be read" + (error.empty() ? std::string(".") : ": " + error));
    const std::string prefix = tree::sTmpNamePrefix();
    for (std::int32_t i = 0; i < n; ++i) placeholders_.push_back(prefix + std::to_string(i));
    // A tip captioned with placeholder i gets the i-th name; a tip with any other caption keeps
    // it. This comes before CheckRootedTree, which is given the real names.
    for (tree::MyNode* node : PreOrderNodes(*shape_)) {
        if (!node->Children.empty()) continue;
        const auto hit = std::find(placeholders_.begin(), placeholders_.end(), node->Caption);
        if (hit != placeholders_.end()) node->Caption = names_[static_cast<std::size_t>(hit - placeholders_.begin())];
    }
    CheckRootedTree(*shape_, names_, n);
    // kitschDLL is given the placeholders as its names, so the tree text it reads has to carry the
    // same ones.
    topology_ = PlaceholderTopology(*shape_, names_);
    if (TipDate.size() < static_cast<std::size_t>(n)) RaiseError(errnum::SubscriptOutOfRange, kTipSource);
    // A single NaN would spoil the latest date or an age, and through them every corrected
    // distance.
    for (std::int32_t i = 0; i < n; ++i)
        if (!std::isfinite(TipDate[static_cast<std::size_t>(i)]))
            RefuseTip("The sampling time of " + names_[static_cast<std::size_t>(i)] + " is not a number.");
    // Ages count back from the latest sampling, so none is negative: times 2003 and 2010 give ages
    // 7 and 0.
    dblLatestDate = *std::max_element(TipDate.begin(), TipDate.begin() + n);
    for (std::int32_t i = 0; i < n; ++i) dblTipAge.push_back(dblLatestDate - TipDate[static_cast<std::size_t>(i)]);
    // With all ages 0 the correction adds nothing at any rate. The fit's sum of squares would then
    // be constant, and dividing it by r^2 would only favour ever larger rates.
    if (std::all_of(dblTipAge.begin(), dblTipAge.end(), [](double a) { return a == 0.0; }))
        RefuseTip("Every OTU was sampled at the same time (" + PlainNumberText(dblLatestDate) +
                  "), so the sampling times tell nothing about the rate.");
}

// Extends both tips of a pair to the latest sampling time, which makes a clock tree with all tips
// at height 0 fit. With r = 0.01, ages 0 and 5 and distance 0.10, the corrected distance is 0.15.
// The order is (1,0), (2,0), (2,1) and so on, as kitschDLL expects.
std::vector<double> TipDating::Corrected(double r, const std::vector<double>& dist) const {
    const std::size_t n = static_cast<std::size_t>(n_);
    if (dist.size() < n * (n - 1) / 2) RaiseError(errnum::SubscriptOutOfRange, kTipSource);
    std::vector<double> D(n * (n - 1) / 2);
    std::size_t k = 0;
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j, ++k) D[k] = dist[k] + r * (dblTipAge[i] + dblTipAge[j]);
    return D;
}

// Power 0 weighs all pairs alike. Dividing by r^2 turns squared distance residuals into squared
// time, so that rates can be compared: a sum of 0.0004 at r = 0.02 gives 1.
double TipDating::GetTipDateRSS(double r, const std::vector<double>& dist, double& ss) const {
    ss = kitschDLL(n_, placeholders_, Corrected(r, dist), topology_, false, 0.0).RSS;
    return ss / (r * r);
}

// First brackets a minimum by walking downhill from the two starting rates, then narrows it with
// Brent's method. Both stages work on log r, and the result is turned back into a rate at the end.
double TipDating::SearchRate(double ax, double bx, const std::vector<double>& dist) const {
    // On log r every trial rate is positive, however far the bracket reaches.
    double ss = 0.0;
    const auto f = [&](double x) { return GetTipDateRSS(std::exp(x), dist, ss); };
    double a = std::log(ax), b = std::log(bx);
    double fa = f(a), fb = f(b);
    // The walk goes from a through b, so b must be the better start; after a swap it heads towards
    // smaller rates.
    if (fb > fa) {
        std::swap(a, b);
        std::swap(fa, fb);
    }
    // From starts 1e-11 and 0.001 the logs are about -25.3 and -6.9, so the first c is about 22.9.
    double c = b + kGold * (b - a), fc = f(c);
    // Stops once c is no better than b, which leaves the lowest point seen between two others.
    for (int step = 0; fc < fb; ++step) {
        if (step == kMaxExpansions)
            RefuseTip("The search for the rate did not converge: the least-squares criterion keeps falling as the "
                      "rate goes towards " + std::string(c > b ? "infinity" : "0") + ".");
        a = b;
        fa = fb;
        b = c;
        fb = fc;
        c = b + kGold * (b - a);
        fc = f(c);
    }
    // A walk towards smaller rates ends with a above c; the swap puts the bracket in ascending
    // order.
    if (a > c) std::swap(a, c);
    double x = b;
    int iterations = 0;
    numeric::BrentExtras extras;
    extras.fAtBx = fb;
    extras.afterIteration = [&](int i) { iterations = i; };
    numeric::BrentMinimize(a, b, c, x, f, 1e-10, kMaxIter, extras);
    // Reaching the last permitted iteration counts as failure, so no unfinished rate is returned.
    if (iterations >= kMaxIter)
        RefuseTip("The search for the rate did not converge in " + std::to_string(kMaxIter) + " iterations.");
    return std::exp(x);
}

// Repeats the fit at the given rate, because the search keeps only sums of squares and no heights.
// The result is a fresh copy, and the stored shape stays unchanged for the next matrix.
std::unique_ptr<tree::MyNode> TipDating::DatedTree(double r, const std::vector<double>& dist, double& ss) const {
    const LSTreeFit fit = kitschDLL(n_, placeholders_, Corrected(r, dist), topology_, false, 0.0);
    ss = fit.RSS;
    std::unique_ptr<tree::MyNode> dated = ShapeCopy(*shape_, names_);
    const std::vector<tree::MyNode*> nodes = PreOrderNodes(*dated);
    // Time before the latest sampling: an inner node's height over the rate,
    // a tip's own age, so that each tip ends at its sampling time.
    std::vector<double> before(nodes.size());
    // Heights are matched to nodes by position alone, so this copy must have the same pre-order as
    // the topology text that was fitted.
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        tree::MyNode& node = *nodes[k];
        if (node.Children.empty()) {
            const auto hit = std::find(names_.begin(), names_.end(), node.Caption);
            before[k] = dblTipAge[static_cast<std::size_t>(hit - names_.begin())];
        } else {
            before[k] = fit.heights.at(k) / r;
        }
    }
    // With latest date 2010, r = 0.01 and height 0.2, an inner node lies 20 years back and is
    // dated 1990; a branch from it to a tip of age 5 is 15 years long.
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        tree::MyNode& node = *nodes[k];
        if (node.Parent) {
            const std::size_t up = static_cast<std::size_t>(
                std::find(nodes.begin(), nodes.end(), node.Parent) - nodes.begin());
            node.BranchLen = before[up] - before[k];
        }
        node.Dist2Tip = node.Children.empty() ? 0.0 : dblLatestDate - before[k];
    }
    return dated;
}

// Sums are kept by pre-order position, so all trees added must share one topology. The slots of
// tips stay 0.
void NodeDateStats::Add(tree::MyNode& root) {
    const std::vector<tree::MyNode*> nodes = PreOrderNodes(root);
    if (dblNodeDateSum.empty()) dblNodeDateSum.assign(nodes.size(), 0.0), dblNodeDateSumSq.assign(nodes.size(), 0.0);
    for (std::size_t k = 0; k < nodes.size(); ++k)
        if (!nodes[k]->Children.empty()) {
            dblNodeDateSum[k] += nodes[k]->Dist2Tip;
            dblNodeDateSumSq[k] += nodes[k]->Dist2Tip * nodes[k]->Dist2Tip;
        }
    ++count_;
}

void NodeDateStats::SetNodeDateCaptions(tree::MyNode& root) const {
    const std::vector<tree::MyNode*> nodes = PreOrderNodes(root);
    const double N = count_;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        tree::MyNode& node = *nodes[k];
        if (node.Children.empty()) continue;
        std::optional<double> sd;
        if (count_ > 1 && k < dblNodeDateSum.size()) {
            // This is the sample variance from running sums. Dates 1990 and 1994 give S = 3984 and
            // Q = 7936136, so (2Q - S^2) / 2 = 8 and the deviation is 2.83.
            const double S = dblNodeDateSum[k], Q = dblNodeDateSumSq[k];
            // Equal dates can leave a variance a rounding error below 0.
            sd = std::sqrt(std::max(0.0, (N * Q - S * S) / (N * (N - 1))));
        }
        node.Caption = tree::FormatFixed(node.Dist2Tip, 2) + "\xC2\xB1" + FixedOrNA(sd, 2);
    }
}

// Uses only the first column of the matrix, which holds the packed distances of one data set.
bool TipDatingDistMat(TipDating& t, const numeric::Matrix& MatArray, std::string& sOut) {
    const std::vector<double> dist = PackedColumn(MatArray, 0, static_cast<std::int32_t>(t.dblTipAge.size()));
    const double r = t.SearchRate(kLowStart, kOneMatrixStart, dist);
    double ss = 0.0;
    const std::unique_ptr<tree::MyNode> dated = t.DatedTree(r, dist, ss);
    const std::string text = DatedText(*dated, false);
    ShowDatedTree(text);
    sOut = TipDatingDistMatReport(text, r, ss);
    return true;
}

bool TipDatingMultDistMat(TipDating& t, const numeric::Matrix& MatArray, std::string& sOut, ProgressSink* progress) {
    const std::int32_t n = static_cast<std::int32_t>(t.dblTipAge.size());
    const std::size_t m = MatArray.cols();
    TipMulti run;
    if (progress) progress->setRange(0, static_cast<double>(m));
    for (std::size_t l = 0; l < m; ++l) {
        // Checked once per matrix; since sOut is written last, a cancelled run leaves it
        // untouched.
        ThrowIfCancelled(kTipSource);
        run.Add(t, PackedColumn(MatArray, l, n));
        if (progress) progress->setValue(static_cast<double>(l));
    }
    if (progress) progress->setValue(0);
    double r = 0.0;
    const std::string text = run.Finish(t, r);
    ShowDatedTree(text);
    // The reported rate comes from the mean matrix, while its deviation comes from the rates of
    // the single matrices.
    sOut = TipDatingMultReport(static_cast<std::int32_t>(m), text, r, MeanAndSd(run.rates).sd);
    return true;
}

bool TipDatingLS(const DistChoice& choice, TipDating& t, const ClockSeqData& data, ClockDataKind kind,
                 std::string& sOut) {
    std::string composite;
    const std::vector<double> dist = GetChosenDistMatrix(data, choice, kind, composite);
    const double r = t.SearchRate(kLowStart, kOtherStart, dist);
    double ss = 0.0;
    const std::unique_ptr<tree::MyNode> dated = t.DatedTree(r, dist, ss);
    const std::string text = DatedText(*dated, false);
    ShowDatedTree(text);
    sOut = TipDatingLSReport(choice, kind, FormatDistMatrix(dist, data.lNumSeq, data.sSeqName, 5), composite, text,
                             r, ss);
    return true;
}

bool TipDatingLSMult(const ResampleChoice& resample, TipDating& t, const DistChoice& choice,
                     const ClockSeqData& data, ClockDataKind kind, std::string& sOut, ProgressSink* progress,
                     Random& random) {
    if (resample.lNumSet < 2) RefuseTip("Resampling needs at least two data sets.");
    const bool bootstrap = resample.iBoot1Jack2 == 1;
    TipMulti run;
    std::string composite, lastFailure;
    if (progress) progress->setRange(0, resample.lNumSet);
    for (std::int32_t o = 0; o < resample.lNumSet; ++o) {
        ThrowIfCancelled(kTipSource);
        const ClockSeqData replicate = ResampleReplicate(data, kind, bootstrap, random);
        // Only the distance step is guarded; a refusal by the rate search inside Add ends the
        // whole run.
        std::vector<double> dist;
        // A replicate whose distances cannot be computed is left out.
        if (const auto failed = CatchRunError([&] { dist = GetChosenDistMatrix(replicate, choice, kind, composite); }))
            lastFailure = failed->description;
        else
            run.Add(t, dist);
        if (progress) progress->setValue(o);
    }
    if (progress) progress->setValue(0);
    // Without this check the mean would be divided by a count of 0. The last failure stands for
    // all of them in the message.
    if (run.rates.empty())
        RefuseTip("No resampled data set could be dated: the distances of every data set failed" +
                  (lastFailure.empty() ? std::string(".") : " (" + lastFailure + ")"));
    double r = 0.0;
    const std::string text = run.Finish(t, r);
    ShowDatedTree(text);
    sOut = TipDatingResampleReport(choice, kind, resample, text, r, MeanAndSd(run.rates).sd);
    return true;
}

}  // namespace korvi::phylo::clock
