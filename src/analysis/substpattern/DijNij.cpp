/*
 * Builds a report on whether amino-acid dissimilarity grows with the number of codon positions
 * that differ. CollectDijNijPairs compares the 64 codons of the current genetic code with each
 * other and sorts the nonsynonymous pairs into three classes by one, two or three differing
 * positions. ComputeDijNijStats turns the classes into plain and frequency-weighted means and
 * variances plus a one-way ANOVA, and DijNijReport prints them. The sequences supply only the
 * weights, so the plain figures depend on the code table and the measure alone.
 */
#include "analysis/substpattern/DijNij.h"

#include "analysis/substpattern/CAADis.h"
#include "foundation/CharFilters.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "sequence/Translate.h"
#include "stats/MeanTests.h"
#include "stats/StatDescriptive.h"

namespace korvi::analysis::substpattern {

namespace {

// An empty optional prints as "NA" in the same 11-character column, so the columns still line up
// under the codon site header.
std::string Cells(const std::array<std::optional<double>, 3>& values, int decimals) {
    std::string row;
    for (const auto& v : values) row += v ? FormatNumFixed(*v, 11, decimals) : PadFixed("NA", 11, false);
    return row;
}

std::string Fixed(double value, int width, int decimals) { return FormatNumFixed(value, width, decimals); }

}  // namespace

DijNijClasses CollectDijNijPairs(const std::vector<std::string>& seqs, std::int32_t nSeq, int measure,
                                 ProgressSink* progress) {
    // Checked ahead of the cast to uint8_t below, where a value such as 256 would wrap to 0 and
    // pass as Grantham's distance.
    if (measure != 0 && measure != 1)
        Refuse(errnum::InvalidCall, "AnaDijNij",
               "Please choose 0 (Grantham's distance) or 1 (Miyata's distance); " + std::to_string(measure) +
               " is neither.");
    CAADis dis;
    dis.Initialize(true, static_cast<std::uint8_t>(measure), 0);
    // One array takes the codons of the first nSeq sequences, so the weights are pooled over them;
    // an nSeq beyond the vector's size throws from at().
    std::array<double, 64> counts{};
    for (std::int32_t i = 0; i < nSeq; ++i) sequence::AddCodonCounts(seqs.at(static_cast<std::size_t>(i)), counts, true);
    const auto& codons = sequence::tGenCode().SortedCodon;
    DijNijClasses classes;
    if (progress) progress->setRange(0, 62);
    // With j starting above i, each unordered pair is visited once and no codon meets itself.
    for (int i = 0; i < 63; ++i) {
        if (progress) progress->setValue(i);
        for (int j = i + 1; j < 64; ++j) {
            const char ai = sequence::TranslateCodon(codons[i]), aj = sequence::TranslateCodon(codons[j]);
            if (ai == '*' || aj == '*' || ai == aj) continue;
            // The pattern marks a differing position with "1": UUU against UCC gives "011", two
            // positions, hence class 1. Two distinct codons differ somewhere, so the last class
            // holds exactly three.
            const std::size_t differing = KeepCharsInSet(sequence::GetCodonDiffPattern(codons[i], codons[j]), "1").size();
            DijNijClass& c = classes[differing == 1 ? 0 : differing == 2 ? 1 : 2];
            c.dist.push_back(dis.GetDist(ai, aj));
            // One index reads both arrays, so counts must follow the order of SortedCodon. dist
            // and weight grow together and stay parallel, which the weighted sums rely on.
            c.weight.push_back(counts[i] + counts[j]);
        }
    }
    if (progress) progress->setValue(0);
    return classes;
}

DijNijStats ComputeDijNijStats(const DijNijClasses& classes) {
    DijNijStats s;
    std::vector<std::vector<double>> groups;
    std::vector<int> sizes;
    for (int k = 0; k < 3; ++k) {
        const DijNijClass& c = classes[k];
        s.n[k] = static_cast<int>(c.dist.size());
        s.mean[k] = stats::SimpleMean(c.dist, s.n[k]);
        s.var[k] = stats::SampleVariance(c.dist, s.n[k]);
        // Weights act as numbers of observations. Distances 10 and 20 with weights 3 and 1 give
        // total 4, mean 50 / 4 = 12.5 and variance 75 / 3 = 25.
        double total = 0.0, sum = 0.0;
        for (std::size_t i = 0; i < c.dist.size(); ++i) {
            total += c.weight[i];
            sum += c.weight[i] * c.dist[i];
        }
        if (total > 0.0) s.wMean[k] = sum / total;
        // The divisor total - 1 must be positive. This condition also implies total > 0, so
        // wMean[k] is already set when it is dereferenced.
        if (total > 1.0) {
            double squares = 0.0;
            for (std::size_t i = 0; i < c.dist.size(); ++i)
                squares += c.weight[i] * (c.dist[i] - *s.wMean[k]) * (c.dist[i] - *s.wMean[k]);
            s.wVar[k] = squares / (total - 1.0);
        }
        groups.push_back(c.dist);
        sizes.push_back(s.n[k]);
    }
    // The ANOVA gets the unweighted distances, which is why its table stands in Part I.
    stats::OneWayANOVA(groups, 3, sizes, s.anova);
    return s;
}

// measure only picks the labels here, so it must be the value the classes were collected with;
// anything but 0 prints as Dm.
std::string DijNijReport(const DijNijStats& s, int measure) {
    const std::string M = measure == 0 ? "Dg" : "Dm";
    const std::string rule(50, '=');
    const std::string header = "                           Codon Site" + kCrLf +
                               "                     1          2         3" + kCrLf;
    const stats::OneWayANOVAResult& a = s.anova;
    std::string out = "Relationship between amino acid dissimilarity and" + kCrLf +
                      "the number of codon sites different." + kCrLf + kCrLf +
                      (measure == 0 ? "Dg - Grantham's distance" : "Dm - Miyata's distance") + kCrLf + kCrLf +
                      "Part I: Output unadjusted for codon frequencies:" + kCrLf + rule + kCrLf + header;
    out += "N         " + Cells({s.n[0], s.n[1], s.n[2]}, 0) + kCrLf + "Mean " + M + "   " +
           Cells({s.mean[0], s.mean[1], s.mean[2]}, 3) + kCrLf + "Var  " + M + "   " + Cells(s.var, 3) + kCrLf +
           rule + kCrLf + kCrLf;
    out += "Analysis of variance: " + M + kCrLf + "                  Sum of         Mean" + kCrLf +
           "Source   DF      Squares       Square  F Value       p" + kCrLf;
    out += " Model" + Fixed(a.dfBetween, 5, 0) + Fixed(a.ssBetween, 13, 3) + Fixed(a.msBetween, 13, 3) +
           Fixed(a.F, 9, 3) + Fixed(a.P, 8, 4) + kCrLf;
    out += " Error" + Fixed(a.dfWithin, 5, 0) + Fixed(a.ssWithin, 13, 3) + Fixed(a.msWithin, 13, 3) + kCrLf;
    out += " Total" + Fixed(a.dfBetween + a.dfWithin, 5, 0) + Fixed(a.ssTotal, 13, 3) + kCrLf + kCrLf;
    out += "Part II: Output adjusted for codon frequencies:" + kCrLf + rule + kCrLf + header + "Mean " + M + "   " +
           Cells(s.wMean, 3) + kCrLf + "Var  " + M + "   " + Cells(s.wVar, 3) + kCrLf + rule + kCrLf;
    return out;
}

}  // namespace korvi::analysis::substpattern
