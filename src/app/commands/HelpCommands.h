#pragma once
// The Help menu's commands and the Tools menu's home-page item.

#include <string>

#include "app/commands/CommandTable.h"
#include "foundation/WinAPI.h"

class QWidget;

namespace korvi::app {

void RegisterHelpCommands(CommandTable& table);

// The program's help page and home page, in its data folder ("help/",
// copied there from doc/help and README.md by the build).
std::string HelpFilePath();
std::string HomePagePath();

void HelpGeneral_Click();
void HelpAbout_Click(QWidget* parent);
void HelpAck_Click(QWidget* parent);
// Opens the home page; without a network the user is asked first.
void InetKQ_Click(bool networkPresent = NetworkPresent());

}  // namespace korvi::app
