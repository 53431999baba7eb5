// Peptide mass fingerprinting: the cuts of each protease, peptide masses,
// peak lists in their common forms, and the matching with its inclusive
// tolerance and its report of the best proteins.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/genomics/PMF.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::analysis::genomics {
namespace {

using Strings = std::vector<std::string>;

TEST(PeptideMassFingerprint, EachProteaseCutsByItsRule) {
    struct Case {
        int protease;
        std::string protein;
        Strings peptides;
    };
    const std::vector<Case> cases{
        {0, "MKPAKRG", {"MKPAK", "R"}},   // no cut before P; the lone last G is dropped
        {1, "AFWPYAA", {"AF", "WPY", "AA"}},  // W before P is no cut
        {2, "ADPD", {"AD", "PD"}},        // Asp N cuts before P too
        {3, "AAE*", {"AAE"}},             // the stop sign is no residue
        {4, "AKRK", {"AK", "RK"}},
        {-1, "MKRK", {"MKRK"}},  // no protease chosen: one peptide per protein
        {-1, "M", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CleaveProtein(c.protein, GetCleavageSites(c.protease)), c.peptides) << c.protein;
    EXPECT_EQ(ProteaseNames().size(), ProteaseRuleTexts().size());
    EXPECT_EQ(ProteaseRuleTexts()[0], "K-, R-, /P");
}

TEST(PeptideMassFingerprint, DigestIsSortedByMassWithItsProteins) {
    test::ScriptedHost ui;
    const Digest d = DigestProteins({"GGKR", "MKPAKRG"}, GetCleavageSites(0), ui.progress());
    EXPECT_EQ(d.peptides, (Strings{"R", "GGK", "MKPAK"}));  // the last R of GGKR stands alone: dropped
    EXPECT_EQ(d.protein, (std::vector<std::int32_t>{1, 0, 1}));
    EXPECT_NEAR(d.masses.at(0), 174.188, 0.001);
    const Digest gg = DigestProteins({"GG"}, GetCleavageSites(-1), ui.progress());
    EXPECT_NEAR(gg.masses.at(0), 132.104, 0.001);
    EXPECT_RUN_ERROR(DigestProteins({"M", "K"}, GetCleavageSites(0), ui.progress()), 5);
}

TEST(PeptideMassFingerprint, PeakListsGiveTheFirstPositiveNumberOfEachLine) {
    EXPECT_EQ(ReadPeakList("1234.5 100\r\n-5\r\n1e999\r\nPEPMASS=1234.5\r\n  842.51\t20\r\nabc\r\n1e3\r\n.5"),
              (std::vector<double>{1234.5, 842.51, 1000, 0.5}));
    EXPECT_EQ(ReadPeakList("BEGIN IONS\nTITLE=x\nPEPMASS=900.1\n500.25 12\n700.5 3\nEND IONS\n"),
              (std::vector<double>{500.25, 700.5}));
    EXPECT_TRUE(ReadPeakList("").empty());
    EXPECT_EQ(LeadingNumber(" 0.5 Da"), 0.5);
    EXPECT_EQ(LeadingNumber("x"), 0);
}

TEST(PeptideMassFingerprint, MatchesWithinTheToleranceBothEndsIncludedAndReportsTheBest) {
    Digest d;
    d.masses = {999.4, 1000.5, 1000.51, 1500.0, 1500.2};
    d.protein = {0, 1, 0, 1, 1};
    d.peptides = {"AAK", "GGR", "MMK", "WWK", "YYR"};
    EXPECT_FALSE(FindMatch({2000.0}, d, 0.5, 5, {"a", "b"}));
    const auto report = FindMatch({1000.0, 1250.0, 1500.1}, d, 0.5, 1, {"a", "b"});
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("1. b  hits: 3"), std::string::npos) << *report;
    EXPECT_NE(report->find("GGR"), std::string::npos);
    EXPECT_EQ(report->find("MMK"), std::string::npos) << "1000.51 lies outside 1000.0 +- 0.5";
    EXPECT_EQ(report->find("2. a"), std::string::npos) << "only the best one is shown";
}

}  // namespace
}  // namespace korvi::analysis::genomics
