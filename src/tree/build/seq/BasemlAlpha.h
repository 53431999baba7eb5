#pragma once
// The gamma shape of rates over sites through baseml: baseml reconstructs
// the changes at every site on a tree (F84, one rate for all sites), each
// site's transitions and transversions become a corrected number of
// substitutions over the tree, and a negative binomial fitted to these
// numbers gives the shape.
//
// The road the commands on rates over sites share, step by step:
//
//     SiteData data = PrepareSiteData(sSeq, lNumSeq, lSeqLen);   // placeholders, clean sites
//     std::vector<double> dist; double dblTsTv = 2;
//     if (!FitSiteDataF84(data, dist, dblTsTv)) ...               // "Tree building failed."
//     const std::string sTree = SiteDataNJTree(data, dist);
//     BasemlReconstruction baseml;                                // a private folder of its own
//     if (baseml.RunBasemlReconstruction(data, dblTsTv, sTree) != 0) return;  // the user was told why
//     std::vector<std::int32_t> lNs, lNv;
//     baseml.ReadSiteChangeCounts(data.lNumSite, lNs, lNv);
//     baseml.RemoveBasemlFiles();                                 // also when the object ends
//     const std::vector<double> corrected = CorrectSiteChanges(lNs, lNv, data.lNumSeq);

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/HostRequests.h"
#include "numeric/DistMatrix.h"

namespace korvi::tree {

class PrivateFolder;

// One line of rst's "Counts of changes at sites": the site number (of the
// sites baseml kept: with cleandata = 1 gapped columns are dropped and the
// rest numbered from 1) and its changes.
struct RstSiteChanges {
    std::int32_t site = 0;
    std::int32_t transitions = 0;   // AG, GA, CT, TC
    std::int32_t transversions = 0; // any other change
};

// The site lines of rst text, in site order. False, with the reason in
// `why`, when the section is missing, cut short (no end, a site number out
// of turn) or holds a line that is not a site line, such as one whose count
// in parentheses is not the number of changes it lists.
bool ReadRstSiteChanges(std::string_view rst, std::vector<RstSiteChanges>& sites, std::string& why);

// The expected substitutions at one site over the B branches of the tree,
// from its reconstructed changes: B times the K80 distance of Ts/B and Tv/B.
double SiteSubstitutions(const RstSiteChanges& site, std::int32_t branches);

// The working data of one run on the road: the first lNumSeq sequences under
// their placeholder names ("xzxz0", "xzxz1", ...), without every site at
// which some sequence holds a letter other than A, C, G and U.
struct SiteData {
    std::vector<std::string> sName;
    std::vector<std::string> sSeqW;
    std::int32_t lNumSeq = 0;
    std::int32_t lNumSite = 0;  // the sites kept
};

SiteData PrepareSiteData(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);

// The F84 model fitted to all pairs by maximum composite likelihood: the
// packed distances and the transition/transversion ratio. False, with both
// unchanged, when the fit cannot take the data.
bool FitSiteDataF84(const SiteData& data, std::vector<double>& dist, double& dblTsTv);

// The neighbour-joining tree of the placeholders, from the parent of the
// first, with branch lengths, ending in ";".
std::string SiteDataNJTree(const SiteData& data, const std::vector<double>& dist);

// True when the tips of the tree (placeholder form) are the lNumSeq
// placeholders, each exactly once.
bool TipsAreThePlaceholders(const std::string& sTree, std::int32_t lNumSeq);

// One ancestral reconstruction by baseml (F84 starting from kappa, one rate
// for all sites, the tree's branch lengths kept) in a private folder, which
// goes with everything in it when the object ends.
class BasemlReconstruction {
public:
    BasemlReconstruction();
    ~BasemlReconstruction();
    BasemlReconstruction(const BasemlReconstruction&) = delete;
    BasemlReconstruction& operator=(const BasemlReconstruction&) = delete;

    // Writes the sequences, the tree (placeholder form) and the control file
    // and runs baseml: 0 when it ran to its end; otherwise the user has been
    // told why (baseml's own words, or the missing Debian package).
    std::int32_t RunBasemlReconstruction(const SiteData& data, double dblTsTv, const std::string& sTree);

    // The transitions and transversions that rst counts at each of the
    // lNumSite sites. Error 62 when rst cannot be read or does not list
    // exactly these sites; nothing changes then.
    void ReadSiteChangeCounts(std::int32_t lNumSite, std::vector<std::int32_t>& lNs,
                              std::vector<std::int32_t>& lNv) const;

    // The folder baseml worked in ("" once removed), and its reconstruction
    // file's whole text (error 53 when there is none).
    std::string folder() const;
    std::string RstText() const;

    // Removes the folder with everything baseml left there; after the first
    // call this does nothing.
    void RemoveBasemlFiles();

private:
    std::unique_ptr<PrivateFolder> folder_;
};

// The corrected number of substitutions at every site over the 2n - 3
// branches of the tree (SiteSubstitutions); the shared branch count lNumPair
// becomes 2n - 3.
std::vector<double> CorrectSiteChanges(const std::vector<std::int32_t>& lNs, const std::vector<std::int32_t>& lNv,
                                       std::int32_t lNumSeq);
// The same over a given number of branches, which stays unshared.
std::vector<double> CorrectSiteChangesOver(const std::vector<std::int32_t>& lNs,
                                           const std::vector<std::int32_t>& lNv, std::int32_t branches);

// A corrected value as a whole count of substitutions: value + 0.01 rounded
// to the nearest whole number, a half to the even one.
std::int32_t RoundedSiteCount(double corrected);

// The maximum-likelihood shape of a negative binomial fitted to the values as
// they are. False, with alpha unchanged, when every value is the same (no
// spread, no shape).
bool GammaShapeOfSites(const std::vector<double>& values, double& alpha);

// The report of the gamma shape: the per-site transitions, transversions and
// corrected numbers, then the estimate; lines end with CR LF.
std::string GammaShapeReport(const std::string& sSeqFile, const std::vector<std::int32_t>& lNs,
                             const std::vector<std::int32_t>& lNv, const std::vector<double>& dblNDiff,
                             double dblAlpha);

// The bar chart of the distribution of the corrected numbers: each distinct
// value against its share of the sites.
ChartShowRequest GammaShapeChart(std::vector<double> dblNDiff);

// Alpha of the n aligned sequences (L sites, names sSeqName) on the tree
// sTree when bTreeGiven (Newick text in those names), otherwise on the
// neighbour-joining tree of DistMat, which then goes to sTree. dblTTR is
// baseml's starting kappa. Everything baseml reads and writes stays in a
// private folder, removed afterwards; the names reach it as placeholders.
// False, with Alpha unchanged and the reason in sError, when baseml fails
// (the user has been told why), when rst cannot be read, or when every site
// shows the same number of substitutions (no shape to estimate).
bool EstimateAlphaByBaseml(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                           std::int32_t lNumSeq, std::int32_t lSeqLen, double dblTTR, bool bTreeGiven,
                           std::string& sTree, const numeric::DistMatrix& DistMat, double& Alpha,
                           std::string& sError);

}  // namespace korvi::tree
