#include "app/commands/analysis/SaturationCommands.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <string>

#include "app/commands/SeqFileCommands.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "app/frmStart.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "phylo/saturation/SiteVar.h"
#include "phylo/saturation/mSSPlot.h"
#include "phylo/saturation/mSteel93Test.h"
#include "phylo/saturation/ui/frmPhyloInfo.h"
#include "phylo/saturation/ui/frmSSPlot.h"
#include "phylo/saturation/ui/frmSteel.h"
#include "phylo/saturation/ui/frmSubSatur.h"
#include "phylo/saturation/ui/frmVarSubSite.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/PostProcess.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

std::int32_t GapFreeSites(const sequence::SeqBuffer& b) {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < b.lSeqLen; ++i) {
        const bool gapped = std::any_of(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq, [i](const std::string& s) {
            return static_cast<std::size_t>(i) < s.size() && s[i] == '-';
        });
        if (!gapped) ++count;
    }
    return count;
}

}  // namespace

void AnaSubSatQel_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckAligned(b)) return;
    const bool bHasGap = std::any_of(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq,
                                     [](const std::string& s) { return s.find('-') != std::string::npos; });
    if (bHasGap && b.lSeqLen < 10) {
        // The message counts the sites that hold no gap, which it speaks of.
        const std::int32_t sites = GapFreeSites(b);
        Decline("There " + std::string(sites < 2 ? "is " : "are only ") + std::to_string(sites) + " gap-free site" +
                (sites < 2 ? "" : "s") + ". The function can't generate sensible output. Will quit now.");
        return;
    }
    std::string sOut;
    if (!phylo::frmSubSatur::DoSubSatur(b.sSeq, b.lNumSeq, b.lSeqLen, bHasGap, b.sSeqType == "AA", sOut,
                                        run.parent()))
        return;
    run.showReport(sOut);
}

void AnaSubSatSteel_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    if (!b.bAligned) {
        Decline("This function requires aligned sequences.");
        return;
    }
    if (b.lNumSeq < 4) {
        Decline("The test of phylogenetic signal needs at least four sequences.");
        return;
    }
    auto kind = b.sSeqType == "AA" ? phylo::SteelData::AminoAcid : phylo::SteelData::Nucleotide;
    bool bOutFreq = false, bOutModelTest = false, bOutQuartetTest = false, bOutRank = false;
    std::int32_t lNumResample = 0;
    if (!phylo::frmSteel::GetSteelParam(b.lNumSeq, kind, bOutFreq, lNumResample, bOutModelTest, bOutQuartetTest,
                                        bOutRank, run.parent())) {
        host().message("Operation canceled by user.", MsgButtons::OK, MsgIcon::None);
        return;
    }
    std::string sOut;
    run.step([&] {
        phylo::Steel93Test(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, kind, lNumResample, sOut, bOutFreq,
                           bOutModelTest, bOutQuartetTest, bOutRank, host().progress());
    });
    run.showReport(sOut);
}

void AnaPhyloInfo_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string sOut, sError;
    if (phylo::frmPhyloInfo::RunPhyloInfo(b.sSeqType == "AA" ? 1 : 0, outcome, b.sSeqName, b.sSeq, b.lNumSeq,
                                          b.lSeqLen, sOut, sError, run.parent())) {
        run.showReport(sOut);
        return;
    }
    if (outcome == tree::Done0Cancel1Error2::Cancel)
        run.showSeqBuffer();
    else
        run.showReport(sError);
}

void GraphSiteVar_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    if (!b.bAligned) {
        Decline("Sequences are not aligned. This function is used with aligned sequences.", MsgIcon::None);
        return;
    }
    const bool bIsAA = b.sSeqType == "AA";
    phylo::SiteVarOptions options;
    options.lMinNumResolved = b.lNumSeq;  // the spinner offers up to every sequence
    if (!phylo::frmVarSubSite::GetSiteVarParam(bIsAA, options.lMinNumResolved, options.lWinSize,
                                               options.FullyResolved1Gapless2MinResolved3, run.parent()))
        return;
    ChartShowRequest chart;
    run.step([&] { chart = phylo::SiteVarChart(b.sSeq, b.lNumSeq, b.lSeqLen, bIsAA, options, host().progress()); });
    host().showChart(chart);
}

namespace {


// Asks to remove the reconstructed ancestors that close a reconstruction
// file; the removal can be undone. False when the user keeps them.
bool LeaveOutReconstructed(AnalysisRun& run) {
    sequence::SeqBuffer& b = sequence::tSeq();
    const std::string path = seqio::sSeqFile();
    const std::size_t dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : UpperAscii(path.substr(dot + 1));
    if ((ext != "RST" && ext != "MP") || b.lNumSeq < 1 ||
        UpperAscii(b.sSeqName[b.lNumSeq - 1]).find("NODE") == std::string::npos)
        return true;
    if (host().message("There are reconstructed ancestral sequences in KORVI's buffer. It is inappropriate to include "
                       "reconstructed sequences for this operation. Do you want to delete reconstructed sequences",
                       MsgButtons::YesNo, MsgIcon::None) != MsgResult::Yes) {
        Decline("Operation cancelled.");
        return false;
    }
    std::int32_t kept = b.lNumSeq;
    while (kept > 0 && UpperAscii(b.sSeqName[kept - 1]).find("NODE") != std::string::npos) --kept;
    sequence::PushSeqUndo(b, sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
    b.sSeq.resize(static_cast<std::size_t>(kept));
    b.sSeqName.resize(static_cast<std::size_t>(kept));
    b.lNumSeq = kept;
    if (auto* window = qobject_cast<frmStart*>(run.parent()))
        seqio::EnableMenusBySeqType(*MainBufferWindow(*window), b);
    return true;
}

numeric::ScreenTwips ScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {28800, 21600};
    constexpr double kTwipsPerPixel = 15;
    return {screen->size().width() * kTwipsPerPixel, screen->size().height() * kTwipsPerPixel};
}

}  // namespace

void GraphSaturation_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    if (!b.bAligned) {
        Decline("The sequences are not aligned!!!");
        return;
    }
    if (b.sSeqType == "AA") {
        host().message("The saturation plot is drawn for nucleotide sequences, and the sequences in the buffer are "
                       "marked as amino acid sequences. If they are nucleotide sequences, please click "
                       "'Sequences|Change Seq. Type' to mark them as such, then draw the plot again.",
                       MsgButtons::OK, MsgIcon::None);
        run.showSeqBuffer();
        return;
    }
    if (!LeaveOutReconstructed(run)) return;
    phylo::SSPlotOptions options;
    options.bCodBased = b.sSeqType != "NonProtein";
    if (!phylo::frmSSPlot::SSPlotParam(options.GenDist, options.bCodBased, options.CodPos, options.lMinSharedSites,
                                       run.parent()))
        return;
    ChartShowRequest chart;
    if (options.bCodBased) {
        run.step([&] {
            chart = phylo::SSPlotCodonBased(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, b.iReadingFrame, options,
                                            host().progress(), ScreenSize());
        });
        host().showChart(chart);
        run.showReport("");
        return;
    }
    const std::int32_t n = phylo::SSPlotSeqsInUse(b.sSeqName, b.lNumSeq, seqio::sSeqFile());
    std::string report;
    run.step([&] {
        phylo::SSPlotNucBased(b.sSeq, b.sSeqName, n, b.lNumSeq, b.lSeqLen, options, report, chart, host().progress(),
                              ScreenSize());
    });
    host().showChart(chart);
    run.showReport(phylo::SSPlotCaption(options.GenDist) + kCrLf + kCrLf + report);
}

void RegisterSaturationCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaSubSatQel", AnaSubSatQel_Click},
                                {"AnaSubSatSteel", AnaSubSatSteel_Click},
                                {"AnaPhyloInfo", AnaPhyloInfo_Click},
                                {"GraphSaturation", GraphSaturation_Click},
                                {"GraphSiteVar", GraphSiteVar_Click}});
}

}  // namespace korvi::app
