#include "tree/build/DNAParsDLL.h"

#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/CatchError.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/build/FitchParsimony.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::tree {

namespace {

constexpr std::int32_t kMaxTrees = 10000;

std::int32_t Fail(DNAParsResult result) { return static_cast<std::int32_t>(result); }

// Tips of the tree get the positions of their names; false unless every
// name occurs exactly once.
bool IndexTips(MyNode& node, const std::unordered_map<std::string, std::int32_t>& position,
               std::vector<int>& seen) {
    if (node.Children.empty()) {
        const auto hit = position.find(node.Caption);
        if (hit == position.end() || seen[static_cast<std::size_t>(hit->second)]++) return false;
        node.Index = hit->second;
        return true;
    }
    for (auto& child : node.Children)
        if (!IndexTips(*child, position, seen)) return false;
    return true;
}

std::unique_ptr<MyNode> ReadScoredTree(const std::string& text,
                                       const std::unordered_map<std::string, std::int32_t>& position) {
    std::unique_ptr<MyNode> root;
    std::string error;
    bool parsed = false;
    // Unreadable tree text: the file is refused.
    if (CatchRunError([&] { parsed = ParseNHTreeText(text, root, error); }) || !parsed || !root) return nullptr;
    std::vector<int> seen(position.size(), 0);
    if (!IndexTips(*root, position, seen)) return nullptr;
    for (const int s : seen)
        if (s != 1) return nullptr;
    return root;
}

// A user-tree file: the count on its first line must be the number of
// trees that follow. The trees are read one at a time when they are scored,
// so that millions of them never stand in memory at once.
struct UserTreeFile {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> trees;  // start and length of each
    std::string tree(std::size_t k) const { return text.substr(trees[k].first, trees[k].second); }
};

std::optional<UserTreeFile> ReadUserTreeFile(const std::string& path) {
    UserTreeFile file{GetFileTextOrRaise(path), {}};
    const std::string& text = file.text;
    const std::size_t lineEnd = text.find_first_of("\r\n");
    const std::string countLine = TrimBlanks(text.substr(0, lineEnd));
    if (countLine.empty() || countLine.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const long count = std::stol(countLine.substr(0, 9));
    std::size_t start = lineEnd == std::string::npos ? text.size() : lineEnd;
    for (std::size_t end; (end = text.find(';', start)) != std::string::npos; start = end + 1)
        file.trees.push_back({start, end - start + 1});
    if (!TrimWhiteSpace(std::string_view(text).substr(std::min(start, text.size()))).empty() ||
        static_cast<long>(file.trees.size()) != count || file.trees.empty())
        return std::nullopt;
    return file;
}

struct StepDifference {
    double diff = 0, se = 0, z = 0;
};

// The difference in steps of a tree from the shortest one, and its standard
// error from the spread of the per-site differences.
StepDifference CompareSiteSteps(const std::vector<std::int32_t>& tree, const std::vector<std::int32_t>& best) {
    const double sites = static_cast<double>(tree.size());
    double sum = 0, sum2 = 0;
    for (std::size_t j = 0; j < tree.size(); ++j) {
        const double d = tree[j] - best[j];
        sum += d;
        sum2 += d * d;
    }
    StepDifference out;
    out.diff = sum;
    if (sites > 1) out.se = std::sqrt(std::max(0.0, sites / (sites - 1) * (sum2 - sum * sum / sites)));
    // A difference the same at every site has no spread: it is as sure as it can be.
    out.z = out.se > 0 ? sum / out.se : sum == 0 ? 0.0 : std::copysign(HUGE_VAL, sum);
    return out;
}

std::int32_t ScoreUserTrees(const FitchSites& data, const std::unordered_map<std::string, std::int32_t>& position,
                            const std::string& treeFile, std::span<double> stepDiffSE, std::span<double> stepDiffZ,
                            std::span<double> stepDiff, std::span<double> treeSteps, std::int32_t perSite,
                            std::span<std::int32_t> siteSteps, double& length, std::int32_t& numTrees) {
    const auto file = ReadUserTreeFile(treeFile);
    if (!file) return Fail(DNAParsResult::BadTreeFile);
    const std::size_t m = file->trees.size();
    if (stepDiffSE.size() < m || stepDiffZ.size() < m || stepDiff.size() < m || treeSteps.size() < m)
        return Fail(DNAParsResult::NoRoom);
    std::size_t best = 0;
    for (std::size_t k = 0; k < m; ++k) {
        const auto tree = ReadScoredTree(file->tree(k), position);
        if (!tree) return Fail(DNAParsResult::BadTreeFile);
        treeSteps[k] = static_cast<double>(ScoreTree(data, *tree));
        if (treeSteps[k] < treeSteps[best]) best = k;
    }
    const std::size_t L = static_cast<std::size_t>(data.sites());
    std::vector<std::int32_t> bestSites(L, 0), sites(L);
    ScoreTree(data, *ReadScoredTree(file->tree(best), position), bestSites.data());
    for (std::size_t k = 0; k < m; ++k) {
        std::fill(sites.begin(), sites.end(), 0);
        ScoreTree(data, *ReadScoredTree(file->tree(k), position), sites.data());
        const StepDifference d = CompareSiteSteps(sites, bestSites);
        stepDiff[k] = d.diff;
        stepDiffSE[k] = d.se;
        stepDiffZ[k] = d.z;
    }
    if (perSite == 1) std::copy(bestSites.begin(), bestSites.end(), siteSteps.begin());
    length = treeSteps[best];
    numTrees = static_cast<std::int32_t>(m);
    return 0;
}

}  // namespace

std::int32_t DNAParsDLLWithProgress(std::int32_t outgroupOpt, std::int32_t outgroup, std::int32_t jumble,
                                    std::int32_t numJumble, std::string& seqBlock, const std::string& nameBlock,
                                    std::int32_t n, std::int32_t L, std::int32_t userTree,
                                    const std::string& treeFile, std::span<double> stepDiffSE,
                                    std::span<double> stepDiffZ, std::span<double> stepDiff,
                                    std::span<double> treeSteps, std::int32_t perSite,
                                    std::span<std::int32_t> siteSteps, double& length, std::int32_t& numTrees,
                                    std::int32_t& textLength, std::int32_t showProgress) {
    numTrees = 0;
    textLength = 0;
    if (n < 3 || L < 1 || seqBlock.size() / static_cast<std::size_t>(n) < static_cast<std::size_t>(L) ||
        nameBlock.size() < static_cast<std::size_t>(n) * kDNAParsNameWidth)
        return Fail(DNAParsResult::BadInput);
    if (perSite == 1 && siteSteps.size() < static_cast<std::size_t>(L)) return Fail(DNAParsResult::NoRoom);

    const std::string sequences = seqBlock.substr(0, static_cast<std::size_t>(n) * static_cast<std::size_t>(L));
    std::vector<std::string_view> rows;
    std::vector<std::string> names;
    std::unordered_map<std::string, std::int32_t> position;
    for (std::int32_t i = 0; i < n; ++i) {
        rows.push_back(std::string_view(sequences).substr(static_cast<std::size_t>(i) * L, static_cast<std::size_t>(L)));
        names.push_back(TrimBlanks(nameBlock.substr(static_cast<std::size_t>(i) * kDNAParsNameWidth, kDNAParsNameWidth)));
        position[names.back()] = i;
    }
    if (perSite == 1) std::fill(siteSteps.begin(), siteSteps.begin() + L, 0);
    const FitchSites all(rows, L);
    if (userTree == 1)
        return ScoreUserTrees(all, position, treeFile, stepDiffSE, stepDiffZ, stepDiff, treeSteps, perSite,
                              siteSteps, length, numTrees);

    std::vector<std::int32_t> informative;
    std::int64_t fixedSteps = 0;
    SplitInformativeColumns(rows, L, informative, fixedSteps);
    ParsimonySearchOptions options;
    options.outgroup = outgroupOpt != 0 && outgroup >= 1 && outgroup <= n ? outgroup - 1 : 0;
    options.jumble = jumble == 1 && numJumble > 1;
    options.jumbles = std::max(numJumble, 1);
    // Without a column that tells trees apart every tree is as short as any.
    options.maxTrees = informative.empty() ? 1 : kMaxTrees;
    options.progress = showProgress == 1 ? &host().progress() : nullptr;
    std::vector<std::int32_t> searched = informative;
    if (searched.empty()) searched.push_back(0);  // one column keeps the packing well formed
    const FitchSites data(rows, L, searched);
    const ParsimonySearchResult found = SearchParsimony(data, names, options);

    const std::size_t treeLength = found.trees.front().size();
    const std::size_t room = seqBlock.size() / treeLength;
    const std::size_t written = std::min(found.trees.size(), room);
    for (std::size_t k = 0; k < written; ++k) seqBlock.replace(k * treeLength, treeLength, found.trees[k]);
    numTrees = static_cast<std::int32_t>(written);
    textLength = static_cast<std::int32_t>(written * treeLength);

    const auto first = ReadScoredTree(found.trees.front(), position);
    if (!first) RaiseError(errnum::InvalidCall, "DNAParsDLLWithProgress");
    length = static_cast<double>(ScoreTree(all, *first, perSite == 1 ? siteSteps.data() : nullptr));
    return 0;
}

}  // namespace korvi::tree
