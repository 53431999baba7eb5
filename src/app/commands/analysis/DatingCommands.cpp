#include "app/commands/analysis/DatingCommands.h"

#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "phylo/clock/ui/frmDatingLS.h"
#include "phylo/clock/ui/frmTipDatingLS.h"
#include "sequence/SamplingTimes.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

bool CheckForDating(const sequence::SeqBuffer& b) {
    return Require(b.lNumSeq > 0,
                   "There is no sequence in KORVI." + kCrLf + kCrLf +
                       "1. If you want to perform dating based on a distance matrix, please click 'File|Read other "
                       "molecular data file' to read in a distance matrix in PHYLIP format." +
                       kCrLf +
                       "2. If you wish to perform dating with aligned sequences, click 'File|Open standard sequence "
                       "file' to input the sequences first") &&
           Require(b.bAligned, "The sequences are not aligned. Operation aborted.", MsgIcon::None);
}

// Protein-coding and binary data go as nucleotides.
phylo::clock::ClockDataKind DataKind(const sequence::SeqBuffer& b) {
    return b.sSeqType == "AA" ? phylo::clock::ClockDataKind::AminoAcid : phylo::clock::ClockDataKind::Nucleotide;
}

}  // namespace

void PhylDistDatingInternalNodeCalibration_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckForDating(b)) return;
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string sOut, sError;
    phylo::clock::frmDatingLS::RunDatingLS(DataKind(b), outcome, b.sSeqName, b.lNumSeq, sOut, sError, {}, b.sSeq,
                                           b.lSeqLen, run.parent());
    run.showOutcome(outcome, sOut, sError);
}

void PhylDistTipDating_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckForDating(b)) return;
    sequence::SamplingTimeForms forms;
    forms.dotted = true;
    forms.confirmDotted = [] {
        return host().message(sequence::DottedNameQuestion(), MsgButtons::YesNo, MsgIcon::None, "Input") ==
               MsgResult::Yes;
    };
    std::vector<double> TipDate;
    std::string message;
    if (!sequence::ReadSamplingTimes(b.sSeqName, b.lNumSeq, forms, TipDate, message)) {
        Decline(message);
        return;
    }
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string sOut, sError;
    phylo::clock::frmTipDatingLS::RunTipDatingLS(DataKind(b), outcome, b.sSeqName, b.lNumSeq, TipDate, sOut, sError,
                                                 {}, b.sSeq, b.lSeqLen, run.parent());
    run.showOutcome(outcome, sOut, sError);
}

void RegisterDatingCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"PhylDistDatingInternalNodeCalibration", PhylDistDatingInternalNodeCalibration_Click},
                                {"PhylDistTipDating", PhylDistTipDating_Click}});
}

}  // namespace korvi::app
