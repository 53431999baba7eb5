#include "app/commands/ToolCommands.h"

#include <QPointer>

#include "app/frmStart.h"
#include "calc/ui/Calculator.h"
#include "foundation/ErrHandler.h"

namespace korvi::app {

void Calc_Click() {
    GuardCommand([] {
        static QPointer<calc::Calculator> open;
        if (!open) {
            open = new calc::Calculator;
            open->setAttribute(Qt::WA_DeleteOnClose);
        }
        open->show();
        open->raise();
        open->activateWindow();
    });
}

void RegisterToolCommands(frmStart& window) {
    window.setCommand("Calc", [] { Calc_Click(); });
}

}  // namespace korvi::app
