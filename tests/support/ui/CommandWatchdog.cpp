#include "support/ui/CommandWatchdog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/frmStart.h"
#include "stats/charts/ui/frmGraphics.h"
#include "support/MachinePace.h"
#include "support/ProcessTree.h"
#include "tree/view/ui/Naryform.h"

namespace korvi::test {

namespace {

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The answer of the latest rule whose part the text holds.
template <class Rules>
auto Latest(const Rules& rules, const std::string& text) -> const decltype(rules.front().answer)* {
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule)
        if (Holds(text, rule->part)) return &rule->answer;
    return nullptr;
}

// The first extension of the dialog's selected filter, "txt" of "Text (*.txt)".
std::string SelectedExtension(const FileDialogRequest& request) {
    std::string filter = request.filter;
    for (int i = 1; i < request.filterIndex; ++i) {
        const std::size_t next = filter.find(";;");
        if (next == std::string::npos) break;
        filter.erase(0, next + 2);
    }
    const std::size_t star = filter.find("*.");
    if (star == std::string::npos) return "txt";
    std::string extension = filter.substr(star + 2);
    extension = extension.substr(0, extension.find_first_of(" ;)"));
    return extension.empty() || extension == "*" ? "txt" : extension;
}

// The name a user would save under: the proposed one, else "saved" with the
// filter's extension.
std::string SaveName(const FileDialogRequest& request) {
    const std::string proposed = QFileInfo(QString::fromStdString(request.fileName)).fileName().toStdString();
    if (!proposed.empty() && proposed.find('.') != std::string::npos) return proposed;
    return (proposed.empty() ? std::string("saved") : proposed) + "." + SelectedExtension(request);
}

QPushButton* Usable(QWidget& window, const std::function<bool(const QPushButton&)>& matches) {
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && matches(*b)) return b;
    return nullptr;
}

// The button a user takes for "go on": the one that runs, accepts or
// confirms, else the window's default.
QAbstractButton* DefaultButton(QWidget& window) {
    if (auto* box = qobject_cast<QMessageBox*>(&window)) return box->defaultButton();
    static const char* const names[] = {"cmdRun",     "cmdGo",    "cmdDone",        "cmdOK",      "cmdOk",
                                        "OK",         "cmdEval",  "cmdTrain",       "cmdCompute", "cmdStart",
                                        "cmdRetrieve", "cmdDataToKORVI"};
    for (const char* name : names)
        if (QPushButton* b = Usable(window, [name](const QPushButton& b) { return b.objectName() == QLatin1String(name); }))
            return b;
    static const char* const captions[] = {"OK", "&OK", "Run", "&Run", "Go!", "Go", "&Go", "Done", "&Done", "Start"};
    for (const char* caption : captions)
        if (QPushButton* b = Usable(window, [caption](const QPushButton& b) { return b.text() == QLatin1String(caption); }))
            return b;
    return Usable(window, [](const QPushButton& b) { return b.isDefault(); });
}

bool IsMainWindow(const QWidget* w) { return qobject_cast<const app::frmStart*>(w) != nullptr; }

bool IsWatched(const QWidget* w) {
    if (!w->isVisible() || IsMainWindow(w)) return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::ToolTip && type != Qt::Popup && type != Qt::Desktop;
}

std::string ClassOf(const QWidget& w) { return w.metaObject()->className(); }

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A text that changes whenever the run shows something new: the windows
// open and the length of the main window's display.
std::string Sight() {
    std::string sight;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        sight += ClassOf(*w) + ";";
        if (auto* main = qobject_cast<app::frmStart*>(w))
            sight += std::to_string(main->RichTextBox1()->document()->characterCount()) + ";";
    }
    return sight;
}

// The chart's numbers, a line for x and one per series.
std::string ChartData(const ChartShowRequest& request) {
    std::ostringstream data;
    data.precision(12);
    for (double x : request.x) data << x << ' ';
    for (const std::vector<double>& series : request.series) {
        data << '\n';
        for (double y : series) data << y << ' ';
    }
    return data.str();
}

// A window that has been worked and is still open gets this many looks
// before its close box.
constexpr int kLingerLooks = 25;
constexpr int kLookMs = 20;

}  // namespace

WatchedHost::WatchedHost() : previous_(installedHost()) {
    tree::RegisterTreeWindow(*this);
    stats::charts::RegisterGraphWindow(*this);
    setHost(this);
}

WatchedHost::~WatchedHost() { setHost(previous_); }

MsgResult WatchedHost::messageBox(const MessageBoxRequest& request) {
    messages.push_back(request);
    if (request.buttons == MsgButtons::AbortRetryIgnore)
        problems.push_back("error box \"" + request.title + "\": " + request.text);
    if (Holds(request.text, "is not available"))
        problems.push_back("not available: " + request.text);
    if (const MsgResult* answer = Latest(messageRules_, request.text)) return *answer;
    return QtHost::messageBox(request);
}

std::optional<std::string> WatchedHost::inputBox(const InputBoxRequest& request) {
    if (const std::string* typed = Latest(inputRules_, request.prompt)) return *typed;
    return QtHost::inputBox(request);
}

std::vector<std::string> WatchedHost::plannedFiles(const FileDialogRequest& request, bool save) {
    fileDialogs.push_back(request.title);
    // Whatever is saved goes to the save folder, never over the data.
    if (save) return {saveFolder_ + "/" + SaveName(request)};
    if (const auto* paths = Latest(fileRules_, request.title)) return *paths;
    if (defaultOpen_.empty()) return {};
    return {defaultOpen_};
}

std::optional<std::string> WatchedHost::openFile(const FileDialogRequest& request) {
    const std::vector<std::string> paths = plannedFiles(request, false);
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

std::vector<std::string> WatchedHost::openFiles(const FileDialogRequest& request) {
    return plannedFiles(request, false);
}

std::optional<std::string> WatchedHost::saveFile(const FileDialogRequest& request) {
    const std::vector<std::string> paths = plannedFiles(request, true);
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

std::optional<std::string> WatchedHost::browseFolder(const std::string& title, const std::string&) {
    fileDialogs.push_back(title);
    if (saveFolder_.empty()) return std::nullopt;
    return saveFolder_;
}

void WatchedHost::showTree(const TreeShowRequest& request) {
    ++treesShown;
    shownData.push_back(request.newick);
    QtHost::showTree(request);
}

void WatchedHost::showChart(const ChartShowRequest& request) {
    ++chartsShown;
    shownData.push_back(ChartData(request));
    QtHost::showChart(request);
}

double Patience::busyLimit() const { return busySeconds * MachinePace(); }

// A thread's /proc/self/task/<tid> entries: its state in stat, the count
// of its voluntary switches in status, and in schedstat the nanoseconds it
// ran, then those it waited in a run queue for a processor.
std::optional<ReadyTime::Thread> ReadThread(const std::filesystem::path& task) {
    ReadyTime::Thread thread;
    std::ifstream schedstat(task / "schedstat");
    double ran = 0, waited = 0;
    if (!(schedstat >> ran >> waited)) return std::nullopt;
    thread.seconds = 1e-9 * (ran + waited);
    const std::optional<bool> ready = RunsOrWaitsToRun(task / "stat");
    if (!ready) return std::nullopt;
    thread.ready = *ready;
    std::ifstream status(task / "status");
    std::string line;
    const std::string key = "voluntary_ctxt_switches:";
    while (std::getline(status, line))
        if (line.starts_with(key)) thread.sleeps = std::stol(line.substr(key.size()));
    return thread;
}

double ReadyTime::read() {
    const auto when = std::chrono::steady_clock::now();
    const double since = std::chrono::duration<double>(when - lastRead_).count();
    lastRead_ = when;
    const long caller = ::gettid();
    std::map<long, Thread> now;  // a thread that ended is forgotten, so that its number may be used again
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const long tid = std::stol(entry.path().filename().string());
        if (tid == caller) continue;
        const std::optional<Thread> thread = ReadThread(entry.path());
        if (!thread) continue;
        const auto last = lastOfThread_.find(tid);
        if (last == lastOfThread_.end()) total_ += thread->seconds;
        else if (last->second.ready && thread->ready && last->second.sleeps == thread->sleeps) total_ += since;
        else total_ += std::max(0.0, thread->seconds - last->second.seconds);
        now[tid] = *thread;
    }
    // A thread that was ready at the last reading and has ended since ran
    // to its end meanwhile: what the kernel added after that reading is
    // gone with it.
    for (const auto& [tid, last] : lastOfThread_)
        if (last.ready && !now.contains(tid)) total_ += since;
    lastOfThread_ = std::move(now);
    return total_;
}

CommandWatchdog::CommandWatchdog(Patience patience) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
    timer_.start(kLookMs);
    clock_ = std::thread([this, patience] { watch(patience); });
}

CommandWatchdog::~CommandWatchdog() {
    timer_.stop();
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    stop_.notify_all();
    clock_.join();
}

// Once a second: whether anything new showed or an outside program worked,
// the processor time the test program itself used since the last progress,
// and what it used, and how long it ran or waited for a processor, over the
// last idleSeconds. An outside program at work is progress whatever share of
// a processor a loaded machine leaves it: any processor time it used since
// the last look, or its wait for a processor (a program that waits for
// anything else is no work). The test program's own wait for a processor
// keeps it from looking idle, but is no progress: its processor time alone
// counts towards the busy limit.
void CommandWatchdog::watch(Patience patience) {
    using Clock = std::chrono::steady_clock;
    struct Sample {
        Clock::time_point when;
        ProcessorTime cpu;
        double ready = 0;
    };
    // The watchdog's own reading of /proc is no work of the run: on a
    // machine of many processes it would keep an idle run from looking idle.
    double reading = 0;
    ReadyTime ready;
    auto sample = [&reading, &ready] {
        const double before = ThreadCpuSeconds();
        Sample taken{Clock::now(), ProcessTreeCpu(getpid()), ready.read()};
        reading += ThreadCpuSeconds() - before;
        taken.cpu.own -= reading;
        return taken;
    };
    std::deque<Sample> samples{sample()};
    long seenProgress = -1;
    Sample atProgress = samples.back();
    const auto idleSpan = std::chrono::duration<double>(patience.idleSeconds);
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, std::chrono::seconds(1), [this] { return finished_; })) {
        const Sample now = sample();
        const bool outsideWorked = now.cpu.outside > samples.back().cpu.outside || now.cpu.outsideRunnable;
        if (progress_ != seenProgress || outsideWorked) {
            seenProgress = progress_;
            atProgress = now;
        }
        samples.push_back(now);
        while (samples.size() > 1 && now.when - samples[1].when >= idleSpan) samples.pop_front();
        const auto span = std::chrono::duration<double>(now.when - samples.front().when);
        const bool idleLongEnough = span >= idleSpan && now.when - atProgress.when >= idleSpan;
        const double idleCpu = now.cpu.own - samples.front().cpu.own;
        const double idleReady = now.ready - samples.front().ready;
        const char* why = nullptr;
        if (idleLongEnough && idleCpu < patience.idleShare * patience.idleSeconds &&
            idleReady < patience.readyShare * span.count())
            why = "idle";
        // The pace is measured only when the bound it scales is reached.
        const double ownCpu = now.cpu.own - atProgress.cpu.own;
        if (ownCpu > patience.busySeconds && ownCpu > patience.busyLimit()) why = "busy";
        if (!why) continue;
        std::fprintf(stderr,
                     "HANG (%s): nothing new for %.0f s, in which the test program itself used %.1f s of processor "
                     "time (its limit %.1f s at this machine's pace; %.1f s in the last %.0f s, in which its "
                     "threads ran or waited for a processor %.1f s) and the programs it started %.1f s; open "
                     "windows: %s\n",
                     why, std::chrono::duration<double>(now.when - atProgress.when).count(),
                     ownCpu, patience.busyLimit(), idleCpu, span.count(), idleReady,
                     now.cpu.outside - atProgress.cpu.outside, openNow_.c_str());
        std::fflush(stderr);
        std::_Exit(3);
    }
}

void CommandWatchdog::drive(const std::string& windowClass, Driver driver) {
    std::erase_if(drivers_, [&](const Driving& d) { return d.windowClass == windowClass; });
    drivers_.push_back({windowClass, std::move(driver)});
}

bool CommandWatchdog::busy(QWidget* window) const {
    return std::any_of(clicking_.begin(), clicking_.end(), [window](const QPointer<QWidget>& w) { return w == window; });
}

// Each look works the windows that came up since the last one. The work
// itself runs as its own event, so that the look returns at once: a Run that
// computes for long, or shows boxes of its own, leaves this timer free to
// look again meanwhile.
void CommandWatchdog::look() {
    std::string open;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!IsWatched(w)) continue;
        open += ClassOf(*w) + " \"" + w->windowTitle().toStdString() + "\"; ";
        const bool seen = std::any_of(handled_.begin(), handled_.end(), [w](const QPointer<QWidget>& h) { return h == w; });
        if (!seen) {
            handled_.emplace_back(w);
            windowsSeen.push_back(ClassOf(*w));
            QTimer::singleShot(0, [this, window = QPointer<QWidget>(w)] {
                if (window && window->isVisible()) act(window);
            });
            continue;
        }
        if (busy(w)) continue;
        auto linger = std::find_if(lingering_.begin(), lingering_.end(), [w](const auto& l) { return l.first == w; });
        if (linger == lingering_.end()) linger = lingering_.insert(lingering_.end(), {QPointer<QWidget>(w), 0});
        if (++linger->second == kLingerLooks) {
            QTimer::singleShot(0, [window = QPointer<QWidget>(w)] {
                if (window) window->close();
            });
        } else if (linger->second == 2 * kLingerLooks) {
            QTimer::singleShot(0, [window = QPointer<QWidget>(w)] {
                if (!window) return;
                if (auto* dialog = qobject_cast<QDialog*>(window.data())) dialog->reject();
                else window->hide();
            });
        }
    }
    const std::string sight = Sight();
    if (sight != lastSight_) {
        lastSight_ = sight;
        ++progress_;
    }
    std::lock_guard lock(mutex_);
    openNow_ = open;
}

void CommandWatchdog::act(QWidget* window) {
    clicking_.emplace_back(window);
    const std::string cls = ClassOf(*window);
    const std::string name = window->objectName().toStdString();
    auto driving = std::find_if(drivers_.begin(), drivers_.end(),
                                [&](const Driving& d) { return d.windowClass == cls || d.windowClass == name; });
    if (driving != drivers_.end()) driving->driver(*window);
    else PressDefault(*window);
    std::erase_if(clicking_, [window](const QPointer<QWidget>& w) { return !w || w == window; });
}

void CommandWatchdog::PressDefault(QWidget& window) {
    if (auto* input = qobject_cast<QInputDialog*>(&window)) {
        input->accept();
        return;
    }
    // A two-list chooser takes every item before the run.
    if (QPushButton* all = Usable(window, [](const QPushButton& b) { return b.objectName() == "cmdShiftRightAll"; }))
        all->click();
    if (QAbstractButton* button = DefaultButton(window)) {
        button->click();
        return;
    }
    window.close();
}

bool CommandWatchdog::othersOpen() const {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (IsWatched(w)) return true;
    return false;
}

void CommandWatchdog::settle() {
    QEventLoop loop;
    QTimer poll;
    int quiet = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        quiet = othersOpen() || !clicking_.empty() ? 0 : quiet + 1;
        if (quiet >= 10) loop.quit();
    });
    poll.start(kLookMs);
    loop.exec();
}

}  // namespace korvi::test
