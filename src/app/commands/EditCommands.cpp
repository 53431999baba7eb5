/*
 * Performs text editing, copying and searching on the report display, which at times is fronted by
 * a large view holding the text instead. Handlers therefore first ask LargeViewOf and take the
 * QTextEdit road only when it gives null. Text for the spreadsheet copies comes through
 * SelectedDisplayText, so both sources deliver the same line ends. Apart from undo, the handlers
 * run inside GuardCommand. What they share lies outside this code: the system clipboard, and the
 * display's Tag property, which tells Find Next whether there is a search to repeat.
 */
#include "app/commands/EditCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdint>
#include <limits>
#include <utility>

#include "app/LargeTextView.h"
#include "app/frmStart.h"
#include "foundation/DisplayText.h"
#include "foundation/ErrHandler.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/RichTextBox.h"
#include "foundation/ui/SimpTool.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::app {

namespace {

// Qt marks paragraph ends and line breaks inside a selection with its own
// separators.
std::string WithCrLf(QString text) {
    // Both separators become LF first, so that the one CR LF replacement below catches them all:
    // "a", separator, "b" ends as a, CR, LF, b. With the CR LF step run first, the separators
    // would end as bare LF.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return fromQString(text);
}

void PutOnClipboard(const std::string& text) { QApplication::clipboard()->setText(toQString(text)); }

// The answer to the column prompt: 0 after Cancel; a text that is not a
// whole number of columns is refused naming what was typed.
long ColumnCount(const std::optional<std::string>& answer) {
    if (!answer) return 0;
    // The upper bound is that of 32 bits, 2147483647, which fits a long on every platform. Zero
    // lies below the accepted range, so a 0 from this function can only mean Cancel.
    constexpr std::int32_t kMostColumns = std::numeric_limits<std::int32_t>::max();
    return RequireTypedWhole(*answer, "How many rightmost columns to copy", 1, kMostColumns);
}

// Find All's marking of every occurrence, in the display or in the large
// view that shows the display's text.
std::uint64_t HighlightEvery(QTextEdit& display, const std::string& wanted) {
    if (LargeTextView* view = LargeViewOf(display)) return view->highlightAll(wanted);
    long start = 1;
    return static_cast<std::uint64_t>(HighlightAll(display, wanted, start));
}

}  // namespace

void RegisterEditCommands(CommandTable& table) {
    const std::pair<const char*, void (*)(QTextEdit&)> onDisplay[] = {
        {"EditUndo", EditUndo_Click},
        {"EditCut", EditCut_Click},
        {"EditCopy", EditCopy_Click},
        {"EditCopy2Excel", EditCopy2Excel_Click},
        {"EditCopy2ExcelRightN", EditCopy2ExcelRightN_Click},
        {"EditPaste", EditPaste_Click},
        {"EditPasteTxt", EditPasteTxt_Click},
        {"EditSelectAll", EditSelectAll_Click},
        {"EditFind", EditFind_Click},
        {"EditFindNext", EditFindNext_Click},
        {"EditFindAll", EditFindAll_Click},
    };
    // The lambda copies the handler's pointer, so it does not depend on the local array after
    // registration, and it looks up the display when the command runs.
    for (const auto& entry : onDisplay)
        table.add(entry.first, [handler = entry.second](frmStart& window) { handler(*window.RichTextBox1()); });
    table.add("EditChangeFont", [](frmStart& window) { window.EditChangeFont_Click(); });
    table.add("EditChangeColor", [](frmStart& window) { window.EditChangeColor_Click(); });
}

std::string SelectedDisplayText(const QTextEdit& display, const std::string& command) {
    if (const LargeTextView* view = LargeViewOf(display)) return view->selectedText("\r\n", command);
    // The command name serves only the large view's refusal; a selection in the ordinary display
    // is taken at any size.
    return WithCrLf(display.textCursor().selectedText());
}

std::string WholeDisplayText(const QTextEdit& display, const std::string& command) {
    if (const LargeTextView* view = LargeViewOf(display)) return view->wholeText("\r\n", command);
    // toPlainText already ends its lines with LF, so here the work left is to widen those to CR
    // LF.
    return WithCrLf(display.toPlainText());
}

// Undo is the control's own; it has no handler of its own. The large view
// is never edited, so it has nothing to undo.
void EditUndo_Click(QTextEdit& display) {
    if (!LargeViewOf(display)) UndoTextBox(&display);
}

void EditCut_Click(QTextEdit& display) {
    GuardCommand([&] {
        // No return follows the refusal, so refuseChange must leave by throwing; if it came back,
        // the cut would act on the control behind the large view.
        if (const LargeTextView* view = LargeViewOf(display)) view->refuseChange("Cut");
        display.cut();
    });
}

void EditCopy_Click(QTextEdit& display) {
    GuardCommand([&] {
        // The return leaves the lambda, so the clipboard is not cleared here when the large view
        // does the copying.
        if (const LargeTextView* view = LargeViewOf(display)) return view->copySelection();
        // Copying nothing leaves nothing on the clipboard.
        QApplication::clipboard()->clear();
        display.copy();
    });
}

void EditCopy2Excel_Click(QTextEdit& display) {
    GuardCommand([&] {
        // A selection refused as too large leaves the clipboard as it was.
        const std::string selected = SelectedDisplayText(display, "Copy to Excel");
        QApplication::clipboard()->clear();
        // When Copy2ExcelText gives no table, the clipboard stays empty, since it was cleared just
        // above.
        if (std::optional<std::string> table = Copy2ExcelText(selected)) PutOnClipboard(*table);
    });
}

void EditCopy2ExcelRightN_Click(QTextEdit& display) {
    GuardCommand([&] {
        // The prompt proposes 2. Cancel comes back as 0 and ends the command before the clipboard
        // is touched.
        const long n = ColumnCount(host().inputBox({"How many rightmost columns to copy?", "Input", "2"}));
        if (n == 0) return;
        // Spaces must become tabs before KeepLastTabFields can count fields. The selection is also
        // read before the clear, so a refused one leaves the clipboard as it was.
        std::string text = SpacesToTab(SelectedDisplayText(display, "Copy N rightmost cols to EXCEL"));
        QApplication::clipboard()->clear();
        PutOnClipboard(KeepLastTabFields(text, n));
    });
}

void EditPaste_Click(QTextEdit& display) {
    GuardCommand([&] {
        if (const LargeTextView* view = LargeViewOf(display)) view->refuseChange("Paste");
        display.paste();
    });
}

void EditPasteTxt_Click(QTextEdit& display) {
    GuardCommand([&] {
        if (const LargeTextView* view = LargeViewOf(display)) view->refuseChange("Paste text only");
        // Only the clipboard's plain text is taken, so formatting is dropped. textCursor() returns
        // a copy, but its edits reach the display's document, and insertText replaces a selection
        // if there is one.
        display.textCursor().insertText(QApplication::clipboard()->text());
    });
}

void EditSelectAll_Click(QTextEdit& display) {
    GuardCommand([&] {
        if (LargeTextView* view = LargeViewOf(display)) return view->selectAll();
        display.selectAll();
    });
}

void EditFind_Click(QTextEdit& display) {
    GuardCommand([&] {
        if (LargeTextView* view = LargeViewOf(display)) return view->find();
        FindInText(display);
    });
}

void EditFindNext_Click(QTextEdit& display) {
    GuardCommand([&] {
        // A Tag that is empty, which is also how a property never set reads, means there is no
        // search to repeat, so the command starts one as Find does.
        if (LargeTextView* view = LargeViewOf(display))
            view->findNext();
        else if (display.property("Tag").toString().isEmpty())
            FindInText(display);
        else
            FindNextInText(display);
    });
}

void EditFindAll_Click(QTextEdit& display) {
    GuardCommand([&] {
        // Cancel is folded into the empty answer, so both end the command without a box.
        const std::string wanted = host().inputBox({"Enter the search string: ", "Find All", ""}).value_or("");
        // Nothing to look for: nothing to count.
        if (wanted.empty()) return;
        // A search that finds nothing is still reported, as "0 occurrences of" the wanted text.
        const std::uint64_t n = HighlightEvery(display, wanted);
        host().message(std::to_string(n) + " occurrences of " + wanted + " found.", MsgButtons::OK,
                       MsgIcon::Information);
    });
}

}  // namespace korvi::app
