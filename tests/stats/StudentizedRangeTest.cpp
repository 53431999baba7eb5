// The studentized range table of the Student-Newman-Keuls comparisons: the
// stored critical values against R's ptukey, the interpolations in level and
// k, the errors, and the once-per-run notice about extrapolating in k.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "StatsTestSupport.h"
#include "stats/MathStat.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::stats {
namespace {

double Round4(double x) { return std::round(x * 1e4) / 1e4; }

TEST(StudentizedRangeTable, GridsAndListedEntries) {
    numeric::Matrix table;
    std::vector<double> levels, ks;
    int nLevels = 0, nK = 0;
    GetqCVTable(table, levels, nLevels, ks, nK);
    ASSERT_EQ(nLevels, 8);
    ASSERT_EQ(nK, 35);
    ASSERT_EQ(table.rows(), 8u);
    ASSERT_EQ(table.cols(), 35u);
    EXPECT_EQ(levels, (std::vector<double>{0.5, 0.2, 0.1, 0.05, 0.025, 0.01, 0.005, 0.001}));
    EXPECT_EQ(ks, (std::vector<double>{2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                       20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 50, 60, 70, 80, 90, 100}));

    // k and its eight critical values, level 0.5 first.
    const std::vector<std::vector<double>> listed{
        {2, 0.9539, 1.812, 2.326, 2.772, 3.17, 3.643, 3.97, 4.654},
        {3, 1.588, 2.424, 2.902, 3.314, 3.682, 4.12, 4.424, 5.063},
        {10, 3.024, 3.73, 4.129, 4.474, 4.784, 5.157, 5.418, 5.973},
        {20, 3.686, 4.329, 4.694, 5.012, 5.299, 5.645, 5.889, 6.411},
        {40, 4.274, 4.864, 5.202, 5.498, 5.766, 6.092, 6.322, 6.816},
        {70, 4.707, 5.262, 5.582, 5.863, 6.118, 6.429, 6.649, 7.124},
        {80, 4.806, 5.353, 5.669, 5.947, 6.199, 6.507, 6.725, 7.196},
        {90, 4.892, 5.433, 5.745, 6.02, 6.27, 6.575, 6.792, 7.259},
        {100, 4.968, 5.503, 5.812, 6.085, 6.333, 6.636, 6.85, 7.314}};
    for (const auto& row : listed) {
        const int k = static_cast<int>(row[0]);
        std::vector<double> rowLevels, cv;
        int n = 0;
        GetqCVRow(k, rowLevels, n, cv);
        EXPECT_EQ(cv, std::vector<double>(row.begin() + 1, row.end())) << "k " << k;
        EXPECT_EQ(rowLevels, levels);
    }
    for (int j = 0; j < 35; ++j)
        for (int i = 0; i < 8; ++i) {
            if (i > 0) {
                EXPECT_GT(table(i, j), table(i - 1, j)) << "level " << i << " k " << ks[j];
            }
            if (j > 0) {
                EXPECT_GT(table(i, j), table(i, j - 1)) << "level " << i << " k " << ks[j];
            }
        }
}

// Every stored value is the true critical value rounded: R's upper tail of
// the studentized range (infinite df) half a unit of the last decimal below
// the entry exceeds the level, half a unit above it falls short.
TEST(StudentizedRangeTable, EveryEntryIsRsCriticalValueRounded) {
    numeric::Matrix table;
    std::vector<double> levels, ks;
    int nLevels = 0, nK = 0;
    GetqCVTable(table, levels, nLevels, ks, nK);
    std::string q, k, level, half;
    for (int i = 0; i < nLevels; ++i)
        for (int j = 0; j < nK; ++j) {
            const char* sep = q.empty() ? "" : ",";
            char value[32];
            std::snprintf(value, sizeof value, "%.4f", table(i, j));
            q += sep + std::string(value);
            k += sep + std::to_string(static_cast<int>(ks[j]));
            level += sep + std::to_string(levels[i]);
            half += sep + std::string(i == 0 && j == 0 ? "0.00005" : "0.0005");
        }
    test::TempFolder folder;
    std::ofstream(folder / "check.R")
        << "q <- c(" << q << "); k <- c(" << k << "); a <- c(" << level << "); h <- c(" << half << ")\n"
        << "below <- ptukey(q - h, k, Inf, lower.tail = FALSE) > a\n"
        << "above <- ptukey(q + h, k, Inf, lower.tail = FALSE) < a\n"
        << "cat(sum(below & above), which(!(below & above)), sep = '\\n')\n";
    const std::string command = "Rscript " + (folder / "check.R") + " > " + (folder / "out.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << "R must be installed (r-base-core)";
    std::ifstream in(folder / "out.txt");
    int agreeing = 0;
    in >> agreeing;
    EXPECT_EQ(agreeing, 8 * 35) << "first disagreeing entry (1-based, level-major): " << [&] {
        int at = 0;
        in >> at;
        return at;
    }();
}

TEST(StudentizedRangeTable, RowsBetweenGridValuesAreInterpolatedInK) {
    std::vector<double> levels, cv;
    int n = 0;
    GetqCVRow(21, levels, n, cv);
    ASSERT_EQ(n, 8);
    const std::vector<double> expected{3.7296, 4.3681, 4.7317, 5.0476, 5.3334, 5.6775, 5.9205, 6.4407};
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(Round4(cv[i]), expected[i]) << "level " << levels[i];
}

TEST(StudentizedRangeCriticalValue, TableEntriesAndExtrapolation) {
    EXPECT_EQ(GetqCV(5, 0.01), 4.603);
    EXPECT_EQ(GetqCV(20, 0.05), 5.012);
    EXPECT_DOUBLE_EQ(Round4(GetqCV(101, 0.05)), 6.0912);
    // Between levels and between k the value lies between its neighbours.
    const double between = GetqCV(21, 0.03);
    EXPECT_GT(between, GetqCV(21, 0.05));
    EXPECT_LT(between, GetqCV(21, 0.025));
}

TEST(StudentizedRangeCriticalValue, AlphaOutsideTheTableIsAnError) {
    for (const auto& [alpha, description] :
         std::vector<std::pair<double, std::string>>{
             {0.6, "The level 0.6 lies above 0.5, the highest level of the studentized range table."},
             {0.0005, "The level 0.0005 lies below 0.001, the lowest level of the studentized range table."}}) {
        const CaughtError e = test::Raised([alpha = alpha] { GetqCV(10, alpha); });
        EXPECT_EQ(e.number, 1);
        EXPECT_EQ(e.source, "GetqCV");
        EXPECT_EQ(e.description, description);
    }
    // With an error already being handled the report is appended to it and
    // the routine goes on with its stand-in result.
    test::WhileHandling({5, "Caller", "first", ""}, [] {
        EXPECT_EQ(GetqCV(10, 0.6), 0.899);
        EXPECT_EQ(GetqCV(10, 0.0005), 8.999);
        EXPECT_EQ(GetqProb(1, 3.0), 9);
    });
}

TEST(StudentizedRangeProbability, InterpolatesTheLevelsOverTheCriticalValues) {
    struct Case {
        int k;
        double q, p;
    };
    const std::vector<Case> exact{{2, 2.772, 0.05}, {2, 0.9539, 0.5}, {2, 4.654, 0.001}, {2, 0.95, 1},
                                  {2, 4.66, 0},     {10, 4.474, 0.05}, {21, 0.5, 1}};
    for (const auto& c : exact) EXPECT_EQ(GetqProb(c.k, c.q), c.p) << "k " << c.k << " q " << c.q;
    // Through the points of levels 0.5 to 0.01; R's ptukey gives 0.1573.
    EXPECT_DOUBLE_EQ(Round4(GetqProb(2, 2.0)), 0.1572);
    // Off the k grid: at k = 21's own interpolated 0.05 point the level is 0.05.
    std::vector<double> levels, cv;
    int n = 0;
    GetqCVRow(21, levels, n, cv);
    EXPECT_NEAR(GetqProb(21, cv[3]), 0.05, 1e-15);

    const CaughtError e = test::Raised([] { GetqProb(1, 2.0); });
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(e.source, "GetqProb");
    EXPECT_EQ(e.description, "The studentized range compares at least two means; k is 1.");
}

// The only test of this program that calls GetqProb with k above 100, since
// the notice is shown once per run.
TEST(StudentizedRangeProbability, ExtrapolationBeyondOneHundredIsAnnouncedOnce) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(GetqProb(101, GetqCV(101, 0.05)), 0.05);
    EXPECT_EQ(GetqProb(101, 9.0), 0);
    EXPECT_EQ(GetqProb(150, 1.0), 1);
    // Beyond k = 158 the extrapolated critical values no longer rise with
    // falling level; the probabilities stay within [0, 1] and reach 0 above
    // the largest value. (From about k = 300 the extrapolation itself has
    // lost all meaning, as the notice warns.)
    for (const int k : {159, 300}) {
        for (double q = 4; q < 9.5; q += 0.01) {
            const double p = GetqProb(k, q);
            EXPECT_GE(p, 0) << "k " << k << " q " << q;
            EXPECT_LE(p, 1) << "k " << k << " q " << q;
        }
        EXPECT_EQ(GetqProb(k, 12), 0);
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "k > 100! Probability of q is computed by extrapolation. Not valid for k values larger than 900 (k "
              "values are shown in the output).");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui.messages[0].title, "KORVI");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
}

}  // namespace
}  // namespace korvi::stats
