// The console pane keeps the end of what a program prints without end.

#include <gtest/gtest.h>

#include <QTextBlock>

#include <string>

#include "phylo/external/ui/ConsolePane.h"
#include "support/QtApp.h"

namespace korvi::phylo::external {
namespace {

TEST(ConsolePaneBound, KeepsTheLastLinesOfAProgramThatPrintsWithoutEnd) {
    test::EnsureQApplication();
    ConsolePane pane("Standard output", nullptr);
    std::string block;
    for (int line = 1; line <= kConsoleLines + 5000; ++line) block += "line " + std::to_string(line) + "\n";
    pane.objDOS_ReceiveOutputs(block);
    pane.objDOS_ReceiveOutputs({});
    EXPECT_EQ(pane.blockCount(), kConsoleLines);
    EXPECT_TRUE(pane.toPlainText().endsWith("line " + QString::number(kConsoleLines + 5000) + "\n"));
    EXPECT_FALSE(pane.toPlainText().startsWith("Standard output"));
}

// A program that prints one line without end (a progress count, a sequence
// without breaks) is shown in pieces of kConsoleLineChars characters: each
// piece lays out at once, and the lines kept bound the memory held. Line
// breaks of every kind end a piece, and a character outside the basic plane
// is never split.
TEST(ConsolePaneBound, ShowsALineWithoutEndInPiecesThatKeepAllItsText) {
    test::EnsureQApplication();
    ConsolePane pane("", nullptr);
    const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
    std::string line;
    while (line.size() < 300000) line += "0123456789" + emoji + "abcdefghi";
    for (int count = 0; count < 1000; ++count) line += "\rdone " + std::to_string(count);
    line += "\n" + std::string(kConsoleLineChars - 1, 'x') + emoji + "y\n";
    for (std::size_t at = 0; at < line.size(); at += 4096) pane.objDOS_ReceiveOutputs(line.substr(at, 4096));
    pane.objDOS_ReceiveOutputs({});

    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
        ASSERT_LE(block.length() - 1, kConsoleLineChars) << "block " << block.blockNumber();
        ASSERT_FALSE(block.text().endsWith(QChar(0xD83D))) << "a character split at block " << block.blockNumber();
    }
    QString shown = pane.toPlainText();
    QString sent = QString::fromUtf8(line).replace('\r', '\n');
    EXPECT_EQ(shown.remove('\n'), sent.remove('\n'));
}

}  // namespace
}  // namespace korvi::phylo::external
