// The captions and the six layouts of the likelihood search reports.

#include <gtest/gtest.h>

#include "foundation/StrUtil.h"
#include "phylo/ml/DNAMLReports.h"
#include "phylo/ml/MLTables.h"

namespace korvi::phylo {
namespace {

// Checks the text of the search reports without running a search: each test takes the shared
// settings, changes a few, passes made-up trees, table text and log-likelihoods to a report
// builder and compares the returned string with literals. The numbers therefore need not fit the
// trees. Captions are cut off at the first blank line and compared either wrapped or with their
// lines joined, while the rest is compared piece by piece, line ends included. Trees go in with LF
// line ends and are expected back with CR LF.
const std::string kBlank = "\r\n\r\n";

// The tests lean on the defaults of the fields not set here: quick add on, local crossing 1 and an
// estimated ratio of 2.000000 all show up in the expected captions. Each call returns a new value,
// so a change in one test cannot reach another.
DNAMLReportSettings Settings() {
    DNAMLReportSettings s;
    s.n = 5;
    s.L = 120;
    s.outgroup = "Human";
    return s;
}

// Takes the text before the first blank line; a report with no blank line comes back whole, since
// substr accepts npos as a length.
std::string Caption(const std::string& report) { return report.substr(0, report.find(kBlank)); }

// The caption with its lines joined.
std::string Joined(std::string text) {
    // Each pass removes one CR LF pair, so the loop ends. A blank line becomes two spaces, which
    // matters when a search text spans one.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
    return text;
}

TEST(DNAMLReports, CaptionPiecesReadAsWritten) {
    DNAMLReportSettings s = Settings();
    s.bGlobal = true;
    s.lNumCrossGlobal = 2;
    s.lNumCrossLocal = 3;
    s.lNumTree2Keep = 1;
    const std::string trees = "(Human:0.1,Chimp:0.2,Gorilla:0.3);\n";
    const std::vector<double> lnL{-100.0};
    const std::string global = SearchReport(s, trees, "TABLE", lnL);
    // The expected text goes through the same WordWrap at 80, so this pins the words and spacing,
    // such as the two spaces after KORVI, and not where the lines break.
    EXPECT_EQ(Caption(global),
              WordWrap("Caption for your manuscript: Phylogenetic tree from 5 aligned sequences of 120 sites, based on "
                       "a maximum likelihood method, with the F84 model. Generated with KORVI  with the 'Quick add' "
                       "option on, the number of branches allowed to cross during tree searching set to 2 for global "
                       "optimization and 3 for local optimization, and with 1 best trees kept. The estimated "
                       "transition/transversion is 2.000000. Human is chosen as the outgroup to root the tree.",
                       80));
    // The global crossing limit is still 2 here, but with bGlobal off its clause must vanish from
    // the caption and leave only the local limit of 3.
    s.bGlobal = false;
    s.bQuickAdd = false;
    s.bJumble = true;
    s.bEstimateTTR = false;
    // A user's ratio is printed as typed, "2.50", whereas an estimated one gets six decimals.
    s.txtUserTTR = "2.50";
    EXPECT_EQ(Caption(SearchReport(s, trees, "TABLE", lnL)),
              WordWrap("Caption for your manuscript: Phylogenetic tree from 5 aligned sequences of 120 sites, based on "
                       "a maximum likelihood method, with the F84 model. Generated with KORVI  with the 'Quick add' "
                       "option off, the number of branches allowed to cross during tree searching set to 3 for local "
                       "optimization, and with 1 best trees kept. The input order is randomized when adding OTUs to "
                       "the tree. The user-specified transition/transversion is 2.50. Human is chosen as the outgroup "
                       "to root the tree.",
                       80));
}

TEST(DNAMLReports, SearchKeepsOneOrSeveralTrees) {
    DNAMLReportSettings s = Settings();
    const std::string one = "(a:0.1,b:0.2,c:0.3);\n";
    const std::vector<double> lnL{-100.0, -101.5};
    // The report receives one likelihood while the expected table below is built from both, so the
    // two agree only if the table for one tree ignores the second value.
    const std::string report = SearchReport(s, one, "SITES", std::span<const double>(lnL).first(1));
    // The 4 skips the blank line after the caption, which is two CR LF pairs.
    const std::string main = report.substr(Caption(report).size() + 4);
    EXPECT_EQ(main, "(a:0.1,b:0.2,c:0.3);\r\nSITES\r\n" + kBlank + TreeLnLTable(one, lnL));
    // With a single tree there is nothing to compare, so the references for the tree tests must be
    // absent.
    EXPECT_EQ(main.find("Kishino"), std::string::npos);

    s.lNumTree2Keep = 2;
    const std::string two = "(a:0.1,b:0.2,c:0.3);\n(a:0.1,c:0.2,b:0.3);\n";
    const std::string several = SearchReport(s, two, "RELL", lnL);
    // The references follow the table text directly, and the likelihood table comes after the last
    // of them.
    EXPECT_NE(several.find("RELL\r\nKishino H, Hasegawa M. 1989."), std::string::npos) << several;
    EXPECT_NE(several.find("J Mol Evol 29:170-179." + kBlank + "Shimodaira H, Hasegawa M. 1999."), std::string::npos);
    EXPECT_NE(several.find("Mol Biol Evol 16:1114-1116." + kBlank + TreeLnLTable(two, lnL)), std::string::npos);
}

TEST(DNAMLReports, UserTreesListTheInputOrder) {
    DNAMLReportSettings s = Settings();
    s.bUseBranchLen = true;
    // The list holds the ranked values first and the same values in input order after them, so one
    // tree needs two entries.
    const std::vector<double> single{-50.0, -50.0};
    const std::string report = UserTreeReport(s, 1, "(a,b,c);\n", "SITES", single);
    // The caption for one tree has two spaces after the colon, the one for several trees below has
    // a single space.
    EXPECT_EQ(report.substr(0, 47), "Caption for your manuscript:  Evaluated tree fr");
    EXPECT_NE(Joined(Caption(report)).find("fixed as in the input tree. The estimated transition/transversion is 2.000000. "
                                   "Generated with KORVI (KORVI team 2013)."),
              std::string::npos)
        << report;

    // Ranked -10 then -12; input order -12 then -10.
    const std::vector<double> lnL{-10.0, -12.0, -12.0, -10.0};
    const std::string trees = "(a,c,b);\n(a,b,c);\n";
    const std::string two = UserTreeReport(s, 2, trees, "RELL", lnL);
    EXPECT_EQ(Caption(two).substr(0, 60), "Caption for your manuscript: Evaluation of 2 trees from 5 al");
    EXPECT_NE(Joined(two).find("RELL Please note: the trees in the table above have been ranked by their log-likelihood"),
              std::string::npos);
    // These values come from the second half of lnL, entries 2 and 3, so Tree1 gets -12 although
    // it ranks last.
    EXPECT_NE(two.find("are:\r\nTree1           -12.0000\r\nTree2           -10.0000\r\n\r\nKishino"),
              std::string::npos)
        << two;
    // The closing table takes the first half of lnL, the ranked values -10 and -12.
    EXPECT_NE(two.find(TreeLnLTable(trees, std::span<const double>(lnL).first(2))), std::string::npos);
}

TEST(DNAMLReports, ResamplingAndSeveralDataSets) {
    DNAMLReportSettings s = Settings();
    s.bJumble = true;
    // Empty raw trees and an empty note must leave no heading or gap behind: the expected report
    // ends right after the consensus tree and one blank line.
    const std::string jack = ResamplingReport(s, 10, false, "(a,b,c);", false, "", "");
    EXPECT_EQ(jack,
              WordWrap("Caption for your manuscript: Consensus tree from 5 aligned sequences of 120 sites, based on a "
                       "maximum likelihood method and the F84 model, and 10 jackknife samples. Generated with KORVI  "
                       "with the 'Quick add' option on, and the number of branches allowed to cross during tree "
                       "searching set to 1 for local optimization. The input order is randomized for phylogenetic "
                       "reconstruction of each resample. The estimated transition/transversion is 2.000000. Human is "
                       "chosen as the outgroup to root the tree.",
                       80) +
                  kBlank + "Consensus tree:\r\n(a,b,c);" + kBlank);
    const std::string boot = ResamplingReport(s, 3, true, "(a,b,c);", true, "(a,b,c);\n(a,c,b);\n", "1 of the 3 gave");
    EXPECT_NE(Joined(boot).find(" 3 bootstrap samples."), std::string::npos);
    // The note stands between the consensus and the raw trees, set off by a blank line on both
    // sides.
    EXPECT_NE(boot.find("(a,b,c);" + kBlank + "1 of the 3 gave" + kBlank +
                        "Trees from resampled data sets:\r\n(a,b,c);\r\n(a,c,b);\r\n"),
              std::string::npos)
        << boot;

    const std::string mult = MultSetSearchReport(s, 4, "(a,b,c);", "(a,b,c);\n", "TABLE");
    // Caption stops at the first blank line, so the remainder starts with all five line ends. The
    // space after "Consensus tree:" belongs to the expected text.
    EXPECT_EQ(mult.substr(Caption(mult).size()), "\r\n\r\n\r\n\r\n\r\nConsensus tree: \r\n(a,b,c);" + kBlank +
                                                      "Raw trees:\r\n(a,b,c);\r\n" + kBlank + "TABLE");
    EXPECT_NE(Joined(Caption(mult)).find("analysis of 4 sets of aligned"), std::string::npos);
    // bJumble is still on from the top of the test. No ratio sentence may come between the input
    // order and the outgroup.
    EXPECT_NE(Joined(mult).find("randomized when adding OTUs to the tree. Human is chosen"), std::string::npos);

    const std::string users = MultSetUserTreeReport(s, 4, "(a,b,c);(a,b,c);", "TABLE");
    EXPECT_EQ(users.substr(0, 60), "Results of evaluating a user tree by each of the 4 sets of d");
    // The tree text is passed without a line end and must gain one before the blank line.
    EXPECT_EQ(users.substr(Caption(users).size()), kBlank + "(a,b,c);(a,b,c);\r\n" + kBlank + "TABLE");
}

TEST(DNAMLReports, PartialTreeEndsAfterItsTables) {
    DNAMLReportSettings s = Settings();
    const std::string report = PartialTreeReport(s, "(a,b,c);\n", "SITES");
    EXPECT_NE(Joined(Caption(report)).find("Generated with KORVI with the 'Quick add' option on, and the number"),
              std::string::npos)
        << report;
    // Comparing the whole remainder shows that nothing follows the table text except one blank
    // line.
    EXPECT_EQ(report.substr(Caption(report).size()), kBlank + "Maximum likelihood tree:\r\n(a,b,c);\r\nSITES\r\n\r\n");
}

}  // namespace
}  // namespace korvi::phylo
