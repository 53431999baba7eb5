// 100 bootstrap replicates of 50 species x 200 continuous characters, each
// searched for its likelihood tree, up to the majority-rule consensus: the
// likelihood run of continuous characters beside PHYLIP seqboot (continuous
// characters) + contml (M, 100 data sets) + consense on the same data in the
// same run, each printed with its seconds (target: at most 1.2 of PHYLIP's
// time; contml does the searching on both sides).
//
//     bench_contml_bootstrap [replicates]     (default 100)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <random>
#include <string>

#include "analysis/comparative/CntMLRun.h"
#include "foundation/Random.h"
#include "tree/build/KORVIDLL.h"

namespace {

using korvi::tree::PrivateFolder;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Run(const PrivateFolder& folder, const std::string& command) {
    return std::system(("cd " + folder.path() + " && " + command).c_str()) == 0;
}

// Characters that drift along a random tree: each species starts from the
// value of an earlier species (its nearest relative) and moves a little.
// Values are scaled into (0, 1) with five decimals, which seqboot's
// gene-frequency mode (its only one for numbers) accepts and writes back
// unchanged; `alleleLine` adds the line of one allele per locus it needs.
std::string Simulated(int species, int characters, bool alleleLine) {
    std::mt19937 gen(2024);
    std::normal_distribution<double> step(0, 1);
    std::vector<std::vector<double>> values(static_cast<std::size_t>(species),
                                            std::vector<double>(static_cast<std::size_t>(characters)));
    for (int s = 1; s < species; ++s) {
        const auto parent = static_cast<std::size_t>(std::uniform_int_distribution<int>(0, s - 1)(gen));
        for (int c = 0; c < characters; ++c)
            values[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)] =
                values[parent][static_cast<std::size_t>(c)] + step(gen);
    }
    double low = 0, high = 0;
    for (const auto& row : values)
        for (const double v : row) low = std::min(low, v), high = std::max(high, v);
    std::string text = std::to_string(species) + " " + std::to_string(characters) + "\n";
    if (alleleLine)
        for (int c = 0; c < characters; ++c) text += c + 1 < characters ? "1 " : "1\n";
    for (int s = 0; s < species; ++s) {
        char name[16];
        std::snprintf(name, sizeof name, "%-10s", ("S" + std::to_string(s)).c_str());
        text += name;
        for (const double v : values[static_cast<std::size_t>(s)]) {
            char value[16];
            std::snprintf(value, sizeof value, " %.5f", 0.01 + 0.98 * (v - low) / (high - low));
            text += value;
        }
        text += "\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace korvi::analysis::comparative;
    const int reps = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::string text = Simulated(50, 200, false);
    PrivateFolder folder;
    std::ofstream(folder / "infile") << Simulated(50, 200, true);

    auto start = std::chrono::steady_clock::now();
    CntMLData data;
    std::string message, copy = text;
    ReadCntMLText(copy, data, message);
    ContMLParam param;
    param.iContChar = 1;
    ReadSpeciesNames(data, 1);
    PrepareCntMLData(data, param);
    korvi::Random::global().seed(7);
    const auto report = RunContML(data, param, {true, true, reps}, nullptr);
    const double ourSeconds = Seconds(start);
    const bool made = report && report->find("Majority-rule consensus tree from") != std::string::npos;
    std::printf("ours:   %8.2f s  (consensus %s)\n", ourSeconds, made ? "made" : "missing");

    start = std::chrono::steady_clock::now();
    const std::string bin = "/usr/lib/phylip/bin/";
    const bool ran =
        Run(folder, "printf 'D\\nD\\nD\\nA\\nR\\n" + std::to_string(reps) + "\\nY\\n4333\\n' | " + bin +
                        "seqboot > seqboot.log") &&
        Run(folder, "awk 'skip {skip=0; next} /^ *[0-9]+ +[0-9]+ *$/ {print; skip=1; next} {print}' outfile > infile"
                    " && rm outfile && printf 'C\\nM\\n" + std::to_string(reps) + "\\nY\\n' | " + bin + "contml > /dev/null") &&
        Run(folder, "rm -f outfile intree && mv outtree intree && printf 'Y\\n' | " + bin + "consense > /dev/null");
    const double phylipSeconds = Seconds(start);
    std::printf("PHYLIP: %8.2f s  (seqboot + contml M + consense%s)\n", phylipSeconds, ran ? "" : ", FAILED");
    std::printf("ratio:  %8.3f  (target at most 1.2)\n", ourSeconds / phylipSeconds);
    return ran && made ? 0 : 1;
}
