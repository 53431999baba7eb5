// Seconds for the dependent (eight-rate) and independent (four-rate) fits of
// every pair of 12 binary characters of phangorn's Laurasiatherian (all 47
// taxa, purines 0 and pyrimidines 1: the first 12 sites after site 100 whose
// rarer state is in at least 5 taxa) on its NJ(dist.ml) tree, midpoint-rooted.
// R writes the data. Target: no more than three times the seconds of the
// single-start search that redrew negative rates at random, measured on the
// same machine.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MissingPeer.h"
#include "analysis/comparative/DiscreteAssociation.h"
#include "analysis/comparative/mDiscrete.h"
#include "foundation/Host.h"
#include "tree/model/NHTreeRead.h"

namespace {

using namespace korvi::analysis::comparative;

const char* kWriteData = R"(
suppressMessages({library(ape); library(phangorn)})
data(Laurasiatherian); m <- toupper(as.character(Laurasiatherian))
b <- ifelse(m %in% c("A", "G"), "0", ifelse(m %in% c("C", "T"), "1", NA)); dim(b) <- dim(m); rownames(b) <- rownames(m)
ok <- which(colSums(is.na(b)) == 0 & seq_len(ncol(b)) > 100)
ok <- ok[sapply(ok, function(j) min(table(factor(b[, j], levels = c("0", "1"))))) >= 5][1:12]
b <- b[, ok]
writeLines(as.vector(rbind(paste0(">", rownames(b)), apply(b, 1, paste, collapse = ""))), "laura12.fas")
tr <- midpoint(NJ(dist.ml(Laurasiatherian))); tr$node.label <- NULL
write.tree(tr, "laura.nwk")
)";

struct Data {
    DiscreteTraitRead read;
    std::unique_ptr<korvi::tree::MyNode> root;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Data MakeData() {
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_laura_pairs";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "write.R") << kWriteData;
    const std::string command = "cd '" + dir.string() + "' && Rscript --vanilla write.R > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) korvi::bench::PeerDidNotRun("R with ape and phangorn", "r-cran-phangorn");
    Data d;
    d.read = ReadDiscreteTraits(ReadFile(dir / "laura12.fas"), "laura12.fas", true);
    std::string newick = ReadFile(dir / "laura.nwk"), error;
    newick.erase(newick.find_last_not_of("\r\n") + 1);
    korvi::tree::ReadNHTree(newick, d.root, false, error, "");
    std::filesystem::remove_all(dir);
    return d;
}

PairMatrix AllPairs(const StateMatrix& states) {
    PairMatrix pairs;
    pairs.rows = states.rows;
    for (std::int32_t r = 0; r < states.rows; ++r)
        for (std::int32_t i = 0; i < states.cols; ++i)
            for (std::int32_t j = i + 1; j < states.cols; ++j)
                pairs.cells.push_back(JointStateBits(states.at(r, i), states.at(r, j)));
    pairs.cols = states.cols * (states.cols - 1) / 2;
    return pairs;
}

void PairsOfTwelveLaurasiatherianCharacters(benchmark::State& state) {
    const Data d = MakeData();
    if (!d.read.ok() || !d.root) state.SkipWithError("the data R wrote could not be read");
    const PairMatrix pairs = AllPairs(d.read.states);
    for (auto _ : state) {
        std::vector<PairFit> fits;
        GetLnL8And4ParamByPair(pairs, d.read.traits.names, *d.root, korvi::silentHost().progress(), fits);
        benchmark::DoNotOptimize(fits);
    }
}
BENCHMARK(PairsOfTwelveLaurasiatherianCharacters)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
