// Reading and writing large sequence files: a FASTA file of about 1 GB
// (100,000 records of 10,000 bases) and an interleaved PHYLIP alignment of
// 50,000 sequences of 10,000 sites, made at run time in a temporary folder.
// Prints MB/s of each step (the least and the middle time of three runs), the
// peak memory of the reads against the file size, and `seqkit seq` on the
// same FASTA file with the ratio of the times. An argument gives another
// number of FASTA records and PHYLIP sequences (for a quick look).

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
    double peakBytes;
    int status;
};

// Runs the program again as `argv0 mode file` (with `extraEnv` added to the
// environment), so that the step's time and peak memory are its own.
ChildRun InChild(const char* argv0, const char* mode, const std::string& file, const char* extraEnv = nullptr) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (extraEnv) putenv(const_cast<char*>(extraEnv));
        execl(argv0, argv0, mode, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {Seconds(start), usage.ru_maxrss * 1024.0, status};
}

// Seconds of the runs of one step: this machine's times scatter, so each
// step runs kRuns times and the least and the middle time are shown.
constexpr int kRuns = 3;

struct Times {
    std::vector<double> seconds;
    double least() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

void Report(const char* what, double bytes, const Times& times) {
    std::printf("%-36s %7.1f MB  least %6.2f s %7.1f MB/s  median %6.2f s %7.1f MB/s\n", what, MB(bytes),
                times.least(), MB(bytes) / times.least(), times.median(), MB(bytes) / times.median());
}

// A read run kRuns times, each as a process of its own; false when one failed.
bool ReportRead(const char* what, const char* argv0, const char* mode, const std::string& file, double bytes,
                const Times* seqkit, const char* extraEnv = nullptr) {
    Times times;
    double peak = 0;
    bool ok = true;
    for (int run = 0; run < kRuns; ++run) {
        const ChildRun child = InChild(argv0, mode, file, extraEnv);
        times.seconds.push_back(child.seconds);
        peak = std::max(peak, child.peakBytes);
        ok = ok && child.status == 0;
    }
    Report(what, bytes, times);
    std::printf("%-36s %7.2f x the file size\n", "  peak memory of the read", peak / bytes);
    if (seqkit)
        std::printf("%-36s least %6.2f  median %6.2f (target: at most 1.5)\n", "  read time / seqkit time",
                    times.least() / seqkit->least(), times.median() / seqkit->median());
    return ok;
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

    // Both readers read the file from the page cache.
    std::system(("cat " + fasta.string() + " > /dev/null").c_str());
    int seqkit = 0;
    const Times seqkitTimes =
        TimeRuns([&] { seqkit |= std::system(("seqkit seq " + fasta.string() + " -o /dev/null").c_str()); });
    if (seqkit == 0)
        Report("seqkit seq (read+write, 4 threads)", fastaBytes, seqkitTimes);
    else
        std::printf("seqkit did not run (install the Debian package seqkit)\n");
    const Times* versus = seqkit == 0 ? &seqkitTimes : nullptr;

    // The second reading lets malloc put all its memory on transparent huge pages.
    static char hugePages[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
    bool ok = ReportRead("FASTA read (ReadFASTAFile)", argv[0], "--read-fasta", fasta.string(), fastaBytes, versus);
    ok = ReportRead("FASTA read, malloc on huge pages", argv[0], "--read-fasta", fasta.string(), fastaBytes, versus,
                    hugePages) && ok;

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
    ok = ReportRead("PHYLIP read (file text, ReadPhylip)", argv[0], "--read-phylip", phylip.string(),
                    static_cast<double>(fs::file_size(phylip)), nullptr) && ok;
    fs::remove_all(folder);
    return ok ? 0 : 1;
}
