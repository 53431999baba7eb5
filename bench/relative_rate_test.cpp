// The likelihood relative-rate test (four HKY85 fits and four codon fits) on
// three sequences of 30,000 codons, timed beside PAML's codeml fitting its
// free-ratio branch model (model = 1) to the same sequences on the star tree.
// The counter "ratio" is our time over codeml's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../tests/phylo/saturation/RateTestData.h"
#include "MissingPeer.h"
#include "foundation/Host.h"
#include "phylo/saturation/mCodRates.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCodons = 30000;

const std::array<std::string, 3>& Sequences() {
    static const auto seq = korvi::phylo::testing::SimulatedTriple(17, kCodons, {3000, 6000, 12000});
    return seq;
}

std::string WithT(std::string s) {
    for (char& c : s)
        if (c == 'U') c = 'T';
    return s;
}

// codeml's seconds on the same data.
double CodemlSeconds() {
    const fs::path dir = fs::temp_directory_path() / ("korvi_ratest_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream seq(dir / "seq.txt");
        seq << " 3 " << 3 * kCodons << '\n';
        for (int k = 0; k < 3; ++k) seq << "ABC"[k] << "         " << WithT(Sequences()[k]) << '\n';
        std::ofstream(dir / "tree.txt") << " 3 1\n(A,B,C);\n";
        std::ofstream(dir / "codeml.ctl")
            << "seqfile = seq.txt\ntreefile = tree.txt\noutfile = out.txt\nnoisy = 0\nverbose = 0\nrunmode = 0\n"
               "seqtype = 1\nCodonFreq = 2\nclock = 0\nmodel = 1\nNSsites = 0\nicode = 0\nfix_kappa = 0\n"
               "kappa = 2\nfix_omega = 0\nomega = 0.4\nfix_alpha = 1\nalpha = 0\ngetSE = 0\nRateAncestor = 0\n"
               "cleandata = 1\n";
    }
    const std::string command = "cd " + dir.string() + " && /usr/lib/paml/bin/codeml codeml.ctl >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(dir);
    if (status != 0) korvi::bench::PeerDidNotRun("codeml", "paml");
    return seconds;
}

void BM_RelativeRateTest(benchmark::State& state) {
    const auto& seq = Sequences();
    static const double codeml = CodemlSeconds();
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string report = korvi::phylo::RelativeRateTestML("a", seq[0], "b", seq[1], "c", seq[2],
                                                                    korvi::silentHost().progress(), true);
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(report);
    }
    state.counters["seconds"] = ours;
    state.counters["codeml_seconds"] = codeml;
    state.counters["ratio"] = ours / codeml;
}
BENCHMARK(BM_RelativeRateTest)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
