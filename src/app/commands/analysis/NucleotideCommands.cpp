#include "app/commands/analysis/NucleotideCommands.h"

#include "analysis/motifs/cpg/ui/frmCpG.h"
#include "analysis/substpattern/ui/frmSeqSelection.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "numeric/Matrix.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SiteFreq.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/reports/NucDiffSimple.h"
#include "sequence/composition/ui/frmNucDiff.h"
#include "sequence/composition/ui/frmNucFreq.h"

namespace korvi::app {

namespace {

const char kAminoAcidsLoaded[] =
    "This function is for nucleotide sequences, but you have amino acid sequences in KORVI's buffer.";

// More sequences than this are compared all against all, pooled output only.
constexpr std::int32_t kLargeDataSet = 291;

// The nucleotide-difference window on working copies of the buffer.
void RunNucDiff(AnalysisRun& run, bool bTwoSets, bool bLarge) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    const std::vector<std::string> seqs = b.sSeq, names = b.sSeqName;
    std::string report;
    if (sequence::frmNucDiff::NucDiff(seqs, names, b.lNumSeq, b.lSeqLen, b.bIsRNA, bTwoSets, report, bLarge,
                                      seqio::sSeqFile(), run.parent()))
        run.showReport(report);
}

void DrawSiteFrequencies(const numeric::Matrix& freq, std::int32_t sites) {
    ChartShowRequest chart;
    chart.graphType = 8;  // the 2-D area graph
    chart.xName = "Site";
    chart.yName = "Nuc. Freq.";
    chart.seriesNames = {"A", "C", "G", "T"};
    chart.series.assign(4, std::vector<double>(static_cast<std::size_t>(sites)));
    for (std::int32_t j = 0; j < sites; ++j) {
        chart.x.push_back(j + 1);
        for (std::size_t k = 0; k < 4; ++k) chart.series[k][static_cast<std::size_t>(j)] = freq(j, k);
    }
    host().showChart(chart);
}

}  // namespace

void AnaNucFreq_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    if (b.sSeqType == "AA") {
        Decline(kAminoAcidsLoaded);
        run.showSeqBuffer();
        return;
    }
    std::string report;
    if (sequence::frmNucFreq::DoNucDinucFreq(report, seqio::sSeqFile(), oIni().DefaultSaveDir(), run.parent()))
        run.showReport(report);
}

void AnaSiteSpecNucFreq_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    numeric::Matrix freq;
    std::string report;
    if (!b.bAligned) {
        if (!Agrees("This function is for site-specific nucleotide frequencies from the 3' end. Proceed?")) return;
        run.step([&] { sequence::SiteNucFreqFrom3End(b.sSeq, b.lNumSeq, freq, report, host().progress()); });
        run.showReport(report);
        return;
    }
    run.step([&] { sequence::SiteNucFreqFrom5End(b.sSeq, b.lNumSeq, b.lSeqLen, freq, report, host().progress()); });
    run.showReport(report);
    if (Agrees("Graphic output?")) DrawSiteFrequencies(freq, b.lSeqLen);
}

void AnaNucDiffSimple_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!Require(b.bAligned, "The sequences are not aligned. Operation aborted.") || !CheckHasSequences(b)) return;
    // Residues counted as bases would give a table of plausible but meaningless distances.
    if (!Require(b.sSeqType != "AA", kAminoAcidsLoaded)) return;
    std::string report;
    run.step([&] {
        report = sequence::NucDiffSimpleReport(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, seqio::sSeqFile());
    });
    run.showReport(report);
}

void AnaNucDiffDetailed_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckAligned(b) || !CheckHasSequences(b) || !CheckHasPairs(b)) return;
    RunNucDiff(run, false, b.lNumSeq > kLargeDataSet && !AncestralInputLoaded());
}

void AnaTwoSets_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckAligned(b) ||
        !Require(!AncestralInputLoaded(), "The input file format is RST or MP, which contains ancestral sequences not "
                                      "applicable for this operation.") ||
        !Require(b.lNumSeq >= 2, "For comparison between two set of sequences, you need at least two sequences."))
        return;
    RunNucDiff(run, true, false);
}

void AnaDiNucSub_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) ||
        !Require(b.bAligned, "This function is for aligned sequences only. Operation aborted.") || !CheckHasPairs(b))
        return;
    analysis::substpattern::SeqIndChoice choice;
    if (!analysis::substpattern::frmSeqSelection::GetSeqInd(b.sSeqName, b.lNumSeq, true, choice, run.parent())) return;
    std::vector<std::array<std::int32_t, 2>> pairs;
    for (const auto& p : choice.pairs) pairs.push_back({p.first, p.second});
    std::string report;
    run.step([&] { report = sequence::DinucSubstitutionReport(b.sSeq, b.lSeqLen, pairs, choice.SeqInvolved); });
    run.showReport(report);
}

void AnaCpG_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    std::string report;
    if (!motifs::frmCpG::CpGAnalysis(b.sSeq, b.sSeqName, b.lNumSeq, b.sSeqType, report, run.parent())) return;
    run.showReport(report);
}

void RegisterNucleotideCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaNucFreq", AnaNucFreq_Click},
                                {"AnaSiteSpecNucFreq", AnaSiteSpecNucFreq_Click},
                                {"AnaNucDiffSimple", AnaNucDiffSimple_Click},
                                {"AnaNucDiffDetailed", AnaNucDiffDetailed_Click},
                                {"AnaTwoSets", AnaTwoSets_Click},
                                {"AnaDiNucSub", AnaDiNucSub_Click},
                                {"AnaCpG", AnaCpG_Click}});
}

}  // namespace korvi::app
