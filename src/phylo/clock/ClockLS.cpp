/*
 * Tests the molecular clock by fitting one distance matrix to a rooted tree with a clock and to an
 * unrooted tree without one, and comparing the residual sums of squares. The entry points differ
 * in where the matrix comes from: sequences, one given matrix, many matrices or resampled
 * sequences. Each checks its input, obtains packed distances, calls FitBoth and lets TestSection
 * format what ClockStatistics derives. For many matrices a Tally counts the rejections and the
 * mean matrix is then tested like a single one. Trees use placeholder names numbered in the order
 * of the sequences.
 */
#include "phylo/clock/ClockLS.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "distance/mGenDist.h"
#include "foundation/CancelRequest.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "numeric/DistMatrix.h"
#include "phylo/clock/DistClock.h"
#include "tree/build/DistOptRecords.h"
#include "tree/build/Resample.h"
#include "tree/build/seq/SeqDistRuns.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/NarySupport.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo::clock {

namespace {

const char* const kSource = "ClockTestLS";

// Name i stands for row i of the distance matrix, so the trees passed to the fits must use the
// same prefix and numbering.
std::vector<std::string> Placeholders(std::int32_t n) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < n; ++i) names.push_back(tree::sTmpNamePrefix() + std::to_string(i));
    return names;
}

void CheckRun(std::int32_t N, const std::string& rooted, const std::string& unrooted) {
    if (N < 4)
        Refuse(errnum::InvalidCall, kSource,
               "The least-squares test of the molecular clock needs at least four OTUs; there are " +
               std::to_string(N) + ".");
    // A tree text without an opening parenthesis, the empty one included, counts as no tree
    // chosen.
    if (rooted.find('(') == std::string::npos || unrooted.find('(') == std::string::npos)
        Refuse(errnum::InvalidCall, kSource, "Please choose a tree first.");
}

// The index counts only together with codon data; for other kinds the same numbers 0 to 2 do not
// select this group.
bool IsLi93(const DistChoice& c, ClockDataKind kind) { return kind == ClockDataKind::Codon && c.iDisIndex <= 2; }

bool IsLogDetOrLake(const DistChoice& c) { return c.sDisName == "LogDet" || c.sDisName == "Lake94"; }

// "Genetic distance: " and the name, with what that distance adds.
std::string DistanceLine(const DistChoice& c) {
    std::string line = "Genetic distance: " + c.sDisName;
    if (c.sDisName == "Li93Weighted") return line + "  Ka/Ks weight = " + PlainNumberText(c.dblKsKaWt) + kCrLf + kCrLf;
    if (IsLogDetOrLake(c))
        return line +
               "[Please note the subtle differences between LogDet and Lake94 distances as implemented in KORVI (Qel "
               "et al. 2003)]" +
               kCrLf + kCrLf;
    if (c.sDisName.find("Composite") != std::string::npos) return line + "(Qel 2009)" + kCrLf;
    return line + kCrLf;
}

const std::string& Heading() {
    static const std::string text =
        "Testing the molecular clock hypothesis with the distance-based method (Qel, 2009), implemented in" + kCrLf +
        "KORVI (Qel 2013)" + kCrLf;
    return text;
}

struct Fits {
    LSTreeFit with, without;
};

// Both fits get the same distances, names, power and rule on negative branches; otherwise their
// residual sums could not be compared. The tree without a clock goes to fitchDLL and the rooted
// one to kitschDLL.
Fits FitBoth(const std::vector<double>& dist, std::int32_t N, const std::string& rooted,
             const std::string& unrooted, bool negativeAllowed, double power) {
    const std::vector<std::string> names = Placeholders(N);
    Fits f;
    f.without = fitchDLL(N, names, dist, unrooted, negativeAllowed, power);
    f.with = kitschDLL(N, names, dist, rooted, negativeAllowed, power);
    return f;
}

// Works on copies of the tree and the names, so the fit's own tree keeps its placeholders.
std::string WithNames(std::string treeText, const std::vector<std::string>& names, std::int32_t N) {
    std::vector<std::string> shown = names;
    tree::ReplaceIndexByOTUName(N, treeText, shown, true, 1, tree::sTmpNamePrefix());
    return treeText;
}

// An undefined value is padded to the width of the number it replaces, which keeps the table's
// columns aligned.
std::string Cell(const std::optional<double>& v, int width, int decimals) {
    return v ? FormatNumFixed(*v, width, decimals) : PadFixed("n/a", width, false);
}

// From "Re-evaluated rooted tree: " to the references.
std::string TestSection(const Fits& f, const std::vector<std::string>& names, std::int32_t N, bool logDetNote) {
    const ClockLSStats s = ClockStatistics(f.with.RSS, f.without.RSS, N);
    std::string out = "Re-evaluated rooted tree: " + kCrLf + WithNames(f.with.tree, names, N) + kCrLf +
                      "Tree length = " + tree::FormatFixed(f.with.treeLength, 5) + kCrLf + kCrLf +
                      "Re-evaluated unrooted tree: " + kCrLf + WithNames(f.without.tree, names, N) + kCrLf +
                      "Tree length = " + tree::FormatFixed(f.without.treeLength, 5) + kCrLf + kCrLf;
    out += std::string(61, '=') + kCrLf + "Clock             RSS  NumParam          AICu          lnLRSS" + kCrLf +
           std::string(61, '-') + kCrLf;
    // The NumParam printed here and in the next row must stay equal to the k that ClockStatistics
    // passes to aicu: N with a clock and 2N - 2 without. For six OTUs that is 6 and 10.
    out += "Yes  " + FormatNumFixed(s.rssWith, 16, 6) + FormatNumFixed(N, 10, 0) + Cell(s.aicuWith, 14, 4) +
           Cell(s.lnLWith, 16, 4) + kCrLf;
    out += "No   " + FormatNumFixed(s.rssWithout, 16, 6) + FormatNumFixed(2 * N - 2, 10, 0) +
           Cell(s.aicuWithout, 14, 4) + Cell(s.lnLWithout, 16, 4) + kCrLf;
    out += std::string(61, '=') + kCrLf + kCrLf;
    out += "TwoDeltaLnLRSS = " +
           (std::isinf(s.twoDeltaLnL) ? std::string("infinite (the tree without a clock fits the distances exactly)")
                                      : tree::FormatFixed(s.twoDeltaLnL, 4)) +
           kCrLf;
    const std::string n = std::to_string(N);
    out += "Threshold TwoDeltaLnLRSS (0.10, " + n + ") = " + tree::FormatFixed(s.t10, 4) + kCrLf;
    out += "Threshold TwoDeltaLnLRSS (0.05, " + n + ") = " + tree::FormatFixed(s.t05, 4) + kCrLf;
    out += "Threshold TwoDeltaLnLRSS (0.01, " + n + ") = " + tree::FormatFixed(s.t01, 4) + kCrLf;
    out += ClockVerdict(s) + kCrLf;
    out += "The two values within the parentheses are (1) the significance level, and (2) the number of OTUs." + kCrLf;
    out += "AICu may be used to choose the clock or the non-clock model when the tree is too short for the "
           "significance test to reject the clock. The smaller the AICu value, the better the model is." +
           kCrLf + kCrLf;
    out += "KORVI team. 2009. A distance-based test of the molecular clock hypothesis." + kCrLf + kCrLf;
    out += "KORVI team. 2013. KORVI: a workbench for molecular sequence analysis and molecular evolution." + kCrLf +
           kCrLf;
    if (logDetNote)
        out += "KORVI team. 2003. Distances with indel-containing sites in frequencies and substitution patterns." +
               kCrLf + kCrLf;
    return out;
}

std::string MatrixSection(const std::vector<double>& dist, const std::vector<std::string>& names, std::int32_t N) {
    return " Distance matrix used:" + kCrLf + FormatDistMatrix(dist, N, names, 5) + kCrLf + kCrLf;
}

// Each column of MatArray is one distance matrix and each row one pair of OTUs. Rows beyond D are
// ignored; too few rows or a missing column raise the subscript error.
std::vector<double> MatrixColumn(const numeric::Matrix& MatArray, std::size_t m, std::size_t D) {
    if (MatArray.rows() < D || MatArray.cols() <= m) RaiseError(errnum::SubscriptOutOfRange, kSource);
    std::vector<double> v(D);
    for (std::size_t k = 0; k < D; ++k) v[k] = MatArray(k, m);
    return v;
}

// Counts of rejections by level over many matrices, and their sum.
struct Tally {
    int c01 = 0, c05 = 0, c10 = 0, M = 0;
    std::vector<double> sum;
    void add(const std::vector<double>& dist, const Fits& f, std::int32_t N) {
        const ClockLSStats s = ClockStatistics(f.with.RSS, f.without.RSS, N);
        // The levels exclude one another: a matrix beyond the 0.01 threshold is not counted again
        // at 0.05 or 0.10. The order from strictest to mildest matters, and an infinite statistic
        // falls under 0.01.
        if (s.twoDeltaLnL > s.t01)
            ++c01;
        else if (s.twoDeltaLnL > s.t05)
            ++c05;
        else if (s.twoDeltaLnL > s.t10)
            ++c10;
        // The first matrix sets the length of the sum; those that follow must have the same number
        // of pairs.
        if (sum.empty()) sum.assign(dist.size(), 0.0);
        for (std::size_t k = 0; k < dist.size(); ++k) sum[k] += dist[k];
        ++M;
    }
    std::vector<double> mean() const {
        // Divides a copy, so the running sum stays intact. Before the first add the sum is empty
        // and nothing is divided by zero.
        std::vector<double> m = sum;
        for (double& v : m) v /= M;
        return m;
    }
    std::string summary() const {
        return "Part I. Summary of significance tests:" + kCrLf +
               "Number of data sets rejecting clock at 0.01 level: " + std::to_string(c01) + kCrLf +
               "Number of data sets rejecting clock at 0.05 level: " + std::to_string(c05) + kCrLf +
               "Number of data sets rejecting clock at 0.10 level: " + std::to_string(c10) + kCrLf +
               "Number of data sets not rejecting the clock      : " + std::to_string(M - c01 - c05 - c10) + kCrLf +
               kCrLf + "Part II. Analysis of the mean distance matrix." + kCrLf;
    }
};

}  // namespace

// Takes the first lNumSeq entries, so the vectors must be at least that long. For matrices the
// sequences and their length are left at their defaults, since no distance is computed from them.
ClockSeqData CopyClockSeqData(ClockDataKind kind, const std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                              const std::vector<std::string>& sSeq, std::int32_t lSeqLen) {
    ClockSeqData data;
    data.sSeqName.assign(sSeqName.begin(), sSeqName.begin() + lNumSeq);
    data.lNumSeq = lNumSeq;
    if (kind != ClockDataKind::Matrices) {
        data.vSeqByte.assign(sSeq.begin(), sSeq.begin() + lNumSeq);
        data.lSeqLen = lSeqLen;
    }
    return data;
}

ClockSeqData ResampleReplicate(const ClockSeqData& data, ClockDataKind kind, bool bootstrap, Random& random) {
    // The copy carries over the names and the number of sequences; the columns and the length are
    // replaced below.
    ClockSeqData replicate = data;
    // One set of drawn columns serves all sequences, so each resampled column is still a column of
    // the alignment. Random is taken by reference and moves on, which makes successive replicates
    // differ.
    tree::CopyColumns(data.vSeqByte, data.lNumSeq,
                      tree::ResampleColumns(bootstrap ? tree::ResampleKind::Bootstrap : tree::ResampleKind::Jackknife,
                                            data.lSeqLen, kind == ClockDataKind::Codon, random),
                      replicate.vSeqByte);
    // The number of columns drawn need not equal the original length, so the length is read back
    // from the first sequence. There must be at least one.
    replicate.lSeqLen = static_cast<std::int32_t>(replicate.vSeqByte.front().size());
    return replicate;
}

// Raises an error instead of returning a matrix that cannot be fitted, so callers can use the
// result as it is. compositeText is emptied on entry and keeps nothing from an earlier call.
std::vector<double> GetChosenDistMatrix(const ClockSeqData& data, const DistChoice& choice, ClockDataKind kind,
                                        std::string& compositeText) {
    tree::DistModelOpt opt;
    opt.iModel = choice.iDisIndex;
    opt.dblAlpha = choice.dblAlpha;
    opt.dblKsKaWeight = choice.dblKsKaWt;
    opt.sModel = choice.sDisName;
    numeric::DistMatrix matrix;
    std::string details;
    compositeText.clear();
    if (!tree::ComputeSeqDistMatrix(data.vSeqByte, data.sSeqName, data.lNumSeq, data.lSeqLen,
                                    static_cast<tree::DistInputKind>(kind), nullptr, opt, matrix, details,
                                    &compositeText))
        Refuse(errnum::InvalidCall, kSource, details);
    std::vector<double> packed = matrix.packed();
    if (!IsLi93(choice, kind)) {
        std::size_t k = 0;
        // Walks the packed lower triangle row by row, with k equal to i(i-1)/2 + j: the pair i =
        // 3, j = 1 is element 4. k must advance with j, or the message would name the wrong two
        // sequences.
        for (std::int32_t i = 1; i < data.lNumSeq; ++i)
            for (std::int32_t j = 0; j < i; ++j, ++k)
                if (packed[k] == distance::kUndefinedDist)
                    Refuse(errnum::InvalidCall, kSource,
                           "The " + choice.sDisName + " distance between " + data.sSeqName[i] + " and " +
                           data.sSeqName[j] +
                           " is undefined (the sequences differ too much for it). Please choose another "
                           "distance or leave one of them out.");
    }
    return packed;
}

// Accepts a user's tree only if its tips match the first n names. On success tree holds the
// prepared text without branch lengths, and unrooted tells which kind it is; on failure message
// says why.
bool ReadClockTreeFile(const std::string& fileText, const std::vector<std::string>& names, std::int32_t n,
                       std::string& tree, bool& unrooted, std::string& message) {
    std::string text = TrimWhiteSpace(fileText);
    std::vector<std::string> leaves;
    std::int32_t count = 0;
    bool rooted = false;
    tree::GetTreeOTUNames(text, leaves, count, rooted);
    // Repeated tips are looked for first. Once the tips are known to be distinct and their number
    // equals n, finding each of n distinct names among them proves that the two sets are the same,
    // with no extra tip left over.
    std::set<std::string> seen;
    for (const std::string& leaf : leaves)
        if (!seen.insert(leaf).second) {
            message = "The tip " + leaf + " appears more than once in the input tree. Each sequence must be one " +
                      "tip of the tree: please leave out the repeated " + leaf + ".";
            return false;
        }
    if (count != n) {
        message = "Number of sequences: " + std::to_string(n) + kCrLf + "Number of OTUs in the input tree: " +
                  std::to_string(count) + kCrLf +
                  "Number of sequences and the number of OTUs in the tree should be the same.";
        return false;
    }
    for (std::int32_t i = 0; i < n; ++i)
        if (std::find(leaves.begin(), leaves.end(), names.at(static_cast<std::size_t>(i))) == leaves.end()) {
            message = "OTU name #" + std::to_string(i + 1) + ": " + names[static_cast<std::size_t>(i)] +
                      " is not found in the user tree. Please make sure that the OTU names in the tree match those "
                      "in the sequence or distance matrix file. You should first use the input sequence/distance "
                      "data to build a tree and use this tree to test the molecular clock.";
            return false;
        }
    tree::TreeTypeNH0Dated1MRC2 type{};
    bool noBranch = false;
    if (!tree::PrepareTreeString(type, text, tree, noBranch, message)) return false;
    // The tree serves as a topology only: the lengths are estimated anew by the fits.
    if (!noBranch) tree::RemoveBranchLen(tree);
    unrooted = !rooted;
    return true;
}

// Compares the two fits over the D = N(N-1)/2 pairwise distances, with each residual sum standing
// in for a likelihood. Values that cannot be computed are left empty and later shown as n/a.
ClockLSStats ClockStatistics(double rssWith, double rssWithout, std::int32_t N) {
    ClockLSStats s;
    s.rssWith = rssWith;
    s.rssWithout = rssWithout;
    const double D = N * (N - 1) / 2.0;
    const auto aicu = [D](double rss, double k) -> std::optional<double> {
        // A zero residual sum has no logarithm, and the second term needs D - k above 2. Small
        // trees fail this: with four OTUs D is 6 and neither model passes, with five only the
        // clock model does (10 - 5 - 2 = 3), and from six on both do (15 - 10 - 2 = 3 without a
        // clock).
        if (rss <= 0.0 || D - k - 2 <= 0) return std::nullopt;
        return std::log(rss / (D - k)) + (D + k) / (D - k - 2);
    };
    const auto lnL = [D](double rss) -> std::optional<double> {
        if (rss <= 0.0) return std::nullopt;
        return -(D / 2) * std::log(rss / D);
    };
    s.aicuWith = aicu(rssWith, N);
    s.aicuWithout = aicu(rssWithout, 2.0 * N - 2);
    s.lnLWith = lnL(rssWith);
    s.lnLWithout = lnL(rssWithout);
    // The difference reduces to D ln(rssWith / rssWithout): for six OTUs with 0.03 and 0.01 it is
    // 15 ln 3, about 16.5. If only the unrooted fit is exact the ratio has no bound, hence
    // infinity. If the clock fit is exact, twoDeltaLnL keeps the value ClockLSStats starts with.
    if (s.lnLWith && s.lnLWithout)
        s.twoDeltaLnL = 2 * (*s.lnLWithout - *s.lnLWith);
    else if (!s.lnLWithout && s.lnLWith)
        s.twoDeltaLnL = std::numeric_limits<double>::infinity();
    // The thresholds depend on the number of OTUs alone and grow nearly with its square. For N = 6
    // they are about 40.6, 44.2 and 50.6, so the 16.5 of the example above would not reject the
    // clock.
    s.t10 = 1.138828383 * std::pow(N, 1.995);
    s.t05 = 1.269978537 * std::pow(N, 1.981);
    s.t01 = 1.521961556 * std::pow(N, 1.956);
    return s;
}

std::string ClockVerdict(const ClockLSStats& s) {
    // The stricter level is tested first, since a value beyond t01 also exceeds t05. A value
    // between t10 and t05 is still worded as not rejected; only the printed threshold and the
    // Tally show the 0.10 level.
    if (s.twoDeltaLnL > s.t01) return "The molecular clock hypothesis is rejected at the 0.01 level.";
    if (s.twoDeltaLnL > s.t05) return "The molecular clock hypothesis is rejected at the 0.05 level.";
    return "The molecular clock hypothesis is not rejected.";
}

bool RunClockLS(const DistChoice& choice, const std::string& sTreeRooted, const std::string& sTreeUnrooted,
                const ClockSeqData& data, ClockDataKind kind, bool negativeAllowed, double power, std::string& sOut) {
    const std::int32_t N = data.lNumSeq;
    // Checked before the distances are computed, so a missing tree is reported without that work.
    CheckRun(N, sTreeRooted, sTreeUnrooted);
    std::string composite;
    const std::vector<double> dist = GetChosenDistMatrix(data, choice, kind, composite);
    const Fits f = FitBoth(dist, N, sTreeRooted, sTreeUnrooted, negativeAllowed, power);
    // sOut is assigned once, after all steps have succeeded; an error on the way leaves the
    // caller's text as it was.
    sOut = Heading() + kCrLf + DistanceLine(choice) + MatrixSection(dist, data.sSeqName, N) + composite + kCrLf +
           TestSection(f, data.sSeqName, N, IsLogDetOrLake(choice));
    return true;
}

bool RunClockLSMat(const ClockSeqData& data, const numeric::Matrix& MatArray, const std::string& sTreeRooted,
                   const std::string& sTreeUnrooted, bool negativeAllowed, double power, std::string& sOut) {
    const std::int32_t N = data.lNumSeq;
    CheckRun(N, sTreeRooted, sTreeUnrooted);
    // Only column 0 is used, even if the matrix holds more.
    const std::vector<double> dist = MatrixColumn(MatArray, 0, static_cast<std::size_t>(N) * (N - 1) / 2);
    const Fits f = FitBoth(dist, N, sTreeRooted, sTreeUnrooted, negativeAllowed, power);
    sOut = Heading() + kCrLf + MatrixSection(dist, data.sSeqName, N) + TestSection(f, data.sSeqName, N, false);
    return true;
}

bool RunClockLSMultMat(const ClockSeqData& data, const numeric::Matrix& MatArray, const std::string& sTreeRooted,
                       const std::string& sTreeUnrooted, bool negativeAllowed, double power, std::string& sOut,
                       ProgressSink* progress) {
    const std::int32_t N = data.lNumSeq;
    CheckRun(N, sTreeRooted, sTreeUnrooted);
    const std::size_t D = static_cast<std::size_t>(N) * (N - 1) / 2, M = MatArray.cols();
    Tally tally;
    if (progress) progress->setRange(0, static_cast<double>(M));
    for (std::size_t m = 0; m < M; ++m) {
        // Asked once per matrix, before its two fits, so a cancelled run stops between matrices
        // and sOut is not written.
        ThrowIfCancelled(kSource);
        const std::vector<double> dist = MatrixColumn(MatArray, m, D);
        tally.add(dist, FitBoth(dist, N, sTreeRooted, sTreeUnrooted, negativeAllowed, power), N);
        if (progress) progress->setValue(static_cast<double>(m));
    }
    // Puts the progress display back to its start before the last pair of fits, which is not
    // counted in the range.
    if (progress) progress->setValue(0);
    const std::vector<double> mean = tally.mean();
    // The section below the summary comes from two new fits to the mean distances. It is not an
    // average of the single results, so its verdict can differ from what the majority of the
    // matrices showed.
    sOut = Heading() + kCrLf + kCrLf + tally.summary() + MatrixSection(mean, data.sSeqName, N) +
           TestSection(FitBoth(mean, N, sTreeRooted, sTreeUnrooted, negativeAllowed, power), data.sSeqName, N, false);
    return true;
}

bool RunClockLSResample(const ResampleChoice& resample, const DistChoice& choice, const ClockSeqData& data,
                        ClockDataKind kind, const std::string& sTreeRooted, const std::string& sTreeUnrooted,
                        bool negativeAllowed, double power, std::string& sOut, ProgressSink* progress,
                        Random& random) {
    const std::int32_t N = data.lNumSeq;
    CheckRun(N, sTreeRooted, sTreeUnrooted);
    if (resample.lNumSet < 2)
        Refuse(errnum::InvalidCall, kSource, "Resampling needs at least two data sets.");
    // Any value other than 1 selects the jackknife.
    const bool bootstrap = resample.iBoot1Jack2 == 1;
    Tally tally;
    std::string composite;
    if (progress) progress->setRange(0, resample.lNumSet);
    for (std::int32_t m = 0; m < resample.lNumSet; ++m) {
        ThrowIfCancelled(kSource);
        // Each round resamples the original data, never an earlier replicate.
        const ClockSeqData replicate = ResampleReplicate(data, kind, bootstrap, random);
        // An undefined distance in a single replicate refuses the whole run, so data that pass
        // RunClockLS can still be refused here when a replicate happens to draw the more divergent
        // columns.
        const std::vector<double> dist = GetChosenDistMatrix(replicate, choice, kind, composite);
        tally.add(dist, FitBoth(dist, N, sTreeRooted, sTreeUnrooted, negativeAllowed, power), N);
        if (progress) progress->setValue(m);
    }
    if (progress) progress->setValue(0);
    const std::vector<double> mean = tally.mean();
    sOut = Heading() + kCrLf + "Resampling method used: " + (bootstrap ? "Bootstrapping " : "Jackknifing ") +
           std::to_string(resample.lNumSet) + " times." + kCrLf + DistanceLine(choice) + kCrLf + tally.summary() +
           MatrixSection(mean, data.sSeqName, N) + composite + kCrLf +
           TestSection(FitBoth(mean, N, sTreeRooted, sTreeUnrooted, negativeAllowed, power), data.sSeqName, N,
                       IsLogDetOrLake(choice));
    return true;
}

}  // namespace korvi::phylo::clock
