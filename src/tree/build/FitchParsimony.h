#pragma once
// Fitch parsimony of nucleotide characters: state sets packed 64 sites to a
// word (one word per nucleotide), the score of given trees with the steps of
// every site, and the search for the shortest trees by stepwise addition in
// one or several random orders, subtree pruning and regrafting, and a ratchet
// that climbs by tree bisection and reconnection.
//
// A character is the set of nucleotides it may stand for: A, C, G and T/U
// one each, the two- and three-base codes their unions, and every other
// character (gap, N, ?) all four, so a gap never costs a step.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::tree {

class MyNode;

// The four-bit set (A 1, C 2, G 4, T/U 8) a character stands for.
std::uint8_t NucleotideSet(char c);

// Sites of n aligned rows, packed for Fitch: block w holds sites 64w..64w+63,
// one word per nucleotide. Sites past the end hold all four nucleotides.
class FitchSites {
public:
    // `sites` lists the columns to keep; empty keeps them all.
    FitchSites(const std::vector<std::string_view>& rows, std::int32_t length,
               const std::vector<std::int32_t>& sites = {});

    // The packed sites of `from` listed in `packedSites` (a site listed twice
    // counts twice).
    FitchSites(const FitchSites& from, const std::vector<std::int32_t>& packedSites);

    std::int32_t taxa() const { return n_; }
    std::int32_t sites() const { return static_cast<std::int32_t>(columns_.size()); }
    std::int32_t words() const { return 4 * blocks_; }  // words of one state set
    const std::uint64_t* tip(std::int32_t i) const { return tips_.data() + static_cast<std::size_t>(i) * words(); }
    // Column of the input that packed site k came from.
    std::int32_t column(std::int32_t k) const { return columns_[static_cast<std::size_t>(k)]; }

private:
    std::int32_t n_ = 0;
    std::int32_t blocks_ = 0;
    std::vector<std::int32_t> columns_;
    std::vector<std::uint64_t> tips_;
};

// Columns whose steps differ between trees: every column except those whose
// characters are all single nucleotides and of which at most one nucleotide
// occurs more than once. Steps of the others are the same on every tree; the
// second list receives those steps (distinct nucleotides less one).
void SplitInformativeColumns(const std::vector<std::string_view>& rows, std::int32_t length,
                             std::vector<std::int32_t>& informative, std::int64_t& constantSteps);

// Score of a tree of any shape (tips carry taxon indices in Index, inner
// nodes any number of children): total steps, and with `siteSteps` the steps
// of every input column (columns not in `data` left untouched).
std::int64_t ScoreTree(const FitchSites& data, const MyNode& root, std::int32_t* siteSteps = nullptr);

// The kernels that join state sets and count steps: AVX2, the population
// count instruction, or plain code; each falls back to the next where the
// processor lacks it. All three give the same sets and steps.
enum class FitchKernels { Avx2, Popcnt, Plain };

// The shortcuts of the search, all on by default. Each leaves out work that
// cannot change which rearrangements reach the limit asked for: turned off,
// the search tries the same rearrangements in the same order and finds the
// same trees, only slower, which is how they are checked.
struct ParsimonyShortcuts {
    // Bisection and reconnection rules out an edge for every rerooting of a
    // pruned part at once by the union of their root states,
    bool allRerootingsTogether = true;
    // and then for a few neighbouring rerootings at a time.
    bool rerootingGroups = true;
    // An edge is ruled out by the first blocks of its states before the
    // others are joined or counted.
    bool firstBlocksScreen = true;
    // Beyond a set of the pruned tree that comes out as the whole tree's,
    // the states of the edges are those of the whole tree.
    bool settledRest = true;
    // The states of the pruned tree are joined block by block as insertions
    // ask for them, from the whole tree's; off, they are all joined at once.
    bool restByBlocks = true;
    // Counting an insertion's steps stops once they pass the most it may add.
    bool stopAtLimit = true;
    FitchKernels kernels = FitchKernels::Avx2;
};

// The rearrangements a search tries, each as where its subtree was pruned,
// where it was joined again (and rerooted) and the length that gives, and
// every taxon's place in each stepwise addition: how many, and a hash of the
// sequence in order.
struct RearrangementLog {
    // With `neighbourhoods`, each step of a climb first tries (and notes)
    // every rearrangement of its tree that is at most `slack` steps longer,
    // none of them taken: a wider view of what the search would find.
    bool neighbourhoods = false;
    std::int64_t slack = 0;
    std::uint64_t count = 0;
    std::uint64_t hash = 0;
    void Note(std::initializer_list<std::int64_t> fields);
};

struct ParsimonySearchOptions {
    std::int32_t outgroup = 0;      // 0-based; trees are written rooted on its branch
    bool jumble = false;            // random addition orders (else the input order)
    std::int32_t jumbles = 1;       // number of addition orders tried
    std::int32_t maxTrees = 10000;  // equally short trees kept at most
    // Rounds per addition order of reweighting random sites, climbing on the
    // reweighted data and then on the data as they are (a way out of local
    // optima): the search stops after this many rounds in a row without a
    // shorter tree, or as many as there are taxa (up to 60) if they are more.
    std::int32_t ratchetRounds = 20;
    ProgressSink* progress = nullptr;  // one step per addition order; polls Stop
    ParsimonyShortcuts shortcuts;
    RearrangementLog* log = nullptr;  // receives every rearrangement tried
};

// The ratchet's rounds from one addition order: how many ran, and the last
// of them (counted from 0) that found a shorter tree, -1 if none did.
struct RatchetRounds {
    std::int32_t run = 0;
    std::int32_t lastGain = -1;
};

struct ParsimonySearchResult {
    std::int64_t length = 0;          // steps over the searched columns
    std::vector<std::string> trees;   // rooted Newick of the equally short trees, first found first
    std::vector<RatchetRounds> ratchet;  // one per addition order, in order
};

// The shortest trees of the packed data found by the search. Tips are
// written with `names`. At least three taxa.
ParsimonySearchResult SearchParsimony(const FitchSites& data, const std::vector<std::string>& names,
                                      const ParsimonySearchOptions& options);

}  // namespace korvi::tree
