// The likelihood search's shortcuts against the search without them: the
// quick bound that screens trials, the partial likelihoods kept between
// trials, the carried vectors kept beside them and the vectors borrowed
// between trees. Without any of them the search makes the same trials, in
// the same order, with the same likelihoods, and finds the same trees, to
// the bit; and no trial's exact likelihood is above the bound's ceiling.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "phylo/ml/F84Tree.h"
#include "phylo/ml/MLSearch.h"
#include "phylo/ml/SearchRuns.h"
#include "phylo/ml/SimulatedAlignment.h"

namespace korvi::phylo {
namespace {

constexpr double kRuledOut = -std::numeric_limits<double>::infinity();

// Whether a trial the bound ruled out had no chance: its likelihood as
// summed elsewhere is neither above the bound's ceiling nor above the floor.
bool RightlyRuledOut(const TrialSeen& out, double lnL) { return lnL <= out.ceiling && lnL <= out.floor; }

// Trial by trial, the same likelihood where both summed it exactly, a
// trial ruled out by one rightly so, and where both bounded it, the same
// ceiling.
::testing::AssertionResult SameLikelihoods(const std::vector<TrialSeen>& a, const std::vector<TrialSeen>& b) {
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        const TrialSeen &x = a[k], &y = b[k];
        const bool same = x.lnL == kRuledOut   ? RightlyRuledOut(x, y.lnL)
                          : y.lnL == kRuledOut ? RightlyRuledOut(y, x.lnL)
                                               : x.lnL == y.lnL;
        const bool bothBounded = std::isfinite(x.ceiling) && std::isfinite(y.ceiling);
        if (!same || (bothBounded && x.ceiling != y.ceiling))
            return ::testing::AssertionFailure() << "trial " << k << ": lnL " << x.lnL << " under " << x.ceiling
                                                 << " over " << x.floor << " against " << y.lnL << " under "
                                                 << y.ceiling << " over " << y.floor;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult BoundsHold(const std::vector<TrialSeen>& trials) {
    for (std::size_t k = 0; k < trials.size(); ++k)
        if (trials[k].lnL > trials[k].ceiling)
            return ::testing::AssertionFailure() << "trial " << k << ": lnL " << trials[k].lnL
                                                 << " above its ceiling " << trials[k].ceiling;
    return ::testing::AssertionSuccess();
}

struct Without {
    const char* name;
    LikelihoodShortcuts shortcuts;
};

const Without kWithouts[] = {
    {"without the screen", {.screen = false}},
    {"without kept vectors", {.keepVectors = false}},
    {"without kept carried vectors", {.reuseMessages = false}},
    {"without borrowed vectors", {.borrow = false}},
    {"without any shortcut", {false, false, false, false}},
};

struct Variant {
    const char* name;
    std::int32_t taxa, sites;
    SearchOptions options;
};

SearchOptions Options(bool jumble, std::int32_t keep, std::int32_t crossLocal, bool global, bool thoroughAdd,
                      std::int32_t threads) {
    SearchOptions options;
    options.jumble = jumble;
    options.seed = 31;
    options.keep = keep;
    options.crossLocal = crossLocal;
    options.global = global;
    options.thoroughAdd = thoroughAdd;
    options.threads = threads;
    return options;
}

// Each search alone and on a crew (whose members borrow vectors and whose
// decisions lean on the screen), on data of several sizes.
const Variant kVariants[] = {
    {"12 taxa, local moves, one thread", 12, 300, Options(false, 1, 1, false, false, 1)},
    {"24 taxa, jumbled, three trees kept, global moves, one thread", 24, 200, Options(true, 3, 1, true, false, 1)},
    {"24 taxa, moves across two branches, thorough addition, one thread", 24, 200,
     Options(false, 1, 2, false, true, 1)},
    {"40 taxa, local moves, three threads", 40, 300, Options(false, 1, 1, false, false, 3)},
    {"40 taxa, jumbled, two trees kept, global moves, three threads", 40, 200, Options(true, 2, 1, true, false, 3)},
};

TEST(MLSearchShortcuts, EachShortcutLeftOutGivesTheSameTrialsAndTreesToTheBit) {
    const test::LeaseForTest four(4);
    for (const Variant& v : kVariants) {
        const SitePatterns data = CompressSites(test::SimulatedAlignment(v.taxa, v.sites, 5));
        const F84Model model(EmpiricalFrequencies(data), 2.0);
        const test::Searched with = test::SearchOn(data, model, v.options);
        EXPECT_TRUE(BoundsHold(with.trials)) << v.name;
        for (const Without& w : kWithouts) {
            SCOPED_TRACE(std::string(v.name) + ", " + w.name);
            const test::Searched without = test::SearchOn(data, model, v.options, w.shortcuts);
            EXPECT_TRUE(test::SameMoves(with.trials, without.trials));
            EXPECT_TRUE(SameLikelihoods(with.trials, without.trials));
            test::ExpectSameTrees(with, without);
        }
    }
}

}  // namespace
}  // namespace korvi::phylo
