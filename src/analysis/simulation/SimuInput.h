#pragma once
// What the simulation window starts from: the state frequencies of the data
// passed in, the frequency text it shows and reads back, and the tree the
// sequences evolve along (leaf names turned into the numbers evolver takes).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/simulation/EvolverCalls.h"

namespace korvi::analysis::simulation {

// Run types of the window (tab index).
enum class SimuType : std::int32_t { None = 0, Nucleotide = 1, AminoAcid = 2, Codon = 3 };

// The number of states of a run type: 4, 20 or 64.
int StateCount(SimuType type);

// The frequencies of the lNumSeq sequences over lSeqLen sites: bases with
// ambiguity codes shared out (A, C, G, U), the 20 amino-acid letters, or the
// 64 codons; all zero when nothing was counted.
StateFreq FreqOfSeqs(SimuType type, const std::vector<std::string>& sSeq, std::int32_t lNumSeq,
                     std::int32_t lSeqLen);

// The frequency text of the window: one line per state (label, a blank, the
// value, CR LF). Observed values have 5 decimals; otherwise the equal value
// is shown ("0.25", "0.05000", "0.01563"). Codons are labelled by
// codonLabels in codon-index order.
std::string FreqText(SimuType type, bool observed, const StateFreq& freq,
                     const std::array<std::string, 64>& codonLabels);

// The frequencies of the window's text: the 10 characters after each line's
// label and blank. Nothing, with the reason in `why`, when a line is missing,
// a value is not a number or negative, or the sum is off 1 by more than 0.01.
std::optional<StateFreq> ReadFreqText(SimuType type, const std::string& text, std::string& why);

// The tree of a tree file's text: from its first "(" to the first ";" at or
// beyond four characters past it, without blanks and bracketed comments.
// Brackets are comments before the tree too, and quoted names are read
// whole, so a "(" or ";" inside either is no part of the tree's frame.
// Nothing when the text holds no such tree.
std::optional<std::string> TreeOfFileText(const std::string& text);

// The simulation tree: sTree with every leaf named by its 1-based position
// in sTreeOTU, the leaf names in the order of the text, and the sum of the
// branch lengths written in it.
struct NumberedTree {
    std::string sTree;
    std::vector<std::string> sTreeOTU;
    double length = 0.0;
};

// Nothing, with the reason in `why`, when the text is not a tree the
// simulation can run on: unbalanced or unreadable, a control character (a
// NUL byte) in a name, fewer than two leaves (evolver simulates two
// sequences but not one), two leaves of one name, a branch length that is
// negative or not one finite number, or lengths whose sum is beyond the
// range of a double.
std::optional<NumberedTree> NumberTreeLeaves(const std::string& tree, std::string& why);

// The reason a run of lNumSeq sequences of lSeqLen sites in lNumSet sets on
// a tree of `leaves` leaves cannot start, or "".
std::string SimulationSizeProblem(SimuType type, std::int32_t lNumSeq, std::int32_t lSeqLen, std::int32_t lNumSet,
                                  std::int32_t leaves);

}  // namespace korvi::analysis::simulation
