/*
 * Maps the category and protocol names of the statistics window to a StatsProcedure and runs it on
 * the shared StatsRunOptions, giving back the report text. Apart from one-way ANOVA, which parses
 * its own group layout, the runs read the data text into a StatsDataTable, arrange it as the
 * procedure needs, convert the cells to numbers and pass them to a numeric routine. Reading
 * changes the options, since the data text and the delimiter are rewritten in place. Data a run
 * cannot use leave it as a StatsInputError, which RunStatsProcedure lets through to its caller.
 * Lowess and cluster analysis also ask the host to show a chart or a tree.
 */
#include "stats/StatsRuns.h"

#include <algorithm>
#include <cmath>

#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "numeric/DistMatrix.h"
#include "numeric/Matrix.h"
#include "numeric/MultiVar.h"
#include "numeric/PrintUtil.h"
#include "numeric/StepwiseRegression.h"
#include "numeric/mNumRec.h"
#include "stats/MathStat.h"
#include "stats/MeanTests.h"
#include "stats/StatProcANOVA.h"
#include "stats/StatProcNLIN.h"
#include "stats/StatsInputError.h"
#include "stats/StatsText.h"
#include "stats/mLOWESS.h"
#include "tree/build/mUPGMA.h"
#include "foundation/HostRequests.h"

namespace korvi::stats {

namespace {

using numeric::Matrix;

// Joins the lines with kCrLf. With lastBreak false the break after the last line is left out, so
// "a" and "b" give a, break, b; an empty list gives empty text either way.
std::string Lines(const std::vector<std::string>& lines, bool lastBreak = true) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (lastBreak || i + 1 < lines.size()) text += kCrLf;
    }
    return text;
}

// Y stands before X because a dependent index below 1 makes SplitDVBlocks take the first variable
// as dependent and the next one as predictor.
const std::string kYXLayout = Lines({"Y  X", "Y1 X1", "Y2 X2", ".  .", "Y  X  Freq", "Y1 X1 F1", "Y2 X2 F2", ".  .  .",
                                     "where the last column is the frequency"},
                                    false);
const std::string kMultipleXLayout = Lines({"Y  X1  X2  ...", "Y1 X11 X12 ...", "Y2 X21 X22 ...", "......"}, false);
const std::string kPairedLayout = Lines({"Group1 Group2", " 0.076  0.123", " 0.074  0.120", " 0.066  0.110",
                                         " 0.054  0.99", " 0.078  0.98"});
// The id column comes first and the values second, which is how SplitTwoGroups reads them when the
// values column is any but the first. Ids are compared as text, so names serve as well as numbers.
const std::string kGroupIdLayout = Lines(
    {"GroupID VariableName", "      1        0.076", "      1        0.062", "      1        0.061",
     "      1        0.066", "      2        0.162", "      2        0.161", "      2        0.176",
     "      2        0.162", "      2        0.161", "", "The GroupID could be alphanumeric, e.g., ",
     "GroupID VariableName", "   Male        0.076", "   Male        0.062", "   Male        0.061",
     "   Male        0.066", " Female        0.162", " Female        0.161", " Female        0.176",
     " Female        0.162", " Female        0.161"});
const std::string kDataMatrixLayout =
    Lines({"X1  X2  X3 ...  Xn", "X11 X12 X13 ... X1n", "X21 X22 X23 ... X2n", "... ... ... ... ...",
           "Xm1 Xm2 Xm3 ... Xmn"});

// Takes the options by non-const reference because ReadDataTable rewrites o.data and sets
// o.delimiter to a tab. The two change together, so a second run on the same options still finds
// the delimiter that its data use.
StatsDataTable ReadTable(StatsRunOptions& o) {
    StatsDataTable table;
    ReadDataTable(o.data, table, o.rowLabels, o.colLabels, o.delimiter, o.lineBreak);
    return table;
}

// A range that runs backwards, such as "5-3", parses to an empty list, and reading element 0 of it
// would be undefined behaviour. The index itself is not checked here; ResponseLast and
// SplitTwoGroups test it against the table.
int FirstIndex(const StatsRunOptions& o) {
    if (o.DVInd.empty()) throw StatsInputError("frmStats", "The indices of the dependent variable name no column.");
    return o.DVInd[0];
}

// The dependent variable and one predictor of the regression-type runs.
struct XYData {
    // Parallel by case: x[i] and y[i] come from the same row of blocks.
    std::vector<double> x, y;
    std::string xName, yName;
    // Kept beside the converted columns because the nonlinear fit also needs blocks.Freq.
    DVBlocks blocks;
};

XYData ReadXY(StatsRunOptions& o) {
    const StatsDataTable table = ReadTable(o);
    XYData d;
    // Asks for one dependent variable and one predictor, so element 0 of each name list below is
    // the one wanted. DVInd {0} makes variable 0 dependent and variable 1 the predictor; DVInd {1}
    // makes variable 1 dependent and variable 0 the predictor.
    SplitDVBlocks(table, d.blocks, 1, 1, o.DVInd, o.freqColumn, o.variablesInColumns);
    d.xName = d.blocks.PredNames[0];
    d.yName = d.blocks.DVNames[0];
    d.x = BlockColumn(d.blocks.Pred, d.blocks.NumObs, 0, d.xName);
    d.y = BlockColumn(d.blocks.DV, d.blocks.NumObs, 0, d.yName);
    return d;
}

// The numbers of a case matrix.
Matrix CaseNumbers(const CaseMatrix& cases) {
    // One row per case and one column per variable. A cell that is not a number is refused by case
    // and variable name, and the variable's 1-based number stands in when VarNames is too short to
    // hold a name.
    Matrix X(cases.NumObs, cases.NumVar);
    for (long i = 0; i < cases.NumObs; ++i)
        for (long v = 0; v < cases.NumVar; ++v)
            X(i, v) = CellNumber(cases.Data[i][v], "case " + std::to_string(i + 1) + ", variable " +
                                                       (static_cast<std::size_t>(v) < cases.VarNames.size()
                                                            ? cases.VarNames[v]
                                                            : std::to_string(v + 1)));
    return X;
}

// The table's columns as numbers, the response (0-based column `response`)
// last and the others before it in their order, with their names alike.
void ResponseLast(const StatsDataTable& table, int response, Matrix& X, std::vector<std::string>& names) {
    // Checked before anything is indexed. The message counts columns from 1, so index 4 in a table
    // of four columns is reported as column 5.
    if (response < 0 || response >= table.NumCols)
        throw StatsInputError("frmStats", "The response column " + std::to_string(response + 1) +
                                              " lies outside the table, which has " + std::to_string(table.NumCols) +
                                              " columns.");
    // The order of the source columns in X. With four columns and response 1 it becomes 0, 2, 3,
    // 1, so the response lands in column 3.
    std::vector<long> order;
    for (long c = 0; c < table.NumCols; ++c)
        if (c != response) order.push_back(c);
    order.push_back(response);
    X = Matrix(table.NumRows, table.NumCols);
    names.clear();
    // Names and columns are filled in the same pass, so names[k] belongs to column k of X. The
    // table must hold a label for each column, since ColLabels[c] is read unchecked.
    for (std::size_t k = 0; k < order.size(); ++k) {
        const long c = order[k];
        names.push_back(table.ColLabels[c]);
        for (long r = 0; r < table.NumRows; ++r)
            X(r, k) = CellNumber(table.Cells[r][c], "row " + std::to_string(r + 1) + ", column " + table.ColLabels[c]);
    }
}

void Tell(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information); }

// An empty list counts as equal: all_of then returns true without calling the lambda, so front()
// is not evaluated on an empty vector.
bool AllEqual(const std::vector<double>& values) {
    return std::ranges::all_of(values, [&](double v) { return v == values.front(); });
}

// Asks about the spread within groups only. Groups {3, 3} and {5, 5} give true although their
// means differ, because the within-group variance that the tests divide by is zero.
bool EveryGroupConstant(const std::vector<std::vector<double>>& groups) {
    return std::ranges::all_of(groups, AllEqual);
}

// Compares each column with its first row and stops at the first difference. With a single row
// there is nothing to compare, so any column counts as constant.
bool HasConstantColumn(const Matrix& X) {
    for (std::size_t c = 0; c < X.cols(); ++c) {
        bool constant = true;
        for (std::size_t r = 1; r < X.rows() && constant; ++r) constant = X(r, c) == X(0, c);
        if (constant) return true;
    }
    return false;
}

// The last column (the response) is a linear function of the others: its
// residual after a least-squares fit with an intercept (by Gram-Schmidt over
// the columns) is nothing next to its own spread.
bool ResponseFittedExactly(const Matrix& X) {
    const std::size_t n = X.rows(), last = X.cols() - 1;
    if (n == 0 || X.cols() == 0) return false;
    // Each entry is 1/sqrt(n) so that the vector has length 1, as removeBasis requires of its
    // basis. For n = 4 each entry is 0.5, and four squares of 0.25 add up to 1. This vector plays
    // the part of the intercept.
    std::vector<std::vector<double>> basis{std::vector<double>(n, 1.0 / std::sqrt(static_cast<double>(n)))};
    const auto removeBasis = [&](std::vector<double>& v) {
        for (const auto& q : basis) {
            // The dot product uses v as already reduced by the earlier basis vectors, not the
            // column as it came in, which keeps rounding errors smaller when the columns are
            // nearly dependent.
            double dot = 0;
            for (std::size_t r = 0; r < n; ++r) dot += q[r] * v[r];
            for (std::size_t r = 0; r < n; ++r) v[r] -= dot * q[r];
        }
    };
    const auto norm = [&](const std::vector<double>& v) {
        double s = 0;
        for (const double x : v) s += x * x;
        return std::sqrt(s);
    };
    std::vector<double> response(n);
    for (std::size_t r = 0; r < n; ++r) response[r] = X(r, last);
    // Only the constant vector is in the basis at this point, so this subtracts the mean. A
    // response of 1, 2, 3 becomes -1, 0, 1, and spread is the square root of 2, about 1.414.
    removeBasis(response);
    const double spread = norm(response);
    for (std::size_t c = 0; c < last; ++c) {
        std::vector<double> v(n);
        for (std::size_t r = 0; r < n; ++r) v[r] = X(r, c);
        removeBasis(v);
        const double length = norm(v);
        // Nothing is left of a column that is constant or a combination of earlier columns.
        // Scaling such a remainder to length 1 would turn rounding noise into a false direction
        // and take it out of the response as well.
        if (length <= 1e-12) continue;
        for (double& x : v) x /= length;
        basis.push_back(std::move(v));
    }
    removeBasis(response);
    // The limit is relative to the spread, so the unit of the response does not matter. With a
    // spread of 1.414 the fit counts as exact once the residual length is about 1.4e-9 or less.
    return norm(response) <= 1e-9 * spread;
}

// Runs a computation that divides by the spread of the data. When the data
// have none (asked of `noSpread` only then), its division by zero or overflow
// is refused in the user's terms; otherwise the error is an unexpected one
// and keeps its box.
template <class NoSpread, class Step>
void RefuseNoSpread(const char* source, const std::string& message, NoSpread noSpread, Step step) {
    // noSpread is asked only after step has failed, so it has to judge the data as they were
    // before the run. Where step alters them, the caller must take the answer beforehand, as DoPCA
    // does.
    try {
        step();
    } catch (const RunError& e) {
        // The bare throw passes on the same error object. A StatsInputError raised inside step
        // also goes through unchanged, because its number is TypeMismatch.
        if ((e.number() != errnum::DivisionByZero && e.number() != errnum::Overflow) || !noSpread()) throw;
        throw StatsInputError(source, message);
    }
}

const char* const kConstantVariable = "A variable has the same value in every case, so its correlations are not defined.";

// The groups of the ANOVA layout: ">name" lines, each followed by a line of
// values.
struct AnovaGroups {
    // Parallel lists: values[i] holds the numbers of the group names[i], and ReadAnovaGroups
    // appends to both together.
    std::vector<std::string> names;
    std::vector<std::vector<double>> values;
};

AnovaGroups ReadAnovaGroups(std::string data) {
    const std::string lineBreak = DetectLineBreak(data);
    AnovaGroups g;
    // Piece 0 is whatever stands before the first ">", so the loop starts at 1. Data without any
    // ">" therefore give no groups, which DoOneWayANOVA refuses by its count.
    const std::vector<std::string> pieces = SplitAt(data, ">");
    for (std::size_t p = 1; p < pieces.size(); ++p) {
        const std::vector<std::string> lines = SplitAt(pieces[p], lineBreak.empty() ? "\n" : lineBreak);
        const std::string name = lines[0];
        // A name without a line after it gets empty text here instead of an index past the end.
        const std::string valueLine = lines.size() > 1 ? SpacesToTab(TrimBlanks(lines[1])) : "";
        long count = 0;
        std::vector<std::string> cells;
        // Blanks have been turned into tabs by now, so one separator covers values parted by
        // spaces or by tabs.
        SplitRuns(valueLine, count, cells, "\t");
        std::vector<double> values;
        for (long i = 0; i < count; ++i)
            values.push_back(CellNumber(cells[i], "group " + name + ", value " + std::to_string(i + 1)));
        g.names.push_back(name);
        g.values.push_back(std::move(values));
    }
    return g;
}

std::string AnovaReport(const AnovaGroups& g, const OneWayANOVAResult& r) {
    // The rule of 54 characters is the width of a full row: a label of 6, then fields of 5, 13,
    // 13, 9 and 8. Change a field width together with the heading and the rules.
    std::string t = Lines({"Part I. Analysis of variance", std::string(54, '='), "                  Sum of         Mean",
                           "Source   DF      Squares       Square  F Value       p", std::string(54, '-')});
    t += " Model" + FormatNumFixed(r.dfBetween, 5, 0) + FormatNumFixed(r.ssBetween, 13, 3) +
         FormatNumFixed(r.msBetween, 13, 3) + FormatNumFixed(r.F, 9, 3) + FormatNumFixed(r.P, 8, 4) + kCrLf;
    t += " Error" + FormatNumFixed(r.dfWithin, 5, 0) + FormatNumFixed(r.ssWithin, 13, 3) +
         FormatNumFixed(r.msWithin, 13, 3) + kCrLf;
    // The total degrees of freedom are the sum of the two parts. Three groups of five values give
    // 2 between and 12 within, so 14, one less than the 15 values.
    t += " Total" + FormatNumFixed(r.dfBetween + r.dfWithin, 5, 0) + FormatNumFixed(r.ssTotal, 13, 3) + kCrLf;
    t += kCrLf + std::string(54, '=') + kCrLf + "Part II: Descriptive statistics:" + kCrLf + std::string(82, '=') +
         kCrLf + "Class                    N          Mean           STD      Skewness      Kurtosis" + kCrLf +
         std::string(82, '-');
    // The second table's rows add up to the 82 characters of its rules: a name of 20, a count of 6
    // and four fields of 14. Each row starts with its break, so the closing rule needs one before
    // it.
    for (std::size_t i = 0; i < g.names.size(); ++i) {
        double mean = 0, sd = 0, skewness = 0, kurtosis = 0;
        numeric::DescriptiveMoments(g.values[i], static_cast<int>(g.values[i].size()), mean, sd, skewness, kurtosis);
        t += kCrLf + PadFixed(g.names[i], 20, true) + FormatNumFixed(static_cast<double>(g.values[i].size()), 6, 0) +
             FormatNumFixed(mean, 14, 3) + FormatNumFixed(sd, 14, 3) + FormatNumFixed(skewness, 14, 3) +
             FormatNumFixed(kurtosis, 14, 3);
    }
    return t + kCrLf + std::string(82, '=');
}

}  // namespace

// The names double as keys: ProcedureFor compares them letter by letter and ExampleLayoutFor goes
// by category name and protocol position. Respelling an entry or moving a protocol here means
// changing those functions too. The list is built on the first call, and the reference stays valid
// afterwards.
const std::vector<StatsCategory>& StatsCategories() {
    static const std::vector<StatsCategory> categories{
        {"Descriptive", {"Univariate statistics", "Normality test", "F-test of heteroscedasticity"}},
        {"Two-group tests", {"Paired-sample t-text", "Unpaired two sammple t-test", "Mann-Whitney test"}},
        {"ANOVA", {"One-way ANOVA", "Two-way ANOVA", "Factorial ANOVA"}},
        {"Correlation",
         {"Pearson correlation", "Spearman correlation", "Multiple correlation", "Partial correlation",
          "Canonical correlation"}},
        {"Regression",
         {"Simple regression", "Multiple regression", "Polynomial regression", "Stepwise regression",
          "Nonlinear regression", "Lowess regression"}},
        {"Multivariate (exploratory)", {"Principal component analysis", "Correspondence analysis", "Cluster analysis"}},
        {"Multivariate (hypothesis-testing)",
         {"Multivariate ANOVA", "Descriminant function analysis", "Canonical correlation"}},
        {"Categorical", {"Goodness of fit test", "2D Contingency table", "3D contingency table"}},
        {"Distribution", {"Fit discrete distribution", "Fit gamma distribution"}},
        {"Miscelaneous", {"Runs test"}},
    };
    return categories;
}

// Matches category and protocol together, since a protocol name can occur twice: "Canonical
// correlation" stands under two categories. A pair not in the table gives None, for which
// RunStatsProcedure returns an empty report.
StatsProcedure ProcedureFor(const std::string& category, const std::string& protocol) {
    struct Entry {
        const char* category;
        const char* protocol;
        StatsProcedure procedure;
    };
    static const Entry entries[] = {
        {"Two-group tests", "Mann-Whitney test", StatsProcedure::MannWhitney},
        {"ANOVA", "One-way ANOVA", StatsProcedure::OneWayANOVA},
        {"Correlation", "Spearman correlation", StatsProcedure::Spearman},
        {"Regression", "Multiple regression", StatsProcedure::MultipleRegression},
        {"Regression", "Stepwise regression", StatsProcedure::StepwiseRegression},
        {"Regression", "Nonlinear regression", StatsProcedure::NonlinearRegression},
        {"Regression", "Lowess regression", StatsProcedure::Lowess},
        {"Multivariate (exploratory)", "Principal component analysis", StatsProcedure::PCA},
        {"Multivariate (exploratory)", "Cluster analysis", StatsProcedure::ClusterAnalysis},
    };
    for (const Entry& e : entries)
        if (category == e.category && protocol == e.protocol) return e.procedure;
    return StatsProcedure::None;
}

// protocolIndex is the 0-based position in the category's list in StatsCategories. In
// "Regression", 1 and 3 are multiple and stepwise regression, the two that take several
// predictors; in "Two-group tests", 0 is the paired test. Categories not named here have no
// example and give empty text.
std::string ExampleLayoutFor(const std::string& category, int protocolIndex) {
    if (category == "Two-group tests") return protocolIndex == 0 ? kPairedLayout : kGroupIdLayout;
    if (category == "Regression")
        return protocolIndex == 1 || protocolIndex == 3 ? kMultipleXLayout : kYXLayout;
    if (category == "Multivariate (exploratory)") return kDataMatrixLayout;
    return "";
}

// The position in this list is the modelPosition of the run options. NonlinearParameterCount and
// DoNonlinearFit depend on the same order.
const std::vector<std::string>& NonlinearModels() {
    static const std::vector<std::string> models{"Holling's disk equation", "Hill function", "Sigmoidal 1",
                                                 "Sigmoidal 2",           "Sigmoidal 3",   "Sigmoidal 4",
                                                 "Sigmoidal 5"};
    return models;
}

// counts runs parallel to NonlinearModels: position 5, "Sigmoidal 4", has 3 parameters and
// position 6, "Sigmoidal 5", has 4, the sizes DoNonlinearFit uses. A position outside 0 to 6 gives
// 0.
int NonlinearParameterCount(int modelPosition) {
    static const int counts[] = {3, 3, 1, 2, 3, 3, 4};
    return modelPosition >= 0 && modelPosition < 7 ? counts[modelPosition] : 0;
}

const std::vector<std::string>& NonlinearParameterNames() {
    static const std::vector<std::string> names{"A", "B", "C", "D", "E", "F"};
    return names;
}

void DoLowess(StatsRunOptions& o, std::string& report) {
    const XYData d = ReadXY(o);
    const int n = static_cast<int>(d.x.size());
    std::vector<double> fitted(n), weights(n), residuals(n);
    // Both fits write the report and fill fitted, which the chart then draws as a second series
    // over the same x values as the data. The throw below keeps a failed fit from reaching the
    // chart.
    const bool done = o.localLinear
                          ? LowessRobust(d.x, d.y, n, fitted, weights, residuals, true, true, o.F, o.NumStep, 4, report)
                          : LowessLocalPoly(d.x, d.y, n, fitted, residuals, true, true, o.F, true, 4, report);
    // The robust fit gives false only for fewer than two points.
    if (!done)
        throw StatsInputError("DoLowess", "Lowess by local linear regression needs at least 2 points; the data hold " +
                                              std::to_string(n) + ".");
    ChartShowRequest chart;
    chart.title = d.yName;
    chart.graphType = 9;
    chart.xName = d.xName;
    chart.yName = d.yName;
    chart.x = d.x;
    chart.series = {d.y, fitted};
    chart.labels = {d.yName, "PredY"};
    chart.xAllowNegative = true;
    chart.yAllowNegative = true;
    host().showChart(chart);
}

void DoSpearman(StatsRunOptions& o, std::string& report) {
    const StatsDataTable table = ReadTable(o);
    // Counts the variables on the table as read, before any split, so the orientation decides
    // which dimension is meant: a table of 10 rows and 2 columns holds 2 variables in columns but
    // 10 in rows.
    const long m = o.variablesInColumns ? table.NumCols : table.NumRows;
    report.clear();
    // A wrong number of variables is told to the user in a message box and the run ends normally
    // with an empty report, whereas too few cases are raised as a StatsInputError further down.
    if (m != 2) {
        Tell("Spearman correlation compares two variables; the data hold " + std::to_string(m) + ".");
        return;
    }
    DVBlocks blocks;
    SplitDVBlocks(table, blocks, 1, 1, o.DVInd, o.freqColumn, o.variablesInColumns);
    std::vector<double> x = BlockColumn(blocks.Pred, blocks.NumObs, 0, blocks.PredNames[0]);
    std::vector<double> y = BlockColumn(blocks.DV, blocks.NumObs, 0, blocks.DVNames[0]);
    if (blocks.NumObs < 3)
        throw StatsInputError("DoSpearman", "Spearman correlation needs at least three cases; the data hold " +
                                                std::to_string(blocks.NumObs) + ".");
    int df = 0;
    double rs = 0, P = 0;
    numeric::SpearmanRankCorr(x, y, static_cast<int>(blocks.NumObs), df, rs, P, true, report);
}

void DoOneWayANOVA(StatsRunOptions& o, std::string& report) {
    // Parses o.data directly, without ReadTable, because the ">name" layout is not a delimited
    // table. ReadAnovaGroups works on its own copy, so the options stay as they were.
    const AnovaGroups g = ReadAnovaGroups(o.data);
    const int k = static_cast<int>(g.names.size());
    if (k < 2)
        throw StatsInputError("DoOneWayANOVA",
                              "One-way ANOVA needs at least two groups, each a line \">name\" followed by a line of "
                              "its values; the data hold " +
                                  std::to_string(k) + ".");
    std::vector<int> sizes;
    for (int i = 0; i < k; ++i) {
        // A single value has no variance of its own, as the sample variance divides by n - 1,
        // which would be 0. The check also catches a name with no values after it.
        if (g.values[i].size() < 2)
            throw StatsInputError("DoOneWayANOVA", "Group " + g.names[i] + " has fewer than two values.");
        sizes.push_back(static_cast<int>(g.values[i].size()));
    }
    // Two groups get a two-sample t-test report instead of the ANOVA table; from three groups on,
    // the F ratio is computed and AnovaReport lays it out.
    if (k == 2) {
        RefuseNoSpread("DoOneWayANOVA", "The two groups have no variance: the t-test is not defined.",
                       [&] { return EveryGroupConstant(g.values); }, [&] {
            TwoSampleTTestReport(g.values[0], g.values[1], sizes[0], sizes[1], true, report, g.names[0], g.names[1]);
        });
        return;
    }
    OneWayANOVAResult r;
    RefuseNoSpread("DoOneWayANOVA", "The values within every group are equal: the F ratio is not defined.",
                   [&] { return EveryGroupConstant(g.values); }, [&] { OneWayANOVA(g.values, k, sizes, r); });
    report = AnovaReport(g, r);
}

void DoNonlinearFit(StatsRunOptions& o, std::string& report) {
    const int position = o.modelPosition;
    // Decided before the data are read, so for any other position the options keep their data text
    // and delimiter as given.
    if (position != 5 && position != 6) {
        report = "Error in NLINFreq.";
        return;
    }
    const XYData d = ReadXY(o);
    const unsigned char code = position == 5 ? kLogistic3 : kLogistic4;
    const int k = position == 5 ? 3 : 4;
    std::vector<double> local(k, 0.0);
    // A reference, not a copy: when the options carry a parameter vector, the fit works directly
    // on it and the caller sees the result there. Otherwise the local vector serves for this run
    // only.
    std::vector<double>& params = o.NLINParam ? *o.NLINParam : local;
    // Gives the vector exactly k entries, as the fit expects. Values already there are kept,
    // missing ones become 0 and surplus ones are dropped: {2, 5} with k = 3 becomes {2, 5, 0}.
    params.resize(k, 0.0);
    double RSS = 0;
    const int n = static_cast<int>(d.x.size());
    // blocks.Freq is filled only when the table has a frequency column, so the freqColumn flag
    // goes along with it.
    if (!NLINFreq(d.x, d.y, o.freqColumn, n, k, params, code, RSS, d.blocks.Freq)) {
        report = "Error in NLINFreq.";
        return;
    }
    report = NLINReport(d.yName, d.xName, params, code, RSS, n);
}

void DoMultipleRegression(StatsRunOptions& o, std::string& report) {
    const StatsDataTable table = ReadTable(o);
    Matrix X;
    std::vector<std::string> names;
    ResponseLast(table, FirstIndex(o), X, names);
    // k counts the predictors, that is all columns but the response. As ResponseLast puts the
    // response last, k is also its column in X: four columns give k = 3, and y is read from column
    // 3.
    const int k = static_cast<int>(table.NumCols) - 1;
    const int n = static_cast<int>(table.NumRows);
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) y[i] = X(i, k);
    // The response's name is taken out so that names holds just the k predictors, in step with the
    // first k columns of X.
    const std::string response = names.back();
    names.pop_back();
    std::vector<double> b, fitted, residuals;
    numeric::MultipleRegression(X, y, k, n, names, response, b, fitted, residuals, report);
}

void DoStepwiseRegression(StatsRunOptions& o, std::string& report) {
    const StatsDataTable table = ReadTable(o);
    Matrix X;
    std::vector<std::string> names;
    ResponseLast(table, FirstIndex(o), X, names);
    std::vector<double> b, fitted, residuals;
    RefuseNoSpread("DoStepwiseRegression",
                   "A variable has the same value in every case, or the response is fitted exactly: the regression "
                   "is not defined.",
                   [&] { return HasConstantColumn(X) || ResponseFittedExactly(X); }, [&] {
                       // Here X and names keep the response as their last entry, unlike in
                       // DoMultipleRegression, where it is handed over separately; the first
                       // argument still counts the predictors only.
                       numeric::StepwiseRegression(static_cast<int>(table.NumCols) - 1,
                                                   static_cast<int>(table.NumRows), X, names, o.InP, o.OutP, b, fitted,
                                                   residuals, true, report);
                   });
}

void DoPCA(StatsRunOptions& o, std::string& report) {
    const StatsDataTable table = ReadTable(o);
    CaseMatrix cases;
    ArrangeCaseMatrix(table, cases, o.freqColumn, o.variablesInColumns);
    // Not const, because the analysis standardises the matrix in place; after the run it no longer
    // holds the numbers that were read.
    Matrix X = CaseNumbers(cases);
    Matrix scores, eigenvectors;
    std::vector<double> eigenvalues;
    if (o.NumPC < 1) throw StatsInputError("DoPCA", "The number of components should be at least 1.");
    // Asked before the run, which standardises X in place.
    const bool constant = HasConstantColumn(X);
    RefuseNoSpread("DoPCA", kConstantVariable, [&] { return constant; }, [&] {
        numeric::PrincipalComponents(X, static_cast<int>(cases.NumObs), static_cast<int>(cases.NumVar),
                                     cases.VarNames, o.correlation, scores, o.NumPC, eigenvalues, eigenvectors,
                                     o.progress, true, true, false, 0, report, 1e-5);
    });
}

// Clusters the variables, not the cases: the leaves of the tree carry the variable names, and
// their distances come from the correlations between variables.
void DoClusterTree(StatsRunOptions& o, std::string& report) {
    const StatsDataTable table = ReadTable(o);
    CaseMatrix cases;
    ArrangeCaseMatrix(table, cases, o.freqColumn, o.variablesInColumns);
    const Matrix X = CaseNumbers(cases);
    const int m = static_cast<int>(cases.NumVar);
    if (m < 2) throw StatsInputError("DoClusterTree", "Cluster analysis needs at least two variables.");
    Matrix r(m, m);
    RefuseNoSpread("DoClusterTree", kConstantVariable, [&] { return HasConstantColumn(X); },
                   [&] { CorrMatrix(X, r, static_cast<int>(cases.NumObs), m, true); });
    // Turns correlation into distance: 1 becomes 0, 0 becomes 1 and -1 becomes 2, so variables
    // that rise together join first. Only entries below the diagonal are converted; the rest of r
    // keeps the correlations.
    for (int i = 1; i < m; ++i)
        for (int j = 0; j < i; ++j) r(i, j) = 1 - r(i, j);
    double length = 0;
    std::string tree;
    tree::BuildUPGMATree(numeric::DistMatrix::FromSquare(cases.VarNames, r), false, false, tree, length);
    report = tree;
    TreeShowRequest show;
    show.newick = tree;
    show.title = "Cluster analysis";
    host().showTree(show);
}

void SplitTwoGroups(const StatsDataTable& table, int valueColumn, std::vector<double>& sample1,
                    std::vector<double>& sample2, std::string& name1, std::string& name2) {
    // The ids are taken from the first column, or from the second when the first holds the values.
    // With three columns and values in column 2, the ids come from column 0 and column 1 is
    // ignored.
    const int idColumn = valueColumn == 0 ? 1 : 0;
    // The last condition catches a table of one column: values in column 0 put the ids in column
    // 1, which does not exist.
    if (valueColumn < 0 || valueColumn >= table.NumCols || idColumn >= table.NumCols)
        throw StatsInputError("SplitTwoGroups", "The Mann-Whitney test needs a column of group ids and a column of "
                                                "values; the values column " +
                                                    std::to_string(valueColumn + 1) + " is not in the table.");
    if (table.NumRows < 1) throw StatsInputError("SplitTwoGroups", "The data hold no rows.");
    std::vector<double> a, b;
    std::string first = TrimBlanks(table.Cells[0][idColumn]), second;
    // A flag of its own is needed because a blank id is also a group; an empty second could not
    // tell "none seen yet" from "seen and blank".
    bool haveSecond = false;
    for (long r = 0; r < table.NumRows; ++r) {
        // Trimmed like the first id, so padding does not split a group. The rows of the two groups
        // may be mixed: ids 1, 2, 1 put rows 1 and 3 in the first sample and row 2 in the second.
        const std::string id = TrimBlanks(table.Cells[r][idColumn]);
        const double value = CellNumber(table.Cells[r][valueColumn],
                                        "row " + std::to_string(r + 1) + ", column " + table.ColLabels[valueColumn]);
        if (id == first) {
            a.push_back(value);
            continue;
        }
        if (!haveSecond) {
            second = id;
            haveSecond = true;
        } else if (id != second) {
            throw StatsInputError("SplitTwoGroups", "The Mann-Whitney test compares two groups, but row " +
                                                        std::to_string(r + 1) + " holds a third group id, " + id +
                                                        ", beside " + first + " and " + second + ".");
        }
        b.push_back(value);
    }
    if (!haveSecond) throw StatsInputError("SplitTwoGroups", "All rows hold the same group id, " + first + ".");
    // The results are handed over only after every row has passed, so a refusal leaves the
    // caller's samples and names untouched. The group of the first row is always sample 1.
    sample1 = std::move(a);
    sample2 = std::move(b);
    name1 = first;
    name2 = second;
}

void DoMannWhitney(StatsRunOptions& o, std::string& report) {
    // The layout has its ids and values in columns whatever was chosen. The change is made in the
    // caller's options and stays there after the run.
    o.variablesInColumns = true;
    const StatsDataTable table = ReadTable(o);
    std::vector<double> sample1, sample2;
    std::string name1, name2;
    SplitTwoGroups(table, FirstIndex(o), sample1, sample2, name1, name2);
    double U = 0, P = 0;
    MannWhitneyTest(sample1, sample2, static_cast<int>(sample1.size()), static_cast<int>(sample2.size()), name1, name2,
                    U, P, true, report);
}

// The report stays empty for None and for a Spearman run with the wrong number of variables, so
// empty text does not by itself mean an error. The options are passed on by reference, so the
// changes a run makes to them remain visible to the caller.
std::string RunStatsProcedure(StatsProcedure procedure, StatsRunOptions& options) {
    std::string report;
    switch (procedure) {
        case StatsProcedure::MannWhitney: DoMannWhitney(options, report); break;
        case StatsProcedure::OneWayANOVA: DoOneWayANOVA(options, report); break;
        case StatsProcedure::Spearman: DoSpearman(options, report); break;
        case StatsProcedure::MultipleRegression: DoMultipleRegression(options, report); break;
        case StatsProcedure::StepwiseRegression: DoStepwiseRegression(options, report); break;
        case StatsProcedure::NonlinearRegression: DoNonlinearFit(options, report); break;
        case StatsProcedure::Lowess: DoLowess(options, report); break;
        case StatsProcedure::PCA: DoPCA(options, report); break;
        case StatsProcedure::ClusterAnalysis: DoClusterTree(options, report); break;
        case StatsProcedure::None: break;
    }
    return report;
}

}  // namespace korvi::stats
