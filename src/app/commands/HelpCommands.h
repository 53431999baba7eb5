#pragma once
// The Help menu's commands and the Tools menu's home-page item.

#include <string>

#include "app/commands/CommandTable.h"
#include "foundation/WinAPI.h"

class QWidget;

namespace korvi::app {

void RegisterHelpCommands(CommandTable& table);

// The program's home page, in its data folder ("help/", copied there from
// README.md by the build).
std::string HomePagePath();

// Shows the help page; without a program to show it, says where the page is
// and how to read it. Returns at once: where the desktop has to be asked,
// the page or the message follows its answer.
void HelpGeneral_Click();
void HelpAbout_Click(QWidget* parent);
void HelpAck_Click(QWidget* parent);
// Opens the home page as the help is opened; without a network the user is
// asked first.
void InetKQ_Click(bool networkPresent = NetworkPresent());

}  // namespace korvi::app
