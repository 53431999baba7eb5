// Reading and writing large sequence files: a FASTA file of about 1 GB
// (100,000 records of 10,000 bases) and an interleaved PHYLIP alignment of
// 50,000 sequences of 10,000 sites, made at run time in a temporary folder.
// Prints MB/s of each step, the peak memory of the reads against the file
// size, and `seqkit seq` on the same FASTA file with the ratio of the times.
// A plain program: one pass of each step is the measurement. An argument
// gives another number of FASTA records and PHYLIP sequences (for a quick look).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

void Report(const char* what, double bytes, double seconds) {
    std::printf("%-40s %9.1f MB in %7.2f s  %8.1f MB/s\n", what, MB(bytes), seconds, MB(bytes) / seconds);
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
    const auto seqkitStart = Clock::now();
    const int seqkit = std::system(("seqkit seq " + fasta.string() + " -o /dev/null").c_str());
    const double seqkitSeconds = Seconds(seqkitStart);
    if (seqkit == 0)
        Report("seqkit seq (read and write, 4 threads)", fastaBytes, seqkitSeconds);
    else
        std::printf("seqkit did not run (install the Debian package seqkit)\n");

    // The reader keeps every record, so each new page of memory costs a page
    // fault; the second run lets malloc use transparent huge pages.
    static char hugePages[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
    const ChildRun read = InChild(argv[0], "--read-fasta", fasta.string());
    const ChildRun readHuge = InChild(argv[0], "--read-fasta", fasta.string(), hugePages);
    for (const auto& [what, run] : {std::pair{"FASTA read (ReadFASTAFile)", read},
                                    std::pair{"FASTA read, malloc on huge pages", readHuge}}) {
        Report(what, fastaBytes, run.seconds);
        std::printf("%-40s %9.2f x the file size\n", "  peak memory of the read", run.peakBytes / fastaBytes);
        if (seqkit == 0)
            std::printf("%-40s %9.2f (target: at most 1.5)\n", "  read time / seqkit time", run.seconds / seqkitSeconds);
    }

    {
        SeqRecords records = ReadFASTAFile(fasta);
        const auto start = Clock::now();
        WriteFASTA((folder / "out.fa").string(), records.sSeq, records.sSeqName, records.lNumSeq, true);
        Report("FASTA write (WriteFASTA)", static_cast<double>(fs::file_size(folder / "out.fa")), Seconds(start));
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
        const auto start = Clock::now();
        WritePhylipInterleaved(phylip.string(), seqs, names, n, length, 10);
        Report("PHYLIP write (n x 10,000)", static_cast<double>(fs::file_size(phylip)), Seconds(start));
    }
    const double phylipBytes = static_cast<double>(fs::file_size(phylip));
    const ChildRun phylipRead = InChild(argv[0], "--read-phylip", phylip.string());
    Report("PHYLIP read (file text, ReadPhylip)", phylipBytes, phylipRead.seconds);
    std::printf("%-40s %9.2f x the file size\n", "  peak memory of the read", phylipRead.peakBytes / phylipBytes);
    fs::remove_all(folder);
    return read.status == 0 && readHuge.status == 0 && phylipRead.status == 0 ? 0 : 1;
}
