#pragma once
// The File-menu commands of several data sets: multi-set files, batches of
// files, the binary multi-set file, and the other molecular data files.

#include "app/commands/CommandTable.h"

namespace korvi::app {

void RegisterMultiSetCommands(CommandTable& table);

}  // namespace korvi::app
