// A resampled run's trees in replicate order: the run searches its
// replicates on several threads at once, and each tree must still land in
// its replicate's place, so that the report's list of trees and the
// consensus's input follow the replicates as one search after the other
// gives them.

#include <gtest/gtest.h>

#include <random>

#include "foundation/Random.h"
#include "phylo/ml/MLResampling.h"
#include "phylo/ml/SearchRuns.h"
#include "phylo/ml/SimulatedAlignment.h"
#include "support/ScriptedHost.h"
#include "tree/build/Resample.h"
#include "tree/build/seq/ConsensusRuns.h"

namespace korvi::phylo {
namespace {

struct ResampledCase {
    std::string name;
    bool bootstrap;
    std::int32_t taxa, sites, replicates;
};

// Each replicate drawn from a generator of the run's seed, in order, and
// searched alone; then the consensus of those trees in that order.
ResampledMLResult OneAfterTheOther(const MLDataSet& data, const std::vector<std::string>& names,
                                   const ResampledCase& c, std::uint64_t seed) {
    const tree::ResampleKind kind = c.bootstrap ? tree::ResampleKind::Bootstrap : tree::ResampleKind::Jackknife;
    Random random(seed);
    const DNAMLWindowState w;
    tree::TreeCollection collected;
    for (std::int32_t r = 0; r < c.replicates; ++r) {
        const std::vector<std::int32_t> columns = tree::ResampleColumns(kind, data.lSeqLen, false, random);
        std::vector<std::string> seqs;
        tree::CopyColumns(data.sSeq, data.lNumSeq, columns, seqs);
        const auto L = static_cast<std::int32_t>(columns.size());
        const std::string input = BuildShortHeader(w, DNAMLWindow::Search, data.lNumSeq, L, 0, false) +
                                  BuildSeqBlock(seqs, data.sSeqName, L, data.lNumSeq, 10);
        collected.trees += CallMLLibrary(input, 1, MLTreeLen(data.lNumSeq), L, false).trees;
        ++collected.count;
    }
    ResampledMLResult expected;
    expected.made = collected.count;
    expected.sConsTree = tree::ConsensusOfCollection(collected, 0, names);
    expected.sRawTrees = collected.trees;
    return expected;
}

// More replicates than threads, so that searches finish out of order; and
// counts of replicates one short of a batch of 256, a whole batch, one over
// it, and a random count of several batches.
TEST(MLResampling, EachReplicatesTreeTakesItsReplicatesPlaceInTheListAndTheConsensus) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const test::LeaseForTest cap(3);
    std::mt19937 rng(256);
    const std::int32_t severalBatches = std::uniform_int_distribution<std::int32_t>(258, 3 * 256)(rng);
    const ResampledCase cases[] = {
        {"seven bootstrap replicates on three threads", true, 8, 200, 7},
        {"seven jackknife replicates on three threads", false, 8, 200, 7},
        {"one short of a batch of bootstrap replicates", true, 5, 60, 255},
        {"a whole batch of jackknife replicates", false, 5, 60, 256},
        {"one over a batch of bootstrap replicates", true, 5, 60, 257},
        {std::to_string(severalBatches) + " bootstrap replicates", true, 5, 60, severalBatches},
    };
    for (const ResampledCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> seqs = test::SimulatedAlignment(c.taxa, c.sites, 23, 0.05, 0.3);
        const MLDataSet data{seqs, MLPlaceholders(c.taxa), c.taxa, c.sites};
        std::vector<std::string> names;
        for (std::int32_t t = 0; t < c.taxa; ++t) names.push_back("taxon" + std::to_string(t));
        ResampledMLOptions options;
        options.bBootstrap = c.bootstrap;
        DNAMLWindowState w;
        Random random(41);
        const ResampledMLResult run = RunResampledML(data, names, 0, c.replicates, options, w, nullptr, nullptr, random);
        const ResampledMLResult expected = OneAfterTheOther(data, names, c, 41);
        ASSERT_EQ(run.made, c.replicates);
        EXPECT_EQ(run.failed, 0);
        EXPECT_EQ(run.sRawTrees, expected.sRawTrees);
        EXPECT_EQ(run.sConsTree, expected.sConsTree);
    }
}

}  // namespace
}  // namespace korvi::phylo
