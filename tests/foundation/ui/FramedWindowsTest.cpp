// Windows fit the screen inside the frame a real window manager gives them.
// A test program runs windows offscreen, where no window has a frame, so the
// test starts a virtual screen of 1280 x 720 with openbox on it and runs
// this program again there (the child below, before main), which shows a
// window as tall as the screen leaves room for inside the least frame a
// window may get, with its buttons at the foot, and reports where the window
// and its buttons are once the window manager has framed it and the window
// has been fitted again (a button not in view without scrolling is reported
// above the screen).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ui/WinAPI.h"
#include "support/Installed.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

constexpr const char* kChildVariable = "KORVI_FRAMED_WINDOW_CHILD";

void Report(const char* what, const QRect& r) { std::printf("%s %d %d %d %d\n", what, r.x(), r.y(), r.width(), r.height()); }

// Window events for a while, bounded: until `done` or the turns run out.
template <class Done>
void TurnUntil(const Done& done, int turns) {
    for (int turn = 0; turn < turns && !done(); ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

int ShowFramedWindow() {
    int argc = 1;
    char name[] = "framed-window";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    KeepWindowsOnScreen();
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* body = new QLabel("options");
    layout->addWidget(body);
    auto* buttons = new QDialogButtonBox;
    for (const char* caption : {"Run", "Load Ctrl File", "Save Ctrl File"}) buttons->addButton(caption, QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    // As tall as the screen has room for with the least frame allowed for.
    const QRect free = window.screen()->availableGeometry();
    const int roomWithLeastFrame = free.height() - 40;
    body->setMinimumHeight(body->minimumSizeHint().height() + roomWithLeastFrame - layout->totalMinimumSize().height());
    window.show();
    const auto framed = [&] {
        return window.windowHandle()->isExposed() && window.frameGeometry().size() != window.size();
    };
    TurnUntil(framed, 1000);
    TurnUntil([&] { return free.contains(window.frameGeometry()); }, 300);
    Report("free", free);
    Report("frame", window.frameGeometry());
    Report("client", window.geometry());
    // A button is in view when it shows without scrolling: outside the
    // scrolled part, within the window.
    const auto* scrolled = window.findChild<QScrollArea*>();
    const QRect client(window.mapToGlobal(QPoint(0, 0)), window.size());
    for (QPushButton* button : buttons->findChildren<QPushButton*>()) {
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        const bool inView = !(scrolled && scrolled->isAncestorOf(button)) && client.contains(shown);
        Report("button", inView ? shown : QRect(shown.x(), -1, shown.width(), shown.height()));
    }
    std::fflush(stdout);
    return 0;
}

// The child: run before main when this program is started as one.
[[maybe_unused]] const bool kRanAsChild = [] {
    if (!std::getenv(kChildVariable)) return false;
    std::exit(ShowFramedWindow());
}();

QRect RectOf(const std::vector<std::string>& words) {
    return QRect(std::stoi(words[1]), std::stoi(words[2]), std::stoi(words[3]), std::stoi(words[4]));
}

TEST(FramedWindows, AWindowFitsTheScreenInsideTheFrameItsWindowManagerGives) {
    ASSERT_TRUE(test::Installed("xvfb-run", "xvfb"));
    ASSERT_TRUE(test::Installed("openbox", "openbox"));
    test::TempFolder folder;
    const std::string ready = folder / "openbox-ready", config = folder / "rc.xml";
    // A title in a large font: a frame taller than the least one allowed for.
    test::WriteWholeFile(config, R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme>
    <font place="ActiveWindow"><name>sans</name><size>30</size></font>
    <font place="InactiveWindow"><name>sans</name><size>30</size></font>
  </theme>
</openbox_config>
)");
    // openbox says it has taken the screen by making the file; the child
    // then shows its window, and openbox goes with the screen.
    const std::string script = "openbox --config-file '" + config + "' --startup \"touch '" + ready + "'\" & n=0; "
                               "while [ ! -e '" + ready + "' ] && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done; "
                               "env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb " + std::string(kChildVariable) + "=1 \"$0\"; "
                               "status=$?; kill %1; exit $status";
    QProcess run;
    run.setProgram("xvfb-run");
    run.setArguments({"-a", "-s", "-screen 0 1280x720x24", "sh", "-c", QString::fromStdString(script),
                      QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string())});
    run.start();
    ASSERT_TRUE(run.waitForFinished(180000)) << "the virtual screen did not end";
    const std::string printed = run.readAllStandardOutput().toStdString();
    ASSERT_EQ(run.exitCode(), 0) << printed << run.readAllStandardError().toStdString();

    QRect free, frame, client;
    std::vector<QRect> buttons;
    std::size_t at = 0;
    for (std::size_t end; (end = printed.find('\n', at)) != std::string::npos; at = end + 1) {
        std::vector<std::string> words;
        std::string line = printed.substr(at, end - at), word;
        for (char c : line + " ") {
            if (c != ' ') word += c;
            else if (!word.empty()) words.push_back(std::exchange(word, ""));
        }
        if (words.size() != 5) continue;
        if (words[0] == "free") free = RectOf(words);
        if (words[0] == "frame") frame = RectOf(words);
        if (words[0] == "client") client = RectOf(words);
        if (words[0] == "button") buttons.push_back(RectOf(words));
    }
    ASSERT_EQ(free.size(), QSize(1280, 720)) << printed;
    EXPECT_TRUE(free.contains(frame)) << printed;
    // What the test is about: more frame than the least allowed for.
    EXPECT_GT(frame.height() - client.height(), 40) << printed;
    ASSERT_EQ(buttons.size(), 3u) << printed;
    for (const QRect& button : buttons) EXPECT_TRUE(free.contains(button)) << printed;
}

}  // namespace
}  // namespace korvi
