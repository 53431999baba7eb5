#include "app/commands/analysis/CodonSiteCommands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/codonusage/CodSeqUtil.h"
#include "analysis/codonusage/ui/frmAAEntropy.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

std::string EntropyReport(long lNumSeq, bool bGroupedAA, const std::string& targetName,
                          const std::vector<double>& Entropy, const std::vector<double>& NumAAPerSite) {
    std::string out = "Shannon entropy (H) for " + std::to_string(lNumSeq) +
                      " amino acid sequences from KORVI" + kCrLf + kCrLf;
    if (bGroupedAA)
        out += analysis::codonusage::AAGroupLines() + kCrLf + "H is based on the frequencies of these six groups" + kCrLf;
    else
        out += "H is based on the frequencies of 20 amino acids" + kCrLf;
    if (targetName.empty())
        out += kCrLf;
    else
        out += "Site-specific entropy values are reported only sites that are not missing in sequence " +
               targetName + kCrLf + kCrLf;
    out += "Site  NumAA         H" + kCrLf;
    out.reserve(out.size() + 23 * Entropy.size());
    for (std::size_t j = 0; j < Entropy.size(); ++j)
        out += PadFixed(std::to_string(j + 1), 6, true) + FormatNumFixed(NumAAPerSite[j], 5, 0) +
               FormatNumFixed(Entropy[j], 10, 6) + kCrLf;
    return out;
}

void ShowEntropyChart(const std::vector<double>& Entropy) {
    ChartShowRequest chart;
    for (std::size_t j = 0; j < Entropy.size(); ++j) chart.x.push_back(static_cast<double>(j + 1));
    chart.series.push_back(Entropy);
    chart.graphType = 6;  // lines
    chart.xName = "Site";
    chart.yName = "Shannon H";
    host().showChart(chart);
}

}  // namespace

void AnaAAEntropy_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    // Nucleotides read as residues would give plausible-looking but meaningless entropies.
    if (!CheckHasSequences(b) || !CheckAminoAcid(b)) return;
    long sites = b.lSeqLen;
    std::vector<double> Entropy(static_cast<std::size_t>(std::max(sites, 0L)), 0.0);
    std::vector<double> NumAAPerSite(Entropy.size(), 0.0);
    bool bAllSite = true, bGroupedAA = true;
    long ChosenSeqInd = 0;
    if (!analysis::codonusage::frmAAEntropy::GetAAEntropy(b.sSeq, b.sSeqName, b.lNumSeq, sites, Entropy,
                                                          NumAAPerSite, bAllSite, bGroupedAA, ChosenSeqInd,
                                                          run.parent()))
        return;
    const std::string targetName = bAllSite ? "" : b.sSeqName.at(static_cast<std::size_t>(ChosenSeqInd));
    if (Entropy.empty()) {
        Refuse(bAllSite ? "There is no site to compute entropy for."
                        : "Sequence " + targetName + " has a residue at no site, so no site is left to report.");
        return;
    }
    ShowEntropyChart(Entropy);
    run.showReport(EntropyReport(b.lNumSeq, bGroupedAA, targetName, Entropy, NumAAPerSite));
}

void RegisterCodonSiteCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaAAEntropy", AnaAAEntropy_Click}});
}

}  // namespace korvi::app
