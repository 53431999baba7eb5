// The gamma shape through baseml: rst's site lines read by their numbers
// (checked against the lines baseml itself wrote for an alignment with a
// gapped column), the per-site substitutions, shapes estimated on data that
// PAML's evolver simulated with known shapes, and the road the commands on
// rates over sites take: working data, baseml's folder, the counts read back,
// the correction, the rounding and the report.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "distance/mGenDist.h"
#include "foundation/DOSOutput.h"
#include "sequence/SeqBuffer.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/BASEMLDLL.h"
#include "tree/build/seq/BasemlAlpha.h"

namespace korvi::tree {
namespace {

// Binary mode keeps the CR LF pairs that later tests compare. A file that can't be opened gives an
// empty string, so the failure shows in the caller's next check.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// ASSERT_TRUE returns from this function only. After a failed command the caller carries on, so it
// has to check what it reads afterwards, as the count of eight sequences does for evolver.
void Run(const std::vector<std::string>& arguments, const std::string& folder) {
    DOSOutput dos;
    std::string error, output;
    ASSERT_TRUE(dos.ExecuteCommand({arguments, folder}, error, true, output)) << error;
}

// The second sequence has its gap in column 21 of 24, so 23 sites remain. The test reads the same
// section of rst a second time with a regex of its own and compares the two readings site by site.
TEST(ReadRstSiteChanges, ReadsWhatBasemlWroteForAGappedAlignment) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    std::ofstream(folder / "xzSeq") << "4 24\n\nxzxz0\nAAGGCCTTAGCTAGGCATCGATCG\n\nxzxz1\nAAGACCTTAGCTAAGCATCG-TCG\n\n"
                                       "xzxz2\nAAGGCCTCAGCTAGGCATCAATCG\n\nxzxz3\nAGGGCCTTAGTTAGGCATCGATGG\n";
    std::ofstream(folder / "xzTree") << "4 1\r\n((xzxz0:0.1,xzxz1:0.1):0.05,xzxz2:0.1,xzxz3:0.1);\r\n";
    BasemlCtl ctl;
    ctl.model = 3;
    ctl.ncatG = 1;
    ctl.RateAncestor = 1;
    WriteBasemlCtl(folder / "xzCtrl", ctl);
    ASSERT_EQ(BASEMLDLL(folder.path(), "xzCtrl", 0), 0);
    const std::string rst = ReadAll(folder / "rst");

    std::vector<RstSiteChanges> sites;
    std::string why;
    ASSERT_TRUE(ReadRstSiteChanges(rst, sites, why)) << why;
    // The gapped column is dropped: 23 site lines, each as baseml wrote it.
    ASSERT_EQ(sites.size(), 23u);
    // The pattern takes the site number, the base pairs each followed by one space, and the count
    // in parentheses, with an optional CR because getline strips only the LF.
    const std::regex line(R"(^ *(\d+)  ((?:[ACGT]{2} )*)\((\d+)\)\r?$)");
    const std::string section = rst.substr(rst.find("Counts of changes at sites"));
    // Cutting at "Joint" keeps later parts of rst from being taken for site lines.
    std::istringstream lines(section.substr(0, section.find("Joint")));
    std::size_t seen = 0;
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        // Sites are looked up by the number printed on the line, which starts at 1. With at(), a
        // number outside the 23 sites throws instead of reading past the vector.
        const RstSiteChanges& site = sites.at(std::stoul(m[1]) - 1);
        int ts = 0, tv = 0;
        std::istringstream changes(m[2]);
        for (std::string change; changes >> change;)
            ++(change == "AG" || change == "GA" || change == "CT" || change == "TC" ? ts : tv);
        EXPECT_EQ(site.transitions, ts) << text;
        EXPECT_EQ(site.transversions, tv) << text;
        ++seen;
    }
    // Lines that don't match are skipped without a word, so this count is what shows that the
    // regex did meet every site line.
    EXPECT_EQ(seen, 23u);
}

// The accepted text mixes line ends, indents and gaps between pairs. On its third line only TC is
// a transition. AC, GT and even the unknown pair XY count as transversions, which gives 1 and 3.
TEST(ReadRstSiteChanges, LinesAsTheyMayComeAndTextsCutShort) {
    std::vector<RstSiteChanges> sites;
    std::string why;
    const std::string text =
        "head\r\nCounts of changes at sites\r\n\r\n   1  (0)\r\n2 AG   CT (2)\r\n      3  AC GT TC XY (4)\r\n"
        "   4  (0)\r\n\r\n\r\n(2) Joint reconstruction\r\n";
    ASSERT_TRUE(ReadRstSiteChanges(text, sites, why)) << why;
    ASSERT_EQ(sites.size(), 4u);
    EXPECT_EQ(sites[0].transitions + sites[0].transversions, 0);
    EXPECT_EQ(sites[1].transitions, 2);
    EXPECT_EQ(sites[2].transitions, 1);
    EXPECT_EQ(sites[2].transversions, 3);
    EXPECT_EQ(sites[3].transitions + sites[3].transversions, 0);
    // Each text breaks one rule: the heading must be there, the section must be closed by the
    // Joint line, site numbers must run without a hole, every line must parse, the count must
    // equal the pairs listed, whether it is too low or too high, and there must be at least one
    // site.
    for (const char* broken : {"no section at all", "Counts of changes at sites\n\n   1  AG (1)\n   2  (0)\n",
                               "Counts of changes at sites\n\n   1  AG (1)\n   3  (0)\n\n(2) Joint\n",
                               "Counts of changes at sites\n\n   1  AG (1)\n   garbage here\n\n(2) Joint\n",
                               // The count in parentheses is not the number of changes listed.
                               "Counts of changes at sites\n\n   1  AG CT AT (0)\n\n(2) Joint\n",
                               "Counts of changes at sites\n\n   1  AG (2)\n\n(2) Joint\n",
                               "Counts of changes at sites\n\n(2) Joint\n"}) {
        EXPECT_FALSE(ReadRstSiteChanges(broken, sites, why)) << broken;
        EXPECT_FALSE(why.empty());
    }
}

// An unrooted tree of n sequences has 2n - 3 branches. With P = 1/3 and Q = 0, Kimura's formula
// gives -ln(1 - 2/3) / 2 = 0.549 for a branch, about 1.648 for three. In the last case P = Q =
// 2/3, so 1 - 2P - Q = -1 has no logarithm.
TEST(SiteSubstitutions, AreTheK80DistanceOverTheBranches) {
    // Three sequences: three branches, one transition, P = 1/3.
    EXPECT_DOUBLE_EQ(SiteSubstitutions({1, 1, 0}, 3), 3 * distance::K80DistOrML(1.0 / 3, 0.0));
    EXPECT_EQ(SiteSubstitutions({1, 0, 0}, 3), 0.0);
    // So many changes that the formula fails: the likelihood estimate, finite.
    EXPECT_TRUE(std::isfinite(SiteSubstitutions({1, 2, 2}, 3)));
}

// evolver's sequences of one simulation (TN93, 8 taxa, 3,000 sites) with
// gamma shape alpha.
std::vector<std::string> Simulated(double alpha, const std::string& tree, const test::TempFolder& folder) {
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before evolver starts. Opening it again truncates it, which lets one folder serve all the
    // shapes.
    std::ofstream(folder / "MCbase.dat") << "0\n2025\n8 3000 1\n-1\n"
                                         << tree << "\n6\n3 2\n"
                                         << alpha << " 0\n0.3 0.2 0.25 0.25\n";
    Run({"/usr/lib/paml/bin/evolver", "5", "MCbase.dat"}, folder.path());
    std::istringstream text(ReadAll(folder / "mc.paml"));
    std::vector<std::string> seqs;
    // Each remaining line is a name followed by the sequence in blocks, which are joined. The name
    // is dropped, so callers must list their names in the order of evolver's rows. A name starting
    // with a digit would be skipped as a line of counts.
    for (std::string line; std::getline(text, line);) {
        std::istringstream fields(line);
        std::string name, chunk, seq;
        // Past empty lines and the line of the counts.
        if (!(fields >> name) || std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        while (fields >> chunk) seq += chunk;
        seqs.push_back(seq);
    }
    return seqs;
}

// A smaller shape means rates that differ more between sites. Estimates from 3,000 sites scatter
// around the true shape, so only their order is checked, not their values.
TEST(EstimateAlphaByBaseml, ShapesOfSimulatedDataComeOutInTheirOrder) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    const std::string tree =
        "(((s0:0.1,s1:0.2):0.12,s2:0.3):0.12,(s3:0.4,s4:0.2):0.1,((s5:0.1,s6:0.3):0.1,s7:0.25):0.2);";
    const std::vector<std::string> names{"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7"};
    std::vector<double> alphas;
    for (const double alpha : {0.5, 1.0, 2.0}) {
        const auto seqs = Simulated(alpha, tree, folder);
        ASSERT_EQ(seqs.size(), 8u);
        // The tree argument is also an output, since the next test gets its built tree through it.
        // Each round therefore starts from a fresh copy. With the flag true this tree is used, and
        // the distances can stay empty.
        std::string given = tree, error;
        double estimate = 0.0;
        ASSERT_TRUE(EstimateAlphaByBaseml(seqs, names, 8, 3000, 2.0, true, given, {}, estimate, error)) << error;
        alphas.push_back(estimate);
    }
    EXPECT_LT(alphas[0], alphas[1]);
    EXPECT_LT(alphas[1], alphas[2]);
    EXPECT_GT(alphas[0], 0.0);
}

// Identical sequences give every site the same number of substitutions, so no shape can be
// estimated. The call must fail with that reason and leave alpha at its earlier value of 7.
TEST(EstimateAlphaByBaseml, BuildsItsTreeAndRefusesSitesThatAllAgree) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::vector<std::string> names{"one", "two", "three", "four"};
    const std::vector<std::string> same(4, "AAGGCCUUAGCUAGGC");
    // Four names need 4 * 3 / 2 = 6 distances. One and two, like three and four, are 0.1 apart,
    // the closest pairs.
    numeric::DistMatrix distances(names, {0.1, 0.2, 0.2, 0.3, 0.3, 0.1});
    std::string tree, error;
    double alpha = 7.0;
    EXPECT_FALSE(EstimateAlphaByBaseml(same, names, 4, 16, 2.0, false, tree, distances, alpha, error));
    EXPECT_EQ(alpha, 7.0);
    EXPECT_NE(error.find("same number of substitutions"), std::string::npos) << error;

    const std::vector<std::string> seqs{"AAGGCCUUAGCUAGGCAUCGAUCG", "AAGACCUUAGCUAAGCAUCGGUCG",
                                        "AAGGCCUCAGCUAGGCAUCAAUCG", "AGGGCCUUAGUUAGGCAUCGAUGG"};
    ASSERT_TRUE(EstimateAlphaByBaseml(seqs, names, 4, 24, 2.0, false, tree, distances, alpha, error)) << error;
    // The tree must come back with the caller's names: the xzxz placeholders used for baseml may
    // not leak out.
    EXPECT_NE(tree.find("three"), std::string::npos) << tree;
    EXPECT_EQ(tree.find("xzxz"), std::string::npos) << tree;
    EXPECT_GT(alpha, 0.0);
}

// One unresolved letter drops the whole column from all sequences. In the second case the N in
// column 3 turns ACNGU, ACGGA and AGGGU into ACGU, ACGA and AGGU. When no column is left, the
// sequences are empty but the names and the sequence count remain.
TEST(PrepareSiteData, KeepsOnlyTheSitesResolvedInEverySequence) {
    struct Case {
        std::vector<std::string> seqs;
        std::vector<std::string> kept;
    };
    const std::vector<Case> cases = {
        {{"ACGU", "ACGA", "AGGU"}, {"ACGU", "ACGA", "AGGU"}},
        {{"ACNGU", "ACGGA", "AGGGU"}, {"ACGU", "ACGA", "AGGU"}},
        {{"A-CGU", "AACGA", "AAGGU"}, {"ACGU", "ACGA", "AGGU"}},
        {{"ACGT", "ACGA", "AGGU"}, {"ACG", "ACG", "AGG"}},  // the buffer writes U: a T is no base
        {{"NN", "AC", "AC"}, {"", "", ""}},
    };
    for (const Case& c : cases) {
        // A fourth sequence beyond the count stays out.
        std::vector<std::string> buffer = c.seqs;
        // Q is no base, so if this row were read, the columns would be dropped and the expected
        // sequences could not come out.
        buffer.push_back("QQQQQ");
        const SiteData data = PrepareSiteData(buffer, 3, static_cast<std::int32_t>(c.seqs[0].size()));
        EXPECT_EQ(data.sSeqW, c.kept) << c.seqs[0];
        EXPECT_EQ(data.lNumSite, static_cast<std::int32_t>(c.kept[0].size()));
        EXPECT_EQ(data.lNumSeq, 3);
        EXPECT_EQ(data.sName, (std::vector<std::string>{"xzxz0", "xzxz1", "xzxz2"}));
    }
}

// The 9 and the 2 are marks: a refused fit must leave both outputs as they were. The second fit
// reuses the same vector and must replace its one entry with the 3 * 2 / 2 = 3 pairwise distances.
TEST(FitSiteDataF84, LeavesTheRatioWhenTheFitCannotTakeTheData) {
    std::vector<double> dist{9};
    double kappa = 2;
    // Purines only: no transversion ratio to fit.
    EXPECT_FALSE(FitSiteDataF84(PrepareSiteData({"AAGGAGAG", "AGGGAAGA", "GAGAAGGA"}, 3, 8), dist, kappa));
    EXPECT_EQ(kappa, 2);
    EXPECT_EQ(dist, std::vector<double>{9});
    ASSERT_TRUE(FitSiteDataF84(PrepareSiteData({"AACGUAGCUA", "AGCGUAGCCA", "GACGUUGCUA"}, 3, 10), dist, kappa));
    EXPECT_EQ(dist.size(), 3u);
    EXPECT_GT(kappa, 0);
}

TEST(ReadSiteChangeCounts, TakesTheTokensOfEachSiteLine) {
    // Each case: one site line of rst; transitions are AG, GA, CT and TC only.
    struct Case {
        const char* line;
        std::int32_t ts;
        std::int32_t tv;
    };
    const std::vector<Case> cases = {
        {"   1  AG CT AT (3)", 2, 1}, {"   1  GA TC CA GT (4)", 2, 2}, {"   1  (0)", 0, 0},
        {"   1  TG GC AC (3)", 0, 3},
    };
    // baseml itself isn't run here. The object only provides its folder, and each case overwrites
    // the rst in it.
    BasemlReconstruction baseml;
    for (const Case& c : cases) {
        test::WriteWholeFile(baseml.folder() + "/rst",
                       std::string("Counts of changes at sites, listed by site\n\n") + c.line + "\n\n(2) Joint\n");
        std::vector<std::int32_t> lNs, lNv;
        baseml.ReadSiteChangeCounts(1, lNs, lNv);
        EXPECT_EQ(lNs, std::vector<std::int32_t>{c.ts}) << c.line;
        EXPECT_EQ(lNv, std::vector<std::int32_t>{c.tv}) << c.line;
    }
}

// The reader is asked for three sites, so an rst with two or with four must be refused, as must a
// missing file or a missing section. All share one error number, and the description tells them
// apart.
TEST(ReadSiteChangeCounts, RefusesAnRstThatIsNotOfTheseSites) {
    BasemlReconstruction baseml;
    std::vector<std::int32_t> lNs{7}, lNv{7};
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"", "no reconstruction file rst"},
        {"Counts of changes at sites\n\n   1  AG (1)\n   2  (0)\n\n(2) Joint\n", "not at the 3 sites"},
        {"Counts of changes at sites\n\n   1  AG (1)\n   2  (0)\n   3  AG (1)\n   4  (0)\n\n(2) Joint\n",
         "not at the 3 sites"},
        {"no section here\n", "no changes at sites"},
    };
    for (const auto& [text, why] : cases) {
        // The file of the previous case has to go first. An empty text stands for no file at all,
        // and a leftover rst would hide that case.
        std::filesystem::remove(baseml.folder() + "/rst");
        if (*text) test::WriteWholeFile(baseml.folder() + "/rst", text);
        const CaughtError error = test::Raised([&] { baseml.ReadSiteChangeCounts(3, lNs, lNv); });
        EXPECT_EQ(error.number, errnum::InputPastEnd);
        EXPECT_NE(error.description.find(why), std::string::npos) << error.description;
    }
    EXPECT_EQ(lNs, std::vector<std::int32_t>{7});  // nothing changed
}

// The path is kept outside the block so that it can still be checked once the object has given it
// up. After the explicit removal the destructor runs with no folder left, and the whole course
// must raise no message.
TEST(BasemlReconstruction, WorksInAFolderOfItsOwnThatGoesWithIt) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const SiteData data = PrepareSiteData(
        {"AAGGCCUUAGCUAGGCAUCGAUCG", "AAGACCUUAGCUAAGCAUCGGUCG", "AAGGCCUCAGCUAGGCAUCAAUCG", "AGGGCCUUAGUUAGGCAUCGAUGG"},
        4, 24);
    std::string folder;
    {
        BasemlReconstruction baseml;
        folder = baseml.folder();
        ASSERT_EQ(baseml.RunBasemlReconstruction(data, 2.5, "((xzxz0,xzxz1),xzxz2,xzxz3);"), 0);
        EXPECT_NE(ReadAll(folder + "/xzCtrl").find("kappa = 2.5\r\n"), std::string::npos);
        EXPECT_EQ(ReadAll(folder + "/xzTree"), "4 1\r\n((xzxz0,xzxz1),xzxz2,xzxz3);\r\n");
        // The first seven characters are the line of counts with its CR LF: 4, two spaces, 24 and
        // the line end.
        EXPECT_EQ(ReadAll(folder + "/xzSeq").substr(0, 7), "4  24\r\n");
        std::vector<std::int32_t> lNs, lNv;
        // The counts and the text of rst must be read before RemoveBasemlFiles, because rst lies
        // in the folder that call deletes.
        baseml.ReadSiteChangeCounts(24, lNs, lNv);
        EXPECT_EQ(lNs[3] + lNv[3], 1);  // G/A in the second sequence only
        EXPECT_NE(baseml.RstText().find("List of extant and reconstructed sequences"), std::string::npos);
        baseml.RemoveBasemlFiles();
        EXPECT_FALSE(std::filesystem::exists(folder));
        baseml.RemoveBasemlFiles();  // nothing left to remove: no error
        EXPECT_EQ(baseml.folder(), "");
    }
    EXPECT_TRUE(ui.messages.empty());
}

// Site 1 has P = 1/5 and Q = 0, so 5 * -ln(0.6) / 2 = 1.2771. Site 3 has P = Q = 1/5, so 5 *
// (-ln(0.4) / 2 - ln(0.6) / 4) = 2.929.
TEST(CorrectSiteChanges, IsKimurasDistanceOverTheBranches) {
    // Four sequences: five branches.
    const std::vector<double> d = CorrectSiteChanges({1, 0, 1, 2}, {0, 0, 1, 1}, 4);
    EXPECT_NEAR(d[0], -2.5 * std::log(0.6), 1e-12);
    EXPECT_NEAR(d[0], 1.2771, 5e-5);
    EXPECT_EQ(d[1], 0.0);
    EXPECT_NEAR(d[2], 5 * (-std::log(1 - 0.4 - 0.2) / 2 - std::log(1 - 0.4) / 4), 1e-12);
    // 1 - 2P - Q = 0: past the formula, the likelihood distance, finite.
    EXPECT_EQ(d[3], 5 * distance::K80DistOrML(0.4, 0.2));
    EXPECT_TRUE(std::isfinite(d[3]));
    // CorrectSiteChanges leaves its number of branches in this shared value.
    // CorrectSiteChangesOver takes the number as an argument instead and must give exactly the
    // same distance.
    EXPECT_EQ(sequence::lNumPair(), 5);
    EXPECT_EQ(CorrectSiteChangesOver({1}, {0}, 5), std::vector<double>{d[0]});
}

TEST(RoundedSiteCount, AddsAHundredthAndRoundsHalvesToEven) {
    const std::vector<std::pair<double, std::int32_t>> cases = {{2.3, 2}, {2.6, 3}, {0.495, 1}, {0.0, 0},
                                                                {2.49, 2}, {3.49, 4}, {1.2771, 1}};
    for (const auto& [value, count] : cases) EXPECT_EQ(RoundedSiteCount(value), count) << value;
}

// For four sequences the tips must be xzxz0 to xzxz3, with or without branch lengths. The last
// case shows that the number must be written exactly so: xzxz03 doesn't pass for xzxz3.
TEST(TipsAreThePlaceholders, EachSequenceOnceAndNoOther) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"((xzxz0:0.1,xzxz1:0.2):0.3,xzxz2,xzxz3);", true},
        {"((xzxz0,xzxz1),xzxz2);", false},          // one missing
        {"((xzxz0,xzxz1),xzxz2,xzxz3,xzxz3);", false},  // one twice
        {"((xzxz0,xzxz1),xzxz2,human);", false},    // a name of no sequence
        {"((xzxz0,xzxz1),xzxz2,xzxz4);", false},    // past the last sequence
        {"((xzxz0,xzxz1),xzxz2,xzxz03);", false},
    };
    for (const auto& [tree, expected] : cases) EXPECT_EQ(TipsAreThePlaceholders(tree, 4), expected) << tree;
}

// The corrected counts are printed with four decimals and the estimate with five: 1.27706 becomes
// 1.2771 and 0.123456 becomes 0.12346.
TEST(GammaShapeReport, ListsEverySiteThenTheEstimate) {
    const std::string report = GammaShapeReport("/data/x.fas", {1, 0}, {0, 0}, {1.27706, 0.0}, 0.123456);
    const std::string expected =
        "Estimating the alpha parameter for the gamma distribution, based on file:/data/x.fas\r\n\r\n"
        "Computing the number of substitutions per site.\r\nN(s) - number of transitions.\r\n"
        "N(v) - number of transversions.\r\nN(diff) - number of substitutions after correction\r\n"
        "with Kimura's 2-parameter model.\r\n" +
        std::string(48, '=') + "\r\nSite         N(s)      N(v)        N(diff)\r\n" +
        "1               1         0         1.2771\r\n" + "2               0         0         0.0000\r\n" +
        std::string(48, '=') + "\r\nThe estimated alpha =  0.12346\r\n";
    EXPECT_EQ(report, expected);
    double alpha = 5;
    // Three equal values show no variation over sites, so there is no shape to estimate and alpha
    // stays 5.
    EXPECT_FALSE(GammaShapeOfSites({1.5, 1.5, 1.5}, alpha));
    EXPECT_EQ(alpha, 5);
}

// Equal values are gathered into one bar, in rising order. Of the eight sites four have 0, two
// have 1 and two have 2.5, which gives shares of 0.5, 0.25 and 0.25.
TEST(GammaShapeChart, BarsOfTheSharesOfEachValue) {
    const ChartShowRequest chart = GammaShapeChart({2.5, 0, 1, 0, 2.5, 0, 0, 1});
    EXPECT_EQ(chart.graphType, 3);
    EXPECT_EQ(chart.x, (std::vector<double>{0, 1, 2.5}));
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(chart.series[0], (std::vector<double>{0.5, 0.25, 0.25}));
    EXPECT_EQ(chart.xName, "K80-corrected D");
    EXPECT_EQ(chart.yName, "Frequency");
}

}  // namespace
}  // namespace korvi::tree
