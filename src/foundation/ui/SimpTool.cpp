/*
 * Searches a text box, fills numbered lists, centres a control and prints a tall picture page by
 * page. A hit goes through selectNext, which selects it and stores the text with the next start in
 * the box's property. FindNextInText reads that property back, so it needs an earlier hit in the
 * same box.
 */
#include "foundation/ui/SimpTool.h"

#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QTextEdit>
#include <cmath>
#include <utility>

#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"

namespace korvi {

namespace {

constexpr const char* kTitle = "KORVI";
constexpr const char* kTagProperty = "Tag";

// Selects the first occurrence at or after the 0-based position and remembers
// the search; false when there is none.
bool selectNext(QTextEdit& textBox, const QString& wanted, qsizetype from) {
    const qsizetype hit = textBox.toPlainText().indexOf(wanted, from, Qt::CaseSensitive);
    if (hit < 0) return false;
    QTextCursor cursor = textBox.textCursor();
    cursor.setPosition(static_cast<int>(hit));
    cursor.setPosition(static_cast<int>(hit + wanted.size()), QTextCursor::KeepAnchor);
    textBox.setTextCursor(cursor);
    // The stored start is 1-based and one character past the hit's beginning, not its end, so
    // overlapping hits are found too: a hit at 0-based 4 stores 6, and FindNextInText looks from 5
    // on.
    textBox.setProperty(kTagProperty, wanted + "." + QString::number(hit + 2));
    return true;
}

}  // namespace

void FindWith(const std::function<bool(const std::string&)>& selectNext, std::optional<std::string> searchText) {
    if (!searchText) searchText = host().inputBox({"Enter text to be found (case-sensitive):", kTitle, ""}).value_or("");
    if (searchText->empty()) {
        host().message("You specified an empty search string.", MsgButtons::OK, MsgIcon::Information, kTitle);
        return;
    }
    if (!selectNext(*searchText)) host().message("String not found.", MsgButtons::OK, MsgIcon::None, kTitle);
}

void FindInText(QTextEdit& textBox, std::optional<std::string> searchText) {
    FindWith([&](const std::string& wanted) {
        // The search starts where the selection begins, so a hit that is still selected is found
        // again.
        return selectNext(textBox, toQString(wanted), textBox.textCursor().selectionStart());
    }, std::move(searchText));
    textBox.setFocus();
}

void FindNextInText(QTextEdit& textBox) {
    const QString tag = textBox.property(kTagProperty).toString();
    // The last dot separates, because the searched text may hold dots itself: "a.b.6" gives "a.b"
    // and 6.
    const auto dot = tag.lastIndexOf('.');
    if (dot < 0) RaiseError(errnum::InvalidCall, "FindNextInText", "Invalid procedure call or argument");
    const QString wanted = tag.left(dot);
    const qsizetype start = tag.mid(dot + 1).toLongLong();
    if (!selectNext(textBox, wanted, std::max<qsizetype>(start - 1, 0))) FindInText(textBox, fromQString(wanted));
}

void FillNumberedList(QListWidget& listBox, const std::vector<std::string>& names, int n) {
    // For n = 12 the width is 2 and the third entry starts with "03. ". At least n names are
    // needed, as at() throws past the end.
    const auto width = static_cast<int>(std::to_string(std::max(n, 0)).size());
    for (int i = 0; i < n; ++i)
        listBox.addItem(QString("%1. ").arg(i + 1, width, 10, QChar('0')) + toQString(names.at(static_cast<size_t>(i))));
}

void CenterVertically(const QWidget& reference, QWidget& control) {
    // Halves go to the even neighbour (the default rounding mode).
    const double offset = std::nearbyint((reference.height() - control.height()) / 2.0);
    control.move(control.x(), reference.y() + static_cast<int>(offset));
}

void PrintPicturePaged(QPrinter& printer, const std::vector<PrintBand>& bands,
                       const std::function<void(QPainter&)>& draw) {
    const double width = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    QPainter painter;
    if (!painter.begin(&printer))
        RaiseError(errnum::DeviceIOError, "PrintPicturePaged", "The printer could not start the print.");
    for (std::size_t index = 0; index < bands.size(); ++index) {
        if (index > 0) printer.newPage();
        // Each band once, on its own page, and none of it in the margins.
        painter.save();
        painter.setClipRect(QRectF(0, 0, width, bands[index].height));
        // Shifted after the clip is set, so the clip stays in page coordinates: a band with top
        // 1000 lands at the page's upper edge. Without save and restore the shifts would add up
        // from band to band.
        painter.translate(0, -bands[index].top);
        draw(painter);
        painter.restore();
    }
    painter.end();
}

}  // namespace korvi
