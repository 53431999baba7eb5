// 1,000 bootstrap replicates of neighbour joining with TN93 distances on 200
// sequences of 2,000 sites, consensus included, timed beside
// ape::boot.phylo(nj(dist.dna(x, "TN93"))) on the same alignment in the same
// run.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/DOSOutput.h"
#include "foundation/Random.h"
#include "tree/build/seq/ConsensusRuns.h"

namespace {

// Sequences that drift from one root at rates of their own.
std::vector<std::string> Simulate(int count, int length) {
    std::mt19937 rng(2000);
    std::uniform_int_distribution<int> base(0, 3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    static const char bases[] = "AGCU";
    std::string root;
    for (int k = 0; k < length; ++k) root += bases[base(rng)];
    std::vector<std::string> seqs;
    std::string parent = root;
    for (int s = 0; s < count; ++s) {
        // Every tenth sequence starts a new group, so the tree has structure.
        if (s % 10 == 0) {
            parent = root;
            for (char& c : parent)
                if (unit(rng) < 0.1) c = bases[base(rng)];
        }
        std::string seq = parent;
        const double rate = 0.01 + 0.05 * unit(rng);
        for (char& c : seq)
            if (unit(rng) < rate) c = bases[base(rng)];
        seqs.push_back(seq);
    }
    return seqs;
}

}  // namespace

int main() {
    using namespace korvi::tree;
    constexpr int kCount = 200, kLength = 2000, kReplicates = 1000;
    OTUSeqSet data;
    data.SeqBytes = Simulate(kCount, kLength);
    for (int s = 0; s < kCount; ++s) data.sOTUName.push_back("s" + std::to_string(s));
    data.lNumOTU = kCount;
    data.lSeqLen = kLength;
    TreeMethodOpt nj;
    nj.iMethod = static_cast<short>(DistTreeMethod::NJ);
    nj.sMethod = "Neighbor-joining";
    DistModelOpt tn93;
    tn93.iModel = 6;
    tn93.sModel = "TN93";
    ResampleOpt bootstrap;
    bootstrap.iBoot1Jack2 = 1;
    bootstrap.lNumSet = kReplicates;

    korvi::Random random(1);
    std::string report, error;
    const auto start = std::chrono::steady_clock::now();
    const bool done = ResampledSeqToConsensus(nj, bootstrap, tn93, data, {}, DistInputKind::Nucleotide, report, error,
                                              nullptr, nullptr, random);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("korvi: %d bootstrap replicates, NJ + TN93, %d x %d, consensus included: %.2f s (%s)\n", kReplicates,
                kCount, kLength, ours, done ? "done" : error.c_str());

    const std::string folder = std::filesystem::temp_directory_path() / "korvi_bench_bootstrap";
    std::filesystem::create_directories(folder);
    {
        std::ofstream fa(folder + "/a.fa");
        for (int s = 0; s < kCount; ++s) {
            std::string dna = data.SeqBytes[s];
            for (char& c : dna)
                if (c == 'U') c = 'T';
            fa << ">s" << s << "\n" << dna << "\n";
        }
    }
    std::ofstream(folder + "/t.R")
        << "suppressMessages(library(ape)); x <- read.dna('" << folder << "/a.fa', format='fasta')\n"
        << "f <- function(xx) nj(dist.dna(xx, model='TN93'))\n"
        << "cat(system.time(b <- boot.phylo(f(x), x, f, B=" << kReplicates << ", quiet=TRUE))[['elapsed']], '\\n')\n";
    korvi::DOSOutput dos;
    std::string rError, output;
    dos.ExecuteCommand({{"/usr/bin/Rscript", folder + "/t.R"}, folder}, rError, true, output);
    double ape = 0;
    if (std::sscanf(output.c_str(), "%lf", &ape) == 1)
        std::printf("ape::boot.phylo: %.2f s; ratio korvi / ape: %.3f (target at most 0.2)\n", ape, ours / ape);
    else
        std::printf("R did not answer: %s %s\n", rError.c_str(), output.c_str());
    std::filesystem::remove_all(folder);
    return 0;
}
