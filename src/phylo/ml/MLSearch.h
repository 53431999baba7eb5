#pragma once
// Maximum-likelihood trees: stepwise addition of the sequences, subtree
// moves within a crossing limit, the best trees kept ranked, and the
// evaluation of given trees.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "phylo/ml/F84Tree.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

// A trial of a search: a subtree put on a branch with the lengths around
// it fitted.
struct TrialSeen {
    bool addition = false;     // the branch of a sequence being added; else a subtree moved
    std::int32_t subtree = 0;  // the slot of the subtree's branch
    std::int32_t target = 0;   // the slot facing the branch it was put on
    // The log-likelihood it had to beat to be summed exactly; its
    // log-likelihood, -infinity where the quick bound ruled it out; and the
    // bound's ceiling (+infinity where there was none).
    double floor = 0.0, lnL = 0.0, ceiling = 0.0;
};

struct SearchOptions {
    std::int32_t keep = 1;         // best trees returned
    bool global = false;           // moves across crossGlobal branches after the last addition
    std::int32_t crossGlobal = 0;  // 0: any distance
    std::int32_t crossLocal = 1;   // moves after each addition
    bool thoroughAdd = false;      // every trial insertion gets all branches fitted
    bool jumble = false;
    std::uint32_t seed = 0;
    ProgressSink* progress = nullptr;  // polled for Stop between steps
    // Threads the search may use at most, taken from the lease's workers
    // that are free as it goes; 0: every core. The trees and likelihoods
    // found are the same with any number.
    std::int32_t threads = 0;
    // Told of every trial, in the order of the one-thread search, on the
    // calling thread. With several threads, a sequence's trial placements
    // may have been summed exactly where one thread's bound ruled them out.
    std::function<void(const TrialSeen&)> onTrial;
};

struct FoundTree {
    double lnL = 0.0;
    LikelihoodTree::Snapshot shape;
};

// Thrown out of a search whose progress bar asked to stop.
struct SearchCancelled {};

// The threads a search with these options uses when no other search runs:
// the program's lease of cores (KORVI_THREADS, affinity, CPU quota), at most
// options.threads (unless 0).
std::int32_t SearchThreads(const SearchOptions& options);

// Completes the tree (empty, or a partial tree already built) by adding the
// missing sequences and rearranging; the best trees, best first, their
// branch lengths fitted. The tree is left holding the best one.
std::vector<FoundTree> SearchTrees(LikelihoodTree& tree, const SearchOptions& options);

}  // namespace korvi::phylo
