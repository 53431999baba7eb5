// Showing a very large report in the main display: the time until its first
// lines are drawn, the time of a jump to its middle and to its end, and the
// memory the display takes on top of the report's own bytes.
//
//     build/bench/bench_large_report [megabytes=500] [--display-only]
//
// --display-only gives the figures of the display's own text layout (what
// every report got before the large view); keep its size small, it takes
// minutes and gigabytes from a few tens of megabytes on.

#include <QApplication>
#include <QScrollBar>
#include <QTextEdit>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProcessMemory.h"
#include "app/LargeTextView.h"
#include "foundation/StrUtil.h"

namespace {

using korvi::bench::StatusBytes;
using Clock = std::chrono::steady_clock;

// Lines like those of the matched matrices: a label and four numbers.
std::string Report(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 128);
    for (long k = 0; text.size() < bytes; ++k) {
        text += korvi::PadFixed("Pt_" + std::to_string(k % 68 + 1), 11, true);
        for (int c = 0; c < 4; ++c) text += korvi::FormatNumFixed((k * 7919 % 20001 - 10000) / 7.0, 14, 6);
        text += "\r\n";
    }
    return text;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Draws what is in sight, as the screen would.
void Draw(QWidget& widget) {
    QApplication::processEvents();
    widget.grab();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 500;
    const bool displayOnly = argc > 2 && std::string(argv[2]) == "--display-only";

    QTextEdit display;
    display.resize(1000, 700);
    display.setFont(QFont("Courier", 8));
    display.show();
    Draw(display);

    std::string text = Report(static_cast<std::size_t>(megabytes * (1 << 20)));
    const double bytes = static_cast<double>(text.size());
    const double before = StatusBytes("VmRSS");

    auto start = Clock::now();
    if (displayOnly) {
        std::erase(text, '\r');
        display.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        text = std::string();
    } else {
        korvi::app::ShowReportText(display, std::move(text));
    }
    Draw(display);
    const double shown = Seconds(start);

    QScrollBar* bar = displayOnly ? display.verticalScrollBar()
                                  : display.findChild<korvi::app::LargeTextView*>()->verticalScrollBar();
    start = Clock::now();
    bar->setValue(bar->maximum() / 2);
    Draw(display);
    const double middle = Seconds(start);
    start = Clock::now();
    bar->setValue(bar->maximum());
    Draw(display);
    const double end = Seconds(start);

    const double peak = StatusBytes("VmHWM");
    std::printf("%s, report of %.0f MB: shown in %.2f s, middle in %.3f s, end in %.3f s; "
                "peak memory %.0f MB = %.2f x the report (%.0f MB above the report and the program)\n",
                displayOnly ? "display's own layout" : "large view", bytes / 1048576, shown, middle, end,
                peak / 1048576, peak / bytes, (peak - before) / 1048576);
    return 0;
}
