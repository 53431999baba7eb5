// Sliding-window skews: window counts and positions, exact counts for every
// ratio of step to window, windows without G and C, the report layout, and
// the skews of random sequences and two real genomes against seqkit's
// sliding windows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/genomics/GenomeSkew.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::analysis::genomics {
namespace {

// gc[k], at[k] and pos[k] belong to the same window k; a skew without letters to count is NaN.
struct Skews {
    std::vector<double> gc, at;
    std::vector<std::int32_t> pos;
    std::int32_t count = 0;
    std::string report;
};

Skews SkewsOf(const std::string& seq, int W, int S, bool circular, bool mid = false) {
    Skews r;
    GetSkew(seq, W, S, r.gc, r.at, r.pos, r.count, r.report, circular, mid, host().progress());
    return r;
}

// The generator is passed by reference, so successive calls give different sequences. The output
// of mt19937 is fixed by the C++ standard, and taking it modulo 4 keeps the sequences the same on
// every platform.
std::string RandomRna(std::mt19937& rng, int length) {
    std::string s;
    for (int k = 0; k < length; ++k) s += "ACGU"[rng() % 4];
    return s;
}

// The reference value: counts one window letter by letter, with nothing carried over from the
// window before, so an error in a running count cannot repeat itself here. The index wraps at the
// end of the sequence, which serves circular genomes; a whole window of a linear one never reaches
// the wrap.
double Direct(const std::string& seq, int first, int W, char plus, char minus) {
    int p = 0, m = 0;
    for (int k = 0; k < W; ++k) {
        const char c = seq[(first + k) % seq.size()];
        p += c == plus;
        m += c == minus;
    }
    return p + m == 0 ? NAN : static_cast<double>(p - m) / (p + m);
}

TEST(GenomeSkew, WindowsPositionsAndExactCounts) {
    std::mt19937 rng(101);
    const std::string seq = RandomRna(rng, 100);
    // Linear windows start at 0, 10, ..., 90, which is (100 - 10) / 10 + 1 = 10; a loop that stops
    // one short would lose the window at 90.
    EXPECT_EQ(SkewsOf(seq, 10, 10, false).count, 10) << "the last whole window is kept";
    EXPECT_EQ(SkewsOf(seq, 10, 10, false).pos.back(), 90);
    EXPECT_EQ(SkewsOf(seq, 10, 10, true).count, 10);
    // On a circle each start below 100 gives a window, whatever its length: 10 here, where a
    // linear genome would have 8. With step 7 the starts run from 0 to 98, which makes 15.
    EXPECT_EQ(SkewsOf(seq, 30, 10, true).count, 10);
    EXPECT_EQ(SkewsOf(seq, 10, 7, true).count, 15);
    for (bool circular : {false, true})
        for (int S : {1, 3, 4, 5, 6, 7, 9, 10, 15}) {
            // The steps lie below, at and above the window of 10, so neighbouring windows overlap,
            // touch or leave a gap (step 15 skips 5 bases).
            const Skews r = SkewsOf(seq, 10, S, circular);
            for (int k = 0; k < r.count; ++k) {
                EXPECT_DOUBLE_EQ(r.gc[k], Direct(seq, k * S, 10, 'G', 'C')) << S << " " << k;
                EXPECT_DOUBLE_EQ(r.at[k], Direct(seq, k * S, 10, 'A', 'U')) << S << " " << k;
            }
        }
    // Window 1 starts at 10 and its mid-point is 10 + W / 2, with halves going to the even
    // neighbour: 13.5 becomes 14 and 12.5 becomes 12, while 13 is exact.
    EXPECT_EQ(SkewsOf(seq, 7, 10, false, true).pos[1], 14);
    EXPECT_EQ(SkewsOf(seq, 5, 10, false, true).pos[1], 12);
    EXPECT_EQ(SkewsOf(seq, 6, 10, false, true).pos[1], 13);
}

TEST(GenomeSkew, WindowsWithoutPairsAndBadSizes) {
    // The first ten letters hold four A and no G or C, so the GC skew is undefined and the AT skew
    // is 1. The next ten hold two G and two C, which gives 0. N, "-" and "?" count nowhere.
    const Skews r = SkewsOf("NNAANNAANNGGCCAUNN-?", 10, 10, false);
    ASSERT_EQ(r.count, 2);
    EXPECT_TRUE(std::isnan(r.gc[0]));
    EXPECT_DOUBLE_EQ(r.at[0], 1.0);
    EXPECT_DOUBLE_EQ(r.gc[1], 0.0);
    EXPECT_NE(r.report.find("NA"), std::string::npos);
    // On a linear genome no window of 10 fits into 4 bases; a window of 1 and a step of 0 are
    // refused as well.
    EXPECT_REFUSAL(SkewsOf("ACGU", 10, 1, false), 9);
    EXPECT_REFUSAL(SkewsOf("ACGUACGU", 1, 1, false), 9);
    EXPECT_REFUSAL(SkewsOf("ACGUACGU", 4, 0, false), 9);
    EXPECT_EQ(SkewsOf("ACGU", 10, 1, true).count, 4) << "a circular genome shorter than the window wraps";
}

TEST(GenomeSkew, ReportLayout) {
    // Twenty bases with window 10 and step 5 give windows at 0, 5 and 10, hence three rows between
    // the heading and the closing rule.
    const Skews r = SkewsOf("GGGCAAAUUUGCGCAUAUAU", 10, 5, false, true);
    std::vector<std::string> lines;
    std::istringstream in(r.report);
    // getline leaves the carriage return on each line, so the expected texts end in \r. The last
    // line has none, because the report ends without a line break.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u + 3u + 3u + 1u);
    EXPECT_EQ(lines[0], "Window size = 10; stepsize = 5\r");
    EXPECT_EQ(lines[1], "Circular genome: No\r");
    EXPECT_EQ(lines[2], std::string(44, '=') + "\r");
    EXPECT_EQ(lines[3], " Window Mid-winddow  (G-C)/(G+C)  (A-T)/(A+T)\r");
    // GGGCAAAUUU has 3 G and 1 C, (3 - 1) / 4 = 0.5, and as many A as U; its mid-point is 0 + 10 /
    // 2 = 5.
    EXPECT_EQ(lines[5], "     0           5       0.5000       0.0000\r");
    EXPECT_EQ(lines[8], std::string(46, '='));
    EXPECT_NE(r.report.back(), '\n');
}

// Window name "s_sliding:first-last" and its counts of G, C, A, T.
std::vector<std::array<double, 4>> SeqkitCounts(const std::string& fasta, int W, int S, bool circular,
                                                 std::vector<std::string>& names) {
    // The sequences are turned into DNA first, so that the count of T covers U. The order of the
    // -C options of fx2tab fixes the order of the four numbers read below.
    const std::string command = "seqkit seq --rna2dna " + fasta + " 2>/dev/null | seqkit sliding -W " +
                                std::to_string(W) + " -s " + std::to_string(S) + (circular ? " -C" : "") +
                                " 2>/dev/null | seqkit fx2tab -n -C G -C C -C A -C T 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::array<double, 4>> counts;
    char line[512];
    // If the pipe cannot be opened the result stays empty, which the calling test reports as
    // seqkit not running.
    while (pipe && fgets(line, sizeof line, pipe.get())) {
        std::istringstream in(line);
        std::string name;
        std::array<double, 4> c{};
        in >> name >> c[0] >> c[1] >> c[2] >> c[3];
        // Cutting the suffix gives back the name of the sequence, by which the caller looks it up.
        names.push_back(name.substr(0, name.find("_sliding")));
        counts.push_back(c);
    }
    return counts;
}

// Keys are the first word of each header, as in the names read from seqkit. T becomes U and the
// letters become upper case, since the skews are counted on RNA letters; a sequence spread over
// several lines is joined.
std::map<std::string, std::string> ReadFasta(std::istream& in) {
    std::map<std::string, std::string> seqs;
    std::string line, name;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '>')
            name = line.substr(1, line.find(' ') - 1);
        else
            for (char c : line) seqs[name] += c == 'T' || c == 't' ? 'U' : static_cast<char>(std::toupper(c));
    }
    return seqs;
}

TEST(GenomeSkew, SkewsEqualSeqkitSlidingWindows) {
    test::TempFolder folder;
    std::mt19937 rng(30);
    const std::string fasta = folder / "all.fa";
    {
        // The block closes the stream, so the random sequences are written out before the shell
        // appends the genomes to the same file.
        std::ofstream out(fasta);
        for (int k = 0; k < 50; ++k) out << ">r" << k << "\n" << RandomRna(rng, 200 + 37 * k) << "\n";
    }
    // With -f, zcat passes an uncompressed file through unchanged, so one command serves both
    // genomes.
    const std::string genomes = std::string("zcat -f /usr/lib/R/site-library/seqinr/sequences/ct.fasta.gz "
                                            "/usr/lib/R/site-library/seqinr/sequences/humanMito.fasta >> ") +
                                fasta;
    ASSERT_EQ(std::system(genomes.c_str()), 0);
    std::ifstream in(fasta);
    const auto seqs = ReadFasta(in);
    ASSERT_EQ(seqs.size(), 52u);
    struct Setting {
        int W, S;
        bool circular;
    };
    // Overlapping windows on a linear genome, adjoining ones on a circle, and a step that does not
    // divide the window.
    for (const Setting& s : {Setting{100, 10, false}, Setting{50, 50, true}, Setting{30, 7, true}}) {
        std::vector<std::string> names;
        const auto counts = SeqkitCounts(fasta, s.W, s.S, s.circular, names);
        ASSERT_FALSE(counts.empty()) << "seqkit must run";
        // Counts the rows met so far for each name. Windows of one sequence come in order of their
        // start, so this count is the index k of the window in our own result.
        std::map<std::string, std::size_t> seen;
        for (std::size_t row = 0; row < counts.size(); ++row) {
            const std::string& name = names[row];
            // The skews of a sequence are computed once per setting and not again for each of its
            // rows; the key therefore holds the window, the step and the shape besides the name.
            static std::map<std::string, Skews> cache;
            const std::string key = name + std::to_string(s.W) + std::to_string(s.S) + std::to_string(s.circular);
            if (!cache.count(key)) cache[key] = SkewsOf(seqs.at(name), s.W, s.S, s.circular);
            const Skews& ours = cache[key];
            const std::size_t k = seen[name]++;
            ASSERT_LT(k, ours.gc.size()) << name;
            const auto& c = counts[row];
            const double gc = (c[0] + c[1]) == 0 ? NAN : (c[0] - c[1]) / (c[0] + c[1]);
            const double at = (c[2] + c[3]) == 0 ? NAN : (c[2] - c[3]) / (c[2] + c[3]);
            // NaN is near nothing, not even NaN, so an undefined skew needs its own check.
            if (std::isnan(gc)) {
                EXPECT_TRUE(std::isnan(ours.gc[k]));
            } else {
                EXPECT_NEAR(ours.gc[k], gc, 1e-12) << name << " " << k;
            }
            if (!std::isnan(at)) {
                EXPECT_NEAR(ours.at[k], at, 1e-12) << name << " " << k;
            }
        }
        // The loop above fails on a window that only seqkit has; equal totals also rule out
        // windows that only our side has.
        for (const auto& [name, n] : seen) EXPECT_EQ(n, SkewsOf(seqs.at(name), s.W, s.S, s.circular).gc.size()) << name;
    }
}

}  // namespace
}  // namespace korvi::analysis::genomics

namespace korvi::analysis::genomics {
namespace {

TEST(SkewLabels, TCAGPairCountsThroughTheGCATRoutine) {
    std::string seq = "AGUCNagu-";
    RelabelForTCAG(seq);
    // Only capital A, G and U change; C, N, the gap and small letters stay as they are.
    EXPECT_EQ(seq, "UAGCNagu-");
    // G counts T, C counts C, A counts G, U counts A.
    std::vector<double> gc, at;
    std::vector<std::int32_t> pos;
    std::int32_t count = 0;
    std::string report;
    // After relabelling this reads GGGCAAUU: 3 G against 1 C gives 0.5, and 2 A against 2 U gives
    // 0.
    std::string tc = "UUUCGGAA";  // T-C = 2, T+C = 4; G-A = 0
    RelabelForTCAG(tc);
    GetSkew(tc, 8, 1, gc, at, pos, count, report, false, false, host().progress());
    EXPECT_DOUBLE_EQ(gc[0], 0.5);
    EXPECT_DOUBLE_EQ(at[0], 0.0);
}

TEST(SkewLabels, ReportLabelsFollowTheChosenPair) {
    struct Case {
        int winSize012;
        std::string before, after;
    };
    const std::string head = "  (G-C)/(G+C)  (A-T)/(A+T)";
    const std::string tcHead = "  (T-C)/(T+C)  (G-A)/(G+A)";
    // With 0 only the column heading changes. With 1 the first two GC and the first AT change too,
    // with 2 the first GC and the first two AT: the pair that chose the size is named once more in
    // the preamble. Later occurrences stay.
    const Case cases[] = {
        {0, "ATCC1 GC AT" + head, "ATCC1 GC AT" + tcHead},
        {1, "GC GC GC AT AT" + head, "TC TC GC GA AT" + tcHead},
        {2, "GC GC AT AT AT" + head, "TC GC GA GA AT" + tcHead},
    };
    for (const Case& c : cases) {
        std::string report = c.before;
        RelabelSkewReport(report, c.winSize012);
        EXPECT_EQ(report, c.after) << c.winSize012;
    }
}

// The size is an output: it starts at -1, which is no window size, so a value left unset would
// fail the checks.
struct BestSkews : Skews {
    std::int32_t size = -1;
};

BestSkews BestSkewsOf(const std::string& seq, int S, bool circular, bool byAT, bool mid = false) {
    BestSkews r;
    GetBestSkew(seq, r.size, S, r.gc, r.at, r.pos, r.count, r.report, circular, mid, host().progress(), byAT);
    return r;
}

TEST(GenomeBestSkew, ChosenSizesAndPreamble) {
    // One flip from G to C halfway: every window that lies on one side deviates
    // by 1 from the global skew 0, so the smallest size, with the most windows,
    // spreads the run sums widest. The lower bound of 600 bases is 3.
    const std::string flip = std::string(300, 'G') + std::string(300, 'C');
    const BestSkews r = BestSkewsOf(flip, 1, false, false);
    EXPECT_EQ(r.size, 3);
    // 600 - 3 + 1 = 598 windows; the first lies wholly in the G half and the last in the C half.
    EXPECT_EQ(r.count, 598);
    EXPECT_EQ(r.report.rfind("Global GC Skew = 0.00000\r\nGlobal AT Skew = NA\r\n"
                             "Sliding window size optimized with GC skew.\r\nWindow size = 3; stepsize = 1\r\n",
                             0),
              0u)
        << r.report.substr(0, 200);
    EXPECT_DOUBLE_EQ(r.gc.front(), 1.0);
    EXPECT_DOUBLE_EQ(r.gc.back(), -1.0);
    EXPECT_REFUSAL(BestSkewsOf(flip, 1, false, true), 6) << "no A or U: no AT skew to choose by";

    // The AT skew drives the choice when asked; both skews are reported.
    const std::string atFlip = std::string(150, 'A') + std::string(150, 'U');
    const BestSkews at = BestSkewsOf(atFlip, 1, false, true);
    EXPECT_EQ(at.size, 2) << "1/200 of 300 bases rounds to 2";
    EXPECT_NE(at.report.find("Global GC Skew = NA\r\nGlobal AT Skew = 0.00000\r\n"
                             "Sliding window size optimized with AT skew."),
              std::string::npos);

    // Below 600 bases the lower bound would be under 2 bases: no such size.
    for (bool circular : {false, true}) {
        // The 12 bases hold 4 G and 3 C, so the global skew is 1 / 7 = 0.14286. Windows of 2
        // number 12 - 2 + 1 = 11 on the linear genome and 12 on the circle.
        const BestSkews tiny = BestSkewsOf("GGCAGCUACGUA", 1, circular, false);
        EXPECT_EQ(tiny.size, 2) << circular;
        EXPECT_EQ(tiny.count, circular ? 12 : 11);
        EXPECT_NE(tiny.report.find("Global GC Skew = 0.14286"), std::string::npos) << tiny.report;
    }
}

TEST(GenomeBestSkew, CircularWindowsWrapAndSizesStayInRange) {
    std::mt19937 rng(103);
    for (int length : {5, 99, 1000, 2999}) {
        const std::string seq = RandomRna(rng, length);
        for (bool circular : {false, true})
            for (int S : {1, 7, length / 2 + 1}) {
                // Length 1000, the only even one, is searched by the AT skew, the others by the GC
                // skew. The step of length / 2 + 1 leaves room for two starts at most.
                const BestSkews r = BestSkewsOf(seq, S, circular, length % 2 == 0, true);
                EXPECT_GE(r.size, 2) << length << " " << S;
                // The upper bound is a third plus a twentieth of the length, each rounded down:
                // 333 + 50 = 383 for 1000 bases. For 5 bases that would be 1, so the minimum of 2
                // takes over.
                EXPECT_LE(r.size, std::max(2, length / 3 + length / 20)) << length << " " << S;
                // Running the fixed-window routine with the chosen size must give the same
                // windows, so the search affects only the size and the preamble.
                const Skews fixed = SkewsOf(seq, r.size, S, circular, true);
                EXPECT_EQ(r.count, fixed.count);
                EXPECT_EQ(r.pos, fixed.pos);
                EXPECT_NE(r.report.find(fixed.report), std::string::npos) << "the fixed-window table follows the preamble";
            }
    }
    EXPECT_REFUSAL(BestSkewsOf("ACGUACGU", 0, false, false), 9);
}

}  // namespace
}  // namespace korvi::analysis::genomics
