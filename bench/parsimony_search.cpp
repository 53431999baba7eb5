// The parsimony search on 100 taxa x 2,000 sites (simulated by R phangorn on a
// random tree of realistic branch lengths), timed beside PHYLIP dnapars with
// the same number of jumbled addition orders, in the same run. Prints both
// times, both best lengths and the ratio of our time to dnapars's (target: at
// most 0.5, with a best length no longer than dnapars's).
//
//     bench_parsimony_search [jumbles]     (default 3)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Random.h"
#include "tree/build/DNAParsDLL.h"
#include "tree/build/MPBlocks.h"
#include "tree/build/KORVIDLL.h"

namespace {

const char* const kSimulate = R"(
suppressMessages(library(phangorn))
set.seed(2026)
tr <- rtree(100, tip.label = sprintf("t%d", 0:99), br = runif, min = 0.01, max = 0.2)
x <- toupper(as.character(simSeq(tr, l = 2000)))
writeLines(c("100 2000", sprintf("%-10s%s", rownames(x), apply(x, 1, paste, collapse = ""))), "infile")
)";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int jumbles = argc > 1 ? std::atoi(argv[1]) : 3;
    korvi::tree::PrivateFolder folder;
    std::ofstream(folder / "simulate.R") << kSimulate;
    if (std::system(("cd " + folder.path() + " && Rscript --vanilla simulate.R").c_str()) != 0) return 1;

    std::istringstream infile(ReadAll(folder / "infile"));
    int n = 0, L = 0;
    infile >> n >> L;
    std::vector<std::string> rows(static_cast<std::size_t>(n)), names(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::string label;
        infile >> label >> rows[static_cast<std::size_t>(i)];
        names[static_cast<std::size_t>(i)] = "xzxz" + std::to_string(i);
    }

    korvi::Random::global().seed(17);
    std::string block = korvi::tree::MakeSeqBlock(rows, n, L);
    const std::string nameBlock = korvi::tree::MakeNameBlock(names, n, 20);
    double ours = 0;
    std::int32_t trees = 0, chars = 0;
    const auto start = std::chrono::steady_clock::now();
    korvi::tree::DNAParsDLLWithProgress(0, 1, 1, jumbles, block, nameBlock, n, L, 0, "", {}, {}, {}, {}, 0, {}, ours,
                                        trees, chars, 0);
    const double ourSeconds = Seconds(std::chrono::steady_clock::now() - start);

    std::ofstream(folder / "answers") << "J\n17\n" << jumbles << "\nY\n";
    const auto phylipStart = std::chrono::steady_clock::now();
    if (std::system(("cd " + folder.path() + " && /usr/lib/phylip/bin/dnapars < answers > /dev/null").c_str()) != 0)
        return 1;
    const double phylipSeconds = Seconds(std::chrono::steady_clock::now() - phylipStart);
    std::smatch m;
    const std::string outfile = ReadAll(folder / "outfile");
    const double phylip = std::regex_search(outfile, m, std::regex("requires a total of\\s+([0-9.]+)"))
                              ? std::stod(m[1])
                              : -1;

    std::printf("100 taxa x 2000 sites, %d jumbles\n", jumbles);
    std::printf("ours     %8.2f s  best length %.0f  (%d trees)\n", ourSeconds, ours, trees);
    std::printf("dnapars  %8.2f s  best length %.0f\n", phylipSeconds, phylip);
    std::printf("time ratio %.3f (target <= 0.5); length %s dnapars's\n", ourSeconds / phylipSeconds,
                ours <= phylip ? "no longer than" : "LONGER than");
    return 0;
}
