#include <gtest/gtest.h>

#include <algorithm>

#include "BuildTestSupport.h"
#include "foundation/Host.h"
#include "foundation/Random.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "tree/build/Fitch.h"

namespace korvi::tree {
namespace {

using testing::Lower;

struct FitchRun {
    std::string tree;
    double variance = -1;
    double length = -1;
    long cherries = -1;
};

FitchRun RunFitch(const numeric::Matrix& d, const std::vector<std::string>& names, int outgroup,
             const std::string& userTree = "", const numeric::Matrix* reps = nullptr, bool global = false) {
    FitchRun r;
    r.tree = userTree;
    BuildFitchTree(numeric::DistMatrix::FromSquare(names, d), outgroup, false, 1, global, !userTree.empty(), r.tree,
                   r.length, r.variance, false, nullptr, &r.cherries, reps);
    return r;
}

const std::vector<std::string> kABC{"A", "B", "C"};
const std::vector<std::string> kABCDE{"A", "B", "C", "D", "E"};

// d(A,B)=3 d(A,C)=5 d(B,C)=6 d(A,D)=6 d(B,D)=7 d(C,D)=8 d(A,E)=7 d(B,E)=9 d(C,E)=8 d(D,E)=6.
// Weighted least squares (weights 1/d^2) on the tree below gives, by R's
// lm.wfit: A 0.897743, B 2.102257, C 3.173690, D 2.505069, E 3.494931,
// (A,B)-(C,D,E) 0.844749, (A,B,C)-(D,E) 1.826310; doubled sum of squares
// 0.03353458.
const numeric::Matrix kFive = Lower(5, {3, 5, 6, 6, 7, 8, 7, 9, 8, 6});
const char* const kFiveTree = "(B:2.10226,((E:3.49493,D:2.50507):1.82631,C:3.17369):0.84475,A:0.89774);";

TEST(BuildFitchTree, WorkedExamples) {
    struct Case {
        const char* what;
        numeric::Matrix dist;
        std::vector<std::string> names;
        std::string userTree;
        const char* tree;
        double length;
        long cherries;
    };
    const std::vector<Case> cases{
        {"user tree of three", Lower(3, {3, 5, 6}), kABC, "(A,B,C);", "(B:2,C:4,A:1);", 7, 3},
        // Three OTUs are never added in the search loop; the start tree is the result.
        {"search of three", Lower(3, {3, 5, 6}), kABC, "", "(B:2,C:4,A:1);", 7, 3},
        {"names ignore case, lengths and labels are skipped", Lower(3, {3, 5, 6}), {"SEQ1", "seq2", "Seq3"},
         "(Seq2:9.5,seq3:0.1,seq1)label;", "(seq2:2,Seq3:4,SEQ1:1);", 7, 3},
        {"zero, one, a tenth", Lower(3, {1.1, 1, 0.1}), kABC, "(A,B,C);", "(B:0.1,C:0.00000,A:1);", 1.1, 3},
        {"lengths below 0.0001 stay decimal", Lower(3, {1.00003, 1, 0.00003}), kABC, "(A,B,C);",
         "(B:0.00003,C:0.00000,A:1);", 1.00003, 3},
        {"search of five", kFive, kABCDE, "", kFiveTree, 14.84475, 2},
    };
    for (const Case& c : cases) {
        const FitchRun r = RunFitch(c.dist, c.names, 0, c.userTree);
        EXPECT_EQ(r.tree, c.tree) << c.what;
        EXPECT_NEAR(r.length, c.length, 2e-5) << c.what;
        EXPECT_EQ(r.cherries, c.cherries) << c.what;
    }
    EXPECT_NEAR(RunFitch(kFive, kABCDE, 0).variance * 18, 0.03353458, 1e-8);
    EXPECT_NEAR(RunFitch(Lower(3, {3, 5, 6}), kABC, 0).variance, 0, 1e-12);
}

TEST(BuildFitchTree, OutgroupComesLastAndUpperTriangleIsIgnored) {
    numeric::Matrix d = kFive;
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) d(i, j) = 100;
    const FitchRun r = RunFitch(d, kABCDE, 3);
    EXPECT_TRUE(r.tree.ends_with(",D:2.50507);")) << r.tree;
    EXPECT_EQ(d(0, 1), 100);
}

// Replicate counts scale the weights. With large counts every placement's sum
// of squares runs far beyond 99999; the best placement must still be kept and
// no OTU may drop out of the tree.
TEST(BuildFitchTree, LargeSumsOfSquaresKeepEveryOTU) {
    const int n = 7;
    const auto names = testing::TipNames(n);
    const numeric::Matrix d = testing::RandomDistances(n, 77);
    numeric::Matrix reps(n, n, 1e6);
    const FitchRun plain = RunFitch(d, names, 0);
    const FitchRun counted = RunFitch(d, names, 0, "", &reps);
    // The variance divides by twice the total count less 2.
    const double pairs = n * (n - 1) / 2;
    const double plainSum = plain.variance * (2 * pairs - 2);
    const double countedSum = counted.variance * (2 * pairs * 1e6 - 2);
    EXPECT_GT(countedSum, 99999.0);
    EXPECT_NEAR(countedSum, plainSum * 1e6, plainSum * 1e6 * 1e-9);
    for (const std::string& name : names) EXPECT_NE(counted.tree.find(name), std::string::npos) << name;
    EXPECT_EQ(counted.tree, plain.tree);
}

TEST(BuildFitchTree, JumblesKeepTheBestTreeAndShowProgress) {
    struct Progress : ProgressSink {
        std::vector<double> values;
        double maximum = -1;
        void setRange(double, double max) override { maximum = max; }
        void setValue(double v) override { values.push_back(v); }
    } progress;
    const auto names = testing::TipNames(8);
    const numeric::Matrix d = testing::RandomDistances(8, 31);
    Random::global().seed(5);
    std::string tree;
    double variance = 0, length = 0;
    BuildFitchTree(numeric::DistMatrix::FromSquare(names, d), 0, true, 4, true, false, tree, length, variance, true,
                   &progress);
    const FitchRun single = RunFitch(d, names, 0, "", nullptr, true);
    EXPECT_LE(variance, single.variance * (1 + 1e-12));
    EXPECT_EQ(progress.maximum, 8);
    EXPECT_EQ(progress.values.size(), 4u * 5u);  // 4 to 8, once per jumble
    EXPECT_EQ(progress.values.back(), 8);
}

// The reader accepts three elements at the top and two in every group, each
// OTU once; anything else stops the call with error 1 instead of fitting a
// tree with OTUs left out.
TEST(BuildFitchTree, BadUserTreesStopWithAnError) {
    struct Case {
        const char* userTree;
        const char* source;
        const char* description;
        bool duplicateBox;
    };
    const char* const structure =
        "The user tree must hold three elements at its top level and two in every group";
    const std::vector<Case> cases{
        {"(A,B,(C,X));", "Error in Addelement", "Cannot find species: X", false},
        {"(A,B,(C,a));", "Error in Addelement", "Duplicate name found in the user tree: a", true},
        {"(A,B,(C,D));", "Error in ReadUserTree", "Species missing from the user tree: E", false},
        {"(A,B,C,(D,E));", "Error in ReadUserTree", structure, false},
        {"(A,B,(C,D,E));", "Error in ReadUserTree", structure, false},
        {"((A,B),(C,(D,E)));", "Error in ReadUserTree", structure, false},
        {"(A,B,(C,(D,E", "Error in ReadUserTree", "The user tree ends too early", false},
        {"A,B,(C,(D,E));", "Error in ReadUserTree", structure, false},
        // Faults of the contents are met in the order of the text.
        {"(X,B,C,(D,E));", "Error in Addelement", "Cannot find species: X", false},
        // Malformed text the tree reader refuses; the text after the tree,
        // a missing length and a second length used to be skipped.
        {"(A,B,(C,(D,E))),X;", "Error in ReadUserTree",
         "Error in input tree: text follows the tree's closing parenthesis.", false},
        {"(A,B,(C,(D,E))));", "Error in ReadUserTree",
         "Error in input tree: Left and right parentheses do not match.\r\n(A,B,(C,(D,E))));", false},
        {"(A:,B,(C,(D,E)));", "Error in ReadUserTree",
         "Error in input tree: a \":\" is not followed by a branch length.", false},
        {"(A:1:2,B,(C,(D,E)));", "Error in ReadUserTree", "Error in input tree: a branch has two lengths.", false},
        {"(A,,(C,(D,E)));", "Error in ReadUserTree", "Error in input tree: a leaf has no name.", false},
        {"(A[x,B,(C,(D,E)));", "Error in ReadUserTree",
         "Error in input tree: a comment opened by \"[\" is not closed by \"]\".", false},
        {"", "Error in ReadUserTree", structure, false},
    };
    for (const Case& c : cases) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        if (c.duplicateBox) ui.answerMessage(MsgResult::OK);
        FitchRun r;
        r.tree = c.userTree;
        const CaughtError e = test::Raised([&] {
            BuildFitchTree(numeric::DistMatrix::FromSquare(kABCDE, kFive), 0, false, 1, false, true, r.tree, r.length,
                           r.variance, false, nullptr);
        });
        EXPECT_EQ(e.number, 1) << c.userTree;
        EXPECT_EQ(e.source, c.source) << c.userTree;
        EXPECT_EQ(e.description, c.description) << c.userTree;
        EXPECT_EQ(r.tree, c.userTree) << "outputs stay as they were";
        ASSERT_EQ(ui.messages.size(), c.duplicateBox ? 1u : 0u) << c.userTree;
        if (c.duplicateBox) {
            EXPECT_EQ(ui.messages[0].text, "Addelement: Duplicate name found in the user tree.");
            EXPECT_EQ(ui.messages[0].title, "Error!");
            EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        }
    }
}

// What the tree reader makes of the text: blanks outside quotes, comments
// and quotes are not part of names, and the final ";" may be missing. Names
// holding characters that tree text reserves match as given (quoted, or
// unquoted with blanks) or with "_" in place of those characters.
TEST(BuildFitchTree, UserTreeTextForms) {
    const numeric::Matrix d = Lower(3, {3, 5, 6});
    const std::vector<std::string> reserved{"a b", "c(d)", "e:f"};
    const struct {
        std::vector<std::string> names;
        const char* userTree;
        const char* tree;
    } cases[] = {
        {kABC, "(A,B,C)", "(B:2,C:4,A:1);"},
        {kABC, " (A, B,\r\n C);", "(B:2,C:4,A:1);"},
        {kABC, "('A',b,'C');", "(B:2,C:4,A:1);"},
        {kABC, "[&U](A[first],B:1[x,y],C);", "(B:2,C:4,A:1);"},
        {reserved, "(a b,c_d_,'E:F');", "(c_d_:2,e_f:4,a_b:1);"},
        {reserved, "('A B','c(d)',e_f);", "(c_d_:2,e_f:4,a_b:1);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userTree);
        EXPECT_EQ(RunFitch(d, c.names, 0, c.userTree).tree, c.tree);
    }
}

TEST(BuildFitchTree, FewerThanThreeOTUsRaiseAnError) {
    EXPECT_REFUSAL(RunFitch(Lower(2, {1}), {"A", "B"}, 0), errnum::InvalidCall);
}

}  // namespace
}  // namespace korvi::tree
