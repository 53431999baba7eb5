#include "phylo/ml/MLSearch.h"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "phylo/ml/KeptTrees.h"

namespace korvi::phylo {

namespace {

// A move must gain this much to count, so that rounding never cycles.
constexpr double kGain = 1e-5;
constexpr double kAnyLikelihood = -std::numeric_limits<double>::infinity();

void PollStop(const SearchOptions& options) {
    if (options.progress && options.progress->cancelRequested()) throw SearchCancelled{};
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

class Search {
public:
    Search(LikelihoodTree& tree, const SearchOptions& options)
        : tree_(tree), options_(options), kept_(options.keep > 1 ? static_cast<std::size_t>(options.keep) * 2 + 4 : 0) {}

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
        lnL_ = tree_.OptimizeAll(8, 1e-4);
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
        lnL_ = tree_.OptimizeAll(20, 1e-5);
        Rearrange(std::max(1, finalCross), true);
        return Finish();
    }

private:
    void AddTip(std::int32_t tip) {
        const auto branches = tree_.Branches();
        tree_.InsertTip(tip, branches.front());
        const std::int32_t p = tree_.back(tip);
        const auto lifted = tree_.Prune(p);
        std::vector<std::int32_t> targets{lifted.a};
        for (const std::int32_t s : Targets(tree_, lifted, tree_.numTaxa())) targets.push_back(s);
        double best = -std::numeric_limits<double>::infinity();
        std::int32_t bestAt = targets.front();
        for (const std::int32_t q : targets) {
            const double saved = tree_.length(q);
            tree_.Regraft(p, q);
            tree_.SetLength(tip, 0.1);
            double lnL = tree_.OptimizeAround(p, 2, best);
            if (options_.thoroughAdd) lnL = tree_.OptimizeAll(2, 1e-3);
            if (lnL > best) {
                best = lnL;
                bestAt = q;
            }
            tree_.Prune(p);
            tree_.SetLength(q, saved);
        }
        tree_.Regraft(p, bestAt);
        tree_.OptimizeAround(p, 2);
        lnL_ = tree_.OptimizeAll(4, 1e-3);
    }

    // Moves of every subtree to the branches within `cross` of its place,
    // round after round while one gains.
    void Rearrange(std::int32_t cross, bool last) {
        if (tree_.numTaxa() < 4) return;
        bool improved = true;
        while (improved) {
            improved = false;
            for (const std::int32_t p : tree_.InnerSlots()) {
                PollStop(options_);
                if (TryMoves(p, cross, last)) improved = true;
            }
            lnL_ = tree_.OptimizeAll(last ? 20 : 4, last ? 1e-5 : 1e-3);
        }
    }

    bool TryMoves(std::int32_t p, std::int32_t cross, bool last) {
        const double start = lnL_;
        const auto before = tree_.Save();
        const double savedP = tree_.length(p);
        const auto lifted = tree_.Prune(p);
        const auto targets = Targets(tree_, lifted, cross);
        double best = start + kGain;
        std::int32_t bestAt = -1;
        for (const std::int32_t q : targets) {
            const double saved = tree_.length(q);
            tree_.Regraft(p, q);
            // Kept trees need every likelihood; otherwise only one above the best counts.
            const double lnL = tree_.OptimizeAround(p, 1, last && options_.keep > 1 ? kAnyLikelihood : best);
            if (last) kept_.Offer(tree_, lnL);
            if (lnL > best) {
                best = lnL;
                bestAt = q;
            }
            tree_.Prune(p);
            tree_.SetLength(q, saved);
        }
        if (bestAt < 0) {
            tree_.Restore(lifted);
            tree_.SetLength(p, savedP);
            return false;
        }
        tree_.Regraft(p, bestAt);
        tree_.OptimizeAround(p, 2);
        lnL_ = tree_.OptimizeAll(3, 1e-3);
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

    std::vector<FoundTree> Finish() {
        const auto bestShape = tree_.Save();
        std::vector<FoundTree> found;
        std::map<std::string, bool> seen;
        auto add = [&](const LikelihoodTree::Snapshot& shape) {
            tree_.Load(shape);
            const std::string key = tree_.TopologyKey();
            if (seen[key]) return;
            seen[key] = true;
            const double lnL = tree_.OptimizeAll(50, 1e-7);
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
};

}  // namespace

std::vector<FoundTree> SearchTrees(LikelihoodTree& tree, const SearchOptions& options) {
    return Search(tree, options).Run();
}

}  // namespace korvi::phylo
