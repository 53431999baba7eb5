// The shortcuts of the parsimony search against the search without them: on
// seeded data of several sizes, each shortcut turned off alone (and all of
// them at once, with the plain kernels) tries the same rearrangements in the
// same order, the whole neighbourhood of every step of every climb included,
// and finds the same trees, length and ratchet rounds. A shortcut that rules
// out one rearrangement too many seldom changes the best length, but it
// changes what the climbs see. The search's results at 50 to 400 taxa are
// kept as records and compared exactly.

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string_view>

#include "BuildTestSupport.h"
#include "ParsimonyTestData.h"
#include "tree/build/FitchParsimony.h"

namespace korvi::tree {
namespace {

using testing::EvolvedSequences;
using testing::SeededGlobalRandom;
using testing::TipNames;

struct SearchCase {
    int taxa, sites;
    double change;  // chance of a site to change on a branch
    std::int32_t jumbles, maxTrees;
};

struct SearchOutcome {
    ParsimonySearchResult result;
    RearrangementLog log;
};

// Rearrangements up to this many steps longer than the tree climbed from
// are noted at each step of a climb: thousands on each data set.
constexpr std::int64_t kSlack = 5;

SearchOutcome RunSearch(const SearchCase& c, const ParsimonyShortcuts& shortcuts, bool neighbourhoods) {
    const std::vector<std::string> rows = EvolvedSequences(c.taxa, c.sites, 1000u + static_cast<unsigned>(c.taxa), c.change);
    const FitchSites data(std::vector<std::string_view>(rows.begin(), rows.end()), c.sites);
    SearchOutcome out;
    out.log.neighbourhoods = neighbourhoods;
    out.log.slack = kSlack;
    ParsimonySearchOptions options;
    options.jumble = true;
    options.jumbles = c.jumbles;
    options.maxTrees = c.maxTrees;
    options.shortcuts = shortcuts;
    options.log = &out.log;
    const SeededGlobalRandom seeded(17);
    out.result = SearchParsimony(data, TipNames(c.taxa), options);
    return out;
}

// Rounds run and the last that gained, per addition order: "51/0,60/-1".
std::string RatchetText(const ParsimonySearchResult& r) {
    std::string text;
    for (const RatchetRounds& q : r.ratchet)
        text += (text.empty() ? "" : ",") + std::to_string(q.run) + "/" + std::to_string(q.lastGain);
    return text;
}

std::string Hex(std::uint64_t x) {
    std::ostringstream out;
    out << std::hex << std::setw(16) << std::setfill('0') << x;
    return out.str();
}

std::uint64_t HashOfTexts(const std::vector<std::string>& texts) {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::string& t : texts)
        for (const char c : t) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

std::vector<std::pair<std::string, ParsimonyShortcuts>> EachShortcutOff() {
    std::vector<std::pair<std::string, ParsimonyShortcuts>> off;
    const auto without = [&](const std::string& name, auto turnOff) {
        ParsimonyShortcuts s;
        turnOff(s);
        off.emplace_back(name, s);
    };
    without("all rerootings together", [](ParsimonyShortcuts& s) { s.allRerootingsTogether = false; });
    without("rerootings in groups", [](ParsimonyShortcuts& s) { s.rerootingGroups = false; });
    without("first blocks screen", [](ParsimonyShortcuts& s) { s.firstBlocksScreen = false; });
    without("settled rest", [](ParsimonyShortcuts& s) { s.settledRest = false; });
    without("rest by blocks", [](ParsimonyShortcuts& s) { s.restByBlocks = false; });
    without("stop at limit", [](ParsimonyShortcuts& s) { s.stopAtLimit = false; });
    without("AVX2 kernels (popcnt)", [](ParsimonyShortcuts& s) { s.kernels = FitchKernels::Popcnt; });
    without("fast kernels (plain)", [](ParsimonyShortcuts& s) { s.kernels = FitchKernels::Plain; });
    without("every shortcut", [](ParsimonyShortcuts& s) {
        s = {false, false, false, false, false, false, FitchKernels::Plain};
    });
    return off;
}

TEST(ParsimonyShortcuts, EachTurnedOffTriesTheSameRearrangementsAndFindsTheSameTrees) {
    // One block of sites, three and five (all screened by the first blocks),
    // and sixteen (the rest joined a few blocks at a time); noisy data whose
    // ratchet keeps gaining, and data close to a tree with many equally short trees.
    const std::vector<SearchCase> cases{{12, 40, 0.3, 3, 100},
                                        {25, 150, 0.4, 3, 100},
                                        {30, 300, 0.3, 2, 100},
                                        {60, 1000, 0.012, 1, 100},
                                        {40, 150, 0.06, 1, 200}};
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.taxa) + " taxa x " + std::to_string(c.sites) + " sites");
        const SearchOutcome all = RunSearch(c, {}, true);
        ASSERT_GT(all.log.count, 2000u);
        for (const auto& [name, shortcuts] : EachShortcutOff()) {
            SCOPED_TRACE("without " + name);
            const SearchOutcome without = RunSearch(c, shortcuts, true);
            EXPECT_EQ(without.log.count, all.log.count);
            EXPECT_EQ(without.log.hash, all.log.hash);
            EXPECT_EQ(without.result.length, all.result.length);
            EXPECT_EQ(without.result.trees, all.result.trees);
            EXPECT_EQ(RatchetText(without.result), RatchetText(all.result));
        }
    }
}

// A record's search and what it found, as the records file writes it: the
// case (taxa, sites, chance of change, addition orders, trees kept), then
// the best length, the trees found, a hash of their texts, the ratchet's
// rounds, the rearrangements tried and a hash of them; the first tree on the
// next line.
std::pair<std::string, std::string> SearchRecordOf(const std::string& caseText) {
    SearchCase c{};
    std::istringstream in(caseText);
    in >> c.taxa >> c.sites >> c.change >> c.jumbles >> c.maxTrees;
    EXPECT_TRUE(in) << caseText;
    const SearchOutcome found = RunSearch(c, {}, false);
    const ParsimonySearchResult& r = found.result;
    std::ostringstream line;
    line << caseText << " | " << r.length << " " << r.trees.size() << " " << Hex(HashOfTexts(r.trees)) << " "
         << RatchetText(r) << " " << found.log.count << " " << Hex(found.log.hash);
    return {line.str(), r.trees.empty() ? "" : r.trees.front()};
}

TEST(ParsimonyRecords, TheSearchFindsWhatItFoundAtFiftyToFourHundredTaxa) {
    testing::ExpectRecordsHold("parsimony-records/searches.txt", 4, SearchRecordOf);
}

}  // namespace
}  // namespace korvi::tree
