// Seconds for the binary-character fits on real data: phangorn's
// Laurasiatherian (47 x 3179) with purines as 0 and pyrimidines as 1 (other
// codes missing), on its neighbour-joining tree rooted at the midpoint. The
// whole-data fits (both models, as a tree evaluation with binary data runs
// them) and the two-rate fit of every character on its own.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "MissingPeer.h"
#include "analysis/comparative/Likelihood.h"
#include "foundation/Host.h"
#include "tree/model/NHTreeRead.h"

namespace {

using namespace korvi::analysis::comparative;

const char* kWriteData = R"(
suppressMessages(library(phangorn))
data(Laurasiatherian)
m <- tolower(as.character(Laurasiatherian))
b <- ifelse(m %in% c("a", "g"), "0", ifelse(m %in% c("c", "t"), "1", "?")); dim(b) <- dim(m)
writeLines(paste(rownames(m), apply(b, 1, paste, collapse = "")), "rows.txt")
tr <- midpoint(NJ(dist.ml(Laurasiatherian))); tr$node.label <- NULL
write.tree(tr, "tree.nwk")
)";

struct Data {
    std::unique_ptr<korvi::tree::MyNode> root;
    std::vector<std::string> names;
    std::vector<std::string> rows;
};

Data Laurasiatherian() {
    const auto dir = std::filesystem::temp_directory_path() / "korvi_bench_binary_fits";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "data.R") << kWriteData;
    const std::string command = "cd '" + dir.string() + "' && Rscript data.R > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) korvi::bench::PeerDidNotRun("R's phangorn", "r-cran-phangorn");
    Data d;
    std::ifstream rows(dir / "rows.txt");
    for (std::string name, row; rows >> name >> row;) d.names.push_back(name), d.rows.push_back(row);
    std::string newick, error;
    std::getline(std::ifstream(dir / "tree.nwk"), newick);
    std::filesystem::remove_all(dir);
    if (d.rows.size() != 47 || !korvi::tree::ReadNHTree(newick, d.root, false, error, ""))
        korvi::bench::PeerDidNotRun("R's phangorn", "r-cran-phangorn", "no data or tree written");
    return d;
}

const Data& Shared() {
    static const Data data = Laurasiatherian();
    return data;
}

void WholeDataFits(benchmark::State& state) {
    const Data& d = Shared();
    const auto count = static_cast<std::int32_t>(d.rows.size()), sites = static_cast<std::int32_t>(d.rows[0].size());
    for (auto _ : state) {
        BinaryFit two, one;
        FitBinaryTwoParam(d.rows, d.names, count, sites, "01", *d.root, korvi::silentHost().progress(), two);
        FitBinaryOneParam(d.rows, d.names, count, sites, "01", *d.root, korvi::silentHost().progress(), one);
        benchmark::DoNotOptimize(two.lnL + one.lnL);
    }
}
BENCHMARK(WholeDataFits)->Unit(benchmark::kMillisecond);

void EveryCharacterFit(benchmark::State& state) {
    const Data& d = Shared();
    const StateMatrix coded = CodeBinaryStates(d.rows, d.names, static_cast<std::int32_t>(d.rows.size()),
                                               static_cast<std::int32_t>(d.rows[0].size()), "01");
    for (auto _ : state) {
        std::vector<CharacterFit> fits;
        GetLnL2ParamBySite(coded, d.names, *d.root, korvi::silentHost().progress(), fits);
        benchmark::DoNotOptimize(fits);
    }
}
BENCHMARK(EveryCharacterFit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
