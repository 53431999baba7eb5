#include "phylo/ml/MLSearch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>

#include <unistd.h>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "foundation/WorkerLease.h"
#include "phylo/ml/KeptTrees.h"
#include "phylo/ml/TrialCrew.h"

namespace korvi::phylo {

namespace {

// A move must gain this much to count, so that rounding never cycles.
constexpr double kGain = 1e-5;
constexpr double kAnyLikelihood = -std::numeric_limits<double>::infinity();
// Subtrees a crew member takes at a time: the three of one node lie side by
// side, and trials near each other share most partial likelihoods.
constexpr std::size_t kSubtreesPerClaim = 3;

bool StopAsked(const SearchOptions& options) { return options.progress && options.progress->cancelRequested(); }

void PollStop(const SearchOptions& options) {
    if (StopAsked(options)) throw SearchCancelled{};
}

// Ends a crew member's trials once the crew is told to stop, the round's
// own thread looking at the Stop now and then; the search's own trials (no
// crew) go on.
void Checkpoint(TrialCrew* crew) {
    if (!crew) return;
    crew->look();
    if (crew->stopping()) throw SearchCancelled{};
}

// The threads the options allow (0: no limit); the lease caps them too.
std::int32_t ThreadsAllowed(const SearchOptions& options) {
    return options.threads > 0 ? options.threads : std::numeric_limits<std::int32_t>::max();
}

// Copies of the tree that fit in a quarter of the machine's memory.
std::int32_t CopiesThatFit(const LikelihoodTree& tree) {
    const double memory = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
    return static_cast<std::int32_t>(std::clamp(memory / 4.0 / static_cast<double>(tree.footprint()), 0.0, 4096.0));
}

// Branches of the tree reached from the join of a lifted subtree, each with
// the number of branches crossed to reach it (the join itself not listed).
void Reach(const LikelihoodTree& tree, std::int32_t slot, std::int32_t crossed, std::int32_t limit,
           std::vector<std::int32_t>& out) {
    out.push_back(slot);
    if (crossed >= limit) return;
    const std::int32_t x = tree.back(slot);
    if (tree.isTipSlot(x)) return;
    Reach(tree, tree.nextSlot(x), crossed + 1, limit, out);
    Reach(tree, tree.nextSlot(tree.nextSlot(x)), crossed + 1, limit, out);
}

std::vector<std::int32_t> Targets(const LikelihoodTree& tree, const LikelihoodTree::Lifted& lifted,
                                  std::int32_t limit) {
    std::vector<std::int32_t> out;
    for (const std::int32_t end : {lifted.a, lifted.b}) {
        if (tree.isTipSlot(end)) continue;
        Reach(tree, tree.nextSlot(end), 1, limit, out);
        Reach(tree, tree.nextSlot(tree.nextSlot(end)), 1, limit, out);
    }
    return out;
}

// A trial placement of a lifted tip: its likelihood as the quick bound saw
// it against the floor it was tried with, and the tip's branch as fitted.
struct Placement {
    LikelihoodTree::Trial trial;
    double tipLength;
    double floor;
};

// Tries the lifted tip p (sequence `tip`) on targets [from, to) in order.
// Each trial starts from the tree as given, but for the tip's own branch,
// which it sets to the same length first; `floor`, the best exact likelihood
// the caller has seen, rises as trials beat it. Thorough trials fit every
// branch, and the next trial starts from those lengths.
void Place(LikelihoodTree& tree, std::int32_t p, std::int32_t tip, const std::vector<std::int32_t>& targets,
           std::size_t from, std::size_t to, bool thorough, double& floor, std::vector<Placement>& placed,
           TrialCrew* crew) {
    for (std::size_t k = from; k < to; ++k) {
        Checkpoint(crew);
        const std::int32_t q = targets[k];
        const double saved = tree.length(q);
        tree.Regraft(p, q);
        tree.SetLength(tip, 0.1);
        LikelihoodTree::Trial trial = tree.OptimizeAroundBounded(p, 2, floor);
        if (thorough) trial = {tree.OptimizeAll(2, 1e-3), std::numeric_limits<double>::infinity()};
        placed[k] = {trial, tree.length(p), floor};
        floor = std::max(floor, trial.lnL);
        tree.Prune(p);
        tree.SetLength(q, saved);
    }
}

// The placement that trials made in order take: the first of the highest
// likelihoods not ruled out by the best before it. A trial ruled out against
// a lower floor (a crew member's own best) is ruled out by the best before it
// too, unless the quick bound failed on an earlier trial: ruled out by the
// best before it while its exact likelihood was above. That is seen here,
// and nothing is returned.
std::optional<std::size_t> Decide(const std::vector<Placement>& placed) {
    double best = kAnyLikelihood;
    std::size_t at = 0;
    for (std::size_t k = 0; k < placed.size(); ++k) {
        const auto [lnL, ceiling] = placed[k].trial;
        if (lnL == kAnyLikelihood) continue;
        if (ceiling <= best) {
            if (lnL > best) return std::nullopt;
            continue;
        }
        if (lnL > best) {
            best = lnL;
            at = k;
        }
    }
    return at;
}

// A subtree lifted off for trials, and the branch where it fits best.
struct LiftedTrials {
    LikelihoodTree::Lifted lifted;
    double savedP;
    std::int32_t bestAt;  // -1: no branch gains kGain
};

// Lifts the subtree of slot p and tries it on every branch within `cross`
// of its place, in order, each trial's fit starting from the lengths the
// trial before left; the tree is left with it lifted. With `keepAll` every
// trial's exact likelihood is worked out and offered. The trials go to
// `seen` when given.
template <class Offer>
LiftedTrials LiftAndTry(LikelihoodTree& tree, std::int32_t p, std::int32_t cross, double start, bool keepAll,
                        Offer&& offer, TrialCrew* crew, std::vector<TrialSeen>* seen) {
    LiftedTrials out{{}, tree.length(p), -1};
    out.lifted = tree.Prune(p);
    double best = start + kGain;
    for (const std::int32_t q : Targets(tree, out.lifted, cross)) {
        Checkpoint(crew);
        const double saved = tree.length(q);
        tree.Regraft(p, q);
        // Kept trees need every likelihood; otherwise only one above the best counts.
        const double floor = keepAll ? kAnyLikelihood : best;
        const auto [lnL, ceiling] = tree.OptimizeAroundBounded(p, 1, floor);
        if (seen) seen->push_back({false, p, q, floor, lnL, ceiling});
        if (keepAll) offer(tree, lnL);
        if (lnL > best) {
            best = lnL;
            out.bestAt = q;
        }
        tree.Prune(p);
        tree.SetLength(q, saved);
    }
    return out;
}

// The tree as it was before LiftAndTry, to the bit.
void PutBack(LikelihoodTree& tree, const LiftedTrials& trials) {
    tree.Restore(trials.lifted);
    tree.SetLength(trials.lifted.p, trials.savedP);
}

// The next run [from, to) of `total` trials shared by `members` from `next`
// on: runs of neighbouring branches, so that a member's trials share their
// partial likelihoods, shorter as fewer are left, so that the members end
// close together.
std::pair<std::size_t, std::size_t> ClaimRun(std::atomic<std::size_t>& next, std::size_t total,
                                             std::size_t members) {
    std::size_t from = next.load();
    std::size_t to = from;
    do {
        if (from >= total) return {total, total};
        to = std::min(total, from + std::max<std::size_t>(4, (total - from) / (3 * members)));
    } while (!next.compare_exchange_weak(from, to));
    return {from, to};
}

void LowerTo(std::atomic<std::size_t>& value, std::size_t to) {
    std::size_t now = value.load();
    while (to < now && !value.compare_exchange_weak(now, to)) {
    }
}

// The search runs its trials in one order and takes its decisions in that
// order. With a crew, trials that start from the same tree run side by side
// on the members' copies, and the decisions are taken afterwards in the one
// order, each from what its trial would have seen there: the same trees and
// likelihoods, to the bit, with any number of threads.
class Search {
public:
    Search(LikelihoodTree& tree, const SearchOptions& options, std::int32_t threads)
        : tree_(tree), options_(options), kept_(options.keep > 1 ? static_cast<std::size_t>(options.keep) * 2 + 4 : 0),
          threads_(threads) {
        const std::int32_t members = std::min(threads, CopiesThatFit(tree));
        if (members > 1) crew_ = std::make_unique<TrialCrew>(tree, members);
    }

    std::vector<FoundTree> Run() {
        std::vector<std::int32_t> order(static_cast<std::size_t>(tree_.numTaxa()));
        std::iota(order.begin(), order.end(), 0);
        if (options_.jumble) {
            Random rng(options_.seed);
            std::shuffle(order.begin(), order.end(), rng.engine());
        }
        std::vector<std::int32_t> missing;
        for (const std::int32_t t : order)
            if (!tree_.holds(t)) missing.push_back(t);
        std::size_t next = 0;
        if (missing.size() == order.size()) {
            tree_.StartTriple(missing[0], missing[1], missing[2], 0.1);
            next = 3;
        }
        if (options_.progress) options_.progress->setRange(0, static_cast<double>(order.size()));
        lnL_ = Fit(8, 1e-4);
        for (; next < missing.size(); ++next) {
            PollStop(options_);
            AddTip(missing[next]);
            Rearrange(options_.crossLocal, false);
            if (options_.progress)
                options_.progress->setValue(static_cast<double>(order.size() - missing.size() + next + 1));
        }
        const bool global = options_.global;
        const std::int32_t finalCross =
            global ? (options_.crossGlobal > 0 ? options_.crossGlobal : tree_.numTaxa()) : options_.crossLocal;
        lnL_ = Fit(20, 1e-5);
        Rearrange(std::max(1, finalCross), true);
        return Finish();
    }

private:
    // Every branch's length fitted, on as many threads as the search's.
    double Fit(int rounds, double tol) { return tree_.OptimizeAll(rounds, tol, threads_); }

    void AddTip(std::int32_t tip) {
        const auto branches = tree_.Branches();
        tree_.InsertTip(tip, branches.front());
        const std::int32_t p = tree_.back(tip);
        const auto lifted = tree_.Prune(p);
        std::vector<std::int32_t> targets{lifted.a};
        for (const std::int32_t s : Targets(tree_, lifted, tree_.numTaxa())) targets.push_back(s);
        std::vector<Placement> placed(targets.size());
        std::optional<std::size_t> chosen;
        // Thorough trials each start from the lengths the one before fitted.
        if (crew_ && !options_.thoroughAdd) {
            PlaceOnCrew(p, tip, targets, placed);
            chosen = Decide(placed);
        }
        if (!chosen) {
            double floor = kAnyLikelihood;
            Place(tree_, p, tip, targets, 0, targets.size(), options_.thoroughAdd, floor, placed, nullptr);
            chosen = Decide(placed);
        }
        if (options_.onTrial)
            for (std::size_t k = 0; k < targets.size(); ++k) {
                const Placement& at = placed[k];
                options_.onTrial({true, p, targets[k], at.floor, at.trial.lnL, at.trial.ceiling});
            }
        // The tip's branch as the last trial in the order left it.
        tree_.SetLength(p, placed.back().tipLength);
        tree_.Regraft(p, targets[chosen.value()]);
        tree_.OptimizeAround(p, 2);
        lnL_ = Fit(4, 1e-3);
    }

    void PlaceOnCrew(std::int32_t p, std::int32_t tip, const std::vector<std::int32_t>& targets,
                     std::vector<Placement>& placed) {
        const auto members = static_cast<std::size_t>(crew_->size());
        std::atomic<std::size_t> next{0};
        RunOnCrew([&](LikelihoodTree& tree) {
            // The member's own best: never above the best before the same
            // trial in the one order, whose trials it has a part of.
            double floor = kAnyLikelihood;
            for (auto [from, to] = ClaimRun(next, targets.size(), members); from < to;
                 std::tie(from, to) = ClaimRun(next, targets.size(), members))
                Place(tree, p, tip, targets, from, to, false, floor, placed, crew_.get());
        });
    }

    // Moves of every subtree to the branches within `cross` of its place,
    // round after round while one gains; each round ends with the lengths
    // fitted.
    void Rearrange(std::int32_t cross, bool last) {
        if (tree_.numTaxa() < 4) return;
        bool improved = true;
        while (improved) {
            improved = false;
            const auto slots = tree_.InnerSlots();
            for (std::size_t k = 0; k < slots.size(); ++k) {
                PollStop(options_);
                // The crew's trials show which subtree is the next to gain.
                if (crew_) k = FirstGain(slots, k, cross, last);
                if (k < slots.size() && TryMoves(slots[k], cross, last)) improved = true;
            }
            lnL_ = last ? Fit(20, 1e-5) : Fit(4, 1e-3);
        }
    }

    bool KeepsAll(bool last) const { return last && options_.keep > 1; }

    // Where the trials of a subtree go before they are told, in order: none
    // unless the options ask for them.
    std::vector<TrialSeen>* Seen(std::vector<TrialSeen>& trials) const {
        return options_.onTrial ? &trials : nullptr;
    }

    void Tell(const std::vector<TrialSeen>& trials) const {
        for (const TrialSeen& trial : trials) options_.onTrial(trial);
    }

    bool TryMoves(std::int32_t p, std::int32_t cross, bool last) {
        const double start = lnL_;
        const auto before = tree_.Save();
        const auto offer = [this](const LikelihoodTree& at, double lnL) { kept_.Offer(at, lnL); };
        std::vector<TrialSeen> seen;
        const auto trials = LiftAndTry(tree_, p, cross, start, KeepsAll(last), offer, nullptr, Seen(seen));
        Tell(seen);
        if (trials.bestAt < 0) {
            PutBack(tree_, trials);
            return false;
        }
        tree_.Regraft(p, trials.bestAt);
        tree_.OptimizeAround(p, 2);
        lnL_ = Fit(3, 1e-3);
        if (lnL_ < start + kGain) {
            // The gain seen with three branches fitted did not survive the
            // others' fitting: the move is taken back.
            tree_.Load(before);
            lnL_ = start;
            return false;
        }
        if (last) kept_.Offer(tree_, lnL_);
        return true;
    }

    // The first of slots[from...] whose subtree finds a gain on the tree as
    // it is (slots.size() when none does), the subtrees tried side by side
    // on the crew; the trees the trials before it met are offered here, in
    // their order. A failed trial leaves the tree as it was, so every
    // subtree up to the first gain starts from this tree, as in the order.
    std::size_t FirstGain(const std::vector<std::int32_t>& slots, std::size_t from, std::int32_t cross, bool last) {
        std::vector<std::vector<KeptTrees::Candidate>> offers(slots.size() - from);
        std::vector<std::vector<TrialSeen>> tried(slots.size() - from);
        std::atomic<std::size_t> next{from}, first{slots.size()};
        const bool keepAll = KeepsAll(last);
        const double start = lnL_;
        RunOnCrew([&](LikelihoodTree& tree) {
            // The member's own offers: a tree they refuse, the kept trees
            // refuse too by the time it comes in the order.
            KeptTrees seen(kept_.room());
            for (std::size_t claim = next.fetch_add(kSubtreesPerClaim); claim < slots.size();
                 claim = next.fetch_add(kSubtreesPerClaim))
                for (std::size_t k = claim; k < std::min(claim + kSubtreesPerClaim, slots.size()); ++k) {
                    // Past a gain the tree changes: those are tried anew.
                    if (k > first.load()) return;
                    auto& made = offers[k - from];
                    const auto trials = LiftAndTry(
                        tree, slots[k], cross, start, keepAll,
                        [&](const LikelihoodTree& at, double lnL) {
                            if (kept_.Refuses(lnL) || seen.Refuses(lnL)) return;
                            made.push_back(KeptTrees::Met(at, lnL));
                            seen.Offer(made.back());
                        },
                        crew_.get(), Seen(tried[k - from]));
                    PutBack(tree, trials);
                    if (trials.bestAt >= 0) LowerTo(first, k);
                }
        });
        const std::size_t gain = first.load();
        for (std::size_t k = from; k < gain; ++k) {
            Tell(tried[k - from]);
            for (auto& offer : offers[k - from]) kept_.Offer(std::move(offer));
        }
        return gain;
    }

    void RunOnCrew(const TrialCrew::Job& job) {
        if (!crew_->RunOnAll(tree_, job, [this] { return StopAsked(options_); })) throw SearchCancelled{};
    }

    std::vector<FoundTree> Finish() {
        const auto bestShape = tree_.Save();
        std::vector<FoundTree> found;
        std::map<std::string, bool> seen;
        auto add = [&](const LikelihoodTree::Snapshot& shape) {
            tree_.Load(shape);
            const std::string key = tree_.TopologyKey();
            if (seen[key]) return;
            seen[key] = true;
            const double lnL = Fit(50, 1e-7);
            found.push_back({lnL, tree_.Save()});
        };
        add(bestShape);
        for (const auto& shape : kept_.Shapes()) add(shape);
        std::stable_sort(found.begin(), found.end(),
                         [](const FoundTree& x, const FoundTree& y) { return x.lnL > y.lnL; });
        if (found.size() > static_cast<std::size_t>(std::max(1, options_.keep)))
            found.resize(static_cast<std::size_t>(std::max(1, options_.keep)));
        tree_.Load(found.front().shape);
        return found;
    }

    LikelihoodTree& tree_;
    const SearchOptions& options_;
    KeptTrees kept_;
    double lnL_ = 0.0;
    std::int32_t threads_;
    std::unique_ptr<TrialCrew> crew_;
};

}  // namespace

std::int32_t SearchThreads(const SearchOptions& options) { return std::min(UsableCores(), ThreadsAllowed(options)); }

std::vector<FoundTree> SearchTrees(LikelihoodTree& tree, const SearchOptions& options) {
    const ThreadAtWork counted;
    return Search(tree, options, SearchThreads(options)).Run();
}

}  // namespace korvi::phylo
