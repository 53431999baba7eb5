// The statistics window's data table and its procedures without the window:
// the table reader, the index lists, the delimiter check, the save choice,
// and each procedure's report, messages and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StatsTestSupport.h"
#include "stats/StatsData.h"
#include "stats/StatsRuns.h"
#include "support/ScriptedHost.h"
#include "foundation/HostRequests.h"

namespace korvi::stats {
namespace {

// Takes the text by value because ReadDataTable rewrites it in place. The delimiter is rewritten
// too: whatever was passed, it must be a tab afterwards, matching the new text.
StatsDataTable Read(std::string text, char delimiter, bool rowLabels, bool colLabels) {
    StatsDataTable table;
    ReadDataTable(text, table, rowLabels, colLabels, delimiter, "\n");
    EXPECT_EQ(delimiter, '\t');
    return table;
}

TEST(ReadDataTable, BlankLinesDropAndDelimitersBecomeTabs) {
    // Leading and trailing blanks, an empty line and a run of three blanks: each run inside a line
    // becomes one tab, so "3   4" has two cells, not four.
    std::string text = "  a b\n\n1 2\n3   4  \n";
    StatsDataTable table;
    char delimiter = ' ';
    ReadDataTable(text, table, false, true, delimiter, "\n");
    EXPECT_EQ(text, "a\tb\n1\t2\n3\t4");
    EXPECT_EQ(table.ColLabels, (std::vector<std::string>{"a", "b"}));
    // The header line is not counted as a row.
    EXPECT_EQ(table.NumRows, 2);
    EXPECT_EQ(table.Cells, (std::vector<std::vector<std::string>>{{"1", "2"}, {"3", "4"}}));
    // Tab chosen but commas found: the commas serve.
    const StatsDataTable commas = Read("x,y\n1,2", '\t', false, true);
    EXPECT_EQ(commas.ColLabels, (std::vector<std::string>{"x", "y"}));
    // Row labels without column labels: V1, V2 and the first cells as labels.
    const StatsDataTable rows = Read("g1\t5\t6\ng2\t7\t8", '\t', true, false);
    EXPECT_EQ(rows.ColLabels, (std::vector<std::string>{"V1", "V2"}));
    EXPECT_EQ(rows.RowLabels, (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(rows.Cells[1][1], "8");
}

TEST(ReadDataTable, ARowWithoutAllItsCellsIsNamed) {
    // The count starts after the header, so the short third line is named as row 2.
    const CaughtError e = test::Raised([] { Read("a\tb\tc\n1\t2\t3\n4\t5", '\t', false, true); });
    EXPECT_EQ(e.description, "Row 2 of the data has 2 cells, but the table has 3 columns.");
}

TEST(ParseIndexList, RangesAndSingleColumnsAreOneBased) {
    // Typed numbers count from 1 and the results from 0: "1-3" gives 0, 1, 2.
    EXPECT_EQ(ParseIndexList("1-3"), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ParseIndexList("3"), (std::vector<int>{2}));
    EXPECT_EQ(ParseIndexList("3-3"), (std::vector<int>{2}));
    EXPECT_EQ(ParseIndexList(" 2 - 3 "), (std::vector<int>{1, 2}));
    // A reversed range is well formed and gives an empty list, whereas the entries below are
    // refused.
    EXPECT_TRUE(ParseIndexList("5-2").empty());
    // Includes forms that a lenient number parser might accept at least in part: a fraction,
    // trailing letters, nan, hexadecimal and a minus sign. "0" fails because columns count from 1,
    // and "0,2" because lists with commas are not taken.
    for (const char* typed : {"abc", "", "0", "1.5", "1x-3", "1-3x", "0,2", "nan", "0x1A", "-2"}) {
        EXPECT_REFUSAL(ParseIndexList(typed), 13);
        EXPECT_EQ(test::Raised([&] { ParseIndexList(typed); }).description,
                  "The box \"Indices of DV\" holds \"" + std::string(typed) +
                      "\", which is neither a column number nor a range of them such as 1-3.");
    }
}

TEST(DelimiterCheckMessage, EachDelimiterHasItsMessage) {
    EXPECT_EQ(DelimiterCheckMessage("a,b", '\t'), "The data is not tab-delimited");
    EXPECT_EQ(DelimiterCheckMessage("a b", ','), "The data is not comma-delimited");
    EXPECT_EQ(DelimiterCheckMessage("a,b", ' '), "The data is not space-delimited");
    // An empty optional means that the chosen delimiter fits, so no message is shown.
    EXPECT_FALSE(DelimiterCheckMessage("a,b", ','));
}

TEST(SaveChoiceFor, TreesAndText) {
    // A single tree is saved as dnd; two trees, one to a line, as nhm; other text as txt.
    EXPECT_EQ(SaveChoiceFor("((a,b),c);").extension, "dnd");
    EXPECT_EQ(SaveChoiceFor("((a,b),c);\r\n(a,(b,c));").extension, "nhm");
    const SaveChoice text = SaveChoiceFor("1 2 3");
    EXPECT_EQ(text.extension, "txt");
    EXPECT_EQ(text.title, "Save file in text format");
}

TEST(CellNumber, TextInANumberColumnIsNamed) {
    EXPECT_EQ(CellNumber(" 2.5 ", "row 1, column x"), 2.5);
    const CaughtError e = test::Raised([] { CellNumber("n/a", "row 4, column x"); });
    EXPECT_EQ(e.description, "The cell at row 4, column x (\"n/a\") is not a number.");
    // A long cell is cut to its first 24 characters and its length is given, so the message stays
    // short whatever the file holds.
    const CaughtError huge = test::Raised([] { CellNumber(std::string(1'000'000, 'z'), "row 1, column x"); });
    EXPECT_EQ(huge.description,
              "The cell at row 1, column x (\"" + std::string(24, 'z') +
                  "...\" (1000000 characters)) is not a number.");
}

// Runs procedures as the window would, with the answers to message boxes scripted and the charts
// and trees recorded by the host. Each test gets a fresh fixture, so parameters, model and
// recorded messages do not carry over.
class StatsRuns : public ::testing::Test {
protected:
    std::string Run(StatsProcedure procedure, const std::string& data, std::vector<int> DVInd = {0, 1, 2}) {
        StatsRunOptions o;
        o.data = data;
        o.lineBreak = "\n";
        o.DVInd = std::move(DVInd);
        // Passed by pointer: the nonlinear fit reads its start values from params and leaves the
        // fitted ones there. The model is copied, so a test must set it before calling Run.
        o.NLINParam = &params;
        o.modelPosition = model;
        return RunStatsProcedure(procedure, o);
    }
    test::ScriptedHost ui;
    // Must follow ui: members are built in the order declared and destroyed in reverse, so the
    // host exists for as long as it is in use.
    test::UseHost use{ui};
    std::vector<double> params;
    int model = 6;
};

TEST_F(StatsRuns, AnovaOfTwoGroupsIsTheTwoSampleTest) {
    // Text before the first ">" line is skipped, and blanks or tabs, also in runs, separate the
    // values. Two groups give a t-test report in place of an ANOVA table.
    const std::string report = Run(StatsProcedure::OneWayANOVA, "ignored\n>x\n1 2 3\n>y\n2  4\t6\n");
    EXPECT_EQ(report.substr(0, 43), "Two-sample T-Test between variables x and y");
}

TEST_F(StatsRuns, AnovaOfThreeGroupsCutsLongNames) {
    const std::string report =
        Run(StatsProcedure::OneWayANOVA, ">a-name-longer-than-twenty\n1 2 3 4\n>b\n2 3 4 6\n>c\n5 6 7 9\n");
    EXPECT_EQ(report.substr(0, 30), "Part I. Analysis of variance\r\n");
    // The name is cut to 20 characters; 4 is the group's count and 2.5 the mean of 1, 2, 3 and 4.
    EXPECT_NE(report.find("\r\na-name-longer-than-t     4         2.500"), std::string::npos) << report;
    // Two characters of line end plus the rule of 82 make 84: the report ends at the rule, without
    // a final line break.
    EXPECT_EQ(report.substr(report.size() - 84), "\r\n" + std::string(82, '='));
}

TEST_F(StatsRuns, AnovaRefusesOneGroupLoneValuesAndText) {
    // The refusals cover a single group, a group with one value (which has no variance), a cell
    // that is not a number, and groups without inner spread, where F would divide by zero. The
    // last uses three groups, since two would lead to the t-test.
    EXPECT_EQ(test::Raised([&] { Run(StatsProcedure::OneWayANOVA, ">a\n1 2\n"); }).number, 13);
    EXPECT_EQ(test::Raised([&] { Run(StatsProcedure::OneWayANOVA, ">a\n1 2\n>b\n3\n>c\n4 5\n"); }).description,
              "Group b has fewer than two values.");
    EXPECT_EQ(test::Raised([&] { Run(StatsProcedure::OneWayANOVA, ">a\n1 x\n>b\n3 4\n"); }).description,
              "The cell at group a, value 2 (\"x\") is not a number.");
    EXPECT_EQ(test::Raised([&] { Run(StatsProcedure::OneWayANOVA, ">a\n1 1\n>b\n3 3\n>c\n4 4\n"); }).description,
              "The values within every group are equal: the F ratio is not defined.");
}

TEST_F(StatsRuns, MannWhitneyTakesTheIdsBesideTheValues) {
    const std::string data = "g\tv\n1\t0.1\n1\t0.3\n1\t0.2\n2\t0.5\n2\t0.6\n2\t0.4\n";
    // DVInd names the column of values, here the second, and the ids are taken from the other.
    // Every value of group 2 exceeds those of group 1, so U = 3 x 3 = 9. The exact two-sided P is
    // 2 of the 20 ways to choose three from six: 0.1.
    const std::string report = Run(StatsProcedure::MannWhitney, data, {1});
    EXPECT_NE(report.find("U =      9.00000"), std::string::npos) << report;
    EXPECT_NE(report.find("p =      0.10000"), std::string::npos);
    // Values first, ids second.
    const std::string swapped = "v\tg\n0.1\tm\n0.3\tm\n0.5\tf\n";
    EXPECT_NE(Run(StatsProcedure::MannWhitney, swapped, {0}).find("             m           f"), std::string::npos);
    // The added line is the seventh below the header, which is the row the message names.
    const CaughtError third = test::Raised([&] { Run(StatsProcedure::MannWhitney, data + "3\t0.9\n", {1}); });
    EXPECT_EQ(third.description,
              "The Mann-Whitney test compares two groups, but row 7 holds a third group id, 3, beside 1 and 2.");
}

TEST_F(StatsRuns, SpearmanOfThreeColumnsSaysWhyNothingRan) {
    // The answer is queued before the run because the procedure shows a message box. It then
    // returns an empty report and raises nothing.
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(Run(StatsProcedure::Spearman, "a\tb\tc\n1\t2\t3\n4\t5\t6\n"), "");
    EXPECT_EQ(ui.messages.at(0).text, "Spearman correlation compares two variables; the data hold 3.");
    EXPECT_NE(Run(StatsProcedure::Spearman, "y\tx\n1\t2\n2\t1\n3\t4\n4\t3\n5\t6\n").find("Spearman"),
              std::string::npos);
}

TEST_F(StatsRuns, MultipleRegressionWritesItsReport) {
    const std::string data = "y\tx1\tx2\n3\t1\t0\n5\t2\t1\n6\t3\t0\n10\t4\t2\n9\t5\t0\n14\t6\t3\n";
    const std::string report = Run(StatsProcedure::MultipleRegression, data, {0});
    EXPECT_FALSE(report.empty());
    EXPECT_NE(report.find("x2"), std::string::npos);
    EXPECT_FALSE(Run(StatsProcedure::StepwiseRegression, data, {0}).empty());
}

// A division by zero is blamed on the data only when they really lack the
// spread the message names: here no variable is constant, yet the response
// is an exact sum of the predictors.
TEST_F(StatsRuns, AStepwiseRegressionThatFitsExactlyIsRefusedAsSuch) {
    // y is twice x1 in each row, so the residual variance is 0 and tests that divide by it have no
    // value.
    const std::string exact = "y\tx1\tx2\n2\t1\t0\n4\t2\t1\n6\t3\t0\n8\t4\t2\n10\t5\t0\n12\t6\t3\n";
    const CaughtError e = test::Raised([&] { Run(StatsProcedure::StepwiseRegression, exact, {0}); });
    EXPECT_TRUE(e.refusal);
    EXPECT_EQ(e.description,
              "A variable has the same value in every case, or the response is fitted exactly: the regression is not "
              "defined.");
}

TEST_F(StatsRuns, LowessShowsTheObservedAndPredictedSeries) {
    const std::string data = "y\tx\n1\t1\n3\t2\n2\t3\n5\t4\n4\t5\n6\t6\n";
    const std::string report = Run(StatsProcedure::Lowess, data);
    EXPECT_EQ(report.substr(0, 14), "LOWESS output:");
    ASSERT_EQ(ui.charts.size(), 1u);
    const ChartShowRequest& chart = ui.charts[0];
    EXPECT_EQ(chart.graphType, 9);
    // The second column is x and the first is y; the chart gets the observed values as series 0
    // and the fitted ones as series 1.
    EXPECT_EQ(chart.x, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(chart.series.at(0), (std::vector<double>{1, 3, 2, 5, 4, 6}));
    EXPECT_EQ(chart.series.at(1).size(), 6u);
    EXPECT_EQ(chart.labels, (std::vector<std::string>{"y", "PredY"}));
    EXPECT_EQ(chart.xName, "x");
    EXPECT_EQ(chart.yName, "y");
    // One point: too few for the local lines, a refusal.
    EXPECT_REFUSAL(Run(StatsProcedure::Lowess, "y\tx\n1\t1\n"));
}

TEST_F(StatsRuns, NonlinearFitKeepsItsParametersAndRefusesOtherModels) {
    std::string data = "y\tx\n";
    // Points of the curve 5 / (1 + exp(-(x - 5))) for x from 0 to 9.5. to_string keeps six
    // decimals, so the data are slightly rounded and the fit is checked to 1e-3 rather than more
    // closely.
    for (int i = 0; i < 20; ++i)
        data += std::to_string(5 / (1 + std::exp(-(0.5 * i - 5)))) + "\t" + std::to_string(0.5 * i) + "\n";
    model = 5;
    params = {4, 0.5, 4};
    const std::string report = Run(StatsProcedure::NonlinearRegression, data);
    EXPECT_EQ(report.substr(0, 8), "y = 5.00");
    EXPECT_NEAR(params[0], 5, 1e-3);
    model = 2;
    // An unsupported model comes back as text in the report, not as a raised error, so a caller
    // has to look at the report.
    EXPECT_EQ(Run(StatsProcedure::NonlinearRegression, data), "Error in NLINFreq.");
}

TEST_F(StatsRuns, ClusterTreeGoesToTheTreeWindow) {
    const std::string data = "a\tb\tc\td\n1\t2\t9\t1\n2\t4\t7\t3\n3\t5\t8\t2\n4\t9\t1\t7\n5\t9\t2\t6\n";
    const std::string report = Run(StatsProcedure::ClusterAnalysis, data);
    ASSERT_EQ(ui.trees.size(), 1u);
    // The report is the Newick text itself, the same string that the tree window receives; its
    // leaves are the columns, not the rows.
    EXPECT_EQ(ui.trees[0].newick, report);
    for (const char* name : {"a", "b", "c", "d"}) EXPECT_NE(report.find(name), std::string::npos);
    EXPECT_EQ(report.back(), ';');
}

TEST_F(StatsRuns, PrincipalComponentsReport) {
    const std::string data = "a\tb\tc\n1\t2\t9\n2\t4\t7\n3\t5\t8\n4\t9\t1\n5\t9\t2\n";
    EXPECT_FALSE(Run(StatsProcedure::PCA, data).empty());
}

TEST_F(StatsRuns, AVariableWithoutSpreadIsNamedAsTheCause) {
    // Column c is 5 in every row, so its standard deviation is 0 and a correlation with it would
    // be 0 / 0.
    const std::string data = "a\tb\tc\n1\t2\t5\n2\t4\t5\n3\t5\t5\n4\t9\t5\n";
    const std::string message = "A variable has the same value in every case, so its correlations are not defined.";
    EXPECT_EQ(test::Raised([&] { Run(StatsProcedure::ClusterAnalysis, data); }).description, message);
    // The refusal must come before the tree window is asked for anything.
    EXPECT_TRUE(ui.trees.empty());
    EXPECT_EQ(test::Raised([&] { Run(StatsProcedure::PCA, data); }).description, message);
    // A table of names without a case: no correlation, no tree drawn from NaN.
    EXPECT_EQ(test::Raised([&] { Run(StatsProcedure::ClusterAnalysis, "a\tb\tc\n"); }).description, message);
    EXPECT_TRUE(ui.trees.empty());
}

TEST_F(StatsRuns, AMillionRowsAndAHundredThousandColumns) {
    std::string data = "y\tx\n";
    for (int i = 0; i < 1000000; ++i) data += std::to_string(i % 97) + "\t" + std::to_string(i) + "\n";
    const std::string report = Run(StatsProcedure::Lowess, data);
    // Report rows begin with the row number, counted from 1, so this is the last but one of a
    // million rows, whose x is 999998. Finding it shows that the table is not cut short.
    EXPECT_NE(report.find("\r\n999999 "), std::string::npos);
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].x.size(), 1000000u);

    std::string header = "c1", row = "0";
    for (int c = 1; c < 100000; ++c) {
        header += "\tc" + std::to_string(c + 1);
        row += "\t" + std::to_string(c);
    }
    const StatsDataTable wide = Read(header + "\n" + row + "\n" + row + "\n", '\t', false, true);
    EXPECT_EQ(wide.NumCols, 100000);
    EXPECT_EQ(wide.NumRows, 2);
    // Cells hold their zero-based column, so the last of 100000 columns reads "99999" although its
    // label is c100000.
    EXPECT_EQ(wide.Cells[1][99999], "99999");
}

TEST(StatsProtocols, ProceduresAndLayouts) {
    EXPECT_EQ(ProcedureFor("Regression", "Lowess regression"), StatsProcedure::Lowess);
    // An entry without a procedure behind it maps to None, and a category without an example gives
    // an empty layout; neither raises an error.
    EXPECT_EQ(ProcedureFor("Regression", "Simple regression"), StatsProcedure::None);
    EXPECT_EQ(ProcedureFor("Miscelaneous", "Runs test"), StatsProcedure::None);
    EXPECT_EQ(ExampleLayoutFor("Regression", 0).substr(0, 11), "Y  X\r\nY1 X1");
    EXPECT_EQ(ExampleLayoutFor("Regression", 1).substr(0, 14), "Y  X1  X2  ...");
    EXPECT_EQ(ExampleLayoutFor("ANOVA", 0), "");
    EXPECT_EQ(StatsCategories().size(), 10u);
    // Position 6 is the four-parameter model, and it is also the fixture's default.
    EXPECT_EQ(NonlinearParameterCount(6), 4);
}

}  // namespace
}  // namespace korvi::stats
