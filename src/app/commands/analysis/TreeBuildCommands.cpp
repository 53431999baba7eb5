#include "app/commands/analysis/TreeBuildCommands.h"

#include <algorithm>

#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "app/commands/analysis/BufferGuard.h"
#include "app/commands/analysis/LoadedParsimony.h"
#include "distance/CVTree.h"
#include "foundation/CharFilters.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/ReadingFrame.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtil.h"
#include "tree/build/MPRuns.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/view/UserTreeEdit.h"
#include "tree/build/ui/frmMPOpt.h"

namespace korvi::app {

namespace {

using tree::Done0Cancel1Error2;

// Codon data may be measured as nucleotides, or as codons trimmed (when the
// user lets the program) to clean whole codons.
short DistanceKind(sequence::SeqBuffer& b, BufferGuard& guard) {
    if (b.sSeqType == "AA") return 1;
    if (b.sSeqType == "NonProtein") return 0;
    if (Agrees(std::string("You have codon sequences and may build phylogenetic tree from nucleotide-based distances "
                           "(e.g., K80, F84, TN93, GTR) or from codon-based distances (e.g., synonymous/nonsynonymous "
                           "substitutions).") +
               kCrLf + kCrLf +
               "Click 'Yes' for nucleotide-based distances (which typically leads to a more robust tree than "
               "codon-based distances) or " +
               kCrLf + "Click 'No' for codon-based distances"))
        return 0;
    if (Agrees(std::string("KORVI will decide where the first codon begins and will site-wise delete unresolvable "
                           "codons.You may wish to do this yourself.") +
                   kCrLf + kCrLf + "Do you wish to let KORVI carry out the deletion?",
               "Warning")) {
        guard.pushUndo();
        sequence::TrimToCleanCodons(b.sSeq, b.iReadingFrame, b.lNumSeq, b.lSeqLen);
    }
    return 2;
}

// The buffer's length and aligned flag follow the sequences, so that later
// commands do not read past their new ends.
void RemoveGaps(sequence::SeqBuffer& b) {
    for (std::string& s : b.sSeq) s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
    const auto first = b.sSeq.begin(), last = b.sSeq.begin() + b.lNumSeq;
    b.lSeqLen = b.lNumSeq > 0 ? static_cast<std::int32_t>(first->size()) : 0;
    b.bAligned = std::all_of(first, last, [&](const std::string& s) { return s.size() == first->size(); });
}

}  // namespace

void PhylDistAligned_Click(AnalysisRun& run) {
    sequence::SeqBuffer& b = sequence::tSeq();
    if (!Require(b.bAligned, "The sequences are not aligned. Operation aborted") || !CheckHasSequences(b)) return;
    // One sequence has no distance: refused here rather than after the user
    // has chosen the window's options.
    if (!Require(b.lNumSeq >= 2, "You must have at least two sequences to compute distances.")) return;
    BufferGuard guard;
    guard.pushUndo();
    ReplaceParens(b.sSeqName, b.lNumSeq, '_');
    const short kind = DistanceKind(b, guard);
    Done0Cancel1Error2 outcome = Done0Cancel1Error2::Cancel;
    std::string sOut, sError, sNHTree;
    tree::frmDistOpt::RunDistAligned(kind, outcome, false, b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, sOut, sError,
                                     sNHTree, run.parent());
    run.showOutcome(outcome, sOut, sError);
}

void PhyPheneticsRNA_Click(AnalysisRun& run) {
    sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckNotAminoAcid(b, run) || !CheckHasSequences(b)) return;
    if (b.bAligned) {
        if (!Agrees("Your sequences are aligned. Do you want KORVI to delete the gap and proceed?")) return;
        RemoveGaps(b);
    }
    Done0Cancel1Error2 outcome = Done0Cancel1Error2::Cancel;
    std::string sOut, sError, sNHTree;
    tree::frmDistOpt::RunDistStructure(b.sSeq, b.sSeqName, b.lNumSeq, outcome, false, sOut, sError, sNHTree,
                                       run.parent());
    run.showOutcome(outcome, sOut, sError);
}

void PhylCVTree_Click(AnalysisRun& run) {
    const std::string n = kCrLf;
    if (!Agrees("In GenBank Genome databases, each species is associated with an .faa file that contains many "
                "protein sequences, e.g.," + n +
                    "Escherichia coli K12 substr MG1655 has an associated NC_000913.faa containing all known protein "
                    "sequences in E. coli K12 MG1655" + n +
                    "This function takes a set of these .faa files as input." + n + n +
                    "For a set of N species (e.g., E. coli, Vibrio cholerae, Bacillus subtilis, etc.), you may "
                    "download their respective .faa" + n +
                    "files to a local directory and name the files Ecoli.faa, Vcholerae.faa, Bsubtilis.faa, etc. "
                    "This function takes these N .faa files" + n +
                    "and construct a tree. Species name should appear in file name because file names will be used "
                    "as OTU names in the tree." + n +
                    "If your file names are GenBank ACCESSION such as NC_??????, KORVI will assume that the file is "
                    "downloaded from GenBank and" + n +
                    "will attempt to extract species name from the file and append it to the ACCESSION." + n + n +
                    "Do you already have these .faa files?",
                "Input"))
        return;
    std::vector<std::string> files;
    std::string folder;
    if (!FileDialogPickMulti("Open", "faa,fas", oIni().DefaultOpenDir(), files, folder)) return;
    // A tree needs two proteomes at least; the window is not shown for fewer.
    if (!Require(files.size() >= 2, "Please choose at least two .faa files.")) return;
    numeric::DistMatrix distances;
    run.step([&] { distances = distance::CVTreeDist(files); });
    Done0Cancel1Error2 outcome = Done0Cancel1Error2::Cancel;
    std::string sOut, sError, sNHTree;
    tree::frmDistOpt::RunDistMat({distances}, outcome, false, sOut, sError, sNHTree, run.parent());
    // The window has shown its failure itself: the reason follows the report,
    // without a box. A cancel leaves the display as it was.
    if (outcome == Done0Cancel1Error2::Done) run.showReport(sOut);
    if (outcome == Done0Cancel1Error2::Error) run.showReport(sOut + kCrLf + kCrLf + sError);
}

void PhylMPNuc_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckAligned(b)) return;
    if (b.sSeqType == "AA") {
        Decline("DNAMP is for nucleotide sequences only. The sequences you have in buffer appear to be amino acid "
                "sequences.",
                MsgIcon::None);
        run.showSeqBuffer();
        return;
    }
    // Fewer than three sequences make no tree: said before the options are asked.
    if (!CheckEnoughForTree(b)) return;
    const tree::MPSequences input = ParsimonyInput(b);
    if (!Require(input.lSeqLen > 0, "No site holds A, C, G or T/U in every sequence.")) return;
    std::string report, treeText;
    bool several = false;
    if (!tree::frmMPOpt::DoMPTree(input, seqio::sSeqFile(), report, several, false, treeText, run.parent())) return;
    run.showReport(report);
    if (several)
        host().message("There are multiple trees. To plot individual trees, just copy the tree and click "
                       "'Phylogenetics|Paste tree into tree display panel'",
                       MsgButtons::OK, MsgIcon::Information);
}

void RegisterTreeBuildCommands(CommandTable& table) {
    // The tree editor scores user trees over the loaded sequences whichever road opened it.
    static LoadedSequencesEvaluator parsimony;
    tree::InstallTreeEvaluator(&parsimony);
    AddAnalysisCommands(table, {{"PhylDistAligned", PhylDistAligned_Click},
                                {"PhyPheneticsRNA", PhyPheneticsRNA_Click},
                                {"PhylCVTree", PhylCVTree_Click},
                                {"PhylMPNuc", PhylMPNuc_Click}});
}

}  // namespace korvi::app
