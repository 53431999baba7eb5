// Opening a 200 MB FASTA alignment (2,000 sequences of 100,000 sites in
// lines of 80, made at run time in a temporary folder) through the whole road
// into the buffer: format detection, the read, every post-processing step and
// the buffer view, without windows. Each open runs in a fresh process (this
// program started again with "--open FILE"), in turn with Biopython's
// list(SeqIO.parse(FILE, "fasta")) under Debian's /usr/bin/python3; each side
// reports the CPU seconds of the open or the parse alone, start-up excluded
// (ours counts every thread of the process). Prints the least and the median
// of each, the ratio of the medians (target: at most 0.5), the wall seconds
// of the open (target: under 2) and its peak memory against the file size
// (target: under 3). Two arguments give another number of sequences and sites.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "AlternatingPeer.h"
#include "CpuSeconds.h"
#include "MissingPeer.h"
#include "foundation/Host.h"
#include "foundation/LargeMemory.h"
#include "foundation/Random.h"
#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"

namespace fs = std::filesystem;
using namespace korvi;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;

// The main window of a run without windows: every answer is "non-protein".
class BenchWindow : public seqio::BufferWindow {
public:
    std::size_t shown = 0;
    void setDisplayText(const std::string& text) override { shown = text.size(); }
    void setStatusPanel(int, const std::string&) override {}
    void enableDataMenus() override {}
    void setMenuEnabled(const std::string&, bool) override {}
    std::string menuCaption(const std::string&) const override { return "Change Seq. Type"; }
    void setMenuCaption(const std::string&, const std::string&) override {}
    void addRecentFile(const std::string&, std::uint8_t, const std::string&) override {}
    ProgressSink& progress() override { return host().progress(); }
    bool getSeqTypeParam(std::int16_t& SeqtypeID, std::int16_t&, bool) override {
        SeqtypeID = 0;
        return true;
    }
    bool handleSubSet(bool) override { return false; }
};

// Written line by line so that making the file costs no memory to speak of.
void WriteAlignment(const fs::path& file, long count, long sites) {
    std::ofstream out(file, std::ios::binary);
    std::string sequence(static_cast<std::size_t>(sites), 'A');
    static const char bases[] = "ACGT";
    auto& engine = Random::global().engine();
    for (char& c : sequence) c = bases[engine() % 4];
    for (long i = 0; i < count; ++i) {
        for (int k = 0; k < 200; ++k) sequence[engine() % sequence.size()] = bases[engine() % 4];
        out << ">taxon_" << i << "\n";
        for (long at = 0; at < sites; at += 80) out.write(sequence.data() + at, std::min(80L, sites - at)) << '\n';
    }
}

double PeakMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// One open, as the program does it: prints "CPU wall peakMB sequences length".
int OpenOnce(const std::string& file) {
    KeepLargeBlocksForReuse();  // as the program does at start-up
    BenchWindow window;
    const double cpu = bench::SelfCpuSeconds();
    const auto start = Clock::now();
    const bool loaded = seqio::OpenSequenceFile(window, file);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const sequence::SeqBuffer& b = sequence::tSeq();
    std::printf("%.4f %.4f %.1f %d %d\n", bench::SelfCpuSeconds() - cpu, wall, PeakMB(), loaded ? b.lNumSeq : -1,
                b.lSeqLen);
    return loaded ? 0 : 1;
}

// The first `count` numbers `command` prints; fewer when it failed.
std::vector<double> NumbersPrinted(const std::string& command, std::size_t count) {
    std::vector<double> values;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        double v = 0;
        while (values.size() < count && std::fscanf(pipe, "%lf", &v) == 1) values.push_back(v);
        pclose(pipe);
    }
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--open") return OpenOnce(argv[2]);
    const long count = argc > 2 ? std::atol(argv[1]) : 2000;
    const long sites = argc > 2 ? std::atol(argv[2]) : 100000;
    const fs::path folder = fs::temp_directory_path() / ("korvi_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "alignment.fas";
    WriteAlignment(file, count, sites);
    const double fileMB = static_cast<double>(fs::file_size(file)) / 1e6;
    std::ofstream(folder / "bio.py") << "import sys, time\nfrom Bio import SeqIO\nt = time.process_time()\n"
                                        "records = list(SeqIO.parse(sys.argv[1], 'fasta'))\n"
                                        "print(time.process_time() - t, len(records))\n";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<double> ours, bio, wall, peak;
    for (int round = 0; round < kRounds; ++round) {
        const std::vector<double> open = NumbersPrinted("'" + self + "' --open '" + file.string() + "'", 5);
        if (open.size() < 5 || open[3] != count || open[4] != sites) {
            std::printf("the open FAILED\n");
            return 1;
        }
        ours.push_back(open[0]);
        wall.push_back(open[1]);
        peak.push_back(open[2]);
        const std::string python = "/usr/bin/python3 -W ignore '" + (folder / "bio.py").string() + "' '" +
                                   file.string() + "'";
        const std::vector<double> parsed = NumbersPrinted(python, 2);
        if (parsed.size() < 2 || parsed[1] != count) bench::PeerDidNotRun("Biopython", "python3-biopython");
        bio.push_back(parsed[0]);
    }
    fs::remove_all(folder);
    const auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("open %ld x %ld FASTA alignment (%.1f MB), %d runs each in turn with Biopython\n", count, sites, fileMB,
                kRounds);
    std::printf("CPU seconds of the open:             least %6.2f  median %6.2f\n", least(ours), bench::MedianOf(ours));
    std::printf("CPU seconds of Biopython's parse:    least %6.2f  median %6.2f\n", least(bio), bench::MedianOf(bio));
    std::printf("ratio of the medians: %.3f (target at most 0.5)\n", bench::MedianOf(ours) / bench::MedianOf(bio));
    std::printf("wall seconds of the open: median %.2f (target < 2)\n", bench::MedianOf(wall));
    std::printf("peak memory: median %.1f MB = %.2f x file size (target < 3)\n", bench::MedianOf(peak),
                bench::MedianOf(peak) / fileMB);
    return 0;
}
