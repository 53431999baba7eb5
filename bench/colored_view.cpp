// The coloured views of a large buffer shown in the main display, as the
// menu commands show them: "Colored view (pretty)" of unaligned sequences
// (one row each) and of an alignment (blocks of 62 columns). For each it
// prints the seconds from the command until the display has laid out the
// whole document, how often the run asked whether to stop, the longest
// stretch of the run without asking, and the longest time the window did not
// answer (a timer of 10 ms that did not fire) until the document was laid out.
//
// Memory: the process before the view, with the view shown, at its peak
// during the command, and once the display shows other text. The view is
// written, read and laid out piece by piece, so that the peak stays within
// kBeyondShown of the document shown, whatever the view's size; the figure
// says when it does not. Then the same view is stopped halfway through its
// polls: the seconds from the poll that said stop to the command's end, and
// the memory once it has ended.
//
//     build/bench/bench_colored_view [sequences=3000] [length=1000] [rows|blocks]
//
// The third argument runs one of the two layouts alone.

#include <QApplication>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "ProcessMemory.h"
#include "app/frmStart.h"
#include "foundation/ui/QtHost.h"
#include "sequence/SeqBuffer.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a coloured view may hold beyond the document it shows.
constexpr double kBeyondShown = 32.0 * 1048576;

double MB(double bytes) { return bytes / 1048576; }

// The process's peak so far is forgotten: the next figure is this run's.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The program's Host, with the polls of its Stop counted and timed.
class CountingHost : public korvi::QtHost {
public:
    korvi::ProgressSink& progress() override { return counter_; }

    int polls = 0;
    double longest = 0;
    Clock::time_point start, last;
    int stopAt = 0;  // the poll that says stop; 0: none
    Clock::time_point stopped;

    void begin(int stopAtPoll) {
        polls = 0;
        longest = 0;
        stopAt = stopAtPoll;
        start = last = Clock::now();
    }
    // The stretch from the last poll to the end counts as well.
    double end() {
        const auto now = Clock::now();
        longest = std::max(longest, Seconds(last, now));
        return Seconds(start, now);
    }

private:
    class Counter : public korvi::ProgressSink {
    public:
        explicit Counter(CountingHost& owner) : owner_(owner) {}
        void setRange(double minimum, double maximum) override {
            owner_.QtHost::progress().setRange(minimum, maximum);
        }
        void setValue(double value) override { owner_.QtHost::progress().setValue(value); }
        void beginRun() override { owner_.QtHost::progress().beginRun(); }
        void endRun() override { owner_.QtHost::progress().endRun(); }
        bool cancelRequested() override {
            const auto now = Clock::now();
            ++owner_.polls;
            owner_.longest = std::max(owner_.longest, Seconds(owner_.last, now));
            owner_.last = now;
            if (owner_.polls == owner_.stopAt) owner_.stopped = now;
            return owner_.polls >= owner_.stopAt && owner_.stopAt > 0 ? true
                                                                      : owner_.QtHost::progress().cancelRequested();
        }

    private:
        CountingHost& owner_;
    };
    Counter counter_{*this};
};

korvi::sequence::SeqBuffer RandomBuffer(int count, int length, bool aligned) {
    std::mt19937 draw(20261215);
    korvi::sequence::SeqBuffer b;
    for (int i = 0; i < count; ++i) {
        std::string s(static_cast<std::size_t>(length), 'A');
        for (char& c : s) c = "ACGT"[draw() % 4];
        b.sSeq.push_back(std::move(s));
        b.sSeqName.push_back("seq" + std::to_string(i + 1));
    }
    b.lNumSeq = count;
    b.lSeqLen = length;
    b.bAligned = aligned;
    b.sSeqType = "NonProtein";
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int length = argc > 2 ? std::atoi(argv[2]) : 1000;
    const std::string only = argc > 3 ? argv[3] : "";
    CountingHost host;
    korvi::setHost(&host);
    {
        korvi::app::frmStart window;
        window.show();
        QApplication::processEvents();
        for (const bool aligned : {false, true}) {
            if (only == (aligned ? "rows" : "blocks")) continue;
            korvi::sequence::tSeq() = RandomBuffer(count, length, aligned);
            host.begin(0);
            double deaf = 0;
            auto ticked = Clock::now();
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                deaf = std::max(deaf, Seconds(ticked, Clock::now()));
                ticked = Clock::now();
            });
            ticks.start(10);
            const double before = korvi::bench::StatusBytes("VmRSS");
            ResetPeak();
            window.runCommand("SeqViewPretty");
            const double run = host.end();
            // What the display lays out between window events is done once
            // its scroll range has stayed for 50 turns of 10 ms.
            const QScrollBar* bar = window.RichTextBox1()->verticalScrollBar();
            for (int still = 0; still < 50;) {
                const int range = bar->maximum();
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
                still = bar->maximum() == range ? still + 1 : 0;
            }
            deaf = std::max(deaf, Seconds(ticked, Clock::now()));
            const double shown = Seconds(host.start, Clock::now());
            const double laidOut = korvi::bench::StatusBytes("VmRSS");
            const double peak = korvi::bench::StatusBytes("VmHWM");
            window.RichTextBox1()->setPlainText("replaced");
            QApplication::processEvents();
            const double replaced = korvi::bench::StatusBytes("VmRSS");
            const int polls = host.polls;
            std::printf("%s, %d x %d: command %.2f s, laid out in %.2f s, %d polls, longest stretch without one "
                        "%.2f s, window deaf for %.2f s at most\n  memory %.0f MB before, %.0f MB shown, peak %.0f MB "
                        "(%.0f MB beyond the view shown: %s %.0f MB), %.0f MB once replaced\n",
                        aligned ? "alignment in blocks" : "unaligned rows", count, length, run, shown, polls,
                        host.longest, deaf, MB(before), MB(laidOut), MB(peak), MB(peak - laidOut),
                        peak - laidOut <= kBeyondShown ? "within" : "BEYOND", MB(kBeyondShown), MB(replaced));

            host.begin(polls / 2);
            window.runCommand("SeqViewPretty");
            const double quiet = Seconds(host.stopped, Clock::now());
            QApplication::processEvents();
            std::printf("  stopped at poll %d of %d: over %.2f s after it, memory %.0f MB once over\n", polls / 2,
                        polls, quiet, MB(korvi::bench::StatusBytes("VmRSS")));
        }
    }
    korvi::setHost(nullptr);
    return 0;
}
