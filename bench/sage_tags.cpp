// Seconds for the SAGE analysis of 20,000 tags against 5,000 genes beside
// seqkit locate -P (on three threads) with the tags (after the site) as
// patterns on the same genes, alternating three times in one run (seqkit
// takes minutes per run); min and median of each. Target: at most 0.5 of
// seqkit's time.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "AlternatingPeer.h"
#include "analysis/genomics/SAGE.h"

int main() {
    std::mt19937 rng(30110);
    const auto base = [&rng] { return "ACGT"[std::uniform_int_distribution<int>(0, 3)(rng)]; };
    std::vector<std::string> genes(5'000), names;
    for (std::size_t j = 0; j < genes.size(); ++j) {
        for (int n = std::uniform_int_distribution<int>(500, 3000)(rng); n > 0; --n) genes[j] += base();
        names.push_back("g" + std::to_string(j));
    }
    korvi::analysis::genomics::SageTags tags;
    tags.tagLen = 10;
    std::uniform_int_distribution<std::size_t> anyGene(0, genes.size() - 1);
    for (int t = 0; t < 20'000; ++t) {
        // Half the tags come from the genes, after a site.
        std::string tag;
        const std::string& gene = genes[anyGene(rng)];
        const std::size_t site = gene.find("CATG", std::uniform_int_distribution<std::size_t>(0, gene.size() / 2)(rng));
        if (t % 2 == 0 && site != std::string::npos && site + 14 <= gene.size()) tag = gene.substr(site + 4, 10);
        while (tag.size() < 10) tag += base();
        tags.tags.push_back(tag);
        tags.counts.push_back(1 + t % 50);
    }
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_sage_tags";
    std::filesystem::create_directories(dir);
    {
        std::ofstream g(dir / "genes.fa"), t(dir / "tags.fa");
        for (std::size_t j = 0; j < genes.size(); ++j) g << ">" << names[j] << "\n" << genes[j] << "\n";
        for (std::size_t k = 0; k < tags.tags.size(); ++k) t << ">t" << k << "\nCATG" << tags.tags[k] << "\n";
    }
    std::size_t ssgs = 0;
    korvi::bench::TimeBesidePeer(
        [&] { ssgs = korvi::analysis::genomics::SAGE(tags, names, genes, {}, 0).ssg.size(); }, "seqkit", "seqkit",
        "seqkit locate -P -j 3 -f '" + (dir / "tags.fa").string() + "' '" + (dir / "genes.fa").string() + "' > /dev/null",
        3);
    std::printf("%zu SSGs\n", ssgs);
    std::filesystem::remove_all(dir);
    return 0;
}
