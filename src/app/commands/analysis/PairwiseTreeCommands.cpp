/*
 * Builds a distance tree from unaligned sequences, aligning each pair on its own. The command
 * takes a working copy of the shared sequence buffer, strips its gaps, chooses full or approximate
 * alignment from the longest length, and settles the data kind (0 nucleotides, 1 amino acids, 2
 * codons). It then gathers BLAST anchors if needed, asks for the scoring scheme and passes
 * everything to the distance options window. The order matters: lengths are measured without gaps,
 * and anchors are searched after stop codons are cut, so search and alignment start from the same
 * sequences.
 */
#include "app/commands/analysis/PairwiseTreeCommands.h"

#include <algorithm>
#include <memory>

#include "align/pairwise/PairwiseAlnParam.h"
#include "align/pairwise/mBlastAnchoredPairwiseAlign.h"
#include "align/pairwise/ui/frmPairwiseAlnParam.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/CharFilters.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/WinAPI.h"
#include "seqio/buffer/DoSeqMult.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "sequence/Translate.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::app {

namespace {

bool YesTo(const std::string& question, const std::string& title = "KORVI") {
    return host().message(question, MsgButtons::YesNo, MsgIcon::None, title) == MsgResult::Yes;
}

std::string LongText(std::size_t longest) {
    return "The sequences are long (The longest has " + std::to_string(longest) + " sites).";
}

// Codon data are aligned codon by codon unless the user prefers nucleotides;
// a final stop codon is then cut from every sequence of the working copy.
short CodonKind(std::vector<std::string>& seqs) {
    // Any answer but Yes keeps the data as plain nucleotides, kind 0, with no stop codon cut.
    if (!YesTo(seqio::UnalignedCodonQuestion(), "Warning"))
        return 0;
    host().message("KORVI will assume that ALL sequences start with a complete codon and that there is NO embedded "
                   "stop codons. The result will make no sense if these two assumptions are not fully satisfied.",
                   MsgButtons::OK, MsgIcon::Information);
    // The size test comes first because size() - 3 would wrap round for a shorter sequence. At
    // most one codon goes from each sequence: with UAA read as a stop, AUGGCUUAAUAA becomes
    // AUGGCUUAA.
    for (std::string& s : seqs)
        if (s.size() >= 3 && sequence::TranslateCodon(std::string_view(s).substr(s.size() - 3)) == '*')
            s.resize(s.size() - 3);
    return 2;
}

// The anchors of every pair from one BLAST+ search over the working copy
// (letters only; codon data through their translations); null when the
// search failed, which it has told the user, or the user declined.
std::shared_ptr<const align::BlastAnchors> CollectAnchors(AnalysisRun& run, short kind, std::vector<std::string>& seqs,
                                                         const std::vector<std::string>& names, std::size_t longest) {
    if (!YesTo(LongText(longest) + " Do you want to use approximate sequence alignment?")) return nullptr;
    std::vector<std::string> searched;
    if (kind == 2) {
        // Only the search sees the translations; seqs keeps its codons for the alignment that
        // follows.
        for (const std::string& s : seqs) searched.push_back(sequence::TranslateSeq(s, 1, sequence::tGenCode().AAByCodon));
    } else {
        // The filtered letters are written back to seqs, not just to the search copy. Otherwise a
        // dropped letter would shift every later position between the text searched and the text
        // aligned.
        for (std::string& s : seqs) s = KeepCharsInSortedSet(s, kind == 0 ? "ACGU" : "ACDEFGHIKLMNPQRSTVWY");
        searched = seqs;
    }
    auto anchors = std::make_shared<align::BlastAnchors>();
    bool found = false;
    run.step([&] {
        // The first argument separates nucleotide (0) from protein (1) searches, so codon data
        // goes in as 1 to match its translations.
        found = align::BlastAllPairs(kind == 0 ? 0 : 1, searched, names, static_cast<std::int32_t>(searched.size()),
                                     *anchors);
    });
    return found ? anchors : nullptr;
}

}  // namespace

// Declining the gap removal, the confirmation or the scoring dialog ends the command without a
// report, and the working copy is simply dropped.
void PhyPairwise_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (b.lNumSeq == 0) {
        Decline("There is no sequence in KORVI. Read in a sequence file first.");
        return;
    }
    // The gap removal, stop trimming and letter filtering below work on a
    // copy: the user's buffer stays as it is, whatever the outcome.
    std::vector<std::string> seqs(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
    const std::vector<std::string> names(b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq);
    if (b.bAligned) {
        if (!YesTo("Your sequences are aligned. This function is for unaligned sequences. It will perform all "
                    "pairwise alignment to generate one of a variety of evolutionary distance matrices for " +
                        std::string(b.sSeqType == "AA" ? "amino acid" : "nucleotide") +
                        " sequences and then use one of the distance methods to reconstruct a tree. Do you want KORVI "
                        "to proceed with deleting all gaps?",
                    ""))
            return;
        for (std::string& s : seqs) s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
    }
    // The longest sequence that full alignment can take, worked out from the free memory and from
    // whether the data are amino acids.
    const std::int32_t limit = align::FullAlignmentLimit(GetFreeMemory(), b.sSeqType == "AA");
    std::size_t longest = 0;
    for (const std::string& s : seqs) longest = std::max(longest, s.size());
    bool approximate = false;
    // Above the limit approximation is announced, and above half of it offered. With a limit of
    // 1000, a longest sequence of 1200 sites gets the notice, 700 gets the question because 500 <
    // 700, and 500 gets neither.
    if (static_cast<std::size_t>(limit) < longest) {
        host().message(LongText(longest) + " KORVI will use approximate sequence alignment", MsgButtons::OK,
                       MsgIcon::Information);
        approximate = true;
    } else if (static_cast<std::size_t>(std::nearbyint(limit / 2.0)) < longest) {
        approximate = YesTo(LongText(longest) + " Do you want to use approximate sequence alignment?");
    }
    // A type that is neither AA nor NonProtein counts as codon data. CodonKind can shorten the
    // sequences after longest was measured, which does no harm because longest is used from here
    // on only in the wording of a question.
    short kind = b.sSeqType == "AA" ? 1 : b.sSeqType == "NonProtein" ? 0 : CodonKind(seqs);
    if (!YesTo("KORVI will perform all pairwise alignment to generate one of a variety of evolutionary distance "
                "matrices and then use one of the distance methods to reconstruct a tree. Is this what you want?"))
        return;
    // Stays null when full alignment was chosen, and the distance window is called with it either
    // way.
    std::shared_ptr<const align::BlastAnchors> anchors;
    if (approximate) anchors = CollectAnchors(run, kind, seqs, names, longest);
    std::int32_t gapOpen = 0, gapExtend = 0, codeLen = 0;
    std::string code, matrixName;
    numeric::Matrix table;
    if (!align::frmPairwiseAlnParam::GetAlnParam(kind, gapOpen, gapExtend, code, codeLen, table, matrixName,
                                                 run.parent()))
        return;
    // Starting from Cancel means that a window closed without setting an outcome is treated as a
    // cancel, not as a finished tree.
    tree::Done0Cancel1Error2 outcome = tree::Done0Cancel1Error2::Cancel;
    std::string sOut, sError, sNHTree;
    tree::frmDistOpt::RunDistUnaligned(kind, gapOpen, gapExtend, code, codeLen, table, outcome, false, seqs, names,
                                       static_cast<int>(seqs.size()), sOut, sError, sNHTree, anchors, run.parent());
    // The scoring scheme is added only to a finished result, so that the tree can be traced back
    // to its penalties and matrix; the other outcomes go to showOutcome with the error text.
    if (outcome == tree::Done0Cancel1Error2::Done) {
        run.showReport(sOut + kCrLf + kCrLf + "[1] Scoring scheme: " + kCrLf + "Gap open penalty      = " +
                       std::to_string(gapOpen) + kCrLf + "Gap extension penalty = " + std::to_string(gapExtend) +
                       kCrLf + "Match-mismatch matrix = " + matrixName + kCrLf + kCrLf);
        return;
    }
    run.showOutcome(outcome, sOut, sError);
}

void RegisterPairwiseTreeCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"PhyPairwise", PhyPairwise_Click}});
}

}  // namespace korvi::app
