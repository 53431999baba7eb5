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
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/Leases.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"
#include "support/ui/MenuRun.h"
#include "support/ui/StopDriving.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app::stop_roads {

// The work a run did since the clock was made, in processor time, which
// other programs on the same cores do not lengthen: the window thread's,
// which runs the loops and asks whether to stop, or the whole process's
// shared out over the lease's threads, whichever is more. Threads at work
// side by side count as on a machine with a free core for each thread of the
// lease; the runs sit under a lease made for the test (RoadRun), so that the
// measure is the same on one core as on many.
class WorkClock {
public:
    WorkClock() : thread_(Cpu(CLOCK_THREAD_CPUTIME_ID)), process_(Cpu(CLOCK_PROCESS_CPUTIME_ID)) {}
    // On the thread that made the clock.
    double seconds() const;

private:
    static double Cpu(clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }
    double thread_, process_;
};

using test::ClickOnScreen;
using test::StopButton;

// What a run did with the stop gate, counted on the window thread; work
// as WorkClock measures it.
struct RunSeen {
    int polls = 0;
    double longestStretch = 0;  // the most work between two polls, from the run's start or to its end
    std::vector<double> workAtPoll;  // the work from the run's start to each poll
    double work = 0;                 // the work of the whole run
    int stopsShown = 0;         // how many Stops showed while the user waited for the Stop
    std::optional<int> pressedAt;  // the poll at which the user clicked the Stop, once the click was seen
    int pollsAfterPress = 0;
    int goOnAfterPress = 0;  // polls after the press that answered that the run should go on
    double workAfterPress = 0;  // from the poll at which the Stop was clicked to the run's end
    // This machine's pace (MachinePace.h) measured as the run ended.
    double pace = 1;
};

// How much work a run may do without asking whether to stop: a second on
// the machine the bounds were set on, at the pace of the machine as the run
// ended. No road here goes more than 0.65 s of work without asking.
double Promptly(const RunSeen& run);

// A run stopped through the window system at a quarter of the polls its
// whole run made: no poll after the click answered that it should go on, and
// it ended within the work of about one stretch between polls, well before
// what the whole run still did after the same poll, however many times it
// asked again while its threads ended their steps.
void ExpectEndedSoonAfterTheStop(const RunSeen& whole, const RunSeen& stopped);

// The scripted Host with the running program's bar and Stop. It counts the
// polls of the window thread and notes the work between them; once asked, at
// the k-th poll it waits for the Stop and clicks it on screen. What a
// finished run offers besides its result (a question, a file to save) is
// declined, and so is every question before the run (of how to take the
// data, whether to proceed) that the road has queued no answer for: those
// are the road's and not what the run says.
class StopHost : public test::ScriptedHost {
public:
    ProgressSink& progress() override { return watch_; }
    // The program's own: a loop that lets window events run ends no run.
    void yieldEvents() override { bar.yieldEvents(); }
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
    RunSeen seen;

    // The run proper starts when its option window is answered: the polls
    // before (a window's own preparations) are not its own. The stretch from
    // its start to its first poll counts, and so does the one from its last
    // poll to its end.
    void runStarts() {
        running_ = true;
        sinceStart_.emplace();
        sinceLastPoll_.emplace();
    }
    void runEnded();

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
            if (QThread::currentThread() == qApp->thread()) owner_.polled(asked);
            return asked;
        }

    private:
        StopHost& owner_;
    };

    void noteStretch() { seen.longestStretch = std::max(seen.longestStretch, sinceLastPoll_->seconds()); }
    void polled(bool asked);
    void pressStopOnceShown();

    Watch watch_{*this};
    bool running_ = false;
    std::optional<WorkClock> sinceStart_;
    std::optional<WorkClock> sinceLastPoll_;
    std::optional<WorkClock> sincePress_;
};

// Aligned nucleotide sequences named t1..tN, as the buffer holds them.
sequence::SeqBuffer BufferOf(const std::vector<std::string>& seqs);

// Coding sequences: `count` genes of `codons` codons each, aligned or not.
sequence::SeqBuffer Genes(int count, int codons, bool aligned = true);

// The run goes on under the Standard code; the program's code is put back
// after it.
class StandardCode {
public:
    StandardCode() : kept_(sequence::tGenCode()) {
        std::string name;
        sequence::GetGenCode(1, sequence::tGenCode(), name);
    }
    ~StandardCode() { sequence::tGenCode() = kept_; }
    StandardCode(const StandardCode&) = delete;
    StandardCode& operator=(const StandardCode&) = delete;

private:
    sequence::GenCodeTable kept_;
};

// Letters of `alphabet` drawn at random, as many as `length`.
std::string Letters(const std::string& alphabet, std::size_t length);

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

// A window of type W with every sequence chosen, then whatever `choose`
// does, answered with `go`.
template <class W>
void EverySequence(frmStart& main, const char* command, const char* go, std::function<void(W&)> choose = {}) {
    test::WhenShown<W>([go, choose](W& w) {
        test::Click(w, "cmdShiftRightAll");
        if (choose) choose(w);
        Go(w, go);
    });
    main.runCommand(command);
}

extern const std::string kEarlier;

// A road run from a fresh main window, display and buffer, with the
// program's generator seeded alike every time: a run that draws its data
// (resampled sets) draws the same in every run of its road.
class RoadRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the road once from a fresh display and buffer.
    void Run(const StopRoad& road, const sequence::SeqBuffer& data, int pressAfter);
    std::string Display() const;

    // Two threads at work wherever a road spreads its work, on one core as
    // on many, and WorkClock's share of the work the same on every machine.
    test::LeaseForTest lease{2};
    StopHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> main;

private:
    test::TempFolder temp_;
    test::OwnSettings settings_{temp_};
    phylo::DNAMLOptState mlState_;
    std::mt19937_64 randomKept_;  // the program's generator as the test found it
};

// Each road runs to its end once, then again stopped after a quarter of its
// polls, which fall in the middle of the second run as in the first.
class StopRoads : public RoadRun, public ::testing::WithParamInterface<StopRoad> {};

// A loop listed as over before the Stop shows, on more data than a user
// has: its run at the size the census states, and how many polls of the
// window thread that run makes at least (one for each thing it goes through).
struct QuickLoop {
    StopRoad road;
    std::string size;
    int polls;
};

class OverBeforeTheStopShows : public RoadRun, public ::testing::WithParamInterface<QuickLoop> {};

void PrintTo(const StopRoad& road, std::ostream* out);
void PrintTo(const QuickLoop& loop, std::ostream* out);
std::string RoadName(const ::testing::TestParamInfo<StopRoad>& road);
std::string LoopName(const ::testing::TestParamInfo<QuickLoop>& loop);

// The tables of roads, each instantiated where it is written.
const std::vector<StopRoad>& TreeRoads();
const std::vector<StopRoad>& AnalysisRoads();
const std::vector<StopRoad>& SequenceRoads();
const std::vector<StopRoad>& MotifRoads();
const std::vector<QuickLoop>& QuickLoops();

}  // namespace korvi::app::stop_roads
