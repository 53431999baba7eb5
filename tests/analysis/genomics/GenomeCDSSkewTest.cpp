// Skews over coding sequences: letters at the chosen codon positions, the
// complementary strand counted as its complement, windows of CDSs on linear
// and circular genomes with their length-weighted mid-points, the size
// search, and the skews of a real genome's CDSs (read by Biopython) against
// an independent computation in Python.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/genomics/GenomeSkew.h"
#include "foundation/Host.h"
#include "support/CommandOutput.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::analysis::genomics {
namespace {

struct CDSSkews {
    std::vector<double> gc, at;
    std::vector<std::int32_t> pos;
    std::int32_t count = 0, size = 0;
    std::string report;
};

struct Setting {
    int W, S, CP1234;
    bool circular, mid;
    int WinSize012 = 0;
};

CDSSkews SkewsOf(const std::vector<std::string>& seqs, const std::vector<std::string>& names, const Setting& s) {
    CDSSkews r;
    r.size = s.W;
    GetBestCDSSkew(seqs, names, static_cast<std::int32_t>(seqs.size()), r.size, s.S, s.WinSize012, s.CP1234, r.gc,
                   r.at, r.pos, r.count, r.report, s.circular, s.mid, host().progress());
    return r;
}

// One CDS per window, so that each window's skews show one CDS's counts.
CDSSkews OneCDS(const std::string& seq, const std::string& name, int CP1234) {
    return SkewsOf({seq, seq}, {name, name}, {2, 2, CP1234, false, false});
}

TEST(CDSSkew, CodonPositionsAndStrands) {
    // AUG GCC UAA: position 1 A G U, position 2 U C A, position 3 G C A.
    struct Case {
        int CP1234;
        const char* name;
        double gc, at;
    };
    const Case cases[] = {
        {1, "x|100", 1.0, 0.0},      // G 1 C 0, A 1 U 1
        {2, "x|100", -1.0, 0.0},     // C 1, A 1 U 1
        {3, "x|100", 0.0, 1.0},      // G 1 C 1, A 1
        {1, "x|C100", -1.0, 0.0},    // complement: G counts as C
        {3, "x|C100_200", 0.0, -1.0},
        {2, "Cox1", -1.0, 0.0},      // no "|": the direct strand, whatever the name begins with
    };
    for (const Case& c : cases) {
        const CDSSkews r = OneCDS("AUGGCCUAA", c.name, c.CP1234);
        EXPECT_DOUBLE_EQ(r.gc[0], c.gc) << c.CP1234 << " " << c.name;
        EXPECT_DOUBLE_EQ(r.at[0], c.at) << c.CP1234 << " " << c.name;
    }
    // Positions 1 and 2: A U, G C, U A; the last incomplete codon (2 letters) counts nowhere.
    const CDSSkews both = OneCDS("AUGGCCUAAGG", "x|1", 4);
    EXPECT_DOUBLE_EQ(both.gc[0], 0.0);
    EXPECT_DOUBLE_EQ(both.at[0], 0.0);
    const CDSSkews third = OneCDS("AUGGCCUAAGG", "x|1", 3);
    EXPECT_DOUBLE_EQ(third.gc[0], 0.0) << "G C A at position 3; the final GG is no codon";
    EXPECT_DOUBLE_EQ(third.at[0], 1.0);
    EXPECT_TRUE(std::isnan(OneCDS("NNNCCC", "x|1", 1).at[0])) << "no A or U: NA, not the end of the run";

    // The T-C and G-A pair of a complementary CDS is that of its complement
    // read on the direct strand.
    const std::string cds = "AUGGCCUAAGCGUUACAUCCGGAUGA", complement = "UACCGGAUUCGCAAUGUAGGCCUACU";
    for (int CP1234 : {1, 2, 3, 4}) {
        std::string minus = cds, plus = complement;
        RelabelCDSForTCAG(minus, "x|C9");
        RelabelCDSForTCAG(plus, "x|9");
        const CDSSkews m = OneCDS(minus, "x|C9", CP1234), p = OneCDS(plus, "x|9", CP1234);
        EXPECT_EQ(m.gc[0], p.gc[0]) << CP1234;
        EXPECT_EQ(m.at[0], p.at[0]) << CP1234;
    }
}

TEST(CDSSkew, SitesOfNames) {
    struct Case {
        const char* name;
        bool complement;
        std::int64_t site;
    };
    const Case cases[] = {
        {"ECDH10B_0005|5234", false, 5234}, {"ECDH10B_0006|C5683", true, 5683}, {"b0010|C5683_6459", true, 5683},
        {"Cox1", false, 0},                 {"12_40", false, 12},               {"x|", false, 0},
        {"x|C", true, 0},                   {"x|cds", false, 0},                {"a|b|C7", false, 0},
        {"x|99999999999", false, 0},
    };
    for (const Case& c : cases) {
        const CDSSite site = ReadCDSSite(c.name);
        EXPECT_EQ(site.complement, c.complement) << c.name;
        EXPECT_EQ(site.site, c.site) << c.name;
    }
}

TEST(CDSSkew, WindowsAndMidPoints) {
    std::vector<std::string> seqs, names;
    for (int k = 0; k < 10; ++k) {
        seqs.push_back(std::string(3 * (k + 1), 'G') + "CCC");
        names.push_back("g" + std::to_string(k) + "|" + std::to_string(1000 * (k + 1)));
    }
    EXPECT_EQ(SkewsOf(seqs, names, {4, 3, 1, false, false}).count, 3) << "0, 3 and 6: the last whole window is kept";
    const CDSSkews circular = SkewsOf(seqs, names, {4, 3, 1, true, false});
    EXPECT_EQ(circular.pos, (std::vector<std::int32_t>{0, 3, 6, 9}));
    // Window 9 holds CDSs 9, 0, 1, 2: 10 + 1 + 2 + 3 G against 4 C.
    EXPECT_DOUBLE_EQ(circular.gc[3], 12.0 / 20);

    // Lengths 900 and 300 at sites 1000 and 3000: (1450 x 900 + 3150 x 300) / 1200.
    const std::vector<std::string> two = {std::string(900, 'G'), std::string(300, 'C')};
    EXPECT_EQ(SkewsOf(two, {"a|1000", "b|C3000"}, {2, 1, 3, false, true}).pos[0], 1875);
    // Past the end the first CDS comes again, placed right after the last
    // entry (3000 + 900), its mid-point 3900 + 450.
    const CDSSkews wrapped = SkewsOf(two, {"a|1000", "b|C3000"}, {2, 1, 3, true, true});
    ASSERT_EQ(wrapped.count, 2);
    EXPECT_EQ(wrapped.pos[1], (3150 * 300 + (450 + 3900) * 900) / 1200);
    // A tie rounds to the even neighbour: mid-points 1.5 and 3.5, equal weights.
    EXPECT_EQ(SkewsOf({"GCA", "GCA"}, {"a|0", "b|2"}, {2, 1, 1, false, true}).pos[0], 2);

    EXPECT_REFUSAL(SkewsOf(seqs, names, {11, 1, 1, true, false}), 9);
    EXPECT_REFUSAL(SkewsOf(seqs, names, {11, 1, 1, false, false}), 9);
    EXPECT_REFUSAL(SkewsOf(seqs, names, {4, 0, 1, false, false}), 9);
    EXPECT_TRUE_ERROR(SkewsOf(seqs, names, {4, 1, 5, false, false}), 5);
}

TEST(CDSSkew, ReportOpensWithGlobalSkews) {
    const std::vector<std::string> seqs = {"GAA", "GAA", "CAU", "GAU"};
    const std::vector<std::string> names = {"a|1", "b|4", "c|7", "d|10"};
    const CDSSkews fixed = SkewsOf(seqs, names, {2, 2, 1, false, false});
    EXPECT_EQ(fixed.report.rfind("Global GC Skew = 0.50000\r\nGlobal AT Skew = NA\r\nWindow size = 2; stepsize = 2\r\n", 0),
              0u)
        << "no claim of an optimised size: " << fixed.report.substr(0, 120);

    std::string relabelled = fixed.report;
    RelabelSkewReport(relabelled, 0);
    EXPECT_EQ(relabelled.rfind("Global TC Skew = 0.50000\r\nGlobal GA Skew = NA\r\n", 0), 0u);
}

// CDSs that hold one counted letter each (at codon position 1) are the bases
// of a sequence to the search: the size chosen over them, by either skew, is
// the one chosen over that sequence's bases.
TEST(CDSSkew, SizeSearchOverCDSsIsTheSearchOverBases) {
    std::mt19937 rng(7);
    std::string bases;
    for (int k = 0; k < 700; ++k) bases += "ACGU"[rng() % 4];
    std::vector<std::string> seqs, names;
    for (std::size_t k = 0; k < bases.size(); ++k) {
        seqs.push_back(bases.substr(k, 1) + "NN");
        names.push_back("c" + std::to_string(k) + "|" + std::to_string(k + 1));
    }
    std::vector<std::int32_t> chosen;
    for (bool circular : {false, true})
        for (int WinSize012 : {1, 2}) {
            const CDSSkews cds = SkewsOf(seqs, names, {0, 3, 1, circular, false, WinSize012});
            CDSSkews b;
            GetBestSkew(bases, b.size, 3, b.gc, b.at, b.pos, b.count, b.report, circular, false, host().progress(),
                        WinSize012 == 2);
            EXPECT_EQ(cds.size, b.size) << circular << WinSize012;
            EXPECT_EQ(cds.pos, b.pos);
            EXPECT_EQ(cds.report.substr(cds.report.find("Window size")), b.report.substr(b.report.find("Window size")));
            EXPECT_NE(cds.report.find("\r\nSliding window size optimized.\r\nWindow size = "), std::string::npos);
            chosen.push_back(cds.size);
        }
    EXPECT_NE(chosen[0], chosen[1]) << "the two skews choose different sizes here";

    // Few CDSs: no size below 2, whatever 1/200 of the list rounds to.
    const std::vector<std::string> few(seqs.begin(), seqs.begin() + 80), fewNames(names.begin(), names.begin() + 80);
    for (bool circular : {false, true}) EXPECT_GE(SkewsOf(few, fewNames, {0, 1, 1, circular, false, 1}).size, 2);
    EXPECT_REFUSAL(SkewsOf({"GGG", "CCC"}, {"a|1", "b|4"}, {0, 1, 1, false, false, 2}), 6) << "no A or U";
}

std::vector<std::pair<std::string, std::string>> ReadFasta(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '>')
            entries.push_back({line.substr(1), ""});
        else if (!entries.empty())
            entries.back().second += line;
    return entries;
}

TEST(CDSSkew, RealGenomeEqualsAnIndependentComputation) {
    const Setting settings[] = {
        {20, 10, 3, false, true}, {15, 4, 1, true, true}, {7, 7, 4, true, false},
        {40, 13, 2, false, true}, {2, 1, 2, true, true},  {893, 5, 1, true, true},
    };
    test::TempFolder folder;
    const std::string fasta = folder / "cds.fa";
    std::string command = "/usr/bin/python3 " + std::string(KORVI_SOURCE_DIR) +
                          "/tests/analysis/genomics/oracles/cds_skews.py "
                          "/usr/lib/R/site-library/seqinr/sequences/ct.gbk.gz " +
                          fasta;
    for (const Setting& s : settings)
        command += " " + std::to_string(s.W) + "," + std::to_string(s.S) + "," + std::to_string(s.CP1234) + "," +
                   std::to_string(s.circular) + "," + std::to_string(s.mid);
    std::istringstream oracle(test::CommandOutput(command));
    std::vector<std::string> seqs, names;
    for (const auto& [name, seq] : ReadFasta(fasta)) {
        names.push_back(name);
        seqs.push_back(seq);
    }
    ASSERT_EQ(seqs.size(), 893u) << "the complete CDSs of the genome";

    std::vector<CDSSkews> ours;
    for (const Setting& s : settings) ours.push_back(SkewsOf(seqs, names, s));
    std::vector<std::int32_t> rows(std::size(settings), 0);
    int setting = 0, k = 0;
    std::string gc, at;
    std::int32_t x = 0;
    while (oracle >> setting >> k >> gc >> at >> x) {
        const CDSSkews& r = ours.at(setting);
        ASSERT_LT(k, r.count) << setting;
        EXPECT_NEAR(r.gc[k], std::stod(gc), 1e-12) << setting << " " << k;
        EXPECT_NEAR(r.at[k], std::stod(at), 1e-12) << setting << " " << k;
        EXPECT_EQ(r.pos[k], x) << setting << " " << k;
        ++rows[setting];
    }
    for (std::size_t s = 0; s < ours.size(); ++s) EXPECT_EQ(rows[s], ours[s].count) << s;
}

}  // namespace
}  // namespace korvi::analysis::genomics
