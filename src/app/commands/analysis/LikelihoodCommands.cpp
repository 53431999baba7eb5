#include "app/commands/analysis/LikelihoodCommands.h"

#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "phylo/ml/BestNucModel.h"
#include "phylo/ml/DNAMLRun.h"
#include "phylo/ml/ui/frmDNAMLOpt.h"
#include "phylo/ml/ui/frmDNAMLPlus.h"
#include "phylo/ml/ui/frmMLBestModel.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

// The checks DNAML and ProtML share, up to the type check.
bool CheckForLikelihoodTree(AnalysisRun& run, const sequence::SeqBuffer& b) {
    if (!CheckHasSequences(b)) return false;
    if (!CheckEnoughForTree(b)) {
        run.showSeqBuffer();
        return false;
    }
    return CheckAligned(b);
}

bool RefuseType(AnalysisRun& run, const std::string& message) {
    Decline(message);
    run.showSeqBuffer();
    return false;
}

const char kIndelWarning[] =
    "This function does not use information in indels. Some people have used sequences that differ only in "
    "indels. Such analysis will produce unpredictable output. You are adviced to check your sequences by "
    "clicking 'Sequence|Get rid of segment|Sitewise deletion of unresolved nucleotides' which will tell you "
    "whether some or all sequences have become identical and whether you should combine identical sequences "
    "into one (the sequence name will then be a concatenated one). You can then save or analyze this new set "
    "of sequences. Do you want to quit this function (so that you can check your sequences first)?";

}  // namespace

void PhylFastDNAML_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckForLikelihoodTree(run, b)) return;
    if (b.sSeqType == "AA") {
        RefuseType(run, "DNAML is for nucleotide sequences only, but the sequences in the buffer are amino acid "
                        "sequences.");
        return;
    }
    std::string sOut;
    if (phylo::frmDNAMLOpt::DoDNAML(sOut, run.parent())) run.showReport(sOut);
}

void PhylMLProtML_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckForLikelihoodTree(run, b)) return;
    if (b.sSeqType != "AA") {
        RefuseType(run, "ProtML is for amino acid sequences only, but the sequences in the buffer are nucleotide "
                        "sequences. If the nucleotide sequences are coding, you may translate it into amino acid "
                        "sequences by clicking 'Sequence|Working on aa sequence'.");
        return;
    }
    // A letter without a group is told before the window opens.
    if (const std::string problem = phylo::TetraGroupProblem(b.sSeq, b.lNumSeq, b.lSeqLen); !problem.empty()) {
        Decline(problem);
        return;
    }
    std::string sOut;
    if (phylo::frmDNAMLOpt::DoProtML(sOut, run.parent())) run.showReport(sOut);
}

void PhylDNAMLPlus_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    if (b.sSeqName.at(static_cast<std::size_t>(b.lNumSeq - 1)).substr(0, 6) == "node #") {
        Decline("The sequences in KORVI include reconstructed sequences and are not be used for phylogenetic "
                "reconstruction.");
        return;
    }
    if (!CheckEnoughForTree(b)) {
        run.showSeqBuffer();
        return;
    }
    if (!CheckAligned(b)) return;
    if (b.sSeqType == "AA") {
        RefuseType(run, "DNAML+ is for nucleotide sequences only, but the sequences in KORVI's memory are amino acid "
                        "sequences.");
        return;
    }
    if (Agrees(kIndelWarning)) return;
    std::string sOut;
    bool bGetAnc = false;
    if (!phylo::frmDNAMLPlus::DoDNAMLPlus(sOut, bGetAnc, run.parent())) return;
    if (!bGetAnc) {
        run.showReport(sOut);
        return;
    }
    std::string& file = seqio::sSeqFile();
    file = TextBefore(file, ".") + ".RST";
    run.showSeqBuffer();
}

void PhylBestNucModel_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequencesForClock(b)) return;
    if (b.sSeqType == "AA") {
        Agrees("This test is used only for nucleotide sequences, but KORVI reports that you have amino acid "
               "sequences. If KORVI has misreported, do you like to send me an email?");
        return;
    }
    if (!Require(b.bAligned, "Please align the sequences first by clicking" + kCrLf + kCrLf +
                                 "  Sequence|Align sequences with Clustal"))
        return;
    if (Agrees(kIndelWarning)) return;
    std::string sOut, sErr;
    if (phylo::frmMLBestModel::BestNucModel(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, sOut, sErr, run.parent())) {
        run.showReport(sOut + kCrLf + kCrLf + phylo::kPamlCredit);
        return;
    }
    // A closed window, or a failed fit whose reason the user has been told,
    // leaves the display as it was.
    if (!sErr.empty()) run.showReport(sErr + kCrLf + kCrLf + "Partial output:" + kCrLf + kCrLf + sOut);
}

void RegisterLikelihoodCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"PhylFastDNAML", PhylFastDNAML_Click},
                                {"PhylDNAMLPlus", PhylDNAMLPlus_Click},
                                {"PhylMLProtML", PhylMLProtML_Click},
                                {"PhylBestNucModel", PhylBestNucModel_Click}});
}

}  // namespace korvi::app
