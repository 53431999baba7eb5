#include "app/commands/analysis/MotifMatrixCommands.h"

#include <filesystem>
#include <optional>

#include "analysis/motifs/MotifOrdination.h"
#include "analysis/motifs/pwm/PwmTexts.h"
#include "analysis/motifs/pwm/TwoGroupPWM.h"
#include "analysis/motifs/pwm/ui/frmPWM.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

std::string AlphabetOf(const sequence::SeqBuffer& b) {
    return b.sSeqType == "AA" ? motifs::pwmtext::kAlphabetAA : motifs::pwmtext::kAlphabetNuc;
}

bool RequireFullLength(const std::vector<std::string>& seqs, const std::vector<std::string>& names, std::int32_t n,
                       std::int32_t L) {
    const std::string shortName = motifs::FirstShortSequence(seqs, names, n, L);
    return Require(shortName.empty(),
                   "The sequence " + shortName + " is shorter than the " + std::to_string(L) + " aligned sites.");
}

}  // namespace

void AnaPWM_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckAligned(b)) return;
    if (!RequireFullLength(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen)) return;
    std::string report;
    // A cancelled window, or a background the analysis refused with its own
    // message, leaves the display as it was.
    if (!motifs::frmPWM::DoPWM(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, b.sSeqType == "AA", report, run.parent()))
        return;
    run.showReport(report);
}

void AnaPWM2_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckAligned(b)) return;
    if (!RequireFullLength(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen)) return;
    if (host().message(motifs::pwmtext::kTwoGroupIntro, MsgButtons::YesNo) != MsgResult::Yes) return;
    const std::string path = FileDialogPick(motifs::pwmtext::kOpenFasta, motifs::pwmtext::kSecondGroupExtensions, 1,
                                            "", "");
    if (path.empty()) return;
    std::vector<std::string> negSeq, negName;
    std::int32_t nNeg = 0, negLen = 0;
    bool read = false;
    run.step([&] { read = seqio::ReadSeqFile(path, 0, negSeq, negName, nNeg, negLen, host().progress()); });
    if (!read) {
        host().message(motifs::pwmtext::kReadFailed + path, MsgButtons::OK, MsgIcon::Information);
        return;
    }
    if (!RequireFullLength(negSeq, negName, nNeg, b.lSeqLen)) return;
    const auto alpha = AskNumber("The pseudocount weight alpha (greater than 0):", "Two-group PWM", "0.0001");
    if (!alpha) return;
    if (!Require(*alpha > 0, "Alpha should be greater than 0.")) return;
    std::string report;
    run.step([&] {
        motifs::TwoGroupPWM(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, negSeq, negName, nNeg, AlphabetOf(b), 90,
                            report, *alpha);
    });
    run.showReport(report);
}

namespace {

// The buffer checks of both ordinations, then the number of axes.
std::optional<int> OrdinationAxes(const char* prompt, const char* box) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!Require(b.lNumSeq > 0, "No data in KORVI") || !CheckAligned(b)) return std::nullopt;
    if (!Require(motifs::HasVariableSite(b.sSeq, b.lNumSeq, b.lSeqLen),
                 "The aligned sequences have no variable site to ordinate."))
        return std::nullopt;
    return motifs::MotifAxisCount(AskText(prompt, "Input", "2"), box);
}

using Ordination = std::string (*)(const std::vector<std::string>&, const std::vector<std::string>&, std::int32_t,
                                   std::int32_t, int, ProgressSink&);

void RunOrdination(AnalysisRun& run, const char* prompt, const char* box, Ordination ordinate) {
    const auto axes = OrdinationAxes(prompt, box);
    if (!axes) return;
    const sequence::SeqBuffer& b = sequence::tSeq();
    std::string report;
    run.step([&] { report = ordinate(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, *axes, host().progress()); });
    run.showReport(report);
}

}  // namespace

void BioinfoMotifPCA_Click(AnalysisRun& run) {
    RunOrdination(run, "How many principal components to extract (usually 2 or 3)?", "Number of principal components",
                  motifs::MotifPCA);
}

void BioinfoMotifMCA_Click(AnalysisRun& run) {
    RunOrdination(run, "How many CA axes to extract (usually 2 or 3)?", "Number of CA axes", motifs::MotifMCA);
}

void RegisterMotifMatrixCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaPWM", AnaPWM_Click},
                                {"AnaPWM2", AnaPWM2_Click},
                                {"BioinfoMotifPCA", BioinfoMotifPCA_Click},
                                {"BioinfoMotifMCA", BioinfoMotifMCA_Click}});
}

}  // namespace korvi::app
