#include "app/commands/analysis/ExternalCommands.h"

#include <string>

#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "phylo/external/ui/frmExternal.h"
#include "seqio/buffer/MultSetData.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

void PhyRunExternal_Click(AnalysisRun& run) {
    // Multi-set data alone are enough: the PHYLIP and PhyML windows run on every set.
    if (sequence::tSeq().lNumSeq == 0 && seqio::tMultSet().lNumSet == 0) {
        host().message("You have not read in a sequence file yet. Open a sequence file first.", MsgButtons::OK,
                       MsgIcon::Information);
        return;
    }
    std::string sOut;
    if (!phylo::external::frmExternal::RunExternal(sOut, run.parent())) {
        host().message("RunExternal function failed.", MsgButtons::OK, MsgIcon::Information);
        return;
    }
    // A program window closed unrun (or after a refused value) hands back nothing.
    if (sOut.empty()) return;
    run.showReport(sOut);
    if (host().message("Do you wish to save the output?", MsgButtons::YesNo, MsgIcon::None) != MsgResult::Yes) return;
    const std::string path = FileDialogPick("Save to..", "txt,out", 2, oIni().DefaultSaveDir(), "");
    if (path.empty()) return;
    // Retry writes again without running the program or asking anew.
    run.step([&] { ReplaceTextFile(path, sOut); });
}

void RegisterExternalCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"PhyRunExternal", PhyRunExternal_Click}});
}

}  // namespace korvi::app
