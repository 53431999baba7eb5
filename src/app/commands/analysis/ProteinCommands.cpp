/*
 * Handles the commands on protein data and the one that finds tRNA anticodons. A typical handler
 * checks the shared sequence buffer, asks for options, computes inside run.step and shows a text
 * report; cancelling a dialog ends the command. Amino-acid frequencies and mass fingerprinting are
 * left to windows of their own, and the structure command reads files picked by the user instead
 * of the buffer. The helpers in the unnamed namespace lay out the count tables, the date in report
 * headings and the histogram offered after isoelectric points.
 */
#include "app/commands/analysis/ProteinCommands.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "analysis/structure/tRNAAnticodon.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "analysis/genomics/ui/frmPMF.h"
#include "analysis/structure/RNAMFEOptions.h"
#include "analysis/structure/mPDB.h"
#include "foundation/FileUtil.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "numeric/Matrix.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "sequence/ProteinIE.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SiteFreq.h"
#include "sequence/composition/reports/ProteinCostReport.h"
#include "sequence/composition/ui/frmAAFreq.h"
#include "sequence/GenCode.h"
#include "sequence/composition/ui/frmSiteSpecFreq.h"
#include "stats/MathStat.h"

namespace korvi::app {

namespace {

// The order has to match the class index of the count rows, since columns are paired with counts
// by position alone. A row has 22 classes but there are 21 labels, so the tables leave out the
// last class.
const std::vector<std::string> kResidueColumns{"Ala", "Arg", "Asn", "Asp", "Cys", "Gln", "Glu", "Gly", "His", "Ile", "Leu",
                                               "Lys", "Met", "Phe", "Pro", "Ser", "Thr", "Trp", "Tyr", "Val", "end"};

// Today as "dd-mmm-yyyy", month names in English whatever the locale.
std::string Today() {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own struct, unlike localtime, whose shared static result another thread
    // could overwrite.
    localtime_r(&now, &local);
    // Room for two digits and the terminating zero.
    char day[3];
    std::snprintf(day, sizeof day, "%02d", local.tm_mday);
    // tm_mon counts from 0 and tm_year from 1900, so day 5, month 0 and year 100 give
    // "05-Jan-2000".
    return std::string(day) + "-" + months[local.tm_mon] + "-" + std::to_string(local.tm_year + 1900);
}

// Labels start at 1, so 3 gives "1", "2", "3"; a count of zero gives an empty list.
std::vector<std::string> Numbered(std::int32_t count) {
    std::vector<std::string> labels;
    for (std::int32_t k = 1; k <= count; ++k) labels.push_back(std::to_string(k));
    return labels;
}

// The first 21 classes (the amino acids and the stop) of the count rows.
std::string CountTable(const sequence::AAClassCounts& counts, int decimals) {
    const auto rows = static_cast<long>(counts.size());
    numeric::Matrix values(counts.size(), kResidueColumns.size());
    // The integer counts are copied into a Matrix because the table formatter takes one. The
    // column limit is the number of labels, not the length of the row.
    for (std::size_t r = 0; r < counts.size(); ++r)
        for (std::size_t c = 0; c < kResidueColumns.size(); ++c) values(r, c) = counts[r][c];
    return FormatCountTable(Numbered(static_cast<std::int32_t>(rows)), kResidueColumns, rows,
                            static_cast<long>(kResidueColumns.size()), values, {}, decimals);
}

std::string PlainCountTable(const std::array<std::int32_t, 22>& counts) {
    std::string out = "AA       Frequency" + kCrLf;
    // Prints one row of counts downwards, one class per line, each number 15 wide and without
    // decimals.
    for (std::size_t c = 0; c < kResidueColumns.size(); ++c)
        out += kResidueColumns[c] + FormatNumFixed(counts[c], 15, 0) + kCrLf;
    return out;
}

std::string SiteSpecAAFreqReport(const sequence::SiteSpecFreqParam& p) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    // Without bAbs each sequence is divided into lNumSeg segments and the table has one row per
    // segment, printed with three decimals. With it, sites are counted from each end separately,
    // which gives two tables of whole numbers.
    if (!p.bAbs) {
        sequence::AAClassCounts counts;
        sequence::SiteSpecAAFreqBySegment(b, p.lNumSeg, p.lMinLen, p.lMaxLen, p.bFrom5, host().progress(), counts);
        return "Amino acid frequencies over " + std::to_string(p.lNumSeg) + " segments from the 5'-terminal." +
               kCrLf + CountTable(counts, 3);
    }
    sequence::AAClassCounts counts5, counts3;
    // The local copy is what the counting function receives and what is tested afterwards, so if
    // that function changes the flag, the layout follows the changed value.
    bool pooled = p.bPooled;
    sequence::SiteSpecAAFreqAbs(b, p.lNumSite5, p.lNumSite3, p.lMinLen, p.lMaxLen, counts5, counts3, pooled,
                                host().progress());
    const std::string from5 = "Amino acid frequencies counted from the 5'-terminal." + kCrLf;
    const std::string from3 = "Amino acid frequencies counted from the 3'-terminal." + kCrLf;
    // Here only row 0 of each side is printed, as a plain list. Both tables need at least that
    // row, because at() throws on an empty one.
    if (pooled || p.lNumSite3 == 0)
        return from5 + PlainCountTable(counts5.at(0)) + kCrLf + kCrLf + from3 + PlainCountTable(counts3.at(0)) +
               kCrLf + kCrLf;
    return from5 + CountTable(counts5, 0) + kCrLf + kCrLf + from3 + kCrLf + CountTable(counts3, 0);
}

void OfferIEHistogram(const std::vector<double>& ie, std::int32_t computed) {
    if (host().message("Do you wish to have a histogram of the IE values?", MsgButtons::YesNo, MsgIcon::None,
                       "Info") != MsgResult::Yes)
        return;
    // A quarter of the proteins computed, rounded, and one bin at least.
    int bins = std::max(1, static_cast<int>(std::nearbyint(computed / 4.0)));
    std::vector<int> counts;
    ChartShowRequest chart;
    stats::Histogram(ie, computed, bins, counts, chart.x);
    // The bin counts become the only series, plotted against the bin positions that Histogram
    // wrote into chart.x.
    chart.series.emplace_back(counts.begin(), counts.end());
    chart.graphType = 9;  // two-dimensional scatter
    chart.xName = "Isoelectric Point";
    chart.yName = "Freqquency";
    host().showChart(chart);
}

}  // namespace

void AnaAAFreq_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    if (b.sSeqType != "AA") {
        Decline("You have requested output of amino acid frequencies, but the seqences in the buffer do not seem to "
                "be amino acid sequences. Please check. If you wish to work on amino acid sequences, please click "
                "'Sequences|Work on amino acid sequences'",
                MsgIcon::None);
        // Brings up the buffer after the message, so that the user can see what kind of data is
        // loaded.
        run.showSeqBuffer();
        return;
    }
    std::string report;
    if (sequence::frmAAFreq::DoAAFreq(report, "AA and di-AA frequencies", seqio::sSeqFile(), run.parent()))
        run.showReport(report);
}

void AnaSiteSpecAAFreq_Click(AnalysisRun& run) {
    if (!CheckHasSequences(sequence::tSeq())) return;
    sequence::SiteSpecFreqParam p;
    // A cancel leaves the display as it was.
    if (!sequence::frmSiteSpecFreq::GetSiteSpecFreqParam(p.lMinLen, p.lMaxLen, p.bAbs, p.bPooled, p.lNumSite5,
                                                         p.lNumSite3, p.bFrom5, p.lNumSeg, run.parent()))
        return;
    std::string report;
    run.step([&] { report = SiteSpecAAFreqReport(p); });
    run.showReport(report);
}

// Takes one of two paths. A single chosen sequence gets its own report at once, while several are
// first screened by a minimum length and then reported together, with a histogram offered for
// larger sets.
void AnaProtIE_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !Require(!b.bIsRNA, "This function is for amino acid sequences only.")) return;
    std::vector<std::int32_t> chosen;
    std::int32_t count = 0;
    // Confirming the dialog with nothing selected is treated like a cancel.
    if (!sequence::frmAAFreq::GetSeqInd(chosen, count, "Computing protein isoelectric point", run.parent()) ||
        count == 0)
        return;
    std::vector<std::string> seqs, names;
    for (std::int32_t k = 0; k < count; ++k) {
        // The chosen values are zero-based positions in the buffer. Sequences and names are copied
        // in the same pass, so entry k of both belongs to the same record, and at() throws on a
        // position outside the buffer.
        const auto i = static_cast<std::size_t>(chosen[static_cast<std::size_t>(k)]);
        seqs.push_back(b.sSeq.at(i));
        names.push_back(b.sSeqName.at(i));
    }
    std::string report;
    if (count == 1) {
        run.step([&] { sequence::ProteinIEReport(seqs[0], report); });
        run.showReport("Output from sequence " + names[0] + " on " + Today() + kCrLf + kCrLf + report);
        return;
    }
    const std::optional<double> typed = AskNumber(
        "You may exclude very short sequences. Please specify the minimum sequence length:", "Info", "10");
    if (!typed) return;
    // The answer is rounded to a whole number, and a result of 0 falls back to 10: both 0 and 0.4
    // end up as 10, so 0 cannot be used to switch the length filter off.
    std::int32_t minLength = static_cast<std::int32_t>(std::nearbyint(*typed));
    if (minLength == 0) minLength = 10;
    std::vector<double> ie;
    std::int32_t computed = 0;
    run.step([&] {
        // Reset inside the step so that each run of its body starts counting from zero.
        computed = 0;
        sequence::ProteinIEAll(seqs, names, count, ie, report, minLength, computed, host().progress());
    });
    run.showReport("Output from file " + seqio::sSeqFile() + " on " + Today() + kCrLf + kCrLf + report);
    // The offer depends on how many sequences were chosen, but the bins on how many were computed:
    // 21 chosen with 8 long enough still brings the question, and then 2 bins.
    if (count >= 21 && computed > 0) OfferIEHistogram(ie, computed);
}

void AnaProtEnergeticCost_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    // Nucleotides read as amino acids would give a plausible but meaningless cost.
    if (!CheckHasSequences(b) || !CheckAminoAcid(b)) return;
    // The fields are filled by position, so this list must follow the order of the struct's
    // members. The bacterial flag is set separately from the user's answer, and anything but Yes
    // counts as not bacterial.
    sequence::ProteinCostInput in{b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, b.bAligned, true, seqio::sSeqFile()};
    in.bacterial = host().message("Is your amino acid sequences from bacterial species?", MsgButtons::YesNo) ==
                   MsgResult::Yes;
    std::string report;
    run.step([&] { report = sequence::ProteinCostReport(in, host().progress()); });
    run.showReport(report);
}

void AnaAnticodontRNA_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    // Nothing in the buffer marks sequences as tRNA, so the command relies on the user's word
    // here.
    if (host().message("Are you sure that the sequences in KORVI's buffer are tRNA sequences?", MsgButtons::YesNo,
                       MsgIcon::None) != MsgResult::Yes)
        return;
    const auto FoldT = AskNumber("Organism temperature, e.g., 37 for human", "Input", "37");
    if (!FoldT) return;
    // Outside the range of the folding energies every tRNA would fold to
    // nothing and the report would list the names with empty columns.
    if (const std::string fault = analysis::structure::FoldTemperatureFault(*FoldT); !fault.empty())
        Refuse(errnum::InvalidCall, "AnaAnticodontRNA_Click", fault);
    std::int16_t type = 2, codeID = 1;
    if (!seqio::frmGetSeqType::GetSeqTypeParam(type, codeID, true, run.parent())) return;
    // The code chosen for the tRNAs reads their anticodons only; the code of
    // the data in the buffer stays as it was.
    sequence::GenCodeTable table;
    // Fills the local table for the chosen code, from which the next line takes only the codon
    // translations, the table number and the name.
    sequence::ChangeGenCodeForTRNA(codeID, table);
    const analysis::structure::tRNAGenCode code{table.AAByCodon, table.lTransTableID, table.sGenCodeName};
    std::string report;
    run.step([&] {
        analysis::structure::FindtRNAAnticodon({0, 0, 1}, b.sSeqName, b.sSeq, b.lNumSeq, report, &host().progress(),
                                               *FoldT, code);
    });
    run.showReport(report);
}

// Works on files alone, so it does not check the sequence buffer and runs even when no sequences
// are loaded.
void ProteinPDB_Click(AnalysisRun& run) {
    std::vector<std::string> files;
    std::string folder;
    // The dialog gives full paths: the files are read wherever they are,
    // without changing the process's current folder.
    if (!FileDialogPickMulti("Open mulitple file", "ent", oIni().DefaultOpenDir(), files, folder)) return;
    std::string report;
    run.step([&] { report = analysis::structure::ReadPDBSecondaryStructure(files, host().progress()); });
    run.showReport(report);
}

void AnaPMF_Click(AnalysisRun& run) {
    if (sequence::tSeq().sSeqType != "AA") {
        Decline("This function is for peptide mass fingerprinting. You need amino acid sequences.",
                MsgIcon::Information);
        return;
    }
    // The window delivers its reports through this callback instead of returning text. The
    // callback holds run by reference, so it may be called only as long as run exists.
    analysis::genomics::frmPMF::ShowPMF([&run](const std::string& report) { run.showReport(report); }, run.parent());
}

void RegisterProteinCommands(CommandTable& table) {
    // Each string is the name under which its handler is entered in the command table, so a
    // renamed command has to be changed here as well.
    AddAnalysisCommands(table, {{"AnaAAFreq", AnaAAFreq_Click},
                                {"AnaAnticodontRNA", AnaAnticodontRNA_Click},
                                {"AnaSiteSpecAAFreq", AnaSiteSpecAAFreq_Click},
                                {"AnaProtIE", AnaProtIE_Click},
                                {"AnaProtEnergeticCost", AnaProtEnergeticCost_Click},
                                {"ProteinPDB", ProteinPDB_Click},
                                {"AnaPMF", AnaPMF_Click}});
}

}  // namespace korvi::app
