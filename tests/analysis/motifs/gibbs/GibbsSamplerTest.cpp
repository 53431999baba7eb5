// The Gibbs site sampler: coding, starts drawn and shifted, the leftmost of
// equal starts, the initial motif's placements, the run's stopping rules,
// cut-offs, refused input, Stop, and planted motifs recovered.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "analysis/motifs/gibbs/GibbsSampler.h"
#include "foundation/Random.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::motifs {
namespace {

// Takes the progress calls and drops them, for runs that need no host.
struct NoBar : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

// N random sequences of length L over ACGU, each with one copy of a random
// W-mer at a random place, at most two of its letters changed.
struct Planted {
    std::vector<std::string> seqs;
    std::vector<std::int64_t> starts;
};

// The result depends on the seed alone for a given library, so a failing data set can be made
// again. The true starts are kept beside the sequences, as the changed sites cannot always be
// found by searching for the motif.
Planted PlantMotif(std::uint32_t seed, int N, int L, int W) {
    std::mt19937 rng(seed);
    const auto draw = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::string motif;
    for (int i = 0; i < W; ++i) motif += "ACGU"[draw(0, 3)];
    Planted p;
    for (int k = 0; k < N; ++k) {
        std::string s;
        for (int t = 0; t < L; ++t) s += "ACGU"[draw(0, 3)];
        std::string site = motif;
        // Moving 1 to 3 places on round the alphabet always gives another letter: from G, index 2,
        // three places reach 5 % 4 = 1, C. Both changes may hit the same place, so two draws can
        // leave one letter changed or none.
        for (int changes = draw(0, 2); changes > 0; --changes) {
            char& c = site[static_cast<std::size_t>(draw(0, W - 1))];
            c = "ACGU"[(std::string("ACGU").find(c) + static_cast<std::size_t>(draw(1, 3))) % 4];
        }
        // L - W is the last start where the whole site fits. The replacement is as long as what it
        // covers, so each sequence keeps length L.
        const int start = draw(0, L - W);
        s.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(W), site);
        p.seqs.push_back(s);
        p.starts.push_back(start);
    }
    return p;
}

// A fixed seed makes a run repeatable; the options not set here keep their defaults.
GibbsOptions Seeded(std::int32_t W, std::uint64_t seed) {
    GibbsOptions o;
    o.lMotifWidth = W;
    o.seed = seed;
    return o;
}

TEST(GibbsSampler, CodingSortsTheAlphabetUpperCasesAndCountsOtherCharactersAsTheFirstLetter) {
    const GibbsCoding aa = GibbsCodeSeqs({"wy-*J", "ARND"}, 2, kGibbsAACode);
    EXPECT_EQ(aa.sortedLetters, "ACDEFGHIKLMNPQRSTVWY");
    // W and Y are the last two of the twenty sorted letters, 18 and 19. The codes are kept as
    // characters, and the zeros are codes for A, not ends of the string.
    EXPECT_EQ(aa.coded[0], std::string({18, 19, 0, 0, 0}));
    EXPECT_EQ(aa.T[0], 4);  // three stand-ins and the A of the second sequence
    EXPECT_EQ(aa.T[aa.table['N']], 1);
    const GibbsCoding nuc = GibbsCodeSeqs({"ACGU"}, 1, kGibbsNucCode);
    // In a nucleotide motif T is read as U, code 3. With the amino-acid alphabet in the next check
    // T stays itself, code 16.
    EXPECT_EQ(GibbsCodeMotif(nuc, "taCg"), std::string({3, 0, 1, 2}));
    EXPECT_EQ(GibbsCodeMotif(aa, "T"), std::string({16}));
}

TEST(GibbsSampler, RandomStartsReachBothEndsAndShiftsStayWithinTheSequence) {
    Random random(5);
    std::map<std::int64_t, int> seen;
    // The second argument is the last allowed start, so 3 gives four values. Each is expected
    // 10000 times with a standard deviation of about 87, which makes 400 a wide margin.
    for (int i = 0; i < 40000; ++i) ++seen[GibbsRandomStart(random, 3)];
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [start, count] : seen) EXPECT_NEAR(count, 10000, 400) << "start " << start;
    EXPECT_EQ(GibbsRandomStart(random, 0), 0);

    struct Shift {
        std::int64_t x;
        int h;
        std::int64_t m, moved;
    };
    // A shifted start is kept from 0 up to and including m, and anything outside becomes 0 rather
    // than the nearest end: 3 + 1 within 0..3 gives 0, not 3. The last case checks that starts
    // beyond 32767 are not cut short.
    for (const Shift& s : {Shift{2, 1, 3, 3}, Shift{1, 2, 3, 3}, Shift{3, 1, 3, 0}, Shift{2, 3, 3, 0},
                           Shift{2, -1, 3, 1}, Shift{1, -2, 3, 0}, Shift{0, 1, 0, 0}, Shift{40000, 3, 40003, 40003}})
        EXPECT_EQ(GibbsShiftStart(s.x, s.h, s.m), s.moved) << s.x << " + " << s.h << " within 0.." << s.m;
}

TEST(GibbsSampler, AnUpdateTakesTheLeftmostOfEqualStartsAndASequenceOfWidthLengthStaysAtZero) {
    // CAG stands at 0 and at 3 in the first sequence, so both starts have equal scores whatever
    // the other sites are. The second has only start 0.
    const std::vector<std::string> seqs{"CAGCAG", "CAG", "CAGUUU"};
    const GibbsCoding coding = GibbsCodeSeqs(seqs, 3, kGibbsNucCode);
    const GibbsPrior prior = GibbsPseudocounts(coding, false, 0);
    GibbsSites sites;
    // The first site begins on the right-hand copy, so the update has to move it to reach 0;
    // staying at the old start on a tie would fail.
    sites.x = {3, 0, 2};
    GibbsCountSites(coding, 3, sites);
    GibbsUpdateSite(coding, prior, 3, 0, sites);
    EXPECT_EQ(sites.x[0], 0);
    GibbsUpdateSite(coding, prior, 3, 1, sites);
    EXPECT_EQ(sites.x[1], 0);
    GibbsUpdateSite(coding, prior, 3, 2, sites);
    EXPECT_EQ(sites.x[2], 0);
    // The counts follow the starts: every site reads CAG now.
    EXPECT_EQ(sites.c(0, coding.table['C']), 3);
    EXPECT_EQ(sites.c(2, coding.table['G']), 3);
    // g counts the letters outside the sites. The three U of the last sequence all lie there once
    // its site has moved to 0.
    EXPECT_EQ(sites.g[coding.table['U']], 3);
}

TEST(GibbsSampler, TheInitialMotifTakesItsBestPlacementOrNoneWhereItSticksOut) {
    const std::vector<std::string> seqs{"UUUUACGUUU", "ACGAAAAAAA", "CCCCCCCCCC", "CUUGGGGGGG", "ACGUACGUUU"};
    const GibbsCoding coding = GibbsCodeSeqs(seqs, 5, kGibbsNucCode);
    // ACUU (typed with T): three letters at 4 in the first, two at 0 in the
    // second; one C anywhere in the third, the highest offset 8 sticking out
    // past the last start 6; CUU of the fourth at offset -1; two placements
    // of three letters in the last: the higher offset.
    EXPECT_EQ(GibbsMotifStarts(coding, "ACTU", 4), (std::vector<std::int64_t>{4, 0, -1, -1, 4}));
    // Where no letter of the motif matches anywhere the start is 0, not the -1 of a best placement
    // that sticks out.
    EXPECT_EQ(GibbsMotifStarts(GibbsCodeSeqs({"GGGG", "AAAAAA"}, 2, kGibbsNucCode), "UUUU", 4),
              (std::vector<std::int64_t>{0, 0}));
}

TEST(GibbsSampler, TheFiltersKeepTheOrderOfWhatTheyKeep) {
    std::vector<std::string> seqs{"ACGU", "ACGN", "AC-U", "acgu", "GGCCAAUU", "ACGT", "UUUU"};
    std::vector<std::string> names{"a", "b", "c", "d", "e", "f", "g"};
    // For nucleotides only upper-case A, C, G and U pass: N, a gap, lower case and T each drop a
    // sequence. The names must be dropped with them, or the report would label the wrong
    // sequences.
    KeepResolvedForGibbs(seqs, names, false);
    EXPECT_EQ(seqs, (std::vector<std::string>{"ACGU", "GGCCAAUU", "UUUU"}));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "e", "g"}));
    KeepLongForGibbs(seqs, names, 5);
    EXPECT_EQ(seqs, (std::vector<std::string>{"GGCCAAUU"}));
    EXPECT_EQ(names, (std::vector<std::string>{"e"}));

    std::vector<std::string> aa{"MK-*V", "MKB", "XMK", "MKZ", "MKVU?", "mkb"}, aaNames{"1", "2", "3", "4", "5", "6"};
    // For amino acids only upper-case B, X and Z drop a sequence. Gaps, stops, other signs and a
    // lower-case b are kept.
    KeepResolvedForGibbs(aa, aaNames, true);
    EXPECT_EQ(aa, (std::vector<std::string>{"MK-*V", "MKVU?", "mkb"}));
    EXPECT_EQ(aaNames, (std::vector<std::string>{"1", "5", "6"}));
}

TEST(GibbsSampler, CutoffsOfEveryCode) {
    struct Case {
        std::int32_t code;
        double mean, sd, cutoff;
    };
    // The limits use sd / sqrt(N), here with N = 4: code 4 gives 8 - 2.58 * 2 / 2 = 5.42 and code
    // 5 gives 6.04. A limit below 0 is raised to 0, as with mean 1 and sd 4, where it would be
    // -4.16. Codes outside 0 to 5 give 0.
    for (const Case& c : {Case{0, 5, 1, 10}, Case{1, 5, 1, 15}, Case{2, 5, 1, 20}, Case{3, 5.5, 1, 5.5},
                          Case{4, 8, 2, 8 - 2.58 * 2 / 2}, Case{5, 8, 2, 8 - 1.96 * 2 / 2}, Case{4, 1, 4, 0},
                          Case{5, -3, 0, 0}, Case{-1, 8, 1, 0}, Case{6, 8, 1, 0}})
        EXPECT_DOUBLE_EQ(GibbsCutoff(c.code, c.mean, c.sd, 4), c.cutoff) << "code " << c.code;
}

TEST(GibbsSampler, RefusedInput) {
    // The second sequence has six letters, so width 7 fits the first and is refused for the
    // second, which the message counts from 1.
    const std::vector<std::string> two{"ACGUACGU", "ACGUAC"};
    struct Case {
        std::vector<std::string> seqs;
        GibbsOptions options;
        std::string problem;
    };
    // Each set of options begins valid and then breaks one rule, so each message has a single
    // cause.
    GibbsOptions w1 = Seeded(1, 1), w7 = Seeded(7, 1), noInit = Seeded(3, 1), alpha = Seeded(3, 1),
                 motifLength = Seeded(3, 1), motifLetter = Seeded(3, 1), aa = Seeded(3, 1);
    noInit.lMaxGlobalIter = 0;
    alpha.bUseAlpha = true;
    alpha.PseudoCountAlpha = 0;
    motifLength.sInitialMotif = "ACGU";
    motifLetter.sInitialMotif = "ANG";
    aa.sCode = "ACDEFGHIKLMNPQRSTVWYB";
    const std::vector<Case> cases{
        {{"ACGUACGU"}, Seeded(3, 1), "The Gibbs sampler needs at least two sequences."},
        {two, w1, "Motif length needs to be at least 2."},
        {two, w7, "The sequence 2 is shorter than the motif width 7."},
        {two, noInit, "The maximum number of random initiations needs to be at least 1."},
        {two, alpha, "Alpha needs to be greater than 0."},
        {two, motifLength, "The initial motif length is not the same as the specified motif width"},
        {two, motifLetter, "The initial motif may hold only the letters ACGU."},
        {two, aa, "The alphabet must be ACGU or ARNDCQEGHILKMFPSTWYV."},
    };
    NoBar bar;
    for (const Case& c : cases) {
        const auto n = static_cast<std::int32_t>(c.seqs.size());
        // The check that returns the text and the run that raises it must agree, so a caller may
        // ask first and show the same words.
        EXPECT_EQ(GibbsRunProblem(c.seqs, n, c.options), c.problem);
        const CaughtError e = test::Raised([&] { RunGibbsSampler(c.seqs, n, c.options, bar); });
        EXPECT_EQ(e.number, errnum::InvalidCall);
        EXPECT_EQ(e.description, c.problem);
    }
    GibbsOptions fine = Seeded(3, 1);
    // Lower case and T are accepted in the initial motif; an empty text means no problem.
    fine.sInitialMotif = "tcg";
    EXPECT_EQ(GibbsRunProblem(two, 2, fine), "");
}

TEST(GibbsSampler, IdenticalSequencesAlignAndTheRunConvergesNoSoonerThanTheSecondInitiation) {
    const std::vector<std::string> seqs(4, "GGAUCCAUGGCAUU");
    NoBar bar;
    const GibbsResult r = RunGibbsSampler(seqs, 4, Seeded(5, 3), bar);
    EXPECT_TRUE(r.converged);
    // One initiation has nothing to be compared with, so convergence needs at least two.
    EXPECT_GE(r.initiationsRun, 2);
    // Only agreement is checked, not the place. Equal sites have equal scores, which is why the
    // standard deviation below is 0.
    for (const auto x : r.best.x) EXPECT_EQ(x, r.best.x[0]);
    EXPECT_DOUBLE_EQ(r.sd, 0);
}

TEST(GibbsSampler, OneInitiationFromAnInitialMotifEvenOnMillionLetterSequences) {
    std::mt19937 rng(3);
    std::vector<std::string> seqs(2);
    for (auto& s : seqs)
        for (int t = 0; t < 1000000; ++t) s += "ACGU"[rng() % 4];
    // Same length in and out, so the planted starts are exactly 500000 and 712345.
    seqs[0].replace(500000, 12, "GAUUACAGAUUA");
    seqs[1].replace(712345, 12, "GAUUACAGAUUA");
    GibbsOptions o = Seeded(12, 9);
    // Typed with T, while the sequences hold U.
    o.sInitialMotif = "GATTACAGATTA";
    o.lMaxLocalIter = 2;
    NoBar bar;
    const GibbsResult r = RunGibbsSampler(seqs, 2, o, bar);
    // An initial motif fixes the starting point, so only one initiation is made and the run is not
    // reported as converged, even though both sites are found.
    EXPECT_FALSE(r.converged);
    EXPECT_EQ(r.initiationsRun, 1);
    EXPECT_EQ(r.best.x, (std::vector<std::int64_t>{500000, 712345}));
    EXPECT_EQ(r.site[1], "GAUUACAGAUUA");
}

TEST(GibbsSampler, TheSamplerListsFollowTheCutoffAndAreLeftOutWhenOff) {
    const Planted p = PlantMotif(11, 8, 60, 8);
    NoBar bar;
    GibbsOptions o = Seeded(8, 4);
    // Both runs use the same seed and data and differ only in the motif sampler's options.
    const GibbsResult off = RunGibbsSampler(p.seqs, 8, o, bar);
    EXPECT_TRUE(off.lists.empty());
    o.bMotifSampler = true;
    // Code 3 is the mean score of the chosen sites, so each listed score must be strictly above
    // the mean in the result.
    o.bCutOff0Mean1Lm992Lm953 = 3;
    const GibbsResult mean = RunGibbsSampler(p.seqs, 8, o, bar);
    ASSERT_EQ(mean.lists.size(), 8u);
    std::int64_t most = 0;
    for (const MotifSiteList& list : mean.lists) {
        // maxSites is the longest list, which the report uses for the number of columns.
        most = std::max(most, list.lNumSite);
        for (const double score : list.dblScore) EXPECT_GT(score, mean.mean);
    }
    EXPECT_EQ(mean.maxSites, most);
    EXPECT_GT(most, 0);
}

TEST(GibbsSampler, StopEndsTheRunWithTheCancelError) {
    const Planted p = PlantMotif(2, 10, 200, 10);
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.requestCancelAfter(0);
    // The request to stop reaches the sampler through the host's progress object, so this run
    // takes that one and not NoBar.
    EXPECT_TRUE_ERROR(RunGibbsSampler(p.seqs, 10, Seeded(10, 1), ui.progress()), errnum::DialogCancelled);
}

TEST(GibbsSampler, PlantedMotifsAreFound) {
    NoBar bar;
    int found = 0;
    for (std::uint32_t d = 0; d < 50; ++d) {
        const Planted p = PlantMotif(1000 + d, 20, 300, 12);
        const GibbsResult r = RunGibbsSampler(p.seqs, 20, Seeded(12, d), bar);
        // Counts a data set only if all 20 starts are exactly the planted ones. A random search
        // over sites with changed letters can end elsewhere, so 45 of 50 is asked for and not all.
        found += r.best.x == p.starts;
    }
    EXPECT_GE(found, 45);
}

}  // namespace
}  // namespace korvi::motifs
