/*
 * Prepares the sequences for a likelihood-ratio test of the clock, runs baseml on an unrooted and
 * a rooted tree, and turns the two log-likelihoods into a chi-square test and a report.
 * PrepareClockLRT comes first: its placeholder names must be the ones used in the trees, and its
 * kappa and distances feed EstimateClockAlpha, which can supply a gamma shape for the run.
 * RunClockLRT then writes the input files, reads the result through ReadClockLnL and puts the real
 * names back only after the fit.
 */
#include "phylo/clock/ClockLRT.h"

#include <algorithm>
#include <cmath>

#include "foundation/FileUtil.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "distance/composite/mMLComposite.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "sequence/SiteWiseOps.h"
#include "tree/build/seq/BasemlAlpha.h"
#include "tree/build/BASEMLDLL.h"
#include "tree/build/KORVIDLL.h"
#include "tree/model/Phylogeny.h"

namespace korvi::phylo::clock {

namespace {

const char* const kNotConverged = "!!!!!Fail to converge with the no-clock tree.";

// The number after the next "lnL(...):" from `from`, read whole (error 62
// naming baseml's output and the line otherwise); `from` moves past it.
double NextLnL(const std::string& text, std::size_t& from) {
    // A failed search hands npos on through the next two steps, so one test covers a missing
    // label, a missing "):" and a missing number. In "lnL(ntime: 7):  -1234.5  +0.0" the value
    // read is -1234.5.
    const std::size_t lnl = text.find("lnL(", from);
    const std::size_t close = lnl == std::string::npos ? lnl : text.find("):", lnl);
    const std::size_t start = close == std::string::npos ? close : text.find_first_not_of(" \t", close + 2);
    if (start == std::string::npos || text[start] == '\n' || text[start] == '\r')
        RaiseError(errnum::InvalidCall, "RunClockLRT",
                   "The output of baseml does not hold the log-likelihoods of the two trees.");
    // When the number ends the text the search gives npos, and the minimum cuts it back to the
    // text's length.
    const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
    const long line = 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
    const double value = RequireOutputNumber(std::string_view(text).substr(start, end - start), "xzOut", line);
    from = end;
    return value;
}

std::string Label(const char* text) { return PadFixed(text, 30, true); }

}  // namespace

ClockLRTData PrepareClockLRT(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                             std::int32_t lNumSeq, std::int32_t lSeqLen) {
    ClockLRTData d;
    d.n = lNumSeq;
    d.L = lSeqLen;
    // Both vectors must hold at least lNumSeq entries.
    d.seqs.assign(sSeq.begin(), sSeq.begin() + lNumSeq);
    d.names.assign(sSeqName.begin(), sSeqName.begin() + lNumSeq);
    for (std::int32_t i = 0; i < lNumSeq; ++i) d.placeholders.push_back(tree::sTmpNamePrefix() + std::to_string(i));
    // Done before the composite estimate, so that kappa and the distances rest on the same columns
    // as the later fits.
    sequence::DeleteUnresolvedNucSites(d.seqs, d.L, d.n, true, true);
    std::vector<double> packed, ratio;
    std::string text;
    // If the estimate is skipped or fails, kappa keeps its default of 2 and distances stays empty;
    // the caller gets no other sign of it.
    if (d.n >= 2 && d.L > 0 &&
        distance::composite::MLCompositeDist(d.seqs, d.n, d.L, distance::composite::CompositeModel::F84, packed, text,
                                             false, 100, 100, &ratio, &d.placeholders) &&
        !ratio.empty()) {
        d.kappa = ratio[0];
        d.distances = numeric::DistMatrix(d.placeholders, packed);
    }
    return d;
}

bool EstimateClockAlpha(const ClockLRTData& data, const std::string& unrootedTree, double& alpha, std::string& sError) {
    // A working copy, so the caller's tree text stays as it was.
    std::string tree = unrootedTree;
    return tree::EstimateAlphaByBaseml(data.seqs, data.placeholders, data.n, data.L, data.kappa, true, tree,
                                       data.distances, alpha, sError);
}

void ReadClockLnL(const std::string& outText, double& L0, double& L1) {
    // The position carries over from the first call to the second; without it both calls would
    // find the first tree's value.
    std::size_t from = 0;
    L0 = NextLnL(outText, from);
    L1 = NextLnL(outText, from);
}

bool RunClockLRT(const std::vector<std::string>& sSeq, const std::vector<std::string>& sTmpName,
                 const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, std::int32_t lSeqLen,
                 std::int32_t iModel, std::int32_t iFixAlpha, double dblAlpha, double dblKappa, std::string& sTree, std::string& sOut, std::string& sErr) {
    if (lNumSeq < 3)
        Refuse(errnum::InvalidCall, "RunClockLRT",
               "The likelihood-ratio test of the clock needs at least three sequences.");
    // iModel also indexes kClockModels for the report, so it is checked before any work is done.
    if (iModel < 0 || iModel >= static_cast<std::int32_t>(std::size(kClockModels)))
        RaiseError(errnum::InvalidCall, "RunClockLRT", "No substitution model has the number " + std::to_string(iModel) + ".");
    tree::PrivateFolder folder;
    seqio::WritePAMLSeq(folder / "xzSeq", sSeq, sTmpName, lNumSeq, lSeqLen);
    // The header line gives the number of sequences and of trees, so sTree must hold exactly two.
    // The unrooted one has to come first because ReadClockLnL takes the first value as the fit
    // without a clock.
    WriteTextFile(folder / "xzTree", std::to_string(lNumSeq) + " 2" + kCrLf + sTree);
    tree::BasemlCtl ctl;
    ctl.model = iModel;
    ctl.clock = 1;
    // Model 3 is F84. A composite estimate of 2 starts F84 at 2 and the other models at 5.
    ctl.kappa = iModel == 3 ? dblKappa : 2 * dblKappa + 1;
    ctl.fix_alpha = iFixAlpha;
    ctl.alpha = dblAlpha;
    ctl.fix_blength = 0;
    tree::WriteBasemlCtl(folder / "xzCtrl", ctl);
    // On failure sTree still holds placeholders, and sOut and sErr are unchanged.
    if (tree::BASEMLDLL(folder.path(), "xzCtrl", 1) != 0) return false;

    double L0 = 0.0, L1 = 0.0;
    ReadClockLnL(GetFileText(folder / "xzOut"), L0, L1);
    // The clock tree is a special case of the tree without a clock, which therefore cannot fit
    // worse at its optimum. An X of 0 or less is taken as a failed search: P becomes 1 and the
    // note goes into sErr. With L0 = -1000 and L1 = -1004, X is 8.
    const double X = 2 * (L0 - L1);
    // An unrooted tree has 2n - 3 branch lengths and a clock tree n - 1 node heights, which differ
    // by n - 2: for five sequences 7 - 4 = 3.
    const std::int32_t DF = lNumSeq - 2;
    const bool converged = X > 0;
    const double P = converged ? 1 - numeric::ChiSqd(DF, X) : 1.0;
    if (!converged) sErr += std::string(kNotConverged) + kCrLf;
    std::vector<std::string> names = sSeqName;
    // Placeholders must stay in sTree until baseml has read it. The 2 covers both trees, and the
    // names are copied so that the caller's list is not handed over for changing.
    tree::ReplaceIndexByOTUName(lNumSeq, sTree, names, true, 2, tree::sTmpNamePrefix());  // two trees

    std::string out = "Testing the null hypothesis that different lineages evolve at the same rate." + kCrLf + kCrLf;
    out += "The two topologies (unrooted and rooted, respectively) used for the test (To view a tree graphically, "
           "copy the tree and click 'Phylogenetics|paste tree into tree panel'):" +
           kCrLf + sTree + kCrLf + kCrLf + "Relevant statistics:" + kCrLf + std::string(50, '=') + kCrLf;
    out += Label("Substitution model:") + PadFixed(kClockModels[iModel], 13, false) + kCrLf;
    if (dblAlpha > 0) out += Label("Alpha:") + FormatNumFixed(dblAlpha, 13, 4) + kCrLf;
    out += Label("Log-likelihood with no clock:") + FormatNumFixed(L0, 13, 4) +
           (converged ? "" : " (Failed to converge. You should run it again)") + kCrLf;
    out += Label("Log-likelihood with  clock:") + FormatNumFixed(L1, 13, 4) + kCrLf;
    out += Label("Likelihood ratio chisquare:") + FormatNumFixed(X, 13, 4) + kCrLf;
    out += Label("Degree of freedom:") + FormatNumFixed(DF, 8, 0) + kCrLf;
    out += Label("Prob.:") + FormatNumFixed(P, 13, 4) + kCrLf + std::string(50, '=') + kCrLf;
    for (const char* line : {"Note: Prob. above is the probability that you would",
                             "be wrong if you reject the null hypothesis that",
                             "there is no difference in evolutionary rate among", "different lineages."})
        out += std::string(line) + kCrLf;
    out += kCrLf;
    for (const char* line :
         {"Note that the null hypothesis here is not that of constant evolutionary rate,",
          "but is instead that of all extant OTUs are equidistance from the root. Thus,",
          "if all lineages increase or decrease their evolutionary rate synchronously (which",
          "violates the clock hypothesis), this test will not reject the clock hypothesis.",
          "However, one may argue that it must be extremely rare for different lineages to",
          "increase or decrease their evolutionary rates synchronously. So the test is still",
          "a relevant test of the clock hypothesis."})
        out += std::string(line) + kCrLf;
    out += kCrLf;
    // Text is only appended to sErr, so whatever the caller had left in it appears in the report
    // as well.
    if (!converged) out += sErr;
    sOut = out;
    return true;
}

}  // namespace korvi::phylo::clock
