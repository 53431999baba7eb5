// Indexing a 1 GB multi-record GenBank file (made at run time in a temporary
// folder) and extracting every CDS, spliced, beside Biopython reading the
// same file with SeqIO.parse and extracting every CDS with
// feature.location.extract, in the same run. Prints MB/s of both and their
// ratio; the aim is at least ten times Biopython's speed. A plain program:
// one pass is the measurement. An argument gives another size in MB; a
// second names a file to make once and keep (for profiling), and with a
// third, "ours", Biopython is left out.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "foundation/Host.h"
#include "foundation/LargeMemory.h"
#include "foundation/Random.h"
#include "seqio/databases/GBExtract.h"
#include "seqio/databases/GBIndex.h"

namespace fs = std::filesystem;
using namespace korvi;
using namespace korvi::seqio;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRecordLength = 100000;
constexpr int kGenesPerRecord = 60;

std::string Location(Random& random) {
    const int parts = static_cast<int>(random.between(1, 4));
    const std::int64_t start = random.between(1, kRecordLength - 6000);
    std::string text;
    std::int64_t at = start;
    for (int k = 0; k < parts; ++k) {
        const std::int64_t end = at + random.between(60, 900);
        text += (k ? "," : "") + std::to_string(at) + ".." + std::to_string(end);
        at = end + random.between(50, 400);
    }
    if (parts > 1) text = "join(" + text + ")";
    return random.uniform() < 0.5 ? "complement(" + text + ")" : text;
}

// One record laid out as GenBank writers lay it out: qualifier values and
// the translation wrapped at column 79, 60 bases per sequence line.
void WriteRecord(std::ofstream& out, Random& random, int index) {
    char locus[96];
    std::snprintf(locus, sizeof locus, "LOCUS       %-16s%12d bp    DNA     linear   BCT 01-JAN-2020\n",
                  ("GB" + std::to_string(index)).c_str(), kRecordLength);
    std::string text = std::string(locus) + "DEFINITION  Generated record.\nACCESSION   GB" +
                       std::to_string(index) + "\nVERSION     GB" + std::to_string(index) +
                       ".1\nSOURCE      Escherichia coli\n  ORGANISM  Escherichia coli\n            Bacteria.\n"
                       "FEATURES             Location/Qualifiers\n     source          1.." +
                       std::to_string(kRecordLength) + "\n";
    for (int g = 0; g < kGenesPerRecord; ++g) {
        std::string location = Location(random);
        text += "     CDS             ";
        while (location.size() > 58) {
            const std::size_t cut = location.rfind(',', 58) + 1;
            text += location.substr(0, cut) + "\n                     ";
            location.erase(0, cut);
        }
        text += location + "\n                     /gene=\"gen" + std::to_string(g) +
                "\"\n                     /locus_tag=\"b" + std::to_string(index * 100 + g) +
                "\"\n                     /product=\"generated protein\"\n                     /translation=\"";
        for (int line = 0; line < 5; ++line) text += std::string(58, 'M') + "\n                     ";
        text += "MK\"\n";
    }
    text += "ORIGIN\n";
    char number[16];
    for (int pos = 0; pos < kRecordLength; pos += 60) {
        std::snprintf(number, sizeof number, "%9d", pos + 1);
        text += number;
        for (int group = pos; group < std::min(pos + 60, kRecordLength); group += 10) {
            text += ' ';
            std::uint64_t bits = random.engine()();
            for (int k = 0; k < 10; ++k, bits >>= 2) text += "acgt"[bits & 3];
        }
        text += '\n';
    }
    text += "//\n";
    out << text;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main(int argc, char** argv) {
    KeepLargeBlocksForReuse();  // as the program does at start-up
    const std::int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const fs::path folder = fs::temp_directory_path() / ("korvi-bench-gb-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = argc > 2 ? std::string(argv[2]) : (folder / "big.gb").string();
    const bool withBiopython = argc <= 3 || std::string_view(argv[3]) != "ours";
    if (!fs::exists(file)) {
        std::ofstream out(file, std::ios::binary);
        Random& random = Random::global();
        random.seed(7);
        for (int index = 0; static_cast<std::int64_t>(out.tellp()) < megabytes << 20; ++index)
            WriteRecord(out, random, index);
    }
    const double mb = static_cast<double>(fs::file_size(file)) / (1 << 20);

    const auto start = Clock::now();
    GBIndex index;
    std::int64_t firstLength = 0;
    bool circular = false;
    IndexGenBankFile(file, index, host().progress(), firstLength, circular);
    const double indexed = Seconds(start);
    SeqBuffer cds;
    std::string messages;
    ExtractFeatureSeqs(index, cds, kKeyCDS, {}, messages, host().progress());
    const double ours = Seconds(start);

    const std::string script =
        "import time, sys\nfrom Bio import SeqIO\nt = time.time()\nn = 0\n"
        "for r in SeqIO.parse(sys.argv[1], 'genbank'):\n"
        "    for f in r.features:\n"
        "        if f.type == 'CDS':\n            f.location.extract(r.seq); n += 1\n"
        "print(time.time() - t, n)\n";
    std::ofstream((folder / "bio.py").string()) << script;
    const std::string command = "/usr/bin/python3 -W ignore " + (folder / "bio.py").string() + " " + file;
    double bio = 0;
    long bioCDS = 0;
    FILE* pipe = withBiopython ? popen(command.c_str(), "r") : nullptr;
    if (pipe) {
        if (std::fscanf(pipe, "%lf %ld", &bio, &bioCDS) != 2) bio = 0;
        pclose(pipe);
    }
    fs::remove_all(folder);

    std::printf("file: %.0f MB, %lld records, %d CDS extracted (Biopython: %ld)\n", mb,
                static_cast<long long>(index.lNumLocus), cds.lNumSeq, bioCDS);
    std::printf("index: %.2f s (%.0f MB/s); index + every CDS: %.2f s (%.1f MB/s)\n", indexed, mb / indexed, ours,
                mb / ours);
    if (bio > 0)
        std::printf("Biopython SeqIO.parse + extract: %.2f s (%.1f MB/s); ratio %.1fx (aim: at least 10x)\n", bio,
                    mb / bio, bio / ours);
    return bio > 0 || !withBiopython ? 0 : 1;
}
