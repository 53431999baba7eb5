#pragma once
// The Help menu's commands and the Tools menu's home-page item.

#include <string>

#include "app/commands/CommandTable.h"
#include "foundation/WinAPI.h"

class QWidget;

namespace korvi::app {

void RegisterHelpCommands(CommandTable& table);

// The program's help page (doc/help/index.html) and home page (README.md),
// found beside the executable or in a folder above it (the source tree of a
// build folder); the name beside the executable when neither has it.
std::string HelpFilePath();
std::string HomePagePath();

void HelpGeneral_Click();
void HelpAbout_Click(QWidget* parent);
void HelpAck_Click(QWidget* parent);
// Opens the home page; without a network the user is asked first.
void InetKQ_Click(bool networkPresent = NetworkPresent());

}  // namespace korvi::app
