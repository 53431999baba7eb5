#include "foundation/ui/DesktopPages.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTimer>

#include <cstdlib>

#include "foundation/AsciiCase.h"
#include "foundation/DataFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/WinAPI.h"

namespace korvi {

std::string HelpFilePath() { return DataFile("help/index.html"); }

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

// sensible-browser is left out: it is on every Debian system, browser or
// none, and only hands over to $BROWSER or these two.
bool ViewerOnPathOrInBrowserVariable() {
    return ProgramFound("x-www-browser") || ProgramFound("gnome-www-browser") || BrowserVariableNamesAProgram();
}

// The desktop's answer takes as long as the desktop takes (seconds on a busy
// machine): the question runs beside the window, which answers meanwhile, and
// `answered` runs on the window thread once the desktop has named a handler
// or not. One question at a time: a second one while it runs is dropped, as
// its answer would be the same.
QPointer<QProcess> desktopHtmlQuestion;

void AskDesktopForHtmlHandler(const ViewerAnswer& answered) {
    if (desktopHtmlQuestion) return;
    if (!ProgramFound("xdg-mime")) return answered(false);
    auto* query = new QProcess(qApp);
    desktopHtmlQuestion = query;
    auto* limit = new QTimer(query);
    limit->setObjectName("DesktopAnswerLimit");
    limit->setSingleShot(true);
    QObject::connect(limit, &QTimer::timeout, query, &QProcess::kill);
    auto finish = [query, answered](bool named) {
        const ViewerAnswer then = answered;  // the connections that hold `answered` go now
        query->disconnect();
        query->deleteLater();
        desktopHtmlQuestion = nullptr;
        GuardCommand([&] { then(named); });
    };
    QObject::connect(query, &QProcess::finished, query, [query, finish](int, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && !query->readAllStandardOutput().trimmed().isEmpty());
    });
    QObject::connect(query, &QProcess::errorOccurred, query, [finish](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finish(false);
    });
    query->start("xdg-mime", {"query", "default", "text/html"});
    limit->start(DesktopAnswerLimitMs);
}

}  // namespace

std::function<bool()> HtmlViewerPresent = ViewerOnPathOrInBrowserVariable;
std::function<void(const ViewerAnswer&)> AskDesktopForHtmlViewer = AskDesktopForHtmlHandler;

std::string NoBrowserMessage(const std::string& what, const std::string& page) {
    std::string subject = what;
    if (!subject.empty()) subject[0] = UpperAscii(subject[0]);
    return "No web browser was found to show " + what + ". " + subject + " is the file\r\n" + page +
           "\r\nOpen it in any web browser, or read it as text in any text editor.";
}

// The desktop's opener starts even when no program can show the page, and
// then reports success while nothing appears: ask about a viewer first.
void ShowPageOrSayWhy(const std::string& page, const std::string& what, const std::string& title) {
    const auto show = [page, what, title](bool viewerPresent) {
        if (!viewerPresent || !ShellOpenFile(nullptr, page))
            host().message(NoBrowserMessage(what, page), MsgButtons::OK, MsgIcon::Information, title);
    };
    if (HtmlViewerPresent())
        show(true);
    else
        AskDesktopForHtmlViewer(show);
}

void ShowHelp() { ShowPageOrSayWhy(HelpFilePath(), "the help", "General Help"); }

}  // namespace korvi
