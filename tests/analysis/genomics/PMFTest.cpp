// Peptide mass fingerprinting: the cuts of each protease, peptide masses,
// peak lists in their common forms, and the matching with its inclusive
// tolerance and its report of the best proteins; tryptic digests beside
// EMBOSS pepdigest and the matches per measured mass beside an R filter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/genomics/PMF.h"
#include "support/CommandOutput.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::genomics {
namespace {

using Strings = std::vector<std::string>;

// Random proteins in which K or R is never followed by K, R, I, F or L:
// there the other tool's trypsin refuses cuts that the rule here makes.
// K or R before P stays: neither rule cuts there.
Strings ProteinsWhereBothTrypsinRulesAgree(int count, unsigned seed) {
    const std::string residues = "ACDEFGHIKLMNPQRSTVWY";
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::size_t> pick(0, residues.size() - 1);
    std::uniform_int_distribution<int> length(20, 400);
    const auto isKR = [](char c) { return c == 'K' || c == 'R'; };
    const auto refused = [](char c) { return std::string_view("KRIFL").find(c) != std::string_view::npos; };
    Strings proteins;
    for (int p = 0; p < count; ++p) {
        std::string s;
        for (int n = length(rng); static_cast<int>(s.size()) < n;) {
            const char c = residues[pick(rng)];
            if (!s.empty() && isKR(s.back()) && refused(c)) continue;
            s += c;
        }
        proteins.push_back(s);
    }
    return proteins;
}

std::string Fasta(const Strings& proteins) {
    std::string text;
    for (std::size_t k = 0; k < proteins.size(); ++k) text += ">p" + std::to_string(k) + "\n" + proteins[k] + "\n";
    return text;
}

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
    EXPECT_REFUSAL(DigestProteins({"M", "K"}, GetCleavageSites(0), ui.progress()), 5);
}

TEST(PeptideMassFingerprint, PeakListsGiveTheFirstNumberOfEachLineThatStartsWithOne) {
    EXPECT_EQ(ReadPeakList("1234.5 100\r\nPEPMASS=1234.5\r\n  842.51\t20\r\nabc\r\n1e3\r\n.5", "f"),
              (std::vector<double>{1234.5, 842.51, 1000, 0.5}));
    EXPECT_EQ(ReadPeakList("BEGIN IONS\nTITLE=x\nPEPMASS=900.1\n500.25 12\n700.5 3\nEND IONS\n", "f"),
              (std::vector<double>{500.25, 700.5}));
    EXPECT_TRUE(ReadPeakList("", "f").empty());
    // A first field that starts a number but is not one mass: refused naming
    // the file, the line and the value.
    const struct {
        const char* text;
        const char* value;
        const char* where;
    } bad[] = {{"abc\n12x\n730.8\n", "\"12x\"", "File: peaks.txt, line 2"},
               {"500\r\n-5\r\n", "\"-5\"", "File: peaks.txt, line 2"},
               {"1e999 3\n", "\"1e999\"", "File: peaks.txt, line 1"},
               {"0 12\n", "\"0\"", "File: peaks.txt, line 1"},
               {"1.5.5\n", "\"1.5.5\"", "File: peaks.txt, line 1"}};
    for (const auto& b : bad) {
        const CaughtError refused = test::Raised([&] { ReadPeakList(b.text, "peaks.txt"); });
        EXPECT_TRUE(refused.refusal) << b.text;
        EXPECT_NE(refused.description.find(b.value), std::string::npos) << refused.description;
        EXPECT_EQ(refused.context, b.where);
    }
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

TEST(PeptideMassFingerprint, TrypticPeptidesAndMassesAgreeWithPepdigest) {
    const Strings proteins = ProteinsWhereBothTrypsinRulesAgree(500, 70);
    test::TempFolder folder;
    test::WriteWholeFile(folder / "p.fa", Fasta(proteins));
    std::istringstream out(
        test::CommandOutput("pepdigest -seqall " + (folder / "p.fa") + " -menu 1 -outfile stdout -auto"));
    // Per protein, its peptides of two or more residues with their masses, sorted.
    std::map<std::string, std::vector<std::pair<std::string, double>>> theirs;
    std::string line, current;
    while (std::getline(out, line)) {
        if (line.rfind("# Sequence: ", 0) == 0) {
            std::istringstream(line.substr(12)) >> current;
            continue;
        }
        std::istringstream row(line);
        long start = 0, end = 0;
        double mass = 0;
        std::string cterm, nterm, peptide;
        if (row >> start >> end >> mass >> cterm >> nterm >> peptide && peptide.size() >= 2)
            theirs[current].emplace_back(peptide, mass);
    }
    ASSERT_GT(theirs.size(), proteins.size() * 9 / 10);
    test::ScriptedHost ui;
    for (std::size_t k = 0; k < proteins.size(); ++k) {
        Strings ours;
        for (std::string& p : CleaveProtein(proteins[k], GetCleavageSites(0)))
            if (p.size() >= 2) ours.push_back(std::move(p));
        auto& expected = theirs["p" + std::to_string(k)];
        // A protein without a cut is listed there without fragments.
        if (expected.empty()) {
            EXPECT_EQ(ours, Strings{proteins[k]});
            continue;
        }
        std::sort(ours.begin(), ours.end());
        std::sort(expected.begin(), expected.end());
        Strings expectedPeptides;
        for (const auto& [peptide, mass] : expected) expectedPeptides.push_back(peptide);
        ASSERT_EQ(ours, expectedPeptides) << proteins[k];
        // The masses differ only by the water each tool adds (18.0 here,
        // 18.015 there) and the last digits of the residue masses (Cys and
        // Met 0.005 apart): a wrong residue would be a dalton off or more.
        const Digest d = DigestProteins({proteins[k]}, GetCleavageSites(0), ui.progress());
        for (std::size_t i = 0; i < d.peptides.size(); ++i) {
            const auto it = std::lower_bound(expected.begin(), expected.end(), std::make_pair(d.peptides[i], 0.0));
            if (d.peptides[i].size() < 2) continue;
            ASSERT_NE(it, expected.end());
            EXPECT_NEAR(d.masses[i], it->second - 0.015, 1e-4 * it->second) << d.peptides[i];
        }
    }
}

TEST(PeptideMassFingerprint, MatchesPerMeasuredMassAgreeWithAnRFilter) {
    const Strings proteins = ProteinsWhereBothTrypsinRulesAgree(300, 71);
    test::ScriptedHost ui;
    const Digest d = DigestProteins(proteins, GetCleavageSites(0), ui.progress());
    const double tolerance = 0.5;
    // Measured masses near peptide masses, at both ends of the tolerance and
    // past them, and some anywhere; one text per mass in the report.
    std::mt19937 rng(72);
    std::uniform_int_distribution<std::size_t> peptide(0, d.masses.size() - 1);
    const std::vector<double> offsets{0, tolerance, -tolerance, 0.2, -0.49, 0.51, 3};
    std::map<std::string, double> byText;
    for (int q = 0; q < 400; ++q) {
        const double mass = d.masses[peptide(rng)] + offsets[static_cast<std::size_t>(q) % offsets.size()];
        char text[32];
        std::snprintf(text, sizeof text, "%12.3f", mass);
        byText.emplace(text, mass);
    }
    std::vector<double> query;
    for (const auto& [text, mass] : byText) query.push_back(mass);

    test::TempFolder folder;
    std::string masses, queries;
    char number[40];
    for (const double m : d.masses) masses += (std::snprintf(number, sizeof number, "%.17g\n", m), number);
    for (const double m : query) queries += (std::snprintf(number, sizeof number, "%.17g\n", m), number);
    test::WriteWholeFile(folder / "masses.txt", masses);
    test::WriteWholeFile(folder / "queries.txt", queries);
    std::istringstream counts(test::CommandOutput(
        "Rscript -e 'm <- scan(\"" + (folder / "masses.txt") + "\", quiet = TRUE); q <- scan(\"" +
        (folder / "queries.txt") +
        "\", quiet = TRUE); cat(sapply(q, function(x) sum(abs(m - x) <= 0.5)), sep = \"\\n\")'"));
    std::vector<long> expected;
    for (long c; counts >> c;) expected.push_back(c);
    ASSERT_EQ(expected.size(), query.size());

    const auto report = FindMatch(query, d, tolerance, static_cast<std::int32_t>(proteins.size()), Strings(300, "p"));
    ASSERT_TRUE(report);
    // Each hit line shows the measured mass, then the peptide's mass.
    std::map<std::string, long> ours;
    std::istringstream lines(*report);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("    ", 0) == 0 && line.size() > 16) ++ours[line.substr(4, 12)];
    long total = 0;
    for (std::size_t q = 0; q < query.size(); ++q) {
        char text[32];
        std::snprintf(text, sizeof text, "%12.3f", query[q]);
        EXPECT_EQ(ours[text], expected[q]) << text;
        total += expected[q];
    }
    EXPECT_GT(total, static_cast<long>(query.size()) / 2);
}

}  // namespace
}  // namespace korvi::analysis::genomics
