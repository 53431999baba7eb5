#pragma once
// The expected distribution of single-step nonsynonymous codon substitutions
// (SSNCS) under a genetic code: every pair of sense codons that differ at one
// position and code two different amino acids, by the position that differs
// and by transition or transversion, with the amino-acid dissimilarity of the
// pair. Pairs count alike, or weighted by the summed counts of their two
// codons in the loaded sequences, and transitions by the s/v bias.

#include <array>
#include <string>
#include <vector>

#include "sequence/SeqBuffer.h"

namespace korvi::analysis::substpattern {

struct ExpSubOptions {
    int AADisG0M1MyD2 = 0;  // 0 Grantham's, 1 Miyata's, 2 Qel's distance
    bool bAdjusted = false;  // weights from the codon counts of the buffer
    bool bPlot = true;       // the figure caption (the caller draws the plot)
    // The "s/v bias" of the window: each transition pair weighs this many
    // times a transversion pair (1: all pairs alike).
    int svBias = 1;
};

struct ExpSubResult {
    std::string text;
    std::vector<double> distinct, proportion;  // Table 2, ascending: the plot's points
    // Table 1's cells, [position][0 transition, 1 transversion]: total weight.
    std::array<std::array<double, 2>, 3> F{};
    double n = 0;  // the number of pairs
};

// The report for tGenCode. In adjusted mode the codons are counted on copies
// of the buffer's sequences cut to clean whole codons of its reading frame
// (the buffer is left as it is); a statistic whose weights sum to 0 (mean) or
// at most 1 (variance) prints "n/a".
ExpSubResult GetExpSubPatter(const sequence::SeqBuffer& seq, const ExpSubOptions& options);

}  // namespace korvi::analysis::substpattern
