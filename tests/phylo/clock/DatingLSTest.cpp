// Least-squares dating with calibration points: the engine on worked
// examples, the trees it refuses, the reports of the four runs.

#include <gtest/gtest.h>

#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "phylo/clock/DatingLS.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::phylo::clock {
namespace {

// A clock at r = 0.01: (a,b) 4, ((a,b),c) 10, the root 20 million years.
const std::vector<double> kExact{0.08, 0.2, 0.2, 0.4, 0.4, 0.4};
// The number after a closing bracket is the calibration time of that node, here 10 million years
// for the ancestor of a, b and c. The root has none and must be dated.
const char* const kTree = "(((a,b),c)10,d);";

ClockSeqData Names(std::vector<std::string> names) {
    ClockSeqData d;
    // The count is taken before the names are moved away, as the vector would no longer hold them
    // afterwards.
    d.lNumSeq = static_cast<std::int32_t>(names.size());
    d.sSeqName = std::move(names);
    return d;
}

// One packed matrix per column; all must be as long as the first, which sets the row count.
numeric::Matrix DatingColumns(const std::vector<std::vector<double>>& matrices) {
    numeric::Matrix m(matrices[0].size(), matrices.size());
    for (std::size_t c = 0; c < matrices.size(); ++c)
        for (std::size_t k = 0; k < matrices[c].size(); ++k) m(k, c) = matrices[c][k];
    return m;
}

// The checked access throws when the tree has fewer children than the test assumes.
tree::MyNode& Child(tree::MyNode& node, std::size_t k) { return *node.Children.at(k); }

TEST(DatingEngine, CrossPairsOfUnevenAndThreeWayNodes) {
    // (a | b,c): P = 2, S = d(a,b) + d(a,c); the root (d | e | f,g): P = 5.
    CalibratedTree t = CalibratedTreeFromLabels("((a,(b,c))1,(d,e,(f,g)));");
    const ClockSeqData d = Names({"a", "b", "c", "d", "e", "f", "g"});
    std::vector<double> packed(21, 0.0);
    // Position of the pair (i, j) in the packed triangle, for i > j: row i begins after the i(i -
    // 1) / 2 pairs of earlier rows. For seven OTUs the last pair (6, 5) is at 15 + 5 = 20, hence
    // the 21 values.
    const auto at = [](int i, int j) { return static_cast<std::size_t>(i * (i - 1) / 2 + j); };
    packed[at(1, 0)] = 0.3;  // a,b
    packed[at(2, 0)] = 0.5;  // a,c
    packed[at(2, 1)] = 0.1;  // b,c
    DatingEngine e(t, d.sSeqName, d.lNumSeq);
    e.SetMatrix(packed);
    // Only pairs that cross the calibrated node count, so the b,c distance of 0.1 must leave no
    // trace. The rate is the sum over twice the pairs times the age: 0.8 / (2 * 2 * 1) = 0.2.
    EXPECT_DOUBLE_EQ(e.GetHardR(), (0.3 + 0.5) / (2 * 2));
    // Root (d | e | f,g) cross pairs: d-e, d-f, d-g, e-f, e-g.
    packed.assign(21, 0.0);
    // These two pairs now give the rate 0.4 / 4 = 0.1, by which the ages below are divided.
    packed[at(1, 0)] = packed[at(2, 0)] = 0.2;
    for (int j : {3, 4}) packed[at(5, j)] = packed[at(6, j)] = 1.0;
    packed[at(4, 3)] = 1.0;
    packed[at(6, 5)] = 0.4;
    e.SetMatrix(packed);
    // The rate has to be stored before the ages are estimated, since they are distances divided by
    // it.
    e.dblHardR = e.GetHardR();
    e.EstimateNodeAges(*t.MyRoot);
    tree::MyNode& right = Child(*t.MyRoot, 1);
    EXPECT_DOUBLE_EQ(e.dblHardR, 0.4 / (2 * 2));
    // The five cross pairs of the three-way node sum to 5, so its age is 5 / 10 / 0.1 = 5. The f,g
    // pair is inside one child and does not count here; it dates its own node at 0.4 / 2 / 0.1 =
    // 2.
    EXPECT_DOUBLE_EQ(right.Dist2Tip, (5.0 / (2 * 5)) / 0.1);
    EXPECT_DOUBLE_EQ(Child(right, 2).Dist2Tip, (0.4 / 2) / 0.1);
}

TEST(DatingEngine, ExactClockGivesRateAgesAndNoResidual) {
    CalibratedTree t = CalibratedTreeFromLabels(kTree);
    const ClockSeqData d = Names({"a", "b", "c", "d"});
    DatingEngine e(t, d.sSeqName, d.lNumSeq);
    e.SetMatrix(kExact);
    e.dblHardR = e.GetHardR();
    e.EstimateNodeAges(*t.MyRoot);
    // The calibrated node is crossed by a-c and b-c: 0.4 / (2 * 2 * 10) = 0.01. The root then gets
    // 1.2 / (2 * 3 * 0.01) = 20 and (a,b) gets 0.08 / (2 * 0.01) = 4.
    EXPECT_NEAR(e.dblHardR, 0.01, 1e-15);
    EXPECT_NEAR(e.dblRSS, 0.0, 1e-20);
    EXPECT_NEAR(t.MyRoot->Dist2Tip, 20, 1e-12);
    EXPECT_NEAR(Child(Child(*t.MyRoot, 0), 0).Dist2Tip, 4, 1e-12);
    EXPECT_NEAR(Child(*t.MyRoot, 1).BranchLen, 20, 1e-12);
    // The data fit the clock exactly, so optimizing the calibration time has nothing to change and
    // gives the same rate.
    EXPECT_NEAR(e.SoftRate(), 0.01, 1e-15);
}

TEST(DatingEngine, ChildOlderThanParentKeepsNegativeBranch) {
    // The root's cross pairs are closer than those inside (a,b).
    CalibratedTree t = CalibratedTreeFromLabels("(((a,b),c)10,d);");
    const ClockSeqData d = Names({"a", "b", "c", "d"});
    DatingEngine e(t, d.sSeqName, d.lNumSeq);
    // The rate is again 0.4 / 40 = 0.01. That puts (a,b) at 0.3 / 0.02 = 15 under a parent of 10,
    // so its branch is 10 - 15 = -5 and must be kept negative, not cut to 0.
    e.SetMatrix({0.3, 0.2, 0.2, 0.1, 0.1, 0.1});
    e.dblHardR = e.GetHardR();
    e.EstimateNodeAges(*t.MyRoot);
    tree::MyNode& ab = Child(Child(*t.MyRoot, 0), 0);
    EXPECT_GT(ab.Dist2Tip, Child(*t.MyRoot, 0).Dist2Tip);
    EXPECT_LT(ab.BranchLen, 0);
}

TEST(DatingEngine, RefusesTreesItCannotDate) {
    const ClockSeqData d = Names({"a", "b", "c", "d"});
    struct Case {
        const char* tree;
        const char* says;
    };
    // A calibrated node must be strictly younger than its calibrated ancestor, so 10 under 10
    // fails just as 12 does. A label that is not a number, as in the last tree, does not count as
    // a calibration point.
    const Case cases[] = {
        {"(((a,b),c),d);", "no calibration point"},
        {"((a,b)10,c,d);", "not rooted"},
        {"(((a,b),c)10,e);", "\"e\", which is no otu"},
        {"(((a,b),c)10,(d,a));", "twice"},
        {"(((a,b)12,c)10,d);", "not below that of its ancestor"},
        {"(((a,b)10,c)10,d);", "not below that of its ancestor"},
        {"(((a,b),c),d)x;", "no calibration point"},
    };
    for (const Case& c : cases) {
        CalibratedTree t = CalibratedTreeFromLabels(c.tree);
        const CaughtError e = test::Raised([&] { CheckCalibratedTree(t, d.sSeqName, d.lNumSeq); });
        EXPECT_EQ(e.number, errnum::InvalidCall) << c.tree;
        // The message is lowered before the search, so the phrases in the table must be in lower
        // case. The cast to unsigned char is needed because tolower is undefined for negative
        // values.
        std::string lower = e.description;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(lower.find(c.says), std::string::npos) << c.tree << ": " << e.description;
    }
    // A time of 0 or below set by hand (the editor removes such points).
    CalibratedTree t = CalibratedTreeFromLabels(kTree);
    // NodeCP lists the calibrated nodes of the tree, and the time is changed on the node itself,
    // past whatever the parser accepts.
    t.NodeCP[0]->Dist2Tip = -3;
    EXPECT_REFUSAL(CheckCalibratedTree(t, d.sSeqName, d.lNumSeq), errnum::InvalidCall);
    // All distances below the calibration point 0: no rate.
    CalibratedTree z = CalibratedTreeFromLabels(kTree);
    DatingEngine e(z, d.sSeqName, d.lNumSeq);
    // The pairs across the calibrated node, a-c and b-c, are 0, so the rate would be 0 and every
    // age a division by it. The distances to d lie above that node and cannot supply a rate.
    e.SetMatrix({0, 0, 0, 0.4, 0.4, 0.4});
    EXPECT_REFUSAL(e.GetHardR(), errnum::InvalidCall);
}

TEST(DatingRuns, OneMatrixHardAndSoftReports) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const ClockSeqData d = Names({"a", "b", "c", "d"});
    const std::string crlf = kCrLf;
    // The two reports may differ in the hard or soft line alone: with distances that fit exactly,
    // the soft time stays at 10.
    for (bool soft : {false, true}) {
        CalibratedTree t = CalibratedTreeFromLabels(kTree);
        std::string out;
        ASSERT_TRUE(DatingDistMat(t, DatingColumns({kExact}), d, 0, soft, out));
        const std::string expected =
            "Dating based on least-square criterion and distance matrix (Qel, 2011). " + crlf +
            "Number of calibration time points: 1" + crlf + "The calibration time is " +
            (soft ? "soft (to be optimized with the least-squares criterion)." : "hard (fixed)") + crlf +
            "Calibration time for the common ancestor of the following species: 10 million years." + crlf + "  a" +
            crlf + "  b" + crlf + "  c" + crlf + "Dated tree with the divergence time shown within []: " + crlf +
            "(((a:4.00000,b:4.00000):[4.000]6.00000,c:10.00000):[10.000]10.00000,d:20.00000);" + crlf +
            "r = 0.0100" + crlf + "RSS = 0.0000" + crlf + "References:" + crlf;
        // The comparison ends at the heading of the references, so their text is free to change. A
        // bracket holds the age of a node, and the number after it the branch to its parent: 10 -
        // 4 = 6.
        EXPECT_EQ(out.substr(0, expected.size()), expected);
        ASSERT_FALSE(ui.trees.empty());
        EXPECT_EQ(ui.trees.back().treeType, 1);
        // The dated tree must also reach the host for display, in the same form as in the report.
        EXPECT_EQ(ui.trees.back().newick,
                  "(((a:4.00000,b:4.00000):[4.000]6.00000,c:10.00000):[10.000]10.00000,d:20.00000);");
    }
}

TEST(DatingRuns, SeveralMatricesAverageAgesAndRates) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const ClockSeqData d = Names({"a", "b", "c", "d"});
    const std::string crlf = kCrLf;
    std::vector<double> twice = kExact;
    // Doubled distances with the calibration still at 10 mean a doubled rate of 0.02 and unchanged
    // ages.
    for (double& v : twice) v *= 2;
    {
        // Two identical matrices: every deviation 0.
        CalibratedTree t = CalibratedTreeFromLabels(kTree);
        std::string out;
        ASSERT_TRUE(DatingMultDistMat(t, DatingColumns({kExact, kExact}), d, 0, false, out, nullptr));
        EXPECT_NE(out.find("Number of distance matrices: 2" + crlf + "Number of calibration time points: 1" + crlf +
                           "Calibration time for"),
                  std::string::npos)
            << out;
        // The two bytes are the plus-minus sign in UTF-8. The literal is split after them because
        // a hexadecimal escape would otherwise swallow the digits that follow.
        EXPECT_NE(out.find("[4.000\xC2\xB1" "0.000]"), std::string::npos) << out;
        EXPECT_NE(out.find("Mean r = 0.0100" + crlf + "Std r = 0.0000" + crlf + crlf + "References:"),
                  std::string::npos)
            << out;
    }
    for (bool soft : {false, true}) {
        // The same clock at two rates: the ages agree, the rates differ.
        CalibratedTree t = CalibratedTreeFromLabels(kTree);
        std::string out;
        ASSERT_TRUE(DatingMultDistMat(t, DatingColumns({kExact, twice}), d, 0, soft, out, nullptr));
        EXPECT_NE(out.find("[4.000\xC2\xB1" "0.000]"), std::string::npos) << out;
        // The rates 0.01 and 0.02 have the mean 0.015. Their deviation divides by the count less
        // one: sqrt(2 * 0.005 * 0.005 / 1) = 0.00707, printed as 0.0071.
        EXPECT_NE(out.find("Mean r = 0.0150" + crlf + "Std r = 0.0071"), std::string::npos) << out;
    }
}

TEST(DatingRuns, ResampledSequencesSkipNothingAndReportTheRequestedCount) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ClockSeqData d = Names({"a", "b", "c", "d"});
    d.vSeqByte = {"ACGTACGTACGTACGTACGTACGTACGTAC", "ACGAACGTACGTTCGTACGTACCTACGTAT",
                  "ACCTACGAAGGTACGAACCTACGTTCGTAT", "TCGTTCGAACCTTCGTAGCTACGAACGTAT"};
    d.lSeqLen = 30;
    DistChoice choice;
    choice.iDisIndex = 0;
    choice.sDisName = "P";
    ResampleChoice resample;
    // The value 2 selects the jackknife, which the report must name together with the three sets
    // asked for.
    resample.iBoot1Jack2 = 2;
    resample.lNumSet = 3;
    // A fixed seed makes the sites drawn, and so the whole run, repeatable.
    Random random(7);
    CalibratedTree t = CalibratedTreeFromLabels(kTree);
    std::string out;
    ASSERT_TRUE(DatingLSMult(resample, t, choice, d, ClockDataKind::Nucleotide, 0, false, out, nullptr, random));
    EXPECT_EQ(out.rfind("Dating based on least-square criterion and distance matrix (Qel, 2011). " + kCrLf +
                            "Genetic distance: P",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("Resampling method used: Jackknifing 3 times." + kCrLf), std::string::npos) << out;
    EXPECT_NE(out.find("The calibration time is hard (fixed)"), std::string::npos);
    EXPECT_NE(out.find("Referneces:"), std::string::npos);
    // A single set is refused: with the count less one as divisor, one replicate has no deviation
    // to report.
    resample.lNumSet = 1;
    EXPECT_REFUSAL(DatingLSMult(resample, t, choice, d, ClockDataKind::Nucleotide, 0, false, out, nullptr, random),
                     errnum::InvalidCall);
}

}  // namespace
}  // namespace korvi::phylo::clock
