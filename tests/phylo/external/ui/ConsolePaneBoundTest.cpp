// The console pane keeps the end of what a program prints without end.

#include <gtest/gtest.h>

#include <QTextBlock>

#include <algorithm>
#include <string>
#include <vector>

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

// What the pane shows, line by line.
std::vector<QString> ShownLines(const ConsolePane& pane) {
    std::vector<QString> lines;
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next())
        lines.push_back(block.text());
    return lines;
}

// A program's output cut into the blocks the pane receives.
using Cut = std::vector<std::string> (*)(const std::string&);

std::vector<std::string> Whole(const std::string& output) { return {output}; }

std::vector<std::string> InBlocksOf4096(const std::string& output) {
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < output.size(); at += 4096) blocks.push_back(output.substr(at, 4096));
    return blocks;
}

// Every cut there is: line breaks and characters split between blocks.
std::vector<std::string> ByteByByte(const std::string& output) {
    std::vector<std::string> blocks;
    for (const char byte : output) blocks.emplace_back(1, byte);
    return blocks;
}

// As a progress count is written: each count in a block of its own.
std::vector<std::string> CountByCount(const std::string& output) {
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t next = std::min(output.find('\r', at + 1), output.size());
        blocks.push_back(output.substr(at, next - at));
        at = next;
    }
    return blocks;
}

// A progress count writing a carriage return alone before each count,
// `count` counts.
std::string ProgressCount(int count) {
    std::string output;
    for (int k = 0; k < count; ++k) output += "\rdone " + std::to_string(k);
    return output;
}

QString Repeated(char c, int times) { return QString(times, QChar::fromLatin1(c)); }

const std::string kEmoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
const QString kEmojiShown = QString::fromUtf8(kEmoji);

// Every line shown reads whole, whatever blocks the output came in. A line
// longer than kConsoleLineChars shows in pieces of that length, a character
// outside the basic plane never split; a carriage return alone goes back to
// the start of the last line shown, and what follows takes its place (a
// progress count shows its last count); one before a line feed ends the line.
TEST(ConsolePaneBound, ShowsEveryLineWholeWhateverBlocksItCameIn) {
    test::EnsureQApplication();
    const struct {
        const char* what;
        std::string output;
        std::vector<QString> shown;
        std::vector<Cut> cuts;
    } cases[] = {
        {"a progress count of about 5,000 characters", ProgressCount(600), {"done 599"},
         {Whole, InBlocksOf4096, ByteByByte, CountByCount}},
        {"a progress count longer than the lines kept", ProgressCount(kConsoleLines + 10) + "\n",
         {"done " + QString::number(kConsoleLines + 9), ""}, {InBlocksOf4096}},
        {"lines ended by CR LF, one pair split between blocks", std::string(4095, 'p') + "\r\nnext\r\n",
         {Repeated('p', 1000), Repeated('p', 1000), Repeated('p', 1000), Repeated('p', 1000), Repeated('p', 95),
          "next", ""},
         {Whole, InBlocksOf4096, ByteByByte}},
        {"a line of 2,500 characters", std::string(2500, 'a') + "\n",
         {Repeated('a', 1000), Repeated('a', 1000), Repeated('a', 500), ""}, {Whole, InBlocksOf4096, ByteByByte}},
        {"a character outside the basic plane at the end of a piece", std::string(999, 'x') + kEmoji + "y\n",
         {Repeated('x', 999), kEmojiShown + "y", ""}, {Whole, ByteByByte}},
        {"the same at the end of a block of 4,096 bytes",
         std::string(4094, 'w') + kEmoji + "\n" + std::string(999, 'x') + kEmoji + "\n",
         {Repeated('w', 1000), Repeated('w', 1000), Repeated('w', 1000), Repeated('w', 1000), Repeated('w', 94) + kEmojiShown,
          Repeated('x', 999), kEmojiShown, ""},
         {InBlocksOf4096}},
        {"a count after a long line takes the place of its last piece", std::string(2500, 'a') + "\rdone 1\rdone 2\n",
         {Repeated('a', 1000), Repeated('a', 1000), "done 2", ""}, {Whole, ByteByByte}},
        {"a shorter line after a carriage return leaves nothing of the longer one", "line one\rLINE\nnext",
         {"LINE", "next"}, {Whole, ByteByByte}},
        {"a carriage return twice before a line feed", "end\r\r\nnext\n", {"end", "next", ""}, {Whole, ByteByByte}},
    };
    for (const auto& c : cases) {
        for (const Cut cut : c.cuts) {
            ConsolePane pane("Standard output", nullptr);
            for (const std::string& block : cut(c.output)) pane.objDOS_ReceiveOutputs(block);
            pane.objDOS_ReceiveOutputs({});
            std::vector<QString> expected = {"Standard output"};
            expected.insert(expected.end(), c.shown.begin(), c.shown.end());
            EXPECT_EQ(ShownLines(pane), expected) << c.what;
        }
    }
}

}  // namespace
}  // namespace korvi::phylo::external
