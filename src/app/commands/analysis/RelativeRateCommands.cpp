/*
 * Runs a maximum-likelihood relative-rate test on three aligned nucleotide sequences, two ingroup
 * and one outgroup, picked by the user. While it works, a status panel of the main window shows a
 * running notice, and a scope guard puts the panels back on every way out.
 */
#include "app/commands/analysis/RelativeRateCommands.h"

#include <string>

#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "app/frmStart.h"
#include "foundation/Host.h"
#include "phylo/saturation/mCodRates.h"
#include "phylo/saturation/ui/frmRATest.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

// Panels 3 and 4 show the data's length and count again when the command
// ends, however it ends.
class StatusPanelsAfterRun {
public:
    explicit StatusPanelsAfterRun(frmStart* window) : window_(window) {}
    ~StatusPanelsAfterRun() {
        // The window may be null, and then there are no panels to restore.
        if (!window_) return;
        // Reads the buffer at the end of the command, so the panels show its values as they are
        // then.
        const sequence::SeqBuffer& b = sequence::tSeq();
        window_->setPanelText(3, QString::number(b.lSeqLen));
        window_->setPanelText(4, QString::number(b.lNumSeq));
    }
    StatusPanelsAfterRun(const StatusPanelsAfterRun&) = delete;
    StatusPanelsAfterRun& operator=(const StatusPanelsAfterRun&) = delete;

private:
    frmStart* window_;
};

}  // namespace

void PhylRATest_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!b.bIsRNA) {
        Decline("This test is for nucleotide sequences only. The test for amino acid sequences may be implemented "
                "when I have more spare time.");
        return;
    }
    if (!CheckAligned(b)) return;
    if (b.lNumSeq < 3) {
        Decline("The relative-rate test needs three sequences: two ingroup sequences and an outgroup.");
        return;
    }
    // The cast gives null when the parent is not the main window; the test then runs without
    // status text.
    auto* window = qobject_cast<frmStart*>(run.parent());
    // Created before the dialog, so a cancel, a normal end and an exception passing through all
    // restore the panels.
    StatusPanelsAfterRun panels(window);
    int ingroup1 = 0, ingroup2 = 0, outgroup = 0;
    bool codonToo = false;
    // The codon option is tied to the data type: the flag passed is false for NonProtein data.
    if (!phylo::frmRATest::GetRASeq(b.sSeqName, b.lNumSeq, ingroup1, ingroup2, outgroup, b.sSeqType != "NonProtein",
                                    codonToo, run.parent()))
        return;
    if (window) window->setPanelText(3, "Running...");
    std::string report;
    run.step([&] {
        report = phylo::RelativeRateTestML(b.sSeqName[ingroup1], b.sSeq[ingroup1], b.sSeqName[ingroup2],
                                           b.sSeq[ingroup2], b.sSeqName[outgroup], b.sSeq[outgroup], host().progress(),
                                           codonToo);
    });
    run.showReport(report);
}

void RegisterRelativeRateCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"PhylRATest", PhylRATest_Click}});
}

}  // namespace korvi::app
