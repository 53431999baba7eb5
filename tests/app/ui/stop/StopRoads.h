#pragma once
// The long runs a user can stop, each a road from the main window to the
// stop gate's polls: the scripted user who watches the polls and clicks Stop
// on screen, the road's shape, and the test fixture every table of roads is
// run by. The census (StopRoadsTest.cpp) gathers the tables.

#include <gtest/gtest.h>

#include <QToolButton>
#include <QThread>
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/frmStart.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/QtHost.h"
#include "phylo/ml/ui/frmDNAMLOpt.h"
#include "sequence/SeqBuffer.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"
#include "support/ui/MenuRun.h"
#include "support/ui/StopDriving.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app::stop_roads {

// Work is measured as the lesser of the time on the clock and the processor
// time of the process: a loaded machine stretches the one, many cores the
// other, and a loop that never asks stretches both.
class WorkClock {
public:
    WorkClock() : wall_(std::chrono::steady_clock::now()), cpu_(Cpu()) {}
    double seconds() const {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
        return std::min(wall, Cpu() - cpu_);
    }

private:
    static double Cpu() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

// How long a run may go without seeing the user's Stop.
constexpr double kPromptly = 1.0 * test::kBuildSlowness;

using test::ClickOnScreen;
using test::StopButton;

// The scripted Host with the running program's bar and Stop. It counts the
// polls of the window thread, notes the longest stretch of work between two
// of them, and once asked presses Stop on screen after the k-th poll. What a
// finished run offers besides its result (a question, a file to save) is
// declined, and so is every question before the run (of how to take the
// data, whether to proceed) that the road has queued no answer for: those
// are the road's and not what the run says.
class StopHost : public test::ScriptedHost {
public:
    ProgressSink& progress() override { return watch_; }
    MsgResult messageBox(const MessageBoxRequest& request) override {
        if (!choices.empty()) {
            const MsgResult chosen = choices.front();
            choices.pop_front();
            return chosen;
        }
        if (running_) messages.push_back(request);
        return request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel ? MsgResult::No
                                                                                                 : MsgResult::OK;
    }
    std::optional<std::string> saveFile(const FileDialogRequest& request) override {
        fileDialogs.push_back({test::FileDialogKind::Save, request});
        return std::nullopt;
    }
    // The options ask for it before the run: the user trees.
    std::optional<std::string> openFile(const FileDialogRequest&) override { return treeFile; }
    // A window that reads several files of sequences: these.
    std::vector<std::string> openFiles(const FileDialogRequest&) override { return sequenceFiles; }
    // What a finished run asks the user to type (what its result is for),
    // the same in every run of the road; without it, the answers queued.
    std::optional<std::string> inputBox(const InputBoxRequest& request) override {
        if (!typed) return ScriptedHost::inputBox(request);
        inputs.push_back(request);
        return typed;
    }

    std::string treeFile;
    std::vector<std::string> sequenceFiles;
    // The answers to the questions that choose a run's options, in order:
    // the user's choices, not what the run said.
    std::deque<MsgResult> choices;
    std::optional<std::string> typed;
    QtHost bar;
    int pressAfter = 0;  // 0: Stop is never pressed
    int polls = 0;
    double longestStretch = 0;
    std::optional<WorkClock> sincePress;
    int pressedAt = 0;  // the poll after which Stop was pressed
    double pressToEnd = 0;

    // The run proper starts when its option window is answered: the polls
    // before (a window's own preparations) are not its own. The stretch from
    // its start to its first poll counts, and so does the one from its last
    // poll to its end.
    void runStarts() {
        running_ = true;
        sinceLastPoll_.emplace();
    }
    void runEnded() {
        running_ = false;
        if (sinceLastPoll_) longestStretch = std::max(longestStretch, sinceLastPoll_->seconds());
        sinceLastPoll_.reset();
        if (sincePress) pressToEnd = sincePress->seconds();
    }

private:
    class Watch : public ProgressSink {
    public:
        explicit Watch(StopHost& owner) : owner_(owner) {}
        void setRange(double minimum, double maximum) override { owner_.bar.progress().setRange(minimum, maximum); }
        void setValue(double value) override { owner_.bar.progress().setValue(value); }
        void beginRun() override { owner_.bar.progress().beginRun(); }
        void endRun() override { owner_.bar.progress().endRun(); }
        bool cancelRequested() override {
            const bool asked = owner_.bar.progress().cancelRequested();
            if (QThread::currentThread() == qApp->thread()) owner_.polled();
            return asked;
        }

    private:
        StopHost& owner_;
    };

    void polled() {
        if (!running_) return;
        ++polls;
        if (sinceLastPoll_) longestStretch = std::max(longestStretch, sinceLastPoll_->seconds());
        sinceLastPoll_.emplace();
        if (pressAfter > 0 && polls >= pressAfter && !sincePress) {
            QToolButton* stop = StopButton();
            if (stop && stop->isVisible()) {
                ClickOnScreen(stop);
                sincePress.emplace();
                pressedAt = polls;
            }
        }
    }

    Watch watch_{*this};
    bool running_ = false;
    std::optional<WorkClock> sinceLastPoll_;
};

// Aligned nucleotide sequences named t1..tN, as the buffer holds them.
sequence::SeqBuffer BufferOf(const std::vector<std::string>& seqs);

// `count` unrooted trees of random shapes over the names t1..t`taxa`.
std::string RandomTrees(int taxa, int count);

// The host of the running test, told by the option windows' drivers when a
// run proper starts.
StopHost*& RunningHost();

// The user answers the option window with `button`: the run starts.
void Go(QWidget& window, const char* button);

// A long run: its data, and how the user starts it from the main window.
struct StopRoad {
    const char* name;  // the test's name
    std::vector<std::pair<std::string, int>> polls;  // the census's polls it reaches, each with its count
    std::function<sequence::SeqBuffer()> data;
    std::function<void(frmStart&)> run;
};

// A command whose option window of type W is answered with `go` alone.
template <class W>
void RunWithDefaults(frmStart& main, const char* command, const char* go) {
    test::WhenShown<W>([go](W& w) { Go(w, go); });
    main.runCommand(command);
}

extern const std::string kEarlier;


// Each road runs to its end once, then again stopped after a quarter of its
// polls, each time from a fresh main window, display and buffer, and the
// program's generator seeded alike: a run that draws its data (resampled
// sets) draws the same in both, so that a quarter of the first run's polls
// falls in the middle of the second.
class StopRoads : public ::testing::TestWithParam<StopRoad> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the road once from a fresh display and buffer.
    void Run(const StopRoad& road, const sequence::SeqBuffer& data, int pressAfter);
    std::string Display() const;

    StopHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> main;

private:
    test::TempFolder temp_;
    test::OwnSettings settings_{temp_};
    phylo::DNAMLOptState mlState_;
    std::mt19937_64 randomKept_;  // the program's generator as the test found it
};

void PrintTo(const StopRoad& road, std::ostream* out);
std::string RoadName(const ::testing::TestParamInfo<StopRoad>& road);

// The tables of roads, each instantiated where it is written.
const std::vector<StopRoad>& TreeRoads();
const std::vector<StopRoad>& AnalysisRoads();
const std::vector<StopRoad>& SequenceRoads();
const std::vector<StopRoad>& MotifRoads();

}  // namespace korvi::app::stop_roads
