/*
 * Checks the entropy-based test of substitution saturation from its critical values up to whole
 * reports. Small alignments with known entropies and seeded random ones go through the single
 * test, the random-subset test, the amino-acid measure and the runs over several data sets or
 * files. Reports are checked as exact text, with CR LF line ends and fixed column widths, or are
 * parsed back into numbers. Refusals must raise an error of a given kind and number, while a data
 * set left without sites is reported in the text and the run goes on.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "phylo/saturation/SaturationTestSupport.h"
#include "phylo/saturation/mSubSatur.h"
#include "support/RunErrorChecks.h"

namespace korvi::phylo {
namespace {

using testing::CountingBar;

// The value rows of a report: label -> every value it carries, in order.
std::multimap<std::string, double> ValueRows(const std::string& report, std::size_t labelWidth) {
    std::multimap<std::string, double> rows;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        // A line no longer than the label column has no room for a value, and the substr below
        // needs the line to reach past that column.
        if (line.size() <= labelWidth) continue;
        std::string label = line.substr(0, labelWidth);
        // For a label of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole label is erased instead of the call failing.
        label.erase(label.find_last_not_of(' ') + 1);
        try {
            // stod takes the first number after the label and ignores what follows it. Text
            // without a number throws, which drops headings and rules from the result. Rows with
            // equal labels keep their order in the multimap, and the tests rely on that to tell
            // the first block from the second.
            rows.emplace(label, std::stod(line.substr(labelWidth)));
        } catch (const std::exception&) {
        }
    }
    return rows;
}

// Four sequences of 12 sites with some variation.
const std::vector<std::string> kFour = {"ACGUACGUACGU", "ACGUACGAACGC", "ACGAACUUAGGU", "UCGAACUUAGGA"};

TEST(CriticalIss, WorkedValuesOfTheTables) {
    struct Case {
        int otu, length;
        double sym, asym;
    };
    // 4, 16 and 32 sequences are rows of the table, while 12 falls between the rows for 8 and 16.
    // The case of 4 by 500 must agree with sym[0][0] and asym[0][0] below, and the asymmetrical
    // value of 32 by 10000000 with asym[3][9].
    for (const Case& c : {Case{16, 2500, 0.8151, 0.6460}, Case{4, 500, 0.7956, 0.7611},
                          Case{32, 10000000, 0.8223, 0.6112}, Case{12, 2500, 0.8128, 0.6763}}) {
        double sym = 0, asym = 0;
        EXPECT_TRUE(GetCriticalHP(c.otu, c.length, sym, asym));
        // The expected values have four decimals, so the tolerance is half a unit of the last one.
        EXPECT_NEAR(sym, c.sym, 5e-5) << c.otu << " " << c.length;
        EXPECT_NEAR(asym, c.asym, 5e-5) << c.otu << " " << c.length;
    }
    std::array<double, 4> cs{}, ca{}, otu{};
    std::array<double, 10> len{};
    IssTable rs{}, ra{}, sym{}, asym{};
    FillCriticalIssTables(cs, ca, rs, ra, len, otu, sym, asym);
    const double firstSym[] = {0.7956, 0.8335, 0.8450, 0.8489, 0.8499, 0.8511, 0.8584, 0.8599, 0.8621, 0.8627};
    const double firstAsym[] = {0.7611, 0.8033, 0.8239, 0.8355, 0.8407, 0.8432, 0.8541, 0.8556, 0.8568, 0.8571};
    for (int j = 0; j < 10; ++j) {
        EXPECT_NEAR(sym[0][j], firstSym[j], 5e-5);
        EXPECT_NEAR(asym[0][j], firstAsym[j], 5e-5);
    }
    EXPECT_NEAR(sym[3][0], 0.7023, 5e-5);
    EXPECT_NEAR(asym[3][9], 0.6112, 5e-5);
    double a = 0, b = 0;
    // A single site leaves no degrees of freedom, as DF is sites - 1, and the call is refused.
    EXPECT_TRUE(test::RaisesRunError([&] { GetCriticalHP(8, 1, a, b); }, test::ErrorKind::Refusal, 5));
}

TEST(SubSatur, ReportLayoutAndOptions) {
    std::string report;
    SubSatur(kFour, 4, 12, report, 0.0, SiteOption::All, false);
    EXPECT_EQ(report.rfind("Test of substitution saturation (", 0), 0u);
    EXPECT_EQ(report.find("Analysis performed"), std::string::npos);
    EXPECT_NE(report.find("\r\nPart I. For a symmetrical tree.\r\n" + std::string(56, '=') + "\r\n"), std::string::npos);
    // The last rule is 56 characters long and is followed by two CR LF pairs, which make the 4.
    EXPECT_EQ(report.size() - report.rfind(std::string(56, '=')), 56u + 4u);  // ends with the rule and an empty line
    EXPECT_EQ(report.find("Interpretation"), std::string::npos);
    const auto rows = ValueRows(report, 30);
    // Both blocks give the same DF and limits.
    EXPECT_EQ(rows.count("DF"), 2u);
    // Twelve sites give DF = 12 - 1 = 11.
    EXPECT_EQ(rows.lower_bound("DF")->second, 11);
    // lower_bound finds the limit of the first block, and the element before upper_bound finds
    // that of the last one.
    EXPECT_EQ(rows.lower_bound("95% Lower Limit")->second, std::prev(rows.upper_bound("95% Lower Limit"))->second);
    EXPECT_NE(report.find(PadFixed("DF", 30, true) + "   11\r\n"), std::string::npos);

    SubSatur(kFour, 4, 12, report, 0.0, SiteOption::Gapless, true);
    EXPECT_NE(report.find("Analysis performed on gap-free sites only.\r\n\r\n"), std::string::npos);
    EXPECT_NE(report.find("Iss > Iss.c    Useless            Very poor\r\n"), std::string::npos);
    EXPECT_NE(report.find(std::string(55, '-') + "\r\n\r\nPlease cite:\r\n"), std::string::npos);
}

// An alignment of more than 99,999 sites: every digit of DF (sites - 1) is
// shown, and the table of random subsets keeps its columns apart.
TEST(SubSatur, LongAlignmentsShowTheirWholeDF) {
    const int length = 127026;
    std::vector<std::string> seqs(32);
    Random rng(11);
    for (auto& s : seqs)
        for (int i = 0; i < length; ++i) s += "ACGU"[rng.between(0, 3)];
    std::string report;
    SubSatur(seqs, 4, length, report, 0.0, SiteOption::All, false);
    // DF = 127026 - 1 has six digits, one more than the five columns that hold "   11" in the
    // short report, so it must follow the padded label directly and uncut.
    EXPECT_NE(report.find(PadFixed("DF", 30, true) + "127025\r\n"), std::string::npos) << report;

    CountingBar bar;
    std::string count;
    HugeSubSatur(seqs, 32, length, report, 0.0, 1, bar, count, SiteOption::All, false);
    // The table body starts after the rule of 90 equals signs. The first getline takes that rule,
    // so the loop begins at the row for 4 sequences.
    std::istringstream in(report.substr(report.find(std::string(90, '=') + "\r\n")));
    std::string rule, line;
    std::getline(in, rule);
    for (const int m : {4, 8, 16, 32}) {
        std::getline(in, line);
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;) row.push_back(v);
        // Figures printed without a space between them would be read as one field or stop the
        // extraction, so a count of ten shows that the columns are apart. The ASSERT also guards
        // the indexing below.
        ASSERT_EQ(row.size(), 10u) << line;
        EXPECT_EQ(row[0], m);
        EXPECT_EQ(row[4], 127025) << line;
        EXPECT_EQ(row[8], 127025) << line;
    }
}

TEST(SubSatur, InvariantSitesRaiseMeanHAndSetDF) {
    std::vector<std::string> seqs(5);
    Random rng(7);
    for (auto& s : seqs)
        for (int i = 0; i < 103; ++i) s += "ACGU"[i % 7 == 0 ? rng.between(0, 3) : i % 4];
    // Entropy is not negative, so -1 lets the first comparison pass.
    double lastMean = -1;
    for (const double p : {0.0, 0.2, 0.5}) {
        for (const int length : {101, 103}) {
            const IssFigures f = SubSaturFigures(seqs, 5, length, p);
            if (p == 0.5) {
                // Half of 101 is 50.5 and goes down to 50, while half of 103 is 51.5 and goes up
                // to 52. Rounding halves upward would give 51 for the first, so both lengths are
                // needed.
                EXPECT_EQ(f.nn, length == 101 ? 50 : 52);  // halves to even
            }
            // Mean H is compared only between runs of the same length, where p is the only thing
            // that changes.
            if (length == 103) {
                EXPECT_GE(f.meanH, lastMean);
                lastMean = f.meanH;
            }
        }
    }
}

TEST(SubSatur, RefusesWhatItCannotTest) {
    std::string report = "kept";
    // The refusals cover fewer than four sequences, a proportion of invariant sites of 1 or below
    // 0, sequences without variation, and columns of gaps only. Identical sequences carry error
    // number 11, the others 5.
    EXPECT_TRUE(test::RaisesRunError([&] { SubSatur({"ACGU", "ACGU", "ACGA"}, 3, 4, report, 0, SiteOption::All, true); }, test::ErrorKind::Refusal, 5));
    EXPECT_TRUE(test::RaisesRunError([&] { SubSatur(kFour, 4, 12, report, 1.0, SiteOption::All, true); }, test::ErrorKind::Refusal, 5));
    EXPECT_TRUE(test::RaisesRunError([&] { SubSatur(kFour, 4, 12, report, -0.1, SiteOption::All, true); }, test::ErrorKind::Refusal, 5));
    const std::vector<std::string> same(4, "ACGUACGU");
    EXPECT_TRUE(test::RaisesRunError([&] { SubSatur(same, 4, 8, report, 0, SiteOption::All, true); }, test::ErrorKind::Refusal, 11));
    EXPECT_TRUE(test::RaisesRunError([&] { SubSatur(std::vector<std::string>(4, "----"), 4, 4, report, 0, SiteOption::All, true); }, test::ErrorKind::Refusal, 5));
    // The same string was passed to each call above, so a refusal must come before the caller's
    // report is touched.
    EXPECT_EQ(report, "kept");
}

TEST(SubSatur, GappedColumnsUseTheBasesCountedThere) {
    // An all-gap column has entropy 0, not log2(n): adding one lowers Mean H.
    const IssFigures plain = SubSaturFigures(kFour, 4, 12, 0);
    std::vector<std::string> gapped = kFour;
    for (auto& s : gapped) s += "-";
    const IssFigures withGap = SubSaturFigures(gapped, 4, 13, 0);
    // The extra column adds nothing to the sum of entropies but counts as a site, so the same sum
    // is divided by 13 instead of 12.
    EXPECT_NEAR(withGap.meanH, plain.meanH * 12 / 13, 1e-12);
}

TEST(SiteOptions, RemoveSitesOfACopy) {
    // Columns 1, 2 and 4 hold the same plain base in all four rows. Column 3 has two gaps and an
    // X, column 5 an N and column 6 a question mark. Gapless therefore drops column 3 alone and
    // leaves 5, while FullyResolved keeps just the three plain columns.
    const std::vector<std::string> seqs = {"AC-GU?", "ACAGUA", "AC-GNA", "ACXGUA"};
    struct Case {
        SiteOption option;
        int minResolved;
        std::int32_t length;
    };
    for (const Case& c : {Case{SiteOption::All, 4, 6}, Case{SiteOption::FullyResolved, 4, 3},
                          Case{SiteOption::Gapless, 4, 5}, Case{SiteOption::GapAsUnknown, 3, 5},
                          Case{SiteOption::GapAsUnknown, 4, 4}}) {
        // ApplySiteOption edits the sequences and the length in place, so each case starts from a
        // new copy and from length 6.
        std::vector<std::string> work = seqs;
        std::int32_t length = 6;
        std::string message;
        SubSaturOptions options;
        options.bytSiteOption = c.option;
        options.lMinNumResolved = c.minResolved;
        EXPECT_TRUE(ApplySiteOption(work, 4, length, false, options, message));
        EXPECT_EQ(length, c.length) << static_cast<int>(c.option) << " " << c.minResolved;
        // The strings themselves must shrink along with the length, or later code would read
        // removed sites.
        EXPECT_EQ(work[0].size(), static_cast<std::size_t>(c.length));
    }
    std::vector<std::string> allGapped = {"-A", "A-", "AA", "AA"};
    std::int32_t length = 2;
    std::string message;
    SubSaturOptions options;
    options.bytSiteOption = SiteOption::Gapless;
    // Both columns contain a gap in one of the rows, so nothing is left. This outcome is a false
    // return with a message, not a raised error.
    EXPECT_FALSE(ApplySiteOption(allGapped, 4, length, false, options, message));
    EXPECT_EQ(message, "There is no site left after deleting sites containing indels.");
}

TEST(HugeSubSatur, FourRowsAtTheTableNodes) {
    std::vector<std::string> seqs;
    Random::global().seed(3);
    for (int i = 0; i < 40; ++i) {
        std::string s;
        // At about three sites in ten the base is shifted by the sequence index. A shift by a
        // multiple of 4 changes nothing, so sequences 0, 4, 8 and so on up to 36 are identical.
        for (int j = 0; j < 300; ++j) s += "ACGU"[(j + (Random::global().uniform() < 0.3 ? i : 0)) % 4];
        seqs.push_back(s);
    }
    CountingBar bar;
    std::string label, report;
    HugeSubSatur(seqs, 40, 300, report, 0.0, 5, bar, label, SiteOption::All, false);
    // The label is left at the last subset size run, the largest table row that fits into 40
    // sequences.
    EXPECT_EQ(label, "32");
    EXPECT_EQ(bar.max, 5);
    EXPECT_NE(report.find("Analysis performed on all sites.\r\n"), std::string::npos);
    // 92 skips the 90 equals signs and their CR LF.
    std::istringstream in(report.substr(report.find(std::string(90, '=')) + 92));
    for (const int m : {4, 8, 16, 32}) {
        std::string line;
        std::getline(in, line);
        // getline splits at the LF and leaves the CR in the line. The exact width matters because
        // the fields below are cut out by position.
        ASSERT_EQ(line.size(), 83u) << line;  // 82 and the CR
        EXPECT_EQ(std::stoi(line.substr(0, 6)), m);
        double sym = 0, asym = 0;
        GetCriticalHP(m, 300, sym, asym);
        // The report is compared to within half a unit of the third decimal with the value
        // computed directly for the same subset size and 300 sites.
        EXPECT_NEAR(std::stod(line.substr(16, 10)), sym, 5e-4);
        EXPECT_NEAR(std::stod(line.substr(49, 10)), asym, 5e-4);
        EXPECT_EQ(std::stoi(line.substr(34, 6)), 299);
    }
    EXPECT_EQ(report.find("Interpretation"), std::string::npos);
    EXPECT_TRUE(test::RaisesRunError([&] { HugeSubSatur(seqs, 40, 300, report, 0.0, 0, bar, label, SiteOption::All, true); }, test::ErrorKind::Refusal, 5));
}

TEST(SubSaturAA, AveragesOverTheSitesTaken) {
    // Two sites with four residues, one with too few: its entropy stays out.
    const std::vector<std::string> seqs = {"AAW", "ACW", "AD-", "AE-"};
    CountingBar bar;
    std::string report;
    SubSaturAA(seqs, 4, 3, report, SiteOption::FullyResolved, bar, 4);
    EXPECT_EQ(report.rfind("Measure of substitution saturation\r\n\r\nAnalysis performed on fully resolved", 0), 0u);
    const auto rows = ValueRows(report, 20);
    // Column 1 is all A with entropy 0, and column 2 holds four different residues with entropy
    // log2(4) = 2. Column 3 has only two residues where four are required. Counting it would
    // divide by 3.
    EXPECT_NEAR(rows.find("Mean H")->second, 1.0, 1e-4);  // (0 + 2) / 2
    // The variance divides by n - 1: (1 + 1) / (2 - 1) = 2.
    EXPECT_NEAR(rows.find("Var H")->second, 2.0, 1e-4);
}

TEST(SubSaturDataSets, EachSetHeadedAndBadSetsReported) {
    SubSaturOptions options;
    options.bytSiteOption = SiteOption::Gapless;
    CountingBar bar;
    std::string label;
    // In the second set each column has a gap, so Gapless leaves no site. The first set has no
    // gaps and keeps its 12.
    const std::vector<std::vector<std::string>> sets = {kFour, {"A-", "-A", "AA", "AA"}};
    const std::string out = SubSaturDataSets(sets, {12, 2}, 4, false, options, bar, label);
    EXPECT_EQ(out.rfind("Output from dataset : 1 with sequence length = 12\r\n\r\nTest of substitution", 0), 0u);
    EXPECT_NE(out.find("Output from dataset : 2 with sequence length = 2\r\n\r\nNot analysed: There is no site left "
                       "after deleting sites containing indels."),
              std::string::npos);
    // The file marked as not read gets one line in the output and does not keep the next one from
    // being analysed.
    const std::string files = SubSaturFiles({{"a.fas", false, {}, 0, 0}, {"b.fas", true, kFour, 4, 12}}, {}, bar, label);
    EXPECT_EQ(files.rfind("File: a.fas not read successfully.\r\n\r\nOutput from file: b.fas with sequence length = 12", 0),
              0u);
    EXPECT_NE(files.find("Interpretation of results:"), std::string::npos);  // after the last file
}

}  // namespace
}  // namespace korvi::phylo
