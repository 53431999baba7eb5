#pragma once
// The Graphics menu of the main window: property profiles along the
// sequences of the buffer drawn in the graph window, and the equation plot
// that does nothing.

#include "stats/charts/PropProfiles.h"

namespace korvi::app {

class CommandTable;
class frmStart;

// The profile functions of the property tables. The amino-acid and the
// nucleotide-step tables are modules of their own areas; until one is
// present its command says so instead of drawing.
struct GraphicsPropertyServices {
    stats::charts::AAProfileFunction aaProfile;
    stats::charts::StepProfileFunction dinucProfile;
    stats::charts::StepProfileFunction tetranucProfile;
};
GraphicsPropertyServices& PropertyServices();

void GraphAAProp_Click(frmStart& window);
void GraphDinucProp_Click(frmStart& window);
void GraphTetraNucProp_Click(frmStart& window);

// Binds the commands of this file to their menu items of the main window.
void RegisterGraphicsCommands(CommandTable& table);

}  // namespace korvi::app
