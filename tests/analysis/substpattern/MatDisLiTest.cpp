// The Li (1993) tables of the genetic codes, the pair estimates and their
// undefined cases, the drivers and fixers, the codon distances of the tree
// runs and the layout of the two reports.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "analysis/substpattern/MatDisLi.h"
#include "foundation/StrUtil.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::analysis::substpattern {
namespace {

// The tables' codon index of a codon text (U 0, C 1, A 2, G 3).
int Li(const char* codon) {
    // Any letter other than U, C and A counts as G, so codon texts must be written with U; a T
    // would silently name another codon.
    const auto base = [](char c) { return c == 'U' ? 0 : c == 'C' ? 1 : c == 'A' ? 2 : 3; };
    return 16 * base(codon[0]) + 4 * base(codon[1]) + base(codon[2]);
}

// Each call fills a new, zeroed set of tables, so a test may add to its own without touching
// another's.
std::unique_ptr<Li93Tables> Tables(int code) {
    auto t = std::make_unique<Li93Tables>();
    InitLi93CodonTables(code, t->FoldClass, t->PairSubst);
    return t;
}

// The first index of FoldClass is the position in the codon; the values are 1 for a nondegenerate
// site, 2 for a twofold and 3 for a fourfold one.
std::array<int, 3> Classes(const Li93Tables& t, const char* codon) {
    return {t.FoldClass[0][Li(codon)], t.FoldClass[1][Li(codon)], t.FoldClass[2][Li(codon)]};
}

// Transitions (ts) and transversions (tv) the pair adds to each class.
struct PairCounts {
    std::array<double, 3> ts{}, tv{};
};
PairCounts Pair(const Li93Tables& t, const char* x, const char* y) {
    // PairSubst keeps two counts in one square: transversions where the smaller codon index comes
    // first, transitions where the larger does. CGA is 30 and AGA 46, so their transversions stand
    // at [30][46] and their transitions at [46][30]. Sorting the indexes makes the order of x and
    // y irrelevant.
    const int a = std::min(Li(x), Li(y)), b = std::max(Li(x), Li(y));
    PairCounts p;
    for (int c = 0; c < 3; ++c) {
        p.tv[c] = t.PairSubst[c][a][b];
        p.ts[c] = t.PairSubst[c][b][a];
    }
    return p;
}

TEST(Li93Tables, DegeneracyClassesOfTheCodes) {
    struct Case {
        int code;
        const char* codon;
        std::array<int, 3> classes;
    };
    const Case cases[] = {
        {1, "UUA", {2, 1, 2}}, {1, "CUA", {2, 1, 3}}, {1, "AUU", {1, 1, 2}}, {1, "AUA", {1, 1, 2}},
        {1, "AUG", {1, 1, 1}}, {1, "UGG", {1, 1, 1}}, {1, "CGA", {2, 1, 3}}, {1, "AGA", {2, 1, 2}},
        {1, "GCU", {1, 1, 3}}, {1, "UAA", {1, 2, 2}}, {23, "UUG", {2, 1, 1}}, {23, "CUA", {1, 1, 3}},
        {3, "UUA", {1, 1, 2}},
    };
    // The same codon can change class with the code. In code 23 UUA is a stop, so UUG loses its
    // synonymous partner at the third position and CUA its partner at the first; in code 3 CUA is
    // no longer leucine, so UUA's first position is nondegenerate.
    for (const Case& c : cases) EXPECT_EQ(Classes(*Tables(c.code), c.codon), c.classes) << c.code << " " << c.codon;
}

TEST(Li93Tables, PairCountsFollowThePathways) {
    const auto t = Tables(1);
    const auto expect = [&](const char* x, const char* y, PairCounts want) {
        const PairCounts got = Pair(*t, x, y);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(got.ts[c], want.ts[c], 1e-6) << x << "-" << y << " transitions of class " << c;
            EXPECT_NEAR(got.tv[c], want.tv[c], 1e-6) << x << "-" << y << " transversions of class " << c;
        }
    };
    expect("CGA", "AGA", {{0, 1, 0}, {0, 0, 0}});        // Arg-Arg at the first position: a transition
    expect("AGG", "GGG", {{0, 0, 0}, {0.5, 0.5, 0}});    // Arg-Gly: a transversion by convention
    expect("AUU", "AUA", {{0, 1, 0}, {0, 0, 0}});        // Ile's third position
    expect("AUA", "AUG", {{0, 0, 0}, {0.5, 0.5, 0}});    // Ile-Met
    // UUU and UCA differ by a transition at the second position and a transversion at the third.
    // The transition falls on a nondegenerate site on both paths. The transversion is a twofold
    // change on the path through UUA and a fourfold one through UCU, so the paths' shares wt and 1
    // - wt split it: 0.048896 / 0.088896 = 0.55.
    const double wt = 0.382 * 0.128 / (0.382 * 0.128 + 0.040);
    expect("UUU", "UCA", {{1, 0, 0}, {0, wt, 1 - wt}});  // two positions, weighted pathways
    expect("UGG", "UAC", {{0, 0, 0}, {0, 0, 0}});        // every pathway passes a stop
    EXPECT_NEAR(wt, 0.550036, 1e-6);

    // Every pair adds one per counted difference, nothing through stops.
    const auto t23 = Tables(23);
    // UUA is a stop in code 23, so its whole row and column must stay at exactly zero in each
    // class; testing both index orders covers transitions and transversions.
    for (int other = 0; other < 64; ++other)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(t23->PairSubst[c][Li("UUA")][other], 0.0);
            EXPECT_EQ(t23->PairSubst[c][other][Li("UUA")], 0.0);
        }
}

TEST(Li93Tables, ASecondFillAddsAndAnUnknownCodeLeavesTheTablesAlone) {
    auto t = Tables(1);
    InitLi93CodonTables(1, t->FoldClass, t->PairSubst);
    // One transition from the first fill and one from the second: whoever fills the tables again
    // must clear them first.
    EXPECT_DOUBLE_EQ(Pair(*t, "CGA", "AGA").ts[1], 2.0);

    for (int code : {7, 24, 0}) {
        // A new host for each code, so the count of boxes starts from zero; the answer is queued
        // before the call that shows the box.
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(MsgResult::OK);
        auto fresh = std::make_unique<Li93Tables>();
        InitLi93CodonTables(code, fresh->FoldClass, fresh->PairSubst);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Other genetic code not yet implemented.");
        // A filled table holds classes from 1 up, so a 0 shows that nothing was written.
        EXPECT_EQ(fresh->FoldClass[0][0], 0);
        // The drivers refuse the empty tables instead of reading class -1.
        std::vector<std::string> seqs{"UUUCCC", "UUCCCA"};
        numeric::Matrix mat;
        bool undefined = false;
        EXPECT_REFUSAL(GetLi93KsKaMat(seqs, 2, 6, fresh->FoldClass, fresh->PairSubst, mat, undefined), 9);
    }
}

class Li93Pairs : public ::testing::Test {
protected:
    // The strings are taken by value because RecodeLi93Bases rewrites them in place. Both must
    // have the length of the first, and the results come back as Ka, then Ks.
    void Estimate(std::string a, std::string b, double& Ka, double& Ks, std::array<double, 3>* sites = nullptr) {
        std::vector<std::string> s{std::move(a), std::move(b)};
        const auto L = static_cast<std::int32_t>(s[0].size());
        RecodeLi93Bases(s, 2, L);
        GetLi93PairKsKa(s[0], s[1], L, t->FoldClass, t->PairSubst, Ka, Ks, sites);
    }
    std::unique_ptr<Li93Tables> t = Tables(1);
};

TEST_F(Li93Pairs, CodonsThatCannotBeComparedAddNothing) {
    // Starting values no estimate here would give, so the zeros below must have been written by
    // the call.
    double Ka = -5, Ks = -5;
    std::array<double, 3> sites{};
    Estimate("GCUAAAGGG", "GCUAAAGGG", Ka, Ks, &sites);
    EXPECT_EQ(Ka, 0.0);
    EXPECT_EQ(Ks, 0.0);
    EXPECT_EQ(sites, (std::array<double, 3>{6, 1, 2}));  // GCU 1,1,3; AAA 1,1,2; GGG 1,1,3

    // Gaps, T, ambiguity codes and lower case drop the whole codon; a
    // trailing partial codon is ignored.
    std::array<double, 3> same{};
    Estimate("GCU---GGGAC", "GCUAAAGGGAC", Ka, Ks, &same);
    EXPECT_EQ(same, (std::array<double, 3>{4, 0, 2}));
    Estimate("GCTAAAGGG", "GCUAAAGGG", Ka, Ks, &same);
    // The whole first codon goes because of its T, which leaves AAA and GGG: four nondegenerate
    // sites, one twofold and one fourfold.
    EXPECT_EQ(same, (std::array<double, 3>{4, 1, 1}));
    Estimate("GCUaaaGGG", "GCURAAGGG", Ka, Ks, &same);
    EXPECT_EQ(same, (std::array<double, 3>{4, 0, 2}));
}

TEST_F(Li93Pairs, APairWithoutTheNeededSitesIsUndefinedNotADivisionByZero) {
    double Ka = 0, Ks = 0;
    // Met and Trp only: no twofold or fourfold site, so no Ks.
    Estimate("AUGUGGAUG", "AUGUGGUGG", Ka, Ks);
    EXPECT_EQ(Ks, kLi93Undefined);
    EXPECT_GT(Ka, 0.0);

    std::vector<std::string> seqs{"AUGUGG", "AUGAUG", "UGGUGG"};
    numeric::Matrix mat;
    bool undefined = false;
    // The driver returns true even though a value is undefined; the flag and the marked entry
    // carry that news. Ks stands below the diagonal and Ka above it, so the pair's missing Ks is
    // at (1, 0) and its valid Ka at (0, 1).
    ASSERT_TRUE(GetLi93KsKaMat(seqs, 3, 6, t->FoldClass, t->PairSubst, mat, undefined));
    EXPECT_TRUE(undefined);
    EXPECT_EQ(mat(1, 0), kLi93Undefined);
    EXPECT_GT(mat(0, 1), 0.0);
}

TEST_F(Li93Pairs, SaturatedClassesUseTheLikelihoodFitAndStayFinite) {
    // Fourfold sites with as many differences as sites: 1 - 2P - Q <= 0.
    double Ka = 0, Ks = 0;
    // All four third positions differ, one by a transition and three by transversions: P = 0.25
    // and Q = 0.75 give 1 - 2P - Q = -0.5 + 0.25 = -0.25, so the closed form has no logarithm to
    // take. The first two positions agree throughout, hence Ka = 0.
    Estimate("GCUGCUGCUGCU", "GCAGCCGCGGCA", Ka, Ks);
    EXPECT_TRUE(std::isfinite(Ks));
    EXPECT_GT(Ks, 0.0);
    EXPECT_EQ(Ka, 0.0);
}

TEST_F(Li93Pairs, TheDriversAgreeWithThePairRoutine) {
    const std::vector<std::string> data{"GCUAAAGGGUUACGA", "GCCAAGGGAUUGAGA", "GCAAGAGGUCUACGG"};
    // The drivers recode their input in place, so each call below gets a copy and data keeps its
    // letters for Estimate.
    std::vector<std::string> recoded = data;
    numeric::Matrix mat;
    bool undefined = true;
    GetLi93KsKaMat(recoded, 3, 15, t->FoldClass, t->PairSubst, mat, undefined);
    EXPECT_FALSE(undefined);
    for (int i = 1; i < 3; ++i)
        for (int j = 0; j < i; ++j) {
            double Ka = 0, Ks = 0;
            Estimate(data[i], data[j], Ka, Ks);
            // Exact equality is meant: matrix and pair routine must do the same arithmetic, not
            // merely come close.
            EXPECT_EQ(mat(i, j), Ks);
            EXPECT_EQ(mat(j, i), Ka);
        }
    EXPECT_EQ(mat(1, 1), 0.0);

    // Against the last sequence; one weight convention: w multiplies Ka.
    std::vector<double> ks, ka, mix, untouched{7.0};
    // The number before the result vector chooses Ks (0), Ka (1) or the weighted mean (2); another
    // number leaves the vector as it was, which the 7.0 in untouched shows.
    auto v = data;
    GetLi93KsKaVec(v, 3, 15, t->FoldClass, t->PairSubst, 0, ks, 0.3);
    v = data;
    GetLi93KsKaVec(v, 3, 15, t->FoldClass, t->PairSubst, 1, ka, 0.3);
    v = data;
    GetLi93KsKaVec(v, 3, 15, t->FoldClass, t->PairSubst, 2, mix, 0.3);
    v = data;
    GetLi93KsKaVec(v, 3, 15, t->FoldClass, t->PairSubst, 5, untouched, 0.3);
    // Three sequences give two values, those of sequences 0 and 1 against sequence 2, so ks[0] is
    // the matrix entry (2, 0) and ka[1] the entry (1, 2).
    ASSERT_EQ(ks.size(), 2u);
    EXPECT_EQ(ks[0], mat(2, 0));
    EXPECT_EQ(ka[1], mat(1, 2));
    EXPECT_DOUBLE_EQ(mix[0], 0.3 * ka[0] + 0.7 * ks[0]);
    EXPECT_EQ(untouched, std::vector<double>{7.0});

    // Undefined values against the last sequence become 9.
    std::vector<std::string> noKs{"AUGUGG", "UGGAUG"};
    GetLi93KsKaVec(noKs, 2, 6, t->FoldClass, t->PairSubst, 0, ks, 0.5);
    EXPECT_EQ(ks, std::vector<double>{9.0});
}

TEST(Li93Fixers, MarkedEntriesTakeTheLargestDefinedValueTimesTheFactor) {
    std::vector<double> v{0.2, -1, 0.5};
    FixUndefVec(v, 3, -1, 1.2);
    EXPECT_EQ(v[0], 0.2);
    // The largest defined value is 0.5, and 0.5 * 1.2 = 0.6. With no defined value to scale, as in
    // the next vector, the entries become 0.
    EXPECT_DOUBLE_EQ(v[1], 0.6);
    EXPECT_EQ(v[2], 0.5);
    std::vector<double> none{-1, -1};
    FixUndefVec(none, 2, -1, 1.2);
    EXPECT_EQ(none, (std::vector<double>{0, 0}));

    // Ks below the diagonal, Ka above.
    const numeric::Matrix m{{0, 0.1, -1}, {0.3, 0, 0.4}, {-1, 0.2, 0}};
    // Each half is repaired from its own largest value: 0.3 * 1.2 = 0.36 for Ks and 0.4 * 1.2 =
    // 0.48 for Ka.
    numeric::Matrix ks = m, ka = m, both = m;
    FixUndefKs(ks, 3, -1, 1.2);
    EXPECT_DOUBLE_EQ(ks(2, 0), 0.36);
    EXPECT_EQ(ks(0, 2), -1);
    // Besides repairing Ka, this one mirrors the upper half into the lower, so the Ks values there
    // are lost: (1, 0) turns from 0.3 into 0.1.
    FixUndefKa(ka, 3, -1, 1.2);
    EXPECT_EQ(ka(1, 0), 0.1);
    EXPECT_DOUBLE_EQ(ka(2, 0), 0.48);
    EXPECT_EQ(ka(2, 1), 0.4);
    FixUndefKsKa(both, 3, -1, 1.2);
    EXPECT_DOUBLE_EQ(both(2, 0), 0.36);
    EXPECT_DOUBLE_EQ(both(0, 2), 0.48);
}

TEST(Li93Distances, TheThreeListEntriesComeFromOneMatrix) {
    const std::vector<std::string> data{"GCUAAAGGGUUACGA", "GCCAAGGGAUUGAGA", "GCAAGAGGUCUACGG", "AUGUGGAUGUGGAUG"};
    const auto ks = Li93CodonDistances(data, 3, 15, 1, 0, 0.5);
    const auto ka = Li93CodonDistances(data, 3, 15, 1, 1, 0.5);
    const auto w = Li93CodonDistances(data, 3, 15, 1, 2, 0.25);
    // The count passed is 3, so the fourth sequence of data takes no part and the result holds the
    // three pairs of the first three.
    ASSERT_EQ(ks.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(w[k], 0.25 * ka[k] + 0.75 * ks[k]);
    EXPECT_NE(ks, ka);

    // A pair of Met and Trp codons only has no twofold or fourfold site: it
    // gets the largest Ks times 1.2 instead of ending the run.
    const std::vector<std::string> withMetTrp{data[0], "AUGUGGAUGUGGAUG", "UGGAUGUGGAUGUGG"};
    const auto fixed = Li93CodonDistances(withMetTrp, 3, 15, 1, 0, 0.5);
    EXPECT_GT(fixed[0], 0.0);
    // The last entry is the pair of sequences 1 and 2, the two made of Met and Trp codons alone.
    EXPECT_DOUBLE_EQ(fixed[2], std::max(fixed[0], fixed[1]) * 1.2);
}

TEST(Li93Report, WindowsStartOnCodonsAndBadNumbersAreRefused) {
    struct Case {
        int L, size, step;
        std::vector<std::int32_t> start, mid;
    };
    const Case cases[] = {
        {30, 15, 15, {0, 15}, {7, 23}},
        {20, 15, 9, {3}, {11}},          // 18 sites of whole codons: one window, moved to their end
        {33, 9, 6, {0, 6, 12, 18, 24}, {4, 10, 16, 22, 29}},
    };
    for (const Case& c : cases) {
        // In these cases a window's middle is its start plus half the size rounded down, except
        // the last one's, which is counted back from the end of the whole codons: 30 - 7 = 23, 18
        // - 7 = 11 and 33 - 4 = 29.
        const Li93Windows w = GetLi93Windows(c.L, c.size, c.step);
        EXPECT_EQ(w.start, c.start) << c.L << " " << c.size << " " << c.step;
        EXPECT_EQ(w.mid, c.mid) << c.L << " " << c.size << " " << c.step;
    }
    // In turn: no size, a size that is not whole codons, a size above the length, no step, a step
    // that is not whole codons, and a sequence shorter than a codon.
    for (auto w : {std::array{30, 0, 3}, {30, 14, 3}, {30, 33, 3}, {30, 15, 0}, {30, 15, 10}, {2, 3, 3}})
        EXPECT_REFUSAL(GetLi93Windows(w[0], w[1], w[2]), 5) << w[0] << " " << w[1] << " " << w[2];
}

TEST(Li93Report, TheWindowReportLaysOutEveryWindow) {
    // The first 15 sites are identical and the differences lie in the second half, so with windows
    // of 15 the first shows zeros and the second a positive Ks.
    const std::vector<std::string> seqs{"GCUAAAGGGUUACGAGCUAAAGGGUUACGA", "GCUAAAGGGUUACGAGCCAAGGGAUUGAGA"};
    std::string out = "kept";
    numeric::Matrix ks, ka;
    // The lists {1} and {2} name the pair by sequence numbers from 1, while ks and ka are indexed
    // from 0 by pair and window.
    ASSERT_TRUE(ReportLi93Window(seqs, 2, 30, 1, out, {1}, {2}, 1, ks, ka, 15, 15));
    EXPECT_EQ(ks(0, 0), 0.0);
    EXPECT_GT(ks(0, 1), 0.0);
    const auto lines = SplitAt(out, kCrLf);
    EXPECT_EQ(lines.at(3), "Sliding window size = 15");
    // The rule is as wide as the heading: 17 characters of label and 8 for each of the two
    // windows.
    EXPECT_EQ(lines.at(5), std::string(33, '='));
    EXPECT_EQ(lines.at(6), "           Window       0       1");
    EXPECT_EQ(lines.at(7), "Pair       MidWin       7      23");
    EXPECT_EQ(lines.at(9).substr(0, 17), "1..2       Ks    ");
    // The first window has no synonymous change: no ratio.
    EXPECT_EQ(lines.at(18).substr(0, 19), "1..2           Null");

    std::string kept = "kept";
    // Both failures, a step of zero and a sequence number beyond the two given, must be found
    // before the caller's text is touched.
    EXPECT_REFUSAL(ReportLi93Window(seqs, 2, 30, 1, kept, {1}, {2}, 1, ks, ka, 15, 0), 5);
    EXPECT_TRUE_ERROR(ReportLi93Window(seqs, 2, 30, 1, kept, {1}, {3}, 1, ks, ka, 15, 15), 9);
    EXPECT_EQ(kept, "kept");
}

TEST(Li93Report, IdenticalSequencesShowZerosAndNoError) {
    std::vector<std::string> seqs{"GCUAAAGGG", "GCUAAAGGG"};
    std::string out;
    std::vector<double> ks, ka;
    // Set to true beforehand, so the false below shows that the call writes the flag in both
    // cases.
    bool undefined = true;
    ASSERT_TRUE(ReportLi93Detail(seqs, {"first", "second"}, 2, 9, 1, out, {1}, {2}, 1, ks, ka, undefined, nullptr));
    EXPECT_FALSE(undefined);
    EXPECT_EQ(ks, std::vector<double>{0.0});
    const auto lines = SplitAt(out, kCrLf);
    EXPECT_EQ(lines.at(0), "Data for illustrating Li (1993) method");
    EXPECT_EQ(lines.at(4), "The average of the two sequences is reported as Sites.\\n");
    EXPECT_EQ(lines.at(18), "first - second");
    EXPECT_EQ(lines.at(19), std::string(44, '-'));
    EXPECT_EQ(lines.at(20), "i-fold:                0         2         4");
    // GCU, AAA and GGG give six nondegenerate sites, one twofold and two fourfold.
    EXPECT_EQ(lines.at(21), "Num.Sites            6.0       1.0       2.0");
    EXPECT_EQ(lines.at(22), "Ns(i)            0.00000   0.00000   0.00000");
    EXPECT_EQ(lines.at(27), "Ks =   0.00000  SE(Ks) =   0.00000");
    EXPECT_EQ(lines.at(28), "Ka =   0.00000  SE(Ka) =   0.00000");

    // An undefined Ks reads NA, with its flag set.
    std::vector<std::string> metTrp{"AUGUGG", "AUGAUG"};
    ReportLi93Detail(metTrp, {"a", "b"}, 2, 6, 1, out, {1}, {2}, 1, ks, ka, undefined, nullptr);
    EXPECT_TRUE(undefined);
    EXPECT_NE(out.find("Ks =        NA  SE(Ks) =        NA"), std::string::npos);
}

}  // namespace
}  // namespace korvi::analysis::substpattern
