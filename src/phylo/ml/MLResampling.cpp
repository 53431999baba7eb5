#include "phylo/ml/MLResampling.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "foundation/WorkerLease.h"
#include "phylo/ml/DllWithDialog.h"
#include "phylo/ml/F84Tree.h"
#include "phylo/ml/MLSearch.h"
#include "phylo/ml/MLTables.h"
#include "tree/build/Resample.h"
#include "tree/build/seq/ConsensusRuns.h"
#include "tree/build/seq/SeqDistRuns.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo {

namespace {

std::string TrimmedMessage(const std::string& out, std::int32_t outLen) {
    std::string text = out.substr(0, static_cast<std::size_t>(std::max(0, outLen)));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.rfind("Error: ", 0) == 0) text.erase(0, 7);
    return text;
}

bool HasIdenticalPair(const std::vector<std::string>& seqs, std::int32_t n) {
    for (std::int32_t j = 1; j < n; ++j)
        for (std::int32_t k = 0; k < j; ++k)
            if (seqs[static_cast<std::size_t>(j)] == seqs[static_cast<std::size_t>(k)]) return true;
    return false;
}

// The ratio of a run: estimated on the replicate's own quick tree (2 when
// no likelihood came of it), else what the window holds.
void EstimateInto(DNAMLWindowState& w, const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L,
                  ProgressSink* bar) {
    std::string tree;
    if (EstimateTTR(w.dblTTR, seqs, n, L, false, bar, 100, 0.000001, tree) == 0.0) w.dblTTR = 2.0;
}

// A replicate's tree, or nothing when none could be made.
using MaybeTree = std::optional<std::string>;

MaybeTree QuickTree(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L, ProgressSink* bar) {
    std::string error, tree;
    double ratio = 0.0;
    if (!tree::QuickTreeFromSeq(true, seqs, MLPlaceholders(n), n, L, error, tree, bar, ratio)) return std::nullopt;
    while (!tree.empty() && (tree.back() == '\n' || tree.back() == '\r')) tree.pop_back();
    return tree + "\n";
}

// The user's Stop as the replicates' searches see it: the calling thread
// polls the Host and raises the flag, which every running search polls
// between its steps, so that none runs on to its end.
class StopFlag : public ProgressSink {
public:
    explicit StopFlag(const std::atomic<bool>& raised) : raised_(raised) {}
    void setRange(double, double) override {}
    void setValue(double) override {}
    bool cancelRequested() override { return raised_; }

private:
    const std::atomic<bool>& raised_;
};

// Searches the prepared inputs on the lease's workers, in any order; each
// result goes to its own slot, so the trees come out in replicate order
// whatever the threads. Stop is polled here, on the calling thread, which
// only waits, and no more once it has been seen.
void SearchAll(const std::vector<std::string>& inputs, std::int32_t treeLen, std::vector<MaybeTree>& trees,
               ProgressSink* bar, std::size_t doneBefore) {
    std::vector<std::size_t> todo;
    for (std::size_t r = 0; r < inputs.size(); ++r)
        if (!inputs[r].empty()) todo.push_back(r);
    if (todo.empty()) return;
    // One worker per thread of the lease, at most one per replicate; each
    // search may take its share of the lease's threads beside.
    const std::int32_t lease = SearchThreads({});
    const std::int32_t workers = std::min(lease, static_cast<std::int32_t>(todo.size()));
    const std::int32_t share = (lease + workers - 1) / workers;
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t done = 0;
    std::atomic<bool> stop{false};
    StopFlag seen(stop);
    const auto search = [&](std::size_t k, bool) {
        const std::size_t r = todo[k];
        std::string buf(static_cast<std::size_t>(treeLen), ' '), out;
        std::int32_t treeOutLen = 0, outLen = 0;
        double lnL[2] = {0.0, 0.0};
        try {
            if (!stop && DNAMLDLLStoppable(inputs[r], buf, treeOutLen, 1, lnL, out, outLen, seen, share) == 0)
                trees[r] = buf.substr(0, static_cast<std::size_t>(treeOutLen));
        } catch (const std::exception&) {
            // counted as a replicate without a tree
        }
        const std::lock_guard lock(mutex);
        if (++done == todo.size()) ended.notify_all();
    };
    LeasedWorkers running(todo.size(), search, false, static_cast<std::size_t>(workers));
    std::unique_lock lock(mutex);
    while (!ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return done == todo.size(); })) {
        const std::size_t doneNow = done;
        lock.unlock();
        if (bar) bar->setValue(static_cast<double>(doneBefore + doneNow));
        // A Stop seen is not asked about again.
        if (!stop) {
            if (CancelRequested()) stop = true;
        }
        lock.lock();
    }
    lock.unlock();
    running.finish();
    if (stop) RaiseError(errnum::DialogCancelled, "RunResampledML");
}

// The consensus of the trees made, over their count; the trees keep the
// replicate order.
ResampledMLResult Consensus(const std::vector<MaybeTree>& trees, const std::vector<std::string>& sOTUName,
                            std::int32_t n, std::int32_t iOutgroup) {
    ResampledMLResult result;
    tree::TreeCollection collected;
    for (const MaybeTree& t : trees) {
        if (!t) {
            ++result.failed;
            continue;
        }
        collected.trees += *t;
        ++collected.count;
    }
    result.made = collected.count;
    if (collected.count > 0) {
        const std::vector<std::string> names(sOTUName.begin(), sOTUName.begin() + n);
        result.sConsTree = tree::ConsensusOfCollection(collected, iOutgroup, names);
    }
    result.sRawTrees = collected.trees;
    if (result.sConsTree.empty()) PutNamesBack(result.sRawTrees, sOTUName, n);
    return result;
}

}  // namespace

std::int32_t MLTreeLen(std::int32_t n) { return tree::GetTreeBufLenFromNames(MLPlaceholders(n), n, 12, false); }

std::vector<std::string> MLPlaceholders(std::int32_t n) { return tree::PlaceholderNames(n); }

void PutNamesBack(std::string& trees, const std::vector<std::string>& names, std::int32_t n) {
    std::vector<std::string> shown(names.begin(), names.begin() + n);
    tree::ReplaceIndexByOTUName(n, trees, shown, true, -1, tree::sTmpNamePrefix());
}

MLCallResult CallMLLibrary(const std::string& input, std::int32_t numTrees, std::int32_t treeLen,
                           std::int32_t numSites, bool withProgress) {
    const auto trees = static_cast<std::size_t>(std::max(1, numTrees));
    const auto sites = static_cast<std::size_t>(std::max(1, numSites));
    std::string treeBuf(trees * static_cast<std::size_t>(treeLen), ' ');
    std::string out(64000, ' ');
    std::int32_t treeOutLen = 0, outLen = 0;
    MLCallResult r;
    r.treeLnL.assign(2 * trees, 0.0);
    r.siteLnL.assign(sites * trees, 0.0);
    r.patWt.assign(sites, 0);
    std::vector<std::int32_t> sitePat(sites, 0);
    const auto call = withProgress ? DNAMLDLLWithProgress : DNAMLDLL;
    const std::int32_t code = call(input, treeBuf, treeOutLen, numTrees, 0, r.treeLnL, 1, out, outLen, r.siteLnL,
                                   r.patWt, r.numPat, sitePat);
    if (code == static_cast<std::int32_t>(DNAMLResult::Cancelled))
        RaiseError(errnum::DialogCancelled, "DNAMLDLLWithProgress");
    if (code != 0)
        RaiseError(errnum::InvalidCall, "DNAMLDLLWithProgress",
                   "The likelihood search failed: " + TrimmedMessage(out, outLen));
    r.trees = treeBuf.substr(0, static_cast<std::size_t>(treeOutLen));
    return r;
}

double EstimateTTR(double& dblTTR, const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                   bool bHaveTree, ProgressSink* ProgressBar, std::int32_t lMaxIter, double dblTol,
                   std::string& sTree) {
    const std::vector<std::string> names = MLPlaceholders(lNumSeq);
    double x0 = 2.0, a = 0.5, b = 20.0;
    if (!bHaveTree) {
        std::string error;
        if (!tree::QuickTreeFromSeq(true, sSeq, names, lNumSeq, lSeqLen, error, sTree, ProgressBar, x0)) return 0.0;
        a = x0 / 3.0;
        if (a > 20.0) {
            dblTTR = 20.0;
            return 0.0;
        }
        b = std::min(4.0 * x0, 20.0);
    }
    // Below the ratio the base frequencies alone give, F84 has no other
    // model: the likelihood is flat there and an estimate from it would be
    // a ratio the model does not have.
    std::vector<std::string> cut;
    for (std::int32_t i = 0; i < lNumSeq; ++i) cut.push_back(sSeq[static_cast<std::size_t>(i)].substr(0, lSeqLen));
    const std::array<double, 4> pi = EmpiricalFrequencies(CompressSites(cut));
    const double floor = (pi[0] * pi[2] + pi[1] * pi[3]) / ((pi[0] + pi[2]) * (pi[1] + pi[3]));
    if (floor > a && floor < b) {
        a = floor;
        if (x0 <= a) x0 = a + 0.5 * (std::min(b, 2.0 * a) - a);
    }
    const std::string first = std::to_string(lNumSeq) + " " + std::to_string(lSeqLen) + " 3 U T\n";
    const std::string rest = BuildSeqBlock(sSeq, names, lSeqLen, lNumSeq, 10) + "1\n" + sTree;
    const std::int32_t treeLen = MLTreeLen(lNumSeq);
    auto f = [&](double u) {
        char line[64];
        std::snprintf(line, sizeof line, "T %.6f\n", u);
        return -CallMLLibrary(first + line + rest, 1, treeLen, lSeqLen, true).treeLnL[0];
    };
    // Brent's minimisation in its published form, with a stop at the second
    // exact tie with the best value.
    constexpr double kGold = 0.381966, kZeps = 1e-7;
    double x = x0, w = x0, v = x0;
    double fx = f(x0), fw = fx, fv = fx;
    double d = 0.0, e = 0.0;
    int ties = 0;
    if (ProgressBar) ProgressBar->setRange(0, lMaxIter);
    for (std::int32_t k = 1; k <= lMaxIter; ++k) {
        ThrowIfCancelled("EstimateTTR");
        const double xm = 0.5 * (a + b);
        const double tol1 = std::fabs(x) * dblTol + kZeps, tol2 = 2.0 * tol1;
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) break;
        bool parabolic = false;
        if (std::fabs(e) > tol1) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (static_cast<float>(q) > 0.0f) p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x))) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = std::copysign(tol1, xm - x);
                parabolic = true;
            }
        }
        if (!parabolic) {
            e = x >= xm ? a - x : b - x;
            d = kGold * e;
        }
        const double u = std::fabs(d) >= tol1 ? x + d : x + std::copysign(tol1, d);
        const double fnew = f(u);
        if (fnew <= fx) {
            if (fnew == fx && ++ties == 2) {
                x = u;
                break;
            }
            if (u >= x) a = x;
            else b = x;
            v = w, w = x, x = u;
            fv = fw, fw = fx, fx = fnew;
        } else {
            if (u < x) a = u;
            else b = u;
            if (fnew <= fw || w == x) {
                v = w, w = u;
                fv = fw, fw = fnew;
            } else if (fnew <= fv || v == x || v == w) {
                v = u;
                fv = fnew;
            }
        }
        if (ProgressBar) ProgressBar->setValue(k);
    }
    if (ProgressBar) ProgressBar->setValue(0);
    dblTTR = x;
    return fx;
}

ResampledMLResult RunResampledML(const MLDataSet& tData, const std::vector<std::string>& sOTUName,
                                 std::int32_t iOutgroup, std::int32_t lNumResample, const ResampledMLOptions& options,
                                 DNAMLWindowState& w, ProgressSink* ProgressBar, ProgressSink* ProgressBar2,
                                 Random& random) {
    const std::int32_t n = tData.lNumSeq;
    const auto reps = static_cast<std::size_t>(std::max(0, lNumResample));
    const tree::ResampleKind kind = options.bBootstrap ? tree::ResampleKind::Bootstrap : tree::ResampleKind::Jackknife;
    const std::int32_t treeLen = MLTreeLen(n);
    if (ProgressBar) ProgressBar->setRange(0, lNumResample);
    std::vector<MaybeTree> trees(reps);
    // Batches keep the memory of many replicates bounded; within a batch all
    // columns are drawn first, in replicate order.
    constexpr std::size_t kBatch = 256;
    for (std::size_t first = 0; first < reps; first += kBatch) {
        const std::size_t count = std::min(kBatch, reps - first);
        std::vector<std::vector<std::int32_t>> columns(count);
        for (auto& c : columns) c = tree::ResampleColumns(kind, tData.lSeqLen, false, random);
        std::vector<std::string> inputs(count);
        std::vector<MaybeTree> batch(count);
        for (std::size_t r = 0; r < count; ++r) {
            ThrowIfCancelled("RunResampledML");
            std::vector<std::string> seqs;
            tree::CopyColumns(tData.sSeq, n, columns[r], seqs);
            const auto L = static_cast<std::int32_t>(columns[r].size());
            if (HasIdenticalPair(seqs, n)) {
                batch[r] = QuickTree(seqs, n, L, ProgressBar2);
                continue;
            }
            if (options.bEstimateTTR) EstimateInto(w, seqs, n, L, ProgressBar2);
            inputs[r] = BuildShortHeader(w, options.window, n, L, iOutgroup, options.bJumble) +
                        BuildSeqBlock(seqs, tData.sSeqName, L, n, 10);
        }
        SearchAll(inputs, treeLen, batch, ProgressBar, first);
        std::move(batch.begin(), batch.end(), trees.begin() + static_cast<std::ptrdiff_t>(first));
    }
    if (ProgressBar) ProgressBar->setValue(0);
    return Consensus(trees, sOTUName, n, iOutgroup);
}

MultSetMLResult RunMultSetML(const MLDataSets& sets, const std::vector<std::string>& sOTUName, std::int32_t iOutgroup,
                             bool bEstimateTTR, bool bJumble, DNAMLWindowState& w, ProgressSink* ProgressBar,
                             ProgressSink* ProgressBar2) {
    const std::int32_t n = sets.lNumSeqPerSet;
    const auto S = static_cast<std::int32_t>(sets.sets.size());
    const std::vector<std::string> names = MLPlaceholders(n);
    const std::int32_t treeLen = MLTreeLen(n);
    MultSetMLResult result;
    std::vector<MaybeTree> trees(static_cast<std::size_t>(S));
    result.dblSetTTR.assign(static_cast<std::size_t>(S), 0.0);
    result.dblSetLnL.assign(static_cast<std::size_t>(S), 0.0);
    if (ProgressBar) ProgressBar->setRange(0, S);
    for (std::int32_t s = 0; s < S; ++s) {
        ThrowIfCancelled("RunMultSetML");
        const auto k = static_cast<std::size_t>(s);
        const std::vector<std::string>& seqs = sets.sets[k];
        const std::int32_t L = sets.lengths[k];
        if (bEstimateTTR) EstimateInto(w, seqs, n, L, ProgressBar2);
        result.dblSetTTR[k] = bEstimateTTR ? w.dblTTR : RequireTypedNumber(w.txtUserTTR, "Transition/transversion ratio");
        const std::string input =
            BuildShortHeader(w, DNAMLWindow::Search, n, L, iOutgroup, bJumble) + BuildSeqBlock(seqs, names, L, n, 10);
        const MLCallResult call = CallMLLibrary(input, 1, treeLen, L, true);
        trees[k] = call.trees;
        result.dblSetLnL[k] = call.treeLnL[0];
        if (ProgressBar) ProgressBar->setValue(s);
    }
    if (ProgressBar) ProgressBar->setValue(0);
    static_cast<ResampledMLResult&>(result) = Consensus(trees, sOTUName, n, iOutgroup);
    result.sSetTable = MultSetTreeTable(result.sRawTrees, sets.lengths, result.dblSetTTR, result.dblSetLnL);
    return result;
}

std::string FailedTreesNote(std::int32_t failed, std::int32_t total, const char* items) {
    if (failed <= 0) return "";
    return std::to_string(failed) + " of the " + std::to_string(total) + " " + items +
           " gave no tree; the clade percentages are over the " + std::to_string(total - failed) +
           " trees that were made.";
}

}  // namespace korvi::phylo
