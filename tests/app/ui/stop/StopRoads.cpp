#include "app/ui/stop/StopRoads.h"

#include <QProgressBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "foundation/Random.h"
#include "foundation/WorkerLease.h"
#include "support/Descendants.h"
#include "support/MachinePace.h"
#include "support/QtApp.h"

namespace korvi::app::stop_roads {

sequence::SeqBuffer BufferOf(const std::vector<std::string>& seqs) {
    sequence::SeqBuffer b;
    for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("t" + std::to_string(i + 1));
    b.sSeq = seqs;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
    b.bAligned = true;
    b.sSeqType = "NonProtein";
    return b;
}

sequence::SeqBuffer Genes(int count, int codons, bool aligned) {
    sequence::SeqBuffer b = BufferOf(test::Descendants(count, 3 * codons));
    b.sSeqType = "Standard";
    b.bAligned = aligned;
    return b;
}

std::string Letters(const std::string& alphabet, std::size_t length) {
    std::string letters(length, alphabet.front());
    std::uint32_t state = 20261215u;
    for (char& c : letters) {
        state = state * 1664525u + 1013904223u;
        c = alphabet[(state >> 8) % alphabet.size()];
    }
    return letters;
}

// Unrooted trees of random shapes over the sequences' names t1..tN, joined
// two subtrees at a time from a fixed linear congruential sequence; none
// over fewer than three names.
std::string RandomTrees(int taxa, int count) {
    if (taxa < 3) return {};
    std::uint32_t state = 20261215u;
    const auto next = [&state](std::size_t below) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::size_t>(state >> 8) % below;
    };
    std::string trees;
    // An unrooted tree has three leaves at least: fewer sequences have none.
    for (int t = 0; t < count && taxa >= 3; ++t) {
        std::vector<std::string> parts;
        for (int k = 1; k <= taxa; ++k) parts.push_back("t" + std::to_string(k));
        while (parts.size() > 3) {
            const std::size_t a = next(parts.size());
            std::string joined = "(" + std::move(parts[a]) + ",";
            parts[a] = std::move(parts.back());
            parts.pop_back();
            const std::size_t b = next(parts.size());
            parts[b] = std::move(joined) + parts[b] + ")";
        }
        // The names left (three, or both of two sequences) meet at the root.
        std::string joined = parts.front();
        for (std::size_t k = 1; k < parts.size(); ++k) joined += "," + parts[k];
        trees += "(" + joined + ");\n";
    }
    return trees;
}

double WorkClock::seconds() const {
    const double process = (Cpu(CLOCK_PROCESS_CPUTIME_ID) - process_) / LeasedThreads();
    return std::max(Cpu(CLOCK_THREAD_CPUTIME_ID) - thread_, process);
}

double Promptly(const RunSeen& run) { return 1.0 * test::kBuildSlowness * run.pace; }

void ExpectEndedSoonAfterTheStop(const RunSeen& whole, const RunSeen& stopped) {
    ASSERT_TRUE(stopped.pressedAt) << "the click on the Stop never reached the run";
    EXPECT_EQ(stopped.goOnAfterPress, 0) << "after the click, polls answered that the run should go on";
    EXPECT_LT(stopped.workAfterPress, Promptly(stopped)) << "the run went on after its poll had seen the Stop ("
                                                         << stopped.pollsAfterPress << " polls after the click)";
    // The work of a stretch or two is all a stopped run may add; a run that
    // went on to its end would add what the whole run did after that poll.
    // Handling the click and ending the run cost the window thread a few
    // milliseconds of its own, which a run with little left to do cannot
    // tell from going on: below that the first check stands alone.
    constexpr double kEndingWork = 0.05;
    const int at = std::clamp(*stopped.pressedAt, 1, static_cast<int>(whole.workAtPoll.size()));
    const double remaining = whole.work - whole.workAtPoll[static_cast<std::size_t>(at - 1)];
    EXPECT_LT(stopped.workAfterPress,
              std::max({remaining / 2, 1.5 * whole.longestStretch, kEndingWork * test::kBuildSlowness}))
        << "the stopped run did about what the whole run did after poll " << at << " (" << remaining
        << " s of work), so it went on after its poll had seen the Stop (" << stopped.pollsAfterPress
        << " polls after the click)";
}

void StopHost::runEnded() {
    running_ = false;
    if (sinceLastPoll_) noteStretch();
    if (sinceStart_) seen.work = sinceStart_->seconds();
    if (sincePress_) seen.workAfterPress = sincePress_->seconds();
    sinceLastPoll_.reset();
    sinceStart_.reset();
    sincePress_.reset();
    seen.pace = test::PaceNow();
}

void StopHost::polled(bool asked) {
    if (!running_) return;
    ++seen.polls;
    noteStretch();
    seen.workAtPoll.push_back(sinceStart_->seconds());
    if (seen.pressedAt) {
        ++seen.pollsAfterPress;
        if (!asked) ++seen.goOnAfterPress;
    } else if (seen.polls == pressAfter) {
        pressStopOnceShown();
        if (seen.pressedAt) sincePress_.emplace();
    }
    sinceLastPoll_.emplace();
}

// The user waits for the Stop, then clicks it where it shows. Meanwhile the
// bar polls as the run's next polls would, so that the Stop shows however
// far apart the run's own polls come, and the window system hands the click
// over as it does a user's: when a poll lets the window events run. The
// Stop shows 0.3 s into the run and the events run every 50 ms after; the
// wait sleeps between its looks, so that a loaded machine hardly lengthens
// it. Some twelve thousand looks (a minute at least, more on a loaded
// machine) only end the wait for a Stop that never shows.
void StopHost::pressStopOnceShown() {
    constexpr int kLooks = 12000;
    for (int looks = 0; !bar.progress().cancelRequested(); ++looks) {
        if (looks == kLooks) return;
        const std::vector<QToolButton*> stops = test::ShownStops();
        if (seen.stopsShown == 0 && !stops.empty()) {
            seen.stopsShown = static_cast<int>(stops.size());
            QToolButton* stop = stops.front();
            QTimer::singleShot(0, stop, [stop] { ClickOnScreen(stop); });
        }
        QThread::msleep(5);
    }
    seen.pressedAt = seen.polls;
}

StopHost*& RunningHost() {
    static StopHost* host = nullptr;
    return host;
}

void Go(QWidget& window, const char* button) {
    RunningHost()->runStarts();
    test::Click(window, button);
}

const std::string kEarlier = "Report of an earlier run, kept in the display: KEEP-ME-7Q.";

void RoadRun::SetUp() {
    test::EnsureQApplication();
    RunningHost() = &ui;
    ui.treeFile = temp_ / "trees.nwk";
    mlState_ = phylo::frmDNAMLOpt::State();
    randomKept_ = Random::global().engine();
    main = std::make_unique<frmStart>();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ui.bar.setProgressBar(main->findChild<QProgressBar*>("ProgressBar1"));
}

void RoadRun::TearDown() {
    RunningHost() = nullptr;
    main.reset();
    phylo::frmDNAMLOpt::State() = mlState_;
    Random::global().engine() = randomKept_;
    test::ClearBufferUndo();
    sequence::tSeq() = sequence::SeqBuffer{};
}

void RoadRun::Run(const StopRoad& road, const sequence::SeqBuffer& data, int pressAfter) {
    main->RichTextBox1()->setPlainText(QString::fromStdString(kEarlier));
    sequence::tSeq() = data;
    ui.trees.clear();
    ui.messages.clear();
    ui.fileDialogs.clear();
    ui.charts.clear();
    test::WriteWholeFile(ui.treeFile, RandomTrees(data.lNumSeq, 100));
    ui.seen = {};
    ui.pressAfter = pressAfter;
    Random::global().seed(20261215);
    road.run(*main);
    ui.runEnded();
    EXPECT_TRUE(ui.choices.empty()) << "a question the road answers was never asked";
    ui.choices.clear();
    // The next run starts once this one is over: its Stop has gone.
    ASSERT_TRUE(QTest::qWaitFor([] { return !test::StopButton() || !test::StopButton()->isVisible(); }));
}

std::string RoadRun::Display() const { return main->RichTextBox1()->toPlainText().toStdString(); }

void PrintTo(const StopRoad& road, std::ostream* out) { *out << road.name; }

void PrintTo(const QuickLoop& loop, std::ostream* out) { *out << loop.road.name; }

std::string RoadName(const ::testing::TestParamInfo<StopRoad>& road) { return road.param.name; }

std::string LoopName(const ::testing::TestParamInfo<QuickLoop>& loop) { return loop.param.road.name; }

}  // namespace korvi::app::stop_roads
