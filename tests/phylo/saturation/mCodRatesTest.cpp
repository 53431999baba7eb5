/*
 * Takes the relative-rate tests through their stages, from three aligned sequences to the finished
 * report, using small inputs whose answers can be worked out by hand. Set-up goes through one
 * helper that fills a state in the required order: codon tables, then site patterns and pair
 * counts, then one-step changes. Starting rates are a separate step, so tests of the models can
 * put in rates of their own. The line search is tried on plain functions with a known optimum
 * before whole fits are run on simulated sequences. The report is compared as text, down to column
 * widths, and the last tests cover refused data and a cancelled run.
 */
#include "phylo/saturation/mCodRates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "phylo/saturation/RateTestData.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::phylo {
namespace {

// A site pattern in readable form, so that expected lists can be written as letters and a failure
// prints something a person can read.
struct Pattern {
    std::string states;  // one letter (or codon) per sequence, blank-separated
    int count;
};

// Turns state numbers back into letters and keeps the order of the state's own list, so a
// comparison also pins the order in which patterns were found.
std::vector<Pattern> Listed(const RateTestState& s, bool codons) {
    std::vector<Pattern> out;
    for (const SitePattern& p : codons ? s.CodonPattern : s.NucPattern) {
        std::string text;
        for (const auto state : p.iState) {
            if (!text.empty()) text += ' ';
            // The length 3 is given explicitly, so no terminating null is needed after the codon's
            // letters.
            text += codons ? std::string(s.SenseCodon[state].data(), 3) : std::string(1, "ACGU"[state]);
        }
        out.push_back({text, p.lCount});
    }
    return out;
}

// Found by argument-dependent lookup when EXPECT_EQ compares vectors of Pattern, so it has to stay
// in the namespace of the type. The same holds for PrintTo, which GoogleTest calls for its failure
// messages.
bool operator==(const Pattern& a, const Pattern& b) { return a.states == b.states && a.count == b.count; }
void PrintTo(const Pattern& p, std::ostream* os) { *os << p.states << " x" << p.count; }

// Leaves the branch rates alone: a test that needs them calls InitBranchRates with the counts
// returned here, or sets Alpha and Beta itself.
RateTestState Prepared(const std::string& a, const std::string& b, const std::string& c, PairCounts& counts) {
    RateTestState s;
    InitCodonTables(s);
    GetSitePatterns(s, a, b, c, counts);
    BuildOneStepTables(s);
    return s;
}

TEST(RateTestSetUp, SenseCodonsOfTheStandardCode) {
    RateTestState s;
    InitCodonTables(s);
    ASSERT_EQ(s.iNumSenseCodon, 61);
    EXPECT_EQ(std::string(s.SenseCodon[0].data(), 3), "UUU");
    EXPECT_EQ(std::string(s.SenseCodon[60].data(), 3), "GGG");
    // Of the 64 triplets the three stops drop out, which leaves the 61 asserted above. Codon
    // states are indexes into this shortened list, not into the 64.
    for (const auto& c : s.SenseCodon) {
        const std::string text(c.data(), 3);
        EXPECT_TRUE(text != "UAA" && text != "UAG" && text != "UGA") << text;
    }
}

TEST(RateTestSetUp, PatternsAndPairCountsOfAWorkedExample) {
    PairCounts counts;
    const RateTestState s = Prepared("AUGAAA", "AUGAAA", "AUGAAG", counts);
    // Sites 1, 4 and 5 share the first pattern, and the last site, A against A against G, has its
    // own. That one transition separates the third sequence from both others, hence two of the
    // three pair counts are 1.
    EXPECT_EQ(Listed(s, false), (std::vector<Pattern>{{"A A A", 3}, {"U U U", 1}, {"G G G", 1}, {"A A G", 1}}));
    EXPECT_EQ(Listed(s, true), (std::vector<Pattern>{{"AUG AUG AUG", 1}, {"AAA AAA AAG", 1}}));
    EXPECT_EQ(counts.ts, (std::array<double, 3>{0, 1, 1}));
    EXPECT_EQ(counts.tv, (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(s.lNumSite, 6);
    // The frequency is pooled over the three sequences: 4 + 4 + 3 A's among 18 bases.
    EXPECT_DOUBLE_EQ(s.BaseFreq[0], 11.0 / 18);
}

// A gap, N, an ambiguity code or T leaves its site out of everything; a codon
// keeps its alignment position, so a missing site does not shift the frame.
TEST(RateTestSetUp, MissingSitesAndCodonsWithThem) {
    struct Case {
        const char* outgroup;
        std::vector<Pattern> codons;
        long sites;
    };
    // Only the outgroup varies, and one bad letter costs one of nine sites and the codon around
    // it. In the second row the gap is at site 5, yet UCC is still read from sites 7 to 9; closing
    // the gap first would have read AAU there.
    const std::vector<Case> cases = {
        {"AUGAAA-CC", {{"AUG AUG AUG", 1}, {"AAA AAA AAA", 1}}, 8},
        {"AUGA-AUCC", {{"AUG AUG AUG", 1}, {"UCC UCC UCC", 1}}, 8},
        {"AUGAAAUCR", {{"AUG AUG AUG", 1}, {"AAA AAA AAA", 1}}, 8},
        {"AUGAAAUCT", {{"AUG AUG AUG", 1}, {"AAA AAA AAA", 1}}, 8},
        {"AUGAAANCC", {{"AUG AUG AUG", 1}, {"AAA AAA AAA", 1}}, 8},
    };
    for (const Case& c : cases) {
        PairCounts counts;
        const RateTestState s = Prepared("AUGAAAUCC", "AUGAAAUCC", c.outgroup, counts);
        EXPECT_EQ(Listed(s, true), c.codons) << c.outgroup;
        EXPECT_EQ(s.lNumSite, c.sites) << c.outgroup;
        // The nucleotide patterns have to account for exactly the sites counted in lNumSite.
        int nucSites = 0;
        for (const auto& p : s.NucPattern) nucSites += p.lCount;
        EXPECT_EQ(nucSites, c.sites) << c.outgroup;
    }
}

// One stop among the three sequences is enough to drop the codon: the outgroup's CAA is a sense
// codon. Its bases are still good nucleotide data, so the site count remains 6.
TEST(RateTestSetUp, AStopCodonKeepsItsSitesButMakesNoCodonPattern) {
    PairCounts counts;
    const RateTestState s = Prepared("UAAAAA", "UAGAAA", "CAAAAA", counts);
    EXPECT_EQ(Listed(s, true), (std::vector<Pattern>{{"AAA AAA AAA", 1}}));
    EXPECT_EQ(s.lNumSite, 6);
}

TEST(RateTestSetUp, OneStepNeighboursLeaveStopsOut) {
    PairCounts counts;
    const RateTestState s = Prepared("AAA", "AAA", "AAA", counts);
    const auto index = [&](const std::string& codon) {
        for (int i = 0; i < s.iNumSenseCodon; ++i)
            if (std::string(s.SenseCodon[i].data(), 3) == codon) return i;
        return -1;
    };
    // Three positions with three other bases each give nine one-base changes, and none of those
    // from CCC is a stop.
    EXPECT_EQ(s.lNumNeighbour[index("CCC")], 9);
    EXPECT_EQ(s.lNumNeighbour[index("AAA")], 8);  // UAA is a stop
    EXPECT_EQ(s.lNumNeighbour[index("UAU")], 7);  // UAA and UAG are stops
    EXPECT_EQ(s.lNumNeighbour[index("UGG")], 7);  // UGA and UAG are stops
    // Slot 0 holds the codon itself and is not part of the count: CCC's nine are its real
    // neighbours.
    for (int i = 0; i < s.iNumSenseCodon; ++i) EXPECT_EQ(s.lNeighbour[i][0], i);
}

TEST(RateTestSetUp, StartingRatesBelowZeroAndSaturatedPairs) {
    RateTestState s;
    s.lNumSite = 100;
    PairCounts counts;
    // In the order first-second, first-outgroup, second-outgroup. Taking raw counts for distances,
    // the second ingroup's branch would be (2 + 1 - 30) / 2 = -13.5, and the first's (2 + 30 - 1)
    // / 2 = 15.5 per 100 sites. The negative one is replaced by the small positive 1e-7.
    counts.ts = {2, 30, 1};  // Ingroup2's alpha comes out below 0
    counts.tv = {0, 0, 0};
    InitBranchRates(s, counts);
    EXPECT_EQ(s.Alpha[1], 1e-7);
    EXPECT_GT(s.Alpha[0], 0.1);
    EXPECT_EQ(s.Beta, (std::array<double, 3>{0, 0, 0}));  // exactly 0 stays 0

    // With P = 0.6 and Q = 0.3 the expression is 1 - 1.2 - 0.3 = -0.5, which has no real
    // logarithm. The starting rates must still be finite and positive, or the searches would begin
    // from NaN.
    counts.ts = {60, 60, 60};  // 1 - 2P - Q below 0
    counts.tv = {30, 30, 30};
    InitBranchRates(s, counts);
    for (int l = 0; l < 3; ++l) EXPECT_TRUE(std::isfinite(s.Alpha[l]) && s.Alpha[l] > 0);
}

// With equal rates and equal frequencies the model shrinks to a single rate with a simple closed
// form: for 0.3 the diagonal is 0.8056 and each of the other three cells 0.0648, together 1.
TEST(RateTestModels, HkyProbabilitiesWithEqualFrequencies) {
    RateTestState s;
    s.BaseFreq = {0.25, 0.25, 0.25, 0.25};
    s.BaseClassFreq = {0.5, 0.5, 0.5, 0.5};
    s.BaseClassRatio = {1, 1, 1, 1};
    s.Alpha = {0.3, 0.3, 0.3};
    s.Beta = {0.3, 0.3, 0.3};
    HKYProbMatrix(s);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(s.NucProbP[0](j, k), j == k ? 0.25 + 0.75 * std::exp(-0.3) : 0.25 * (1 - std::exp(-0.3)),
                        1e-15);
    s.BaseFreq = {0.1, 0.2, 0.3, 0.4};
    // The class frequency of a base is that of its purine or pyrimidine group: 0.1 + 0.3 for A and
    // G, 0.2 + 0.4 for C and U. This test sets the frequencies by hand, so the derived fields must
    // be updated with them; the ratio is 1.5 for A and G and 0.667 for C and U.
    s.BaseClassFreq = {0.4, 0.6, 0.4, 0.6};
    for (int b = 0; b < 4; ++b) s.BaseClassRatio[b] = (1 - s.BaseClassFreq[b]) / s.BaseClassFreq[b];
    s.Alpha = {0.7, 0.05, 2.0};
    HKYProbMatrix(s);
    for (int l = 0; l < 3; ++l)
        for (int j = 0; j < 4; ++j) {
            // No simple formula is at hand for unequal frequencies, but the probabilities of
            // leaving or keeping a base must still total 1, with alpha above beta as well as below
            // it.
            double row = 0;
            for (int k = 0; k < 4; ++k) row += s.NucProbP[l](j, k);
            EXPECT_NEAR(row, 1, 1e-14);
        }
}

TEST(RateTestModels, CodonRateMatrixUsesTheTargetBaseAndTheAminoAcid) {
    PairCounts counts;
    RateTestState s = Prepared("AAAGGGCCC", "AAAGGGCCU", "AAAGGGCCA", counts);
    s.Alpha = {0.4, 0, 0};
    s.Beta = {0.1, 0, 0};
    const numeric::Matrix q = CodonRateMatrix(s, 0);
    const auto index = [&](const std::string& codon) {
        for (int i = 0; i < s.iNumSenseCodon; ++i)
            if (std::string(s.SenseCodon[i].data(), 3) == codon) return i;
        return -1;
    };
    // A synonymous change takes alpha and any other single change beta, times the frequency of the
    // base it arrives at. These sequences hold 9 G's and 7 C's among 27 bases, so the two rates
    // are 0.4 * 9 / 27 = 0.133 and 0.1 * 7 / 27 = 0.026.
    EXPECT_DOUBLE_EQ(q(index("AAA"), index("AAG")), 0.4 * s.BaseFreq[2]);  // Lys to Lys
    EXPECT_DOUBLE_EQ(q(index("AAA"), index("AAC")), 0.1 * s.BaseFreq[1]);  // Lys to Asn
    EXPECT_EQ(q(index("AAA"), index("ACC")), 0);                            // two steps
    // The diagonal balances the rest of its row. Without that, the rows of the exponential would
    // not total 1.
    for (int i = 0; i < s.iNumSenseCodon; ++i) {
        double row = 0;
        for (int j = 0; j < s.iNumSenseCodon; ++j) row += q(i, j);
        EXPECT_NEAR(row, 0, 1e-15);
    }
    CodonProbMatrix(s, 1);  // all rates 0: the identity
    for (int i = 0; i < s.iNumSenseCodon; ++i)
        for (int j = 0; j < s.iNumSenseCodon; ++j) EXPECT_NEAR(s.CodonProbP[1](i, j), i == j ? 1 : 0, 1e-14);
}

TEST(RateTestSearch, WalkPointsFromSmallAndLargerRates) {
    std::vector<double> asked;
    // The comma operator records the point first and then returns the value, which peaks at 0.72.
    // The test itself makes the first call, for the starting value, so the walker's own points
    // begin at asked[1].
    const auto rising = [&](double x) { return asked.push_back(x), -std::pow(x - 0.72, 2); };
    RateBracket k = WalkToBracket(0.05, rising(0.05), rising);
    EXPECT_NEAR(asked[1], 0.01, 1e-15);
    EXPECT_NEAR(asked[2], 0.15, 1e-15);
    asked.clear();
    k = WalkToBracket(0.3, rising(0.3), rising);
    EXPECT_NEAR(asked[1], 0.2, 1e-15);
    EXPECT_NEAR(asked[2], 0.4, 1e-15);
    EXPECT_NEAR(asked[3], 0.5, 1e-15);
    EXPECT_NEAR(asked[4], 0.6, 1e-15);
    // The walk goes on in steps of 0.1 until the value falls: -0.0144 at 0.6, -0.0004 at 0.7,
    // -0.0064 at 0.8. The last three points enclose the top, with the best in the middle.
    EXPECT_NEAR(k.xb, 0.7, 1e-12);
    EXPECT_NEAR(k.xa, 0.6, 1e-12);
    EXPECT_NEAR(k.xc, 0.8, 1e-12);
}

TEST(RateTestSearch, ZeroRateStaysAndUnboundedRiseStops) {
    const auto flat = [](double) { return -5.0; };
    RateBracket k = WalkToBracket(0, -5, flat);
    EXPECT_EQ(k.xa, 0);
    EXPECT_EQ(k.xb, 0);
    EXPECT_EQ(k.xc, 0);
    double xmin = -1;
    // A bracket of zero width must give its one point back, so a rate of exactly 0 survives the
    // whole search.
    BrentMinimize(k.xa, k.xb, k.xc, xmin, [](double) { return 5.0; }, 0, 200);
    EXPECT_EQ(xmin, 0);

    int calls = 0;
    // No top exists here, so the walk has to end by a bound of its own; otherwise a rate the data
    // can't limit would hang the fit.
    k = WalkToBracket(0.5, 0.5, [&](double x) { return ++calls, x; });  // rises for ever
    EXPECT_LT(calls, 2000);
    EXPECT_GT(k.xc, 50);
}

TEST(RateTestSearch, BrentFindsTheMinimumAndHonoursItsLimit) {
    double xmin = 0;
    // This search goes downhill while the walk above looks for a top, so a likelihood has to be
    // negated between the two.
    const double f = BrentMinimize(0.1, 0.2, 1.0, xmin, [](double x) { return std::pow(x - 0.37, 2) + 2; }, 0, 200);
    EXPECT_NEAR(xmin, 0.37, 1e-8);
    EXPECT_NEAR(f, 2, 1e-15);
    // With a limit of 0 the middle point of the bracket and its value come back unchanged.
    const double atStart = BrentMinimize(0.1, 0.2, 1.0, xmin, [](double x) { return x; }, 0, 0);
    EXPECT_EQ(xmin, 0.2);
    EXPECT_EQ(atStart, 0.2);
}

// Keeps what the fits send to the progress display, so that a test can check it afterwards.
struct RecordingBar : ProgressSink {
    void setRange(double lo, double hi) override { ranges.push_back({lo, hi}); }
    void setValue(double v) override { values.push_back(v); }
    std::vector<std::pair<double, double>> ranges;
    std::vector<double> values;
};

TEST(RateTestFits, TiedRatesAgreeAndFitsAreNested) {
    const auto seq = testing::SimulatedTriple(7, 200, {20, 45, 70});
    PairCounts counts;
    RateTestState s = Prepared(seq[0], seq[1], seq[2], counts);
    InitBranchRates(s, counts);
    RecordingBar bar;
    NucLnL(s);
    std::array<double, 4> lnL{};
    const std::array<RateFit, 4> order{RateFit::Full, RateFit::ConstrainBoth, RateFit::ConstrainAlpha,
                                       RateFit::ConstrainBeta};
    for (int k = 0; k < 4; ++k) {
        FitRates(s, RateModel::Nucleotide, order[k], 10, bar);
        lnL[k] = s.dblLnL;
        // Recomputes the likelihood from the rates left in the state. A search that reported its
        // best value but kept the rates of a later trial would fail here.
        EXPECT_NEAR(NucLnL(s), lnL[k], 1e-9);  // the rates kept are the rates of the reported lnL
    }
    // The last of the four fits ties the betas, so the two ingroups must hold the very same
    // number, not just close ones.
    EXPECT_EQ(s.Beta[0], s.Beta[1]);
    EXPECT_GE(lnL[0] + 1e-4, lnL[2]);
    EXPECT_GE(lnL[0] + 1e-4, lnL[3]);
    EXPECT_GE(lnL[2] + 1e-4, lnL[1]);
    EXPECT_GE(lnL[3] + 1e-4, lnL[1]);
    EXPECT_TRUE(bar.ranges.empty());  // the nucleotide fits draw nothing

    // The codon matrices have to be made for the current rates before the first codon likelihood
    // and fit.
    for (int l = 0; l < 3; ++l) CodonProbMatrix(s, l);
    CodonLnL(s);
    FitRates(s, RateModel::Codon, RateFit::ConstrainAlpha, 5, bar);
    EXPECT_EQ(s.Alpha[0], s.Alpha[1]);
    ASSERT_EQ(bar.ranges.size(), 1u);
    // The upper end is the 5 passed to FitRates. When the fit is over, the bar stands at its lower
    // end again.
    EXPECT_EQ(bar.ranges[0], (std::pair<double, double>{1, 5}));
    ASSERT_FALSE(bar.values.empty());
    EXPECT_EQ(bar.values.back(), 1);
}

// Splits at CR LF and drops the breaks, so "a", CR LF, CR LF gives "a" and an empty line. Text
// after the last break would be lost, which is why the check below wants the final break to end
// the string.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == line) return k;
    // The failure is recorded and 0 returned, so the caller's remaining checks run against the top
    // of the report and will probably fail too. Read the first message.
    ADD_FAILURE() << "no line \"" << line << "\"";
    return 0;
}

TEST(RateTestReport, NucleotideReportLayout) {
    const auto seq = testing::SimulatedTriple(11, 60, {5, 12, 25});
    std::string a = seq[0], b = seq[1], c = seq[2];
    // Forces the first site to A, G, G, so that the first row of the pattern table is known
    // whatever the simulation gives.
    a[0] = 'A', b[0] = 'G', c[0] = 'G';
    RecordingBar bar;
    const auto lines = Lines(RelativeRateTestML("first", a, "second", b, "out", c, bar, false));
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Relative-rate tests based on the maximum likelihood method with the");
    EXPECT_EQ(lines[2], "nucleotide-based HKY85 model.");
    EXPECT_EQ(lines[6], "Ingroup1: first");
    EXPECT_EQ(lines[8], "Outgroup: out");
    EXPECT_EQ(lines[11], "Nucleotide site patterns");
    EXPECT_EQ(lines[17], "     A     G     G         1");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Codon site patterns"), 0);
    const std::size_t table = IndexOf(lines, "                                     Nucleotide analysis");
    EXPECT_EQ(lines[table + 1], std::string(93, '='));
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(lines[table + 6 + k].size(), 90u) << lines[table + 6 + k];
    EXPECT_EQ(lines[table + 6].substr(0, 16), "Full model      ");
    EXPECT_EQ(lines[table + 9].substr(0, 16), "Constrain Betas ");
    const std::size_t tests = IndexOf(lines, "                   DF  Chi-square         P");
    EXPECT_EQ(lines[tests + 2].substr(0, 21), "Constrain alpha     1");
    // The label and DF take 21 characters, the statistic 12 and P 10. P therefore starts at column
    // 33, with three blanks before "0." and five decimals.
    EXPECT_EQ(lines[tests + 2].size(), 21u + 12 + 10);
    EXPECT_EQ(lines[tests + 2].substr(33, 5), "   0.");
    const std::size_t paired = IndexOf(lines, "'Constrain alpha' versus 'constrain both'");
    EXPECT_EQ(lines[paired + 2], "DF                   1");
    EXPECT_EQ(lines[paired + 4].substr(0, 17), "P              0.");
    EXPECT_EQ(lines.back(), "");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "                                       Codon analysis"), 0);
}

TEST(RateTestReport, ALongLogLikelihoodStaysApartFromTheLastRate) {
    RateTestState s;
    s.Alpha = {0.1, 0.2, 0.3};
    s.Beta = {0.07726, 0.07726, 0.07726};
    for (const auto& [lnL, row] : std::vector<std::pair<double, std::string>>{
             {-2066.6357, "   0.07726  -2066.6357"}, {-201066.6357, "   0.07726 -201066.6357"}}) {
        s.dblLnL = lnL;
        const std::string text = ModelRowText(s);
        // The 2 steps back over the CR LF that ends the row.
        EXPECT_EQ(text.substr(text.size() - 2 - row.size(), row.size()), row);
    }
}

TEST(RateTestReport, IdenticalSequencesAndDataWithoutA) {
    RecordingBar bar;
    // Without any difference the tied models fit as well as the full one, so the statistic is 0
    // and P is 1.
    const std::string same = "CCGUUGCCUUCGGCUUUC";
    const std::string report = RelativeRateTestML("a", same, "b", same, "c", same, bar, true);
    EXPECT_NE(report.find("Constrain both      2       0.000   1.00000"), std::string::npos) << report;
    EXPECT_NE(report.find("Codon analysis"), std::string::npos);

    // These sequences differ but hold no A, so that base has frequency 0. A division by it would
    // show as "nan" in the report.
    const std::string noA1 = "CCGUUGCCUUCGGCUUUCGGC", noA2 = "CCGUUGCCCUCGGCUUUCGGU", noA3 = "CUGUUGCCUUCCGCUGUCGGU";
    const std::string noA = RelativeRateTestML("a", noA1, "b", noA2, "c", noA3, bar, true);
    EXPECT_EQ(noA.find("nan"), std::string::npos) << noA;
}

TEST(RateTestReport, NestedModelAboveItsLargerOneCountsAsNoDifference) {
    bool notConverged = false;
    const RatioTest ordinary = LikelihoodRatio(-100, -102, 2, notConverged);
    // Twice the difference, 2 * (-100 + 102) = 4. With two degrees of freedom the upper tail is
    // exp(-x / 2), here exp(-2) = 0.135.
    EXPECT_DOUBLE_EQ(ordinary.x, 4);
    EXPECT_NEAR(ordinary.p, std::exp(-2.0), 1e-12);
    EXPECT_FALSE(notConverged);
    // The smaller model came out higher, which only an unfinished search can cause: the statistic
    // would be -0.0002. It is set to 0 with P = 1, and the flag tells the caller.
    const RatioTest above = LikelihoodRatio(-100, -99.9999, 1, notConverged);
    EXPECT_EQ(above.x, 0);
    EXPECT_EQ(above.p, 1);
    EXPECT_TRUE(notConverged);
}

TEST(RateTestReport, RefusedData) {
    RecordingBar bar;
    // In turn: no site is complete in all three sequences; five bases don't divide into codons
    // although the codon analysis is asked for; stop codons alone leave no codon pattern; the
    // sequences differ in length.
    EXPECT_REFUSAL(RelativeRateTestML("a", "--NN", "b", "ACGU", "c", "ACGU", bar, false));
    EXPECT_REFUSAL(RelativeRateTestML("a", "AAAAC", "b", "AAAAC", "c", "AAAAC", bar, true));
    EXPECT_REFUSAL(RelativeRateTestML("a", "UAAUGA", "b", "UAAUGA", "c", "UAAUGA", bar, true));
    EXPECT_REFUSAL(RelativeRateTestML("a", "AAAAC", "b", "AAAA", "c", "AAAAC", bar, false));
}

// The cancellation leaves RelativeRateTestML before it returns, so the assignment never happens
// and the old text stays. The caller learns of it from the false result.
TEST(RateTestReport, StopEndsTheRunWithoutAReport) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.requestCancelAfter(0);
    const auto seq = testing::SimulatedTriple(5, 60, {5, 12, 25});
    std::string report = "before";
    const bool finished = RunUnlessCancelled(
        [&] { report = RelativeRateTestML("a", seq[0], "b", seq[1], "c", seq[2], host().progress(), true); });
    EXPECT_FALSE(finished);
    EXPECT_EQ(report, "before");
}

}  // namespace
}  // namespace korvi::phylo
