#pragma once
// The File menu's network commands: open a sequence file from an FTP server
// and save the buffer to one.

#include "app/commands/CommandTable.h"
#include "foundation/WinAPI.h"

namespace korvi::app {

class frmStart;

void RegisterNetworkCommands(CommandTable& table);

void FileOpenUNIX_Click(frmStart& window, bool networkPresent = NetworkPresent());
void FileSaveUNIX_Click(frmStart& window, bool networkPresent = NetworkPresent());

}  // namespace korvi::app
