// Seconds for the least-squares clock test on 1,000 bootstrap replicates of
// 100 sequences x 2,000 sites (F84 distances, both fits per replicate),
// beside PHYLIP's seqboot -> dnadist -> fitch and kitsch (user tree,
// multiple data sets) on the same alignment, timed in the same run. Target:
// at most half PHYLIP's time. Every PHYLIP replicate matrix is also fitted
// here: the counters report how many fits came out above half the sum of
// squares PHYLIP prints (it sums both triangles), which should be none.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ApePeer.h"
#include "distance/mGenDistMatText.h"
#include "foundation/FileUtil.h"
#include "foundation/Random.h"
#include "phylo/clock/ClockLS.h"
#include "phylo/clock/DistClock.h"

namespace {

constexpr int kSeqs = 100;
constexpr int kSites = 2000;
constexpr int kReplicates = 1000;

// A balanced rooted tree over names[lo, hi).
std::string Balanced(const std::vector<std::string>& names, std::size_t lo, std::size_t hi) {
    if (hi - lo == 1) return names[lo];
    const std::size_t mid = (lo + hi) / 2;
    return "(" + Balanced(names, lo, mid) + "," + Balanced(names, mid, hi) + ")";
}

// The same tree unrooted: the right half's two subtrees join the left one at the root.
std::string Unrooted(const std::vector<std::string>& names) {
    const std::size_t mid = names.size() / 2, quarter = (mid + names.size()) / 2;
    return "(" + Balanced(names, 0, mid) + "," + Balanced(names, mid, quarter) + "," +
           Balanced(names, quarter, names.size()) + ");";
}

std::vector<std::string> Named(const std::string& prefix) {
    std::vector<std::string> names;
    for (int i = 0; i < kSeqs; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

// The numbers after "Sum of squares =" (the tree diagrams' lines have none).
std::vector<double> PrintedSums(const std::string& path) {
    std::vector<double> sums;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (const auto at = line.find("Sum of squares ="); at != std::string::npos) {
            std::istringstream value(line.substr(at + 16));
            double v = 0;
            if (value >> v) sums.push_back(v);
        }
    return sums;
}

void ClockTestOfBootstrapReplicates(benchmark::State& state) {
    using namespace korvi::phylo::clock;
    const std::vector<std::string> seqs = korvi::bench::DriftFromRoot(kSeqs, kSites, 2009);
    const std::vector<std::string> placeholders = Named("xzxz"), names = Named("s");
    ClockSeqData data{seqs, names, kSeqs, kSites};
    DistChoice f84{5, 0.0, 0.5, "F84"};
    for (auto _ : state) {
        korvi::Random random(1);
        std::string report;
        RunClockLSResample({1, kReplicates}, f84, data, ClockDataKind::Nucleotide,
                           Balanced(placeholders, 0, kSeqs) + ";", Unrooted(placeholders), false, 2.0, report,
                           nullptr, random);
        benchmark::DoNotOptimize(report);
    }

    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_clock_ls";
    std::filesystem::create_directories(dir);
    {
        std::ofstream in(dir / "infile");
        in << kSeqs << " " << kSites << "\n";
        for (int i = 0; i < kSeqs; ++i) {
            std::string s = seqs[i];
            for (char& c : s)
                if (c == 'U') c = 'T';
            in << names[i] << std::string(10 - names[i].size(), ' ') << s << "\n";
        }
    }
    const std::string cd = "cd '" + dir.string() + "' && ";
    const std::string n = std::to_string(kReplicates);
    const std::string pipeline =
        cd + "printf 'R\\n" + n + "\\nY\\n13\\n' | /usr/lib/phylip/bin/seqboot >/dev/null && mv outfile infile && " +
        "printf 'M\\nD\\n" + n + "\\nY\\n' | /usr/lib/phylip/bin/dnadist >/dev/null && mv outfile infile && " +
        "cp infile distances && echo '" + Balanced(names, 0, kSeqs) + ";' > intree && " +
        "printf 'U\\nM\\n" + n + "\\n13\\nY\\n' | /usr/lib/phylip/bin/fitch >/dev/null && mv outfile fitch.out && " +
        "rm -f outtree && echo '" + Balanced(names, 0, kSeqs) + ";' > intree && " +
        "printf 'U\\nM\\n" + n + "\\n13\\nY\\n' | /usr/lib/phylip/bin/kitsch >/dev/null && mv outfile kitsch.out";
    state.counters["phylip_seconds"] = korvi::bench::SecondsOfCommand(pipeline);

    // Each PHYLIP replicate fitted here as well.
    std::vector<korvi::numeric::DistMatrix> matrices;
    std::int32_t count = 0, otus = 0;
    std::vector<std::string> read;
    std::string error;
    korvi::distance::GetMatFromFileStr(korvi::GetFileText((dir / "distances").string()), matrices, count, otus, read,
                                       error);
    const std::vector<double> fitchSums = PrintedSums((dir / "fitch.out").string());
    const std::vector<double> kitschSums = PrintedSums((dir / "kitsch.out").string());
    int above = 0, compared = 0;
    for (std::size_t m = 0; m < matrices.size() && m < fitchSums.size() && m < kitschSums.size(); ++m) {
        const auto& d = matrices[m].packed();
        const std::vector<std::string>& labels = matrices[m].names();
        if (fitchDLL(kSeqs, labels, d, Unrooted(names), false, 2.0).RSS > fitchSums[m] / 2 + 5e-4) ++above;
        if (kitschDLL(kSeqs, labels, d, Balanced(names, 0, kSeqs) + ";", false, 2.0).RSS > kitschSums[m] / 2 + 5e-4)
            ++above;
        compared += 2;
    }
    state.counters["fits_compared_with_phylip"] = compared;
    state.counters["fits_above_phylip"] = above;
    std::filesystem::remove_all(dir);
}
BENCHMARK(ClockTestOfBootstrapReplicates)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
