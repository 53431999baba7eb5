/*
 * Checks that QtHost turns requests for messages, progress and trees into Qt widgets or calls to a
 * registered viewer. A message box holds up its caller until it is answered, so each box test
 * first arranges with WhenBoxShows what to inspect and press, and then makes the call that opens
 * the box. The pressed button comes back as that call's result. Progress and trees need a bar or a
 * viewer registered first.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "foundation/ErrHandler.h"
#include "foundation/ui/QtHost.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"
#include "foundation/HostRequests.h"

using namespace korvi;

namespace {

// Runs `inspect` on the modal box once it is up, then presses `press`.
void WhenBoxShows(std::function<void(QMessageBox&)> inspect, QMessageBox::StandardButton press) {
    // Both arguments are captured by value, since the box comes up after this function has
    // returned. The button pressed must be one the box has: button() gives null for any other.
    test::WhenModal<QMessageBox>([inspect, press](QMessageBox& box) {
        inspect(box);
        box.button(press)->click();
    });
}

}  // namespace

TEST(QtHost, TheErrorBoxHasAbortRetryIgnoreWithAbortAsDefault) {
    test::EnsureQApplication();
    QtHost qtHost;
    test::UseHost use(qtHost);
    WhenBoxShows(
        [](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), "System disk error!");
            EXPECT_EQ(box.text(), "Disk is full!\n\nChange disks or delete \nunwanted files!");
            EXPECT_EQ(box.icon(), QMessageBox::Critical);
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            EXPECT_EQ(box.standardButtons(), QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
            EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::Abort));
        },
        QMessageBox::Ignore);
    // Ignore is pressed, not the default Abort, so the result can only come from the press.
    EXPECT_EQ(HandleError(61), ErrorAction::Ignore);
}

TEST(QtHost, DefaultButtonIsAPositionInTheSet) {
    test::EnsureQApplication();
    QtHost qtHost;
    WhenBoxShows(
        [](QMessageBox& box) {
            EXPECT_EQ(static_cast<QAbstractButton*>(box.defaultButton()), box.button(QMessageBox::No));
        },
        QMessageBox::Yes);
    // The 2 counts from one through Yes, No, Cancel and so makes No the default, while Yes is
    // pressed.
    EXPECT_EQ(qtHost.messageBox({"Go on?", MsgButtons::YesNoCancel, MsgIcon::Question, "KORVI", 2}), MsgResult::Yes);
}

// A box lays out its whole text before it appears; a text of a million
// characters kept it away for most of a minute.
TEST(QtHost, BoxesShowAtMostAFewThousandCharacters) {
    test::EnsureQApplication();
    QtHost qtHost;
    const struct {
        std::string text;
        QString starts;
    } cases[] = {
        {std::string(1'000'000, 'x'), QString(100, QLatin1Char('x'))},
        {"line\r\n" + std::string(100'000, 'y'), QStringLiteral("line\nyyy")},
        {[] {  // UTF-8 letters of two bytes, cut anywhere, stay themselves
             // The single "a" puts every two-byte letter at an odd offset, so a cut after 4,000
             // bytes would split one.
             std::string text = "a";
             for (int k = 0; k < 100'000; ++k) text += "\xc3\xa9";
             return text;
         }(),
         QString::fromUtf8("a\xc3\xa9\xc3\xa9")},
    };
    for (const auto& c : cases) {
        WhenBoxShows(
            [&c](QMessageBox& box) {
                // The limit leaves room for 4,000 characters and the closing ellipsis.
                EXPECT_LE(box.text().size(), 4001);
                EXPECT_TRUE(box.text().startsWith(c.starts)) << box.text().left(20).toStdString();
                EXPECT_TRUE(box.text().endsWith(QChar(0x2026)));
            },
            QMessageBox::Ok);
        EXPECT_EQ(qtHost.messageBox({c.text, MsgButtons::OK, MsgIcon::None, "KORVI", 1}), MsgResult::OK);
    }
    WhenBoxShows([](QMessageBox& box) { EXPECT_EQ(box.text(), "short\nas it is"); }, QMessageBox::Ok);
    qtHost.messageBox({"short\r\nas it is", MsgButtons::OK, MsgIcon::None, "KORVI", 1});
}

TEST(QtHost, ProgressMapsRealRangesOntoTheBar) {
    test::EnsureQApplication();
    QtHost qtHost;
    qtHost.progress().setValue(5);  // no bar yet: nothing happens
    QProgressBar bar;
    qtHost.setProgressBar(&bar);
    qtHost.progress().setRange(0, 0.5);
    qtHost.progress().setValue(0.125);
    // 0.125 is a quarter of 0.5; multiplying avoids assuming the bar's own maximum.
    EXPECT_EQ(bar.value() * 4, bar.maximum());
    qtHost.progress().setRange(10, 10);  // empty range: the bar stays at its start
    // Scaling by position within the range would divide 0 by 0 here.
    qtHost.progress().setValue(10);
    EXPECT_EQ(bar.value(), 0);
}

TEST(QtHost, TreesGoToTheRegisteredViewer) {
    QtHost qtHost;
    qtHost.showTree({"(a,b);", "none yet", 0, true});  // nothing registered: nothing shown
    std::string shown;
    qtHost.setTreeViewer([&](const TreeShowRequest& r) { shown = r.newick; });
    qtHost.showTree({"(a,(b,c));", "Tree", 0, true});
    EXPECT_EQ(shown, "(a,(b,c));");
}
