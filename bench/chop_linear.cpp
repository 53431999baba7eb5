// File utility > chop at several sizes, of a file without its separator (one
// record longer than every block, carried from block to block) and of a file
// of short records: the seconds per MB stay flat as the file grows, and the
// memory the chop takes on top of the process is about one piece and one
// block, not a multiple of the file.
//
//     build/bench/bench_chop_linear [largest MB=256]
//
// A plain program: each size is one pass (the pieces go to a temporary
// folder made at run time and removed at the end).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ProcessMemory.h"
#include "foundation/FileUtilDepend.h"
#include "foundation/Host.h"

namespace fs = std::filesystem;
using korvi::bench::StatusBytes;
using Clock = std::chrono::steady_clock;

namespace {

constexpr long kBlockBytes = 1 << 20;  // the user's 1 MB

void MakeFile(const std::string& path, long long bytes, bool records) {
    std::ofstream out(path, std::ios::binary);
    const std::string line(79, 'A');
    for (long long written = 0; written < bytes; written += 80) {
        if (records && written % 4000 == 0) out << ">record\n";
        out << line << '\n';
    }
}

// The peak resident memory from here on: the kernel's high-water mark starts
// again at the current figure.
void RestartPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace

int main(int argc, char** argv) {
    const long long largest = argc > 1 ? std::atoll(argv[1]) : 256;
    const fs::path folder = fs::temp_directory_path() / ("korvi-bench-chop-" + std::to_string(::getpid()));
    fs::create_directories(folder / "pieces");
    std::printf("%-16s %8s %10s %10s %14s\n", "file", "MB", "seconds", "s per MB", "memory MB");
    for (const bool records : {false, true}) {
        for (long long megabytes = largest / 8; megabytes <= largest; megabytes *= 2) {
            const std::string path = (folder / "big.txt").string();
            MakeFile(path, megabytes << 20, records);
            RestartPeak();
            const double before = StatusBytes("VmRSS");
            const auto start = Clock::now();
            korvi::ChopTextFile(path, kBlockBytes, (folder / "pieces").string(), static_cast<long long>(fs::file_size(path)),
                                ">", korvi::host().progress());
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            const double memory = (StatusBytes("VmHWM") - before) / (1 << 20);
            std::printf("%-16s %8lld %10.2f %10.4f %14.1f\n", records ? "short records" : "no separator", megabytes,
                        seconds, seconds / static_cast<double>(megabytes), memory);
            for (const auto& piece : fs::directory_iterator(folder / "pieces")) fs::remove(piece.path());
        }
    }
    fs::remove_all(folder);
    return 0;
}
