// Principal components, the indicator matrix, correspondence analysis and
// the sorted symmetric eigen decomposition.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "NumericTestUtil.h"
#include "foundation/StrUtil.h"
#include "numeric/MultiVar.h"
#include "numeric/StatDistr.h"
#include "numeric/mNumRec.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::numeric {
namespace {

using testing::Lines;

// The deviations are (-1, 0, 1) and (-1, 1, 0), so each variable has sample variance 1 and their
// correlation is 1 / 2 = 0.5. A 2 by 2 correlation matrix with off-diagonal r has the eigenvalues
// 1 + r and 1 - r, here 1.5 and 0.5.
TEST(PrincipalComponents, TwoVariablesWithCorrelationOneHalf) {
    Matrix X{{1, 1}, {2, 3}, {3, 2}}, scores, vectors(2, 2);
    std::vector<double> values(2);
    std::string report;
    PrincipalComponents(X, 3, 2, {"a", "b"}, true, scores, 2, values, vectors, nullptr, true, true, false, 0, report,
                        1e-5);
    EXPECT_NEAR(values[0], 1.5, 1e-12);
    EXPECT_NEAR(values[1], 0.5, 1e-12);
    // Column a has mean 2 and standard deviation 1, so the first cell becomes (1 - 2) / 1 = -1. In
    // this correlation run the caller's matrix is overwritten; the covariance test below leaves it
    // as it was.
    EXPECT_NEAR(X(0, 0), -1, 1e-12);  // standardised in place
    const auto lines = Lines(report);
    // The eigenvalues sum to 2, which gives the proportions 1.5 / 2 = 0.75 and 0.5 / 2 = 0.25. The
    // last component has no successor to subtract, so its Difference field is blank.
    const std::vector<std::string> expected{"Number of rows: 3",
                                            "Number of columns: 2",
                                            "",
                                            "Correlation matrix:",
                                            "",
                                            "2",
                                            "a",
                                            "b          0.5000",
                                            "",
                                            "       Eigenvalue  Difference  Proportion  Cumulative",
                                            "PC  1      1.5000      1.0000      0.7500      0.7500",
                                            "PC  2      0.5000" + std::string(18, ' ') + "0.2500      1.0000",
                                            "",
                                            "",
                                            "Eigenvectors:",
                                            std::string(20, ' ') + "     PC1     PC2"};
    // An assertion that stops the test, because the lookups of lines[16] below need the rows after
    // the expected text. Those rows are left out of the exact comparison since the sign of an
    // eigenvector is arbitrary.
    ASSERT_EQ(lines.size(), expected.size() + 3) << report;
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    EXPECT_EQ(lines[16].substr(0, 20), "a" + std::string(19, ' '));
    // The vectors are (1, 1) and (1, -1) divided by the square root of 2, up to sign. The tight
    // tolerance holds because the report prints four decimals, so the parsed number is 0.7071
    // itself.
    EXPECT_NEAR(std::fabs(std::stod(lines[16].substr(20, 8))), 0.7071, 1e-12);
    for (int k = 0; k < 2; ++k) {
        double sum = 0, squares = 0;
        for (int r = 0; r < 3; ++r) sum += scores(r, k), squares += scores(r, k) * scores(r, k);
        EXPECT_NEAR(sum, 0, 1e-12);
        // Dividing by n - 1 = 2 gives the sample variance of the scores. It is 1 for both
        // components, so these scores are scaled; plain projections would have the variances 1.5
        // and 0.5.
        EXPECT_NEAR(squares / 2, 1, 1e-12);
    }
}

// Four components are asked of three variables. The surplus one must come back as zeros and not as
// leftover memory, and the covariance route must not touch the input matrix.
TEST(PrincipalComponents, CovarianceScoresAreCentredAndExtraComponentsZero) {
    Matrix X{{10, 1, 5}, {12, 3, 4}, {15, 2, 9}, {11, 6, 1}}, scores, vectors(3, 3);
    const Matrix original = X;
    std::vector<double> values(3);
    std::string report;
    PrincipalComponents(X, 4, 3, {"x", "y", "z"}, false, scores, 4, values, vectors, nullptr, false, true, false, 0,
                        report, 1e-10);
    EXPECT_EQ(X, original);
    EXPECT_GE(values[0], values[1]);
    EXPECT_GE(values[1], values[2]);
    // The loop includes the fourth, surplus component, so its scores are held to the same zero sum
    // as the three real ones.
    for (int k = 0; k < 4; ++k) {
        double sum = 0;
        for (int r = 0; r < 4; ++r) sum += scores(r, k);
        EXPECT_NEAR(sum, 0, 1e-10) << k;
    }
    // The matrix went in as 3 by 3, so reading column index 3 relies on the call having widened it
    // to hold the extra component.
    for (int v = 0; v < 3; ++v) EXPECT_EQ(vectors(v, 3), 0);
    EXPECT_NE(report.find("Covariance matrix:\r\n\r\n3\r\nx"), std::string::npos) << report;
}

// A single variable ends in a message instead of an analysis. The answer has to be scripted before
// the call that shows the message.
TEST(PrincipalComponents, OneVariableIsTold) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    Matrix X{{1}, {2}}, scores, vectors;
    std::vector<double> values{7};
    std::string report = "kept";
    PrincipalComponents(X, 2, 1, {"a"}, true, scores, 2, values, vectors, nullptr, true, true, false, 0, report, 1e-5);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "There are < 2 variables: inappropriate for PCA.");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(report, "kept");
    // The eigenvalues and the report keep the caller's contents, while the score matrix has
    // already been given its 2 by 2 shape when the call gives up.
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(scores.rows(), 2u);
    EXPECT_EQ(scores.cols(), 2u);
}

// The values 3, 2, 1 come from the old positions 1, 2, 0, so the columns of E move in that same
// order. E has two rows and three columns, which shows that the row count is independent of the
// number of values.
TEST(SortEigenDescending, ColumnsFollowTheirValues) {
    std::vector<double> values{1, 3, 2};
    Matrix E{{1, 2, 3}, {4, 5, 6}};
    SortEigenDescending(values, E, 3);
    EXPECT_EQ(values, (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(E, (Matrix{{2, 3, 1}, {5, 6, 4}}));
}

// Site 2 is C in all three sequences and yields no column. The other sites give one column per
// character, in order of first appearance: site 4 reads T, T, A down the sequences, so T4 comes
// before A4.
TEST(CharToBinary, PolymorphicSitesOnly) {
    Matrix I;
    int columns = 0;
    std::vector<std::string> labels;
    EXPECT_TRUE(CharToBinary({"ACGT", "ACTT", "GCGA"}, 3, 4, I, columns, labels));
    EXPECT_EQ(columns, 6);
    EXPECT_EQ(labels, (std::vector<std::string>{"A1", "G1", "G3", "T3", "T4", "A4"}));
    EXPECT_EQ(I, (Matrix{{1, 0, 1, 0, 1, 0}, {1, 0, 0, 1, 1, 0}, {0, 1, 1, 0, 0, 1}}));
    // Upper and lower case count as different characters, so one site with a and A is polymorphic.
    EXPECT_TRUE(CharToBinary({"a", "A"}, 2, 1, I, columns, labels));
    EXPECT_EQ(labels, (std::vector<std::string>{"a1", "A1"}));
    // Having no polymorphic site is still a success, with zero columns and the labels of the
    // previous call cleared. A sequence shorter than the stated number of sites is an error.
    EXPECT_TRUE(CharToBinary({"AC", "AC"}, 2, 2, I, columns, labels));
    EXPECT_EQ(columns, 0);
    EXPECT_TRUE(labels.empty());
    EXPECT_TRUE_ERROR(CharToBinary({"ACG", "A"}, 2, 3, I, columns, labels));
}

// The row totals are 8, 9, 10 and 8, the column totals 9, 9, 10 and 7, and the grand total is 35.
// The tests copy the table because DoCA may change its argument.
const Matrix kTable{{5, 1, 0, 2}, {1, 6, 2, 0}, {0, 2, 7, 1}, {3, 0, 1, 4}};
const std::vector<std::string> kRows{"r1", "row2", "r3", "row four"}, kCols{"A", "BB", "C", "D"};

// The line numbers follow from the table: three eigenvalues (the trivial one and two axes), then
// blocks of four rows or four columns, each with a heading and a blank line after it. Another
// table size or axis count would shift every later index.
TEST(DoCA, ReportBlocksAndCharts) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    Matrix F = kTable;
    std::string report;
    ASSERT_TRUE(DoCA(F, 4, 4, kRows, kCols, 2, true, report, nullptr, false));
    const auto lines = Lines(report);
    EXPECT_EQ(lines[0], "Correspondence analysis (Reciprocal averaging)");
    EXPECT_EQ(report.find("M matrix:"), std::string::npos);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Eigenvalues:");
    EXPECT_EQ(lines[3], "   1   1.00000");
    EXPECT_EQ(lines[4].substr(0, 4), "   2");
    EXPECT_EQ(lines[5].substr(0, 4), "   3");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "The first 2 eigenvectors for the P matrix (P = M*M'):");
    EXPECT_EQ(lines[8].size(), 20u);
    EXPECT_EQ(lines[13], "Row ordination:");
    EXPECT_EQ(lines[14].substr(0, 9), "r1       ");
    // Row labels are padded to the longest name plus one space, 8 + 1 = 9 for "row four", and two
    // axes of ten characters follow. The column labels are padded to 3 in the same way, from "BB".
    EXPECT_EQ(lines[17].size(), 9u + 20u);
    EXPECT_EQ(lines[19], "The first 2 eigenvectors for the Q matrix (Q = M'*M):");
    EXPECT_EQ(lines[25], "Column ordination:");
    EXPECT_EQ(lines[26].substr(0, 3), "A  ");
    EXPECT_EQ(lines[31], "Row-Column correlations:");
    EXPECT_EQ(lines[32].substr(0, 3), "1  ");
    EXPECT_EQ(lines[34], "");
    // The Q block starts with the trivial column, whose entries are sqrt(c(j)/N).
    EXPECT_NEAR(std::fabs(std::stod(lines[20].substr(0, 10))), std::sqrt(9.0 / 35), 1e-4);
    ASSERT_EQ(ui.charts.size(), 2u);
    EXPECT_EQ(ui.charts[0].graphType, 9);
    EXPECT_EQ(ui.charts[0].xName, "CA1");
    EXPECT_EQ(ui.charts[0].yName, "CA2");
    EXPECT_EQ(ui.charts[0].labels, kRows);
    EXPECT_EQ(ui.charts[1].labels, kCols);
    EXPECT_TRUE(ui.charts[1].xAllowNegative && ui.charts[1].yAllowNegative);
    // The plotted coordinate of the fourth row is the number printed for it, within the rounding
    // of the report.
    EXPECT_NEAR(ui.charts[0].x[3], std::stod(lines[17].substr(9, 10)), 1e-4);
}

// Refusing the shift must leave both the table and the report alone. Accepting it changes the
// caller's table in place: adding 2 turns 5 into 7 and the smallest cell, -2, into 0.
TEST(DoCA, NegativeCellAsksBeforeShifting) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    Matrix F = kTable;
    F(1, 3) = -2;
    const Matrix original = F;
    std::string report = "kept";
    ui.answerMessage(MsgResult::No);
    EXPECT_FALSE(DoCA(F, 4, 4, kRows, kCols, 2, false, report, nullptr, true));
    EXPECT_EQ(F, original);
    EXPECT_EQ(report, "kept");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Minimum value is -2 in the input matrix. Correspondence analysis required all values to be "
              "non-negative. Do you wish to add 2 to every value in the data matrix?");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    ui.answerMessage(MsgResult::Yes);
    EXPECT_TRUE(DoCA(F, 4, 4, kRows, kCols, 2, false, report, nullptr, true));
    EXPECT_EQ(F(0, 0), 7);
    EXPECT_EQ(F(1, 3), 0);
    // The last argument is what adds the M matrix to the report; the test above passes false and
    // finds none. The flag after the axis count is false here, hence no charts.
    EXPECT_NE(report.find("\r\nM matrix:\r\n"), std::string::npos);
    EXPECT_TRUE(ui.charts.empty());
}

// A 4 by 4 table has at most three axes besides the trivial eigenvalue 1, so a request for four is
// an error. A row of zeros is refused too, since the scaling divides by the row totals.
TEST(DoCA, LimitsOfTheTable) {
    Matrix F = kTable;
    std::string report;
    EXPECT_TRUE_ERROR(DoCA(F, 4, 4, kRows, kCols, 4, false, report, nullptr, false));
    Matrix empty = kTable;
    for (int j = 0; j < 4; ++j) empty(2, j) = 0;
    EXPECT_TRUE_ERROR(DoCA(empty, 4, 4, kRows, kCols, 2, false, report, nullptr, false));
}

// The two calls differ in their last argument, null or a progress object, and each gets its own
// copy of the matrix. The first also starts from empty outputs, so it has to size them itself.
TEST(SymmetricEigenSorted, JacobiAndLapackAgree) {
    Matrix A{{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 1}}, B = A, E1, E2(3, 3);
    std::vector<double> l1, l2(3);
    test::ScriptedHost ui;
    SymmetricEigenSorted(A, 3, l1, E1, nullptr);
    SymmetricEigenSorted(B, 3, l2, E2, &ui.progress());
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(l1[k], l2[k], 1e-9);
        // An eigenvector is fixed only up to its sign, so the first component of each pair decides
        // whether the second vector is flipped before comparing.
        const double sign = E1(0, k) * E2(0, k) < 0 ? -1 : 1;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(E1(i, k), sign * E2(i, k), 1e-6);
    }
    EXPECT_GT(l1[0], l1[1]);
}

}  // namespace
}  // namespace korvi::numeric
