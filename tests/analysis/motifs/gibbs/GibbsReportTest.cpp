// The Gibbs sampler's report, line by line, for a small hand-made result:
// with and without the motif sampler's table, W = 2 marks, short names,
// starts from 0 and sequence numbers from 1; and the sorted amino-acid order
// of a real run.

#include <gtest/gtest.h>

#include "analysis/motifs/gibbs/GibbsReport.h"
#include "analysis/motifs/gibbs/GibbsSampler.h"
#include "foundation/Host.h"

namespace korvi::motifs {
namespace {

// Joins the lines with CR LF after each, the last included, as the report writes them.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// Ten letters in all: A 3, C 2, G 3, U 2. The frequency table in kHead follows from these two
// strings, so a change here needs new counts there.
const std::vector<std::string> kSeqs{"ACGUA", "GGACU"};
const std::vector<std::string> kNames{"one", "second"};

// Sites at 1 in ACGUA and 2 in GGACU are CG and AC, which give the counts in c. The weights and
// the scores are chosen for easy printing and are not derived from q, so this result fits the
// report only and no check of the sampler's arithmetic.
GibbsResult HandMade() {
    GibbsResult r;
    r.N = 2;
    r.W = 2;
    r.coding = GibbsCodeSeqs(kSeqs, 2, kGibbsNucCode);
    r.best.x = {1, 2};
    r.best.c = numeric::Matrix{{1, 1, 0, 0}, {0, 1, 1, 0}};
    // The fifth decimal shows the rounding to four: 1234.5678.
    r.best.F = 1234.56784;
    r.converged = true;
    r.initiationsRun = 3;
    // Two rows for the motif positions and a third for the background, printed as Q0.
    r.q = numeric::Matrix{{0.4, 0.4, 0.1, 0.1}, {0.1, 0.4, 0.4, 0.1}, {0.3, 0.2, 0.3, 0.2}};
    r.w = numeric::Matrix{{0.5, 1, -1.5, -1}, {-1.5, 1, 0.5, -1}};
    r.site = {"CG", "AC"};
    r.pwms = {1.5, -0.5};
    r.mean = 0.5;
    r.sd = 1.41421356;
    r.motifSampler = true;
    r.lists.resize(2);
    // Two sites for the first sequence and a default, empty list for the second, which prints as a
    // bare 0. Start 3 of ACGUA must come out as UA, a string that is not stored in the result but
    // read from the sequence.
    r.lists[0].lNumSite = 2;
    r.lists[0].lStart = {1, 3};
    r.lists[0].dblScore = {1.5, 0.25};
    r.maxSites = 2;
    return r;
}

// The sequences are shifted until their sites stand under the marks: the largest start is 2, so
// the first sequence, with start 1, gets one blank and the second none. Both sites then fall in
// the same two columns.
const std::string kHead = Lines({
    "Output from Gibbs Sampler (Lawrence et al. 1993; Neuwald et al. 1995).",
    "",
    "Site Sampler",
    "",
    "Number of input sequences: 2",
    "Width of motif: 2",
    "",
    "Global alignment score (F) = 1234.5678",
    "Frequency Table:",
    std::string(31, '='),
    "Code        Count        Freq",
    std::string(31, '-'),
    "A               3      0.3000",
    "C               2      0.2000",
    "G               3      0.3000",
    "U               2      0.2000",
    std::string(31, '='),
    "",
    "Gibbs sampler reached convergence after 3 iterations.",
    "",
    "Final site-specific counts:",
    "     A   C   G   U",
    "1    1   1   0   0",
    "2    0   1   1   0",
    "",
    "",
    "Final site-specific frequencies:",
    "           A        C        G        U",
    "1    0.40000  0.40000  0.10000  0.10000",
    "2    0.10000  0.40000  0.40000  0.10000",
    "Q0   0.30000  0.20000  0.30000  0.20000",
    "",
    "",
    "Final PWM [log2(Qij/Q0)]:",
    "           A         C         G         U",
    "1    0.50000   1.00000  -1.50000  -1.00000",
    "2   -1.50000   1.00000   0.50000  -1.00000",
    "",
    "",
    "        ||",
    "   Seq  VV",
    "     1 ACGUA",
    "     2GGACU",
    "",
    "Motif scores:",
    std::string(31, '='),
    "SeqName Mot Start        PWMS",
    std::string(31, '-'),
    "one     CG      1      1.5000",
    "second  AC      2     -0.5000",
    std::string(31, '='),
    "Mean                   0.5000",
    "Stdev                  1.4142",
});

const std::string kReferences = Lines({
    "",
    "Lawrence CE, Altschul SF, Boguski MS, Liu JS, Neuwald AF, Wootton JC. 1993. Detecting subtle sequence "
    "signals: a Gibbs sampling strategy for multiple alignment. Science 262:208-214.",
    "",
    "Neuwald AF, Liu JS, Lawrence CE. 1995. Gibbs motif sampling: detection of bacterial outer membrane protein "
    "repeats. Protein Science 4:1618-1632.",
});

TEST(GibbsReport, EveryLineWithTheMotifSamplerTable) {
    // The rules grow with the largest number of sites: 13 characters without a site column and 23
    // more for each, so two columns give 13 + 2 * 23 = 59.
    const std::string sampler = Lines({
        "",
        "Motif sampler output: Number of motifs in each sequence, and details of each motif, i.e., "
        "StartSite(Motif string,Position weight matrix score of the motif)",
        std::string(59, '='),
        "SeqName   N                      0                      1",
        std::string(59, '-'),
        "one       2           1(CG,1.5000)           3(UA,0.2500)",
        "second    0",
        std::string(59, '='),
    });
    EXPECT_EQ(GibbsReport(HandMade(), kSeqs, kNames), kHead + sampler + kReferences);
}

TEST(GibbsReport, WithoutTheSamplerOrWithoutAnySiteItsTableShrinks) {
    GibbsResult r = HandMade();
    r.motifSampler = false;
    r.converged = false;
    r.initiationsRun = 100;
    std::string head = kHead;
    // The 27 characters replaced are exactly "reached convergence after 3"; the rest of the line
    // stays.
    head.replace(head.find("reached convergence after 3"), 27, "failed to converge after 100");
    // Without the table a closing rule of 31 follows the Stdev line. With it, the table's blank
    // line comes there instead.
    EXPECT_EQ(GibbsReport(r, kSeqs, kNames), head + Lines({std::string(31, '=')}) + kReferences);

    // Starts again from the full result, so that only the empty lists differ. The sampler is on,
    // and its table keeps a row of 0 for each sequence.
    r = HandMade();
    r.lists = std::vector<MotifSiteList>(2);
    r.maxSites = 0;
    const std::string report = GibbsReport(r, kSeqs, kNames);
    EXPECT_NE(report.find(Lines({std::string(13, '='), "SeqName   N", std::string(13, '-'), "one       0",
                                 "second    0", std::string(13, '=')})),
              std::string::npos);
}

TEST(GibbsReport, AminoAcidsRunInSortedOrder) {
    GibbsOptions o;
    o.lMotifWidth = 3;
    o.sCode = kGibbsAACode;
    o.seed = 8;
    // The order of the letters does not depend on which motif is found, so three initiations are
    // enough.
    o.lMaxGlobalIter = 3;
    struct NoBar : ProgressSink {
        void setRange(double, double) override {}
        void setValue(double) override {}
    } bar;
    std::string report;
    ASSERT_TRUE(GibbsSiteSampler({"MKVLAWYRN", "PQKVLAWEC", "KVLAWDTGH"}, {"p1", "p2", "p3"}, 3, o, report, bar));
    const auto at = [&report](const std::string& text) { return report.find(text); };
    EXPECT_LT(at("\r\nA    "), at("\r\nC    "));
    EXPECT_LT(at("\r\nC    "), at("\r\nD    "));
    EXPECT_LT(at("\r\nW    "), at("\r\nY    "));
    // Y occurs once in the 3 * 9 = 27 letters, and 1 / 27 prints as 0.0370.
    EXPECT_NE(at("\r\nY               1      0.0370\r\n"), std::string::npos);
    EXPECT_NE(at("        A        C        D        E        F        G        H        I        K"), std::string::npos);
}

}  // namespace
}  // namespace korvi::motifs
