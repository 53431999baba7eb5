// The parsimony search beyond its lengths: the ratchet of every addition
// order runs exactly as many rounds as its stopping rule says, on data where
// rounds keep finding shorter trees. A round dropped or added changes the
// trees a search reports and every random number drawn after it, yet the
// best length seldom shows it.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "BuildTestSupport.h"
#include "ParsimonyTestData.h"
#include "tree/build/FitchParsimony.h"

namespace korvi::tree {
namespace {

using testing::EvolvedSequences;
using testing::SeededGlobalRandom;
using testing::TipNames;

TEST(ParsimonySearchRounds, EachRatchetStopsAfterItsIdleRoundsFollowingTheLastGain) {
    // Rounds in a row without a shorter tree before an addition order ends:
    // the rounds asked for, or as many as the taxa if more, but never more
    // than 60 for that reason; ten times as many in all at most.
    struct Case {
        int taxa, sites;
        std::int32_t roundsAsked, patience;
    };
    const std::vector<Case> cases{{30, 150, 45, 45}, {40, 150, 20, 40}, {90, 150, 20, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.taxa) + " taxa");
        // Many changes on every branch, so that the first climb leaves the
        // ratchet room to find shorter trees.
        const std::vector<std::string> rows =
            EvolvedSequences(c.taxa, c.sites, 7000u + static_cast<unsigned>(c.taxa), 0.4);
        const FitchSites data(std::vector<std::string_view>(rows.begin(), rows.end()), c.sites);
        ParsimonySearchOptions options;
        options.jumble = true;
        options.jumbles = 3;
        options.ratchetRounds = c.roundsAsked;
        const SeededGlobalRandom seeded(17);
        const ParsimonySearchResult result = SearchParsimony(data, TipNames(c.taxa), options);

        ASSERT_EQ(result.ratchet.size(), 3u);
        int gained = 0;
        for (const RatchetRounds& r : result.ratchet) {
            gained += r.lastGain >= 0;
            if (r.run != 10 * c.patience) {
                EXPECT_EQ(r.run, r.lastGain + 1 + c.patience) << "last gain in round " << r.lastGain;
            }
        }
        // Without a gain the rounds after one go unchecked.
        EXPECT_GT(gained, 0);
    }
}

}  // namespace
}  // namespace korvi::tree
