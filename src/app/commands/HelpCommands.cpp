#include "app/commands/HelpCommands.h"

#include "app/frmAbout.h"
#include "app/frmStart.h"
#include "app/frmThank.h"
#include "foundation/DataFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::app {

void RegisterHelpCommands(CommandTable& table) {
    table.add("HelpGeneral", [](frmStart&) { HelpGeneral_Click(); });
    table.add("HelpAbout", [](frmStart& window) { HelpAbout_Click(&window); });
    table.add("HelpAck", [](frmStart& window) { HelpAck_Click(&window); });
    table.add("InetKQ", [](frmStart&) { InetKQ_Click(); });
}

std::string HelpFilePath() { return DataFile("help/index.html"); }

std::string HomePagePath() { return DataFile("help/README.md"); }

// With no program to show the page, F1 would do nothing at all: say where
// the help is instead.
void HelpGeneral_Click() {
    GuardCommand([] {
        const std::string page = HelpFilePath();
        if (!ShellOpenFile(nullptr, page))
            host().message("No web browser could be started to show the help. The help is the page " + page +
                               "; open it in a web browser.",
                           MsgButtons::OK, MsgIcon::Information, "General Help");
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
