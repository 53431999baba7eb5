#include "app/commands/analysis/ClockCommands.h"

#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/LineBreak.h"
#include "phylo/clock/ui/frmClockLS.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

void PhylMolClockLS_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequencesForClock(b) ||
        !Require(b.bAligned, "Please align the sequences first by clicking" + kCrLf + kCrLf +
                                 "  Sequence|Align sequences with Clustal"))
        return;
    const auto kind = b.sSeqType == "AA" ? phylo::clock::ClockDataKind::AminoAcid
                                         : phylo::clock::ClockDataKind::Nucleotide;
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string sOut, sError;
    // A cancelled window leaves the display as it was.
    if (phylo::clock::frmClockLS::ClockTestLS(kind, outcome, b.sSeqName, b.lNumSeq, sOut, sError, {}, b.sSeq,
                                              b.lSeqLen, run.parent()))
        run.showReport(sOut);
}

void RegisterClockCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"PhylMolClockLS", PhylMolClockLS_Click}});
}

}  // namespace korvi::app
