// Translating 100 MB of coding sequence in all six frames: the program's own
// translation (three frames of each sequence and three of its reverse
// complement) against `seqkit translate -f 6` on the same sequences written as
// FASTA, in one run. Both print their speed in MB of input per second; the
// seqkit figure includes reading the FASTA file and writing the translations
// (to /dev/null). The data are made at run time in a temp folder.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "foundation/DOSOutput.h"
#include "sequence/GenCode.h"
#include "sequence/ReverseComplement.h"
#include "sequence/Translate.h"

namespace {

constexpr std::size_t kSequences = 100'000;
constexpr std::size_t kLength = 1'000;  // 100 MB in all
constexpr double kMB = kSequences * kLength / 1e6;

struct Data {
    std::filesystem::path folder;
    std::filesystem::path fasta;
    std::vector<std::string> rna;  // the program's alphabet (U)
    ~Data() { std::filesystem::remove_all(folder); }
};

const Data& data() {
    static const Data made = [] {
        Data d;
        d.folder = std::filesystem::temp_directory_path() / ("qel_bench_translate_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d.folder);
        d.fasta = d.folder / "cds.fa";
        std::mt19937 rng(42);
        std::ofstream out(d.fasta, std::ios::binary);
        d.rna.reserve(kSequences);
        std::string dna(kLength, ' ');
        for (std::size_t i = 0; i < kSequences; ++i) {
            std::string s(kLength, ' ');
            for (std::size_t k = 0; k < kLength; ++k) {
                const unsigned b = rng() & 3;
                s[k] = "ACGU"[b];
                dna[k] = "ACGT"[b];
            }
            out << ">s" << i << "\n" << dna << "\n";
            d.rna.push_back(std::move(s));
        }
        return d;
    }();
    return made;
}

void KorviTranslateSixFrames(benchmark::State& state) {
    const auto& d = data();
    const auto& code = korvi::sequence::tGenCode().AAByCodon;
    std::size_t residues = 0;
    for (auto _ : state) {
        residues = 0;
        for (const std::string& s : d.rna) {
            const std::string reverse = korvi::sequence::ReverseComplementStr(s);
            for (int frame = 1; frame <= 3; ++frame)
                residues += korvi::sequence::TranslateSeq(s, frame, code).size() +
                            korvi::sequence::TranslateSeq(reverse, frame, code).size();
        }
        benchmark::DoNotOptimize(residues);
    }
    state.counters["MB/s"] = benchmark::Counter(kMB * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["residues"] = static_cast<double>(residues);
}

void SeqkitTranslateSixFrames(benchmark::State& state) {
    const auto& d = data();
    korvi::ConsoleCommand seqkit{{"seqkit", "translate", "-f", "6", "-T", "1", "-j", std::to_string(state.range(0)),
                                  "-o", "/dev/null", d.fasta.string()},
                                 ""};
    for (auto _ : state) {
        korvi::DOSOutput dos;
        std::string error, output;
        if (!dos.ExecuteCommand(seqkit, error, true, output) || !dos.lastRun().succeeded())
            state.SkipWithError((error + output).c_str());
    }
    state.counters["MB/s"] = benchmark::Counter(kMB * state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(KorviTranslateSixFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
// seqkit with one thread, as the program translates, and with its default four.
BENCHMARK(SeqkitTranslateSixFrames)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

BENCHMARK_MAIN();
