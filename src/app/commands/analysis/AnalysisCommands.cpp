#include "app/commands/analysis/AnalysisCommands.h"

#include "app/commands/analysis/CodonSiteCommands.h"
#include "app/commands/analysis/CodonUsageCommands.h"
#include "app/commands/analysis/MotifMatrixCommands.h"
#include "app/commands/analysis/NucleotideCommands.h"
#include "app/commands/analysis/ProteinCommands.h"
#include "app/commands/analysis/RelativeRateCommands.h"
#include "app/commands/analysis/SummaryCommands.h"
#include "app/commands/analysis/TreeBuildCommands.h"
#include "app/commands/analysis/TreeViewCommands.h"

namespace korvi::app {

void RegisterAnalysisCommands(CommandTable& table) {
    RegisterCodonSiteCommands(table);
    RegisterCodonUsageCommands(table);
    RegisterMotifMatrixCommands(table);
    RegisterNucleotideCommands(table);
    RegisterProteinCommands(table);
    RegisterRelativeRateCommands(table);
    RegisterSummaryCommands(table);
    RegisterTreeBuildCommands(table);
    RegisterTreeViewCommands(table);
}

}  // namespace korvi::app
