// Site-specific frequencies and site entropies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sequence/SequenceTestSupport.h"
#include "sequence/SiteFreq.h"

namespace korvi::sequence {
namespace {

using testing::RecordingProgress;
using testing::RunErrorNumber;

TEST(SiteNucFreq, PercentagesEntropiesAndReportFrom5End) {
    const std::vector<std::string> seqs = {"AC", "AG", "A-", "UG"};
    numeric::Matrix freq;
    std::string report;
    RecordingProgress progress;
    SiteNucFreqFrom5End(seqs, 4, 2, freq, report, progress);
    ASSERT_EQ(freq.rows(), 2u);
    EXPECT_DOUBLE_EQ(freq(0, 0), 75.0);
    EXPECT_DOUBLE_EQ(freq(0, 3), 25.0);
    EXPECT_NEAR(freq(1, 1), 100.0 / 3, 1e-12);
    EXPECT_NEAR(freq(1, 2), 200.0 / 3, 1e-12);
    EXPECT_EQ(freq(1, 4), 1);
    const std::string rule(49, '=');
    EXPECT_EQ(report, "Site-specific nucleotide frequency distribution\r\n" + rule + "\r\n" +
                          " Site       A       G       C       U  Entropy\r\n" + std::string(49, '-') + "\r\n" +
                          "    1  75.000   0.000   0.000  25.000  0.81128\r\n"
                          "    2   0.000  66.667  33.333   0.000  0.91830\r\n" +
                          rule + "\r\n");
    EXPECT_EQ(progress.values.back(), 0);
}

TEST(SiteNucFreq, ColumnWithoutBasesAndUnalignedInput) {
    numeric::Matrix freq;
    std::string report = "kept";
    RecordingProgress progress;
    SiteNucFreqFrom5End({"A-", "CN"}, 2, 2, freq, report, progress);
    EXPECT_NE(report.find("    2      NA      NA      NA      NA       NA\r\n"), std::string::npos) << report;
    EXPECT_EQ(freq(1, 4), 2);
    EXPECT_EQ(freq(1, 0), 0);

    report = "kept";
    EXPECT_EQ(RunErrorNumber([&] { SiteNucFreqFrom5End({"ACG", "A"}, 2, 3, freq, report, progress); }), 9);
    EXPECT_EQ(report, "kept");
}

TEST(SiteNucFreq, CountsFrom3End) {
    numeric::Matrix freq;
    std::string report;
    RecordingProgress progress;
    SiteNucFreqFrom3End({"ACGU", "CU"}, 2, freq, report, progress);
    ASSERT_EQ(freq.rows(), 4u);
    EXPECT_EQ(freq(0, 3), 2);
    EXPECT_EQ(freq(3, 0), 1);
    EXPECT_NE(report.find("    1       0       0       0       2          2\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("    4       1       0       0       0          1\r\n"), std::string::npos);
    EXPECT_EQ(report.rfind(std::string(48, '=') + "\r\n"), report.size() - 50);
}

std::int32_t Total(const std::array<std::int32_t, 22>& row) {
    std::int32_t t = 0;
    for (auto v : row) t += v;
    return t;
}

TEST(SiteSpecAAFreq, SegmentsFromEitherEnd) {
    SeqBuffer buffer;
    buffer.sSeq = {"ACDEFGHIKLM", "AC"};
    buffer.lNumSeq = 2;
    RecordingProgress progress;
    AAClassCounts counts;
    SiteSpecAAFreqBySegment(buffer, 3, 3, 100, true, progress, counts);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(Total(counts[0]), 3);
    EXPECT_EQ(Total(counts[1]), 3);
    EXPECT_EQ(Total(counts[2]), 5);
    EXPECT_EQ(counts[0][0], 1);  // A; the short sequence is skipped
    SiteSpecAAFreqBySegment(buffer, 3, 3, 100, false, progress, counts);
    EXPECT_EQ(Total(counts[0]), 5);
    EXPECT_EQ(Total(counts[2]), 3);
    EXPECT_EQ(RunErrorNumber([&] { SiteSpecAAFreqBySegment(buffer, 0, 1, 9, true, progress, counts); }), 5);
}

TEST(SiteSpecAAFreq, AbsolutePositionsPooledAndPerSite) {
    SeqBuffer buffer;
    buffer.sSeq = {"MKAAW*", "MRG"};
    buffer.lNumSeq = 2;
    RecordingProgress progress;
    AAClassCounts five, three;
    bool pooled = false;
    SiteSpecAAFreqAbs(buffer, 2, 0, 1, 100, five, three, pooled, progress);
    EXPECT_TRUE(pooled);
    ASSERT_EQ(five.size(), 1u);
    EXPECT_EQ(five[0][12], 2);  // M
    EXPECT_EQ(Total(five[0]), 4);
    EXPECT_EQ(Total(three[0]), 5);
    EXPECT_EQ(three[0][20], 1);  // the stop sign

    pooled = false;
    SiteSpecAAFreqAbs(buffer, 0, 2, 1, 100, five, three, pooled, progress);
    EXPECT_FALSE(pooled);
    EXPECT_TRUE(five.empty());  // no 5'-end sites asked for: nothing to count
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0][17], 1);  // W, next to last of the first sequence
    EXPECT_EQ(three[1][20], 1);
    EXPECT_EQ(three[1][7], 1);   // G, last of the second
}

TEST(SiteEntropy, AminoAcidSitesKeptByCountAndSmoothed) {
    // Three sites holding 2, 5 and 4 amino acids.
    numeric::Matrix counts;
    CountAAPerSite({"AAA", "RAA", "-AA", "-AA", "-R-"}, 5, 3, counts);
    ASSERT_EQ(counts.rows(), 4u);
    EXPECT_EQ(counts(0, 20), 3);  // the gaps of site 1
    std::vector<double> H;
    std::vector<std::int32_t> sites;
    RecordingProgress progress;
    SiteEntropyAA(counts, 3, 1, 3, H, sites, progress);
    ASSERT_EQ(H.size(), 3u);
    EXPECT_EQ(sites[0], 2);
    EXPECT_EQ(sites[1], 3);
    EXPECT_EQ(sites[2], 0);
    EXPECT_NEAR(H[0], 0.7219280948873623, 1e-15);  // 4 A and 1 R
    EXPECT_EQ(H[1], 0.0);                          // all A

    SiteEntropyAA(counts, 3, 2, 3, H, sites, progress);
    ASSERT_EQ(H.size(), 1u);
    EXPECT_NEAR(H[0], 0.7219280948873623 / 2, 1e-15);
    EXPECT_EQ(sites[0], 2);  // 2.5 rounds to the even neighbour

    SiteEntropyAA(counts, 3, 3, 3, H, sites, progress);  // fewer kept sites than the window
    EXPECT_TRUE(H.empty());
    EXPECT_TRUE(sites.empty());

    EXPECT_EQ(RunErrorNumber([&] { CountAAPerSite({"Aa"}, 1, 2, counts); }), 9);

    // Site numbers beyond 16 bits survive the smoothing.
    CountAAPerSite({std::string(40000, 'A'), std::string(40000, 'R')}, 2, 40000, counts);
    SiteEntropyAA(counts, 40000, 2, 1, H, sites, progress);
    ASSERT_EQ(sites.size(), 39999u);
    EXPECT_EQ(sites.back(), 40000);  // 39999.5 to the even neighbour
    EXPECT_EQ(H.back(), 1.0);
}

TEST(SiteEntropy, NucleotideSitesDivideByTheBasesCounted) {
    numeric::Matrix counts{{2, 2, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    std::vector<double> H;
    std::vector<std::int32_t> sites;
    SiteEntropyNuc(counts, 4, 1, H, sites);
    EXPECT_EQ(H, (std::vector<double>{1.0, 0.0, 0.0, 2.0}));  // gaps are not a fifth state
    EXPECT_EQ(sites, (std::vector<std::int32_t>{1, 2, 3, 4}));
    SiteEntropyNuc(counts, 4, 2, H, sites);
    // Windows start one before the site; the first value pads the front.
    EXPECT_EQ(H, (std::vector<double>{1.0, 0.5, 0.0, 1.0}));
}

// The counts of each letter at each site are kept in byte-wide counters
// over blocks of sites and emptied before 255 sequences could overflow them:
// at site counts and sequence counts on both sides of those ends, they are
// the counts of a plain loop over every sequence and site.
TEST(CountSiteLetters, EqualsAPlainCountAcrossSiteBlocksAndCounterFlushes) {
    static const std::string kLetters = "ACGU";
    std::mt19937 rng(4096);
    struct Size {
        std::int32_t sequences, sites;
    };
    const std::vector<Size> sizes{{1, 1},    {3, 4095},   {3, 4096},  {3, 4097},
                                  {254, 70}, {255, 70},   {256, 70},  {511, 8193},
                                  {2, 12289}, {300, 1 + static_cast<std::int32_t>(rng() % 9000)}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.sequences) + " sequences of " + std::to_string(size.sites) + " sites");
        // Every seventh site all A, so that its counter reaches 255 and more
        // between two emptyings; the others mostly A, some letters not counted.
        std::vector<std::string> seqs(static_cast<std::size_t>(size.sequences));
        for (std::string& s : seqs)
            for (std::int32_t k = 0; k < size.sites; ++k)
                s += k % 7 == 0 || rng() % 3 ? 'A' : "ACGUN-"[rng() % 6];
        const std::vector<std::uint32_t> counts =
            CountSiteLetters(seqs, size.sequences, size.sites, kLetters, 256, "test", nullptr);
        std::vector<std::uint32_t> plain(static_cast<std::size_t>(size.sites) * (kLetters.size() + 1), 0);
        for (const std::string& s : seqs)
            for (std::int32_t k = 0; k < size.sites; ++k) {
                const std::size_t letter = std::min(kLetters.find(s[static_cast<std::size_t>(k)]), kLetters.size());
                ++plain[static_cast<std::size_t>(k) * (kLetters.size() + 1) + letter];
            }
        EXPECT_EQ(counts, plain);
    }
}

}  // namespace
}  // namespace korvi::sequence
