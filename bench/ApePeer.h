#pragma once
// The benchmarks that time R's ape beside this program hand it the same
// alignment: written as DNA FASTA into a temporary folder, read there into
// `x` by ape, then the benchmark's own lines of R run and print their timings.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/DOSOutput.h"

namespace korvi::bench {

// What the R lines printed; empty (with the reason in `error`) when R did
// not run. The sequences may hold U for T.
inline std::string RunApeOnAlignment(const std::string& tag, const std::vector<std::string>& seqs,
                                     const std::string& rLines, std::string& error) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("korvi_bench_" + tag);
    std::filesystem::create_directories(folder);
    const std::string fasta = (folder / "a.fa").string();
    {
        std::ofstream fa(fasta);
        for (std::size_t s = 0; s < seqs.size(); ++s) {
            std::string dna = seqs[s];
            for (char& c : dna)
                if (c == 'U') c = 'T';
            fa << ">s" << s << "\n" << dna << "\n";
        }
    }
    std::ofstream(folder / "t.R") << "suppressMessages(library(ape)); x <- read.dna('" << fasta
                                  << "', format='fasta')\n"
                                  << rLines;
    DOSOutput dos;
    std::string output;
    dos.ExecuteCommand({{"/usr/bin/Rscript", (folder / "t.R").string()}, folder.string()}, error, true, output);
    std::filesystem::remove_all(folder);
    return output;
}

}  // namespace korvi::bench
