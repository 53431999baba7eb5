/*
 * Computes an entropy for the sites of an alignment and packs the values into a line chart
 * request. Amino-acid data is counted per site and filtered by the entropy routine itself.
 * Nucleotide data is first cut down to the sites that KeepNucSite accepts, and ambiguous bases are
 * then shared out by the overall base frequencies. Both branches fill the same two lists,
 * entropies and site numbers, and an empty result is refused before a chart is made.
 */
#include "phylo/saturation/SiteVar.h"

#include <array>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "numeric/Matrix.h"
#include "sequence/SiteFreq.h"
#include "sequence/composition/NucFreq.h"
#include "stats/charts/GraphModel.h"

namespace korvi::phylo {

namespace {

// The test knows capital RNA letters only: T, lower case, gaps and ambiguity codes all count as
// unresolved.
bool IsResolvedBase(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'U'; }

bool KeepNucSite(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t i, const SiteVarOptions& options) {
    std::int32_t resolved = 0, gaps = 0;
    for (std::int32_t k = 0; k < n; ++k) {
        const char c = seqs[k][i];
        resolved += IsResolvedBase(c) ? 1 : 0;
        gaps += c == '-' ? 1 : 0;
    }
    // For the column A, A, R, - rule 1 fails with 2 of 4 resolved, rule 2 fails on the gap, and
    // the last rule passes only with a minimum of 2 or less.
    switch (options.FullyResolved1Gapless2MinResolved3) {
        case 1: return resolved == n;
        case 2: return gaps == 0;
        default: return resolved >= options.lMinNumResolved;
    }
}

}  // namespace

ChartShowRequest SiteVarChart(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L, bool bIsAA,
                              const SiteVarOptions& options, ProgressSink& progress) {
    std::vector<double> H;
    std::vector<std::int32_t> sites;
    if (bIsAA) {
        numeric::Matrix counts;
        sequence::CountAAPerSite(seqs, n, L, counts);
        sequence::SiteEntropyAA(counts, L, options.lWinSize, options.lMinNumResolved, H, sites, progress);
        // Unsmoothed, the sites left out are zeros at the end: keep the sites taken.
        std::size_t kept = 0;
        while (kept < sites.size() && sites[kept] > 0) ++kept;
        // Site numbers of 3, 4, 9, 0, 0 leave three entries. Both lists are cut alike because they
        // are the y and x values of the same points.
        H.resize(kept);
        sites.resize(kept);
    } else {
        std::vector<std::string> kept(seqs.begin(), seqs.begin() + n);
        std::int32_t length = 0;
        for (std::int32_t i = 0; i < L; ++i) {
            if (!KeepNucSite(seqs, n, i, options)) continue;
            // Accepted sites are packed to the front of the copies while reading goes on from the
            // untouched input. If sites 0, 2 and 3 of ACGU pass, the copy begins with AGU, and the
            // leftover tail is cut off after the loop.
            for (std::int32_t k = 0; k < n; ++k) kept[k][length] = seqs[k][i];
            ++length;
        }
        for (auto& s : kept) s.resize(static_cast<std::size_t>(length));
        std::array<double, 4> freq{};
        // With no site kept, or no frequencies to be had, H stays empty and the refusal below
        // reports it.
        if (length > 0 && sequence::GetBaseFreqAmbig(kept, n, {length}, freq, sequence::BaseOrder::ACGU)) {
            const auto counts = sequence::GetSiteBaseCountAmbig(kept, length, n, sequence::BuildSiteBaseShares(freq));
            numeric::Matrix table(static_cast<std::size_t>(length), 4);
            for (std::int32_t i = 0; i < length; ++i)
                for (int b = 0; b < 4; ++b) table(i, b) = counts[i][b];
            sequence::SiteEntropyNuc(table, length, options.lWinSize, H, sites);
        }
    }
    if (H.empty())
        korvi::Refuse(errnum::InvalidCall, "SiteVarChart", "No site is left to measure with the options chosen.");
    ChartShowRequest chart;
    chart.graphType = stats::charts::graphtype::Lines;
    chart.xName = bIsAA ? "Site Numbering" : "Site numbering";
    chart.yName = "Entropy";
    chart.x.assign(sites.begin(), sites.end());
    chart.series = {H};
    return chart;
}

}  // namespace korvi::phylo
