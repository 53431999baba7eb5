#include "app/commands/analysis/ClockCommands.h"

#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/LineBreak.h"
#include "foundation/Host.h"
#include "phylo/clock/ui/frmClockLS.h"
#include "phylo/clock/ui/frmMLClockOptions.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

bool CheckAlignedForClock(const sequence::SeqBuffer& b) {
    return Require(b.bAligned,
                   "Please align the sequences first by clicking" + kCrLf + kCrLf + "  Sequence|Align sequences with Clustal");
}

bool Asks(const std::string& question) { return host().message(question, MsgButtons::YesNo) == MsgResult::Yes; }

}  // namespace

void PhylMolClockLS_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequencesForClock(b) || !CheckAlignedForClock(b)) return;
    const auto kind = b.sSeqType == "AA" ? phylo::clock::ClockDataKind::AminoAcid
                                         : phylo::clock::ClockDataKind::Nucleotide;
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string sOut, sError;
    // A cancelled window leaves the display as it was.
    if (phylo::clock::frmClockLS::ClockTestLS(kind, outcome, b.sSeqName, b.lNumSeq, sOut, sError, {}, b.sSeq,
                                              b.lSeqLen, run.parent()))
        run.showReport(sOut);
}

void PhylMolClockLRT_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequencesForClock(b)) return;
    if (b.sSeqType == "AA") {
        // Either answer ends the command.
        Asks("This test is used only for nucleotide sequences, but KORVI reports that you have amino acid sequences. If "
             "KORVI has misreported, do you like to send me an email?");
        return;
    }
    if (!CheckAlignedForClock(b)) return;
    if (Asks("This function does not use information in indels. Some people have used sequences that differ only in "
             "indels. Such analysis will produce unpredictable output. You are adviced to check your sequences by "
             "clicking 'Sequence|Get rid of segment|Sitewise deletion of unresolved nucleotides' which will tell you "
             "whether some or all sequences have become identical and whether you should combine identical sequences "
             "into one (the sequence name will then be a concatenated one). You can then save or analyze this new set "
             "of sequences. Do you want to quit this function (so that you can check your sequences first)?"))
        return;
    std::string sOut, sErr;
    // A window closed without a run leaves the display as it was.
    if (phylo::clock::frmMLClockOptions::TestClock(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, sOut, sErr,
                                                   run.parent()))
        run.showReport(sOut + kCrLf + kCrLf +
                       "The likelihoods are computed with baseml of the PAML package (Yang 2007, Mol. Biol. Evol. "
                       "24:1586-1591).");
}

void RegisterClockCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"PhylMolClockLS", PhylMolClockLS_Click}, {"PhylMolClockLRT", PhylMolClockLRT_Click}});
}

}  // namespace korvi::app
