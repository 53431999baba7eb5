/*
 * Builds the report text in one pass over the chosen sequences: each is counted into 26 codes,
 * kept as a row and added to the pooled counts. The per-sequence and pooled tables go through the
 * same formatter, which fits the regression before it writes its lines. The rows then serve the
 * summary table and, with two or more sequences, the chi-square test. Codes 0 to 19 are the amino
 * acids, and the regression, the test and the plot read just these, so names, codes and codon
 * numbers must share one order.
 */
#include "sequence/composition/AAFreqReport.h"

#include <algorithm>

#include "foundation/CancelRequest.h"
#include "foundation/CatchError.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "numeric/Matrix.h"
#include "numeric/StatDistr.h"
#include "sequence/AASeqUtil.h"
#include "sequence/composition/ContingencyText.h"
#include "stats/MeanTests.h"

namespace korvi::sequence {

// Index 20 is the stop and 21 to 25 are the codes summed as "Other". The code below relies on
// these positions, so a new entry also means changing the fixed 20, 21 and 26 there.
const std::array<const char*, 26> kAAFreqNames{"Ala", "Arg", "Asn", "Asp", "Cys", "Gln", "Glu", "Gly", "His",
                                               "Ile", "Leu", "Lys", "Met", "Phe", "Pro", "Ser", "Thr", "Trp",
                                               "Tyr", "Val", "end", "B",   "Z",   "X",   "?",   "-"};

namespace {

using Counts = std::array<double, 26>;

// The regression block of one table, or a line saying why there is none:
// equal counts, equal codon numbers or a perfect line leave it undefined.
std::string RegressionBlock(const Counts& counts, const std::array<std::uint8_t, 20>& codons,
                            std::vector<double>& predicted) {
    // Just the first 20 counts enter, so stops, ambiguous residues and gaps do not influence the
    // fit.
    const std::vector<double> x(codons.begin(), codons.end()), y(counts.begin(), counts.begin() + 20);
    double a = 0, b = 0, se = 0, r = 0, t = 0, P = 0;
    predicted.assign(20, 0.0);
    if (CatchRunError([&] { stats::LinearRegression(x, y, 20, a, b, se, r, t, P); })) {
        // The empty vector tells the caller to leave the last two columns out of its rows; the
        // rest of the table is still written.
        predicted.clear();
        return std::string("The regression is undefined for these counts.") + kCrLf + kCrLf;
    }
    for (int k = 0; k < 20; ++k) predicted[k] = a + b * x[k];
    // The 18 degrees of freedom are the 20 points less the two fitted values, intercept and slope.
    return std::string("Pearson R    ") + FormatNumFixed(r, 8, 4) + kCrLf + "Intercept    " + FormatNumFixed(a, 8, 4) +
           kCrLf + "Slope        " + FormatNumFixed(b, 8, 4) + kCrLf + "SigmaB       " + FormatNumFixed(se, 8, 4) +
           kCrLf + "T:           " + FormatNumFixed(t, 8, 4) + kCrLf + "DF:          " + FormatNumFixed(18, 3, 0) +
           kCrLf + "Prob:        " + FormatNumFixed(P, 8, 4) + " (One-tailed test)" + kCrLf + kCrLf;
}

// One table: counts, percentages of all 26 codes, codons, predicted counts
// and residuals; "Other" gathers B, Z, X, '?' and the gap.
std::string FormatAAFreqTable(const Counts& counts, const std::array<std::uint8_t, 20>& codons) {
    double total = 0;
    for (double c : counts) total += c;
    // The total includes stops, ambiguous codes and gaps, so the 20 amino acids need not add up to
    // 100. A total of 0 gives 0 percent instead of a division by zero.
    const auto percent = [&](double c) { return total > 0 ? 100 * c / total : 0.0; };
    std::vector<double> predicted;
    // Run before the rows because they need `predicted`, though its text is appended last.
    const std::string regression = RegressionBlock(counts, codons, predicted);
    std::string text = std::string("AA    Number  Percent  Cod/AA      Pred     Resid") + kCrLf + std::string(49, '=') +
                       kCrLf;
    for (int k = 0; k < 20; ++k) {
        text += std::string(kAAFreqNames[k]) + FormatNumFixed(counts[k], 9, 0) +
                FormatNumFixed(percent(counts[k]), 9, 2) + FormatNumFixed(codons[k], 8, 0);
        if (!predicted.empty())
            text += FormatNumFixed(predicted[k], 10, 1) + FormatNumFixed(counts[k] - predicted[k], 10, 1);
        text += kCrLf;
    }
    double other = 0;
    for (int k = 21; k < 26; ++k) other += counts[k];
    text += "end" + FormatNumFixed(counts[20], 9, 0) + FormatNumFixed(percent(counts[20]), 9, 2) + kCrLf;
    // The label is two letters longer than the three-letter names, so the count field is 7 wide,
    // not 9, to end in the same column.
    text += "Other" + FormatNumFixed(other, 7, 0) + FormatNumFixed(percent(other), 9, 2) + kCrLf +
            std::string(49, '=') + kCrLf;
    text += "Sum" + FormatNumFixed(total, 9, 0) + kCrLf + kCrLf;
    text += std::string("Testing relationship bewteen the number of amino acid") + kCrLf +
            "and the number of codons per amino acid:" + kCrLf + std::string(44, '-') + kCrLf;
    return text + regression;
}

std::string Heterogeneity(const std::vector<Counts>& rows) {
    const int n = static_cast<int>(rows.size());
    numeric::Matrix table(rows.size(), 20);
    double total = 0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 20; ++k) {
            table(i, k) = rows[i][k];
            total += rows[i][k];
        }
    std::string text = std::string("Heterogeneity in amino acid frequencies among OTUs:") + kCrLf;
    // With no counts there are no expected values to test against, so the answer is given in
    // words.
    if (total == 0) return text + "None of the 20 amino acids occurs in these sequences: nothing to test." + kCrLf;
    numeric::ContingencyResult r;
    numeric::ContingencyTest(table, n, 20, r);
    // Rows less one times columns less one: three sequences give 2 * 19 = 38.
    const int df = (n - 1) * 19;
    text += std::string("Statistic                      Value     DF      Prob.") + kCrLf + std::string(54, '-') +
            kCrLf;
    return text + ContingencyLines(r, df, n == 20);
}

void OfferCodonPlot(const Counts& pooled, const std::array<std::uint8_t, 20>& codons) {
    if (host().message("Do you wish to see a plot of amino acid frequencies versus the number of codons per amino "
                       "acid?",
                       MsgButtons::YesNo) != MsgResult::Yes)
        return;
    ChartShowRequest chart;
    chart.title = "Amino acid frequencies";
    chart.graphType = 9;
    chart.xName = "NumCod/AA";
    chart.yName = "AA Freq";
    chart.x.assign(codons.begin(), codons.end());
    chart.series = {std::vector<double>(pooled.begin(), pooled.begin() + 20)};
    host().showChart(chart);
}

}  // namespace

std::string AAFreqReport(const AAFreqInput& in, ProgressSink& progress) {
    const std::size_t n = in.chosen.size();
    const int nameWidth = static_cast<int>(
        std::max<long>(MaxNameLen(in.names, static_cast<long>(in.names.size())) + 1, 10));
    progress.setRange(0, static_cast<double>(n));
    std::string report = "Output from sequences in file " + in.sSeqFile + " on " + in.date + kCrLf + kCrLf;
    if (in.bDetail) report += std::string("Output for individual sequences:") + kCrLf + kCrLf;
    std::vector<Counts> rows;
    Counts pooled{};
    const std::string codes(kAAFreqCodes);
    for (std::size_t i = 0; i < n; ++i) {
        // Cancelling leaves by exception, so no partial report is returned and no plot is offered.
        ThrowIfCancelled("AAFreqReport");
        // `i` is the place in the report and `s` the place in the buffer. With chosen = {4, 1},
        // rows[0] belongs to buffer sequence 4, which is printed as sequence 5.
        const std::int32_t s = in.chosen[i];
        std::vector<std::int32_t> raw(26, 0);
        CountResidueCodes(in.seqs.at(s), raw, codes, false);
        Counts counts{};
        for (int k = 0; k < 26; ++k) {
            counts[k] = raw[k];
            pooled[k] += raw[k];
        }
        if (in.bDetail)
            report += "Sequence " + std::to_string(s + 1) + ": " + in.names[s] + kCrLf +
                      FormatAAFreqTable(counts, in.codonsPerAA);
        rows.push_back(counts);
        progress.setValue(static_cast<double>(i));
    }
    report += std::string(kCrLf) + kCrLf + "Pooled output for all sequences." + kCrLf + kCrLf +
              FormatAAFreqTable(pooled, in.codonsPerAA);
    // The 26 count columns of 6 characters take 156 of the 182, which leaves 26 for the name.
    const std::string rule = std::string(182, '=') + kCrLf;
    report += std::string(kCrLf) + kCrLf + "Summary output: Number of amino acids by OTU." + kCrLf + rule +
              PadFixed("SeqName", nameWidth, true);
    for (const char* name : kAAFreqNames) report += PadFixed(name, 6, false);
    report += std::string(kCrLf) + std::string(182, '-') + kCrLf;
    for (std::size_t i = 0; i < n; ++i) {
        report += PadFixed(in.names[in.chosen[i]], nameWidth, true);
        for (double c : rows[i]) report += FormatNumFixed(c, 6, 0);
        report += kCrLf;
    }
    report += rule + kCrLf;
    // A single row would leave 0 degrees of freedom.
    if (n > 1) report += Heterogeneity(rows);
    progress.setValue(0);
    OfferCodonPlot(pooled, in.codonsPerAA);
    return report;
}

}  // namespace korvi::sequence
