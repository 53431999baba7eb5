#include "app/commands/HelpCommands.h"

#include "app/frmAbout.h"
#include "app/frmStart.h"
#include "app/frmThank.h"
#include "foundation/DataFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/DesktopPages.h"

namespace korvi::app {

void RegisterHelpCommands(CommandTable& table) {
    table.add("HelpGeneral", [](frmStart&) { HelpGeneral_Click(); });
    table.add("HelpAbout", [](frmStart& window) { HelpAbout_Click(&window); });
    table.add("HelpAck", [](frmStart& window) { HelpAck_Click(&window); });
    table.add("InetKQ", [](frmStart&) { InetKQ_Click(); });
}

std::string HomePagePath() { return DataFile("help/README.md"); }

void HelpGeneral_Click() { GuardCommand(ShowHelp); }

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
        ShowPageOrSayWhy(HomePagePath(), "the home page", "KORVI home page");
    });
}

}  // namespace korvi::app
