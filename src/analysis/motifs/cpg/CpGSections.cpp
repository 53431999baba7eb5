/*
 * Builds three sections of a CpG report as text: relative dinucleotide abundance, chi-square tests
 * of the bases next to CpG, and codon-level signs of methylation. The counting is left to the
 * sequence functions and to DNAMethyNew and DNAMethyAllCod; the code here derives expected counts
 * and test values and lays out fixed-width tables. ComputeFlanking does the arithmetic of the
 * flanking test and hands a FlankingTests to GetFlanking, which only formats it. The functions
 * keep no state of their own between calls.
 */
#include "analysis/motifs/cpg/CpGSections.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "analysis/motifs/cpg/mDNAMethy.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "sequence/SeqUtilDepend.h"

namespace korvi::motifs {

namespace {

std::string SectionRule(char c, int n) { return std::string(static_cast<std::size_t>(n), c) + kCrLf; }

// NaN marks a ratio that has no value; NA takes the same width, so the columns stay aligned.
std::string ValueOrNA(double value, int width) {
    return std::isnan(value) ? PadFixed("NA", width, false) : FormatNumFixed(value, width, 4);
}

// X2 over the cells with an expected count above 0; `skipped` tells whether any was left out.
double ChiSquare(const std::vector<double>& observed, const std::vector<double>& expected, bool& skipped) {
    double x2 = 0;
    for (std::size_t k = 0; k < observed.size(); ++k) {
        // Guards the division by zero. The flag is only set here, not cleared, so two tests can
        // share one. A cell with 10 observed and 8 expected adds 4 / 8 = 0.5.
        if (expected[k] > 0)
            x2 += (observed[k] - expected[k]) * (observed[k] - expected[k]) / expected[k];
        else
            skipped = true;
    }
    return x2;
}

// The value with its decimals and no padding.
std::string Unpadded(double value, int decimals) { return TrimBlanks(FormatNumFixed(value, 40, decimals)); }

double Total(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

// Leaves the line open so that the caller can add X2 and p. The row takes 14 + 4 * 12 + 12 = 74
// characters, and X2 (12) and p (10) bring it to the 96 of the rule.
void AppendFlankRow(std::string& out, const char* label, const std::vector<double>& v, int decimals) {
    out += PadFixed(label, 14, true);
    for (double x : v) out += FormatNumFixed(x, 12, decimals);
    out += FormatNumFixed(Total(v), 12, 0);
}

}  // namespace

std::string GetRelAbundance(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                            long lNumSeq, bool bothStrands) {
    std::vector<double> cpg, second, cpa, gc;
    sequence::DinucOddsRatios(sSeq, static_cast<std::int32_t>(lNumSeq), bothStrands, cpg, second, cpa, gc);
    std::string out = "Relative CpG, TpG and CpA abundance and GC%" + kCrLf + kCrLf + SectionRule('=', 66);
    out += bothStrands ? "SeqName                     RA(CpG)         RA(TpG+CpA)       GC%"
                       : "SeqName                     RA(CpG)   RA(TpG)   RA(CpA)       GC%";
    out += kCrLf + SectionRule('-', 66);
    for (long i = 0; i < lNumSeq; ++i) {
        const auto k = static_cast<std::size_t>(i);
        out += PadFixed(sName[k], 25, true) + ValueOrNA(cpg[k], 10);
        // One column of 20 takes the place of two of 10, so a row is 65 wide either way.
        out += bothStrands ? ValueOrNA(second[k], 20) : ValueOrNA(second[k], 10) + ValueOrNA(cpa[k], 10);
        out += ValueOrNA(gc[k], 10) + kCrLf;
    }
    out += SectionRule('=', 66);
    for (const char* note :
         {"RA is the odds-ratio measure, i.e., F(XY)/[F(X)*F(Y)] for quantifying the relative abundance of "
          "dinucleotides (for nucleotide sequences) or di-aa (for protein sequences).",
          "  For nucleotide sequences, F(X) and F(Y) are the frequencies of X and Y, respectively, and F(XY) is the "
          "frequency of dinucleotide XY.",
          "  For amino acid sequences, they are amino acid and di-aa frequencies.", "",
          "XY is considered high (or low) when RA > 1.25 (or <0.78). See Siegel, S. and N. J. Castellan, Jr. 1988. "
          "Nonparametric statistics for the behavioral sciences. 2nd ed. McGraw-Hill, New York.",
          "",
          "For an application of RA, see Karlin, S., W. Doerfler and L. R. Cardon. 1994. Why is CpG suppressed in "
          "the genomes of virtually all small eukaryotic viruses but not in those of large eukaryotic viruses? "
          "J. Virol. 68:2889-2897."})
        out += std::string(note) + kCrLf;
    return out;
}

FlankingTests ComputeFlanking(const std::vector<std::string>& sSeq, long lNumSeq) {
    std::vector<std::int32_t> lengths;
    for (long i = 0; i < lNumSeq; ++i) lengths.push_back(static_cast<std::int32_t>(sSeq[static_cast<std::size_t>(i)].size()));
    std::vector<std::int32_t> base, left, right, pairs;
    sequence::GetFlankingCount(sSeq, static_cast<std::int32_t>(lNumSeq), lengths, "CG", 2, "ACGU", base, left, right,
                               pairs);
    FlankingTests t;
    t.all.assign(base.begin(), base.begin() + 4);
    t.leftObs.assign(left.begin(), left.begin() + 4);
    t.rightObs.assign(right.begin(), right.begin() + 4);
    t.pairObs.assign(pairs.begin(), pairs.begin() + 16);
    const double totalAll = Total(t.all), totalPairs = Total(t.pairObs);
    std::vector<double> freq(4, 0.0);
    t.leftExp.resize(4);
    t.rightExp.resize(4);
    t.pairExp.resize(16);
    for (std::size_t x = 0; x < 4; ++x) {
        // Without any base the frequencies stay 0, and so do all expected counts, which ChiSquare
        // then leaves out.
        if (totalAll > 0) freq[x] = t.all[x] / totalAll;
        // Expected counts keep the observed total: with 40 bases before CpG and A making up a
        // quarter of the composition, 10 of them should be A. Without a CpG the total is 0, each
        // cell is skipped and X2 stays 0.
        t.leftExp[x] = Total(t.leftObs) * freq[x];
        t.rightExp[x] = Total(t.rightObs) * freq[x];
    }
    // k / 4 is the left base and k % 4 the right one in A C G U order, so k = 6 is C before and G
    // after the CpG. The two sides are taken as independent.
    for (std::size_t k = 0; k < 16; ++k) t.pairExp[k] = freq[k / 4] * freq[k % 4] * totalPairs;
    // The left and right tests share flankSkipped, so the report has one remark for both.
    t.leftX2 = ChiSquare(t.leftObs, t.leftExp, t.flankSkipped);
    t.rightX2 = ChiSquare(t.rightObs, t.rightExp, t.flankSkipped);
    t.pairX2 = ChiSquare(t.pairObs, t.pairExp, t.pairSkipped);
    // Degrees of freedom are the number of cells less one: 4 - 1 = 3 for the single bases and 16 -
    // 1 = 15 for the pairs.
    t.leftP = 1 - numeric::ChiSqd(3, t.leftX2);
    t.rightP = 1 - numeric::ChiSqd(3, t.rightX2);
    t.pairP = 1 - numeric::ChiSqd(15, t.pairX2);
    return t;
}

void GetFlanking(const std::vector<std::string>& sSeq, long lNumSeq, std::string& sOut) {
    const FlankingTests t = ComputeFlanking(sSeq, lNumSeq);
    std::string out = "Countuency distribution of nucleotides flanking CpG" + kCrLf;
    if (lNumSeq > 1) out += "The results are pooled over all " + std::to_string(lNumSeq) + " sequences." + kCrLf;
    out += "Part I. Chi-square test of flanking nucleotide distribution." + kCrLf + SectionRule('=', 96) +
           "Type                     A           C           G         T/U         Sum          X2         p" +
           kCrLf + SectionRule('-', 96);
    AppendFlankRow(out, "AllSeq", t.all, 0);
    out += kCrLf;
    AppendFlankRow(out, "LeftFlankObs", t.leftObs, 0);
    out += kCrLf;
    AppendFlankRow(out, "LeftFlankExp", t.leftExp, 1);
    out += FormatNumFixed(t.leftX2, 12, 3) + FormatNumFixed(t.leftP, 10, 5) + kCrLf;
    AppendFlankRow(out, "RightFlankObs", t.rightObs, 0);
    out += kCrLf;
    AppendFlankRow(out, "RightFlankExp", t.rightExp, 1);
    out += FormatNumFixed(t.rightX2, 12, 3) + FormatNumFixed(t.rightP, 10, 5) + kCrLf;
    out += SectionRule('=', 96);
    if (t.flankSkipped) out += "Bases whose expected count is 0 are left out of X2." + kCrLf;
    out += kCrLf + "Part II. Chi-square test of flanking dinucleotide distribution." + kCrLf + SectionRule('=', 32) +
           "DiNuc     Observed      Expected" + kCrLf + SectionRule('-', 32);
    // The order must follow the index of pairObs, left base first; T stands for the U of the
    // sequences.
    const char* labels[16] = {"AA", "AC", "AG", "AT", "CA", "CC", "CG", "CT",
                              "GA", "GC", "GG", "GT", "TA", "TC", "TG", "TT"};
    for (std::size_t k = 0; k < 16; ++k)
        out += PadFixed(labels[k], 6, true) + FormatNumFixed(t.pairObs[k], 12, 0) + FormatNumFixed(t.pairExp[k], 13, 1) +
               kCrLf;
    out += SectionRule('=', 32);
    if (t.pairSkipped) out += "Pairs whose expected count is 0 are left out of X2." + kCrLf;
    out += "X2 = " + Unpadded(t.pairX2, 3) + kCrLf + "p =  " + Unpadded(t.pairP, 5);
    sOut = out;
}

bool StopGoFForSeqType(const std::string& sSeqType) {
    // The comparison is case-sensitive and reads three letters: Bacterial passes, bacterial does
    // not. A shorter or empty name gives a shorter prefix and matches nothing.
    const std::string prefix = sSeqType.substr(0, 3);
    return prefix == "Bac" || prefix == "Alt" || prefix == "Ble" || prefix == "Uni";
}

bool GetMethyEffect(const std::vector<std::string>& sSeq, long lNumSeq, const std::string& sSeqType,
                    std::string& sOut, ProgressSink& progress) {
    std::string out;
    for (const char* paragraph :
         {"This is for measuring the effect of CpG-specific DNA methylation, mainly in vertebrate genomes on codon "
          "usage.",
          "Methylated CpG dinucleotides exhibit an increased rate of mutating to TpG and CpA (on the complementary "
          "strand), leading to a reduction of the frequency of CpG-containing codons and an increase of "
          "TpG-containing and CpA-containing codons.",
          "The effect is often quite visible in both the sense and stop codons."})
        out += std::string(paragraph) + kCrLf + kCrLf;
    std::string target;
    // The result is not needed: for sequences without letters DNAMethyNew puts its explanation
    // into target, and that is printed like a table.
    DNAMethyNew(sSeq, lNumSeq, target, progress);
    out += "Possible methylation effect on codons: " + kCrLf + "Analysis of target codons." + kCrLf + target + kCrLf +
           kCrLf;
    std::string all;
    // sOut is filled whether or not this analysis ran; the return value depends on it alone.
    const bool ran = DNAMethyAllCod(sSeq, lNumSeq, StopGoFForSeqType(sSeqType), all, progress);
    out += ran ? "Analysis of all codons." + kCrLf + all : "Error in Function DNAMethyAllCod" + kCrLf;
    sOut = out;
    return ran;
}

}  // namespace korvi::motifs
