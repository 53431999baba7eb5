/*
 * Sets up memory handling, signals and locale, then the host with its two window kinds, before
 * Main opens a window and the event loop takes over.
 */
#include "app/GuardedApplication.h"
#include "app/mMain.h"
#include "foundation/Host.h"
#include "foundation/LargeMemory.h"
#include "foundation/ProgramLocale.h"
#include "foundation/SignalCleanup.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtHost.h"
#include "foundation/ui/WinAPI.h"
#include "stats/charts/ui/frmGraphics.h"
#include "tree/view/ui/Naryform.h"

int main(int argc, char* argv[]) {
    korvi::KeepLargeBlocksForReuse();
    korvi::InstallSignalCleanup();
    korvi::app::GuardedApplication app(argc, argv);
    korvi::UseProgramLocale();
    korvi::KeepWindowsOnScreen();
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    korvi::tree::RegisterTreeWindow(qtHost);
    korvi::stats::charts::RegisterGraphWindow(qtHost);

    korvi::app::Main(app.arguments());
    const int code = app.exec();

    korvi::CloseIni();  // the settings are written when the program ends
    // Cleared before main returns, because qtHost is a local object and the pointer would outlive
    // it.
    korvi::setHost(nullptr);
    return code;
}
