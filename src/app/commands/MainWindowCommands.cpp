#include "app/commands/MainWindowCommands.h"

#include "app/frmStart.h"

namespace korvi::app {

void RegisterMainWindowCommands(CommandTable& table) {
    table.add("FileExit", [](frmStart& window) { window.FileExit_Click(); });
    table.add("FileTest", [](frmStart& window) { window.FileTest_Click(); });
    table.add("ToolOption", [](frmStart& window) { window.ToolOption_Click(); });
    for (const char* silent : {"PhyDistFace", "PhylMPAA", "ToolDBUtil"}) table.add(silent, [](frmStart&) {});
}

}  // namespace korvi::app
