/*
 * Turns a finished Gibbs sampling result into one plain-text report. Each helper in the unnamed
 * namespace renders a section and returns it as a string, and GibbsReport joins them in a fixed
 * order without changing the result. The name column width is measured once there and handed to
 * both per-sequence tables, so their columns agree. Motif starts are zero-based throughout, both
 * as string offsets and as printed.
 */
#include "analysis/motifs/gibbs/GibbsReport.h"

#include <algorithm>

#include "analysis/motifs/gibbs/GibbsResult.h"
#include "foundation/FormatMatrix.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "stats/StatsText.h"

namespace korvi::motifs {

namespace {

constexpr char kSiteSamplerPaper[] =
    "Lawrence CE, Altschul SF, Boguski MS, Liu JS, Neuwald AF, Wootton JC. 1993. Detecting subtle sequence "
    "signals: a Gibbs sampling strategy for multiple alignment. Science 262:208-214.";
constexpr char kMotifSamplerPaper[] =
    "Neuwald AF, Liu JS, Lawrence CE. 1995. Gibbs motif sampling: detection of bacterial outer membrane protein "
    "repeats. Protein Science 4:1618-1632.";

// There is no range check: a negative value would wrap to a huge size, so callers must pass zero
// or more.
std::size_t Index(std::int64_t n) { return static_cast<std::size_t>(n); }

// Negative widths become an empty string. AlignedSequences relies on this for a motif of width 1,
// where W - 2 is -1.
std::string Blanks(std::int64_t n) { return std::string(Index(std::max<std::int64_t>(n, 0)), ' '); }

// Numbers the user reads as running text: 4 decimals, "." and no grouping.
std::string Plain4(double value) { return stats::FixedDecimals(value, 4); }

std::vector<std::string> Numbered(std::int32_t n) {
    std::vector<std::string> labels;
    for (std::int32_t i = 1; i <= n; ++i) labels.push_back(std::to_string(i));
    return labels;
}

std::vector<std::string> Letters(const std::string& sorted) {
    std::vector<std::string> labels;
    for (const char ch : sorted) labels.emplace_back(1, ch);
    return labels;
}

// The table's extents come from the labels, so the matrix needs a row for each row label and its
// columns in the same order as the letters in sorted.
std::string Table(const std::vector<std::string>& rows, const std::string& sorted, const numeric::Matrix& values,
                  int decimals) {
    return FormatCountTable(rows, Letters(sorted), static_cast<long>(rows.size()),
                            static_cast<long>(sorted.size()), values, {}, decimals);
}

// Each frequency is a letter's count over the sum of all counts: counts of 30, 20, 25 and 25 give
// 0.3000 for the first. T and sortedLetters must run in parallel.
std::string FrequencyTable(const GibbsResult& r) {
    double total = 0;
    for (const double t : r.coding.T) total += t;
    const std::string bold(31, '='), thin(31, '-');
    std::string out = std::string("Frequency Table:") + kCrLf + bold + kCrLf + "Code        Count        Freq" + kCrLf +
                      thin + kCrLf;
    for (std::size_t j = 0; j < r.coding.T.size(); ++j)
        out += PadFixed(std::string(1, r.coding.sortedLetters[j]), 5, true) + FormatNumFixed(r.coding.T[j], 12, 0) +
               FormatNumFixed(r.coding.T[j] / total, 12, 4) + kCrLf;
    return out + bold + kCrLf + kCrLf;
}

std::string Matrices(const GibbsResult& r) {
    const std::vector<std::string> rows = Numbered(r.W);
    std::vector<std::string> withQ0 = rows;
    // The frequency matrix has one row more than the counts and the PWM: after the W motif
    // positions comes the Q0 row, so it gets its own label list.
    withQ0.emplace_back("Q0");
    const std::string gap = kCrLf + kCrLf;
    return "Final site-specific counts:" + kCrLf + Table(rows, r.coding.sortedLetters, r.best.c, 0) +
           gap + "Final site-specific frequencies:" + kCrLf + Table(withQ0, r.coding.sortedLetters, r.q, 5) + gap +
           "Final PWM [log2(Qij/Q0)]:" + kCrLf + Table(rows, r.coding.sortedLetters, r.w, 5) + gap;
}

// Shifts each sequence right so that all motifs begin in the same column. With starts 3 and 7,
// maxStart is 7 and the sequences get 4 and 0 blanks; after the 6-character number both motifs
// begin at offset 13. The two header lines mark the first and last motif columns. There must be at
// least one start, because the result of max_element is dereferenced unchecked.
std::string AlignedSequences(const GibbsResult& r, const std::vector<std::string>& sSeq) {
    const std::int64_t maxStart = *std::max_element(r.best.x.begin(), r.best.x.end());
    std::string out = "      " + Blanks(maxStart) + "|" + Blanks(r.W - 2) + "|" + kCrLf + "   Seq" + Blanks(maxStart) +
                      "V" + Blanks(r.W - 2) + "V" + kCrLf;
    for (std::int32_t k = 0; k < r.N; ++k)
        out += FormatNumFixed(k + 1, 6, 0) + Blanks(maxStart - r.best.x[Index(k)]) + sSeq[Index(k)] + kCrLf;
    return out;
}

std::string ScoreTable(const GibbsResult& r, const std::vector<std::string>& names, int L) {
    const std::string bold(Index(L + r.W + 22), '=');
    std::string out = kCrLf + "Motif scores:" + kCrLf + bold + kCrLf + PadFixed("SeqName", L + 1, true) +
                      PadFixed("Motif", r.W + 1, true) + " Start" + "        PWMS" + kCrLf +
                      std::string(bold.size(), '-') + kCrLf;
    for (std::int32_t k = 0; k < r.N; ++k)
        out += PadFixed(names[Index(k)], L + 1, true) + PadFixed(r.site[Index(k)], r.W + 1, true) +
               FormatNumFixed(static_cast<double>(r.best.x[Index(k)]), 6, 0) + FormatNumFixed(r.pwms[Index(k)], 12, 4) +
               kCrLf;
    // The padding of L + W + 8 equals the name, motif and start columns together, (L + 1) + (W +
    // 1) + 6, so the mean and deviation fall under PWMS. No closing rule is added here;
    // GibbsReport sees to what follows.
    return out + bold + kCrLf + PadFixed("Mean", L + r.W + 8, true) + FormatNumFixed(r.mean, 12, 4) + kCrLf +
           PadFixed("Stdev", L + r.W + 8, true) + FormatNumFixed(r.sd, 12, 4) + kCrLf;
}

std::string SamplerTable(const GibbsResult& r, const std::vector<std::string>& sSeq,
                         const std::vector<std::string>& names, int L) {
    // A cell holds the start, the motif of W letters, the score and three punctuation marks, which
    // leaves 18 characters for the start, the score and the gap between cells.
    const int E = r.W + 21;
    const std::size_t ruleLength = Index(r.maxSites * E + L + 6);
    std::string out = kCrLf +
                      "Motif sampler output: Number of motifs in each sequence, and details of each motif, i.e., "
                      "StartSite(Motif string,Position weight matrix score of the motif)" +
                      kCrLf + std::string(ruleLength, '=') + kCrLf + PadFixed("SeqName", L + 1, true) + "  N";
    // Sites are numbered from 0 in the heading. maxSites should be no less than the longest list,
    // or rows would run past the headings and the rules.
    for (std::int64_t s = 0; s < r.maxSites; ++s) out += FormatNumFixed(static_cast<double>(s), E, 0);
    out += kCrLf + std::string(ruleLength, '-') + kCrLf;
    for (std::int32_t k = 0; k < r.N; ++k) {
        const MotifSiteList& list = r.lists[Index(k)];
        out += PadFixed(names[Index(k)], L + 1, true) + FormatNumFixed(static_cast<double>(list.lNumSite), 3, 0);
        // A sequence without sites still gets its row, showing a count of 0 and no cells.
        for (std::int64_t s = 0; s < list.lNumSite; ++s) {
            const std::int64_t start = list.lStart[Index(s)];
            out += PadFixed(std::to_string(start) + "(" + sSeq[Index(k)].substr(Index(start), Index(r.W)) + "," +
                                Plain4(list.dblScore[Index(s)]) + ")",
                            E, false);
        }
        out += kCrLf;
    }
    return out + std::string(ruleLength, '=') + kCrLf;
}

}  // namespace

std::string GibbsReport(const GibbsResult& r, const std::vector<std::string>& sSeq,
                        const std::vector<std::string>& sSeqName) {
    // Seven is the length of the heading "SeqName", so short names never make the column narrower
    // than its title. Names of width 5 and 12 give L = 12, and the tables add one column as a gap.
    // Both sSeq and sSeqName need at least N entries, in the order of the result.
    int L = 7;
    for (std::int32_t k = 0; k < r.N; ++k) L = std::max(L, static_cast<int>(TextWidth(sSeqName[Index(k)])));
    std::string out = std::string("Output from Gibbs Sampler (Lawrence et al. 1993; Neuwald et al. 1995).") + kCrLf +
                      kCrLf + "Site Sampler" + kCrLf + kCrLf + "Number of input sequences: " + std::to_string(r.N) +
                      kCrLf + "Width of motif: " + std::to_string(r.W) + kCrLf + kCrLf +
                      "Global alignment score (F) = " + Plain4(r.best.F) + kCrLf;
    out += FrequencyTable(r);
    out += (r.converged ? "Gibbs sampler reached convergence after " : "Gibbs sampler failed to converge after ") +
           std::to_string(r.initiationsRun) + " iterations." + kCrLf + kCrLf;
    out += Matrices(r);
    out += AlignedSequences(r, sSeq);
    out += ScoreTable(r, sSeqName, L);
    // The score table is still open at the bottom. The sampler table follows with rules of its
    // own; without it, a rule of the score table's width closes the block.
    if (r.motifSampler)
        out += SamplerTable(r, sSeq, sSeqName, L);
    else
        out += std::string(Index(L + r.W + 22), '=') + kCrLf;
    return out + kCrLf + kSiteSamplerPaper + kCrLf + kCrLf + kMotifSamplerPaper + kCrLf;
}

}  // namespace korvi::motifs
