// Opening a 200 MB FASTA alignment (2,000 sequences of 100,000 sites, made
// at run time in a temporary folder) through the whole road into the buffer:
// format detection, the read, every post-processing step and the buffer view,
// without windows. Prints the seconds and the peak memory against the file
// size. A plain program: one pass is the measurement. Two arguments give
// another number of sequences and sites.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"

namespace fs = std::filesystem;
using namespace korvi;

namespace {

using Clock = std::chrono::steady_clock;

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

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 2 ? std::atol(argv[1]) : 2000;
    const long sites = argc > 2 ? std::atol(argv[2]) : 100000;
    const fs::path folder = fs::temp_directory_path() / ("korvi_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "alignment.fas";
    WriteAlignment(file, count, sites);
    const double fileMB = static_cast<double>(fs::file_size(file)) / 1e6;
    const double baseMB = PeakMB();

    BenchWindow window;
    const auto start = Clock::now();
    const bool loaded = seqio::OpenSequenceFile(window, file.string());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double peakMB = PeakMB();

    const sequence::SeqBuffer& b = sequence::tSeq();
    std::printf("open %ld x %ld FASTA alignment (%.1f MB): %s, %d sequences, length %d, aligned %d\n", count, sites,
                fileMB, loaded ? "loaded" : "FAILED", b.lNumSeq, b.lSeqLen, b.bAligned ? 1 : 0);
    std::printf("seconds: %.2f (target < 2)\n", seconds);
    std::printf("peak memory: %.1f MB = %.2f x file size (target < 3; %.1f MB before the open)\n", peakMB,
                peakMB / fileMB, baseMB);
    fs::remove_all(folder);
    return loaded ? 0 : 1;
}
