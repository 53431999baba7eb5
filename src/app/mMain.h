#pragma once
// The start of the program: the splash window while the main window loads,
// or the main window at once when the program was given a command line.

#include <QString>
#include <QStringList>
#include <string>

namespace korvi::app {

// Call once, after the application object and the Host exist, then run the
// event loop: the program lives in the main window from here on.
void Main(const QStringList& arguments);

// True only inside a development environment: never for a built program.
bool InIDE();

// The lock file that tells running copies of the program apart.
QString InstanceLockPath();
// True when another running copy holds the lock; the first copy takes the
// lock and keeps it until it ends.
bool PreviousInstanceRunning(const QString& lockPath);
// The program's file name without folder and extension.
std::string ProgramFileName();

// Seconds the splash stays after the main window has loaded, from the time
// of day in seconds: until the clock passes its whole second (halves to
// even) plus 2.
double SplashWaitSeconds(double secondsSinceMidnight);

}  // namespace korvi::app
