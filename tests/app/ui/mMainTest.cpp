#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include "app/frmStart.h"
#include "app/mMain.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/OwnRuntimeDir.h"

#include <QWidget>
#include <cstdlib>
#include <optional>

using namespace korvi::app;

TEST(mMain, SplashWaitEndsTwoSecondsAfterTheRoundedSecond) {
    struct Case {
        double clock, wait;
    } cases[] = {{10.4, 1.6}, {10.6, 2.4}, {10.5, 1.5}, {11.5, 2.5}, {0.0, 2.0}};
    for (const Case& c : cases) EXPECT_NEAR(SplashWaitSeconds(c.clock), c.wait, 1e-9) << c.clock;
}

TEST(mMain, SecondCopyFindsTheLock) {
    static QTemporaryDir dir;  // outlives the lock the program keeps to its end
    const QString path = QDir(dir.path()).filePath("korvi.lock");
    QLockFile other(path);
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_TRUE(PreviousInstanceRunning(path));
    other.unlock();

    const QString mine = QDir(dir.path()).filePath("mine.lock");
    EXPECT_FALSE(PreviousInstanceRunning(mine));
    EXPECT_FALSE(PreviousInstanceRunning(mine));  // our own lock is no other copy
    QLockFile later(mine);
    EXPECT_FALSE(later.tryLock(0));
    EXPECT_FALSE(InIDE());
}

namespace {
QWidget* TopLevel(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name) return w;
    return nullptr;
}
}  // namespace

// A command line of any content shows the main window at once.
TEST(mMain, CommandLineStartsWithoutSplash) {
    korvi::test::EnsureQApplication();
    korvi::test::OwnRuntimeDir runtime;
    korvi::test::ScriptedHost host;  // no prompt expected
    korvi::test::UseHost use(host);
    korvi::test::TempFolder folder;
    korvi::test::WriteWholeFile(folder / "some file.fas", ">x\nACGT\n");
    Main({"korvi", QString::fromStdString(folder / "some file.fas")});
    auto* main = qobject_cast<frmStart*>(TopLevel("frmStart"));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(TopLevel("frmSplash"), nullptr);
    EXPECT_TRUE(host.busyCalls.empty());
    // The file the desktop handed over is opened.
    EXPECT_EQ(main->RichTextBox1()->toPlainText(), ">x\nACGT");
    delete main;
}

TEST(mMain, MissingCommandLineFileGetsTheErrorBox) {
    korvi::test::EnsureQApplication();
    korvi::test::OwnRuntimeDir runtime;
    korvi::test::ScriptedHost host;
    korvi::test::UseHost use(host);
    host.answerMessage(korvi::MsgResult::Ignore);
    Main({"korvi", "/nonexistent/some file.fas"});
    QWidget* main = TopLevel("frmStart");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("File not found"), std::string::npos);
    delete main;
}

// Without a command line the splash comes first, says when another copy
// runs (as a caution: this copy opens as well, and its box says so), and
// gives way to the main window after about two seconds.
TEST(mMain, SplashStartWarnsOfARunningCopy) {
    korvi::test::EnsureQApplication();
    korvi::test::OwnRuntimeDir runtime;
    QLockFile other(InstanceLockPath());
    ASSERT_TRUE(other.tryLock(0));

    korvi::test::ScriptedHost host;
    korvi::test::UseHost use(host);
    host.answerMessage(korvi::MsgResult::OK);
    Main({"korvi"});
    other.unlock();

    ASSERT_EQ(host.messages.size(), 1u);
    const std::string name = ProgramFileName();
    EXPECT_EQ(host.messages[0].text, name + " is already running. This copy opens as well.");
    EXPECT_EQ(host.messages[0].title, name + " is running. Multiple copies of KORVI may write each other's output.");
    EXPECT_EQ(host.messages[0].icon, korvi::MsgIcon::Exclamation);
    EXPECT_EQ(host.busyCalls, (std::vector<bool>{true, false}));
    QWidget* splash = TopLevel("frmSplash");
    EXPECT_TRUE(splash == nullptr || !splash->isVisible());
    QWidget* main = TopLevel("frmStart");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    delete main;
    delete splash;  // closed but not yet deleted: the next test must not find it
}
