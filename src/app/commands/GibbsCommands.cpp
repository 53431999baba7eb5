/*
 * Searches the buffer's sequences for motifs with a Gibbs sampler, after narrowing them down in
 * two passes. Unresolved sequences go first, then, once the options are known, those that are too
 * short; after each pass at least two must remain. The sampler then runs as a step of the
 * AnalysisRun, which shows the report.
 */
#include "app/commands/GibbsCommands.h"

#include <string>
#include <vector>

#include "analysis/motifs/gibbs/GibbsSampler.h"
#include "analysis/motifs/gibbs/ui/frmGibbsSampler.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/Host.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

constexpr char kGibbsIntro[] =
    "The Gibbs sampler in KORVI assumes fully resolved nucleotide or amino acid sequences. If you have unresolved "
    "sequences, they will be excluded in the computation. Proceed?";

// Expects the list after filtering, since its size is both tested and quoted as the number that
// qualify.
bool RequireTwo(const std::vector<std::string>& seqs, const std::string& which) {
    return Require(seqs.size() >= 2, "The Gibbs sampler needs at least two " + which + "; " +
                                         std::to_string(seqs.size()) + " of the sequences in memory qualify.");
}

}  // namespace

void BioinfoGibbs_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b)) return;
    if (host().message(kGibbsIntro, MsgButtons::YesNo, MsgIcon::None, "Info") != MsgResult::Yes) return;
    const bool bIsAA = b.sSeqType == "AA";
    const auto n = static_cast<std::size_t>(b.lNumSeq);
    // Names are copied over the same range as the sequences, so the filters can drop both
    // together.
    std::vector<std::string> seqs(b.sSeq.begin(), b.sSeq.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<std::string> names(b.sSeqName.begin(), b.sSeqName.begin() + static_cast<std::ptrdiff_t>(n));
    // Filtering before the options window spares the user from filling it in for a set that is
    // already too small.
    motifs::KeepResolvedForGibbs(seqs, names, bIsAA);
    if (!RequireTwo(seqs, "fully resolved sequences")) return;
    motifs::GibbsOptions options;
    if (!motifs::frmGibbsSampler::GetGibbsParam(bIsAA, options, run.parent())) return;
    // This pass needs lMinSeqLen, hence the second check: of five resolved sequences with one long
    // enough, the command ends naming 1.
    motifs::KeepLongForGibbs(seqs, names, options.lMinSeqLen);
    if (!RequireTwo(seqs, "fully resolved sequences of at least " + std::to_string(options.lMinSeqLen) + " letters"))
        return;
    std::string report;
    run.step([&] {
        motifs::GibbsSiteSampler(seqs, names, static_cast<std::int32_t>(seqs.size()), options, report,
                                 host().progress());
    });
    run.showReport(report);
}

void RegisterGibbsCommands(CommandTable& table) { AddAnalysisCommands(table, {{"BioinfoGibbs", BioinfoGibbs_Click}}); }

}  // namespace korvi::app
