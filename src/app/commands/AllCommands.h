#pragma once
// Every area's commands, registered in one list: a new area adds its
// Register<Area>Commands line here.

#include "app/commands/CommandTable.h"

namespace korvi::app {

void RegisterAllCommands(CommandTable& table);

}  // namespace korvi::app
