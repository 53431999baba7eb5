// Every road to a print dialog, cancelled there: the dialog offers what the
// command prints (the report's selection, when there is one), and the
// command ends without a word (a cancel is the user's choice, no error) and
// prints nothing. The
// census reads the dialog's callers from the source, so that a new print
// command, or a dialog shown some other way, is met the day it is written.

#include <gtest/gtest.h>

#include <QAction>
#include <QPrintDialog>
#include <QTextCursor>
#include <QTextEdit>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/frmStart.h"
#include "foundation/Host.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/SourceCensus.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/view/ui/Naryform.h"

namespace korvi::app::print_roads {
namespace {

// A road to the print dialog: the dialog's caller it reaches (as the census
// names it) and how a user takes it, up to the dialog.
struct PrintRoad {
    const char* name;
    std::string call;
    std::function<void()> print;
    // What the dialog offers to print at first.
    QAbstractPrintDialog::PrintRange range = QAbstractPrintDialog::AllPages;
};

// The report's Print, with the display's first line selected or not.
void PrintReport(bool selected) {
    frmStart window;
    window.RichTextBox1()->setPlainText("Distance matrix:\nface01 0.00000");
    if (selected) {
        QTextCursor cursor = window.RichTextBox1()->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(16, QTextCursor::KeepAnchor);
        window.RichTextBox1()->setTextCursor(cursor);
    }
    window.runCommand("FilePrint");
}

const std::string kTreeWindowsDialog =
    "src/tree/view/ui/Naryform.cpp: PrintDialog = [this](QPrinter& printer) { return ShowPrintDialog(printer, false, "
    "this); };";

const std::string kReportsDialog = "src/app/frmStart.cpp: return ShowPrintDialog(printer, hasSelection, this);";

// A tree window's print command on a small tree.
void PrintTree(const char* command) {
    tree::Naryform form;
    form.PlotTree(tree::TreeTypeNH0Dated1MRC2::NH, "((A:0.1,B:0.2):0.05,C:0.3);", false, false, false, nullptr, false);
    QAction* action = form.findChild<QAction*>(command);
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
}

std::vector<PrintRoad> Roads() {
    return {
        {"the report's File > Print", kReportsDialog, [] { PrintReport(false); }},
        {"the report's File > Print of a selection", kReportsDialog, [] { PrintReport(true); },
         QAbstractPrintDialog::Selection},
        {"the tree window's Print tree (1 page)", kTreeWindowsDialog, [] { PrintTree("FilePrint1Page"); }},
        {"the tree window's Print tree (multiple pages)", kTreeWindowsDialog, [] { PrintTree("FilePrintLarge"); }},
    };
}

TEST(PrintRoads, ACancelInThePrintDialogEndsTheCommandWithoutAWordOrAPrint) {
    test::EnsureQApplication();
    for (const PrintRoad& road : Roads()) {
        SCOPED_TRACE(road.name);
        test::ScriptedHost ui;
        test::UseHost use{ui};
        test::TempFolder folder;
        // A print that went on would land in the folder.
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        int shown = 0;
        test::WhenShown<QPrintDialog>([&shown, &road](QPrintDialog& dialog) {
            ++shown;
            EXPECT_EQ(dialog.printRange(), road.range);
            dialog.printer()->setOutputFileName("printed.pdf");
            dialog.reject();
        });
        road.print();
        std::filesystem::current_path(before);
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

// ---- The census.

// What shows a print dialog, or a dialog about printing of Qt's own.
const std::vector<std::string> kDialogCode = {"QPrintDialog", "QPageSetupDialog", "QPrintPreviewDialog",
                                              "ShowPrintDialog("};
// Includes, and the shared dialog's own declaration and definition.
const std::regex kNoRoad(R"(^#include|^bool ShowPrintDialog\()");

// Lines that are no road of the table, each with the reason.
const std::map<std::string, std::string>& NotInTheTable() {
    static const std::map<std::string, std::string> listed = {
        {"src/foundation/ui/PrintDialog.cpp: QPrintDialog dialog(&printer, parent);",
         "the print dialog itself, which every road shows through ShowPrintDialog"},
    };
    return listed;
}

TEST(PrintRoadsCensus, EveryPrintDialogIsReachedByARoadOfTheTableOrListedWithItsReason) {
    std::map<std::string, std::string> how;
    for (const PrintRoad& road : Roads()) how[road.call] += std::string(how[road.call].empty() ? "" : "; ") + road.name;
    for (const auto& [line, reason] : NotInTheTable()) how.emplace(line, reason);

    const std::map<std::string, std::vector<std::string>> lines = test::SourceLines(kDialogCode, kNoRoad);
    ASSERT_GE(lines.size(), 2u) << "no print dialog found under " << KORVI_SOURCE_DIR << "/src";
    std::cout << "Print dialogs and how each is covered:\n";
    for (const auto& [line, places] : lines) {
        const auto found = how.find(line);
        if (found == how.end()) {
            ADD_FAILURE() << places.front() << ": " << line.substr(line.find(": ") + 2)
                          << "\n  is neither a road of the table nor listed: a print command asks through "
                             "ShowPrintDialog and is cancelled here; list any other with its reason";
            continue;
        }
        for (const std::string& place : places) std::cout << "  " << place << "  " << found->second << "\n";
    }
    for (const auto& [line, reason] : how)
        EXPECT_TRUE(lines.contains(line)) << "listed, but no such line in the source any more: " << line;
}

}  // namespace
}  // namespace korvi::app::print_roads
