#include "app/mMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLockFile>
#include <QTime>
#include <QTimer>

#include <cmath>
#include <map>
#include <memory>

#include "app/commands/ToolCommands.h"
#include "app/frmSplash.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/QtText.h"

namespace korvi::app {

namespace {

frmStart* NewMainWindow() {
    auto* window = new frmStart;
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

// Lets window events run for the given time.
void WaitProcessingEvents(double seconds) {
    if (seconds <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

bool InIDE() { return false; }

QString InstanceLockPath() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("korvi.lock"));
}

bool PreviousInstanceRunning(const QString& lockPath) {
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    if (held.count(lockPath)) return false;
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0);  // a running copy's lock never goes stale by age
    if (!lock->tryLock(0)) return lock->error() == QLockFile::LockFailedError;
    held[lockPath] = std::move(lock);
    return false;
}

std::string ProgramFileName() {
    return fromQString(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

double SplashWaitSeconds(double secondsSinceMidnight) {
    double startSecond = std::nearbyint(secondsSinceMidnight);
    return startSecond + 2 - secondsSinceMidnight;
}

void Main(const QStringList& arguments) {
    if (arguments.size() > 1) {
        // A later copy started without a command line must still see this one.
        PreviousInstanceRunning(InstanceLockPath());
        frmStart* window = nullptr;
        if (GuardStep([&] { window = NewMainWindow(); }) == StepResult::Aborted || !window) return;
        GuardStep([&] { window->show(); });
        // The desktop starts the program with the file the user opened.
        OpenStartFile(*window, fromQString(arguments[1]));
        return;
    }
    frmSplash* splash = nullptr;
    if (GuardStep([&] {
            splash = new frmSplash;
            splash->setAttribute(Qt::WA_DeleteOnClose);
            splash->show();
        }) == StepResult::Aborted)
        return;
    frmStart* window = nullptr;
    host().setBusy(true);
    StepResult loaded = GuardStep([&] { window = NewMainWindow(); });
    host().setBusy(false);
    if (loaded == StepResult::Aborted) return;
    // The time of day can pass midnight during the wait; the wait is measured
    // as a duration so that it still ends after about two seconds.
    WaitProcessingEvents(SplashWaitSeconds(QTime::currentTime().msecsSinceStartOfDay() / 1000.0));
    if (GuardStep([&] { splash->close(); }) == StepResult::Aborted) return;
    if (window) GuardStep([&] { window->show(); });
}

}  // namespace korvi::app
