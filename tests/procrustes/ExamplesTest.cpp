// The sample landmark files of examples/ as the README's first run uses them:
// twelve faces of three families of four. Every tree method of the distance
// window, with its initial options, must put each family in a group of its
// own (a branch that parts its four faces from the other eight).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "procrustes/LandmarkAnalysis.h"
#include "support/ScriptedHost.h"
#include "tree/build/DistRuns.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::procrustes {
namespace {

using tree::DistTreeMethod;
using TipSet = std::set<std::string>;

std::vector<std::string> ExampleFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(KORVI_SOURCE_DIR) + "/examples"))
        if (entry.path().filename().string().starts_with("face")) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The tip sets below every node of the tree.
std::vector<TipSet> Clusters(const tree::MyNode& root) {
    std::vector<TipSet> clusters;
    std::function<TipSet(const tree::MyNode&)> walk = [&](const tree::MyNode& node) {
        TipSet tips;
        if (node.Children.empty()) tips.insert(node.Caption);
        for (const auto& child : node.Children) {
            const TipSet below = walk(*child);
            tips.insert(below.begin(), below.end());
        }
        clusters.push_back(tips);
        return tips;
    };
    walk(root);
    return clusters;
}

// True when a branch of the (unrooted) tree parts `family` from the rest.
bool IsGroup(const std::vector<TipSet>& clusters, const TipSet& all, const TipSet& family) {
    TipSet rest;
    std::set_difference(all.begin(), all.end(), family.begin(), family.end(), std::inserter(rest, rest.end()));
    return std::any_of(clusters.begin(), clusters.end(),
                       [&](const TipSet& cluster) { return cluster == family || cluster == rest; });
}

TEST(Examples, EveryTreeMethodGroupsEachFamily) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const auto files = ExampleFiles();
    ASSERT_EQ(files.size(), 12u);
    const auto run = RunLandmarkAnalysis(FaceToolParam{}, files);
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->notes.empty()) << run->notes;

    // The distances themselves part the families: every face is nearer to
    // each of its family than to anyone of another family.
    double farthestKin = 0, nearestStranger = 1e300;
    for (std::size_t i = 1, p = 0; i < 12; ++i)
        for (std::size_t j = 0; j < i; ++j, ++p)
            if (i / 4 == j / 4)
                farthestKin = std::max(farthestKin, run->MatArray.packed()[p]);
            else
                nearestStranger = std::min(nearestStranger, run->MatArray.packed()[p]);
    EXPECT_LT(farthestKin, nearestStranger);

    const auto& names = run->MatArray.names();
    const TipSet all(names.begin(), names.end());
    const std::vector<TipSet> families = {{"face01", "face02", "face03", "face04"},
                                          {"face05", "face06", "face07", "face08"},
                                          {"face09", "face10", "face11", "face12"}};

    for (const DistTreeMethod method :
         {DistTreeMethod::FastME, DistTreeMethod::NJ, DistTreeMethod::UPGMA, DistTreeMethod::Fitch}) {
        // The window's initial options: FastME from a GME tree, with branch
        // swapping and balanced evaluation.
        tree::TreeMethodOpt options;
        options.iMethod = static_cast<short>(method);
        options.tFastME = {1, 1, 1};
        std::string report, error, newick;
        ASSERT_TRUE(tree::DistMatTo1Tree(options, {}, true, run->MatArray, report, error, newick, nullptr))
            << error;
        std::unique_ptr<tree::MyNode> root;
        std::string message;
        ASSERT_TRUE(tree::ReadNHTree(newick, root, false, message, "")) << message;
        const auto clusters = Clusters(*root);
        for (const TipSet& family : families)
            EXPECT_TRUE(IsGroup(clusters, all, family))
                << "method " << static_cast<int>(method) << ", family of " << *family.begin() << ": " << newick;
    }
}

}  // namespace
}  // namespace korvi::procrustes
