// The maximum composite likelihood TN93 matrix of 1,000 sequences of 3,000
// and of 5,000 sites simulated along a random tree, timed beside
// ape::dist.dna(model = "TN93") on the same alignment in the same run (wall
// and CPU time, each the median of three runs; ours is CPU time summed over
// threads), and the least-squares GTR matrix of 200 of them.
//
//   bench_composite_distances [--ours-only] [--baseline=PATH]
//
// --ours-only leaves R out (for profiling); --baseline runs an earlier build
// of this benchmark afterwards and prints its least-squares GTR time beside
// ours.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ApePeer.h"
#include "distance/composite/mLSComposite3.h"
#include "distance/composite/mMLComposite.h"

namespace {

constexpr int kRuns = 3;

// A Yule-like tree grown by splitting random tips; every branch changes a
// share of its sites (transitions three times as often as transversions).
std::vector<std::string> AlongRandomTree(int count, int length, unsigned seed) {
    static const char bases[] = "AGCU";
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0), branch(0.005, 0.06);
    std::discrete_distribution<int> rootBase({0.3, 0.25, 0.2, 0.25});
    std::string root;
    for (int k = 0; k < length; ++k) root += bases[rootBase(rng)];
    const auto evolve = [&](std::string seq) {
        const double changed = 1.0 - std::exp(-branch(rng));
        for (char& c : seq) {
            if (unit(rng) >= changed) continue;
            const int b = static_cast<int>(std::string("AGCU").find(c));
            c = unit(rng) < 0.75 ? bases[b ^ 1] : bases[(b + 2 + (unit(rng) < 0.5)) % 4];
        }
        return seq;
    };
    std::vector<std::string> tips{root};
    while (static_cast<int>(tips.size()) < count) {
        const std::size_t pick = rng() % tips.size();
        std::string parent = std::move(tips[pick]);
        tips[pick] = evolve(parent);
        tips.push_back(evolve(parent));
    }
    return tips;
}

struct Timing {
    double wall = 0.0, cpu = 0.0;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

Timing MedianOf(const std::vector<Timing>& runs) {
    std::vector<double> wall, cpu;
    for (const Timing& t : runs) wall.push_back(t.wall), cpu.push_back(t.cpu);
    return {Median(wall), Median(cpu)};
}

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

Timing Time(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessCpuSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            ProcessCpuSeconds() - cpu};
}

// ape's wall and CPU time (user + system) of each of three runs in one R
// session; empty when R did not answer.
std::vector<Timing> TimeApe(const std::vector<std::string>& seqs) {
    std::string error;
    const std::string output = korvi::bench::RunApeOnAlignment(
        "composite", seqs,
        "for (k in 1:" + std::to_string(kRuns) +
            ") { t <- system.time(d <- dist.dna(x, model='TN93')); "
            "cat(t[['elapsed']], t[['user.self']] + t[['sys.self']], '\\n') }\n",
        error);
    std::vector<Timing> runs;
    const char* at = output.c_str();
    for (Timing t; runs.size() < kRuns;) {
        int used = 0;
        if (std::sscanf(at, "%lf %lf%n", &t.wall, &t.cpu, &used) != 2) break;
        runs.push_back(t);
        at += used;
    }
    if (runs.empty()) std::printf("R did not answer: %s %s\n", error.c_str(), output.c_str());
    return runs;
}

void LikelihoodTN93(int count, int length, bool withApe) {
    using namespace korvi::distance::composite;
    const auto seqs = AlongRandomTree(count, length, 17);
    std::vector<Timing> runs;
    std::vector<double> d;
    for (int k = 0; k < kRuns; ++k)
        runs.push_back(Time([&] {
            std::string text;
            MLCompositeDist(seqs, count, length, CompositeModel::TN93, d, text, false, 100, 100, nullptr);
        }));
    const Timing ours = MedianOf(runs);
    std::printf("korvi MCL TN93, %d x %d: %.2f s wall, %.2f s CPU (median of %d; %zu pairs, first %.9f)\n", count,
                length, ours.wall, ours.cpu, kRuns, d.size(), d[0]);
    if (!withApe) return;
    const std::vector<Timing> apeRuns = TimeApe(seqs);
    if (apeRuns.empty()) return;
    const Timing ape = MedianOf(apeRuns);
    std::printf("ape::dist.dna TN93, %d x %d: %.2f s wall, %.2f s CPU (median of %zu)\n", count, length, ape.wall,
                ape.cpu, apeRuns.size());
    std::printf("ratio korvi / ape: wall %.3f (target at most 0.5), CPU %.3f (target at most 1.0)\n",
                ours.wall / ape.wall, ours.cpu / ape.cpu);
}

double LeastSquaresGTR(int count, int length) {
    using namespace korvi::distance::composite;
    const auto seqs = AlongRandomTree(1000, length, 17);
    const std::vector<std::string> some(seqs.begin(), seqs.begin() + count);
    std::vector<double> d;
    std::string text;
    const Timing t =
        Time([&] { LSCompositeDist(some, count, length, CompositeModel::GTR, d, text, false, 100, 100, nullptr); });
    std::printf("korvi LS GTR, %d x %d: %.2f s wall, %.2f s CPU (first %.9f)\n", count, length, t.wall, t.cpu, d[0]);
    return t.wall;
}

// The least-squares GTR seconds an earlier build of this benchmark prints.
void CompareWithBaseline(const std::string& program, double ours) {
    std::FILE* pipe = popen((program + " --ours-only 2>/dev/null").c_str(), "r");
    if (!pipe) return;
    std::array<char, 512> line{};
    double before = -1.0;
    while (std::fgets(line.data(), line.size(), pipe))
        if (std::sscanf(line.data(), "korvi LS GTR, %*d x %*d: %lf s", &before) == 1) break;
    while (std::fgets(line.data(), line.size(), pipe)) {
    }
    pclose(pipe);
    if (before > 0.0)
        std::printf("LS GTR before (%s): %.2f s; after / before: %.3f (target at most 0.1)\n", program.c_str(), before,
                    ours / before);
    else
        std::printf("The baseline %s printed no least-squares GTR time.\n", program.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Each figure as soon as it is measured: the whole run takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool withApe = true;
    std::string baseline;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--ours-only")
            withApe = false;
        else if (arg.rfind("--baseline=", 0) == 0)
            baseline = arg.substr(11);
    }
    for (const int length : {3000, 5000}) LikelihoodTN93(1000, length, withApe);
    const double gtr = LeastSquaresGTR(200, 5000);
    if (!baseline.empty()) CompareWithBaseline(baseline, gtr);
    return 0;
}
