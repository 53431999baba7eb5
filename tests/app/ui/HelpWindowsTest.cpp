#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/HelpCommands.h"
#include "app/frmAbout.h"
#include "app/frmSplash.h"
#include "app/frmStart.h"
#include "app/frmThank.h"
#include "app/mMain.h"
#include "foundation/DataFolder.h"
#include "foundation/ui/DesktopPages.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/WinAPI.h"
#include "foundation/ui/frmMyMsgBox.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/OpenedUrls.h"
#include "support/ui/OwnRuntimeDir.h"
#include "support/ui/WindowDriving.h"

using namespace korvi;
using namespace korvi::app;

using test::OpenedUrls;

namespace {

class HelpWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        // Unless a test says otherwise a viewer is found, so the result does not hang on what is
        // installed on the machine.
        HtmlViewerPresent = [] { return true; };
    }
    void TearDown() override {
        // Without this the next fixture would save the replaced hooks as if they were the
        // program's own.
        HtmlViewerPresent = machineCheck;
        AskDesktopForHtmlViewer = desktopQuestion;
        DesktopAnswerLimitMs = answerLimit;
    }

    // Runs the command of a menu item that shows a modal window, and answers
    // the window with `close` once it is up; the window's class name.
    std::string runModal(frmStart& window, const std::string& item, const std::function<void(QWidget*)>& close) {
        std::string shown;
        // Set up before the command, which does not return until the modal window is gone, so
        // `close` has to end it. The name is read first, because the dialog may not outlast its
        // closing. If no window comes up, the result is an empty string.
        test::WhenModal([&](QWidget& dialog) {
            shown = dialog.objectName().toStdString();
            close(&dialog);
        });
        window.runCommand(item);
        return shown;
    }

    // sendEvent delivers the key directly and returns once it is handled, so the window needs no
    // keyboard focus and the effect can be checked on the next line.
    static void press(QWidget* widget, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Copied while the fixture is constructed, which comes before SetUp replaces
    // HtmlViewerPresent.
    const std::function<bool()> machineCheck = HtmlViewerPresent;
    const std::function<void(const ViewerAnswer&)> desktopQuestion = AskDesktopForHtmlViewer;
    const int answerLimit = DesktopAnswerLimitMs;
    test::ScriptedHost host;
    test::UseHost use{host};
};

// Sets an environment variable (or unsets it, given nullopt) for the life of
// the object.
class EnvSwap {
public:
    EnvSwap(const char* name, const std::optional<std::string>& value) : name_(name) {
        // The old value is copied before setenv runs, since the pointer from getenv may not
        // survive the change. A variable that was unset leaves old_ empty and is unset again at
        // the end, which differs from setting it to "".
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    ~EnvSwap() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    // A copy would put the old value back a second time, perhaps over a newer one.
    EnvSwap(const EnvSwap&) = delete;
    EnvSwap& operator=(const EnvSwap&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A desktop of the test's own: its folder alone on the path, holding the
// stand-in xdg-mime that `script` writes for it, and no $BROWSER.
class StandInDesktop {
public:
    explicit StandInDesktop(const std::function<std::string(const test::TempFolder&)>& script) {
        // The path holds nothing but this folder, so a script can use only the shell's builtins
        // and programs named by their full path, such as /bin/sleep.
        test::WriteWholeFile(folder / "xdg-mime", script(folder));
        std::filesystem::permissions(folder / "xdg-mime", std::filesystem::perms::owner_all);
    }
    // Declared before path_, which needs its path, and so destroyed after PATH has been put back.
    test::TempFolder folder;

private:
    const EnvSwap path_{"PATH", folder.path()};
    const EnvSwap browser_{"BROWSER", std::nullopt};
};

TEST_F(HelpWindowsTest, F1OpensTheHelpPageFromTheProgramsFolderWhateverTheCurrentFolder) {
    test::TempFolder elsewhere;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());
    OpenedUrls opened;
    frmStart window;
    EXPECT_EQ(window.menuItem("HelpGeneral")->shortcut(), QKeySequence("F1"));
    window.runCommand("HelpGeneral");
    // Put back before the first ASSERT, which would leave the test early with the process still in
    // the temporary folder.
    std::filesystem::current_path(previous);

    ASSERT_EQ(opened.urls.size(), 1u);
    const std::filesystem::path page = opened.urls[0].toLocalFile().toStdString();
    // The build's copy in the program's data folder, not the source tree's.
    EXPECT_TRUE(std::filesystem::equivalent(page, DataFile("help/index.html")));
    EXPECT_EQ(test::ReadWholeFile(page), test::ReadWholeFile(std::string(KORVI_SOURCE_DIR) + "/doc/help/index.html"));
}

// The pages the program shows through the desktop, by their commands: the
// help (F1) and the home page (Tools), each with what its box calls it.
struct ShownPage {
    const char* command;
    // A function rather than a string, so the path is worked out when a test asks for it and not
    // while the table is set up at program start.
    std::function<std::string()> path;
    const char* what;
    const char* title;
};
const ShownPage kShownPages[] = {{"HelpGeneral", HelpFilePath, "the help", "General Help"},
                                 {"InetKQ", HomePagePath, "the home page", "KORVI home page"}};

// Calls the handlers directly, without a main window. The true passed to InetKQ_Click says that a
// network is present, which keeps the question about the network out of these tests.
void RunPageCommand(const ShownPage& page) {
    if (std::string(page.command) == "InetKQ")
        InetKQ_Click(true);
    else
        HelpGeneral_Click();
}

TEST_F(HelpWindowsTest, WithoutABrowserTheHelpAndTheHomePageSayWhereTheyAreAndHowToReadThem) {
    // A page is shown only when a viewer is known, from the path or from the desktop, and the
    // opener takes files. The third case has a viewer on the path but an opener that starts
    // nothing, and still has to end in the box.
    struct Case {
        bool viewerOnPath;
        bool desktopNamesOne;
        bool openerTakesFiles;  // false: the offscreen desktop starts nothing
        bool pageShown;
    };
    for (const ShownPage& page : kShownPages) {
        for (const Case c : {Case{false, false, true, false}, Case{false, true, true, true},
                             Case{true, false, false, false}, Case{true, false, true, true}}) {
            SCOPED_TRACE(std::string(page.command) + " " + std::to_string(c.viewerOnPath) +
                         std::to_string(c.desktopNamesOne) + std::to_string(c.openerTakesFiles));
            // A fresh Host for each case, so that its messages are counted from zero.
            test::ScriptedHost scripted;
            test::UseHost useScripted{scripted};
            std::optional<OpenedUrls> opened;
            if (c.openerTakesFiles) opened.emplace();
            HtmlViewerPresent = [&] { return c.viewerOnPath; };
            int desktopAsked = 0;
            AskDesktopForHtmlViewer = [&](const ViewerAnswer& answer) {
                ++desktopAsked;
                answer(c.desktopNamesOne);
            };
            if (!c.pageShown) scripted.answerMessage(MsgResult::OK);
            RunPageCommand(page);

            // The desktop is asked once, and only when the path offers no viewer.
            EXPECT_EQ(desktopAsked, c.viewerOnPath ? 0 : 1);
            if (c.pageShown) {
                EXPECT_TRUE(scripted.messages.empty());
                ASSERT_EQ(opened->urls.size(), 1u);
                EXPECT_EQ(opened->urls[0].toLocalFile().toStdString(), page.path());
                continue;
            }
            if (opened) {
                EXPECT_TRUE(opened->urls.empty());  // never handed to an opener that shows nothing
            }
            ASSERT_EQ(scripted.messages.size(), 1u);
            EXPECT_EQ(scripted.messages[0].text, NoBrowserMessage(page.what, page.path()));
            EXPECT_EQ(scripted.messages[0].title, page.title);
        }
    }
    for (const auto& [what, subject] : {std::pair{"the help", "The help"}, std::pair{"the home page", "The home page"}}) {
        const std::string text = NoBrowserMessage(what, "/opt/korvi/share/help/index.html");
        EXPECT_TRUE(text.starts_with(std::string("No web browser was found to show ") + what + ". " + subject +
                                     " is the file\r\n/opt/korvi/share/help/index.html\r\n"))
            << text;
        EXPECT_NE(text.find("any web browser"), std::string::npos);
        EXPECT_NE(text.find("as text"), std::string::npos);
    }
}

// A desktop that never says which program shows web pages: a stand-in
// xdg-mime, alone on the path, that waits for an answer on its input, which
// never comes. The command returns while the question is open and the window
// goes on taking clicks; the question's time limit, once its timer has
// fired, ends the stand-in and brings the box that says why the page is not
// shown.
TEST_F(HelpWindowsTest, ADesktopThatNeverAnswersGetsTheBoxOnceTheLimitIsReached) {
    for (const ShownPage& page : kShownPages) {
        SCOPED_TRACE(page.command);
        // The shell writes its process number and then blocks in read, a builtin, for as long as
        // its input stays open.
        const StandInDesktop desktop([](const test::TempFolder& folder) {
            return "#!/bin/sh\necho $$ > '" + folder / "pid" + "'\nread answer\n";
        });
        OpenedUrls opened;
        HtmlViewerPresent = machineCheck;
        // Set before the command, because the question's timer takes its interval from it.
        DesktopAnswerLimitMs = 300;
        test::ScriptedHost scripted;
        test::UseHost useScripted{scripted};
        scripted.answerMessage(MsgResult::OK);
        frmStart window;
        QPushButton elsewhere("somewhere else in the window", &window);
        int clicks = 0;
        QObject::connect(&elsewhere, &QPushButton::clicked, [&] { ++clicks; });

        // Each open question is a QProcess directly under the application object. Comparing with
        // the list taken beforehand finds the new one, and the count falls back once the question
        // is over.
        const auto questions = [] { return qApp->findChildren<QProcess*>(Qt::FindDirectChildrenOnly); };
        const QList<QProcess*> before = questions();
        RunPageCommand(page);
        EXPECT_TRUE(scripted.messages.empty()) << "the window waited for the desktop";
        const QList<QProcess*> asked = questions();
        const auto question = std::find_if(asked.begin(), asked.end(), [&](QProcess* q) { return !before.contains(q); });
        ASSERT_NE(question, asked.end()) << "the desktop was never asked";
        auto* limit = (*question)->findChild<QTimer*>("DesktopAnswerLimit");
        ASSERT_NE(limit, nullptr);
        EXPECT_TRUE(limit->isActive());
        EXPECT_EQ(limit->interval(), DesktopAnswerLimitMs);
        bool limitReached = false;
        // No events have been processed since the command returned, so the timer cannot have fired
        // before this connection is made.
        QObject::connect(limit, &QTimer::timeout, [&] { limitReached = true; });
        for (int click = 0; click < 3; ++click) {
            // Queued, so that a click arrives only if the event loop is running; a direct call
            // would count even in a blocked window.
            QMetaObject::invokeMethod(&elsewhere, &QPushButton::click, Qt::QueuedConnection);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(clicks, 3);

        // The two minutes are a ceiling for a loaded machine; the wait ends as soon as the box is
        // there.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !scripted.messages.empty(); }, 120000)) << "no word came";
        EXPECT_TRUE(limitReached) << "the box came before the limit";
        ASSERT_EQ(scripted.messages.size(), 1u);
        EXPECT_EQ(scripted.messages[0].text, NoBrowserMessage(page.what, page.path()));
        EXPECT_TRUE(opened.urls.empty());
        // The stand-in was ended (before it could say who it is, on a busy
        // machine), not left waiting.
        EXPECT_TRUE(QTest::qWaitFor([&] { return questions().size() == before.size(); }, 60000));
        if (const std::string pid = test::ReadWholeFile(desktop.folder / "pid"); !pid.empty()) {
            EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(std::stoi(pid)))) << "xdg-mime is left running";
        }
    }
}

// A desktop that is slow to say which program shows web pages: a stand-in
// xdg-mime, alone on the path, that waits until the test hands it its
// answer. F1 returns while the question is open, the window goes on taking
// clicks, and the answer, once given, brings the page or the message.
TEST_F(HelpWindowsTest, F1LeavesTheWindowAnsweringWhileTheDesktopIsAsked) {
    // An empty answer names no program and leads to the box; the name of a desktop entry leads to
    // the page.
    for (const std::string& answer : {std::string(""), std::string("firefox-esr.desktop\n")}) {
        SCOPED_TRACE("the desktop answers \"" + answer + "\"");
        const StandInDesktop desktop([](const test::TempFolder& folder) {
            // The script reports that it runs by creating "asked", then looks for "answer" every
            // 0.05 s. It gives up after 2400 rounds, some two minutes, so a failed test does not
            // leave it looping for good.
            return "#!/bin/sh\n: > '" + folder / "asked" + "'\nn=0\nwhile [ ! -e '" + folder / "answer" +
                   "' ] && [ $n -lt 2400 ]; do /bin/sleep 0.05; n=$((n+1)); done\n/bin/cat '" + folder / "answer" +
                   "' 2>/dev/null\n";
        });
        const std::string asked = desktop.folder / "asked", given = desktop.folder / "answer";
        OpenedUrls opened;
        HtmlViewerPresent = machineCheck;  // the opener's stand-in leaves the question to the machine
        // The stand-in answers only when the test has clicked: on a loaded
        // machine that may take longer than the desktop is given.
        DesktopAnswerLimitMs = 600000;
        test::ScriptedHost scripted;
        test::UseHost useScripted{scripted};
        if (answer.empty()) scripted.answerMessage(MsgResult::OK);
        frmStart window;
        QPushButton elsewhere("somewhere else in the window", &window);
        int clicks = 0;
        QObject::connect(&elsewhere, &QPushButton::clicked, [&] { ++clicks; });

        window.runCommand("HelpGeneral");
        EXPECT_TRUE(scripted.messages.empty()) << "the window waited for the desktop";
        EXPECT_TRUE(opened.urls.empty());
        // Clicks go through while the desktop has yet to answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(asked); }, 120000))
            << "the desktop was never asked";
        for (int click = 0; click < 3; ++click) {
            QMetaObject::invokeMethod(&elsewhere, &QPushButton::click, Qt::QueuedConnection);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(clicks, 3);
        // Shows that the clicks were counted while the question was still open.
        EXPECT_FALSE(std::filesystem::exists(given));

        test::WriteWholeFile(given, answer);
        // Waits for either outcome, so that a wrong one fails in the checks below at once instead
        // of running out the time.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !scripted.messages.empty() || !opened.urls.empty(); }, 120000))
            << "the desktop's answer came to nothing";
        if (answer.empty()) {
            ASSERT_EQ(scripted.messages.size(), 1u);
            EXPECT_EQ(scripted.messages[0].text, NoBrowserMessage("the help", HelpFilePath()));
            EXPECT_TRUE(opened.urls.empty());
        } else {
            EXPECT_TRUE(scripted.messages.empty());
            ASSERT_EQ(opened.urls.size(), 1u);
            EXPECT_EQ(opened.urls[0].toLocalFile().toStdString(), HelpFilePath());
        }
    }
}

// F1 pressed again before the desktop has answered waits for the same
// answer: one question, and one page or message, not one for each press. The
// stand-in desktop answers once the test closes its input.
TEST_F(HelpWindowsTest, F1PressedAgainWhileTheDesktopIsAskedAsksOnceAndAnswersOnce) {
    // When the input is closed, read ends with nothing and echo prints a blank line. That names no
    // program, so the message is what has to follow.
    const StandInDesktop desktop([](const test::TempFolder&) { return "#!/bin/sh\nread answer\necho \"$answer\"\n"; });
    OpenedUrls opened;
    HtmlViewerPresent = machineCheck;
    DesktopAnswerLimitMs = 600000;
    test::ScriptedHost scripted;
    test::UseHost useScripted{scripted};
    scripted.answerMessage(MsgResult::OK);
    frmStart window;
    const auto questions = [] { return qApp->findChildren<QProcess*>(Qt::FindDirectChildrenOnly); };
    const qsizetype before = questions().size();

    window.runCommand("HelpGeneral");
    // No events are processed between the two presses, so the second one finds the first question
    // still open.
    window.runCommand("HelpGeneral");
    EXPECT_EQ(questions().size(), before + 1);
    const auto running = [&] {
        const QList<QProcess*> asked = questions();
        return std::all_of(asked.begin(), asked.end(), [](QProcess* q) { return q->state() == QProcess::Running; });
    };
    ASSERT_TRUE(QTest::qWaitFor(running, 120000)) << "the desktop was never asked";
    for (QProcess* question : questions()) question->closeWriteChannel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions().size() == before; }, 120000)) << "the desktop never answered";
    // Checked as soon as the question is gone, so the message has to come no later than that. Two
    // presses still give one.
    ASSERT_EQ(scripted.messages.size(), 1u);
    EXPECT_EQ(scripted.messages[0].text, NoBrowserMessage("the help", HelpFilePath()));
    EXPECT_TRUE(opened.urls.empty());
}

TEST_F(HelpWindowsTest, AViewerIsFoundThroughTheBrowserVariableOrThePath) {
    test::TempFolder empty;
    // With this path a viewer can be found only through $BROWSER, and there only by its full path.
    const EnvSwap path("PATH", empty.path());  // no xdg-mime, no x-www-browser
    struct Case {
        std::optional<std::string> browser;
        bool found;
    };
    // An empty $BROWSER counts as unset. The last case is a list divided by colons: its first
    // entry is not found, and the second counts by its program, /bin/true, whatever arguments
    // follow.
    for (const Case& c : {Case{std::nullopt, false}, Case{"", false}, Case{"no-such-viewer", false},
                          Case{"/bin/true", true}, Case{"no-such-viewer:/bin/true --new-window %s", true}}) {
        SCOPED_TRACE(c.browser.value_or("(unset)"));
        const EnvSwap browser("BROWSER", c.browser);
        // The saved check is called, since SetUp has replaced HtmlViewerPresent with one that says
        // yes.
        EXPECT_EQ(machineCheck(), c.found);
    }
}

TEST_F(HelpWindowsTest, HomePageAsksAboutTheNetworkOnlyWhenNoneIsPresent) {
    OpenedUrls opened;
    // No ends the command with nothing opened. Yes opens the page, and with a network present it
    // opens without a question, which makes two messages and two pages after three calls.
    host.answerMessage(MsgResult::No);
    InetKQ_Click(false);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Are you sure that your computer is networked?");
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_TRUE(opened.urls.empty());

    host.answerMessage(MsgResult::Yes);
    InetKQ_Click(false);
    InetKQ_Click(true);
    EXPECT_EQ(host.messages.size(), 2u);
    ASSERT_EQ(opened.urls.size(), 2u);
    EXPECT_TRUE(std::filesystem::equivalent(opened.urls[1].toLocalFile().toStdString(), DataFile("help/README.md")));
    EXPECT_EQ(test::ReadWholeFile(DataFile("help/README.md")),
              test::ReadWholeFile(std::string(KORVI_SOURCE_DIR) + "/README.md"));
}

TEST_F(HelpWindowsTest, AboutShowsTheVersionAndClosesWithEnterOrEsc) {
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        // A new window for each key, since the key before has closed the last one.
        frmAbout about;
        about.show();
        EXPECT_EQ(about.windowTitle(), "About Ulvo");
        EXPECT_EQ(about.findChild<QLabel*>("lblVersion")->text(), "Version: 1.0.1");
        EXPECT_TRUE(about.findChild<QLabel*>("lblAbout")->text().contains("MIT licence"));
        press(&about, key);
        EXPECT_FALSE(about.isVisible()) << key;
    }
    frmStart window;
    EXPECT_EQ(runModal(window, "HelpAbout", [](QWidget* w) { w->close(); }), "frmAbout");
}

// The labels of a window that show text, each against every other: none
// may cover another.
void ExpectNoLabelsOverlap(QWidget& window) {
    std::vector<QLabel*> labels;
    // Labels without text are left out, among them those that show only a picture. Hidden ones
    // with text are compared too.
    for (QLabel* label : window.findChildren<QLabel*>())
        if (!label->text().isEmpty()) labels.push_back(label);
    // Starting b after a takes each pair once and no label against itself: three labels give three
    // pairs.
    for (std::size_t a = 0; a < labels.size(); ++a)
        for (std::size_t b = a + 1; b < labels.size(); ++b) {
            // Labels may sit in different parents, so their corners are mapped to the window
            // before they are compared. Rectangles that merely touch do not intersect.
            const QRect first(labels[a]->mapTo(&window, QPoint(0, 0)), labels[a]->size());
            const QRect second(labels[b]->mapTo(&window, QPoint(0, 0)), labels[b]->size());
            EXPECT_FALSE(first.intersects(second))
                << labels[a]->objectName().toStdString() << " and " << labels[b]->objectName().toStdString();
        }
}

TEST_F(HelpWindowsTest, SplashSaysItRunsOnLinuxAndNoLabelOfAboutCoversAnother) {
    test::OwnRuntimeDir runtime;
    frmSplash splash;
    EXPECT_EQ(splash.findChild<QLabel*>("lblPlatform")->text(), "for Linux");
    frmAbout about;
    // Shown before it is measured, so that the labels have their final places and sizes.
    about.show();
    ExpectNoLabelsOverlap(about);
}

TEST_F(HelpWindowsTest, AcknowledgementsStartBelowThePanelAndMoveUpFivePixelsATick) {
    frmThank thanks;
    EXPECT_EQ(thanks.windowTitle(), "Thank you!!!");
    EXPECT_EQ(thanks.Timer1()->interval(), 20);
    EXPECT_TRUE(thanks.Timer1()->isActive());
    EXPECT_EQ(thanks.Slider1()->maximum(), 200);
    const int bottom = thanks.findChild<QWidget*>("picPanel")->height();
    EXPECT_EQ(thanks.yPosition(), bottom);
    EXPECT_EQ(thanks.lineCount(), static_cast<int>(AcknowledgementLines().size()));
    EXPECT_EQ(AcknowledgementLines().back(), "Thank you all!!!");

    // The ticks are made by hand. The test runs no event loop of its own in which the active timer
    // could add more, so two calls mean exactly two lines and 2 x 5 = 10 pixels.
    thanks.Timer1_Timer();
    thanks.Timer1_Timer();
    EXPECT_EQ(thanks.nextLine(), 2);
    EXPECT_EQ(thanks.yPosition(), bottom - 10);

    auto* pause = thanks.findChild<QPushButton*>("cmdPause");
    auto* resume = thanks.findChild<QPushButton*>("cmdResume");
    // isHidden tells whether the button itself was hidden. isVisible would be false for both
    // buttons here, because the window is not shown.
    EXPECT_TRUE(resume->isHidden());
    pause->click();
    EXPECT_FALSE(thanks.Timer1()->isActive());
    EXPECT_TRUE(pause->isHidden());
    EXPECT_FALSE(resume->isHidden());
    // The two buttons share one place: Resume appears where Pause stood, in its own size.
    EXPECT_EQ(resume->geometry(), QRect(pause->pos(), resume->size()));
    resume->click();
    EXPECT_TRUE(thanks.Timer1()->isActive());
    EXPECT_EQ(thanks.yPosition(), bottom - 10) << "resumes from the same frame";

    // The scroll ends once the whole canvas has left the panel.
    while (thanks.Timer1()->isActive()) thanks.Timer1_Timer();
    // The loop above ends only because the tick that finishes the scroll stops the timer itself.
    EXPECT_EQ(thanks.nextLine(), thanks.lineCount());
    EXPECT_LT(thanks.yPosition(), -thanks.panelFrame().height());
}

TEST_F(HelpWindowsTest, TheSliderSetsTheTimerInterval) {
    frmThank thanks;
    // 200 / position, halves to the even neighbour.
    for (auto [position, interval] : {std::pair{200, 1}, std::pair{1, 200}, std::pair{10, 20}, std::pair{3, 67},
                                      std::pair{16, 12}, std::pair{80, 2}}) {
        // The interval changes within this call. 200 / 3 = 66.7 gives 67, while 200 / 16 = 12.5
        // and 200 / 80 = 2.5 fall exactly between two numbers and go to the even 12 and 2.
        thanks.Slider1()->setValue(position);
        EXPECT_EQ(thanks.Timer1()->interval(), interval) << position;
    }
}

TEST_F(HelpWindowsTest, RedisplayStartsAgainAtTheSliderSpeedAndQuitClosesTheWindow) {
    frmThank thanks;
    const int bottom = thanks.yPosition();
    // At 50 the interval is 200 / 50 = 4. At 1 Redisplay sets 20, the interval the window opens
    // with, where moving the slider there gives 200.
    for (auto [position, interval] : {std::pair{50, 4}, std::pair{1, 20}}) {
        thanks.Slider1()->setValue(position);
        // Pause and one tick come first, so that Redisplay has a stopped timer, a hidden button
        // and a moved text to set right.
        thanks.findChild<QPushButton*>("cmdPause")->click();
        thanks.Timer1_Timer();
        thanks.findChild<QPushButton*>("cmdRedisplay")->click();
        EXPECT_EQ(thanks.nextLine(), 0);
        EXPECT_EQ(thanks.yPosition(), bottom);
        EXPECT_TRUE(thanks.Timer1()->isActive());
        EXPECT_FALSE(thanks.findChild<QPushButton*>("cmdPause")->isHidden());
        EXPECT_EQ(thanks.Slider1()->value(), position);
        EXPECT_EQ(thanks.Timer1()->interval(), interval) << "slider at " << position;
    }
    // Shown, so that being invisible after Quit means it was closed. The tick moves nextLine off
    // 0, so the 0 below shows that Quit starts the text over.
    thanks.show();
    thanks.Timer1_Timer();
    thanks.findChild<QPushButton*>("cmdQuit")->click();
    EXPECT_FALSE(thanks.isVisible());
    EXPECT_EQ(thanks.nextLine(), 0);

    frmStart window;
    EXPECT_EQ(runModal(window, "HelpAck", [](QWidget* w) { w->close(); }), "frmThank");
}

TEST_F(HelpWindowsTest, MyMsgBoxIsAsWideAsTheLongestLineOfTheFixedPitchFont) {
    // The width follows from the 70 characters passed here and not from the text, whose longest
    // line has 18.
    frmMyMsgBox box("Help", "Line one\r\nLine two is longer\r\nThree", 70);
    EXPECT_EQ(box.windowTitle(), "Help");
    // The line breaks come in as CR LF and reach the label as plain LF.
    EXPECT_EQ(box.lblInfo()->text(), "Line one\nLine two is longer\nThree");
    EXPECT_TRUE(DrawsAtFixedPitch(box.lblInfo()->font()));
    const int w = QFontMetrics(box.lblInfo()->font()).horizontalAdvance(QString(70, '-'));
    // A twip is 1/1440 inch: at 96 dots an inch the 200 twips beside the text are about 13 pixels,
    // and the height of 3705 twips is 247. The button's right edge lines up with the end of a full
    // line, not with the window's edge.
    EXPECT_EQ(box.width(), w + TwipsToPixelsX(&box, 200));
    EXPECT_EQ(box.cmdOK()->x() + box.cmdOK()->width(), w);
    EXPECT_EQ(box.height(), TwipsToPixelsY(&box, 3705));
    box.show();
    box.cmdOK()->click();
    EXPECT_FALSE(box.isVisible());
}

}  // namespace

