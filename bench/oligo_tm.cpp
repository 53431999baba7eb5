// Seconds for the relative melting temperature of 100,000 random oligos of
// 20 nt, beside Biopython's nearest-neighbour Tm (same unified table) on the
// same oligos, alternating five times in one run; min and median of each.
// Target: at most 0.05 of Biopython's time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "MissingPeer.h"
#include "analysis/structure/SeqLab.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-10s min %.4f s  median %.4f s\n", what, times.front(), times[times.size() / 2]);
}

}  // namespace

int main() {
    std::mt19937 rng(20);
    std::vector<std::string> oligos(100000);
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_oligo_tm";
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "oligos.txt");
        for (std::string& s : oligos) {
            for (int k = 0; k < 20; ++k) s += "ACGU"[rng() % 4];
            std::string dna = s;
            std::replace(dna.begin(), dna.end(), 'U', 'T');
            out << dna << "\n";
        }
    }
    std::ofstream(dir / "tm.py") << "import sys\n"
                                    "from Bio.SeqUtils import MeltingTemp as mt\n"
                                    "total = 0.0\n"
                                    "for line in open(sys.argv[1]):\n"
                                    "    total += mt.Tm_NN(line.strip(), nn_table=mt.DNA_NN3, saltcorr=0,"
                                    " dnac1=1.5e9, dnac2=1e9)\n"
                                    "print(total)\n";
    const std::string peer = "/usr/bin/python3 '" + (dir / "tm.py").string() + "' '" +
                             (dir / "oligos.txt").string() + "' >/dev/null";
    std::vector<double> ours, theirs;
    double sink = 0;
    for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (const std::string& s : oligos) sink += korvi::analysis::structure::OligoMeltingTemp(s, 19);
        ours.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        if (std::system(peer.c_str()) != 0) korvi::bench::PeerDidNotRun("Biopython", "python3-biopython");
        theirs.push_back(Seconds(start));
    }
    std::filesystem::remove_all(dir);
    Report("KORVI", ours);
    Report("Biopython", theirs);
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    std::printf("ratio of medians %.4f (sum %.3f)\n", ours[2] / theirs[2], sink);
    return 0;
}
