#pragma once
// Pages of the program's own (its help, its home page) shown by the
// desktop's viewer of web pages, or a box that says why they cannot be and
// where the page is. Every window's help goes through here.

#include <functional>
#include <string>

namespace korvi {

// The program's help page, in its data folder ("help/", copied there from
// doc/help by the build).
std::string HelpFilePath();

// Whether the machine has a program to show a web page that is found without
// asking another program: x-www-browser, gnome-www-browser or a command of
// $BROWSER. Tests put their own answer in its place.
extern std::function<bool()> HtmlViewerPresent;
// Asks the desktop whether it has a handler for HTML pages (xdg-mime) without
// waiting for the answer: the answer is handed on later, on the window
// thread; no answer within DesktopAnswerLimitMs counts as none, and the
// question is ended. Tests put their own answer in its place, or lengthen the
// limit where the machine may be slow to start the stand-in they put on the
// path.
using ViewerAnswer = std::function<void(bool viewerPresent)>;
extern std::function<void(const ViewerAnswer&)> AskDesktopForHtmlViewer;
inline int DesktopAnswerLimitMs = 5000;

// What the user is told when no web browser shows `what` ("the help"), the
// file `page`.
std::string NoBrowserMessage(const std::string& what, const std::string& page);

// Shows the file `page` in a web browser; without one, or when the desktop
// starts none, a box titled `title` says so and where the page is. Returns at
// once: where the desktop has to be asked, the page or the box follows its
// answer.
void ShowPageOrSayWhy(const std::string& page, const std::string& what, const std::string& title);
// The help page, as F1 and every Help > General Help show it.
void ShowHelp();

}  // namespace korvi
