/*
 * The mean entropy of the sites is divided by the entropy expected for the same composition and
 * number of sequences; for nucleotides this ratio, Iss, is then tested against interpolated
 * critical values. SubSaturDataSet prepares a trimmed copy of the data and chooses between the
 * amino-acid measure, the direct test for up to 32 sequences and the test on random subsets for
 * more. SubSaturDataSets and SubSaturFiles run it over several inputs and turn the error of one
 * into a line of text, except for a cancel. The three report makers refuse bad input by an error
 * and set sOut as their last step.
 */
#include "phylo/saturation/mSubSatur.h"

#include <algorithm>
#include <cmath>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/CatchError.h"
#include "foundation/StrUtil.h"
#include "numeric/DataTool.h"
#include "numeric/KoInterpol.h"
#include "numeric/Matrix.h"
#include "sequence/AASeqUtil.h"
#include "sequence/ExpectedEntropy.h"
#include "sequence/SiteFreq.h"
#include "sequence/SiteWiseOps.h"
#include "sequence/composition/NucFreq.h"
#include "stats/MeanTests.h"
#include "stats/StatDescriptive.h"

namespace korvi::phylo {

namespace {

// The largest number of sequences in the critical tables; larger sets are tested through random
// subsets of at most this size.
constexpr std::int32_t kMaxTableOTU = 32;

std::string IssRule(char c, int width) { return std::string(static_cast<std::size_t>(width), c) + kCrLf; }

// A long alignment's figures widen their fields rather than lose digits.
std::string IssValueRow(const std::string& label, double value) {
    return PadFixed(label, 30, true) + FormatNumAtLeast(value, 10, 4) + kCrLf;
}
// Five columns without decimals put the number under the whole part of the values above, whose ten
// columns end in a point and four decimals.
std::string IssDFRow(int df) { return PadFixed("DF", 30, true) + FormatNumAtLeast(df, 5, 0) + kCrLf; }

const char* const kTitle = "Test of substitution saturation (Qel et al. 2003; Qel and Lemey 2009)";

const char* SiteOptionLine(SiteOption option) {
    switch (option) {
        case SiteOption::FullyResolved: return "Analysis performed on fully resolved sites only.";
        case SiteOption::Gapless: return "Analysis performed on gap-free sites only.";
        case SiteOption::GapAsUnknown:
            return "Analysis performed on all sites with gaps treated as unknown nucleotide.";
        case SiteOption::All: break;
    }
    return "";
}

std::string Interpretation(int closingDashes) {
    const std::string dashes(55, '-');
    std::string out;
    for (const char* line :
         {"Interpretation of results:", "               Significant Difference", "               ----------------------",
          "               Yes                 No"})
        out += std::string(line) + kCrLf;
    out += dashes + kCrLf;
    out += std::string("Iss < Iss.c    Little             Substantial") + kCrLf;
    out += std::string("               saturation         saturation") + kCrLf;
    out += dashes + kCrLf;
    out += std::string("Iss > Iss.c    Useless            Very poor") + kCrLf;
    out += std::string("               sequences          for phylogenetics") + kCrLf;
    out += std::string(static_cast<std::size_t>(closingDashes), '-') + kCrLf + kCrLf;
    out += "Please cite:" + kCrLf + kCrLf;
    out += "Qel, X., Z. Xie, M. Salemi, L. Chen and Y. Wang. 2003. An index of substitution saturation and its "
           "application. Molecular Phylogenetics and Evolution 26:1-7." +
           kCrLf + kCrLf;
    out += "Qel, X. and P. Lemey. 2009. Assessing substitution saturation. In: P. Lemey, M. Salemi and "
           "A.-M. Vandamme (eds.), The Phylogenetic Handbook, 2nd edition, pp. 615-630. Cambridge University "
           "Press." +
           kCrLf + kCrLf;
    return out;
}

// Number of sites that stay variable: halves round to the even neighbour.
std::int32_t NumVariable(double dblPropInv, std::int32_t lSeqLen) {
    // With a proportion of 0.5, 5 sites give 2.5 and so 2, while 7 sites give 3.5 and so 4.
    return static_cast<std::int32_t>(std::nearbyint((1.0 - dblPropInv) * lSeqLen));
}

// Stated positively and then negated, so that a NaN is refused as well.
void RequireProportion(double dblPropInv, const char* source) {
    if (!(dblPropInv >= 0.0 && dblPropInv < 1.0))
        korvi::Refuse(errnum::InvalidCall, source,
                      "Wrong input. The proportion should be between 0 and 1 (excluding 1)");
}

// The frequencies come in the order A, C, G, U, and the later steps receive them in that order.
// Data without any nucleotide are refused here, before entropies are computed.
std::array<double, 4> NucBaseFreq(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t m,
                                  const char* source) {
    std::array<double, 4> freq{};
    if (!sequence::GetBaseFreqAmbig(seqs, n, {m}, freq, sequence::BaseOrder::ACGU))
        korvi::Refuse(errnum::InvalidCall, source, "The sequences hold no nucleotide: the test needs nucleotide data.");
    return freq;
}

// Entropies of every site of the first n sequences, codes shared by `shares`.
std::vector<double> NucSiteEntropies(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t m,
                                     const sequence::SiteBaseShares& shares) {
    // The shares come from the caller and not from seqs, so that a random subset has its ambiguity
    // codes treated by the frequencies of the full set.
    const auto counts = sequence::GetSiteBaseCountAmbig(seqs, m, n, shares);
    numeric::Matrix table(static_cast<std::size_t>(m), 4);
    for (std::int32_t i = 0; i < m; ++i)
        for (int b = 0; b < 4; ++b) table(i, b) = counts[i][b];
    std::vector<double> H;
    std::vector<std::int32_t> sites;
    sequence::SiteEntropyNuc(table, m, 1, H, sites);
    return H;
}

// Mean and standard deviation of all entropies, or of the numVar highest.
void EntropyMeanSD(std::vector<double> H, double dblPropInv, std::int32_t numVar, double& mean, double& sd) {
    // H is a copy because it may be sorted. The invariable sites are taken to be those of lowest
    // entropy: sorting from high to low puts the sites to keep at the front, and the mean covers
    // the first numVar. With 100 sites and a proportion of 0.2 the 80 highest are used; with 0 no
    // sorting is needed.
    int taken = static_cast<int>(H.size());
    if (dblPropInv != 0.0) {
        std::sort(H.begin(), H.end(), std::greater<double>());
        taken = numVar;
    }
    if (taken < 2)
        korvi::Refuse(errnum::InvalidCall, "SubSatur",
                      "Fewer than two sites take part: the saturation test cannot be made.");
    stats::MeanStdDev(H, taken, mean, sd);
}

// Compares iss with one critical value, with nn sites as the sample size. A variance of 0 is
// refused first because the standard error, the divisor of T, would be 0.
IssTest TestIss(double iss, double variance, int nn, double issC) {
    if (variance <= 0.0)
        korvi::Refuse(errnum::DivisionByZero, "SubSatur",
                      "All sites taking part have the same entropy (identical sequences?): the observed Iss has no "
                      "standard error and cannot be tested.");
    IssTest t;
    t.issC = issC;
    const bool twoTailed = true;
    stats::OneSampleTTest(iss, variance, nn, issC, t.SE, t.T, t.DF, t.P, t.lower, t.upper, twoTailed);
    return t;
}

// Four is the smallest count in the critical tables, and GetCriticalHP takes the logarithm of the
// logarithm of the length, which is not finite for one site.
void RequireNucSet(std::int32_t lNumSeq, std::int32_t lSeqLen, const char* source) {
    if (lNumSeq < 4)
        korvi::Refuse(errnum::InvalidCall, source, "The saturation test needs at least four sequences.");
    if (lSeqLen < 2) korvi::Refuse(errnum::InvalidCall, source, "The saturation test needs at least two sites.");
}

std::string OutputHead(const char* lead, const std::string& what, std::int32_t length) {
    return lead + what + " with sequence length = " + std::to_string(length) + kCrLf + kCrLf;
}

}  // namespace

// Row i belongs to dblOTUGrid[i] sequences and column j to dblLenGrid[j] sites, so a changed grid
// needs changed raw values. A raw value is scaled by the coefficient of its row and mapped by a /
// (1 + a), which keeps the result between 0 and 1: the first symmetrical entry is 1.1123 x 3.5 =
// 3.893, and 3.893 / 4.893 = 0.796.
void FillCriticalIssTables(std::array<double, 4>& dblCoefSym, std::array<double, 4>& dblCoefAsym,
                           IssTable& dblRawSym, IssTable& dblRawAsym, std::array<double, 10>& dblLenGrid,
                           std::array<double, 4>& dblOTUGrid, IssTable& dblIssCSymTab, IssTable& dblIssCAsymTab) {
    dblOTUGrid = {4, 8, 16, 32};
    dblLenGrid = {500, 1500, 2500, 3500, 4500, 5500, 50000, 100000, 5000000, 10000000};
    dblCoefSym = {1.112294402, 0.604898549, 0.367432721, 0.224672899};
    dblCoefAsym = {0.995785793, 0.507540788, 0.268369589, 0.137910302};
    dblRawSym = {{{3.5, 4.5, 4.9, 5.05, 5.09, 5.14, 5.45, 5.52, 5.62, 5.65},
                  {5.0, 7.0, 8.1, 8.7, 9.0, 9.1, 9.8, 9.91, 10.15, 10.2},
                  {7.0, 10.4, 12.0, 12.9, 13.3, 13.7, 14.7, 14.88, 15.05, 15.1},
                  {10.5, 15.3, 17.7, 18.7, 19.0, 19.2, 20.0, 20.2, 20.5, 20.6}}};
    dblRawAsym = {{{3.2, 4.1, 4.7, 5.1, 5.3, 5.4, 5.88, 5.95, 6.01, 6.025},
                   {3.5, 4.8, 5.6, 6.1, 6.4, 6.5, 7.0, 7.09, 7.18, 7.21},
                   {3.9, 5.8, 6.8, 7.4, 7.8, 7.95, 8.8, 8.91, 9.05, 9.1},
                   {4.4, 7.0, 8.3, 8.9, 9.3, 9.5, 10.8, 11.0, 11.3, 11.4}}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 10; ++j) {
            const double a = dblCoefSym[i] * dblRawSym[i][j];
            const double b = dblCoefAsym[i] * dblRawAsym[i][j];
            dblIssCSymTab[i][j] = a / (1 + a);
            dblIssCAsymTab[i][j] = b / (1 + b);
        }
}

// Both values are interpolated over the number of sequences and the length, from tables built anew
// in each call. Bad input ends in an error, so a normal return is true.
bool GetCriticalHP(std::int32_t vNumOTU, std::int32_t vSeqLen, double& dblIssCSym, double& dblIssCAsym) {
    if (vSeqLen < 2)
        korvi::Refuse(errnum::InvalidCall, "GetCriticalHP", "The critical values need at least two sites.");
    std::array<double, 4> coefSym{}, coefAsym{}, otuGrid{};
    std::array<double, 10> lenGrid{};
    IssTable rawSym{}, rawAsym{}, symTab{}, asymTab{};
    FillCriticalIssTables(coefSym, coefAsym, rawSym, rawAsym, lenGrid, otuGrid, symTab, asymTab);
    std::vector<double> x(otuGrid.begin(), otuGrid.end()), y(10);
    // Lengths go on a double logarithmic scale, which draws the grid from 500 to 10,000,000 sites
    // together into 1.83 to 2.78. The wanted length must be transformed in the same way.
    for (int j = 0; j < 10; ++j) y[j] = std::log(std::log(lenGrid[j]));
    numeric::Matrix zSym(4, 10), zAsym(4, 10);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 10; ++j) {
            zSym(i, j) = symTab[i][j];
            zAsym(i, j) = asymTab[i][j];
        }
    const double at = std::log(std::log(static_cast<double>(vSeqLen)));
    dblIssCSym = numeric::Interpolate2D(x, y, zSym, 4, 10, vNumOTU, at);
    dblIssCAsym = numeric::Interpolate2D(x, y, zAsym, 4, 10, vNumOTU, at);
    // A number of sequences that is not a table row has its value lowered by one percent, for
    // example from 0.700 to 0.693, so Iss must be a little lower to fall below it. HugeSubSatur
    // asks for table rows alone and is not affected.
    if (std::find(otuGrid.begin(), otuGrid.end(), static_cast<double>(vNumOTU)) == otuGrid.end()) {
        dblIssCSym *= 0.99;
        dblIssCAsym *= 0.99;
    }
    return true;
}

IssFigures SubSaturFigures(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                           double dblPropInv) {
    RequireNucSet(lNumSeq, lSeqLen, "SubSatur");
    RequireProportion(dblPropInv, "SubSatur");
    IssFigures f;
    GetCriticalHP(lNumSeq, lSeqLen, f.sym.issC, f.asym.issC);
    const auto freq = NucBaseFreq(vSeq, lNumSeq, lSeqLen, "SubSatur");
    const auto H = NucSiteEntropies(vSeq, lNumSeq, lSeqLen, sequence::BuildSiteBaseShares(freq));
    sequence::ExpectedSiteEntropy(lNumSeq, freq, f.hMax);
    const std::int32_t numVar = NumVariable(dblPropInv, lSeqLen);
    EntropyMeanSD(H, dblPropInv, numVar, f.meanH, f.sdH);
    // The sample size must be the number of sites that EntropyMeanSD averaged, so both follow the
    // same rule for a proportion of 0.
    f.nn = dblPropInv == 0.0 ? lSeqLen : numVar;
    // 1 means that the sites are as variable as expected for these frequencies and this number of
    // sequences; a mean of 0.95 against an hMax of 1.9 gives 0.5.
    f.iss = f.meanH / f.hMax;
    // TestIss returns a complete new IssTest. The critical value already in issC goes in as an
    // argument and comes back in the result, so the assignment does not lose it.
    f.sym = TestIss(f.iss, f.sdH * f.sdH, f.nn, f.sym.issC);
    f.asym = TestIss(f.iss, f.sdH * f.sdH, f.nn, f.asym.issC);
    return f;
}

// Part II repeats only what depends on the critical value. Mean H, Hmax, Iss and the standard
// error are the same in both parts, since both tests use one variance and one number of sites.
bool SubSatur(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::string& sOut,
              double dblPropInv, SiteOption bytSiteOption, bool bShowInterpretation) {
    const IssFigures f = SubSaturFigures(vSeq, lNumSeq, lSeqLen, dblPropInv);
    const IssTest& sym = f.sym;
    const IssTest& asym = f.asym;
    const double mean = f.meanH, hMax = f.hMax, iss = f.iss;
    std::string out = std::string(kTitle) + kCrLf + kCrLf;
    if (bytSiteOption != SiteOption::All) out += SiteOptionLine(bytSiteOption) + kCrLf + kCrLf;
    out += "Testing whether the observed Iss is significantly" + kCrLf + "lower than Iss.c." + kCrLf + kCrLf;
    out += "Part I. For a symmetrical tree." + kCrLf + IssRule('=', 56);
    out += IssValueRow("Prop. invar. sites", dblPropInv) + IssValueRow("Mean H", mean) +
           IssValueRow("Standard Error", sym.SE) + IssValueRow("Hmax", hMax) + IssValueRow("Iss", iss) +
           IssValueRow("Iss.c", sym.issC) + IssValueRow("T", sym.T) + IssDFRow(sym.DF) +
           IssValueRow("Prob (Two-tailed)", sym.P) + IssValueRow("95% Lower Limit", sym.lower) +
           IssValueRow("95% Upper Limit", sym.upper) + kCrLf;
    out += IssRule('=', 56) + "Part II. For an extreme asymmetrical (and generally very" + kCrLf + "unlikely) tree." +
           kCrLf + IssRule('=', 56);
    out += IssValueRow("Iss.c", asym.issC) + IssValueRow("T", asym.T) + IssDFRow(asym.DF) +
           IssValueRow("Prob (Two-tailed)", asym.P) + kCrLf + IssValueRow("95% Lower Limit", asym.lower) +
           IssValueRow("95% Upper Limit", asym.upper) + kCrLf;
    out += IssRule('=', 56) + kCrLf;
    if (bShowInterpretation) out += Interpretation(55);
    sOut = out;
    return true;
}

// Draws random subsets of 4, 8, 16 and 32 sequences, so that each test has a table row for its
// number of sequences. For each size the index is averaged over lNumRep subsets and gives one line
// of the report.
bool HugeSubSatur(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                  std::string& sOut, double dblPropInv, std::int32_t lNumRep, ProgressSink& ProgressBar,
                  std::string& lblCount, SiteOption bytSiteOption, bool bShowInterpretation) {
    RequireNucSet(lNumSeq, lSeqLen, "HugeSubSatur");
    RequireProportion(dblPropInv, "HugeSubSatur");
    if (lNumSeq < kMaxTableOTU)
        korvi::Refuse(errnum::InvalidCall, "HugeSubSatur", "Random subsets of 32 sequences need 32 sequences or more.");
    if (lNumRep < 1)
        korvi::Refuse(errnum::InvalidCall, "HugeSubSatur", "The number of replicates should be at least 1.");
    // Frequencies and ambiguity shares come from the full set once, so subsets of one size are
    // measured against the same hMax.
    const auto freq = NucBaseFreq(vSeq, lNumSeq, lSeqLen, "HugeSubSatur");
    const auto shares = sequence::BuildSiteBaseShares(freq);

    std::string out = std::string(kTitle) + kCrLf + kCrLf;
    out += std::string(bytSiteOption == SiteOption::All ? "Analysis performed on all sites."
                                                        : SiteOptionLine(bytSiteOption)) +
           kCrLf + kCrLf;
    out += "Testing whether the observed Iss is significantly lower than Iss.c." + kCrLf;
    out += "  IssSym is Iss.c assuming a symmetrical topology." + kCrLf;
    out += "  IssAsym is Iss.c assuming an asymmetrical topology." + kCrLf + kCrLf;
    out += "NumOTU       Iss  Iss.cSym       T    DF        P Iss.cAsym       T    DF        P" + kCrLf;
    out += IssRule('=', 90);

    const std::int32_t numVar = NumVariable(dblPropInv, lSeqLen);
    // The test counts sites, not replicates: more replicates steady the averages but do not raise
    // the degrees of freedom.
    const int nn = dblPropInv == 0.0 ? lSeqLen : numVar;
    std::vector<std::string> subset;
    ProgressBar.setRange(0, lNumRep);
    for (const std::int32_t m : {4, 8, 16, 32}) {
        lblCount = std::to_string(m);
        double issCSym = 0, issCAsym = 0, hMax = 0;
        GetCriticalHP(m, lSeqLen, issCSym, issCAsym);
        sequence::ExpectedSiteEntropy(m, freq, hMax);
        double issSum = 0, sdSum = 0;
        for (std::int32_t r = 0; r < lNumRep; ++r) {
            ThrowIfCancelled("HugeSubSatur");
            // The first m entries of a fresh permutation are used, so the sequences within a
            // subset differ, while separate subsets may share some.
            const std::vector<int> order = numeric::RandomPermutation(lNumSeq - 1);
            subset.clear();
            for (std::int32_t k = 0; k < m; ++k) subset.push_back(vSeq[order[k]]);
            double mean = 0, sd = 0;
            EntropyMeanSD(NucSiteEntropies(subset, m, lSeqLen, shares), dblPropInv, numVar, mean, sd);
            issSum += mean / hMax;
            sdSum += sd;
            ProgressBar.setValue(r);
        }
        const double iss = issSum / lNumRep;
        // The standard deviations are averaged first and squared afterwards: 0.4 and 0.6 give 0.5
        // and a variance of 0.25, not the 0.26 of averaged squares.
        const double variance = (sdSum / lNumRep) * (sdSum / lNumRep);
        const IssTest sym = TestIss(iss, variance, nn, issCSym);
        const IssTest asym = TestIss(iss, variance, nn, issCAsym);
        out += FormatNumApart(m, 6, 0) + FormatNumApart(iss, 10, 3) + FormatNumApart(sym.issC, 10, 3) +
               FormatNumApart(sym.T, 8, 3) + FormatNumApart(sym.DF, 6, 0) + FormatNumApart(sym.P, 9, 4) +
               FormatNumApart(asym.issC, 10, 3) + FormatNumApart(asym.T, 8, 3) + FormatNumApart(asym.DF, 6, 0) +
               FormatNumApart(asym.P, 9, 4) + kCrLf;
    }
    out += "Note: two-tailed tests are used." + kCrLf + kCrLf;
    if (bShowInterpretation) out += IssRule('=', 90) + Interpretation(62);
    ProgressBar.setValue(0);
    sOut = out;
    return true;
}

// Reports the index without a test, as the critical values are used for nucleotides alone. The
// pooled residue frequencies feed the simulation of Hmax, and the counts per site give the
// observed entropies.
bool SubSaturAA(const std::vector<std::string>& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                std::string& sOut, SiteOption bytSiteOption, ProgressSink& ProgressBar, std::int32_t lMinCount) {
    if (lNumSeq < 2 || lSeqLen < 1)
        korvi::Refuse(errnum::InvalidCall, "SubSaturAA", "The saturation measure needs at least two sequences.");
    // The last of the 21 entries is kept out of the total, so that the 20 frequencies add up to 1.
    std::array<double, 21> counts{};
    sequence::CountAATotals(vSeq, lNumSeq, lSeqLen, counts);
    double total = 0;
    for (int k = 0; k < 20; ++k) total += counts[k];
    if (total <= 0)
        korvi::Refuse(errnum::InvalidCall, "SubSaturAA", "The sequences hold no amino acid: nothing to measure.");
    std::array<double, 20> freq{};
    for (int k = 0; k < 20; ++k) freq[k] = counts[k] / total;
    numeric::Matrix perSite;
    sequence::CountAAPerSite(vSeq, lNumSeq, lSeqLen, perSite);
    std::vector<double> H;
    std::vector<std::int32_t> sites;
    // The positive entries of sites are counted, and MeanStdDev gets H with that count, which
    // needs the entropies of the kept sites to stand at the front of H.
    sequence::SiteEntropyAA(perSite, lSeqLen, 1, lMinCount, H, sites, ProgressBar);
    // Sites with too few residues are left out of the mean, not counted as 0.
    const int taken = static_cast<int>(std::count_if(sites.begin(), sites.end(), [](std::int32_t s) { return s > 0; }));
    if (taken < 1)
        korvi::Refuse(errnum::InvalidCall, "SubSaturAA",
                      "No site holds " + std::to_string(lMinCount) + " or more amino acids: nothing to measure.");
    double hMax = 0, hMaxSD = 0, mean = 0, sd = 0;
    sequence::SimulateAAEntropy(freq, lNumSeq, 10000, hMax, hMaxSD, ProgressBar);
    stats::MeanStdDev(H, taken, mean, sd);

    std::string out = "Measure of substitution saturation" + kCrLf + kCrLf;
    if (bytSiteOption != SiteOption::All) out += SiteOptionLine(bytSiteOption) + kCrLf + kCrLf;
    for (const auto& [label, value] : {std::pair<const char*, double>{"Mean H", mean}, {"Var H", sd * sd},
                                       {"Hmax", hMax}, {"Iss", mean / hMax}})
        out += PadFixed(label, 20, true) + FormatNumFixed(value, 10, 4) + kCrLf;
    sOut = out;
    return true;
}

// Edits the sequences in place and shortens lSeqLen to match; returns false, with the reason in
// message, when no site is left. SiteOption::All returns at once, so an empty alignment passes
// here and is refused by the later length checks.
bool ApplySiteOption(std::vector<std::string>& seqs, std::int32_t lNumSeq, std::int32_t& lSeqLen, bool bIsAA,
                     const SubSaturOptions& options, std::string& message) {
    switch (options.bytSiteOption) {
        case SiteOption::All: return true;
        case SiteOption::FullyResolved:
            if (bIsAA)
                sequence::DeleteUnresolvedAASites(seqs, lSeqLen, lNumSeq, true);
            else
                sequence::DeleteUnresolvedNucSites(seqs, lSeqLen, lNumSeq, true, true);
            message = "There is no site left after deleting sites containing indels and unresolved code.";
            break;
        case SiteOption::Gapless:
            sequence::DeleteGappedSites(seqs, lSeqLen, lNumSeq);
            message = "There is no site left after deleting sites containing indels.";
            break;
        case SiteOption::GapAsUnknown: {
            std::int32_t kept = 0;
            // Kept columns move to the left within the same strings. kept is never ahead of i, so
            // no column is overwritten before it has been read: if column 1 of 0, 1, 2 is dropped,
            // column 2 moves to place 1. The resize afterwards cuts off the leftovers.
            for (std::int32_t i = 0; i < lSeqLen; ++i) {
                std::int32_t resolved = 0;
                for (std::int32_t k = 0; k < lNumSeq; ++k) {
                    const char c = seqs[k][i];
                    // Any other character counts as resolved, the nucleotide ambiguity code R
                    // included.
                    if (c != '-' && c != '?' && c != 'X') ++resolved;
                }
                if (resolved < options.lMinNumResolved) continue;
                for (std::int32_t k = 0; k < lNumSeq; ++k) seqs[k][kept] = seqs[k][i];
                ++kept;
            }
            for (std::int32_t k = 0; k < lNumSeq; ++k) seqs[k].resize(static_cast<std::size_t>(kept));
            lSeqLen = kept;
            message = "There is no site left with " + std::to_string(options.lMinNumResolved) +
                      " or more resolved entries.";
            break;
        }
    }
    if (lSeqLen > 0) message.clear();
    return lSeqLen > 0;
}

// Works on a copy, so the caller's sequences keep their sites; lSeqLen is a copy as well and
// shrinks along. Sequences past lNumSeq are ignored.
std::string SubSaturDataSet(const std::vector<std::string>& seqs, std::int32_t lNumSeq, std::int32_t lSeqLen,
                            bool bIsAA, const SubSaturOptions& options, bool bShowInterpretation,
                            ProgressSink& progress, std::string& lblCount) {
    std::vector<std::string> work(seqs.begin(), seqs.begin() + std::min<std::size_t>(seqs.size(), lNumSeq));
    if (static_cast<std::int32_t>(work.size()) < lNumSeq)
        korvi::Refuse(errnum::SubscriptOutOfRange, "SubSaturDataSet",
                      "The data set holds fewer sequences than stated.");
    // ApplySiteOption indexes each sequence up to lSeqLen without a check of its own, so the
    // lengths must agree before it runs.
    for (const std::string& s : work)
        if (static_cast<std::int32_t>(s.size()) != lSeqLen)
            korvi::Refuse(errnum::InvalidCall, "SubSaturDataSet", "The sequences are not aligned.");
    std::string message;
    if (!ApplySiteOption(work, lNumSeq, lSeqLen, bIsAA, options, message))
        korvi::Refuse(errnum::InvalidCall, "SubSaturDataSet", message);
    std::string report;
    // Exactly 32 sequences still go to the direct test, 33 to the random subsets. The amino-acid
    // measure is given a minimum of 4 residues per site and has no interpretation text.
    if (bIsAA)
        SubSaturAA(work, lNumSeq, lSeqLen, report, options.bytSiteOption, progress, 4);
    else if (lNumSeq > kMaxTableOTU)
        HugeSubSatur(work, lNumSeq, lSeqLen, report, options.dblPropInv, options.lNumRep, progress, lblCount,
                     options.bytSiteOption, bShowInterpretation);
    else
        SubSatur(work, lNumSeq, lSeqLen, report, options.dblPropInv, options.bytSiteOption, bShowInterpretation);
    return report;
}

namespace {

// One set or file of a run over several: its report, or the reason it has
// none, so that one bad set does not end the whole run.
std::string OneOfSeveral(const std::vector<std::string>& seqs, std::int32_t lNumSeq, std::int32_t lSeqLen,
                         bool bIsAA, const SubSaturOptions& options, bool last, ProgressSink& progress,
                         std::string& lblCount) {
    std::string report;
    const auto error = CatchRunError(
        [&] { report = SubSaturDataSet(seqs, lNumSeq, lSeqLen, bIsAA, options, last, progress, lblCount); });
    if (!error) return report;
    // A cancel is meant for the whole run and is raised again; another caught error costs only
    // this set or file.
    if (error->number == errnum::DialogCancelled) RaiseAgain(*error);
    return "Not analysed: " + error->description + kCrLf + kCrLf;
}

}  // namespace

// The heading goes out before the analysis, so a failed set can still be identified, and it shows
// the length before any site is deleted. The interpretation is asked for with the last set alone,
// which keeps it from being repeated.
std::string SubSaturDataSets(const std::vector<std::vector<std::string>>& sets,
                             const std::vector<std::int32_t>& lengths, std::int32_t lNumSeqPerSet, bool bIsAA,
                             const SubSaturOptions& options, ProgressSink& progress, std::string& lblCount) {
    std::string out;
    const auto numSet = static_cast<std::int32_t>(sets.size());
    for (std::int32_t k = 0; k < numSet; ++k) {
        ThrowIfCancelled("SubSaturDataSets");
        // at() throws when lengths is shorter than sets; standing outside OneOfSeveral, that ends
        // the run.
        const std::int32_t length = lengths.at(k);
        out += OutputHead(bIsAA ? "Output from data set: " : "Output from dataset : ", std::to_string(k + 1), length);
        out += OneOfSeveral(sets[k], lNumSeqPerSet, length, bIsAA, options, k == numSet - 1, progress, lblCount);
    }
    return out;
}

// Each file brings its own number of sequences, and the data are taken as nucleotides. A file
// marked as not read gets one line, and the run goes on.
std::string SubSaturFiles(const std::vector<SubSaturFile>& files, const SubSaturOptions& options,
                          ProgressSink& progress, std::string& lblCount) {
    std::string out;
    for (std::size_t f = 0; f < files.size(); ++f) {
        ThrowIfCancelled("SubSaturFiles");
        const SubSaturFile& file = files[f];
        if (!file.bRead) {
            out += "File: " + file.sFileName + " not read successfully." + kCrLf + kCrLf;
            continue;
        }
        out += OutputHead("Output from file: ", file.sFileName, file.lSeqLen);
        out += OneOfSeveral(file.sSeq, file.lNumSeq, file.lSeqLen, false, options, f + 1 == files.size(), progress,
                            lblCount);
    }
    return out;
}

}  // namespace korvi::phylo
