// Isoelectric point and net charge of one protein and of many.

#include <gtest/gtest.h>

#include <cmath>

#include "sequence/ProteinIE.h"
#include "sequence/SequenceTestSupport.h"

namespace korvi::sequence {
namespace {

using testing::RecordingProgress;
using testing::RunErrorNumber;

// Checks the pH at which a protein carries no net charge, in three forms: values for an array of
// proteins, a report on one protein and a table over many. The table function leaves out proteins
// below a minimum length, and its list of values, its count of used sequences and its summary rows
// cover just those that remain.
TEST(IsoelectricPoint, WorkedProteins) {
    RecordingProgress progress;
    const std::vector<std::string> proteins = {"G", "DDDDD", "KKKKK", std::string(25, 'R'), "rrrr"};
    const auto points = IsoelectricPointArray(proteins, 5, progress);
    EXPECT_NEAR(points[0], 6.0493, 5e-5);
    EXPECT_NEAR(points[1], 3.18, 0.005);
    EXPECT_NEAR(points[2], 11.37, 0.005);
    EXPECT_NEAR(points[3], 13.71, 0.005);  // extrapolated above the grid
    EXPECT_EQ(points[4], points[0]);       // lower case is not counted
    EXPECT_EQ(progress.values.back(), 0);
}

TEST(IsoelectricPoint, ReportOfOneProtein) {
    std::string report = "old";
    EXPECT_TRUE(ProteinIEReport("KKKKK", report));
    const std::string head = "Amino Acid  Frequency      pK\r\n" + std::string(30, '-') +
                             "\r\n"
                             "Arg                 0   12.50\r\n"
                             "Lys                 5   10.79\r\n";
    // The head is found at position 0, so the report replaces the old text and is not appended to
    // it.
    EXPECT_EQ(report.substr(0, head.size()), head);
    EXPECT_NE(report.find("NH2                 1    8.56\r\n"), std::string::npos);
    EXPECT_NE(report.find("  pH   Arg   Lys   His   NH2   Tyr   Cys   Glu   Asp  COOH  Charge\r\n" +
                          std::string(66, '-') + "\r\n 0.5  0.00  5.00  0.00  1.00  0.00  0.00  0.00  0.00  0.00"),
              std::string::npos)
        << report;
    // At pH 13.5 a lysine keeps 1 / (1 + 10^(13.5 - 10.79)), about 0.002, of its charge, so five
    // give 0.01. Less the full 1.00 of COOH, that leaves -0.99.
    EXPECT_NE(report.find("13.5  0.00  0.01  0.00  0.00  0.00  0.00  0.00  0.00  1.00   -0.99\r\n"), std::string::npos);
    const std::string tail = std::string(66, '-') + "\r\n\r\nIsoelectric Point =  11.37\r\n\r\n";
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
}

TEST(IsoelectricPoint, TableOfManyAndTheirSummary) {
    RecordingProgress progress;
    std::vector<double> ie;
    std::string report;
    std::int32_t used = 0;
    const std::vector<std::string> seqs = {"G", "DDDDD", "KKK-K"};
    const std::vector<std::string> names = {"short", "acid", "a-name-longer-than-twenty"};
    EXPECT_TRUE(ProteinIEAll(seqs, names, 3, ie, report, 2, used, progress));
    EXPECT_EQ(used, 2);
    ASSERT_EQ(ie.size(), 2u);
    EXPECT_NEAR(ie[0], 3.18, 0.005);
    // Names are cut to 20 characters. The length of KKK-K is 5 with its gap, although only 4
    // lysines are counted.
    EXPECT_NE(report.find("SequenceName         Length   Arg   Lys   His   Tyr   Cys   Glu   Asp      IE\r\n" +
                          std::string(78, '-') + "\r\nacid                      5     0     0     0     0     0     0"
                                                 "     5    3.18\r\n"
                                                 "a-name-longer-than-t      5     0     4     0"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Mean                      5     0     2"), std::string::npos);
    // The divisor is n - 1: lysine counts 0 and 4 give sqrt(8) = 2.83, printed as 3, and Asp
    // counts 5 and 0 give sqrt(12.5) = 3.54, printed as 4.
    EXPECT_NE(report.find("Standard Deviation        0     0     3     0     0     0     0     4    5.68\r\n"),
              std::string::npos)
        << report;
    const std::string totals = "\r\nTotal number of sequences: 3\r\nTotal number of sequences used: 2\r\n";
    EXPECT_EQ(report.substr(report.size() - totals.size()), totals);

    // Too few sequences for a standard deviation, or for a mean.
    ProteinIEAll(seqs, names, 2, ie, report, 2, used, progress);
    // Of the first two sequences only the acid one is long enough, and a single value has a mean
    // but no spread.
    EXPECT_NE(report.find("Mean                      5     0"), std::string::npos) << report;
    EXPECT_NE(report.find("Standard Deviation       NA    NA    NA"), std::string::npos) << report;
    // No protein reaches 50 residues, so even the mean is NA and the values of the earlier call
    // are cleared.
    ProteinIEAll(seqs, names, 3, ie, report, 50, used, progress);
    EXPECT_NE(report.find("Mean                     NA    NA"), std::string::npos);
    EXPECT_TRUE(ie.empty());
}

}  // namespace
}  // namespace korvi::sequence
