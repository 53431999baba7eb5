// The minimum-evolution builder keeps its averages of subtrees up to date
// through each insertion and interchange with the weights of its criterion;
// checked against the same builds with every average made afresh from the
// distances after each step: the same insertions and interchanges in the
// same order, the same tree, its lengths the same to rounding. Its trees at
// 50 to 400 taxa are kept as records, their lengths to the bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <random>
#include <sstream>

#include "BuildTestSupport.h"
#include "tree/build/FastMETestTrees.h"
#include "tree/build/MinEvoTree.h"

namespace korvi::tree {
namespace {

using testing::Packed;
using testing::PathLengths;
using testing::RandomMatrix;
using testing::RandomTree;
using testing::TestTree;
using testing::TipNames;
using testing::Topology;
using testing::WithNoise;

// How a tree is built: from a user tree (start 0), by OLS insertion (1) or
// balanced insertion (2); interchanges and lengths under `criterion`.
struct BuildWay {
    int start;
    MECriterion criterion;
};

const BuildWay kWays[] = {{0, MECriterion::OLS},     {0, MECriterion::Balanced}, {1, MECriterion::OLS},
                          {1, MECriterion::Balanced}, {2, MECriterion::OLS},      {2, MECriterion::Balanced}};

struct Built {
    std::vector<MinEvoStep> steps;
    std::vector<int> parents;
    std::vector<double> lengths;
    std::string newick;
    double total = 0.0;
};

Built BuildWith(const std::vector<double>& packed, int n, const BuildWay& way, const TestTree& userTree,
            bool updateAverages)
{
    Built out;
    MinEvoTree tree(packed.data(), n, {updateAverages, &out.steps});
    if (way.start == 0)
        EXPECT_TRUE(tree.setTopology(userTree.adjacent));
    else
        tree.buildByInsertion(way.start == 1 ? MECriterion::OLS : MECriterion::Balanced);
    tree.swapNNI(way.criterion);
    tree.fitLengths(way.criterion);
    for (int v = 1; v < 2 * n - 2; ++v) {
        out.parents.push_back(tree.parent(v));
        out.lengths.push_back(tree.branchLength(v));
    }
    out.newick = tree.newick(TipNames(n));
    out.total = tree.length();
    return out;
}

int Interchanges(const std::vector<MinEvoStep>& steps)
{
    return static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const MinEvoStep& s) { return s.taxon < 0; }));
}

TEST(FastMEAverages, KeptUpToDateTheyGiveTheBuildOfAveragesMadeAfresh)
{
    std::mt19937_64 rng(20260517);
    int interchanges = 0;
    for (int n : {4, 7, 16, 45, 120}) {
        const TestTree truth = RandomTree(n, rng);
        const TestTree userTree = RandomTree(n, rng);
        const std::vector<std::vector<double>> matrices{WithNoise(Packed(PathLengths(truth), n), 0.3, rng),
                                                        RandomMatrix(n, rng)};
        for (std::size_t m = 0; m < matrices.size(); ++m)
            for (const BuildWay& way : kWays) {
                SCOPED_TRACE("n = " + std::to_string(n) + (m ? ", random" : ", noisy additive") + ", start " +
                             std::to_string(way.start) + (way.criterion == MECriterion::OLS ? ", OLS" : ", balanced"));
                const Built kept = BuildWith(matrices[m], n, way, userTree, true);
                const Built afresh = BuildWith(matrices[m], n, way, userTree, false);
                ASSERT_EQ(kept.steps, afresh.steps);
                EXPECT_EQ(kept.parents, afresh.parents);
                for (std::size_t v = 0; v < kept.lengths.size(); ++v)
                    EXPECT_NEAR(kept.lengths[v], afresh.lengths[v], 1e-12) << "branch above " << v + 1;
                interchanges += Interchanges(kept.steps);
            }
    }
    EXPECT_GT(interchanges, 200);
}

std::uint64_t HashOfBits(const std::vector<double>& values)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const double x : values)
        h = (h ^ std::bit_cast<std::uint64_t>(x)) * 1099511628211ull;
    return h;
}

// A record's build and what it gave, as the records file writes it: taxa,
// the seed of the noisy additive matrix, the start and the criterion, then
// the interchanges made, the total length as a hexadecimal float and a hash
// of the bits of every branch length (in node order); the topology on the
// next line.
std::pair<std::string, std::string> BuildRecordOf(const std::string& caseText)
{
    int n = 0, start = 0;
    unsigned seed = 0;
    std::string criterion;
    std::istringstream in(caseText);
    in >> n >> seed >> start >> criterion;
    EXPECT_TRUE(in && (criterion == "OLS" || criterion == "balanced")) << caseText;
    std::mt19937_64 rng(seed);
    const TestTree truth = RandomTree(n, rng);
    const std::vector<double> packed = WithNoise(Packed(PathLengths(truth), n), 0.3, rng);
    const BuildWay way{start, criterion == "OLS" ? MECriterion::OLS : MECriterion::Balanced};
    const Built built = BuildWith(packed, n, way, truth, true);
    char total[64];
    std::snprintf(total, sizeof total, "%a", built.total);
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashOfBits(built.lengths)));
    return {caseText + " | " + std::to_string(Interchanges(built.steps)) + " " + total + " " + hash,
            Topology(built.newick)};
}

TEST(FastMERecords, TheBuildsGiveWhatTheyGaveAtFiftyToFourHundredTaxa)
{
    testing::ExpectRecordsHold("fastme-records/trees.txt", 8, BuildRecordOf);
}

}  // namespace
}  // namespace korvi::tree
