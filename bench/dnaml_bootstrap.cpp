// 100 bootstrap replicates of 30 taxa x 1,000 sites with a likelihood search
// each and the consensus of their trees: the search window's resampling run
// beside PHYLIP seqboot + dnaml (M, 100 data sets) + consense on the same data
// in the same run, each printed with its seconds (target: at most 0.2 of
// PHYLIP's time).
//
//     bench_dnaml_bootstrap [replicates]     (default 100)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Random.h"
#include "phylo/ml/MLResampling.h"
#include "tree/build/KORVIDLL.h"

namespace {

using korvi::tree::PrivateFolder;

// The fixed seed gives the same alignment on each run. Names are padded to the ten columns PHYLIP
// reserves for them, and the same infile serves both sides.
const char* const kSimulate = R"(
suppressMessages(library(phangorn))
set.seed(2024)
tr <- rtree(30, tip.label = sprintf("xzxz%d", 0:29), br = runif, min = 0.005, max = 0.12)
x <- toupper(as.character(simSeq(tr, l = 1000, bf = c(0.3, 0.2, 0.2, 0.3), Q = c(1, 4, 1, 1, 4, 1))))
writeLines(c("30 1000", sprintf("%-10s %s", rownames(x), apply(x, 1, paste, collapse = ""))), "infile")
)";

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each command starts inside the private folder, so the relative file names of successive steps
// meet there. With a pipe, success is judged by its last program.
bool Run(const PrivateFolder& folder, const std::string& command) {
    return std::system(("cd " + folder.path() + " && " + command).c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::atoi(argv[1]) : 100;
    PrivateFolder folder;
    // The temporary stream closes at the end of this statement, so the script is complete before R
    // starts.
    std::ofstream(folder / "simulate.R") << kSimulate;
    if (!Run(folder, "Rscript --vanilla simulate.R")) return 1;
    korvi::phylo::MLDataSet data;
    {
        std::ifstream in(folder / "infile");
        in >> data.lNumSeq >> data.lSeqLen;
        // The 30 here and in the loop must match the number of tips the R script simulates.
        data.sSeq.resize(30);
        data.sSeqName.resize(30);
        for (int i = 0; i < 30; ++i) in >> data.sSeqName[static_cast<std::size_t>(i)] >> data.sSeq[static_cast<std::size_t>(i)];
    }

    // The clock starts after the simulation and the reading of the data, which count for neither
    // side.
    auto start = std::chrono::steady_clock::now();
    korvi::phylo::DNAMLWindowState w;
    korvi::Random random(7);
    const auto ours = korvi::phylo::RunResampledML(data, data.sSeqName, 0, reps, {}, w, nullptr, nullptr, random);
    const double ourSeconds = Seconds(start);
    std::printf("ours:   %8.2f s  (%d trees, consensus %s)\n", ourSeconds, ours.made,
                ours.sConsTree.empty() ? "missing" : "made");

    start = std::chrono::steady_clock::now();
    const std::string bin = "/usr/lib/phylip/bin/";
    // Each step feeds the next: seqboot's outfile becomes dnaml's infile, and dnaml's outtree
    // becomes consense's intree. The old outfile is removed because PHYLIP asks what to do with an
    // existing one, and that question would swallow the piped answers.
    const bool ran =
        Run(folder, "printf 'R\\n" + std::to_string(reps) + "\\nY\\n4333\\n' | " + bin + "seqboot > /dev/null") &&
        Run(folder, "mv outfile infile && printf 'M\\nD\\n" + std::to_string(reps) + "\\n5\\n1\\nT\\n2\\nY\\n' | " + bin +
                        "dnaml > /dev/null") &&
        Run(folder, "rm -f outfile intree && mv outtree intree && printf 'Y\\n' | " + bin + "consense > /dev/null");
    const double phylipSeconds = Seconds(start);
    std::printf("PHYLIP: %8.2f s  (seqboot + dnaml M + consense%s)\n", phylipSeconds, ran ? "" : ", FAILED");
    // A failed step stops the chain, so the seconds and the ratio then cover just the steps that
    // ran; the FAILED mark and exit status 1 show it.
    std::printf("ratio:  %8.3f  (target at most 0.2)\n", ourSeconds / phylipSeconds);
    return ran ? 0 : 1;
}
