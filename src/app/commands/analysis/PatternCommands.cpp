#include "app/commands/analysis/PatternCommands.h"

#include <optional>
#include <string>

#include "analysis/motifs/Motif.h"
#include "analysis/motifs/PolyRuns.h"
#include "analysis/motifs/ui/frmMotif.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/CatchError.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "sequence/SeqBuffer.h"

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
    if (!answer || answer->empty()) return;
    motifs::PolyXQuery query;
    // An answer it cannot read gets its own message, not the error box.
    if (const auto bad = CatchRunError([&] { query = motifs::ParsePolyXAnswer(*answer); })) {
        Refuse(bad->description);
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
        Refuse("Please read in an amino acid sequence file first");
        return;
    }
    if (b.sSeqType != "AA") {
        Refuse("This function is for amino acid sequences only.");
        return;
    }
    std::string motif;
    std::int32_t most = 1;
    if (!motifs::frmMotif::GetMotifParam(motif, most, run.parent())) return;
    std::optional<std::string> report;
    run.step([&] { report = motifs::MotifScanReport(b.sSeq, b.sSeqName, b.lNumSeq, motif, most); });
    if (!report) {
        Refuse("No matches found.");
        return;
    }
    run.showReport(*report);
}

void RegisterPatternCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaMotifScan", AnaMotifScan_Click}, {"AnaPoly", AnaPoly_Click}});
}

}  // namespace korvi::app
