// The coloured views of a large buffer shown in the main display, as the
// menu commands show them: "Colored view (pretty)" of unaligned sequences
// (one row each) and of an alignment (blocks of 62 columns). For each it
// prints the seconds from the command until the display has laid out the
// whole document, how often the run asked whether to stop, the longest
// stretch of the run without asking, and the longest time the window did not
// answer (a timer of 10 ms that did not fire) until the document was laid out.
//
//     build/bench/bench_colored_view [sequences=3000] [length=1000]

#include <QApplication>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "app/frmStart.h"
#include "foundation/ui/QtHost.h"
#include "sequence/SeqBuffer.h"

namespace {

using Clock = std::chrono::steady_clock;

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

    void begin() {
        polls = 0;
        longest = 0;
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
            return owner_.QtHost::progress().cancelRequested();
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
    CountingHost host;
    korvi::setHost(&host);
    {
        korvi::app::frmStart window;
        window.show();
        QApplication::processEvents();
        for (const bool aligned : {false, true}) {
            korvi::sequence::tSeq() = RandomBuffer(count, length, aligned);
            host.begin();
            double deaf = 0;
            auto ticked = Clock::now();
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                deaf = std::max(deaf, Seconds(ticked, Clock::now()));
                ticked = Clock::now();
            });
            ticks.start(10);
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
            std::printf("%s, %d x %d: command %.2f s, laid out in %.2f s, %d polls, longest stretch without one "
                        "%.2f s, window deaf for %.2f s at most\n",
                        aligned ? "alignment in blocks" : "unaligned rows", count, length, run, shown, host.polls,
                        host.longest, deaf);
        }
    }
    korvi::setHost(nullptr);
    return 0;
}
