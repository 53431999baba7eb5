// Sites packed for Fitch: a packing of listed sites of packed data (the
// ratchet's reweighted sites) holds, bit for bit, the state sets of the
// characters it lists, in the order listed, and all four nucleotides past
// its last site.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tree/build/FitchParsimony.h"

namespace korvi::tree {
namespace {

// Rows of every kind of character, ambiguity codes and gaps included.
std::vector<std::string> MixedRows(int taxa, int sites) {
    static const std::string kCharacters = "ACGTACGTACGTUMRWSYKVHDBN-?";
    std::mt19937 rng(4242);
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

}  // namespace
}  // namespace korvi::tree
