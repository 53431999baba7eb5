#pragma once
// The Help menu's commands and the Tools menu's home-page item.

#include <functional>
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

// Whether the machine has a program to show a web page that is found without
// asking another program: x-www-browser, gnome-www-browser or a command of
// $BROWSER. Tests put their own answer in its place.
extern std::function<bool()> HtmlViewerPresent;
// Asks the desktop whether it has a handler for HTML pages (xdg-mime) without
// waiting for the answer: the answer is handed on later, on the window
// thread; no answer within DesktopAnswerLimitMs counts as none. Tests put
// their own answer in its place, or lengthen the limit where the machine may
// be slow to start the stand-in they put on the path.
using ViewerAnswer = std::function<void(bool viewerPresent)>;
extern std::function<void(const ViewerAnswer&)> AskDesktopForHtmlViewer;
inline int DesktopAnswerLimitMs = 5000;
std::string NoBrowserHelpMessage(const std::string& page);

// Shows the help page; without a program to show it, says where the page is
// and how to read it. Returns at once: where the desktop has to be asked,
// the page or the message follows its answer.
void HelpGeneral_Click();
void HelpAbout_Click(QWidget* parent);
void HelpAck_Click(QWidget* parent);
// Opens the home page; without a network the user is asked first.
void InetKQ_Click(bool networkPresent = NetworkPresent());

}  // namespace korvi::app
