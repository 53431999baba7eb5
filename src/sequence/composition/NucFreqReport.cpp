/*
 * Lays out the nucleotide frequency report as fixed-width text with chi-square tests. One call to
 * CountNucDinucAmbig supplies all the counts, and the part builders only format and test them.
 * NucDinucFreqReport either returns the short summary alone or goes on to build the detailed
 * parts, offer them for saving, show a chart if asked, and return the text with the summary at its
 * end. Some count tables are filled only when their option is set, so each part that reads one has
 * to be built under that same option.
 */
#include "sequence/composition/NucFreqReport.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "foundation/DateText.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "numeric/Matrix.h"
#include "numeric/StatDistr.h"
#include "sequence/composition/ContingencyText.h"
#include "sequence/composition/NucFreq.h"

namespace korvi::sequence {
namespace {

std::string Rule(long width, char c) { return std::string(static_cast<std::size_t>(width), c) + kCrLf; }
std::string Right(const std::string& title, int width) { return PadFixed(title, width, false); }
struct ChiSquare {
    double x2 = 0;
    double p = 1;
};

// Random association of neighbouring bases: expected counts from the
// dinucleotide total and the base proportions. Cells whose expectation is 0
// (a base that does not occur) are left out and the degrees of freedom
// follow the bases present; with fewer than two bases there is nothing to
// test (X2 0, P 1).
ChiSquare DinucAssociation(const std::array<double, 16>& counts, const std::array<double, 4>& props, double total) {
    ChiSquare r;
    int present = 0;
    // Each comparison adds 0 or 1, so this counts the bases that occur.
    for (double p : props) present += p > 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            // With 100 dinucleotides and all proportions at 0.25, each cell expects 100 x 0.25 x
            // 0.25 = 6.25.
            const double e = total * props[x] * props[y];
            if (e > 0) r.x2 += (counts[4 * x + y] - e) * (counts[4 * x + y] - e) / e;
        }
    // The empty result drops whatever x2 has gathered and gives the defaults. With one base
    // present the degrees of freedom would be 0.
    if (present < 2 || total <= 0) return {};
    // Four bases give 9 degrees of freedom, three give 4 and two give 1.
    r.p = 1 - numeric::ChiSqd((present - 1) * (present - 1), r.x2);
    return r;
}

// The sum must not be 0. CountNucDinucAmbig ensures this by refusing a sequence without any
// counted base.
std::array<double, 4> Proportions(const std::array<double, 4>& counts, double sum) {
    return {counts[0] / sum, counts[1] / sum, counts[2] / sum, counts[3] / sum};
}

std::string Fourth(bool bIsRNA) { return bIsRNA ? "T" : "U"; }

// The first base varies slowest, matching index 4 x first + second of dinucCount: AC is title 1
// and CA is title 4. Changing the loop order would put headings over the wrong counts.
std::vector<std::string> DinucTitles(const std::string& fourth) {
    const std::string bases = "ACG" + fourth;
    std::vector<std::string> titles;
    for (char a : bases)
        for (char b : bases) titles.push_back(std::string{a, b});
    return titles;
}

// The heterogeneity statistics of an n x c table.
std::string StatisticsTable(const numeric::Matrix& table, int rows, int cols, bool yates, int squareAt) {
    numeric::ContingencyResult r;
    if (yates)
        numeric::ContingencyTestYates(table, rows, cols, r);
    else
        numeric::ContingencyTest(table, rows, cols, r);
    // Five sequences by four bases give 4 x 3 = 12 degrees of freedom. Callers ask for this table
    // only with two or more sequences, as a single row would give 0.
    const int df = (rows - 1) * (cols - 1);
    std::string text = Rule(59, '=') + "Statistic                      Value     DF      Prob." + kCrLf + Rule(59, '-');
    // Callers pass their column count as squareAt, so the flag is true just when the table has as
    // many rows as columns.
    return text + ContingencyLines(r, df, rows == squareAt) + Rule(59, '=') + kCrLf;
}

// One row per sequence, one column per base. Counts keep their fractions from shared codes, so the
// tests work on unrounded values.
numeric::Matrix TableOf(const std::vector<std::array<double, 4>>& rows) {
    numeric::Matrix m(rows.size(), 4);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int b = 0; b < 4; ++b) m(i, b) = rows[i][b];
    return m;
}

numeric::Matrix TableOf(const std::vector<std::array<double, 16>>& rows) {
    numeric::Matrix m(rows.size(), 16);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int k = 0; k < 16; ++k) m(i, k) = rows[i][k];
    return m;
}

// W is the width of the name column. diffNuc is not simply the option: the caller has already
// combined it with the need for more than one sequence.
std::string PartI(const std::vector<std::string>& names, const NucDinucTables& t, const NucFreqOptions& o,
                  bool diffNuc, int W, ProgressSink& progress) {
    const bool d = o.bDinuc;
    const std::string fourth = Fourth(o.bIsRNA);
    std::string text = std::string("Part Ia. Nucleotide frequencies.") + kCrLf + Rule(W + (d ? 116 : 112), '=');
    text += PadFixed("SeqName", W, true);
    for (const std::string& b : {std::string("A"), std::string("C"), std::string("G"), fourth}) text += Right(b, 10);
    text += Right("Sum(ACGT)", 13) + Right("X2", d ? 13 : 11) + Right("ProbX2", 8);
    for (const std::string& b : {std::string("A"), std::string("C"), std::string("G"), fourth})
        text += Right("P" + b, d ? 10 : 9);
    text += std::string(kCrLf) + Rule(W + (d ? 115 : 111), '-');
    for (std::size_t i = 0; i < names.size(); ++i) {
        progress.setValue(static_cast<double>(i));
        // The expected count is a quarter of the sum under equal base frequencies. Counts of 30,
        // 20, 20 and 30 give e = 25 and x2 = 4 x 25 / 25 = 4. The sum is above 0 for every
        // sequence that passed the count, so the division is defined.
        const double sum = t.nucSum[i], e = sum * 0.25;
        double x2 = 0;
        for (double c : t.nucCount[i]) x2 += (c - e) * (c - e) / e;
        text += PadFixed(names[i], W, true);
        // Rounding affects the printed figure only; x2 and the proportions come from the full
        // counts.
        for (double c : t.nucCount[i]) text += FormatNumFixed(c, 10, d ? 1 : 0);
        text += FormatNumFixed(sum, 13, 0) + FormatNumFixed(x2, d ? 13 : 11, d ? 2 : 3) +
                FormatNumFixed(1 - numeric::ChiSqd(3, x2), 8, 4);
        for (double p : Proportions(t.nucCount[i], sum)) text += FormatNumFixed(p, d ? 10 : 9, 4);
        text += kCrLf;
    }
    text += Rule(W + 112, '=') +
            "Note: The Chisquare tests above are for testing if Pa = Pc = Pg = Pt = 0.25, with 3 degree of freedom." +
            kCrLf + kCrLf;
    if (diffNuc) {
        const char* lead = d ? "Part Ib. Chi-square test of heterogeneity of nucleotide frequencies among OTUs"
                             : "Part Ib. Testing heterogeneity of nucleotide frequencies among OTUs";
        text += std::string(lead) + (o.bYatesNuc ? " with Yates correction:" : ":") + kCrLf;
        text += StatisticsTable(TableOf(t.nucCount), static_cast<int>(names.size()), 4, o.bYatesNuc, 4);
    }
    return text;
}

std::string PartII(const std::vector<std::string>& names, const NucDinucTables& t, const NucFreqOptions& o,
                   bool diffDinuc, int W) {
    std::string text = std::string(kCrLf) + kCrLf + "Part IIa. Dinucleotide frequencies." + kCrLf + Rule(W + 190, '=');
    text += PadFixed("SeqName", W, true);
    for (const auto& title : DinucTitles(Fourth(o.bIsRNA))) text += Right(title, 10);
    text += Right("Sum", 12) + Right("X2", 8) + Right("P", 8) + kCrLf + Rule(W + 190, '-');
    for (std::size_t i = 0; i < names.size(); ++i) {
        const ChiSquare c =
            DinucAssociation(t.dinucCount[i], Proportions(t.nucCount[i], t.nucSum[i]), t.dinucSum[i]);
        text += PadFixed(names[i], W, true);
        for (double v : t.dinucCount[i]) text += FormatNumFixed(v, 10, 2);
        text += FormatNumFixed(t.dinucSum[i], 12, 0) + FormatNumFixed(c.x2, 8, 3) + FormatNumFixed(c.p, 8, 4) + kCrLf;
    }
    text += Rule(W + 190, '=') +
            "The chisqure tests test again the null hypothesis of random dinucleotide association." + kCrLf + kCrLf;
    if (!diffDinuc)
        return text + "Part IIb. The test of heterogeneity of nucleotide frequencies among OTUs was not requested." +
               kCrLf + kCrLf;
    text += std::string(o.bYatesDinuc ? "Part IIb. Chi-square test of heterogeneity of nucleotide frequencies among "
                                        "OTUs with Yates correction:"
                                      : "Part IIb. Testing heterogeneity of nucleotide frequencies among OTUs:") +
            kCrLf;
    // The degrees of freedom follow the 16 columns: five sequences give 4 x 15 = 60.
    return text + StatisticsTable(TableOf(t.dinucCount), static_cast<int>(names.size()), 16, o.bYatesDinuc, 16);
}

// Reads codeCount, which is empty unless bKeepAmbiguous was set when counting, so it must not be
// called without that option.
std::string PartIII(const std::vector<std::string>& names, const NucDinucTables& t, const NucFreqOptions& o, int W) {
    std::string text =
        std::string(kCrLf) + kCrLf + "Part III. Nucleotide frequencies with ambiguous codes." + kCrLf +
        Rule(W + 152, '=');
    text += PadFixed("SeqName", W, true);
    for (int k = 0; k < 15; ++k) text += Right(k == 3 ? Fourth(o.bIsRNA) : std::string(1, kNucCodeLetters[k]), 10);
    text += std::string(kCrLf) + Rule(W + 152, '-');
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += PadFixed(names[i], W, true);
        // These are raw letter counts: an R is shown under R and adds nothing to the A and G
        // columns, unlike in Part I.
        for (std::int32_t c : t.codeCount[i]) text += FormatNumFixed(c, 10, 0);
        text += kCrLf;
    }
    return text + Rule(W + 152, '=');
}

// Base counts are pooled over all sequences, so long sequences weigh more in the proportions,
// while GC and GT are plain means of the per-sequence percentages. Sequences of 100 and 300 bases
// with 40 and 60 percent GC print 50, although the pooled share is 55.
std::string Summary(const NucDinucTables& t, bool bDinuc) {
    const std::size_t n = t.nucSum.size();
    std::array<double, 4> T{};
    double S = 0, gc = 0, gt = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (int b = 0; b < 4; ++b) T[b] += t.nucCount[i][b];
        S += t.nucSum[i];
        gc += t.gc[i];
        gt += t.gt[i];
    }
    const auto p = Proportions(T, S);
    // Formats into a field far wider than needed and trims the blanks, giving four decimals
    // without padding.
    const auto plain4 = [](double v) { return TrimBlanks(FormatNumFixed(v, 40, 4)); };
    // The A heading is one wider than the others because "Nuc" is a letter shorter than "ObsN": 3
    // + 15 equals 4 + 14, so the columns line up.
    std::string text = std::string("Summary output:") + kCrLf + "Nuc" + Right("A", 15) + Right("C", 14) +
                       Right("G", 14) + Right("T", 14) + kCrLf + "ObsN";
    for (double v : T) text += FormatNumFixed(v, 14, 0);
    text += std::string(kCrLf) + "Prop";
    for (double v : p) text += FormatNumFixed(v, 14, 4);
    text += std::string(kCrLf) + kCrLf + "GC% = " + plain4(gc / n) + kCrLf + "GT% = " + plain4(gt / n) + kCrLf + kCrLf;
    if (!bDinuc) return text;
    std::array<double, 16> D{};
    double N2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (int k = 0; k < 16; ++k) D[k] += t.dinucCount[i][k];
        N2 += t.dinucSum[i];
    }
    const auto titles = DinucTitles("T");
    // The first title takes 16 places, the 4 of the row label "ObsN" or "ExpN" plus the 12 of a
    // number, so that later titles stand over their columns.
    text += Right(titles[0], 16);
    for (int k = 1; k < 16; ++k) text += Right(titles[k], 12);
    text += std::string(kCrLf) + "ObsN";
    double sum = 0;
    for (double v : D) {
        text += FormatNumFixed(v, 12, 0);
        sum += v;
    }
    text += std::string(kCrLf) + "ExpN";
    // The same product of total and pooled proportions is used inside DinucAssociation, so this
    // row shows the expectations behind the X2 printed below it.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) text += FormatNumFixed(N2 * p[x] * p[y], 12, 2);
    const ChiSquare c = DinucAssociation(D, p, N2);
    return text + kCrLf + "Sum = " + PlainNumberText(sum) + kCrLf + "X2  = " + plain4(c.x2) + kCrLf +
           "p   = " + plain4(c.p) + kCrLf;
}

// Saves the detailed report where the user says; a cancelled dialog saves nothing.
void SaveDetailedReport(const std::string& text, const NucFreqOptions& o) {
    FileDialogRequest request;
    request.title = "Save as";
    request.filter = "OUT Files (*.Out);;All files (*)";
    request.initialDir = o.saveDir;
    // If no text precedes a dot, the full sequence file name is proposed instead, so the name
    // field is not left empty by the shortening.
    request.fileName = TextBefore(o.sSeqFile, ".").empty() ? o.sSeqFile : TextBefore(o.sSeqFile, ".");
    const std::optional<std::string> path = host().saveFile(request);
    // An empty path is treated like a cancelled dialog.
    if (!path || path->empty()) return;
    // Retry writes the file again; it does not ask where.
    if (GuardStep([&] { ReplaceTextFile(*path, text); }) != StepResult::Done) return;
    host().message("File has been written as " + *path, MsgButtons::OK, MsgIcon::Information);
}

}  // namespace

std::string TodayLongDate() { return DateText(std::time(nullptr), "%A, %B %d, %Y"); }

std::string NucDinucFreqReport(const std::vector<std::string>& names, const std::vector<std::string>& seqs,
                               const NucFreqOptions& o, ProgressSink& progress) {
    const std::size_t n = seqs.size();
    // One more than the longest name keeps a blank before the first number, and 10 is the least
    // width, which leaves room for the "SeqName" heading.
    const int W = static_cast<int>(std::max<long>(MaxNameLen(names, static_cast<long>(n)) + 1, 10));
    // Counting comes before any dialog or chart, so a refused sequence ends the report with
    // nothing saved or shown.
    const NucDinucTables t = CountNucDinucAmbig(seqs, names, o.bKeepAmbiguous, o.bDinuc, &progress);
    const std::string summary = Summary(t, o.bDinuc);
    // Leaves before the save dialog and the chart, so a summary-only run shows neither.
    if (o.bSummaryOut) return summary;

    // The heterogeneity tests compare sequences with each other and need at least two rows.
    const bool several = n > 1;
    std::string report = "Output from sequences in file " + o.sSeqFile + " on " + o.date + kCrLf + kCrLf;
    report += PartI(names, t, o, o.bDiffNuc && several, W, progress);
    if (o.bDinuc) report += PartII(names, t, o, o.bDiffDinuc && several, W);
    progress.setValue(0);
    SaveDetailedReport(report, o);
    if (o.bGCSeqLen) {
        ChartShowRequest chart;
        chart.title = "GC content and sequence length";
        chart.graphType = 9;
        chart.xName = "Percent GC";
        chart.yName = "Seq. Length";
        // Each sequence is one point. Its length is nucSum, the number of counted bases, so gaps
        // and N do not add to it.
        chart.x = t.gc;
        chart.series = {t.nucSum};
        host().showChart(chart);
    }
    if (o.bKeepAmbiguous) report += PartIII(names, t, o, W);
    return report + kCrLf + kCrLf + summary;
}

}  // namespace korvi::sequence
