#include "app/commands/ToolCommands.h"

#include <QPointer>
#include <QTextEdit>

#include <optional>

#include "app/commands/CommandTable.h"
#include "app/LargeTextView.h"
#include "app/commands/DisplayFileCommands.h"
#include "app/commands/EditCommands.h"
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

namespace {

// The display's text when it holds a pair of marked tables: a large view is
// searched for the mark a piece at a time before its text is taken whole.
std::optional<std::string> MarkedDisplayText(QTextEdit& display, const std::string& command) {
    if (LargeTextView* view = LargeViewOf(display)) {
        if (!view->contains(kTablesMarker)) return std::nullopt;
    } else if (!HoldsMarkedTables(fromQString(display.toPlainText()))) {
        return std::nullopt;
    }
    return WholeDisplayText(display, command);
}

// What the display showed, for the status bar: the large view's file, or
// the display's own text.
std::string ShownSource(const QTextEdit& display) {
    const LargeTextView* view = LargeViewOf(display);
    return view && !view->path().empty() ? view->path() : "the tables in the display";
}

}  // namespace

void ToolAlignCol_Click(frmStart& window) {
    GuardCommand([&] {
        QTextEdit& display = *window.RichTextBox1();
        ColumnJoinTables tables;
        std::string problem, source;
        bool ready = false;
        if (const std::optional<std::string> text = MarkedDisplayText(display, "Align columns")) {
            ready = TablesFromMarkedText(*text, tables, problem);
            source = ShownSource(display);
        } else {
            std::string file1, file2;
            int col1 = 1, col2 = 1;
            if (!frmAlignArray::GetParam(file1, file2, col1, col2, display.window())) return;
            // Retry reads the files again without asking for them anew.
            if (GuardStep([&] { ready = TablesFromFiles(file1, file2, col1, col2, tables, problem); }) !=
                StepResult::Done)
                return;
            source = file1 + " and " + file2;
        }
        std::string joined;
        if (!ready || !JoinTables(tables, joined, problem)) {
            host().message(problem, MsgButtons::OK, MsgIcon::Exclamation);
            return;
        }
        ShowReportText(display, ReplaceAll(joined, "\r\n", "\n"));
        window.setPanelText(1, toQString("Align columns of " + source));
    });
}

void OpenStartFile(frmStart& window, const std::string& path) {
    GuardStep([&] { LoadFileIntoDisplay(window, path); });
}

void RegisterToolCommands(CommandTable& table) {
    table.add("Calc", [](frmStart&) { Calc_Click(); });
    table.add("ToolFileUtil", [](frmStart& window) { ToolFileUtil_Click(&window); });
    table.add("ToolAlignCol", [](frmStart& window) { ToolAlignCol_Click(window); });
}

}  // namespace korvi::app
