#include "phylo/external/ui/ConsolePane.h"

#include <QScrollBar>

#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/QtText.h"

namespace korvi::phylo::external {

namespace {

// How many bytes at the end start a UTF-8 character that the next block completes.
std::size_t UnfinishedCharacter(std::string_view bytes) {
    const std::size_t look = std::min<std::size_t>(3, bytes.size());
    for (std::size_t back = 1; back <= look; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// What ends a line of the pane; a carriage return alone goes back to its start.
bool IsLineBreak(QChar ch) { return ch == u'\n' || ch == QChar::ParagraphSeparator; }

}  // namespace

ConsolePane::ConsolePane(const QString& heading, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName("txtScreen");
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setMaximumBlockCount(kConsoleLines);
    setFont(FixedPitchFont("Courier New", 9));
    if (!heading.isEmpty()) setPlainText(heading + "\n");
}

void ConsolePane::objDOS_ReceiveOutputs(std::string_view CommandOutputs) {
    if (CommandOutputs.empty()) {
        appendText(heldBack_);
        heldBack_.clear();
        return;
    }
    heldBack_.append(CommandOutputs);
    const std::size_t keep = UnfinishedCharacter(heldBack_);
    appendText(std::string_view(heldBack_).substr(0, heldBack_.size() - keep));
    heldBack_.erase(0, heldBack_.size() - keep);
}

void ConsolePane::appendText(std::string_view bytes) {
    if (bytes.empty()) return;
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    writeText(end, toQString(bytes));
    end.endEditBlock();
    moveCursor(QTextCursor::End);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // A running program holds the event loop: the pane paints itself now and
    // then, without letting other events (clicks, keys) in.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPaint_ < std::chrono::milliseconds(50)) return;
    lastPaint_ = now;
    viewport()->repaint();
}

void ConsolePane::writeText(QTextCursor& end, const QString& text) {
    QString pieces;  // for the pane's last line, not inserted yet
    pieces.reserve(text.size() + text.size() / kConsoleLineChars);
    for (const QChar ch : text) {
        if (ch == u'\r') {
            returned_ = true;
            continue;
        }
        if (IsLineBreak(ch)) {
            pieces += u'\n';
            lineChars_ = 0;
            returned_ = false;
            continue;
        }
        if (returned_) {
            end.insertText(pieces);
            pieces.clear();
            end.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            end.removeSelectedText();
            lineChars_ = 0;
            returned_ = false;
        }
        if (!ch.isLowSurrogate() && lineChars_ + (ch.isHighSurrogate() ? 2 : 1) > kConsoleLineChars) {
            pieces += u'\n';
            lineChars_ = 0;
        }
        pieces += ch;
        ++lineChars_;
    }
    end.insertText(pieces);
}

}  // namespace korvi::phylo::external
