// The false-discovery-rate table: step-up marks, sorted arrays, and the
// edges of one test and none.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StatsTestSupport.h"
#include "stats/mFDR.h"

namespace korvi::stats {
namespace {

using testing::ErrorNumber;

// Checks the text report that WriteFDRReport builds and the order in which it leaves the vectors
// passed to it. Rows cuts out the table body, the lines between a rule of 53 dashes and one of 53
// equals signs, so both rules must be in the report for it to work. The tests then compare whole
// rows, or single characters at fixed places in a row.
std::vector<std::string> Rows(const std::string& report) {
    std::vector<std::string> rows;
    const std::string dashes = std::string(53, '-') + "\r\n";
    std::size_t at = report.find(dashes) + dashes.size();
    // The step reads end only after the body has set it; the 2 skips the "\r\n".
    for (std::size_t end; report.compare(at, 53, std::string(53, '=')) != 0; at = end + 2) {
        end = report.find("\r\n", at);
        rows.push_back(report.substr(at, end - at));
    }
    return rows;
}

TEST(WriteFDRReport, StepUpMarksAndSortedArrays) {
    std::vector<std::string> ids{"c", "a", "b", "d-with-a-long-name"};
    std::vector<double> P{0.035, 0.001, 0.03, 0.2};
    std::string report;
    // With 4 tests the pBH limits are rank * 0.05 / 4, and pBY divides them by 1 + 1/2 + 1/3 +
    // 1/4. At rank 2, 0.03 is above 0.025 but still gets its *, because 0.035 at rank 3 is within
    // 0.0375. Only 0.001 is within its pBY limit, 0.006.
    WriteFDRReport(ids, P, 4, report, 0.05);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "d-with-a-long-name"}));
    EXPECT_EQ(P, (std::vector<double>{0.001, 0.03, 0.035, 0.2}));
    EXPECT_EQ(report.substr(0, 49), "Results based on the false discovery rate of 0.05");
    EXPECT_EQ(Rows(report), (std::vector<std::string>{
                                "a              *0.0010000000#  0.01250000  0.00600000",
                                "b              *0.0300000000   0.02500000  0.01200000",
                                "c              *0.0350000000   0.03750000  0.01800000",
                                "d-with-a-long-n 0.2000000000   0.05000000  0.02400000"}));
    EXPECT_NE(report.find("TestID                     P          pBH         pBY\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n* Significant by the criterion in "), std::string::npos);
    EXPECT_NE(report.find("\r\n# Significant by the criterion in "), std::string::npos);
}

TEST(WriteFDRReport, OneTestAndNoTests) {
    // For one test both limits are 0.05, so the marks come and go together, and a P equal to the
    // limit counts as significant.
    for (const auto& [p, marks] : std::vector<std::pair<double, std::string>>{{0.01, "*#"}, {0.05, "*#"}, {0.06, "  "}}) {
        std::vector<std::string> ids{"t"};
        std::vector<double> P{p};
        std::string report;
        WriteFDRReport(ids, P, 1, report, 0.05);
        const std::string row = Rows(report).at(0);
        // Column 15 follows the 15-character name and holds the *; column 28 follows the
        // 12-character P and holds the #.
        EXPECT_EQ(std::string() + row[15] + row[28], marks) << p;
    }
    std::vector<std::string> ids;
    std::vector<double> P;
    std::string report;
    WriteFDRReport(ids, P, 0, report, 0.05);
    EXPECT_EQ(report, "Results based on the false discovery rate of 0.05\r\n\r\nThere are no tests to report.\r\n");
    // A count of 2 with empty vectors must raise error 9.
    EXPECT_EQ(ErrorNumber([&] { WriteFDRReport(ids, P, 2, report, 0.05); }), 9);
}

}  // namespace
}  // namespace korvi::stats
