#pragma once
// Runs the program as a user who presses the default button of everything
// that comes up. The WatchedHost is the program's own Qt Host (real message
// and input boxes, tree and chart windows, the progress bar) with file
// dialogs answered from a plan and chosen boxes answered by rule. The
// CommandWatchdog presses the default of every box and window (a box's
// default button, an option window's Run / Go! / OK), closes what stays open,
// and ends the process when a run hangs: when it shows nothing new and
// neither it nor the programs it started use the processor or wait for one
// (a window waiting for an answer nobody gives), or when the test program
// itself computes for long without showing anything new (a loop that never
// lets the window work). An outside program that computes is progress,
// however long it takes and however small the share of a processor a loaded
// machine leaves it: its own time limit, or the test runner's, bounds it.
// The test program's own computing is judged alike: while it waits for a
// processor it is starved, not idle. A busy machine slows a run down but
// takes none of its processor time, and the limit on processor time scales
// with the machine's measured pace, so neither trips on a slow or loaded
// machine.
//
//     korvi::test::WatchedHost ui;                 // installed until it ends
//     ui.setDefaultOpen(data);                     // every open dialog picks `data`
//     korvi::test::CommandWatchdog dog;            // ends the process on a hang
//     window.runCommand("AnaNucFreq");
//     dog.settle();                                // windows left open are worked or closed
//     EXPECT_TRUE(ui.problems.empty());

#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/HostRequests.h"
#include "foundation/ui/QtHost.h"
#include "support/MachinePace.h"

class QWidget;

namespace korvi::test {

class WatchedHost : public QtHost {
public:
    // Installs itself, with the program's tree and chart windows, as the Host.
    WatchedHost();
    ~WatchedHost() override;
    WatchedHost(const WatchedHost&) = delete;
    WatchedHost& operator=(const WatchedHost&) = delete;

    // Rules: where several match, the latest holds.
    // A message box whose text holds `part` gets `answer` without showing.
    void answerMessage(std::string part, MsgResult answer) { messageRules_.push_back({std::move(part), answer}); }
    // An input box whose prompt holds `part` gets `typed`.
    void answerInput(std::string part, std::string typed) { inputRules_.push_back({std::move(part), std::move(typed)}); }
    // An open dialog whose title holds `part` gets `paths` (none: Cancel).
    void answerFile(std::string part, std::vector<std::string> paths) {
        fileRules_.push_back({std::move(part), std::move(paths)});
    }
    // Open dialogs without a rule pick this file; save dialogs a new file in
    // the save folder, folder browsers the folder itself.
    void setDefaultOpen(std::string path) { defaultOpen_ = std::move(path); }
    void setSaveFolder(std::string folder) { saveFolder_ = std::move(folder); }

    // Everything the run met, and what a user would call a fault: an error
    // box, a command that says it is not available.
    std::vector<MessageBoxRequest> messages;
    std::vector<std::string> fileDialogs;
    std::vector<std::string> problems;
    int treesShown = 0;
    int chartsShown = 0;
    // What each tree and chart showed: the tree's text, the chart's data.
    std::vector<std::string> shownData;

    MsgResult messageBox(const MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const InputBoxRequest& request) override;
    std::optional<std::string> openFile(const FileDialogRequest& request) override;
    std::vector<std::string> openFiles(const FileDialogRequest& request) override;
    std::optional<std::string> saveFile(const FileDialogRequest& request) override;
    std::optional<std::string> browseFolder(const std::string& title, const std::string& startFolder) override;
    void showTree(const TreeShowRequest& request) override;
    void showChart(const ChartShowRequest& request) override;

private:
    template <class A>
    struct Rule {
        std::string part;
        A answer;
    };
    std::vector<std::string> plannedFiles(const FileDialogRequest& request, bool save);

    std::vector<Rule<MsgResult>> messageRules_;
    std::vector<Rule<std::string>> inputRules_;
    std::vector<Rule<std::vector<std::string>>> fileRules_;
    std::string defaultOpen_;
    std::string saveFolder_;
    Host* previous_;
};

// When a run counts as hung. Progress is a window that comes or goes, a
// change in the main window's display, or an outside program at work (the
// programs this process started used processor time since the last look,
// however little, or one of them waits only for a processor).
struct Patience {
    // This long with no progress, while the test program itself used less
    // than `idleShare` of one processor and was running or waiting for one
    // less than `readyShare` of the time (a loop that a loaded machine
    // starves waits for a processor all along; a window that only answers
    // the watchdog's looks waits for one a moment at each)...
    double idleSeconds = 30;
    double idleShare = 0.05;
    double readyShare = 0.5;
    // ...or this much processor time of the test program itself with no
    // progress, on the machine the bound was set on.
    double busySeconds = 60 * kBuildSlowness;
    // The processor time the test program itself may use with no progress
    // on this machine: busySeconds at this machine's pace.
    double busyLimit() const;
};

// The time the threads of this process have spent running or waiting for a
// processor, in seconds, summed over every thread but the caller from the
// first reading on: a thread that ends keeps what it added, and one that was
// ready at the reading before its end counts as ready up to the next one
// (it had to run to end). The kernel adds
// a thread's wait for a processor only once it gets one, so a thread that
// was ready to run at two readings and never slept between them counts as
// ready all along: one that a loaded machine starves outright gets no
// processor to add its wait with.
class ReadyTime {
public:
    double read();

    struct Thread {
        double seconds = 0;  // run and waited to run, as the kernel has added them
        long sleeps = 0;     // times it gave up its processor to wait for something
        bool ready = false;  // running, or ready to run when given a processor
    };

private:
    std::map<long, Thread> lastOfThread_;
    std::chrono::steady_clock::time_point lastRead_;
    double total_ = 0;
};

class CommandWatchdog {
public:
    // Works the window of a class (its Qt class name or object name) in place
    // of pressing its default button; it runs once per window shown.
    using Driver = std::function<void(QWidget&)>;

    // Starts watching; a hung run ends the process with a message naming
    // what was open.
    explicit CommandWatchdog(Patience patience = {});
    ~CommandWatchdog();
    CommandWatchdog(const CommandWatchdog&) = delete;
    CommandWatchdog& operator=(const CommandWatchdog&) = delete;

    // A later driver for the same class takes the place of the earlier one.
    void drive(const std::string& windowClass, Driver driver);
    // Lets windows left open after a command be worked and closed, until
    // only the main window is up.
    void settle();
    // What the watchdog does with a window that has no driver: an input
    // box's OK, the default or run button, else the close box.
    static void PressDefault(QWidget& window);
    // The class names of the windows that came up, in order.
    std::vector<std::string> windowsSeen;

private:
    struct Driving {
        std::string windowClass;
        Driver driver;
    };
    void look();
    void act(QWidget* window);
    bool busy(QWidget* window) const;
    bool othersOpen() const;
    void watch(Patience patience);

    std::vector<Driving> drivers_;
    QTimer timer_;
    std::vector<QPointer<QWidget>> handled_;
    std::vector<QPointer<QWidget>> clicking_;
    std::vector<std::pair<QPointer<QWidget>, int>> lingering_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool finished_ = false;
    std::string openNow_;
    std::string lastSight_;
    std::atomic<long> progress_{0};
    std::thread clock_;
};

}  // namespace korvi::test
