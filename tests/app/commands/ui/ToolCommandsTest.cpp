// Tools > Align columns stopped in the middle of its join.

#include <gtest/gtest.h>

#include <QTextEdit>

#include <string>

#include "app/frmStart.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"

namespace korvi::app {
namespace {

// The join asks whether to stop as it goes through the rows; stopped, it
// shows nothing and says nothing.
TEST(AlignColumns, StopEndsTheJoinAndTheDisplayStays) {
    test::EnsureQApplication();
    test::ScriptedHost host;
    test::UseHost use(host);
    frmStart window;
    std::string marked = "AlignColumn 1 1\n";
    for (int k = 0; k < 20000; ++k) marked += "g" + std::to_string(k) + " " + std::to_string(k) + "\n";
    marked += "AlignColumn\n";
    for (int k = 0; k < 20000; ++k) marked += "g" + std::to_string(k) + " other\n";
    window.RichTextBox1()->setPlainText(QString::fromStdString(marked));
    const QString before = window.RichTextBox1()->toPlainText();
    host.requestCancelAfter(3);
    window.runCommand("ToolAlignCol");
    EXPECT_GE(host.cancelPolls, 3) << "the join went through its rows without asking whether to stop";
    EXPECT_TRUE(host.messages.empty()) << host.messages.front().text;
    EXPECT_TRUE(window.RichTextBox1()->toPlainText() == before) << "a stopped join showed";
}

}  // namespace
}  // namespace korvi::app
