/*
 * Estimates the shape of the gamma distribution of substitution rates over sites from baseml's
 * reconstruction of the changes on a tree. Sequences under placeholder names, a tree and a control
 * file go into a private folder, baseml runs there, and its file rst is parsed into transitions
 * and transversions per site. These are corrected with Kimura's two-parameter distance and passed
 * to the shape estimator. EstimateAlphaByBaseml does all this in one call and returns its reasons
 * as text; the other functions offer the steps singly, where the run must precede the reading and
 * the reading must precede RemoveBasemlFiles.
 */
#include "tree/build/seq/BasemlAlpha.h"

#include <algorithm>
#include <charconv>
#include <cfenv>
#include <cmath>
#include <optional>

#include "distance/composite/mMLComposite.h"
#include "distance/mGenDist.h"
#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SiteWiseOps.h"
#include "stats/MathStat.h"
#include "stats/charts/GraphModel.h"
#include "tree/build/BASEMLDLL.h"
#include "tree/build/KORVIDLL.h"
#include "tree/build/MyNJ.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/Topology.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

// The whole text has to be used up, so "12" passes while "12a", an empty text and a number too
// large for 32 bits do not.
bool WholeNumber(std::string_view text, std::int32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The views point into the caller's line, which must outlive them. A carriage return counts as a
// blank, so CRLF files leave nothing stuck to the last field.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') ++at;
        if (at > start) fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

// Sequence i gets the prefix followed by i, counted from 0; this index is what later ties a tip of
// the tree to its sequence.
std::vector<std::string> Placeholders(std::int32_t n) {
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < n; ++i) names.push_back(sTmpNamePrefix() + std::to_string(i));
    return names;
}

// A site's line: its number, each change on a branch and, in parentheses,
// how many changes it lists; a count of 0 lists none.
constexpr OutputRow kRstSiteChangesRow{"baseml", "a site's changes of the reconstruction", 0};

// Turns a reason into a raised error for ReadSiteChangeCounts; it does not return, so the code
// after a call may rely on the test having passed.
[[noreturn]] void RstUnreadable(const std::string& why) {
    RaiseError(errnum::InputPastEnd, "ReadSiteChangeCounts", why, why);
}

}  // namespace

// Cuts the section on changes at sites out of the file and reads it line by line. On failure why
// holds the reason, and sites may still hold the lines read before the bad one.
bool ReadRstSiteChanges(std::string_view rst, std::vector<RstSiteChanges>& sites, std::string& why) {
    sites.clear();
    const std::size_t heading = rst.find("Counts of changes at sites");
    if (heading == std::string_view::npos) {
        why = "baseml's file rst lists no changes at sites.";
        return false;
    }
    // The next section's heading marks the end, so a file cut off within the list is refused
    // instead of being read as a shorter one.
    const std::size_t end = rst.find("Joint", heading);
    if (end == std::string_view::npos) {
        why = "baseml's file rst ends before its list of changes at sites does.";
        return false;
    }
    std::string_view body = rst.substr(heading, end - heading);
    // Drops the rest of the heading line, so that the first line parsed is the first one below it.
    body.remove_prefix(body.find('\n') == std::string_view::npos ? body.size() : body.find('\n') + 1);
    // The section closes with the heading line of the next, "(2) Joint ...".
    const std::size_t lastBreak = body.find_last_of('\n');
    // Cutting at the last line break removes the start of the next heading, such as "(2) ", which
    // would otherwise be parsed as a site.
    body = lastBreak == std::string_view::npos ? std::string_view{} : body.substr(0, lastBreak);
    while (!body.empty()) {
        const std::size_t br = body.find('\n');
        const std::string_view written = body.substr(0, br);
        body.remove_prefix(br == std::string_view::npos ? body.size() : br + 1);
        std::string line(written);
        // With the parentheses blanked the count becomes an ordinary last field: "3 AG CT TA (3)"
        // splits into 3, AG, CT, TA and 3.
        for (char& c : line)
            if (c == '(' || c == ')') c = ' ';
        const auto fields = Fields(line);
        if (fields.empty()) continue;
        RstSiteChanges site;
        std::int32_t count = 0;
        // The first field is the site and the last the count; the row is expected to have count +
        // 2 fields, which is 5 for a site with three changes.
        if (fields.size() < 2 || !WholeNumber(fields.front(), site.site) || !WholeNumber(fields.back(), count) ||
            count < 0 || !HoldsOutputFields(kRstSiteChangesRow, fields.size(), static_cast<std::size_t>(count) + 2)) {
            why = "baseml's file rst holds a line that is not a site's changes: \"" + TrimBlanks(std::string(written)) +
                  "\".";
            return false;
        }
        // Sites must run 1, 2, 3 and so on without a gap or repeat, because later code finds a
        // site by its position in the vector.
        if (site.site != static_cast<std::int32_t>(sites.size()) + 1) {
            why = "baseml's file rst lists site " + std::to_string(site.site) + " where site " +
                  std::to_string(sites.size() + 1) + " was due.";
            return false;
        }
        // Skips the site number in front and the count at the end. Changes within the purines or
        // within the pyrimidines are transitions, and the rest are counted as transversions.
        for (std::size_t k = 1; k + 1 < fields.size(); ++k) {
            const std::string_view change = fields[k];
            const bool transition = change == "AG" || change == "GA" || change == "CT" || change == "TC";
            ++(transition ? site.transitions : site.transversions);
        }
        sites.push_back(site);
    }
    if (sites.empty()) {
        why = "baseml's file rst lists no site.";
        return false;
    }
    return true;
}

// Treats the branches as the sites of a pairwise comparison: 2 transitions and 1 transversion over
// 5 branches enter the distance as proportions 0.4 and 0.2. Multiplying by the branch count turns
// the distance per branch back into a total for the site. The number of branches must be above 0.
double SiteSubstitutions(const RstSiteChanges& site, std::int32_t branches) {
    const double B = branches;
    return B * distance::K80DistOrML(site.transitions / B, site.transversions / B);
}

// Copies the first lNumSeq sequences, so the removal of unresolved sites works on the copy and
// leaves the caller's alignment alone.
SiteData PrepareSiteData(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    SiteData data;
    data.lNumSeq = lNumSeq;
    data.lNumSite = lSeqLen;
    data.sName = Placeholders(lNumSeq);
    data.sSeqW.assign(sSeq.begin(), sSeq.begin() + lNumSeq);
    sequence::DeleteUnresolvedNucSites(data.sSeqW, data.lNumSite, lNumSeq, true, true);
    return data;
}

// Gives the pairwise distances for the neighbour-joining tree and the transition/transversion
// ratio for baseml. Both outputs are assigned only after every test has passed, so a false return
// leaves them as they were.
bool FitSiteDataF84(const SiteData& data, std::vector<double>& dist, double& dblTsTv) {
    std::vector<double> packed, ratio;
    std::string note;
    if (data.lNumSeq < 2 || data.lNumSite < 1 ||
        !distance::composite::MLCompositeDist(data.sSeqW, data.lNumSeq, data.lNumSite,
                                              distance::composite::CompositeModel::F84, packed, note, true, 100, 100,
                                              &ratio, &data.sName) ||
        ratio.empty() || !std::isfinite(ratio[0]))
        return false;
    dist = std::move(packed);
    dblTsTv = ratio[0];
    return true;
}

// The distances must be in the order of data.sName, since the tips are labelled by position.
std::string SiteDataNJTree(const SiteData& data, const std::vector<double>& dist) {
    std::string tree;
    double length = 0.0;
    BuildNJTree(numeric::DistMatrix(data.sName, dist), 0, false, tree, length);
    return tree;
}

// True when the tips are exactly the placeholders 0 to lNumSeq - 1, each met once; a foreign
// label, a missing one or a repeat makes it false.
bool TipsAreThePlaceholders(const std::string& sTree, std::int32_t lNumSeq) {
    std::vector<int> seen(static_cast<std::size_t>(std::max(lNumSeq, 0)), 0);
    bool stranger = false;
    // The rewriter serves only to visit the labels: its result is dropped and the callback offers
    // no replacement.
    RewriteTipLabels(sTree, [&](std::string_view label) -> std::optional<std::string> {
        const std::string_view prefix = sTmpNamePrefix();
        std::int32_t index = -1;
        // The last test refuses leading zeros: prefix + "07" is a stranger although it reads as 7,
        // while prefix + "0" is accepted.
        if (label.substr(0, prefix.size()) != prefix || !WholeNumber(label.substr(prefix.size()), index) ||
            index < 0 || index >= lNumSeq || (label.size() > prefix.size() + 1 && label[prefix.size()] == '0'))
            stranger = true;
        else
            ++seen[static_cast<std::size_t>(index)];
        return std::nullopt;
    });
    return !stranger && std::all_of(seen.begin(), seen.end(), [](int count) { return count == 1; });
}

BasemlReconstruction::BasemlReconstruction() : folder_(std::make_unique<PrivateFolder>()) {}

BasemlReconstruction::~BasemlReconstruction() = default;

// Writes the three input files first and then runs baseml on them, returning its code, of which
// EstimateAlphaByBaseml takes 0 as success. It uses the folder directly, so it has to be called
// before RemoveBasemlFiles.
std::int32_t BasemlReconstruction::RunBasemlReconstruction(const SiteData& data, double dblTsTv,
                                                          const std::string& sTree) {
    const PrivateFolder& folder = *folder_;
    seqio::WritePAMLSeq(folder / "xzSeq", data.sSeqW, data.sName, data.lNumSeq, data.lNumSite);
    // The tree file opens with the number of sequences and the number of trees, here 1. The tips
    // of sTree must carry the placeholder names, as the sequence file does.
    WriteTextFile(folder / "xzTree", std::to_string(data.lNumSeq) + " 1" + kCrLf + sTree);
    BasemlCtl ctl;
    ctl.model = 3;
    ctl.kappa = dblTsTv;
    ctl.ncatG = 1;
    // Asks baseml for the ancestral reconstruction, whose output file rst is what the reading
    // methods depend on.
    ctl.RateAncestor = 1;
    WriteBasemlCtl(folder / "xzCtrl", ctl);
    return BASEMLDLL(folder.path(), "xzCtrl", 0);
}

// Empty once RemoveBasemlFiles has run.
std::string BasemlReconstruction::folder() const { return folder_ ? folder_->path() : std::string(); }

std::string BasemlReconstruction::RstText() const {
    if (!folder_ || !FileExists(*folder_ / "rst"))
        RaiseError(errnum::FileNotFound, "RstText", "baseml wrote no reconstruction file rst.");
    return GetFileTextOrRaise(*folder_ / "rst");
}

// Fills both vectors in site order, or raises an error and leaves them as they were, since they
// are assigned only after all tests.
void BasemlReconstruction::ReadSiteChangeCounts(std::int32_t lNumSite, std::vector<std::int32_t>& lNs,
                                                std::vector<std::int32_t>& lNv) const {
    if (!folder_ || !FileExists(*folder_ / "rst")) RstUnreadable("baseml wrote no reconstruction file rst.");
    std::vector<RstSiteChanges> sites;
    std::string why;
    if (!ReadRstSiteChanges(GetFileTextOrRaise(*folder_ / "rst"), sites, why)) RstUnreadable(why);
    // Counts from a different number of sites could not be matched to the columns of the data, so
    // a mismatch is an error and not a shorter result.
    if (static_cast<std::int64_t>(sites.size()) != lNumSite)
        RstUnreadable("baseml's file rst lists the changes at " + std::to_string(sites.size()) +
                      " sites, not at the " + std::to_string(lNumSite) + " sites of the data.");
    lNs.assign(sites.size(), 0);
    lNv.assign(sites.size(), 0);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        lNs[i] = sites[i].transitions;
        lNv[i] = sites[i].transversions;
    }
}

// Gives up the folder object; from then on the reading methods raise their error for a lacking
// rst.
void BasemlReconstruction::RemoveBasemlFiles() { folder_.reset(); }

// Besides correcting, this stores the branch count in the shared sequence::lNumPair().
// CorrectSiteChangesOver does the same arithmetic without that side effect.
std::vector<double> CorrectSiteChanges(const std::vector<std::int32_t>& lNs, const std::vector<std::int32_t>& lNv,
                                       std::int32_t lNumSeq) {
    const std::int32_t B = CountBranches(lNumSeq, false);
    sequence::lNumPair() = B;
    return CorrectSiteChangesOver(lNs, lNv, B);
}

// lNv must be at least as long as lNs. The 0 fills the site number, which the correction does not
// use.
std::vector<double> CorrectSiteChangesOver(const std::vector<std::int32_t>& lNs,
                                           const std::vector<std::int32_t>& lNv, std::int32_t branches) {
    std::vector<double> corrected(lNs.size());
    for (std::size_t i = 0; i < lNs.size(); ++i) corrected[i] = SiteSubstitutions({0, lNs[i], lNv[i]}, branches);
    return corrected;
}

// The 0.01 lifts values at or just under a half: 2.5 becomes 2.51 and gives 3, while 2.48 becomes
// 2.49 and gives 2. The rounding mode is set for the call to nearbyint and then restored, so the
// result does not depend on the caller's mode.
std::int32_t RoundedSiteCount(double corrected) {
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(corrected + 0.01);
    std::fesetround(mode);
    return static_cast<std::int32_t>(rounded);
}

// Without variation between sites there is no shape to estimate, so an empty list or equal values
// return false and leave alpha alone.
bool GammaShapeOfSites(const std::vector<double>& values, double& alpha) {
    if (values.empty() || std::all_of(values.begin(), values.end(), [&](double v) { return v == values.front(); }))
        return false;
    alpha = numeric::NegBinKML(values, static_cast<int>(values.size()));
    return true;
}

// The three vectors run in parallel, one element per site; lNs sets the number of rows, so the
// other two must not be shorter.
std::string GammaShapeReport(const std::string& sSeqFile, const std::vector<std::int32_t>& lNs,
                             const std::vector<std::int32_t>& lNv, const std::vector<double>& dblNDiff,
                             double dblAlpha) {
    const std::string rule(48, '=');
    std::string report;
    report.reserve(300 + 43 * lNs.size());
    for (const std::string& line :
         {"Estimating the alpha parameter for the gamma distribution, based on file:" + sSeqFile, std::string(),
          std::string("Computing the number of substitutions per site."), std::string("N(s) - number of transitions."),
          std::string("N(v) - number of transversions."),
          std::string("N(diff) - number of substitutions after correction"),
          std::string("with Kimura's 2-parameter model."), rule,
          std::string("Site         N(s)      N(v)        N(diff)")})
        report += line + kCrLf;
    for (std::size_t i = 0; i < lNs.size(); ++i) {
        // The columns are 7, 10, 10 and 15 characters wide, to stand under the heading line; the
        // corrected count is given with four decimals.
        report += PadFixed(std::to_string(i + 1), 7, true);
        AppendNumFixed(report, lNs[i], 10, 0);
        AppendNumFixed(report, lNv[i], 10, 0);
        AppendNumFixed(report, dblNDiff[i], 15, 4);
        report += kCrLf;
    }
    return report + rule + kCrLf + "The estimated alpha = " + FormatNumFixed(dblAlpha, 8, 5) + kCrLf;
}

// Plots how often each corrected count occurs.
ChartShowRequest GammaShapeChart(std::vector<double> dblNDiff) {
    ChartShowRequest chart;
    std::vector<int> counts;
    int distinct = 0;
    stats::FrequencyTable(dblNDiff, static_cast<double>(dblNDiff.size()), chart.x, counts, chart.series.emplace_back(),
                          distinct);
    // Only the first distinct entries are classes of the table, so x and the series are cut to
    // that same length.
    chart.x.resize(static_cast<std::size_t>(distinct));
    chart.series.front().resize(static_cast<std::size_t>(distinct));
    chart.graphType = stats::charts::graphtype::TwoDBar;
    chart.xName = "K80-corrected D";
    chart.yName = "Frequency";
    return chart;
}

// Alpha, and sTree when no tree was given, are set only on success; each false return comes with
// its reason in sError.
bool EstimateAlphaByBaseml(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                           std::int32_t lNumSeq, std::int32_t lSeqLen, double dblTTR, bool bTreeGiven,
                           std::string& sTree, const numeric::DistMatrix& DistMat, double& Alpha,
                           std::string& sError) {
    const std::int32_t n = lNumSeq;
    // baseml's cleandata drops the gapped columns itself: its sites are those
    // it kept.
    SiteData data;
    data.sName = Placeholders(n);
    data.sSeqW.assign(sSeq.begin(), sSeq.begin() + n);
    data.lNumSeq = n;
    data.lNumSite = lSeqLen;
    std::string tree;
    if (bTreeGiven) {
        tree = sTree;
        // A given tree is relabelled in a copy, so its tips match the placeholder names in the
        // sequence file and the caller's text is kept.
        ReplaceOTUNameByIndex(tree, sSeqName, n, true, sTmpNamePrefix());
    } else {
        // DistMat must list the OTUs in the order of sSeq, because its values are paired with the
        // placeholders by position.
        tree = SiteDataNJTree(data, DistMat.packed());
    }

    BasemlReconstruction baseml;
    if (baseml.RunBasemlReconstruction(data, dblTTR, tree) != 0) {
        sError = "baseml did not run to its end, so the gamma shape was not estimated.";
        return false;
    }
    if (!FileExists(baseml.folder() + "/rst")) {
        sError = "baseml wrote no file rst, so the gamma shape was not estimated.";
        return false;
    }
    std::vector<RstSiteChanges> sites;
    // The number of sites is not compared with lSeqLen, since columns that baseml dropped are
    // absent from the list.
    if (!ReadRstSiteChanges(baseml.RstText(), sites, sError)) return false;

    const std::int32_t B = CountBranches(n, false);
    std::vector<double> s;
    for (const RstSiteChanges& site : sites) s.push_back(SiteSubstitutions(site, B));
    double alpha = 0.0;
    if (!GammaShapeOfSites(s, alpha)) {
        sError = "Every site shows the same number of substitutions, so no gamma shape can be estimated.";
        return false;
    }
    if (!bTreeGiven) {
        sTree = tree;
        std::vector<std::string> names(sSeqName.begin(), sSeqName.begin() + n);
        // The tree built here goes back to the caller under the real names, so the placeholders do
        // not leave this function.
        ReplaceIndexByOTUName(n, sTree, names, true, 1, sTmpNamePrefix());
    }
    Alpha = alpha;
    return true;
}

}  // namespace korvi::tree
