// Every window of the program fits a screen of 1280 by 720 pixels: shown
// there, its frame lies within the screen's free area, and each of its
// buttons can be reached: within the window, or inside a scroll area that
// is. The windows are those of the option sweep's census: each analysis
// window opened by the first entry of the sweep that reaches it (and closed
// unanswered), each other window made as its caller makes it. The test
// screen is the offscreen platform's, given that size before the application
// is made; only geometry is judged, so the fonts of the machine do not
// decide. CTest runs each analysis window in a process of its own.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/frmStart.h"
#include "app/ui/sweep/OptionSweep.h"
#include "app/ui/sweep/UnsweptWindows.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "support/ui/OpenedUrls.h"

namespace korvi::app::sweep {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

// The offscreen platform takes its screens from a file named in the
// platform's name; the application of this program is made after this.
class ScreenOf1280By720 : public ::testing::Environment {
public:
    void SetUp() override {
        folder_.emplace();
        const std::string config = *folder_ / "screen.json";
        std::ofstream(config) << R"({"screens": [{"name": "Screen1280x720", "x": 0, "y": 0, "width": )"
                               << kScreenWidth << R"(, "height": )" << kScreenHeight
                               << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    }
    void TearDown() override { folder_.reset(); }

private:
    std::optional<test::TempFolder> folder_;
};

[[maybe_unused]] ::testing::Environment* const kScreen =
    ::testing::AddGlobalTestEnvironment(new ScreenOf1280By720);

QString Described(const QRect& r) {
    return QStringLiteral("%1x%2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// Where a control shows in its window: for one inside a scroll area (which
// brings it into sight), the scroll area.
QRect ShownAt(QWidget& window, QWidget& control) {
    QWidget* shown = &control;
    for (QWidget* p = control.parentWidget(); p && p != &window; p = p->parentWidget())
        if (qobject_cast<QAbstractScrollArea*>(p)) shown = p;
    return QRect(shown->mapTo(&window, QPoint(0, 0)), shown->size());
}

// A button that ends the window's work (runs it, closes it, saves or loads
// what it holds), by the first word of its caption.
bool EndsTheWindow(const QPushButton& button) {
    static const QRegularExpression ending(
        QStringLiteral("^(Run|OK|Cancel|Close|Quit|Exit|Done|Go|Apply|Load|Save|Print)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return ending.match(button.text().remove(QLatin1Char('&')).trimmed()).hasMatch();
}

void ExpectFitsTheScreen(QWidget& window, const std::string& name) {
    SCOPED_TRACE(name);
    const QRect free = window.screen()->availableGeometry();
    ASSERT_EQ(free.size(), QSize(kScreenWidth, kScreenHeight)) << "the test screen was not set";
    EXPECT_TRUE(free.contains(window.frameGeometry()))
        << name << "'s frame " << Described(window.frameGeometry()).toStdString() << " reaches past the screen "
        << Described(free).toStdString();
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&window)) continue;
        const QRect at = ShownAt(window, *button);
        EXPECT_TRUE(window.rect().contains(at))
            << name << "'s button " << button->objectName().toStdString() << " \"" << button->text().toStdString()
            << "\" is out of reach: " << Described(at).toStdString() << " in a window of "
            << Described(window.rect()).toStdString();
        if (EndsTheWindow(*button)) {
            EXPECT_EQ(at, QRect(button->mapTo(&window, QPoint(0, 0)), button->size()))
                << name << "'s button " << button->objectName().toStdString() << " \"" << button->text().toStdString()
                << "\" ends the window but scrolls with its options";
        }
    }
}

// The first entry of the sweep that reaches each analysis window, by the window.
std::map<std::string, std::string> FirstEntryByWindow() {
    std::map<std::string, std::string> entries;
    for (const auto& [name, sweep] : Sweeps()) entries.try_emplace(sweep.window, name);
    return entries;
}

std::vector<std::string> FirstEntries() {
    std::vector<std::string> names;
    for (const auto& [window, name] : FirstEntryByWindow()) names.push_back(name);
    return names;
}

class AnalysisWindowOnScreen : public ::testing::TestWithParam<std::string> {};

// The window as its command opens it on the sweep's data, closed unanswered.
TEST_P(AnalysisWindowOnScreen, FitsAndItsButtonsCanBeReached) {
    test::EnsureQApplication();
    const Sweep& sweep = Sweeps().at(GetParam());
    test::TempFolder folder;
    test::TempFolder beside;
    test::OwnSettings settings(folder);
    test::OpenedUrls opened;
    test::WatchedHost ui;
    test::CommandWatchdog dog;
    frmStart window;
    window.show();
    ui.setSaveFolder(folder.path());
    test::CaseRun run{ui, dog, window, folder, test::FileOf(sweep.kind)};
    OpenSweepData(sweep, run, beside);
    if (HasFatalFailure()) return;
    if (sweep.prepare) sweep.prepare(run);
    bool shown = false;
    dog.drive(sweep.window, [&](QWidget& w) {
        if (!shown) ExpectFitsTheScreen(w, sweep.window);
        shown = true;
        w.close();
    });
    window.runCommand(sweep.command);
    dog.settle();
    EXPECT_TRUE(shown) << sweep.command << " did not show " << sweep.window;
}

INSTANTIATE_TEST_SUITE_P(Windows, AnalysisWindowOnScreen, ::testing::ValuesIn(FirstEntries()), SweepCaseName);

// The windows no sweep reaches, the main window among them, made as their
// callers make them and shown.
TEST(WindowsOnScreen, EveryOtherWindowFitsAndItsButtonsCanBeReached) {
    test::EnsureQApplication();
    test::TempFolder folder;
    test::OwnSettings settings(folder);
    for (const auto& [window, unswept] : UnsweptWindows()) {
        const std::string name = window;
        unswept.visit([&name](QWidget& w) {
            w.show();
            ExpectFitsTheScreen(w, name);
            w.close();
        });
    }
}

// Every window of the program is one of the two.
TEST(WindowsOnScreen, TheCensusHoldsEveryWindow) {
    std::set<std::string> held;
    for (const auto& [window, entry] : FirstEntryByWindow()) held.insert(window.substr(window.rfind(':') + 1));
    for (const auto& [window, unswept] : UnsweptWindows()) held.insert(window);
    for (const std::string& window : WindowClasses())
        EXPECT_TRUE(held.contains(window)) << window << " is not shown on the test screen";
}

}  // namespace
}  // namespace korvi::app::sweep
