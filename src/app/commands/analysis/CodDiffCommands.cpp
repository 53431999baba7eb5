#include "app/commands/analysis/CodDiffCommands.h"

#include <string>

#include "analysis/substpattern/ui/frmAADiff.h"
#include "analysis/substpattern/ui/frmCodDiff.h"
#include "analysis/substpattern/ui/frmExpSub.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "app/commands/analysis/BufferGuard.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/ReadingFrame.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

using analysis::substpattern::frmCodDiff;

bool CodingPairs(const sequence::SeqBuffer& b) {
    return CheckHasSequences(b) && CheckAligned(b) &&
           Require(b.sSeqType != "AA" && b.sSeqType != "NonProtein" && b.sSeqType != "Binary",
                   "The sequences are not designated as coding nucleotide sequences. Operation aborted.",
                   MsgIcon::None) &&
           CheckHasPairs(b);
}

// Files of reconstructed sequences, by their exact upper-case extension.
bool IsRSTorMP(const std::string& path) {
    if (path.find('.') == std::string::npos) return false;
    const std::string ext = TextAfterLast(path, ".");
    return ext == "RST" || ext == "MP";
}

void RunCodDiff(AnalysisRun& run, int mode) {
    std::string sOut, sError;
    if (frmCodDiff::DoCodDiff(sOut, IsRSTorMP(seqio::sSeqFile()), mode, sError, run.parent()))
        run.showReport(sOut);
    else
        host().message(sError, MsgButtons::OK, MsgIcon::Information);
}

void CodDiffMode(AnalysisRun& run, int mode) {
    if (CodingPairs(sequence::tSeq())) RunCodDiff(run, mode);
}

}  // namespace

void AnaAllCodDiff_Click(AnalysisRun& run) { CodDiffMode(run, 1); }
void AnaCodDiffSummary_Click(AnalysisRun& run) { CodDiffMode(run, 2); }
void AnaCodDiffMat_Click(AnalysisRun& run) { CodDiffMode(run, 3); }
void AnaCodDiff1Step_Click(AnalysisRun& run) { CodDiffMode(run, 4); }

void AnaCodDiffsvCat_Click(AnalysisRun& run) {
    sequence::SeqBuffer& b = sequence::tSeq();
    if (!CodingPairs(b)) return;
    if (host().message("KORVI will decide where the first codon begins and will site-wise delete unresolvable "
                       "codons.You may wish to do this yourself by clicking 'Sequence|Get rid of segments|Site-wise "
                       "deletion of unresolved codons'." +
                           kCrLf + kCrLf + "Do you wish to proceed?",
                       MsgButtons::YesNo, MsgIcon::None, "Warning") != MsgResult::Yes)
        return;
    // The buffer and its undo levels come back whatever happens below.
    BufferGuard guard;
    guard.pushUndo();
    run.step([&] { sequence::TrimToCleanCodons(b.sSeq, b.iReadingFrame, b.lNumSeq, b.lSeqLen); });
    RunCodDiff(run, 5);
}

void AnaExp_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!Require(b.bAligned, "Sequences not aligned", MsgIcon::Information)) return;
    if (!Require(b.sSeqType != "AA" && b.sSeqType != "NonProtein" && b.sSeqType != "Binary",
                 "The sequences are not designated as coding nucleotide sequences. Operation aborted.",
                 MsgIcon::None))
        return;
    std::string sOut;
    // Closing the window without a run leaves the display as it was.
    if (analysis::substpattern::frmExpSub::GetExpSub(sOut, run.parent())) run.showReport(sOut);
}

void AnaAADiff_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckAligned(b)) return;
    if (!Require(b.sSeqType == "AA",
                 "You are requesting an analysis of amino acid substitutions, but the sequences in the buffer do not "
                 "seem to be amino acid sequences. Please check.",
                 MsgIcon::None))
        return;
    if (!CheckHasPairs(b)) return;
    analysis::substpattern::frmAADiff::ShowAADiff([&run](const std::string& text) { run.showReport(text); },
                                                  run.parent());
}

void RegisterCodDiffCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaAllCodDiff", AnaAllCodDiff_Click},
                                {"AnaCodDiffSummary", AnaCodDiffSummary_Click},
                                {"AnaCodDiffMat", AnaCodDiffMat_Click},
                                {"AnaCodDiff1Step", AnaCodDiff1Step_Click},
                                {"AnaCodDiffsvCat", AnaCodDiffsvCat_Click},
                                {"AnaExp", AnaExp_Click},
                                {"AnaAADiff", AnaAADiff_Click}});
}

}  // namespace korvi::app
