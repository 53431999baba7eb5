// The console pane keeps the end of what a program prints without end.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvi::phylo::external
