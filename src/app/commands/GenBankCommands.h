#pragma once
// The GenBank commands of the main window: reading sequences fetched from the
// GenBank database. The GenBank and UniGene files themselves open through
// the sequence-file roads, which show the GenBank windows through the main
// window (SeqFileCommands).

#include "app/commands/CommandTable.h"

namespace korvi::app {

void RegisterGenBankCommands(CommandTable& table);

}  // namespace korvi::app
