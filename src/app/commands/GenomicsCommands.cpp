/*
 * Analyses genomes and genes taken from the sequence buffer or from a GenBank file, and shows the
 * reports in the main display, with charts when asked. The skew command checks the buffer, asks
 * for options and then takes one of two roads, windows of CDSs or windows along one sequence; both
 * fill a SkewRun and meet again in ShowSkews. The Z-curve makes the same buffer check. The
 * file-based commands choose a path first and show a report only once the reading is done. The 2-D
 * gel runs in the analysis frame and reports through AnalysisRun, not through GuardCommand.
 */
#include "app/commands/GenomicsCommands.h"

#include <cmath>

#include "analysis/genomics/GeneLocation.h"
#include "analysis/genomics/GenomeSkew.h"
#include "analysis/genomics/PMF.h"
#include "analysis/genomics/TwoDGel.h"
#include "analysis/genomics/ZCurve.h"
#include "analysis/genomics/ui/frm2DGel.h"
#include "analysis/genomics/ui/frmGCSkew.h"
#include "app/LargeTextView.h"
#include "app/commands/CommandTable.h"
#include "app/commands/SeqFileCommands.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/databases/GBGeneTable.h"
#include "sequence/SeqBuffer.h"
#include "sequence/ui/frmAnalyze5UTR.h"

namespace korvi::app {

namespace {

const char kSkewCitation[] =
    "Skews as defined in: Lobry JR (1996) Asymmetric substitution patterns in the two DNA strands of bacteria. "
    "Mol Biol Evol 13:660-665.";

// The skews and the Z-curve read nucleotides: the buffer must hold some.
bool HasNucleotideSequences() {
    // The count is tested before the type, so an empty buffer is reported as empty whatever type
    // it still carries.
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (b.lNumSeq < 1) {
        host().message("There is no sequence in KORVI's buffer.");
        return false;
    }
    // Only the type "AA" is turned away; every other type name passes as nucleotides.
    if (b.sSeqType == "AA") {
        host().message("The sequences in KORVI are amino acid sequences; this analysis needs nucleotide sequences.");
        return false;
    }
    return true;
}

// Draws one skew as a chart of its own. Position i in lWinPos is the x value of skew[i], so the
// two must run in step.
void ShowSkewChart(const std::vector<std::int32_t>& lWinPos, const std::vector<double>& skew, bool bMidWinForX,
                   const std::string& name) {
    ChartShowRequest chart;
    chart.title = name;
    chart.graphType = 6;
    chart.xName = bMidWinForX ? "Window mid-point" : "Window start";
    chart.yName = name;
    chart.x.assign(lWinPos.begin(), lWinPos.end());
    chart.series = {skew};
    chart.xAllowNegative = false;
    // A skew is negative whenever its second base prevails: 30 G and 50 C give (30-50)/(30+50) =
    // -0.25. Positions along the sequence are not, hence the different setting for x.
    chart.yAllowNegative = true;
    host().showChart(chart);
}

}  // namespace

namespace {

// What a skew routine hands back.
struct SkewRun {
    // Both skews share the positions in lWinPos. After a relabelled run dblGCSkew holds
    // (T-C)/(T+C) and dblATSkew holds (G-A)/(G+A), although the names stay the same.
    std::vector<double> dblGCSkew, dblATSkew;
    std::vector<std::int32_t> lWinPos;
    std::int32_t lNumWin = 0;
    std::string sOut;
};

// The report (the header, the routine's table with the labels of the chosen
// pair, the citation) and, when asked, the two charts.
void ShowSkews(frmStart& window, const analysis::genomics::GCSkewOptions& opt, const std::string& header,
               SkewRun& run) {
    const bool tc = opt.GC0TC1 == 1;
    // The routines know only the G-C and A-T pairs. For the other pairs the letters were exchanged
    // before the run, so the numbers are already right and only the report's labels need changing,
    // which is done in place in run.sOut.
    if (tc) analysis::genomics::RelabelSkewReport(run.sOut, opt.WinSize012);
    // A genome's report runs to tens of megabytes: put together without copies.
    const std::string tail = kCrLf + kCrLf + kSkewCitation + kCrLf;
    std::string text;
    text.reserve(header.size() + run.sOut.size() + tail.size());
    text.append(header).append(run.sOut).append(tail);
    ShowReportText(*window.RichTextBox1(), std::move(text));
    // The report is already on display here; without the chart option the command is complete.
    if (!opt.bGraphicOut) return;
    ShowSkewChart(run.lWinPos, run.dblGCSkew, opt.bMidWinForX, tc ? "(T-C)/(T+C)" : "(G-C)/(G+C)");
    ShowSkewChart(run.lWinPos, run.dblATSkew, opt.bMidWinForX, tc ? "(G-A)/(G+A)" : "(A-T)/(A+T)");
}

// Skews along the genome from all the CDSs of the buffer at one codon position.
void CDSSkews(frmStart& window, const analysis::genomics::GCSkewOptions& opt) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    // Zero stands for a fixed window; with other values the size is searched for, so the typed
    // size is not checked against the buffer.
    const bool optimised = opt.WinSize012 != 0;
    // The window is counted in CDSs here, not in bases: 60 is refused for a buffer of 50 CDSs,
    // while 50 is accepted.
    if (!optimised && opt.lWinSize > b.lNumSeq) {
        host().message("The window holds more CDSs than the buffer (" + std::to_string(b.lNumSeq) + ").");
        return;
    }
    // The relabelling below rewrites letters, so it works on copies and the buffer keeps its
    // sequences. The range stops at lNumSeq, the count the buffer goes by, which must not exceed
    // the length of sSeq.
    std::vector<std::string> seqs(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
    if (opt.GC0TC1 == 1)
        for (std::size_t i = 0; i < seqs.size(); ++i) analysis::genomics::RelabelCDSForTCAG(seqs[i], b.sSeqName[i]);
    SkewRun run;
    // A local copy goes to the routine, so the options stay as the user chose them.
    std::int32_t lWinSize = opt.lWinSize;
    analysis::genomics::GetBestCDSSkew(seqs, b.sSeqName, b.lNumSeq, lWinSize, opt.lStepSize, opt.WinSize012,
                                       opt.CP1234, run.dblGCSkew, run.dblATSkew, run.lWinPos, run.lNumWin, run.sOut,
                                       opt.bCircular, opt.bMidWinForX, host().progress());
    // The value 4 is not a codon position but stands for positions 1 and 2 together; a 3, for
    // example, gives "codon position 3".
    const std::string positions =
        opt.CP1234 == 4 ? std::string("codon positions 1 and 2") : "codon position " + std::to_string(opt.CP1234);
    const std::string header = "Nucleotide skews based on " + positions + " from sequences in file " +
                               seqio::sSeqFile() + kCrLf + "Nucleotide skew analysis with " +
                               (optimised ? "optimized" : "a fixed") + " window size (Lobry 1996)" + kCrLf + kCrLf;
    ShowSkews(window, opt, header, run);
}

// Skews along one sequence of the buffer.
void SequenceSkews(frmStart& window, const analysis::genomics::GCSkewOptions& opt) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    // A copy, because RelabelForTCAG changes letters in place and the buffer must keep the real
    // ones. lSeqInd is used directly as a zero-based index.
    std::string bytes = b.sSeq[opt.lSeqInd];
    if (bytes.empty()) {
        host().message("The sequence is empty.");
        return;
    }
    const bool optimised = opt.WinSize012 != 0;
    // The length matters only for a fixed window on a linear sequence: 500 bases with a window of
    // 1000 are refused, but pass when circular. The cast makes the comparison a signed 64-bit one.
    if (!optimised && !opt.bCircular && static_cast<std::int64_t>(bytes.size()) < opt.lWinSize) {
        host().message("The window is longer than the sequence.");
        return;
    }
    const bool tc = opt.GC0TC1 == 1;
    // Letters are exchanged so that the unchanged formulas give the other pairs: with T read as G
    // and C left alone, 30 T and 10 C yield (30-10)/(30+10) = 0.5 from the G-C formula.
    if (tc) analysis::genomics::RelabelForTCAG(bytes);
    // The size search measures deviations from the global skew, which needs the pair.
    const bool byAT = opt.WinSize012 == 2;
    // The search sees the letters after relabelling, whereas the message names the bases of the
    // user's own sequence. That is why the pair in the text depends on tc and the letters searched
    // for do not. With G and C to go by, "AAUU" is declined here, yet it is accepted with a fixed
    // window.
    if (optimised && bytes.find_first_of(byAT ? "AU" : "GC") == std::string::npos) {
        const char* pair = byAT ? (tc ? "G or A" : "A or T") : (tc ? "T or C" : "G or C");
        host().message(std::string("The sequence holds no ") + pair +
                       ": there is no skew to choose the window size by. Choose a fixed window size.");
        return;
    }
    SkewRun run;
    std::int32_t lWinSize = opt.lWinSize;
    // Either routine fills both skews; byAT only tells the size search which of them to go by.
    if (optimised)
        analysis::genomics::GetBestSkew(bytes, lWinSize, opt.lStepSize, run.dblGCSkew, run.dblATSkew, run.lWinPos,
                                        run.lNumWin, run.sOut, opt.bCircular, opt.bMidWinForX, host().progress(),
                                        byAT);
    else
        analysis::genomics::GetSkew(bytes, lWinSize, opt.lStepSize, run.dblGCSkew, run.dblATSkew, run.lWinPos,
                                    run.lNumWin, run.sOut, opt.bCircular, opt.bMidWinForX, host().progress());
    ShowSkews(window, opt, "Nucleotide skews for sequence: " + b.sSeqName[opt.lSeqInd] + kCrLf, run);
}

}  // namespace

void GenomeAc_Click(frmStart& window) {
    GuardCommand([&] {
        // The check comes before the options window, which is built from the buffer's lengths,
        // count and names.
        if (!HasNucleotideSequences()) return;
        const sequence::SeqBuffer& b = sequence::tSeq();
        const auto opt = analysis::genomics::frmGCSkew::GetGCSkewOpt(b.lSeqLen, b.lNumSeq, b.sSeqName, &window);
        if (!opt) return;
        // Choosing a codon position means the buffer's sequences are CDSs to be taken together;
        // otherwise lSeqInd picks one sequence.
        if (opt->bChooseCP)
            CDSSkews(window, *opt);
        else
            SequenceSkews(window, *opt);
    });
}

void GenomeZ_Click(frmStart& window) {
    GuardCommand([&] {
        if (!HasNucleotideSequences()) return;
        const sequence::SeqBuffer& b = sequence::tSeq();
        const auto opt = analysis::genomics::frmGCSkew::GetZCurveOpt(b.lSeqLen, b.lNumSeq, b.sSeqName, &window);
        if (!opt) return;
        const std::string& seq = b.sSeq[opt->lSeqInd];
        // The start position counts from 1 and applies only to a circular sequence. For 1000 bases
        // 1000 is accepted and 1001 refused; a linear sequence begins at 1 whatever lStart holds.
        if (opt->bCircular && opt->lStart > static_cast<std::int64_t>(seq.size())) {
            host().message("The start position lies beyond the end of the sequence (" + std::to_string(seq.size()) +
                           " bases).");
            return;
        }
        const auto curve = analysis::genomics::ZCurve(seq, opt->bCircular ? opt->lStart : 1);
        ShowReportText(*window.RichTextBox1(), "Z-Curve for sequence: " + b.sSeqName[opt->lSeqInd] + kCrLf);
        // The heading is shown even when no chart follows, as for an empty sequence.
        if (!opt->bGraphicOut || seq.empty()) return;
        // Row i, the values after i bases, stands at site i; the origin at 0.
        ChartShowRequest chart;
        chart.title = "Z-Curve";
        chart.graphType = 9;
        chart.xName = "Site";
        chart.yName = "Z-Curve";
        chart.series.assign(3, {});
        // Turns the curve's rows of three values into three series, one for each coordinate, all
        // drawn against the same sites.
        for (std::size_t i = 0; i < curve.size(); ++i) {
            chart.x.push_back(static_cast<double>(i));
            for (int c = 0; c < 3; ++c) chart.series[c].push_back(curve[i][c]);
        }
        chart.seriesNames = {"Xn", "Yn", "Zn"};
        chart.xAllowNegative = false;
        chart.yAllowNegative = true;
        host().showChart(chart);
    });
}

void GenomeGeneInfo_Click(frmStart& window) {
    GuardCommand([&] {
        const std::string path = FileDialogPick("Open GenBank file", "gb,gbk", 1, oIni().DefaultOpenDir(), "");
        if (path.empty()) return;
        // The content is tested, not the extension, and before any listing, so a wrong file leaves
        // the display as it was.
        if (!seqio::HoldsGenBankRecord(path)) {
            host().message("The file " + path + " is not a GenBank file: it holds no LOCUS line.", MsgButtons::OK,
                           MsgIcon::Information);
            return;
        }
        std::string report;
        seqio::ListGeneInfo(path, false, report, host().progress());
        // The listing was given the host's progress display, which is set back before the report
        // appears.
        host().progress().setValue(0);
        ShowReportText(*window.RichTextBox1(), report);
    });
}

void Genome5UTR_Click(frmStart& window) {
    GuardCommand([&] {
        // When the analysis returns no report, the display keeps its text.
        if (const auto report = sequence::Run5UTRAnalysis(&window)) ShowReportText(*window.RichTextBox1(), *report);
    });
}

void GenomeDist2Prev_Click(frmStart& window) {
    GuardCommand([&] {
        // The question is asked only when there are sequences to lose, and any answer but Yes ends
        // the command. After a Yes, cancelling the file dialog still ends it before the file is
        // read.
        if (sequence::tSeq().lNumSeq > 0 &&
            host().message("For conserving memory, sequences in KORVI's buffer will be cleared. Proceed?",
                           MsgButtons::YesNo) != MsgResult::Yes)
            return;
        const std::string path = FileDialogPick("Open Genome/Chromosome File in GenBank format", "gb,gbk", 1,
                                                oIni().DefaultOpenDir(), "");
        if (path.empty()) return;
        std::string report;
        analysis::genomics::GeneDistToPrev(path, report, host().progress());
        // An empty report ends the command before the shared file name, the menus or the display
        // change.
        if (report.empty()) return;
        // sSeqFile() is shared state: the report of the CDS skews, for one, names the file found
        // here.
        seqio::sSeqFile() = path;
        // The menus are set from the buffer as it stands after the run, so this must follow
        // GeneDistToPrev.
        seqio::EnableMenusBySeqType(*MainBufferWindow(window), sequence::tSeq());
        ShowReportText(*window.RichTextBox1(), report);
    });
}

void Graph2DGel_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    // Nucleotides alone are not enough here: "NonProtein" is refused as well as "AA", because
    // codon usage can be read only from coding sequences.
    if (b.sSeqType == "NonProtein" || b.sSeqType == "AA") {
        Decline("This function requires protein-coding nucleotide sequences because it uses codon usage bias for the "
                "size of the protein dot on the 2D gel.",
                MsgIcon::None);
        return;
    }
    // A cancel or an empty answer keeps every sequence; any other answer must
    // be one number.
    const std::string answer =
        host().inputBox({"Enter the minimum sequence length:", "Input", "90"}).value_or("");
    // A blank answer gives 0, which keeps every sequence. A fraction is rounded, in the default
    // mode with halves going to the even number: 89.5 and 90.5 both become 90.
    const double minLength =
        TrimWhiteSpace(answer).empty() ? 0 : std::nearbyint(RequireTypedNumber(answer, "minimum sequence length"));
    std::vector<std::string> genes, names;
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) {
        // A sequence of exactly the minimum length stays. Names are collected in the same pass, so
        // genes[i] and names[i] belong together.
        if (static_cast<double>(b.sSeq[i].size()) < minLength) continue;
        genes.push_back(b.sSeq[i]);
        names.push_back(b.sSeqName[i]);
    }
    if (genes.empty()) {
        Decline("No sequence in KORVI's buffer is at least " + PlainNumberText(minLength) +
                " letters long.");
        return;
    }
    // Declared outside the step because the plot and the report both read it afterwards.
    analysis::genomics::GelProteins proteins;
    run.step([&] { proteins = analysis::genomics::ComputeGelProteins(genes, names, host().progress()); });
    // The count passed is that of the genes kept, so the lists in proteins must hold an entry for
    // each of them.
    analysis::genomics::frm2DGel::Plot2DGel(proteins.pI, proteins.D, proteins.expression, proteins.names, proteins.M,
                                           static_cast<std::int32_t>(genes.size()), run.parent());
    run.showReport(analysis::genomics::TwoDGelReport(proteins));
}

void RegisterGenomicsCommands(CommandTable& table) {
    // The gel's handler takes an AnalysisRun, so it is registered through the analysis frame; the
    // others take the window and go into the table directly.
    AddAnalysisCommands(table, {{"Graph2DGel", Graph2DGel_Click}});
    table.add("GenomeAc", GenomeAc_Click);
    table.add("GenomeDist2Prev", GenomeDist2Prev_Click);
    table.add("GenomeGeneInfo", GenomeGeneInfo_Click);
    table.add("Genome5UTR", Genome5UTR_Click);
    table.add("GenomeZ", GenomeZ_Click);
}

}  // namespace korvi::app
