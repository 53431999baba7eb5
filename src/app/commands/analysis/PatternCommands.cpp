/*
 * Looks for patterns in the shared sequence buffer: runs of one residue, protein motifs, and
 * palindromes whose sharing gives distances for trees. Each handler asks for its parameters,
 * computes inside run.step and shows a text report. The palindrome command goes further, because
 * its result holds one distance matrix per column. It turns those columns into labelled matrices
 * and, by the purpose the user picks, sends them to the tree window or to the other matrix
 * analyses.
 */
#include "app/commands/analysis/PatternCommands.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/motifs/Motif.h"
#include "analysis/motifs/Palindrome.h"
#include "analysis/motifs/PolyRuns.h"
#include "analysis/motifs/ui/frmMotif.h"
#include "analysis/motifs/ui/frmPalinOpt.h"
#include "app/commands/MultiSetCommands.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/CatchError.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "numeric/DistMatrix.h"
#include "numeric/Matrix.h"
#include "seqio/buffer/OtherDataFiles.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::app {

void AnaPoly_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    const std::optional<std::string> answer = AskText(
        "Input in three forms:" + kCrLf +
            "1. the character, the length of the character and the mininum sequence length in the form of, e.g., "
            "'A,12,30' with no space, or" +
            kCrLf +
            "2. e.g., 'A,2N9,15' where the middle term means 2 consecutive A's followed by any nucleotide followed "
            "by 9 consecutive A's." +
            kCrLf + "3. e.g., 'A,2-29,6'",
        "Input", "A,6,6");
    // A cancelled box and an empty answer both end the command without a message.
    if (!answer || answer->empty()) return;
    motifs::PolyXQuery query;
    // An answer it cannot read gets its own message, not the error box.
    if (const auto bad = CatchRunError([&] { query = motifs::ParsePolyXAnswer(*answer); })) {
        Decline(bad->description);
        return;
    }
    std::string report;
    run.step([&] {
        report = motifs::PolyXReport(query, b.sSeq, b.sSeqName, b.lNumSeq, b.sSeqType == "AA", host().progress());
    });
    run.showReport(report);
}

void AnaMotifScan_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (b.lNumSeq == 0) {
        Decline("Please read in an amino acid sequence file first");
        return;
    }
    if (b.sSeqType != "AA") {
        Decline("This function is for amino acid sequences only.");
        return;
    }
    std::string motif;
    // A starting value; the dialog takes it by reference along with the motif.
    std::int32_t most = 1;
    if (!motifs::frmMotif::GetMotifParam(motif, most, run.parent())) return;
    // An empty optional means that nothing matched, which is told in a message instead of showing
    // a report.
    std::optional<std::string> report;
    run.step([&] { report = motifs::MotifScanReport(b.sSeq, b.sSeqName, b.lNumSeq, motif, most); });
    if (!report) {
        Decline("No matches found.");
        return;
    }
    run.showReport(*report);
}

namespace {

// Matrix m of the palindrome distances, labelled by the names.
numeric::DistMatrix PalindromeMatrix(const numeric::Matrix& MatArray, std::size_t m,
                                     const std::vector<std::string>& names, std::int32_t n) {
    // Each row of MatArray is one packed entry and each column a whole matrix, so column m is
    // copied down in row order. The rows must therefore already be in the order DistMatrix
    // expects. Only the first n names are used as labels, n being the buffer's sequence count.
    std::vector<double> packed(MatArray.rows());
    for (std::size_t p = 0; p < packed.size(); ++p) packed[p] = MatArray(p, m);
    return numeric::DistMatrix({names.begin(), names.begin() + n}, std::move(packed));
}

}  // namespace

void PhyDistPalin_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (b.lNumSeq == 0) {
        Decline("Please read a sequence file first.");
        return;
    }
    if (b.bAligned) {
        // The aligned flag alone is no reason to refuse: sequences of equal length without a
        // single '-' go through, and the first gap found ends the command.
        for (std::int32_t i = 0; i < b.lNumSeq; ++i)
            if (b.sSeq[i].find('-') != std::string::npos) {
                Decline("This function is for unaligned sequences with no gaps");
                return;
            }
    }
    if (!CheckNotAminoAcid(b, run)) return;
    if (b.lNumSeq < 3) {
        Decline("Palindrome distances need at least three sequences to build a tree.");
        return;
    }
    if (host().message("This function builds trees on the basis of palindrome-sharing. Proceed?", MsgButtons::YesNo,
                       MsgIcon::None, "") != MsgResult::Yes)
        return;
    motifs::PalindromeOptions o;
    if (!motifs::frmPalinOpt::GetParam(o.MinPalinLen, o.MaxPalinLen, o.MinStemLen, o.MaxLoopLen, o.MeanAbs0MeanSqr1,
                                       o.NumResample, o.bBoot, o.bOut, run.parent()))
        return;
    numeric::Matrix MatArray;
    std::string palindromes;
    // The step yields two results: the matrices, and the palindrome text that is put in front of
    // the later reports.
    run.step([&] { MatArray = motifs::PalindromeTree(b.sSeq, b.lNumSeq, o, host().progress(), palindromes); });
    // A cancelled purpose box is a cancel; an answer other than 1 to 4 is refused.
    const std::optional<std::int32_t> purpose = seqio::AskMatrixPurpose();
    if (!purpose) return;
    // Purpose 1 builds trees and is handled further down; the other answers are dealt with in this
    // block, which always returns.
    if (*purpose != 1) {
        // The clock test and dating take the full-data matrix first.
        std::vector<numeric::DistMatrix> all;
        // Every column goes in, in its original order, so the full-data matrix in column 0 stays
        // ahead of the replicates.
        for (std::size_t m = 0; m < MatArray.cols(); ++m)
            all.push_back(PalindromeMatrix(MatArray, m, b.sSeqName, b.lNumSeq));
        const std::unique_ptr<seqio::OtherDataWindows> windows = OtherDataWindowsOver(run.parent(), nullptr);
        std::string sOut;
        // A report appears only when the analysis says it has been shown; for other results the
        // command ends here without one.
        if (seqio::RunMatrixPurpose(all, *windows, *purpose, sOut) ==
            seqio::MatrixPurpose::Shown)
            run.showReport(palindromes + kCrLf + kCrLf + sOut);
        return;
    }
    // The tree window counts every matrix it gets as a replicate: with
    // resampling it gets the replicates only.
    std::vector<numeric::DistMatrix> matrices;
    // With 101 columns the loop starts at 1 and passes on the 100 replicates; with a single column
    // it starts at 0 and passes on the full-data matrix.
    for (std::size_t m = MatArray.cols() > 1 ? 1 : 0; m < MatArray.cols(); ++m)
        matrices.push_back(PalindromeMatrix(MatArray, m, b.sSeqName, b.lNumSeq));
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string sOut, sError, tree;
    if (tree::frmDistOpt::RunDistMat(std::move(matrices), outcome, false, sOut, sError, tree, run.parent())) {
        run.showReport(palindromes + kCrLf + kCrLf + sOut);
        return;
    }
    // The palindrome text was finished before the tree window opened, so it is shown even without
    // a tree. The message after it tells a cancel from an error, and an outcome the window never
    // set counts as a cancel.
    run.showReport(palindromes);
    if (outcome == tree::Done0Cancel1Error2::Cancel)
        host().message("Operation cancelled by user.");
    else
        host().message(sError, MsgButtons::OK, MsgIcon::Critical);
}

void RegisterPatternCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaMotifScan", AnaMotifScan_Click},
                                {"AnaPoly", AnaPoly_Click},
                                {"PhyDistPalin", PhyDistPalin_Click}});
}

}  // namespace korvi::app
