/*
 * Opens the recombination window on the aligned sequences in the shared buffer and shows the
 * report it returns. The checks for loaded, aligned and non-binary data must come before the data
 * type is turned into a kind number.
 */
#include "app/commands/analysis/RecombCommands.h"

#include <string>

#include "analysis/comparative/ui/frmViralRecomb.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

void PhylRecomb_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckAligned(b)) return;
    if (!Require(b.sSeqType != "Binary",
                 "This function is for nucleotide, amino acid or codon sequences, not for binary data."))
        return;
    // NonProtein gives 0, AA gives 1 and whatever is left counts as codon data, 2. This holds only
    // because Binary was turned away above; a new data type would silently become 2.
    const int kind = b.sSeqType == "NonProtein" ? 0 : b.sSeqType == "AA" ? 1 : 2;
    std::string report;
    // The window works on copies: moving the query leaves the buffer alone.
    if (analysis::comparative::frmViralRecomb::DoViralRecomb(b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen, kind, report,
                                                             run.parent()))
        run.showReport(report);
}

void RegisterRecombCommands(CommandTable& table) { AddAnalysisCommands(table, {{"PhylRecomb", PhylRecomb_Click}}); }

}  // namespace korvi::app
