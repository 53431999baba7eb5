// The multiple-regression report against R's lm on two of R's own data sets:
// mtcars (mpg on wt, hp and qsec) and longley (Employed on the other six, a
// classic test of a solver's accuracy). R writes each table as the
// statistics window reads it and lm's coefficients, t values and partial
// correlations (t / sqrt(t^2 + residual df)); the table then goes through
// the window's road.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stats/StatsRuns.h"
#include "support/Installed.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::stats {
namespace {

const char* const kLmScript = R"R(
args <- commandArgs(trailingOnly = TRUE)
sets <- list(mtcars = mtcars[, c("mpg", "wt", "hp", "qsec")], longley = longley)
responses <- c(mtcars = "mpg", longley = "Employed")
for (name in names(sets)) {
  d <- sets[[name]]
  write.table(format(d, digits = 17), file.path(args[1], paste0(name, ".tsv")), sep = "\t", quote = FALSE,
              row.names = FALSE)
  y <- responses[[name]]
  fit <- lm(reformulate(setdiff(names(d), y), y), data = d)
  s <- summary(fit)$coefficients
  df <- fit$df.residual
  for (v in rownames(s)) {
    t <- s[v, "t value"]
    cat(name, v, sprintf("%.17g %.17g %.17g", s[v, "Estimate"], t, t / sqrt(t^2 + df)), "\n")
  }
}
)R";

struct LmRow {
    double coefficient = 0, t = 0, partial = 0;
};

// Per data set and variable ("(Intercept)" among them), lm's row.
using LmRows = std::map<std::string, std::map<std::string, LmRow>>;

struct OracleRun {
    LmRows rows;
    std::map<std::string, std::string> tables;
};

OracleRun RunLm() {
    test::TempFolder folder;
    std::ofstream(folder / "lm.R") << kLmScript;
    const std::string command =
        "Rscript --vanilla " + (folder / "lm.R") + " " + folder.path() + " > " + (folder / "out.txt") + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << test::ReadWholeFile(folder / "out.txt");
    OracleRun run;
    std::istringstream out(test::ReadWholeFile(folder / "out.txt"));
    std::string set, variable;
    LmRow row;
    while (out >> set >> variable >> row.coefficient >> row.t >> row.partial) run.rows[set][variable] = row;
    for (const char* name : {"mtcars", "longley"})
        run.tables[name] = test::ReadWholeFile(folder / (std::string(name) + ".tsv"));
    return run;
}

// The report's row of a variable: its name, then the printed numbers.
std::vector<double> ReportRow(const std::string& report, const std::string& variable) {
    const std::size_t at = report.find("\r\n" + variable + " ");
    EXPECT_NE(at, std::string::npos) << variable << "\n" << report;
    if (at == std::string::npos) return {};
    std::istringstream line(report.substr(at + 2 + 20, report.find("\r\n", at + 2) - at - 22));
    std::vector<double> numbers;
    for (double value; line >> value;) numbers.push_back(value);
    return numbers;
}

TEST(MultipleRegressionOracle, CoefficientsPartialCorrelationsAndTAreThoseOfLm) {
    ASSERT_TRUE(test::InstalledR({"stats", "datasets"}));
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const OracleRun lm = RunLm();
    const std::map<std::string, int> response{{"mtcars", 0}, {"longley", 6}};
    for (const auto& [set, rows] : lm.rows) {
        SCOPED_TRACE(set);
        StatsRunOptions options;
        options.data = lm.tables.at(set);
        options.lineBreak = "\n";
        options.DVInd = {response.at(set)};
        const std::string report = RunStatsProcedure(StatsProcedure::MultipleRegression, options);
        ASSERT_EQ(rows.size(), set == "mtcars" ? 4u : 7u);
        for (const auto& [variable, want] : rows) {
            SCOPED_TRACE(variable);
            const bool intercept = variable == "(Intercept)";
            const std::vector<double> got = ReportRow(report, intercept ? "Intercept" : variable);
            ASSERT_EQ(got.size(), intercept ? 1u : 3u) << report;
            // Each number as printed: 5 decimals, t with 4.
            EXPECT_NEAR(got[0], want.coefficient, 0.5e-5 + 1e-9 * std::fabs(want.coefficient));
            if (intercept) continue;
            EXPECT_NEAR(got[1], want.partial, 0.5e-5 + 1e-12);
            EXPECT_NEAR(got[2], want.t, 0.5e-4 + 1e-9 * std::fabs(want.t));
        }
    }
}

}  // namespace
}  // namespace korvi::stats
