#pragma once
// F84 likelihoods of weighted site patterns on an unrooted binary tree, the
// branch lengths that maximise them, and the moves of a tree search.
//
// The tree is a ring of three slots per inner node and one slot per tip;
// every slot faces one branch. Each inner node keeps one vector of partial
// likelihoods, valid for the slot it was last computed for, and a change to
// a branch or to the topology drops exactly the vectors that saw it, so a
// move costs the vectors along the changed path, not the whole tree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvi::tree {
class MyNode;
}

namespace korvi::phylo {

struct SitePatterns {
    std::int32_t numTaxa = 0;
    std::int32_t numPatterns = 0;
    // Four-bit state codes, taxon t and pattern p at t * numPatterns + p.
    std::vector<std::uint8_t> codes;
    std::vector<std::int32_t> weights;
    // 0-based pattern of every site.
    std::vector<std::int32_t> sitePattern;
};

// Sites with the same letters in every sequence become one pattern, in the
// order of their first site.
SitePatterns CompressSites(const std::vector<std::string>& seqs);

// Base frequencies of the data; an ambiguous letter counts for its bases in
// proportion to the frequencies found so far.
std::array<double, 4> EmpiricalFrequencies(const SitePatterns& data);

// How many of the lease's workers a tree's fit wakes for a group of parts
// (one branch's fit, one vector each). A part takes a few microseconds,
// about what waking a worker takes on calm cores, so each worker woken is
// asked for several. On busy cores a worker may wake only once the parts are
// all taken, its waking wasted: the parts asked of each double after a
// hand-over whose workers took none, and halve after one whose workers took
// at least half, or after many groups kept on the fit's own thread that the
// fewest parts asked would have handed over. On cores shared with other
// programs, threads that wait for each other's parts can take longer than
// one thread alone: the seconds a part takes each way are kept, the parts
// stay on this thread while that is faster, and the other way is tried
// again after kTryOtherAfter groups. Which thread fits a part never changes
// what it finds.
class HandOverPace {
public:
    static constexpr std::size_t kLeast = 4, kMost = 64, kRetryAfter = 64, kTryOtherAfter = 128;
    // The threads to set on `parts` parts, this one among them, up to
    // `threads`; at 1, this thread takes them all.
    std::size_t workers(std::size_t parts, std::int32_t threads);
    // After a hand-over of `parts` parts whose workers took `byWorkers`.
    void handedOver(std::size_t parts, std::size_t byWorkers);
    // After a group of `parts` parts that took `seconds` on `workers` threads.
    void timed(std::size_t parts, std::size_t workers, double seconds);
    std::size_t partsPerWorker() const { return partsPerWorker_; }

private:
    bool aloneIsFaster() const;

    std::size_t partsPerWorker_ = kLeast;
    std::size_t keptSinceChange_ = 0;
    // Seconds a part has taken of late on this thread alone and shared out
    // (negative: not seen yet), and the groups since the way not taken was
    // last tried.
    double alonePerPart_ = -1.0, sharedPerPart_ = -1.0;
    std::size_t sinceOtherTried_ = 0;
};

class PartsEnded;
using OrderedPart = std::function<void(std::size_t, const PartsEnded&)>;

// part(k) for every k below runEnds.back(), on up to `threads` of the
// lease's workers, this thread among them, as many as `pace` asks, each run
// of parts [runEnds[r - 1], runEnds[r]) by one of them in order; each part
// may wait for parts before it. A part's error is thrown here once every
// part taken has ended, also those that waited for a part never run.
void ShareOut(const std::vector<std::size_t>& runEnds, std::int32_t threads, HandOverPace& pace,
              const OrderedPart& part);

// Which parts of a hand-over have ended, as a part of it sees them, for a
// part that reads what a part before it writes: the waits that let a pass
// over the tree be one hand-over, not one for each depth. A part waits only
// for parts before it; a wait for itself or a later part is an error, raised
// at once, since it could wait for ever (see ShareOut).
class PartsEnded {
public:
    // Returns once part `earlier` has ended.
    void await(std::size_t earlier) const;

private:
    friend void ShareOut(const std::vector<std::size_t>&, std::int32_t, HandOverPace&, const OrderedPart&);
    struct Table;
    PartsEnded(Table& table, std::size_t part) : table_(table), part_(part) {}

    Table& table_;
    std::size_t part_;
};

class F84Model {
public:
    // ratio: expected transitions per transversion. A ratio below what the
    // frequencies alone give is raised to it (no within-class events).
    F84Model(const std::array<double, 4>& freq, double ratio);

    const std::array<double, 4>& freq() const { return freq_; }
    // Whether the ratio asked for was below the frequencies' own and raised.
    bool ratioRaised() const { return xv_ == 1.0; }
    // Share of the general (F81-like) events among all events.
    double generalShare() const { return xv_; }
    // Expected substitutions per unit of event time.
    double substitutionsPerEvent() const { return perEvent_; }
    std::int32_t classOf(int base) const { return base == 0 || base == 2 ? 0 : 1; }
    double classFreq(int cls) const { return cls == 0 ? freqR_ : freqY_; }
    // P[i * 4 + j]: from base i to base j along `length` substitutions per site.
    void Transition(double length, double* P) const;

private:
    std::array<double, 4> freq_;
    double freqR_, freqY_, xv_, perEvent_;
};

// The shortcuts a tree takes, each of which gives the same trials, trees
// and likelihoods, to the bit, as working everything out. They are turned
// off only to show that.
struct LikelihoodShortcuts {
    // A trial that a quick bound shows cannot beat its floor is not summed
    // exactly.
    bool screen = true;
    // Partial likelihoods are kept until a change reaches them; without,
    // every change drops them all.
    bool keepVectors = true;
    // A child's vector carried along its branch is kept for the next
    // computation beside it.
    bool reuseMessages = true;
    // A copy of a tree reads the partial likelihoods of the tree it copies;
    // without, the shape and lengths are copied and the vectors worked out
    // anew.
    bool borrow = true;
};

class LikelihoodTree {
public:
    LikelihoodTree(const SitePatterns& data, const F84Model& model);

    const SitePatterns& data() const { return data_; }
    const F84Model& model() const { return model_; }
    std::int32_t numTaxa() const { return n_; }
    // Bytes of the partial likelihoods a tree of this data holds.
    std::size_t footprint() const;
    bool holds(std::int32_t tip) const { return back_[static_cast<std::size_t>(tip)] >= 0; }
    const LikelihoodShortcuts& shortcuts() const { return shortcuts_; }
    // Before the tree is first used.
    void SetShortcuts(const LikelihoodShortcuts& shortcuts) { shortcuts_ = shortcuts; }
    // An empty tree of the same data, model and shortcuts.
    std::unique_ptr<LikelihoodTree> NewAlike() const;

    // ---- topology -------------------------------------------------------
    // A star of three tips with the given branch length each.
    void StartTriple(std::int32_t a, std::int32_t b, std::int32_t c, double length);
    // Puts `tip` on the middle of the branch that slot `edge` faces.
    void InsertTip(std::int32_t tip, std::int32_t edge);
    // Every branch of the tree, once (by one of its two slots).
    std::vector<std::int32_t> Branches() const;
    // Inner-node slots, each standing for the subtree behind its branch.
    std::vector<std::int32_t> InnerSlots() const;
    std::int32_t back(std::int32_t slot) const { return back_[static_cast<std::size_t>(slot)]; }
    std::int32_t nextSlot(std::int32_t slot) const;
    bool isTipSlot(std::int32_t slot) const { return slot < n_; }

    // Lifts the subtree behind the branch of inner slot p off the tree; p's
    // node goes with it and its two other neighbours are joined.
    struct Lifted {
        std::int32_t p, a, b;
        double la, lb;
    };
    Lifted Prune(std::int32_t p);
    // Hangs a pruned p back onto the branch that slot q faces.
    void Regraft(std::int32_t p, std::int32_t q);
    // Puts a pruned subtree back where it was, with its lengths.
    void Restore(const Lifted& lifted);
    double length(std::int32_t slot) const { return len_[static_cast<std::size_t>(slot)]; }
    void SetLength(std::int32_t slot, double length);

    // Reads a Newick tree over the tips named in `tipOf`; tips absent from
    // the text stay off the tree when `partial`. False and a message on a
    // tree that cannot be read, that is not binary, or whose tips are
    // unknown, repeated or (unless partial) missing.
    bool BuildFromNewick(const std::string& text, const std::unordered_map<std::string, std::int32_t>& tipOf,
                         bool useLengths, bool partial, std::string& error);

    // ---- likelihoods ------------------------------------------------------
    double LogLikelihood();
    // Log-likelihood of one site of every pattern.
    void PatternLogLikelihoods(std::vector<double>& out);
    // Newton-Raphson on one branch until a step is below `tol` times the
    // length; returns the tree's log-likelihood when asked, else 0.
    double OptimizeBranch(std::int32_t slot, int maxIter = 30, double tol = 1e-7, bool wantLnL = true);
    // Rounds over every branch until the log-likelihood gains less than tol;
    // returns the log-likelihood of the lengths fitted. A round fits the
    // branches from the first tip outwards, each from the new lengths of the
    // branches on its way to that tip and of their first siblings (its own
    // among them) and the old lengths of all else (see Walk): an order fixed
    // by the tree, whose branches are shared among up to `threads` of the
    // lease's workers, each waiting only for the fits it reads, so the
    // lengths come out the same, to the bit, with any number. The tree is
    // left holding every vector that faces the first tip.
    double OptimizeAll(int maxRounds, double tol, std::int32_t threads = 1);
    // The three branches around inner slot p's node, `rounds` times; returns
    // the tree's log-likelihood, or -infinity when it is surely not above
    // `floor` (a trial that cannot win is told by a quick bound, so that only
    // the close ones cost the exact sum).
    double OptimizeAround(std::int32_t p, int rounds, double floor = -std::numeric_limits<double>::infinity());
    // OptimizeAround with what its quick bound saw: `lnL` is -infinity
    // exactly when `ceiling` (the bound's highest possible log-likelihood,
    // +infinity where the bound cannot hold) is not above the floor, and
    // exact otherwise, whatever the floor.
    struct Trial {
        double lnL, ceiling;
    };
    Trial OptimizeAroundBounded(std::int32_t p, int rounds, double floor);

    // ---- output -----------------------------------------------------------
    // Newick text with 5-decimal lengths, drawn from the outgroup's
    // neighbour with the outgroup first, ended by ";".
    std::string Newick(const std::vector<std::string>& names, std::int32_t outgroup) const;
    // The splits of the tree as one comparable text.
    std::string TopologyKey() const;

    struct Snapshot {
        std::vector<std::int32_t> back;
        std::vector<double> len;
    };
    Snapshot Save() const { return {back_, len_}; }
    void Load(const Snapshot& snapshot);
    // Becomes a copy of `lender`, a tree of the same data and model, and
    // reads the partial likelihoods the lender holds from it, until they
    // change here, instead of working them out again. The lender must not
    // change until this tree borrows anew or is no longer used.
    void Borrow(const LikelihoodTree& lender);

private:
    std::int32_t nodeOf(std::int32_t slot) const { return slot < n_ ? slot : n_ + (slot - n_) / 3; }
    std::int32_t firstSlot(std::int32_t node) const { return n_ + 3 * (node - n_); }
    std::int32_t NewInner();
    void Connect(std::int32_t a, std::int32_t b, double length);
    // Takes the shape and lengths of `from`, no partial likelihoods.
    void CopyShape(const LikelihoodTree& from);
    void Invalidate(std::int32_t slot);
    void InvalidateFrom(std::int32_t slot);
    void InvalidateAll();
    // Makes the vector of slot's node valid for slot (children behind its
    // two other slots).
    void Ensure(std::int32_t slot);
    void Compute(std::int32_t slot);
    // The partial likelihoods of inner node `node` (counted from 0), here
    // or at the lender.
    const double* vectorOf(std::size_t node) const {
        return (borrowed_[node] ? lender_->partial_.get() : partial_.get()) + node * stride_ * 4;
    }
    const std::int32_t* scaleOf(std::size_t node) const {
        return (borrowed_[node] ? lender_->scale_.get() : scale_.get()) + node * stride_;
    }
    // The entry of messages_ holding the vector of inner node `node` carried
    // along a branch of `length`, worked out unless held already; entry
    // `keep` is not overwritten.
    std::size_t CarriedMessage(std::size_t node, double length, std::size_t keep);
    void BranchSums(std::int32_t slot);
    double EvaluateFromSums(double length) const;
    // EvaluateFromSums, or -infinity when it is surely not above `floor`,
    // with the quick bound's ceiling.
    Trial EvaluateAbove(double length, double floor) const;
    // The branches from the first tip outwards, that tip's own first, each
    // after the branch above it and the second branch beneath a node after
    // the first; per branch, the branches before it whose lengths its fit
    // reads (the one above it, and its first sibling when it is a second;
    // -1: none); and per inner node, the slot facing the first tip. The
    // order comes in runs that one thread takes at once: [0, runEnds[0]),
    // [runEnds[0], runEnds[1]), ... A round of the fit does the same in its
    // own runs, each of its steps a fit (k: of branch order[k]) or a vector
    // made to face the first tip anew (~k: of the node beneath order[k]),
    // after the steps before it that it waits for (-1: none).
    struct Walk {
        std::vector<std::int32_t> order;
        std::vector<std::array<std::int32_t, 2>> readsFrom;
        std::vector<std::size_t> runEnds;
        std::vector<std::int32_t> upward;
        std::vector<std::int32_t> roundSteps;
        std::vector<std::array<std::int32_t, 6>> roundWaits;
        std::vector<std::size_t> roundRunEnds;
    };
    Walk WalkFromFirstTip() const;
    // The steps of a round: each run of the walk's order fitted, followed,
    // in a run of more than one branch, by the vectors beneath its branches
    // deepest first (that thread has their children's at hand); then the
    // vectors beneath the branches on their own, one by one, deepest first.
    // A vector waits for the fits that read it as it was, the fits of the
    // branches beneath it and its children's vectors.
    void PlanRound(Walk& walk) const;
    // Works out the vector of x's node facing x from those of its children
    // and the lengths to them, into the node's own room.
    void FaceAlong(std::int32_t x);
    // Makes the vector of every inner node face the first tip, deepest first.
    void FaceFirstTip(const Walk& walk, std::int32_t threads);
    // The length that maximises the likelihood of the branch of `slot` when
    // every other length is as now, leaving the tree unchanged: safe beside
    // the fits of branches that neither meet it nor lie beneath it; the
    // vector of slot's node facing it, when inner, is worked out into room
    // of its own.
    double FitFromGroupStart(std::int32_t slot, const Walk& walk, double tol);
    std::int32_t BuildSubtree(const tree::MyNode& node, const std::unordered_map<std::string, std::int32_t>& tipOf,
                              bool useLengths, std::vector<int>& seen, std::string& error);

    const SitePatterns& data_;
    const F84Model& model_;
    LikelihoodShortcuts shortcuts_;
    std::int32_t n_, np_;
    // Patterns per vector: np_ rounded up to whole blocks of four.
    std::size_t stride_;
    // The tips' codes, stride_ per tip, the patterns past np_ unknown (15).
    std::vector<std::uint8_t> codes_;
    std::vector<std::int32_t> back_;
    std::vector<double> len_;
    std::vector<char> innerUsed_;
    std::vector<std::int32_t> orient_;  // per inner node: the slot its vector serves, -1 none
    // Per inner node stride_ x 4 partial likelihoods, in blocks of four
    // patterns with each state's four side by side, and stride_ counts of
    // the scalings below it; written before they are read, so never cleared.
    std::unique_ptr<double[]> partial_;
    std::unique_ptr<std::int32_t[]> scale_;
    // Per inner node, whether its vector is read from the lender's.
    std::vector<char> borrowed_;
    const LikelihoodTree* lender_ = nullptr;
    // Per inner node, the computation that wrote its vector (counted from 1).
    std::vector<std::uint64_t> stamp_;
    std::uint64_t computations_ = 0;
    // The inner children's messages (vectors carried along their branches)
    // worked out last, so that a node computed again beside an unchanged
    // branch reuses that side's message; stride_ x 4 each.
    struct MessageKey {
        std::uint64_t stamp = 0;  // of the vector carried; 0 none
        double length = 0.0;
        std::uint64_t used = 0;  // when last asked for
    };
    std::array<MessageKey, 3> messageKeys_;
    std::unique_ptr<double[]> messages_;
    std::uint64_t messageUses_ = 0;
    // The fit's vectors of inner nodes facing away from the first tip, per
    // slot facing a branch beneath the node: made on the first fit.
    std::unique_ptr<double[]> facingDown_;
    std::unique_ptr<std::int32_t[]> facingDownScale_;
    // The paces of a round's hand-overs and of those that turn the vectors
    // to the first tip, whose parts are lighter.
    HandOverPace roundPace_, facePace_;
    std::vector<double> weight_;
    // Per-pattern sums of the branch being fitted.
    std::vector<double> sumAB_, sumBC_, sumC_;
    std::vector<std::int32_t> sumScale_;
};

}  // namespace korvi::phylo
