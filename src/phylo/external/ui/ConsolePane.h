#pragma once
// The console pane of the program windows: what a running program prints is
// appended as it arrives, and the pane keeps its end in view. Bytes are read
// as UTF-8, or as Latin-1 where they are not valid UTF-8; a character cut
// between two blocks is joined before it is shown. The pane keeps the last
// kConsoleLines lines, and shows a line longer than kConsoleLineChars in
// pieces of that length, so that a program printing without end cannot
// exhaust the memory, and a line without end does not hold the window while
// it is laid out. A carriage return alone goes back to the start of the
// pane's last line, as a terminal's does, and what follows takes that line's
// place: a progress count that rewrites itself shows its last count on one
// line. A carriage return before a line feed ends the line, also when the two
// come in different blocks.

#include <QPlainTextEdit>
#include <QTextCursor>

#include <chrono>
#include <string>
#include <string_view>

namespace korvi::phylo::external {

inline constexpr int kConsoleLines = 100000;
inline constexpr int kConsoleLineChars = 1000;

class ConsolePane : public QPlainTextEdit {
public:
    // `heading` is the pane's first line ("Standard output"), or empty.
    ConsolePane(const QString& heading, QWidget* parent);

    // One block of a program's output; the empty block that ends a run
    // shows what was held back.
    void objDOS_ReceiveOutputs(std::string_view CommandOutputs);

private:
    void appendText(std::string_view bytes);
    void writeText(QTextCursor& end, const QString& text);

    std::string heldBack_;
    int lineChars_ = 0;      // in the pane's last line so far
    bool returned_ = false;  // a carriage return came after the last character
    std::chrono::steady_clock::time_point lastPaint_{};
};

}  // namespace korvi::phylo::external
