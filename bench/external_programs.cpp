// The DNAML window's run on 16 data sets of 20 sequences of 500 sites with
// the ratio estimated on each (a Brent search of dnaml runs, then the
// search): the sets side by side on the cores there are, beside the same
// dnaml runs made one after another by hand. The target is a ratio of at
// most 0.6 on two or more cores, with the same text. Then one PhyML run
// through the window's run protocol beside PhyML started by hand on the same
// file and command line: the target is at most 5 % more.
// Arguments: sets, sequences and sites (default 16 20 500).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ApePeer.h"
#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "phylo/external/PhyMLRun.h"
#include "phylo/external/PhylipPlans.h"
#include "phylo/external/PhylipRun.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "tree/build/KORVIDLL.h"

namespace {

using namespace korvi;
using namespace korvi::phylo::external;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string BalancedTree(int from, int to) {
    if (to - from == 1) return "xzxz" + std::to_string(from);
    const int middle = (from + to) / 2;
    return "(" + BalancedTree(from, middle) + "," + BalancedTree(middle, to) + ")";
}

void System(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::printf("failed: %s\n", command.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    const int sets = argc > 3 ? std::atoi(argv[1]) : 16, count = argc > 3 ? std::atoi(argv[2]) : 20,
              length = argc > 3 ? std::atoi(argv[3]) : 500;
    PhylipData data;
    for (int i = 0; i < count; ++i) data.names.push_back("xzxz" + std::to_string(i));
    for (int k = 0; k < sets; ++k) {
        data.sets.push_back(bench::DriftFromRoot(count, length, 100 + static_cast<unsigned>(k)));
        data.lengths.push_back(length);
    }
    const ShortNames shortNames = MakeShortNames(data.names);
    const std::string start = BalancedTree(0, count) + ";";
    PhylipOptions options;
    options.jumble = false;
    options.globalRearrangement = false;
    PhylipRunSettings settings;
    std::string focus;
    if (!PreparePhylipRun(options, 5, settings, focus)) return 1;
    PhylipPlanHooks hooks;
    hooks.startingTree = [&](std::size_t, std::string& newick, double& ratio) {
        newick = start;
        ratio = 2;
        return true;
    };

    // The runs the window makes, one after another, with their keystrokes kept.
    struct Run {
        std::size_t set;
        std::string keys;
    };
    std::vector<Run> runs;
    std::size_t set = 0;
    DOSOutput runner;
    const ProgramRunner plain = RunnerOf(runner);
    const std::string program = PhylipDefaultFolder() + "dnaml";
    PhylipSession recording(program, [&](const ConsoleCommand& command) {
        const std::string keys = GetFileText(command.standardInput);
        // Each set starts with its search on the starting tree: a "U" run after a run without.
        if (!runs.empty() && keys.rfind("U", 0) == 0 && runs.back().keys.rfind("U", 0) != 0) ++set;
        runs.push_back({set, keys});
        return plain(command);
    });
    std::string oneByOne, tree;
    RunPhylipPlan(recording, options, settings, data, shortNames, {}, hooks, oneByOne, tree);

    auto begin = Clock::now();
    hooks.atOnce = std::max(1u, std::thread::hardware_concurrency());
    PhylipSession session(program, runner);
    std::string together;
    RunPhylipPlan(session, options, settings, data, shortNames, {}, hooks, together, tree);
    const double window = Seconds(begin);

    // By hand: each set's files in a folder, and every run of the window again.
    tree::PrivateFolder hand;
    begin = Clock::now();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string folder = hand / std::to_string(runs[i].set);
        if (i == 0 || runs[i].set != runs[i - 1].set) {
            System("mkdir -p " + folder);
            std::string changes;
            WriteTextFile(folder + "/infile", seqio::PhylipInterleavedText(data.sets[runs[i].set], shortNames.names,
                                                                           count, length, 10, changes));
            WriteTextFile(folder + "/intree", start);
        }
        WriteTextFile(folder + "/keys", runs[i].keys);
        System("cd " + folder + " && rm -f outfile outtree && " + program + " < keys > /dev/null 2>&1");
    }
    const double byHand = Seconds(begin);
    std::printf("DNAML window, %d sets of %d x %d with the ratio estimated, %u cores: %.2f s; the same %zu dnaml runs "
                "by hand %.2f s; ratio %.3f; same text as one after another: %s\n",
                sets, count, length, std::thread::hardware_concurrency(), window, runs.size(), byHand,
                window / byHand, together == oneByOne ? "yes" : "NO");

    // One PhyML run.
    std::vector<std::string> args;
    PhyMLOptions phyml;
    PhyMLArguments(phyml, 5, kPhyMLDataFile, kPhyMLTreeFile, 0, args, focus);
    std::string changes;
    const std::string dataText = seqio::PhylipInterleavedText(data.sets[0], data.names, count, length, 11, changes);
    tree::PrivateFolder kept;
    begin = Clock::now();
    const PhyMLRunResult result = RunPhyML(PhyMLDefaultPath(), args, PhyMLProducts{}, dataText, "", kept / "run", runner);
    const double phymlWindow = Seconds(begin);
    WriteTextFile(hand / kPhyMLDataFile, dataText);
    std::string command = "cd " + hand.path() + " && " + PhyMLDefaultPath();
    for (const std::string& a : args) command += " " + a;
    begin = Clock::now();
    System(command + " > /dev/null 2>&1");
    const double phymlHand = Seconds(begin);
    std::printf("one PhyML run (HKY85, %d x %d): window's run %.2f s (%s), PhyML by hand %.2f s; ratio %.3f\n", count,
                length, phymlWindow, result.ran ? "went through" : result.error.c_str(), phymlHand,
                phymlWindow / phymlHand);
    return 0;
}
