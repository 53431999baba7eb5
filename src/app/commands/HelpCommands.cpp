#include "app/commands/HelpCommands.h"

#include "app/frmAbout.h"
#include "app/frmStart.h"
#include "app/frmThank.h"
#include "foundation/DataFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/WinAPI.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdlib>

namespace korvi::app {

void RegisterHelpCommands(CommandTable& table) {
    table.add("HelpGeneral", [](frmStart&) { HelpGeneral_Click(); });
    table.add("HelpAbout", [](frmStart& window) { HelpAbout_Click(&window); });
    table.add("HelpAck", [](frmStart& window) { HelpAck_Click(&window); });
    table.add("InetKQ", [](frmStart&) { InetKQ_Click(); });
}

std::string HelpFilePath() { return DataFile("help/index.html"); }

std::string HomePagePath() { return DataFile("help/README.md"); }

namespace {

bool ProgramFound(const QString& name) { return !name.isEmpty() && !QStandardPaths::findExecutable(name).isEmpty(); }

// $BROWSER is a colon-separated list of commands, each perhaps with
// arguments; the first word of any that is found will do.
bool BrowserVariableNamesAProgram() {
    const char* value = std::getenv("BROWSER");
    if (value == nullptr)
        return false;
    for (const QString& command : QString::fromLocal8Bit(value).split(':', Qt::SkipEmptyParts))
        if (ProgramFound(command.section(' ', 0, 0, QString::SectionSkipEmpty)))
            return true;
    return false;
}

bool DesktopNamesAnHtmlHandler() {
    if (!ProgramFound("xdg-mime"))
        return false;
    QProcess query;
    query.start("xdg-mime", {"query", "default", "text/html"});
    if (!query.waitForFinished(5000))
        query.kill();
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

// sensible-browser is left out: it is on every Debian system, browser or
// none, and only hands over to $BROWSER or these two.
bool AnyHtmlViewerPresent() {
    return ProgramFound("x-www-browser") || ProgramFound("gnome-www-browser") || BrowserVariableNamesAProgram() ||
           DesktopNamesAnHtmlHandler();
}

}  // namespace

std::function<bool()> HtmlViewerPresent = AnyHtmlViewerPresent;

std::string NoBrowserHelpMessage(const std::string& page) {
    return "No web browser was found to show the help. The help is the file\r\n" + page +
           "\r\nOpen it in any web browser, or read it as text in any text editor.";
}

// The desktop's opener starts even when no program can show the page, and
// then reports success while nothing appears: ask about a viewer first.
void HelpGeneral_Click() {
    GuardCommand([] {
        const std::string page = HelpFilePath();
        if (!HtmlViewerPresent() || !ShellOpenFile(nullptr, page))
            host().message(NoBrowserHelpMessage(page), MsgButtons::OK, MsgIcon::Information, "General Help");
    });
}

void HelpAbout_Click(QWidget* parent) {
    GuardCommand([&] {
        frmAbout about(parent);
        about.exec();
    });
}

void HelpAck_Click(QWidget* parent) {
    GuardCommand([&] {
        frmThank thanks(parent);
        thanks.exec();
    });
}

void InetKQ_Click(bool networkPresent) {
    GuardCommand([&] {
        if (!networkPresent &&
            host().message("Are you sure that your computer is networked?", MsgButtons::YesNo) == MsgResult::No)
            return;
        ShellRun(HomePagePath(), nullptr);
    });
}

}  // namespace korvi::app
