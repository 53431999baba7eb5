#include "app/commands/analysis/AnalysisCommands.h"

#include "app/commands/analysis/ClockCommands.h"
#include "app/commands/analysis/CodDiffCommands.h"
#include "app/commands/analysis/CodonSiteCommands.h"
#include "app/commands/analysis/CodonUsageCommands.h"
#include "app/commands/analysis/ComparativeCommands.h"
#include "app/commands/analysis/DatingCommands.h"
#include "app/commands/analysis/ExternalCommands.h"
#include "app/commands/analysis/LikelihoodCommands.h"
#include "app/commands/analysis/MotifMatrixCommands.h"
#include "app/commands/analysis/NucleotideCommands.h"
#include "app/commands/analysis/PairwiseTreeCommands.h"
#include "app/commands/analysis/PatternCommands.h"
#include "app/commands/analysis/ProteinCommands.h"
#include "app/commands/analysis/RecombCommands.h"
#include "app/commands/analysis/RelativeRateCommands.h"
#include "app/commands/analysis/SaturationCommands.h"
#include "app/commands/analysis/SiteRateCommands.h"
#include "app/commands/analysis/SubstPatternCommands.h"
#include "app/commands/analysis/SummaryCommands.h"
#include "app/commands/analysis/TreeBuildCommands.h"
#include "app/commands/analysis/TreeViewCommands.h"

namespace korvi::app {

void RegisterAnalysisCommands(CommandTable& table) {
    RegisterClockCommands(table);
    RegisterCodDiffCommands(table);
    RegisterCodonSiteCommands(table);
    RegisterCodonUsageCommands(table);
    RegisterComparativeCommands(table);
    RegisterDatingCommands(table);
    RegisterExternalCommands(table);
    RegisterLikelihoodCommands(table);
    RegisterMotifMatrixCommands(table);
    RegisterNucleotideCommands(table);
    RegisterPairwiseTreeCommands(table);
    RegisterPatternCommands(table);
    RegisterProteinCommands(table);
    RegisterRecombCommands(table);
    RegisterRelativeRateCommands(table);
    RegisterSaturationCommands(table);
    RegisterSiteRateCommands(table);
    RegisterSubstPatternCommands(table);
    RegisterSummaryCommands(table);
    RegisterTreeBuildCommands(table);
    RegisterTreeViewCommands(table);
}

}  // namespace korvi::app
