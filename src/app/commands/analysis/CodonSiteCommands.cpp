#include "app/commands/analysis/CodonSiteCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "analysis/codonusage/CodSeqUtil.h"
#include "analysis/codonusage/mGPR.h"
#include "analysis/codonusage/ui/frmAAEntropy.h"
#include "analysis/codonusage/ui/frmCodFreq.h"
#include "analysis/codonusage/ui/frmCodonSite.h"
#include "analysis/codonusage/ui/frmDiCodonFreq.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "seqio/buffer/SeqBufferView.h"
#include "sequence/GenCode.h"
#include "sequence/ReadingFrame.h"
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

// The minimum length typed into the box: a whole number, below 1 taken as 1;
// nothing (after saying so) for a text that is not a number.
std::optional<long> MinimumLength(const std::string& text) {
    const std::string t = TrimBlanks(text);
    char* end = nullptr;
    const double value = std::strtod(t.c_str(), &end);
    if (t.empty() || *end != '\0' || !std::isfinite(value) || std::fabs(value) > 2147483647.0) {
        Decline("\"" + text + "\" is not a number. Please enter the minimum sequence length as a whole number.");
        return std::nullopt;
    }
    return std::max(1L, static_cast<long>(std::nearbyint(value)));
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
        Decline(bAllSite ? "There is no site to compute entropy for."
                        : "Sequence " + targetName + " has a residue at no site, so no site is left to report.");
        return;
    }
    ShowEntropyChart(Entropy);
    run.showReport(EntropyReport(b.lNumSeq, bGroupedAA, targetName, Entropy, NumAAPerSite));
}

void AnaCodUsageNucBysite_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckGeneticCodeSet(b)) return;
    const bool deleteAmbiguousColumns =
        b.bAligned && Agrees("Your sequences are aligned. KORVI will delete sites with ambiguous codons to avoid bias "
                             "in comparison (e.g., one sequence may have a stretch of Gly codons that is missing in "
                             "another). Do you want to go ahead with sitewise deletion?",
                             "Info");
    std::vector<std::int32_t> chosen;
    std::int32_t numSelected = 0;
    bool detailed = false;
    if (!analysis::codonusage::frmCodFreq::GetNucBySiteParam(chosen, numSelected, detailed, run.parent())) return;
    std::vector<std::string> seqs, names;
    for (std::int32_t i = 0; i < numSelected; ++i) {
        seqs.push_back(b.sSeq.at(static_cast<std::size_t>(chosen.at(static_cast<std::size_t>(i)))));
        names.push_back(b.sSeqName.at(static_cast<std::size_t>(chosen.at(static_cast<std::size_t>(i)))));
    }
    std::string report;
    run.step([&] {
        std::vector<std::string> work = seqs;
        if (deleteAmbiguousColumns) {
            std::int16_t frame = b.iReadingFrame;
            std::int32_t length = b.lSeqLen;
            sequence::TrimToCleanCodons(work, frame, numSelected, length);
        } else {
            sequence::TrimSeqsToOwnFrame(work, numSelected, host().progress());
        }
        std::array<char, 64> letters = sequence::tGenCode().AAByCodon;
        report.clear();
        analysis::codonusage::NucFreqByCodonSite(work, names, numSelected, letters, report, detailed);
    });
    run.showReport(report);
    run.saveReport(report);
}

void AnaDiCodFreq_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!Require(b.lNumSeq > 0,
                 "There is no sequence in KORVI's buffer. Open a sequence file by click 'File|Open standard "
                 "sequence file'") ||
        !CheckCodonNotAminoAcid(b))
        return;
    bool bMatOut = false, bStatOut = true;
    if (!analysis::codonusage::frmDiCodonFreq::AnaDiCodFreq(bMatOut, bStatOut, run.parent())) return;
    std::string report;
    run.step([&] { analysis::codonusage::DiCodonFreq(b.sSeq, b.lNumSeq, bMatOut, bStatOut, report, host().progress()); });
    run.showReport(report);
}

void AnaSiteSpecificCF_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckCodonNotAminoAcid(b)) return;
    std::string report;
    if (!analysis::codonusage::frmCodonSite::CodSiteSpecific(report, run.parent())) return;
    run.showReport(seqio::DataSummaryText(b) + report);
}

void CodGCStop_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    const std::optional<std::string> answer = AskText("Enter the minimum sequence length: ", "Info", "1");
    if (!answer) return;
    const std::optional<long> minLen = MinimumLength(*answer);
    if (!minLen) return;
    std::string report;
    run.step([&] { analysis::codonusage::GCByStopCodon(b, report, *minLen, host().progress()); });
    run.showReport(report);
}

void RegisterCodonSiteCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaAAEntropy", AnaAAEntropy_Click},
                                {"AnaCodUsageNucBysite", AnaCodUsageNucBysite_Click},
                                {"AnaDiCodFreq", AnaDiCodFreq_Click},
                                {"AnaSiteSpecificCF", AnaSiteSpecificCF_Click},
                                {"CodGCStop", CodGCStop_Click}});
}

}  // namespace korvi::app
