// The nucleotide and dinucleotide frequency report: its rows, tests, summary,
// the saved file and the plot.

#include <gtest/gtest.h>

#include "sequence/SequenceTestSupport.h"
#include "sequence/composition/NucFreqReport.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "foundation/StrUtil.h"

namespace korvi::sequence {
namespace {

using test::ScriptedHost;
using test::UseHost;
using testing::Has;

// The fixed date makes the report's opening line predictable. With bIsRNA true the row titles are
// written with T, so a test wanting U there has to turn it off.
NucFreqOptions Options(bool dinuc) {
    NucFreqOptions o;
    o.bDinuc = dinuc;
    o.bIsRNA = true;
    o.sSeqFile = "/data/x.fas";
    o.date = "Saturday, December 12, 2026";
    return o;
}

// Names the sequences seq1, seq2 and so on and discards the progress. The host argument is not
// used inside; the caller must already have installed it with UseHost, and queued the answers the
// report will ask for.
std::string Report(const std::vector<std::string>& seqs, const NucFreqOptions& o, ScriptedHost&) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < seqs.size(); ++i) names.push_back("seq" + std::to_string(i + 1));
    testing::RecordingProgress progress;
    return NucDinucFreqReport(names, seqs, o, progress);
}

// With 5 bases each is expected 1.25 times, so X2 = (0.75^2 + 3 * 0.25^2) / 1.25 = 0.6, and P
// follows with 3 degrees of freedom.
TEST(NucFreqReport, PlainRowsTestEqualBaseFrequencies) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.answerFile("");  // the save dialog cancelled: no file, no message
    const std::string report = Report({"AACGU"}, Options(false), ui);
    EXPECT_EQ(report.substr(0, 64), "Output from sequences in file /data/x.fas on Saturday, December ");
    EXPECT_TRUE(Has(report, "\r\nseq1               2         1         1         1            5      0.600  0.8964"
                            "   0.4000   0.2000   0.2000   0.2000\r\n"));
    EXPECT_TRUE(Has(report, "SeqName            A         C         G         T    Sum(ACGT)         X2  ProbX2"
                            "       PA       PC       PG       PT\r\n"));
    EXPECT_FALSE(Has(report, "Part Ib"));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    // The name proposed in the save dialog is the sequence file's path without its extension.
    EXPECT_EQ(ui.fileDialogs[0].request.fileName, "/data/x");
}

// ACGU holds the pairs AC, CG and GU once each. Every base has frequency 0.25, so each of the 16
// pairs is expected 3 / 16 times and X2 = 3 * 16 - 3 = 13, tested with 15 degrees of freedom.
// Columns run by first base, then second, which is why AU is followed by CA.
TEST(NucFreqReport, DinucleotideRowsAndSummary) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.answerFile("");
    NucFreqOptions o = Options(true);
    o.bIsRNA = false;  // RNA data: U in the titles, T in the summary
    const std::string report = Report({"ACGU"}, o, ui);
    EXPECT_TRUE(Has(report, "      0.00      1.00      0.00      0.00      0.00      0.00      1.00      0.00"
                            "      0.00      0.00      0.00      1.00      0.00      0.00      0.00      0.00"
                            "           3  13.000  0.1626\r\n"));
    EXPECT_TRUE(Has(report, "        AU        CA"));
    EXPECT_TRUE(Has(report, "PU\r\n"));
    EXPECT_TRUE(Has(report, "Part IIb. The test of heterogeneity of nucleotide frequencies among OTUs was not "
                            "requested.\r\n"));
    EXPECT_TRUE(Has(report, "Sum = 3\r\nX2  = 13.0000\r\np   = 0.1626\r\n"));
    EXPECT_TRUE(Has(report, "          AT          CA"));
    EXPECT_TRUE(Has(report, "       1.0       1.0       1.0       1.0"));  // counts with one decimal
}

// The test works on a table of n sequences by 4 bases, giving 3 * (n - 1) degrees of freedom: 6, 9
// and 12. Only n = 4 makes the table square, and there the contingency coefficient C is reported
// in place of Cramer's V.
TEST(NucFreqReport, HeterogeneityLabelsAndDegreesOfFreedom) {
    for (int n : {3, 4, 5}) {
        ScriptedHost ui;
        UseHost use(ui);
        ui.answerFile("");
        NucFreqOptions o = Options(false);
        o.bDiffNuc = true;
        std::vector<std::string> seqs;
        for (int i = 0; i < n; ++i) seqs.push_back(std::string(static_cast<std::size_t>(5 + i), 'A') + "CCGGU");
        const std::string report = Report(seqs, o, ui);
        EXPECT_TRUE(Has(report, "Part Ib. Testing heterogeneity of nucleotide frequencies among OTUs:\r\n"));
        EXPECT_TRUE(Has(report, FormatNumFixed(3 * (n - 1), 7, 0) + "  "));
        EXPECT_EQ(Has(report, "Conting. coef. C"), n == 4) << n;
        EXPECT_EQ(Has(report, "Cramer's V"), n != 4) << n;
    }
}

// The file dialog is answered with a path and the notice after writing with OK, so both answers
// must be queued before the report runs. Part III and the summary belong to the returned text
// alone.
TEST(NucFreqReport, SavedFileHoldsTheDetailedPartOnly) {
    test::TempFolder folder;
    ScriptedHost ui;
    UseHost use(ui);
    ui.answerFile(folder / "x.Out");
    ui.answerMessage(MsgResult::OK);
    NucFreqOptions o = Options(false);
    o.bKeepAmbiguous = true;
    o.bGCSeqLen = true;
    const std::string report = Report({"ACGGR", "AACCU"}, o, ui);
    const std::string saved = test::ReadWholeFile(folder / "x.Out");
    EXPECT_TRUE(Has(saved, "Part Ia."));
    EXPECT_FALSE(Has(saved, "Part III"));
    EXPECT_FALSE(Has(saved, "Summary output:"));
    EXPECT_TRUE(Has(report, "Part III. Nucleotide frequencies with ambiguous codes."));
    EXPECT_TRUE(Has(report, "\r\n\r\nSummary output:\r\n"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "File has been written as " + folder / "x.Out");
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].xName, "Percent GC");
    // AACCU has 2 C among 5 bases, hence 40 percent GC; the series holds the sequence lengths.
    EXPECT_DOUBLE_EQ(ui.charts[0].x[1], 40);
    EXPECT_DOUBLE_EQ(ui.charts[0].series[0][0], 5);
}

// bSummaryOut overrides the plot request in bGCSeqLen and skips the save dialog, so no answers are
// queued. The text then has to begin directly with the summary heading.
TEST(NucFreqReport, SummaryOnlyAsksNothing) {
    ScriptedHost ui;
    UseHost use(ui);
    NucFreqOptions o = Options(true);
    o.bSummaryOut = true;
    o.bGCSeqLen = true;
    const std::string report = Report({"ACGCA", "GGCCU"}, o, ui);
    EXPECT_EQ(report.rfind("Summary output:", 0), 0u);
    EXPECT_TRUE(ui.fileDialogs.empty());
    EXPECT_TRUE(ui.charts.empty());
    // The mean of the per-sequence GC percentages, 60 and 80.
    EXPECT_TRUE(Has(report, "GC% = 70.0000\r\n"));
}

// Expected pair counts come from the sequence's own base frequencies, so a missing base gives
// expected counts of zero that must not be divided by. In AAAAAA the 5 pairs are all AA and 5 are
// expected, so X2 is 0. AGAGAG covers the case of two bases present and two absent.
TEST(NucFreqReport, AbsentBasesLeaveNoDivisionByZero) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.answerFile("");
    const std::string report = Report({"AAAAAA", "AGAGAG"}, Options(true), ui);
    EXPECT_FALSE(Has(report, "nan"));
    EXPECT_FALSE(Has(report, "inf"));
    // One base only: nothing to test, P 1.
    EXPECT_TRUE(Has(report, "           5   0.000  1.0000\r\n"));
}

}  // namespace
}  // namespace korvi::sequence
