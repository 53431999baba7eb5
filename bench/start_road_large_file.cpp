// The program started with a large file (the desktop's "open with"): the
// file goes into the main display. Three files, made at run time in a
// temporary folder: a FASTA of 150-base short reads (1024 MB), one line of
// 50 MB, and 100 MB of lines of 84 characters. Each is opened by this program
// started again with "--open FILE" (a fresh process, as the desktop starts
// it), three times; it prints the seconds until the window has drawn the
// file's head, until the whole file is indexed, until the window has drawn
// the file's last page, and of File > Save Display Buffer's writing of the
// whole file, and the memory held above what the window held before.
// Targets: the head drawn in under 1 s, and under 64 MB held, whatever the
// file's size.
//
//     build/bench/bench_start_road_large_file [FASTA megabytes=1024]

#include <unistd.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextEdit>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "AlternatingPeer.h"
#include "ProcessMemory.h"
#include "WholeProcess.h"
#include "app/LargeTextView.h"
#include "app/commands/ToolCommands.h"
#include "app/frmStart.h"
#include "foundation/FileUtilDepend.h"
#include "foundation/LargeMemory.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;

double StatusMB(const std::string& key) { return korvi::bench::StatusBytes(key) / (1 << 20); }

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Draws what is in sight, as the screen would.
void Draw(QWidget& widget) {
    QApplication::processEvents();
    widget.grab();
}

// One start with the file, as the program does it.
int OpenOnce(int argc, char** argv, const std::string& file) {
    korvi::KeepLargeBlocksForReuse();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    korvi::app::frmStart window;
    window.show();
    Draw(window);
    const double before = StatusMB("VmRSS");

    auto start = Clock::now();
    korvi::app::OpenStartFile(window, file);
    Draw(window);
    std::printf("shown %.4f\n", Seconds(start));
    const auto* view = korvi::app::LargeViewOf(*window.RichTextBox1());
    if (!view) return 1;
    while (view->indexing()) QApplication::processEvents();
    std::printf("indexed %.4f\n", Seconds(start));
    start = Clock::now();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    Draw(window);
    std::printf("end %.4f\n", Seconds(start));

    std::string saved = file + ".saved";
    start = Clock::now();
    bool existed = false;
    std::string backup;
    korvi::SaveTextSafe(saved, view->content(), existed, backup);
    std::printf("saved %.4f\n", Seconds(start));
    const bool whole = fs::file_size(saved) == fs::file_size(file) + 2;
    fs::remove(saved);
    std::printf("held %.1f\n", StatusMB("VmHWM") - before);
    return whole ? 0 : 1;
}

// Written a block at a time, so that making the file costs no memory to speak of.
void WriteFile(const fs::path& path, double megabytes, const std::string& (*block)(long k)) {
    std::ofstream out(path, std::ios::binary);
    const auto bytes = static_cast<std::uintmax_t>(megabytes * (1 << 20));
    for (long k = 0; static_cast<std::uintmax_t>(out.tellp()) < bytes; ++k) out << block(k);
}

const std::string& Reads(long k) {
    static std::string text;
    text.clear();
    for (int r = 0; r < 1000; ++r) {
        text += ">read_" + std::to_string(k * 1000 + r + 1) + "\n";
        for (long b = 0; b < 150; ++b) text += "ACGT"[((k * 1000 + r) * 31 + b * b) % 4];
        text += '\n';
    }
    return text;
}

const std::string& SameLetter(long) {
    static const std::string text(1 << 20, 'A');
    return text;
}

const std::string& ReportLines(long k) {
    static std::string text;
    text.clear();
    for (int r = 0; r < 1000; ++r) {
        std::string line = "line " + std::to_string(k * 1000 + r) + " ";
        line.resize(84, static_cast<char>('a' + r % 26));
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--open") return OpenOnce(argc, argv, argv[2]);
    const double fastaMB = argc > 1 ? std::atof(argv[1]) : 1024;
    const fs::path folder = fs::temp_directory_path() / ("korvi_bench_start_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct Case {
        const char* name;
        double megabytes;
        const std::string& (*block)(long);
    };
    const Case cases[] = {{"FASTA of 150-base reads", fastaMB, Reads},
                          {"one line", 50, SameLetter},
                          {"lines of 84 characters", 100, ReportLines}};
    bool met = true;
    for (const Case& c : cases) {
        const fs::path file = folder / "start.txt";
        WriteFile(file, c.megabytes, c.block);
        std::vector<double> shown, indexed, end, saved, held, cpu;
        for (int round = 0; round < kRounds; ++round) {
            const auto cost = korvi::bench::CostOfProcess({korvi::bench::SelfPath(), "--open", file.string()},
                                                          folder.string());
            if (!cost) {
                std::printf("%s: the start FAILED\n", c.name);
                fs::remove_all(folder);
                return 1;
            }
            using korvi::bench::PrintedNumber;
            shown.push_back(PrintedNumber(cost->printed, "shown"));
            indexed.push_back(PrintedNumber(cost->printed, "indexed"));
            end.push_back(PrintedNumber(cost->printed, "end"));
            saved.push_back(PrintedNumber(cost->printed, "saved"));
            held.push_back(PrintedNumber(cost->printed, "held"));
            cpu.push_back(cost->cpuSeconds);
        }
        using korvi::bench::MedianOf;
        std::printf("%s, %.0f MB, %d fresh processes (medians):\n", c.name, c.megabytes, kRounds);
        std::printf("  head drawn %.3f s (target < 1), whole file indexed %.3f s, last page drawn %.3f s\n",
                    MedianOf(shown), MedianOf(indexed), MedianOf(end));
        std::printf("  saved whole %.3f s; CPU of the process %.2f s; held %.1f MB (target < 64)\n\n",
                    MedianOf(saved), MedianOf(cpu), MedianOf(held));
        met = met && MedianOf(shown) < 1 && MedianOf(held) < 64;
        fs::remove(file);
    }
    fs::remove_all(folder);
    return met ? 0 : 1;
}
