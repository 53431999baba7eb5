/*
 * Assembles the plain text of the dating reports by joining small string builders; nothing is
 * computed here beyond formatting, and no state is kept between calls. A run hands over its
 * finished tree text, rate and spread or residual sum, and the public functions wrap them in a
 * title, the shared blocks and the literature. Calibration nodes are read when the report is
 * built, so their Dist2Tip must still hold the times to be printed. Wording for a genetic distance
 * comes from one lookup in the distance library, which supplies both the method sentence and its
 * references.
 */
#include "phylo/clock/DatingReports.h"

#include <vector>

#include "distance/mGenDistCaption.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo::clock {

namespace {

// Carries no line end because DistanceBlock sets it between quotes in the middle of a sentence.
const char* const kLogDetPaper =
    "KORVI team. 2003. Distances with indel-containing sites in frequencies and substitution patterns.";

// The second line break leaves an empty line, so distance references appended after it start a new
// paragraph.
std::string DatingPaper() {
    return "KORVI team. 2011. Dating divergences by least squares on genetic distances and calibration points." +
           kCrLf + kCrLf;
}

std::string TipDatingPaper() {
    return "KORVI team. 2012. Dating the nodes of a tree of serially sampled sequences by least squares." + kCrLf +
           kCrLf;
}

// Matrices goes to the distance library as 0 whatever its enumerator value; other kinds pass their
// own value, so renumbering the enum changes what the library is asked for.
std::int32_t KindCode(ClockDataKind kind) { return kind == ClockDataKind::Matrices ? 0 : static_cast<std::int32_t>(kind); }

// The library takes a single numeric parameter whose meaning depends on the data: the Ks/Ka weight
// for codon data, alpha otherwise. Both texts come from the same call, and callers drop the one
// they don't need.
void MethodText(const DistChoice& choice, ClockDataKind kind, std::string& method, std::string& refs) {
    distance::GetDistMethodText(choice.iDisIndex, KindCode(kind),
                                kind == ClockDataKind::Codon ? choice.dblKsKaWt : choice.dblAlpha, method, refs, true);
}

// Depth first, children in stored order: ((a,b),c) gives a, b, c. Names are appended without
// clearing out, so the caller must pass an empty list.
void TipNamesOf(const tree::MyNode& node, std::vector<std::string>& out) {
    if (node.Children.empty()) out.push_back(node.Caption);
    for (const auto& child : node.Children) TipNamesOf(*child, out);
}

std::string CalibrationKind(bool soft) {
    return "The calibration time is " +
           std::string(soft ? "soft (to be optimized with the least-squares criterion)." : "hard (fixed)") + kCrLf;
}

// The calibration points with the species below each.
std::string CalibrationBlock(const CalibratedPoints& t) {
    std::string out;
    // Nested points repeat species: with points on (a,b) and on ((a,b),c), a and b are listed
    // under both. An empty list yields no text at all.
    for (const tree::MyNode* c : t) {
        out += "Calibration time for the common ancestor of the following species: " + PlainNumberText(c->Dist2Tip) +
               " million years." + kCrLf;
        std::vector<std::string> names;
        TipNamesOf(*c, names);
        for (const std::string& name : names) out += "  " + name + kCrLf;
    }
    return out;
}

std::string CalibrationCount(const CalibratedPoints& t) {
    return "Number of calibration time points: " + std::to_string(t.size()) + kCrLf;
}

// Lines 2 to 8 of the report of one matrix.
std::string OneMatrixBody(const CalibratedPoints& t, bool soft, const std::string& tree, double r, double rss) {
    // The tree text goes in as given, so its ages must already be formatted. Four decimals hide
    // very small rates: 0.00004 prints as 0.0000.
    return CalibrationCount(t) + CalibrationKind(soft) + CalibrationBlock(t) +
           "Dated tree with the divergence time shown within []: " + kCrLf + tree + kCrLf + "r = " +
           tree::FormatFixed(r, 4) + kCrLf + "RSS = " + tree::FormatFixed(rss, 4) + kCrLf;
}

// Holds no residual sum, since the figures summarise several matrices. The point count and the
// hard or soft line are left to the callers, which place them before this block.
std::string MultiBody(const CalibratedPoints& t, const std::string& tree, double meanR, std::optional<double> sdR) {
    return CalibrationBlock(t) + "Dated tree with the divergence time and standard deviation shown within []: " +
           kCrLf + tree + kCrLf + "Mean r = " + tree::FormatFixed(meanR, 4) + kCrLf + "Std r = " + FixedOrNA(sdR, 4) +
           kCrLf + kCrLf;
}

std::string MatrixBlock(const std::string& matrixText, const std::string& composite) {
    return " Distance matrix used:" + kCrLf + matrixText + kCrLf + kCrLf + composite + kCrLf + kCrLf;
}

// Any value other than 1 reads as jackknifing. The line break is left to the caller; 1 with 100
// sets gives "Resampling method used: Bootstrapping 100 times."
std::string ResamplingLine(const ResampleChoice& resample) {
    return "Resampling method used: " + std::string(resample.iBoot1Jack2 == 1 ? "Bootstrapping " : "Jackknifing ") +
           std::to_string(resample.lNumSet) + " times.";
}

}  // namespace

// Tests whether a value is present, not its size: a deviation of exactly 0 prints as 0.0000 at
// four decimals, and only a missing one as n/a.
std::string FixedOrNA(std::optional<double> value, int decimals) {
    return value ? tree::FormatFixed(*value, decimals) : std::string("n/a");
}

std::string DistanceBlock(const DistChoice& choice, ClockDataKind kind) {
    std::string method, refs;
    MethodText(choice, kind, method, refs);
    std::string out = "Genetic distance: " + choice.sDisName + method + kCrLf;
    // The match is on the exact distance name, so a name spelled differently from these literals
    // silently loses its extra line.
    if (choice.sDisName == "Li93Weighted")
        out += "  Ka/Ks weight = " + PlainNumberText(choice.dblKsKaWt) + kCrLf;
    else if (choice.sDisName == "LogDet" || choice.sDisName == "Lake94")
        out += "(Please read '" + std::string(kLogDetPaper) +
               "' for subtle differences in computation between LogDet and Lake94 distances among different "
               "programs.)" +
               kCrLf;
    return out + kCrLf;
}

std::string DistanceReferences(const DistChoice& choice, ClockDataKind kind) {
    std::string method, refs;
    MethodText(choice, kind, method, refs);
    return refs;
}

std::string DatingDistMatReport(const CalibratedPoints& t, bool soft, const std::string& tree, double r, double rss) {
    return "Dating based on least-square criterion and distance matrix (Qel, 2011). " + kCrLf +
           OneMatrixBody(t, soft, tree, r, rss) + "References:" + kCrLf + DatingPaper();
}

// DistanceBlock and DistanceReferences each repeat the lookup, so both need the same choice and
// kind for the method and its literature to agree.
std::string DatingLSReport(const DistChoice& choice, ClockDataKind kind, const std::string& matrixText,
                           const std::string& composite, const CalibratedPoints& t, bool soft, const std::string& tree,
                           double r, double rss) {
    return "Dating with least-square criterion and distance matrix (Qel, 2012). " + kCrLf +
           DistanceBlock(choice, kind) + MatrixBlock(matrixText, composite) + OneMatrixBody(t, soft, tree, r, rss) +
           kCrLf + "References:" + kCrLf + DatingPaper() + DistanceReferences(choice, kind);
}

std::string DatingMultReport(std::int32_t m, const CalibratedPoints& t, bool soft, const std::string& tree,
                             double meanR, std::optional<double> sdR) {
    // The hard or soft line appears only with two or more points. With one point of height h and
    // time T, the slope through the origin is h/T, which gives back T itself, so a soft fit has
    // nothing to adjust.
    return "Dating based on least-square criterion and distance matrix (Qel, 2011). " + kCrLf +
           "Number of distance matrices: " + std::to_string(m) + kCrLf + CalibrationCount(t) +
           (t.size() > 1 ? CalibrationKind(soft) : std::string()) + MultiBody(t, tree, meanR, sdR) +
           "References:" + kCrLf + DatingPaper();
}

// Unlike the report for several matrices, this one states hard or soft even for a single
// calibration point.
std::string DatingResampleReport(const DistChoice& choice, ClockDataKind kind, const ResampleChoice& resample,
                                 const CalibratedPoints& t, bool soft, const std::string& tree, double meanR,
                                 std::optional<double> sdR) {
    std::string method, refs;
    MethodText(choice, kind, method, refs);
    return "Dating based on least-square criterion and distance matrix (Qel, 2011). " + kCrLf + "Genetic distance: " +
           choice.sDisName + method + ResamplingLine(resample) + kCrLf + CalibrationCount(t) + CalibrationKind(soft) +
           MultiBody(t, tree, meanR, sdR) + "Referneces:" + kCrLf + DatingPaper();
}

// Takes no calibration points, so it has no calibration block. Rate and residual sum get six
// decimals here, so a rate of 0.00004 stays visible as 0.000040.
std::string TipDatingDistMatReport(const std::string& tree, double r, double rss) {
    return "Tip-Dating based on the least-square criterion and distance matrix (Qel, 2012). " + kCrLf + kCrLf + kCrLf +
           "Dated tree with the divergence time shown within []: " + kCrLf + tree + kCrLf + "r = " +
           tree::FormatFixed(r, 6) + kCrLf + "RSS = " + tree::FormatFixed(rss, 6) + kCrLf;
}

// The value passed as r is printed as the mean over the m matrices, so the caller must average
// first.
std::string TipDatingMultReport(std::int32_t m, const std::string& tree, double r, std::optional<double> sdR) {
    return "Tip-Dating based on least-square criterion and distance matrix (Qel, 2012). " + kCrLf +
           "Number of distance matrces: " + std::to_string(m) + kCrLf +
           "Dated tree with the divergence time and standard deviation shown within []: " + kCrLf + tree + kCrLf +
           "Mean r = " + tree::FormatFixed(r, 4) + kCrLf + "Std r = " + FixedOrNA(sdR, 4) + kCrLf;
}

std::string TipDatingLSReport(const DistChoice& choice, ClockDataKind kind, const std::string& matrixText,
                              const std::string& composite, const std::string& tree, double r, double rss) {
    return "Tip-Dating based on least-square criterion and distance matrix (Qel, 2012)." + kCrLf +
           DistanceBlock(choice, kind) + MatrixBlock(matrixText, composite) +
           "Dated tree with the divergence time shown within []: " + kCrLf + tree + kCrLf + "r = " +
           tree::FormatFixed(r, 6) + kCrLf + "RSS = " + tree::FormatFixed(rss, 6) + kCrLf + kCrLf + "References:" +
           kCrLf + TipDatingPaper() + DistanceReferences(choice, kind);
}

// DistanceBlock ends in an empty line, which sets the resampling line apart as its own paragraph.
// As with several matrices, r must already be the mean over the resampled sets.
std::string TipDatingResampleReport(const DistChoice& choice, ClockDataKind kind, const ResampleChoice& resample,
                                    const std::string& tree, double r, std::optional<double> sdR) {
    return "Tip-Dating based on least-square criterion and distance matrix (Qel, 2012). " + kCrLf +
           DistanceBlock(choice, kind) + ResamplingLine(resample) + kCrLf +
           "Dated tree with the divergence time and standard deviation shown within []: " + kCrLf + tree + kCrLf +
           "Mean r = " + tree::FormatFixed(r, 4) + kCrLf + "Std r = " + FixedOrNA(sdR, 4) + kCrLf + kCrLf +
           "References:" + kCrLf + TipDatingPaper() + DistanceReferences(choice, kind);
}

}  // namespace korvi::phylo::clock
