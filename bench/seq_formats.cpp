// Reading and writing large sequence files: a FASTA file of about 1 GB
// (100,000 records of 10,000 bases) and an interleaved PHYLIP alignment of
// 50,000 sequences of 10,000 sites, made at run time in a temporary folder.
// Prints MB/s of each step (the least and the middle time of three runs), the
// peak memory of the reads against the file size, and beside our FASTA read
// two read-only passes of seqkit over the same file (`seqkit stats`, and
// `seqkit fx2tab -n -l`, which lists every name and length), run in turn with
// ours; seqkit uses several threads, so CPU time is shown beside wall time.
// An argument gives another number of FASTA records and PHYLIP sequences (for
// a quick look).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MissingPeer.h"
#include "foundation/FileUtil.h"
#include "foundation/LargeMemory.h"
#include "foundation/Random.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqPhylip.h"

namespace fs = std::filesystem;
using namespace korvi;
using namespace korvi::seqio;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }
double MB(double bytes) { return bytes / 1e6; }

std::string RandomBases(std::size_t n) {
    static const char bases[] = "ACGT";
    std::string s(n, 'A');
    auto& engine = Random::global().engine();
    for (std::size_t i = 0; i < n; i += 16) {
        std::uint64_t bits = engine();
        for (std::size_t k = i; k < std::min(n, i + 16); ++k, bits >>= 4) s[k] = bases[bits & 3];
    }
    return s;
}

void MakeFasta(const fs::path& file, int records, std::size_t length) {
    std::ofstream out(file, std::ios::binary);
    for (int r = 0; r < records; ++r) {
        out << ">seq" << r << " a record of the benchmark\n";
        const std::string s = RandomBases(length);
        for (std::size_t at = 0; at < length; at += 60) out << s.substr(at, 60) << '\n';
    }
}

struct ChildRun {
    double seconds;
    double cpuSeconds;  // user and system time of the process and its threads
    double peakBytes;
    int status;
};

// Runs `argv` as a process of its own (with `extraEnv` added to its
// environment, and its output thrown away), so that the time, the CPU time
// and the peak memory are its own.
ChildRun InChild(const std::vector<std::string>& argv, const char* extraEnv = nullptr) {
    std::fflush(stdout);  // or the child would print our pending lines again
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (extraEnv) putenv(const_cast<char*>(extraEnv));
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {Seconds(start), seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss * 1024.0, status};
}

// Seconds of the runs of one step: this machine's times scatter, so each
// step runs kRuns times and the least and the middle time are shown.
constexpr int kRuns = 3;

struct Times {
    std::vector<double> seconds, cpu;
    double peak = 0;
    bool ok = true;
    static double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    double least() const { return Least(seconds); }
    double median() const { return Median(seconds); }
    void add(const ChildRun& run) {
        seconds.push_back(run.seconds);
        cpu.push_back(run.cpuSeconds);
        peak = std::max(peak, run.peakBytes);
        ok = ok && run.status == 0;
    }
};

void Report(const char* what, double bytes, const Times& times) {
    std::printf("%-36s %7.1f MB  least %6.2f s %7.1f MB/s  median %6.2f s %7.1f MB/s\n", what, MB(bytes),
                times.least(), MB(bytes) / times.least(), times.median(), MB(bytes) / times.median());
    if (!times.cpu.empty())
        std::printf("%-36s CPU    least %6.2f s  median %6.2f s\n", "", Times::Least(times.cpu),
                    Times::Median(times.cpu));
}

void ReportRatio(const char* what, const Times& ours, const Times& theirs) {
    std::printf("%-36s wall least %5.2f median %5.2f   CPU least %5.2f median %5.2f (target: at most 1)\n", what,
                ours.least() / theirs.least(), ours.median() / theirs.median(),
                Times::Least(ours.cpu) / Times::Least(theirs.cpu), Times::Median(ours.cpu) / Times::Median(theirs.cpu));
}

// Times a step of this process kRuns times.
template <typename Step>
Times TimeRuns(Step&& step) {
    Times times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        step();
        times.seconds.push_back(Seconds(start));
    }
    return times;
}

}  // namespace

// The reads, each run as a process of its own.
int ReadOnly(const std::string& mode, const std::string& file) {
    if (mode == "--read-fasta") return ReadFASTAFile(file).lNumSeq > 0 ? 0 : 1;
    return ReadPhylip(GetFileText(file), file).lNumSeq > 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    KeepLargeBlocksForReuse();  // as the program does at start-up
    if (argc == 3) return ReadOnly(argv[1], argv[2]);
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    Random::global().seed(7);
    const fs::path folder = fs::temp_directory_path() / ("korvi-bench-seq-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path fasta = folder / "big.fa";
    MakeFasta(fasta, records, 10000);
    const double fastaBytes = static_cast<double>(fs::file_size(fasta));

    // Every reader reads the file from the page cache; the readers take turns.
    std::system(("cat " + fasta.string() + " > /dev/null").c_str());
    static char hugePages[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
    const std::vector<std::string> ours = {argv[0], "--read-fasta", fasta.string()};
    const std::vector<std::string> stats = {"seqkit", "stats", fasta.string()};
    const std::vector<std::string> lengths = {"seqkit", "fx2tab", "-n", "-l", fasta.string()};
    Times oursTimes, hugeTimes, statsTimes, lengthsTimes;
    for (int run = 0; run < kRuns; ++run) {
        oursTimes.add(InChild(ours));
        // The second reading lets malloc put all its memory on transparent huge pages.
        hugeTimes.add(InChild(ours, hugePages));
        statsTimes.add(InChild(stats));
        lengthsTimes.add(InChild(lengths));
    }
    Report("FASTA read (ReadFASTAFile)", fastaBytes, oursTimes);
    std::printf("%-36s %7.2f x the file size\n", "  peak memory of the read", oursTimes.peak / fastaBytes);
    Report("FASTA read, malloc on huge pages", fastaBytes, hugeTimes);
    bool ok = oursTimes.ok && hugeTimes.ok;
    if (statsTimes.ok && lengthsTimes.ok) {
        Report("seqkit stats (read only)", fastaBytes, statsTimes);
        Report("seqkit fx2tab -n -l (read only)", fastaBytes, lengthsTimes);
        ReportRatio("  ours / seqkit stats", oursTimes, statsTimes);
        ReportRatio("  ours / seqkit fx2tab -n -l", oursTimes, lengthsTimes);
    } else {
        korvi::bench::PeerDidNotRun("seqkit", "seqkit");
    }

    {
        const SeqRecords read = ReadFASTAFile(fasta);
        const fs::path out = folder / "out.fa";
        const Times times = TimeRuns([&] { WriteFASTA(out.string(), read.sSeq, read.sSeqName, read.lNumSeq, true); });
        Report("FASTA write (WriteFASTA)", static_cast<double>(fs::file_size(out)), times);
    }
    fs::remove(fasta);
    fs::remove(folder / "out.fa");

    const long n = records / 2, length = 10000;
    const fs::path phylip = folder / "big.phy";
    {
        std::vector<std::string> seqs, names;
        for (long i = 0; i < n; ++i) {
            seqs.push_back(RandomBases(length));
            names.push_back("s" + std::to_string(i));
        }
        const Times times = TimeRuns([&] { WritePhylipInterleaved(phylip.string(), seqs, names, n, length, 10); });
        Report("PHYLIP write (n x 10,000)", static_cast<double>(fs::file_size(phylip)), times);
    }
    Times phylipTimes;
    for (int run = 0; run < kRuns; ++run) phylipTimes.add(InChild({argv[0], "--read-phylip", phylip.string()}));
    Report("PHYLIP read (file text, ReadPhylip)", static_cast<double>(fs::file_size(phylip)), phylipTimes);
    std::printf("%-36s %7.2f x the file size\n", "  peak memory of the read",
                phylipTimes.peak / static_cast<double>(fs::file_size(phylip)));
    ok = phylipTimes.ok && ok;
    fs::remove_all(folder);
    return ok ? 0 : 1;
}
