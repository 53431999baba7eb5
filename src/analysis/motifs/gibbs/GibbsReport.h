#pragma once
// The report of a Gibbs sampler run: the summary, the letter frequencies,
// the convergence line, the final counts, frequencies and weights, the
// aligned sequences, the site scores and the motif sampler's sites.

#include <string>
#include <vector>

namespace korvi::motifs {

struct GibbsResult;

// The report of the run over these sequences and names, lines ending CR LF.
std::string GibbsReport(const GibbsResult& result, const std::vector<std::string>& sSeq,
                        const std::vector<std::string>& sSeqName);

}  // namespace korvi::motifs
