// Seconds for digesting 20,000 random proteins with trypsin, the peptide
// masses included, beside EMBOSS pepdigest on the same FASTA file,
// alternating five times in one run; min and median of each. Target: at most
// 0.3 of pepdigest's time.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "AlternatingPeer.h"
#include "analysis/genomics/PMF.h"
#include "foundation/Host.h"

int main() {
    std::mt19937 rng(30111);
    const std::string residues = "ACDEFGHIKLMNPQRSTVWY";
    std::vector<std::string> proteins(20'000);
    for (std::string& p : proteins)
        for (int n = std::uniform_int_distribution<int>(50, 600)(rng); n > 0; --n)
            p += residues[std::uniform_int_distribution<std::size_t>(0, residues.size() - 1)(rng)];
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_trypsin_digest";
    std::filesystem::create_directories(dir);
    {
        std::ofstream fa(dir / "proteins.fa");
        for (std::size_t k = 0; k < proteins.size(); ++k) fa << ">p" << k << "\n" << proteins[k] << "\n";
    }
    std::size_t peptides = 0;
    korvi::bench::TimeBesidePeer(
        [&] {
            const auto digest = korvi::analysis::genomics::DigestProteins(
                proteins, korvi::analysis::genomics::GetCleavageSites(0), korvi::silentHost().progress());
            peptides = digest.masses.size();
        },
        "pepdigest", "emboss",
        "pepdigest -seqall '" + (dir / "proteins.fa").string() + "' -menu 1 -outfile /dev/null -auto", 5);
    std::printf("%zu peptides\n", peptides);
    std::filesystem::remove_all(dir);
    return 0;
}
