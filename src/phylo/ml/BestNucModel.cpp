#include "phylo/ml/BestNucModel.h"

#include <cmath>

#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo {

const char kPamlCredit[] = "The models were fitted with baseml of the PAML package by Ziheng Yang.";

namespace {

enum Model { GTR, TN93, T92, HKY85, F84, F81, K80, JC69 };

std::string ModelRule(char c, int width) { return std::string(static_cast<std::size_t>(width), c) + kCrLf; }

}  // namespace

ModelCriteria NucModelCriteria(double lnL, std::int32_t k, std::int32_t n) {
    ModelCriteria c;
    c.AIC = 2.0 * (k - lnL);
    if (n > k + 1) c.AICc = c.AIC + 2.0 * k * (k + 1) / (n - k - 1);
    c.BIC = -2.0 * lnL + k * std::log(static_cast<double>(n));
    return c;
}

std::array<bool, 8> NucModelConvergenceFlags(const std::array<double, 8>& l) {
    return {l[TN93] > l[GTR],
            l[HKY85] > l[TN93],
            false,
            l[K80] > l[HKY85] || l[F81] > l[HKY85],
            l[K80] > l[F84] || l[F81] > l[F84],
            l[JC69] > l[F81],
            l[JC69] > l[K80],
            false};
}

std::vector<NucModelTest> NucModelTests(const std::array<double, 8>& lnL) {
    static const std::array<std::array<std::int32_t, 2>, 25> kPairs{{
        {GTR, JC69}, {TN93, JC69}, {T92, JC69}, {HKY85, JC69}, {F84, JC69}, {F81, JC69}, {K80, JC69},
        {GTR, F81}, {TN93, F81}, {HKY85, F81}, {F84, F81},
        {GTR, K80}, {TN93, K80}, {T92, K80}, {HKY85, K80}, {F84, K80},
        {HKY85, T92}, {F84, T92},
        {GTR, T92}, {TN93, T92}, {GTR, HKY85}, {TN93, HKY85}, {GTR, F84}, {TN93, F84},
        {GTR, TN93},
    }};
    std::vector<NucModelTest> tests;
    for (const auto& [g, s] : kPairs) {
        NucModelTest t;
        t.g = g;
        t.s = s;
        t.X2 = 2.0 * (lnL[static_cast<std::size_t>(g)] - lnL[static_cast<std::size_t>(s)]);
        if (!(t.X2 > 0.0)) continue;
        t.DF = kNucModelParams[static_cast<std::size_t>(g)] - kNucModelParams[static_cast<std::size_t>(s)];
        t.p = 1.0 - numeric::ChiSqd(t.DF, t.X2);
        tests.push_back(t);
    }
    return tests;
}

std::string BestNucModelReport(const ml::EightModelFits& fits, const std::string& treeWithNames, double alpha,
                               std::int32_t n) {
    const std::array<bool, 8> flagged = NucModelConvergenceFlags(fits.lnL);
    std::string r = "Finding the best nucleotide substitution model:" + kCrLf + kCrLf;
    r += std::string("The tree topology used is ") + "unrooted" +
         " (To view a tree graphically, copy the tree and click 'Phylogenetics|paste tree into tree panel'):" + kCrLf +
         treeWithNames + kCrLf + kCrLf;
    r += alpha >= 1e-30 ? "Gamma distribution for variable rates among sites, with the same estimated alpha = " +
                              tree::FormatFixed(alpha, 3) + " for all tested models."
                        : std::string("One substitution rate for all sites.");
    r += kCrLf;
    if (flagged[K80])
        r += "!!!!Warning: Failed to reach convergence. The sequences may be too diverged (i.e., having experienced "
             "too much substitution saturation). Results from model testing are unreliable." +
             kCrLf;
    r += kCrLf + ModelRule('=', 122) +
         "Model   NumParam           lnL           AIC          AICc           BIC" +
         "        r1        r2        r3        r4        r5" + kCrLf + ModelRule('-', 122);
    for (std::size_t i = 0; i < 8; ++i) {
        const std::int32_t k = kNucModelParams[i];
        const ModelCriteria c = NucModelCriteria(fits.lnL[i], k, n);
        r += PadFixed(ml::kEightModelNames[i], 8, true) + FormatNumFixed(k, 8, 0) + FormatNumFixed(fits.lnL[i], 14, 4) +
             FormatNumFixed(c.AIC, 14, 4) + (c.AICc ? FormatNumFixed(*c.AICc, 14, 4) : PadFixed("n/a", 14, false)) +
             FormatNumFixed(c.BIC, 14, 4) + fits.paramText[i] + (flagged[i] ? " (Failed to converge)" : "") + kCrLf;
    }
    r += ModelRule('=', 122) + kCrLf;
    r += "Nucleotide frequencies" + kCrLf;
    static const char* const kBases[] = {"T ", "C ", "A ", "G "};
    for (std::size_t b = 0; b < 4; ++b) r += kBases[b] + fits.freqText[b] + kCrLf;
    r += kCrLf + ModelRule('=', 64) + "Comparison     lnL_General lnL_Special          X2    DF       p" + kCrLf +
         ModelRule('-', 64);
    for (const NucModelTest& t : NucModelTests(fits.lnL)) {
        const std::string label =
            std::string(ml::kEightModelNames[static_cast<std::size_t>(t.g)]) + ".." + ml::kEightModelNames[static_cast<std::size_t>(t.s)];
        r += PadFixed(label, 14, true) + FormatNumFixed(fits.lnL[static_cast<std::size_t>(t.g)], 12, 4) +
             FormatNumFixed(fits.lnL[static_cast<std::size_t>(t.s)], 12, 4) + FormatNumFixed(t.X2, 12, 4) +
             FormatNumFixed(t.DF, 6, 0) + "  " + tree::FormatFixed(t.p, 4) + kCrLf;
    }
    r += ModelRule('=', 64);
    return r;
}

bool FitNucModels(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                  const std::vector<std::string>& tmpNames, std::int32_t lNumSeq, std::int32_t lSeqLen,
                  const std::string& sTree, const BestNucModelRun& run, std::string& sReport) {
    ml::EightModelOpt opt;
    opt.dKappa = run.dKappa;
    opt.bFixAlpha = run.bFixAlpha;
    opt.dAlpha = run.dAlpha;
    opt.bTreeLengths = run.bTreeLengths;
    ml::EightModelFits fits;
    if (!ml::RunBasemlEightModels(sSeq, tmpNames, lNumSeq, lSeqLen, sTree, opt, fits)) return false;
    std::string tree = sTree;
    std::vector<std::string> names(sSeqName.begin(), sSeqName.begin() + lNumSeq);
    tree::ReplaceIndexByOTUName(lNumSeq, tree, names, true, -1, tree::sTmpNamePrefix());
    sReport = BestNucModelReport(fits, tree, run.dAlpha, lSeqLen);
    return true;
}

}  // namespace korvi::phylo
