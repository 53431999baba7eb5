#include "app/commands/analysis/CodonUsageCommands.h"

#include <cmath>
#include <string>
#include <vector>

#include "analysis/codonusage/CodSeqUtil.h"
#include "analysis/codonusage/mGPR.h"
#include "analysis/codonusage/ui/frmCodFreq.h"
#include "analysis/codonusage/ui/frmITE.h"
#include "analysis/codonusage/ui/frmNc.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "sequence/AASeqUtil.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "stats/MathStat.h"

namespace korvi::app {

using analysis::codonusage::frmCodFreq;

namespace {

// The chosen sequences at least (or, with `longer`, more than) minLength
// long, in the order chosen, with their names.
struct WorkingSet {
    std::vector<std::string> seqs, names;
    long n() const { return static_cast<long>(seqs.size()); }
};

WorkingSet ChosenSequences(const std::vector<std::int32_t>& chosen, std::int32_t minLength, bool longer) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    WorkingSet set;
    for (std::int32_t i : chosen) {
        const auto k = static_cast<std::size_t>(i);
        const auto length = static_cast<long>(b.sSeq[k].size());
        if (longer ? length > minLength : length >= minLength) {
            set.seqs.push_back(b.sSeq[k]);
            set.names.push_back(b.sSeqName[k]);
        }
    }
    return set;
}

bool RefuseEmpty(const WorkingSet& set) {
    return set.n() > 0 || Decline("No sequence passes the minimum length.");
}

}  // namespace

void OfferIndexHistogram(const std::vector<double>& values, const std::string& label) {
    std::vector<double> defined;
    for (double v : values)
        if (!std::isnan(v)) defined.push_back(v);
    const auto n = static_cast<int>(defined.size());
    if (n <= 20) return;
    if (host().message("Do you wish to have a histogram of the " + label + " values?", MsgButtons::YesNo,
                       MsgIcon::None, "Info") != MsgResult::Yes)
        return;
    int bins = static_cast<int>(std::nearbyint(n / 4.0));  // halves to the even neighbour
    std::vector<int> counts;
    ChartShowRequest chart;
    stats::Histogram(defined, n, bins, counts, chart.x);
    chart.series.emplace_back(counts.begin(), counts.end());
    chart.graphType = 9;
    chart.xName = label;
    chart.yName = "Freqquency";
    host().showChart(chart);
}

void AnaCodUsageRSCU_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    // Amino acids are refused even under a genetic code (translated codons):
    // their letters hold no codon to count.
    if (!CheckHasSequences(b) || !CheckCodonNotAminoAcid(b) || !CheckGeneticCodeSet(b)) return;
    std::vector<std::int32_t> chosen;
    std::int32_t numSelected = 0, minLen = 0;
    bool detailed = false;
    if (!frmCodFreq::GetRSCUParam(chosen, numSelected, detailed, minLen, run.parent())) return;
    const WorkingSet set = ChosenSequences(chosen, minLen, true);
    if (!RefuseEmpty(set)) return;
    std::string report;
    run.step([&] {
        analysis::codonusage::ReportRSCU(set.seqs, set.names, set.n(), sequence::tGenCode().AAByCodon, detailed,
                                         report);
    });
    run.showReport(report);
    run.saveReport(report);
}

void AnaCodUsageCAI_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckCodonNotAminoAcid(b) || !CheckCodonNotNonProtein(b)) return;
    std::vector<std::int32_t> chosen;
    std::int32_t numSelected = 0, minLen = 0;
    analysis::codonusage::CodonValues w{}, w2{};
    bool detailed = false, cancel = false, exclude1st = false, withW2 = false;
    std::string species;
    if (!frmCodFreq::GetCAIParam(chosen, numSelected, w, minLen, detailed, species, cancel, exclude1st, withW2, w2,
                                 run.parent()))
        return;
    WorkingSet set = ChosenSequences(chosen, minLen, false);
    if (set.n() == 0) {
        Decline("You have chosen " + std::to_string(numSelected) +
                " sequences to computate CAI, but all are shorter than the specified minimum length of " +
                std::to_string(minLen) + ".");
        return;
    }
    if (exclude1st)
        for (std::string& s : set.seqs) s.erase(0, 3);
    std::string report;
    std::vector<double> CAI;
    run.step([&] {
        report.clear();
        if (withW2)
            analysis::codonusage::ReportCAIBySeq(set.seqs, set.names, set.n(), w, w2, detailed, report, CAI,
                                                 host().progress());
        else
            analysis::codonusage::ReportCAI(set.seqs, set.names, set.n(), w, detailed, report, CAI,
                                            host().progress());
    });
    std::string text = "Output of codon adaptation index (CAI) from KORVI" + kCrLf +
                       "(Sharp, P. M. and W.-H. Li. 1987. The codon adaptation index - a measure of directional "
                       "synonymous codon usage bias, and its potential applications. Nucleic Acids Res. "
                       "15:1281-1295.)" +
                       kCrLf + kCrLf + "Reference species: " + species + kCrLf +
                       "Note: CAI is the conventional codon adaptation index, CAI2 is simply "
                       "Sum[CodonFreq(J)*w(J)]/Sum[CodonFreq(J)], which does not have the problem involving w(J) = 0." +
                       kCrLf + kCrLf;
    if (detailed)
        text += kCrLf + "Please note that w is obtained from a set of highly expressed genes," + kCrLf +
                "not from your input sequences.";
    text += report;
    run.showReport(text);
    OfferIndexHistogram(CAI, "CAI");
    run.offerToSave(text);
}

void AnaCodUsageCAAI_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckCodonNotAminoAcid(b) || !CheckCodonNotNonProtein(b)) return;
    std::vector<std::int32_t> chosen;
    std::int32_t numSelected = 0, minLen = 0;
    bool detailed = false, cancel = false;
    analysis::codonusage::CodonNames names{};
    analysis::codonusage::CodonLetters letters{};
    analysis::codonusage::CodonValues reference{};
    std::string species;
    if (!frmCodFreq::GetCAAIParam(chosen, numSelected, minLen, detailed, names, letters, reference, species, cancel,
                                  run.parent()))
        return;
    const WorkingSet set = ChosenSequences(chosen, minLen, false);
    if (!RefuseEmpty(set)) return;
    std::string report;
    std::vector<double> CAAI;
    run.step([&] {
        report.clear();
        analysis::codonusage::ReportCAAI(set.seqs, set.names, set.n(), names, letters, reference, detailed, report,
                                         CAAI, host().progress());
    });
    const std::string text = "Output of codon adaptation index (CAAI) from KORVI" + kCrLf + kCrLf +
                             "Reference species: " + species + kCrLf + kCrLf + report;
    run.showReport(text);
    OfferIndexHistogram(CAAI, "CAAI");
    run.offerToSave(text);
}

void AnaAAAI_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckAminoAcid(b)) return;
    std::vector<std::int32_t> chosen;
    std::int32_t numSelected = 0, minLen = 0;
    bool detailed = false, cancel = false;
    std::array<double, 20> reference{};
    std::string species;
    if (!frmCodFreq::GetAAAIParam(chosen, numSelected, minLen, detailed, reference, species, cancel, run.parent()))
        return;
    const WorkingSet set = ChosenSequences(chosen, minLen, false);
    if (!RefuseEmpty(set)) return;
    std::string report;
    std::vector<double> AAAI;
    run.step([&] {
        report.clear();
        sequence::ComputeAAAI(set.seqs, set.names, static_cast<std::int32_t>(set.n()), reference, detailed, report,
                              AAAI, host().progress());
    });
    const std::string text = "Output of amino acid adaptation index (AAAI) from KORVI" + kCrLf + kCrLf +
                             "Reference species: " + species + kCrLf + kCrLf + report;
    run.showReport(text);
    OfferIndexHistogram(AAAI, "AAAI");
    run.offerToSave(text);
}

void AnaCodNc_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    // As for RSCU: amino-acid letters hold no codon whose usage could be counted.
    if (!CheckHasSequences(b) || !CheckCodonNotAminoAcid(b) || !CheckGeneticCodeSet(b)) return;
    bool bWeighted = true, bDetailed = false, bNcX = true, bExclude1stCodon = true;
    double PseudoCount = 1;
    if (!analysis::codonusage::frmNc::GetNcParam(b.lNumSeq, bWeighted, bDetailed, bNcX, PseudoCount,
                                                 bExclude1stCodon, run.parent()))
        return;
    // The analysis works on copies: the buffer keeps its first codons.
    std::vector<std::string> seqs(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
    const std::vector<std::string> names(b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq);
    if (bExclude1stCodon)
        for (std::string& s : seqs) s.erase(0, 3);
    std::string report;
    run.step([&] {
        report.clear();
        analysis::codonusage::ComputeNc(seqs, names, b.lNumSeq, bDetailed, PseudoCount, bWeighted, bNcX, report,
                                        host().progress());
    });
    run.showReport(report);
}

void AnaCodonUsageITE_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckGeneticCodeSet(b)) return;
    // The index works on copies: the buffer keeps its sequences and first codons.
    std::vector<std::string> seqs(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
    std::vector<std::string> names(b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq);
    std::vector<double> ITE;
    std::string report;
    long kept = 0;
    if (!analysis::codonusage::frmITE::DoITE(seqs, names, b.lNumSeq, ITE, report, kept, run.parent())) return;
    run.showReport(report);
    OfferIndexHistogram(ITE, "ITE");
    run.offerToSave(report);
}

void RegisterCodonUsageCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaCodUsageRSCU", AnaCodUsageRSCU_Click},
                                {"AnaCodUsageCAI", AnaCodUsageCAI_Click},
                                {"AnaCodUsageCAAI", AnaCodUsageCAAI_Click},
                                {"AnaAAAI", AnaAAAI_Click},
                                {"AnaCodNc", AnaCodNc_Click},
                                {"AnaCodonUsageITE", AnaCodonUsageITE_Click}});
}

}  // namespace korvi::app
