#include "app/commands/ToolCommands.h"

#include <QPointer>
#include <QTextEdit>

#include "app/commands/CommandTable.h"
#include "app/commands/DisplayFileCommands.h"
#include "app/frmStart.h"
#include "app/tools/frmAlignArray.h"
#include "app/tools/frmFileUtil.h"
#include "calc/ui/Calculator.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/TableJoin.h"
#include "foundation/ui/QtText.h"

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

void ToolFileUtil_Click(QWidget* parent) {
    GuardCommand([&] {
        frmFileUtil window(parent);
        window.exec();
    });
}

void ToolAlignCol_Click(QTextEdit& display) {
    GuardCommand([&] {
        const std::string text = fromQString(display.toPlainText());
        ColumnJoinTables tables;
        std::string problem;
        bool ready = false;
        if (HoldsMarkedTables(text)) {
            ready = TablesFromMarkedText(text, tables, problem);
        } else {
            std::string file1, file2;
            int col1 = 1, col2 = 1;
            if (!frmAlignArray::GetParam(file1, file2, col1, col2, display.window())) return;
            // Retry reads the files again without asking for them anew.
            if (GuardStep([&] { ready = TablesFromFiles(file1, file2, col1, col2, tables, problem); }) !=
                StepResult::Done)
                return;
        }
        std::string joined;
        if (!ready || !JoinTables(tables, joined, problem)) {
            host().message(problem, MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        display.setPlainText(toQString(ReplaceAll(joined, "\r\n", "\n")));
    });
}

void OpenStartFile(frmStart& window, const std::string& path) {
    GuardStep([&] { LoadFileIntoDisplay(window, path); });
}

void RegisterToolCommands(CommandTable& table) {
    table.add("Calc", [](frmStart&) { Calc_Click(); });
    table.add("ToolFileUtil", [](frmStart& window) { ToolFileUtil_Click(&window); });
    table.add("ToolAlignCol", [](frmStart& window) { ToolAlignCol_Click(*window.RichTextBox1()); });
}

}  // namespace korvi::app
