/*
 * Checks the start-up helpers: the splash wait, the version label and the lock that reveals a
 * second running copy. The first two are compared with fixed values, while the last uses real lock
 * files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>

#include "app/frmStart.h"
#include "app/mMain.h"

using namespace korvi::app;

TEST(mMain, SplashWaitEndsTwoSecondsAfterTheRoundedSecond) {
    // Halves round to the even second: 10.5 goes to 10, so the wait is 12 - 10.5 = 1.5, while 11.5
    // goes to 12 and gives 2.5.
    struct Case {
        double clock, wait;
    } cases[] = {{10.4, 1.6}, {10.6, 2.4}, {10.5, 1.5}, {11.5, 2.5}, {0.0, 2.0}};
    for (const Case& c : cases) EXPECT_NEAR(SplashWaitSeconds(c.clock), c.wait, 1e-9) << c.clock;
}

TEST(mMain, VersionLabelHasPlainNumbers) {
    EXPECT_EQ(VersionLabel("1.0.1"), "Version 1.0.1");
    EXPECT_EQ(VersionLabel("01.00.010"), "Version 1.0.10");
    EXPECT_EQ(VersionLabel("2"), "Version 2.0.0");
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
    // The earlier calls took the lock and still hold it.
    EXPECT_FALSE(later.tryLock(0));
    EXPECT_FALSE(InIDE());
}
