#pragma once
// The commands the main window answers itself (File > Exit and Test, Tools >
// Options) and the leaves of the menu bar that do nothing when chosen.

#include "app/commands/CommandTable.h"

namespace korvi::app {

void RegisterMainWindowCommands(CommandTable& table);

}  // namespace korvi::app
