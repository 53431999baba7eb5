#include "app/commands/AllCommands.h"

#include "app/commands/AlignmentCommands.h"
#include "app/commands/BioinfoHMMCommands.h"
#include "app/commands/DisplayFileCommands.h"
#include "app/commands/EditCommands.h"
#include "app/commands/FileOpen_Click.h"
#include "app/commands/GenBankCommands.h"
#include "app/commands/GenomicsCommands.h"
#include "app/commands/GibbsCommands.h"
#include "app/commands/GraphicsCommands.h"
#include "app/commands/HelpCommands.h"
#include "app/commands/MainWindowCommands.h"
#include "app/commands/MultiSetCommands.h"
#include "app/commands/NetworkCommands.h"
#include "app/commands/NexmlCommands.h"
#include "app/commands/PerceptronCommands.h"
#include "app/commands/SearchCommands.h"
#include "app/commands/SeqFileCommands.h"
#include "app/commands/SeqMakeCommands.h"
#include "app/commands/SeqTypeCommands.h"
#include "app/commands/StructureCommands.h"
#include "app/commands/ToolCommands.h"
#include "app/commands/analysis/AnalysisCommands.h"

namespace korvi::app {

void RegisterAllCommands(CommandTable& table) {
    RegisterMainWindowCommands(table);
    RegisterDisplayFileCommands(table);
    RegisterProcrustesCommands(table);
    RegisterEditCommands(table);
    RegisterHelpCommands(table);
    RegisterToolCommands(table);
    RegisterGraphicsCommands(table);
    RegisterSeqFileCommands(table);
    RegisterNetworkCommands(table);
    RegisterNexmlCommands(table);
    RegisterMultiSetCommands(table);
    RegisterGenBankCommands(table);
    RegisterSeqTypeCommands(table);
    RegisterAnalysisCommands(table);
    RegisterBioinfoHMMCommands(table);
    RegisterGibbsCommands(table);
    RegisterPerceptronCommands(table);
    RegisterStructureCommands(table);
    RegisterSeqMakeCommands(table);
    RegisterGenomicsCommands(table);
    RegisterAlignmentCommands(table);
    RegisterSearchCommands(table);
}

}  // namespace korvi::app
