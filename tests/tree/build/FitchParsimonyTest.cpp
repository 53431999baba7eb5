// Sites packed for Fitch: a packing of listed sites of packed data (the
// ratchet's reweighted sites) holds, bit for bit, the state sets of the
// characters it lists, in the order listed, and all four nucleotides past
// its last site. The packed roads (all columns, kept columns, a packing of
// packed sites, and the search on each kernel) are checked against Fitch's
// count of one column at a time, at numbers of sites drawn across the
// 64-site blocks: a block's last site or the sites past it counted wrongly
// shows at 63, 127 or 129 sites and at no multiple of 64.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "BuildTestSupport.h"
#include "ParsimonyTestData.h"
#include "tree/build/FitchParsimony.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::tree {
namespace {

// Rows of every kind of character, ambiguity codes and gaps included.
std::vector<std::string> MixedRows(int taxa, int sites, unsigned seed = 4242) {
    static const std::string kCharacters = "ACGTACGTACGTUMRWSYKVHDBN-?";
    std::mt19937 rng(seed);
    std::vector<std::string> rows(static_cast<std::size_t>(taxa));
    for (std::string& row : rows)
        for (int k = 0; k < sites; ++k) row += kCharacters[rng() % kCharacters.size()];
    return rows;
}

// Whether the packed site m of taxon i stands for the nucleotides of `set`.
bool HoldsSet(const FitchSites& packed, std::int32_t i, std::int32_t m, std::uint8_t set) {
    const std::uint64_t* block = packed.tip(i) + 4 * (m / 64);
    for (int s = 0; s < 4; ++s)
        if ((block[s] >> (m % 64) & 1) != (set >> s & 1u)) return false;
    return true;
}

TEST(FitchSites, PackedSitesHoldTheListedCharactersInOrderAndAllFourBeyond) {
    const int taxa = 5, length = 300;
    const std::vector<std::string> rows = MixedRows(taxa, length);
    const std::vector<std::string_view> views(rows.begin(), rows.end());
    // Every other column kept: packed site k is column 2k.
    std::vector<std::int32_t> kept(length / 2);
    for (std::size_t k = 0; k < kept.size(); ++k) kept[k] = static_cast<std::int32_t>(2 * k);
    const FitchSites from(views, length, kept);

    std::vector<std::int32_t> all(static_cast<std::size_t>(from.sites()));
    std::iota(all.begin(), all.end(), 0);
    std::vector<std::int32_t> shifted(all.begin() + 1, all.begin() + 129);
    std::vector<std::int32_t> reversed(all.rbegin(), all.rend());
    std::vector<std::int32_t> bootstrap(all.size());
    std::mt19937 rng(17);
    for (std::int32_t& k : bootstrap) k = static_cast<std::int32_t>(rng() % all.size());
    std::sort(bootstrap.begin(), bootstrap.end());
    std::vector<std::int32_t> repeated(70, 63);  // one site over more than a block
    repeated.insert(repeated.end(), {62, 63, 64, 65, 127, 128, 129, 149, 0});
    struct Case {
        const char* what;
        std::vector<std::int32_t> listed;
    };
    const std::vector<Case> cases{
        {"none", {}},
        {"all in order (whole blocks)", all},
        {"a block and two sites, one off the blocks of the source", shifted},
        {"the first block alone", std::vector<std::int32_t>(all.begin(), all.begin() + 64)},
        {"all backwards", reversed},
        {"a bootstrap sample in order", bootstrap},
        {"one site many times, then runs across blocks", repeated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FitchSites packed(from, c.listed);
        ASSERT_EQ(packed.taxa(), taxa);
        ASSERT_EQ(packed.sites(), static_cast<std::int32_t>(c.listed.size()));
        ASSERT_EQ(packed.words(), 4 * std::max<std::int32_t>(1, (packed.sites() + 63) / 64));
        for (std::int32_t m = 0; m < packed.sites(); ++m) {
            const std::int32_t column = 2 * c.listed[static_cast<std::size_t>(m)];
            ASSERT_EQ(packed.column(m), column) << "site " << m;
            for (std::int32_t i = 0; i < taxa; ++i) {
                const char character = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(column)];
                ASSERT_TRUE(HoldsSet(packed, i, m, NucleotideSet(character)))
                    << "taxon " << i << ", site " << m << " (" << character << ")";
            }
        }
        for (std::int32_t m = packed.sites(); m < packed.words() / 4 * 64; ++m)
            for (std::int32_t i = 0; i < taxa; ++i) ASSERT_TRUE(HoldsSet(packed, i, m, 15)) << "past the end: " << m;
    }
}

// Numbers of sites on both sides of each of the first blocks' ends, and
// random ones over several blocks.
std::vector<std::int32_t> SiteCountsAcrossBlocks(std::mt19937& rng) {
    std::vector<std::int32_t> counts{1, 2, 63, 64, 65, 127, 128, 129, 191, 192, 193};
    for (int k = 0; k < 6; ++k) counts.push_back(1 + static_cast<std::int32_t>(rng() % 640));
    return counts;
}

// Fitch's count of one column on a tree of any shape, without packing: a
// node's set is the nucleotides shared by most of its children, and each
// child without them costs a step. Taxon i's character is rows[i][column].
int PlainSteps(const MyNode& node, const std::vector<std::string>& rows, std::size_t column, std::uint8_t& set) {
    if (node.Children.empty()) {
        const std::string& row = rows.at(static_cast<std::size_t>(node.Index));
        set = NucleotideSet(column < row.size() ? row[column] : '-');
        return 0;
    }
    int steps = 0;
    std::array<int, 4> count{};
    for (const auto& child : node.Children) {
        std::uint8_t below = 0;
        steps += PlainSteps(*child, rows, column, below);
        for (int s = 0; s < 4; ++s) count[static_cast<std::size_t>(s)] += below >> s & 1;
    }
    const int most = *std::max_element(count.begin(), count.end());
    set = 0;
    for (int s = 0; s < 4; ++s)
        if (count[static_cast<std::size_t>(s)] == most) set |= static_cast<std::uint8_t>(1 << s);
    return steps + static_cast<int>(node.Children.size()) - most;
}

int PlainSteps(const MyNode& root, const std::vector<std::string>& rows, std::int32_t column) {
    std::uint8_t set = 0;
    return PlainSteps(root, rows, static_cast<std::size_t>(column), set);
}

// A random rooted tree of `taxa` tips: two (or, with `polytomies`, now and
// then three) parts at random joined until one is left.
std::unique_ptr<MyNode> RandomTree(int taxa, bool polytomies, std::mt19937& rng) {
    std::vector<std::unique_ptr<MyNode>> parts;
    for (int i = 0; i < taxa; ++i) {
        parts.push_back(std::make_unique<MyNode>());
        parts.back()->Index = i;
    }
    while (parts.size() > 1) {
        const std::size_t joined = polytomies && parts.size() > 2 && rng() % 3 == 0 ? 3 : 2;
        auto node = std::make_unique<MyNode>();
        for (std::size_t k = 0; k < joined; ++k) {
            const std::size_t pick = rng() % parts.size();
            node->AppendChild(std::move(parts[pick]));
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        parts.push_back(std::move(node));
    }
    return std::move(parts.front());
}

// Each road of packing: every column, columns kept out of a longer
// alignment, and a packing of packed sites (sorted with repeats as the
// ratchet's samples are, and in any order as the search's sorting is), each
// scored on binary and multifurcating random trees, in total and site by
// site, against the plain count of the columns it packs.
TEST(FitchSites, ScoresEqualAPlainCountOfEachColumnAtSiteCountsAcrossBlocks) {
    std::mt19937 rng(20261216);
    for (const std::int32_t sites : SiteCountsAcrossBlocks(rng)) {
        const int taxa = 4 + static_cast<int>(rng() % 10);
        const std::int32_t length = sites + sites / 2 + 1;
        const std::vector<std::string> rows = MixedRows(taxa, length, rng());
        const std::vector<std::string_view> views(rows.begin(), rows.end());
        std::vector<std::int32_t> kept(static_cast<std::size_t>(length));
        std::iota(kept.begin(), kept.end(), 0);
        std::shuffle(kept.begin(), kept.end(), rng);
        kept.resize(static_cast<std::size_t>(sites));
        std::sort(kept.begin(), kept.end());
        const FitchSites all(views, length);
        std::vector<std::int32_t> sample(static_cast<std::size_t>(sites)), shuffled(sample.size());
        for (std::int32_t& k : sample) k = static_cast<std::int32_t>(rng() % static_cast<unsigned>(length));
        std::sort(sample.begin(), sample.end());
        for (std::int32_t& k : shuffled) k = static_cast<std::int32_t>(rng() % static_cast<unsigned>(length));
        struct Road {
            const char* what;
            FitchSites data;
        };
        const std::vector<Road> roads{
            {"every column", FitchSites(views, sites)},
            {"kept columns", FitchSites(views, length, kept)},
            {"a sorted sample of packed sites", FitchSites(all, sample)},
            {"packed sites in any order", FitchSites(all, shuffled)},
        };
        for (const bool polytomies : {false, true}) {
            const std::unique_ptr<MyNode> tree = RandomTree(taxa, polytomies, rng);
            for (const Road& road : roads) {
                SCOPED_TRACE(std::to_string(sites) + " sites of " + std::to_string(taxa) + " taxa, " + road.what +
                             (polytomies ? ", multifurcating" : ", binary"));
                ASSERT_EQ(road.data.sites(), sites);
                std::vector<std::int32_t> expected(static_cast<std::size_t>(length), 0);
                std::int64_t total = 0;
                for (std::int32_t k = 0; k < sites; ++k) {
                    const int steps = PlainSteps(*tree, rows, road.data.column(k));
                    expected[static_cast<std::size_t>(road.data.column(k))] += steps;
                    total += steps;
                }
                std::vector<std::int32_t> siteSteps(static_cast<std::size_t>(length), 0);
                EXPECT_EQ(ScoreTree(road.data, *tree, siteSteps.data()), total);
                EXPECT_EQ(siteSteps, expected);
            }
        }
    }
}

// The tree a search wrote, its tips t0, t1, ... numbered as its taxa.
std::unique_ptr<MyNode> FoundTree(const std::string& newick) {
    std::unique_ptr<MyNode> root;
    std::string error;
    EXPECT_TRUE(ParseNHTreeText(newick, root, error)) << error << ": " << newick;
    std::vector<MyNode*> todo{root.get()};
    while (!todo.empty()) {
        MyNode* node = todo.back();
        todo.pop_back();
        for (auto& child : node->Children) todo.push_back(child.get());
        if (node->Children.empty()) node->Index = std::stoi(node->Caption.substr(1));
    }
    return root;
}

// The search packs its sites again (most variable first) and packs every
// ratchet round's sample: on each kernel, the length it reports is the plain
// count of every tree it returns, and the kernels agree.
TEST(SearchParsimony, TheLengthReportedIsThePlainCountOfEachTreeFoundAtSiteCountsAcrossBlocks) {
    std::mt19937 rng(61);
    std::vector<std::int32_t> counts{63, 64, 65, 127, 128, 129};
    for (int k = 0; k < 3; ++k) counts.push_back(1 + static_cast<std::int32_t>(rng() % 400));
    for (const std::int32_t sites : counts) {
        const int taxa = 5 + static_cast<int>(rng() % 5);
        const std::vector<std::string> rows = testing::EvolvedSequences(taxa, sites, rng(), 0.3);
        const FitchSites data(std::vector<std::string_view>(rows.begin(), rows.end()), sites);
        std::int64_t first = -1;
        for (const FitchKernels kernels : {FitchKernels::Avx2, FitchKernels::Popcnt, FitchKernels::Plain}) {
            SCOPED_TRACE(std::to_string(sites) + " sites of " + std::to_string(taxa) + " taxa, kernels " +
                         std::to_string(static_cast<int>(kernels)));
            ParsimonySearchOptions options;
            options.jumble = true;
            options.jumbles = 2;
            options.shortcuts.kernels = kernels;
            const testing::SeededGlobalRandom seeded(5);
            const ParsimonySearchResult found = SearchParsimony(data, testing::TipNames(taxa), options);
            ASSERT_FALSE(found.trees.empty());
            for (const std::string& newick : found.trees) {
                const std::unique_ptr<MyNode> tree = FoundTree(newick);
                std::int64_t plain = 0;
                for (std::int32_t k = 0; k < sites; ++k) plain += PlainSteps(*tree, rows, k);
                EXPECT_EQ(found.length, plain) << newick;
            }
            if (first < 0) first = found.length;
            EXPECT_EQ(found.length, first);
        }
    }
}

}  // namespace
}  // namespace korvi::tree
