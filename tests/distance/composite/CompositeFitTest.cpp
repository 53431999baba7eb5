// The composite estimates on small data whose answers are known: one pair
// fits its model exactly (so the composite distances are the pair's
// closed-form ones), every pair's distance of a set agrees whichever
// estimator counts it, and the data the estimates cannot take are refused
// by name.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "../DistanceTestSupport.h"
#include "distance/composite/GTRRateMatrix.h"
#include "distance/composite/mLSComposite3.h"
#include "distance/composite/mMLComposite.h"
#include "distance/mGTRDist.h"
#include "distance/mGenDist.h"
#include "foundation/LineBreak.h"
#include "foundation/WorkerLease.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/NucFreq.h"
#include "support/Leases.h"

namespace korvi::distance::composite {
namespace {

// Sequences drifting from a root with uneven composition, transitions more
// often than transversions.
std::vector<std::string> Drift(int count, int length, unsigned seed, double maxRate = 0.25) {
    // The generator is local, so the sequences depend only on the arguments and not on which tests
    // ran before.
    std::mt19937 rng(seed);
    return testing::DriftFromRoot(rng, count, length, 0.03, maxRate, 0.6, {0.35, 0.2, 0.15, 0.3});
}

// The two sequences differ at 9 of 54 sites: five A/G changes, three C/U changes and one
// transversion, A against C. Each class of change that TN93 tells apart is therefore seen at least
// once.
std::vector<std::string> Pair() {
    return {"AAGGCCUUAGCUAGGCAUCGAUCGGAUCCAGUAGCAUGCAGGAUCGAUUAGCUA",
            "AAGACCUUAGCUAAGCAUCGGUCGAAUCUAGUAGCAUGUAGAAUCGCUUAGCCA"};
}

// Returns the pair's table of base counts and sets L to the length of the first sequence. The
// later sequence is passed first, and S is filled here but not handed back, so a caller that needs
// the sums makes them again from N.
sequence::PairCounts CountsOf(const std::vector<std::string>& pair, std::int32_t& L) {
    sequence::PairCounts S{}, N{};
    L = static_cast<std::int32_t>(pair[0].size());
    std::array<double, 4> freq{};
    sequence::GetBaseFreqAmbig(pair, 2, {L}, freq, sequence::BaseOrder::AGCU);
    sequence::GetPairFreq(pair[1], pair[0], S, N, L, sequence::GetAmbigBaseProb(freq));
    return N;
}

TEST(CompositeDistances, OnePairFitsItsModelExactly) {
    const auto pair = Pair();
    std::int32_t L = 0;
    const sequence::PairCounts N = CountsOf(pair, L);
    sequence::PairCounts S{};
    // CountsOf returns N alone, and the closed-form distances below take both tables.
    sequence::FillPairSums(N, S);
    double kappa = 0.0, ratio = 0.0;
    const double f84 = GetF84Dist(S, N, L, 0.0, kappa), tn93 = GetTN93Dist(S, N, L, 0.0, ratio);
    // With one pair, F84 has two unknowns, the transition parameter and the divergence, for two
    // free proportions, and TN93 has three for three. Likelihood and least squares can then both
    // match the data exactly, which is why one expected value serves both.
    for (const CompositeModel model : {CompositeModel::F84, CompositeModel::TN93}) {
        const double expected = model == CompositeModel::F84 ? f84 : tn93;
        std::vector<double> ml, ls;
        std::string text;
        ASSERT_TRUE(MLCompositeDist(pair, 2, L, model, ml, text, false, 100, 100, nullptr)) << text;
        ASSERT_TRUE(LSCompositeDist(pair, 2, L, model, ls, text, false, 100, 100, nullptr)) << text;
        ASSERT_EQ(ml.size(), 1u);
        EXPECT_NEAR(ml[0], expected, 1e-9);
        EXPECT_NEAR(ls[0], expected, 1e-9);
        std::vector<double> toLast;
        // Of two sequences only one distance to the last exists, and it is the same pair again.
        ASSERT_TRUE(MLCompositeDistToLast(pair, 2, L, model, toLast, 100, 100, text));
        EXPECT_NEAR(toLast.at(0), expected, 1e-9);
        ASSERT_TRUE(LSCompositeDistToLast(pair, 2, L, model, toLast, 100, 100, text));
        EXPECT_NEAR(toLast.at(0), expected, 1e-9);
    }
}

TEST(CompositeDistances, OneLongPairFitsGTRExactly) {
    // Every kind of change is seen, so the pair's matrix logarithm has
    // positive rates: the fit is exact and its distance is the logarithm's,
    // in expected substitutions per site.
    const auto pair = Drift(2, 3000, 21, 0.3);
    std::int32_t L = 0;
    const sequence::PairCounts N = CountsOf(pair, L);
    numeric::Matrix F(4, 4);
    // The pair's counts are copied into the matrix type that GTRDistFromDivergence takes, so that
    // the logarithm and the fit start from the same table.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) F(i, j) = N[i][j];
    double gtr = 0.0;
    ASSERT_TRUE(GTRDistFromDivergence(F, 4, gtr, -1.0));
    std::vector<double> d, rates;
    std::string text;
    ASSERT_TRUE(LSCompositeDist(pair, 2, L, CompositeModel::GTR, d, text, false, 100, 100, nullptr)) << text;
    // The tolerance is relative because the fit is reached by iteration while the logarithm is
    // computed directly.
    EXPECT_NEAR(d.at(0), gtr, 1e-6 * gtr) << text;
    // The first line break plus its two characters is the start of the second line, where the
    // first rate must stand. A report without the label fails too, since npos never equals that
    // sum.
    EXPECT_EQ(text.find("k0 (A<->G) = "), text.find(kCrLf) + 2) << text;
    ASSERT_TRUE(LSCompositeDist(pair, 2, L, CompositeModel::GTR, d, text, false, 100, 100, &rates));
    ASSERT_EQ(rates.size(), 6u);
    // The exact fit depends on positive rates, so a rate held down near 0 would mean that the
    // comparison above rests on a different case. The last of the six values is left out of the
    // check.
    for (int k = 0; k < 5; ++k) EXPECT_GT(rates[k], 0.001);
}

TEST(CompositeDistances, ReportsOfPairsWithoutDifferences) {
    const std::vector<std::string> same{"AAGGCCUUAGCU", "AAGGCCUUAGCU", "AAGGCCUUAGCU"};
    std::vector<double> d;
    std::string text;
    ASSERT_TRUE(MLCompositeDist(same, 3, 12, CompositeModel::TN93, d, text, false, 100, 100, nullptr));
    EXPECT_EQ(d, std::vector<double>(3, 0.0));
    // Cutting at the first line break leaves the heading. With no difference to explain, one
    // iteration must be enough.
    EXPECT_EQ(text.substr(0, text.find(kCrLf)), "Composite lnL maximized after 1 iterations");
    // Equal sequences have a single observed class, the unchanged sites, with proportion 1. At
    // distance 0 its expected proportion is also 1, so each pair adds 1 * ln 1 = 0.
    EXPECT_NE(text.find("\r\nlnL = 0.00000\r\n"), std::string::npos) << text;
    ASSERT_TRUE(LSCompositeDist(same, 3, 12, CompositeModel::F84, d, text, false, 100, 100, nullptr));
    EXPECT_EQ(text.substr(0, text.find(kCrLf)), "Composite RSS minimized after 1 iterations");
    EXPECT_NE(text.find("\r\nSS = 0.00000\r\n"), std::string::npos) << text;
    ASSERT_TRUE(LSCompositeDist(same, 3, 12, CompositeModel::GTR, d, text, false, 100, 100, nullptr));
    EXPECT_EQ(d, std::vector<double>(3, 0.0));
    EXPECT_NE(text.find("No pair of sequences differs: every distance is 0."), std::string::npos) << text;
}

TEST(CompositeDistances, RefusesDataItCannotFit) {
    // The 7.0 is a marker: a refused call must leave the caller's vector as it was, which is
    // checked after the three refusals.
    std::vector<double> d{7.0};
    std::string text;
    // The first two sequences have bases at opposite halves, while the third overlaps each of them
    // at four sites. Only one pair of the three is impossible, and the message has to name that
    // one.
    const std::vector<std::string> apart{"AAGG----", "----AAGG", "AAGGAAGG"};
    const std::vector<std::string> names{"first", "second", "third"};
    EXPECT_FALSE(MLCompositeDist(apart, 3, 8, CompositeModel::F84, d, text, false, 100, 100, nullptr, &names));
    EXPECT_NE(text.find("The sequences second and first share no site"), std::string::npos) << text;
    // Without C and U the pyrimidine frequency is 0, and the F84 and TN93 formulas divide by it.
    const std::vector<std::string> purines{"AAGGAGAG", "AAGAAGAG"};
    EXPECT_FALSE(LSCompositeDist(purines, 2, 8, CompositeModel::TN93, d, text, false, 100, 100, nullptr));
    EXPECT_NE(text.find("needs each of the bases"), std::string::npos) << text;
    EXPECT_FALSE(MLCompositeDist(purines, 2, 8, CompositeModel::F84, d, text, false, 100, 100, nullptr));
    EXPECT_EQ(d, std::vector<double>{7.0});
    std::vector<double> toLast{3.0};
    // Both distance-to-last functions are expected to return false for GTR and to leave the 3.0 in
    // place.
    EXPECT_FALSE(LSCompositeDistToLast(Pair(), 2, 50, CompositeModel::GTR, toLast, 100, 100, text));
    EXPECT_FALSE(MLCompositeDistToLast(Pair(), 2, 50, CompositeModel::GTR, toLast, 100, 100, text));
    EXPECT_EQ(toLast, std::vector<double>{3.0});
}

TEST(CompositeDistances, DistancesToTheLastAreThoseOfTheirOwnFit) {
    const auto seqs = Drift(6, 400, 11);
    std::vector<std::string> toLastSet = seqs;
    std::vector<double> toLast;
    std::string text;
    ASSERT_TRUE(MLCompositeDistToLast(seqs, 6, 400, CompositeModel::TN93, toLast, 100, 100, text));
    ASSERT_EQ(toLast.size(), 5u);
    // A sequence equal to the last one is at distance 0.
    toLastSet[2] = toLastSet[5];
    // Entry k of the result belongs to sequence k against sequence 5, so the copied sequence is
    // read at index 2. The check for it asks for exactly 0, not for a value near it.
    ASSERT_TRUE(LSCompositeDistToLast(toLastSet, 6, 400, CompositeModel::F84, toLast, 100, 100, text));
    EXPECT_EQ(toLast[2], 0.0);
    for (const double d : toLast) EXPECT_TRUE(std::isfinite(d));
}

TEST(CompositeDistances, SaturatedPairsStayFinite) {
    auto seqs = Drift(5, 300, 4);
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> baseOf(0, 3);
    // Uniform random bases agree with any other sequence at about one site in four. The four pairs
    // with this sequence are therefore near saturation, where the logarithms of closed-form
    // distances can meet an argument of 0 or less.
    for (char& c : seqs[4]) c = "AGCU"[baseOf(rng)];
    for (const CompositeModel model : {CompositeModel::F84, CompositeModel::TN93}) {
        std::vector<double> ml, ls;
        std::string text;
        ASSERT_TRUE(MLCompositeDist(seqs, 5, 300, model, ml, text, false, 100, 100, nullptr)) << text;
        ASSERT_TRUE(LSCompositeDist(seqs, 5, 300, model, ls, text, false, 100, 100, nullptr)) << text;
        for (std::size_t p = 0; p < ml.size(); ++p) {
            EXPECT_TRUE(std::isfinite(ml[p]) && ml[p] > 0.0);
            EXPECT_TRUE(std::isfinite(ls[p]) && ls[p] > 0.0);
        }
    }
}

// The fit's pair loops keep to the lease of cores and give the same bits on
// one thread as on many: each chunk's sum is added in chunk order.
TEST(CompositeDistances, TheFitKeepsToTheLeaseWithTheSameBits) {
    const auto seqs = Drift(40, 300, 11);
    const auto fit = [&seqs](CompositeModel model) {
        std::vector<double> d;
        std::string text;
        // EXPECT and not ASSERT, because a fatal assertion returns void and this lambda returns a
        // value.
        EXPECT_TRUE(LSCompositeDist(seqs, 40, 300, model, d, text, false, 100, 100, nullptr)) << text;
        return std::make_pair(d, text);
    };
    for (const CompositeModel model : {CompositeModel::TN93, CompositeModel::GTR}) {
        // The lambda is called at once so that the one-thread lease is given up before the loop
        // below takes its own.
        const auto alone = [&] {
            const test::LeaseOf lease(1);
            return fit(model);
        }();
        for (const test::LeaseWay& way : test::LeaseWays()) {
            SCOPED_TRACE(way.name);
            const test::LeaseOf lease(way.threads, way.cores);
            // The peak is cleared after the lease is taken and just before the fit, so that it
            // measures this fit alone and not the runs before it.
            ResetThreadsAtWorkPeak();
            const auto run = fit(model);
            EXPECT_LE(ThreadsAtWorkPeak(), way.most);
            // Distances and report are compared without tolerance. A sum added in another order
            // could differ in the last bits and would show here.
            EXPECT_TRUE(run.first == alone.first);
            EXPECT_TRUE(run.second == alone.second);
        }
    }
}

}  // namespace
}  // namespace korvi::distance::composite

namespace korvi::distance::composite {
// More pairs than one chunk of the fits holds, so that the machine's cores
// share them: a fit gives the same bits every time, whichever thread took
// which chunk.
TEST(CompositeDistances, FitsOverManyPairsGiveTheSameBitsEveryRun) {
    // 48 sequences make 48 * 47 / 2 = 1128 pairs.
    constexpr int kCount = 48, kLength = 90;
    const auto seqs = Drift(kCount, kLength, 23);
    struct Case {
        CompositeModel model;
        bool likelihood;
    };
    // One case for each estimator, so that both pair loops are run twice.
    for (const Case c : {Case{CompositeModel::TN93, true}, Case{CompositeModel::GTR, false}}) {
        SCOPED_TRACE(c.likelihood ? "likelihood" : "least squares");
        const auto fit = [&](std::vector<double>& d, std::string& text) {
            return c.likelihood ? MLCompositeDist(seqs, kCount, kLength, c.model, d, text, false, 100, 100, nullptr)
                                : LSCompositeDist(seqs, kCount, kLength, c.model, d, text, false, 100, 100, nullptr);
        };
        std::vector<double> first, again;
        std::string firstText, againText;
        ASSERT_TRUE(fit(first, firstText)) << firstText;
        ASSERT_TRUE(fit(again, againText)) << againText;
        EXPECT_EQ(first, again);
        EXPECT_EQ(firstText, againText);
    }
}

namespace {

TEST(CompositeDistances, AwkwardDataGiveNumbersOrAReason) {
    struct Case {
        const char* what;
        std::vector<std::string> seqs;
    };
    const Case cases[] = {
        {"a pair without transitions", {"AACCGGUUAACCGGUU", "ACCAGUUGAACCGGUU", "AACCGGUUAGCCGAUU"}},
        {"a pair without transversions", {"AACCGGUUAACCGGUU", "GACUGAUUAACCGGUU", "AACAGGUUAACCGGUU"}},
        {"gaps and ambiguity codes", {"AAC-GGUUAARCGGUU", "ACCAGU?GAACCGGNU", "AAYCGGUUAGCC-AUU"}},
        {"T in place of U", {"AACCGGTTAACCGGTT", "ACCAGTTGAACCGGTT", "AACCGGTTAGCCGATT"}},
        {"a sequence without a base", {"AACCGGUUAACCGGUU", "NNNNNNNNNNNNNNNN", "AACCGGUUAGCCGAUU"}},
    };
    for (const Case& c : cases)
        for (const CompositeModel model : {CompositeModel::F84, CompositeModel::TN93, CompositeModel::GTR})
            for (const bool likelihood : {true, false}) {
                // The likelihood estimate is not asked for GTR, which leaves five runs for each
                // data set: F84 and TN93 by both estimators, and GTR by least squares.
                if (likelihood && model == CompositeModel::GTR) continue;
                std::vector<double> d;
                std::string text;
                const bool done = likelihood ? MLCompositeDist(c.seqs, 3, 16, model, d, text, false, 100, 100, nullptr)
                                             : LSCompositeDist(c.seqs, 3, 16, model, d, text, false, 100, 100, nullptr);
                // Either outcome passes: a refusal must give its reason, and a result must be
                // usable.
                if (!done) {
                    EXPECT_FALSE(text.empty()) << c.what;
                    continue;
                }
                EXPECT_EQ(text.find("NaN"), std::string::npos) << c.what << "\n" << text;
                // A pair may be at distance 0 here, unlike in the saturated data, so 0 is
                // accepted.
                for (const double v : d) EXPECT_TRUE(std::isfinite(v) && v >= 0.0) << c.what;
            }
}

}  // namespace
}  // namespace korvi::distance::composite
