#pragma once
// The substitution saturation plot: for every pair of aligned nucleotide
// sequences the observed proportions of transitions (s) and transversions
// (v) against a distance that grows with divergence time. Whole sequences,
// or codon positions of protein-coding sequences.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/HostRequests.h"
#include "numeric/ThinPointsForScreen.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

// GenDist 0..10: JC69, K80, TN84, F84, TN93, Lake94, the ML and LS composite
// F84 and TN93, GTR. CodPos 0..2 one codon position, 3 all three.
struct SSPlotOptions {
    std::int32_t GenDist = 3;
    bool bCodBased = false;
    std::int16_t CodPos = 2;
    std::int32_t lMinSharedSites = 20;
};

// The x-axis title of a model code; empty outside 0..10.
std::string SSPlotDistTitle(std::int32_t GenDist);

// The sequences a plot uses: all of them, but for a reconstruction file (an
// .rst or .mp file) only those before the first whose name holds "node".
std::int32_t SSPlotSeqsInUse(const std::vector<std::string>& names, std::int32_t lNumSeq, const std::string& sSeqFile);

// Whole sequences: the pairs with more shared sites than the minimum and a
// defined distance (a composite distance is undefined where the pairwise
// one of its model is). The report (a line per plotted pair; the names of
// all lNumAllSeq sequences set the column width) and the chart; refused,
// naming the reason, when the distances cannot be computed or no pair has one.
void SSPlotNucBased(const std::vector<std::string>& seqs, const std::vector<std::string>& names, std::int32_t n,
                    std::int32_t lNumAllSeq, std::int32_t L, const SSPlotOptions& options, std::string& report,
                    ChartShowRequest& chart, ProgressSink& progress, numeric::ScreenTwips screen);

// Codon positions of protein-coding sequences (a copy is trimmed to clean
// codons of the reading frame; the caller's data stay as they are): every
// pair with a defined distance. The chart only; refused as above.
ChartShowRequest SSPlotCodonBased(const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                                  std::int32_t n, std::int32_t L, std::int16_t iReadingFrame,
                                  const SSPlotOptions& options, ProgressSink& progress, numeric::ScreenTwips screen);

// The caption the display shows above the report of whole sequences, naming
// the distance of the x-axis.
std::string SSPlotCaption(std::int32_t GenDist);

}  // namespace korvi::phylo
