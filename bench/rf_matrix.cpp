// The Robinson-Foulds matrix of 1,000 random trees of 500 tips, timed beside
// R's phangorn::RF.dist on the same trees in the same run (the aim: at most
// a fifth of its time). R makes the trees and times itself; we read its
// file and time the split collection and the matrix.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tree/model/Bipartitions.h"
#include "tree/model/NHTreeRead.h"

namespace {

constexpr const char* kScript = R"R(
suppressMessages({ library(ape); library(phangorn) })
args <- commandArgs(TRUE)
set.seed(1)
trees <- lapply(1:1000, function(i) rtree(500))
class(trees) <- "multiPhylo"
write.tree(trees, file = args[1])
unrooted <- system.time(u <- RF.dist(trees, rooted = FALSE))[["elapsed"]]
rooted <- system.time(r <- RF.dist(trees, rooted = TRUE))[["elapsed"]]
cat(unrooted, rooted, sprintf("%.0f", sum(u)), sprintf("%.0f", sum(r)), "\n")
)R";

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("qel_rf_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "rf.R") << kScript;
    const std::string command = "Rscript --vanilla '" + (folder / "rf.R").string() + "' '" +
                                (folder / "trees.nwk").string() + "'";
    double rUnrooted = 0, rRooted = 0, rSumUnrooted = 0, rSumRooted = 0;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%lf %lf %lf %lf", &rUnrooted, &rRooted, &rSumUnrooted, &rSumRooted) != 4)
            std::cerr << "R gave no timings\n";
        ::pclose(pipe);
    }

    const auto readStart = std::chrono::steady_clock::now();
    std::ifstream file(folder / "trees.nwk");
    std::vector<std::unique_ptr<korvi::tree::MyNode>> trees;
    for (std::string line; std::getline(file, line);) {
        if (line.empty())
            continue;
        std::string error;
        trees.emplace_back();
        korvi::tree::ReadNHTree(line, trees.back(), false, error, "");
    }
    const double readSeconds = Seconds(readStart);
    fs::remove_all(folder);
    if (trees.empty()) {
        std::cerr << "no trees\n";
        return 1;
    }
    std::vector<std::string> names;
    std::int32_t count = 0;
    bool rootedFlag = false;
    std::string first;
    double unusedLength = 0;
    korvi::tree::TreeToNHString(*trees[0], first, unusedLength);
    korvi::tree::GetTreeOTUNames(first + ";", names, count, rootedFlag);

    for (const bool rooted : {false, true}) {
        const auto start = std::chrono::steady_clock::now();
        korvi::tree::SplitCollection splits(names, rooted);
        for (std::size_t k = 0; k < trees.size(); ++k)
            splits.AddTree(*trees[k], static_cast<std::int32_t>(k + 1));
        const double collect = Seconds(start);
        const std::vector<std::int32_t> distances = splits.RFDistances();
        const double ours = Seconds(start);
        double sum = 0;  // R sums each pair once (a dist object), we sum both halves
        for (std::int32_t d : distances)
            sum += d;
        const double theirs = rooted ? rRooted : rUnrooted;
        std::printf("%s: %zu trees of %zu tips: RF matrix %.3f s (parsing the file %.3f s more), "
                    "(splits %.3f s), phangorn::RF.dist %.3f s, ratio %.3f (with parsing %.3f); sums %s\n",
                    rooted ? "rooted" : "unrooted", trees.size(), names.size(), ours, readSeconds, collect, theirs,
                    ours / theirs, (ours + readSeconds) / theirs,
                    sum == 2 * (rooted ? rSumRooted : rSumUnrooted) ? "agree" : "DIFFER");
    }
    return 0;
}
