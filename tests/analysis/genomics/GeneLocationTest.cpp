// Gene distances on a genome: CDS location names, the worked distances on
// linear and circular genomes, pseudo CDSs, one-strand genomes, the charted
// range, and the runs test against R's tseries.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/genomics/GeneLocation.h"
#include "foundation/LineBreak.h"
#include "support/Installed.h"

namespace korvi::analysis::genomics {
namespace {

// A location needs "|", an optional C, then lower_higher. Coordinates count from 1 and must not
// fall, so x|0_3 and x|5_3 give an empty result.
TEST(CDSLocationNames, StrandAndCoordinates) {
    const auto forward = ParseCDSLocationName("b0001|190_255");
    ASSERT_TRUE(forward);
    EXPECT_FALSE(forward->complement);
    EXPECT_EQ(forward->lower, 190);
    EXPECT_EQ(forward->higher, 255);
    const auto reverse = ParseCDSLocationName("b0010|C5683_6459");
    ASSERT_TRUE(reverse);
    EXPECT_TRUE(reverse->complement);
    EXPECT_EQ(reverse->lower, 5683);
    // Only a name with "|" marks the strand; names without coordinates are no locations.
    for (const char* bad : {"Cox1", "C12_30", "x|", "x|C", "x|12", "x|12_", "x|_5", "x|5_3", "x|0_3", "x|1_2_3",
                            "x|C-1_4", "x|a_b"})
        EXPECT_FALSE(ParseCDSLocationName(bad)) << bad;
}

// Every gene gets the same 12-base sequence, so the Length, Start and Stop cells read 12, AUG and
// UAA for each, and only the coordinates in the names decide the distances.
sequence::SeqBuffer Genes(const std::vector<std::string>& names) {
    sequence::SeqBuffer b;
    b.sSeqName = names;
    for (std::size_t k = 0; k < names.size(); ++k) b.sSeq.push_back("augaaacccuaa");
    b.lNumSeq = static_cast<std::int32_t>(names.size());
    return b;
}

// The distance column of each row, "Pseudo", or "" for rows past the table.
std::vector<std::string> DistanceColumn(const std::string& report, std::size_t rows) {
    std::vector<std::string> column;
    std::istringstream in(report);
    std::string line;
    std::getline(in, line);  // header
    for (std::size_t k = 0; k < rows && std::getline(in, line); ++k) {
        // getline cuts at the line feed only; a carriage return left in place would shift the 11
        // characters counted from the end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The distance is right-aligned in the last 11 characters of a row, whatever the width of
        // the name. A shorter row would make the start index wrap round and substr throw.
        std::string cell = line.substr(line.size() - 11);
        cell.erase(0, cell.find_first_not_of(' '));
        column.push_back(cell);
    }
    return column;
}

TEST(GeneDistances, LinearCircularPseudoAndOneStrand) {
    const auto b = Genes({"a|190_255", "b|337_2799", "c|C5683_6459", "d|C6529_7959", "p|400_500"});
    const std::vector<bool> pseudo{false, false, false, false, true};
    ChartShowRequest chart;
    // Each strand is measured by itself. Forward genes look to lower coordinates: a has 190 - 1 =
    // 189 bases before it, b has 337 - 255 - 1 = 81. Complement genes look to higher ones: c has
    // 6529 - 6459 - 1 = 69, d has 10000 - 7959 = 2041 up to the end. The pseudo gene p, inside b,
    // changes no distance.
    std::string report = GeneDistanceReport(b, pseudo, 10000, false, chart);
    EXPECT_EQ(DistanceColumn(report, 5), (std::vector<std::string>{"189", "81", "69", "2041", "Pseudo"}));
    EXPECT_EQ(report.rfind("Gene" + std::string(9, ' ') + "  Length Start Stop Dist2PrevG" + kCrLf +
                               "a|190_255          12  AUG  UAA        189" + kCrLf,
                           0),
              0u)
        << report;
    // On a circle the first gene of a strand looks back across the origin to the last one of the
    // same strand: a gets 10000 - 2799 + 189 = 7390 from b, and d gets 2041 + 5682 = 7723 from c.
    report = GeneDistanceReport(b, pseudo, 10000, true, chart);
    EXPECT_EQ(DistanceColumn(report, 4), (std::vector<std::string>{"7390", "81", "69", "7723"}));
    // The runs test sees the four located genes: W W C C.
    EXPECT_NE(report.find("Number of W =                               2"), std::string::npos) << report;
    EXPECT_NE(report.find("Number of runs =                            2"), std::string::npos) << report;

    // Every gene on one strand, overlapping genes.
    report = GeneDistanceReport(Genes({"a|10_100", "b|90_200"}), {false, false}, 1000, false, chart);
    // An overlap gives a negative distance: 90 - 100 - 1 = -11.
    EXPECT_EQ(DistanceColumn(report, 2), (std::vector<std::string>{"9", "-11"}));
    EXPECT_NE(report.find("All genes lie on one strand"), std::string::npos);
}

TEST(GeneDistances, ChartedRange) {
    ChartShowRequest chart;
    // Distances -150 (overlap), 500 and 30.
    GeneDistanceReport(Genes({"a|200_300", "b|151_400", "c|901_1000", "d|1031_1100"}), {false, false, false, false},
                       5000, false, chart);
    // Gene a starts 199 bases into the genome; neither that distance nor -150 and 500 reaches the
    // chart.
    EXPECT_EQ(chart.x, (std::vector<double>{30}));
    EXPECT_EQ(chart.xName, "Dist to prev. gene");
    // Largest 80: the whole table, -150 included.
    GeneDistanceReport(Genes({"a|81_300", "b|151_400", "c|481_600"}), {false, false, false}, 5000, false, chart);
    EXPECT_EQ(chart.x, (std::vector<double>{-150, 80}));
}

TEST(GeneDistances, RunsTestEqualsRTseries) {
    std::mt19937 rng(106);
    std::vector<std::string> names;
    std::string series;
    std::int64_t at = 1;
    for (int k = 0; k < 80; ++k) {
        const bool forward = rng() % 3 != 0;
        names.push_back("g" + std::to_string(k) + "|" + (forward ? "" : "C") + std::to_string(at) + "_" +
                        std::to_string(at + 99));
        // The series repeats the strands as 1 and 0, so R tests the same order of genes as the
        // report.
        series += forward ? "1," : "0,";
        at += 150;
    }
    // R's c() takes no empty last argument, so the final comma has to go.
    series.pop_back();
    ChartShowRequest chart;
    const std::string report = GeneDistanceReport(Genes(names), std::vector<bool>(80, false), at + 10, false, chart);
    ASSERT_TRUE(test::InstalledR({"tseries"}));
    // R's p-value is two-sided by default; it is halved to compare with the one-tailed probability
    // of the report.
    const std::string command = "Rscript -e 'suppressMessages(library(tseries)); r <- runs.test(factor(c(" + series +
                                "))); cat(sprintf(\"%.10f %.10f\", r$statistic, r$p.value / 2))'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    double z = 0, p = 0;
    ASSERT_EQ(std::fscanf(pipe.get(), "%lf %lf", &z, &p), 2) << "R with tseries must run";
    auto value = [&](const std::string& label) {
        const std::size_t line = report.find(label);
        // The number is looked for in the 20 characters that begin 30 after the start of the
        // label; stod skips the padding before it.
        return std::stod(report.substr(line + 30, 20));
    };
    EXPECT_NEAR(value("Z score"), z, 1e-4);
    EXPECT_NEAR(value("Prob."), p, 1e-4);
}

}  // namespace
}  // namespace korvi::analysis::genomics
