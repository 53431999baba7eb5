#include "app/commands/analysis/SiteRateCommands.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "numeric/StatDistr.h"
#include "phylo/saturation/SubstDistr.h"
#include "phylo/saturation/ui/frmDistr.h"
#include "phylo/saturation/ui/frmInvar.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtilDepend.h"
#include "tree/build/seq/BasemlAlpha.h"
#include "tree/model/Phylogeny.h"

namespace korvi::app {

namespace {

using tree::SiteData;

// The precision of the estimate of the proportion of invariant sites.
constexpr double kPinvPrecision = 1e-5;

// The buffer as observed and reconstructed sequences: the branches the file
// lists are the pairs along which substitutions are counted.
bool CheckReconstruction(const sequence::SeqBuffer& b) {
    return CheckHasSequences(b) && CheckAligned(b) &&
           Require(!sequence::sPairLabel().empty(),
                   "The input file lists no branches of a tree, so no substitutions can be counted along them.");
}

// Working copies of the buffer under placeholder names, without the sites
// that are not A, C, G or U in every sequence. False, with the user told why,
// when the buffer cannot give a tree's worth of sites.
bool PrepareFromBuffer(AnalysisRun& run, SiteData& data) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckHasSequences(b) || !CheckAligned(b) || !CheckEnoughForTree(b)) return false;
    run.step([&] { data = tree::PrepareSiteData(b.sSeq, b.lNumSeq, b.lSeqLen); });
    return Require(data.lNumSite > 0, "Every site holds a letter other than A, C, G and U in some sequence, so no "
                                      "site is left to count substitutions at.");
}

// The composite F84 fit, and the neighbour-joining tree of its distances.
// False, with the user told, when the fit cannot take the data.
bool BuildTree(AnalysisRun& run, const SiteData& data, double& dblTsTv, std::string& sTree) {
    std::vector<double> dist;
    bool fitted = false;
    run.step([&] { fitted = tree::FitSiteDataF84(data, dist, dblTsTv); });
    if (!fitted) return Decline("Tree building failed.");
    sTree = tree::SiteDataNJTree(data, dist);
    return true;
}

bool RunBaseml(AnalysisRun& run, tree::BasemlReconstruction& baseml, const SiteData& data, double dblTsTv,
               const std::string& sTree) {
    std::int32_t result = 1;
    run.step([&] { result = baseml.RunBasemlReconstruction(data, dblTsTv, sTree); });
    return result == 0;
}

// baseml's reconstruction on the tree (placeholder form) and the changes it
// counts at every site. False when baseml failed; the user has been told why.
bool ReconstructSiteChanges(AnalysisRun& run, const SiteData& data, double dblTsTv, const std::string& sTree,
                            std::vector<std::int32_t>& lNs, std::vector<std::int32_t>& lNv) {
    tree::BasemlReconstruction baseml;
    if (!RunBaseml(run, baseml, data, dblTsTv, sTree)) return false;
    run.step([&] { baseml.ReadSiteChangeCounts(data.lNumSite, lNs, lNv); });
    baseml.RemoveBasemlFiles();
    return true;
}

void ReportGammaShape(AnalysisRun& run, const std::vector<std::int32_t>& lNs, const std::vector<std::int32_t>& lNv,
                      const std::vector<double>& dblNDiff) {
    double dblAlpha = 0.0;
    if (!tree::GammaShapeOfSites(dblNDiff, dblAlpha)) {
        Decline("Every site shows the same number of substitutions, so no gamma shape can be estimated.");
        return;
    }
    run.showReport("Counting number of transitions and transversions......");
    const std::string report = tree::GammaShapeReport(seqio::sSeqFile(), lNs, lNv, dblNDiff, dblAlpha);
    if (host().message("Do you wish to see a graphic output?", MsgButtons::YesNo, MsgIcon::Information) ==
        MsgResult::Yes)
        host().showChart(tree::GammaShapeChart(dblNDiff));
    run.showReport(report);
}

// A file of reconstructed sequences: the changes along the branches it lists.
void AlphaAlongBranches(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!CheckReconstruction(b)) return;
    std::vector<std::int32_t> lNs, lNv;
    run.step([&] {
        phylo::CountSiteTsTvAlongPairs(b.sSeq, b.lNumSeq, b.lSeqLen, sequence::sPairLabel(), lNs, lNv);
    });
    const auto branches = static_cast<std::int32_t>(sequence::sPairLabel().size());
    ReportGammaShape(run, lNs, lNv, tree::CorrectSiteChangesOver(lNs, lNv, branches));
}

// The observed and reconstructed sequences of a reconstruction by baseml
// along the neighbour-joining tree; the pair list becomes the tree's
// branches. False when there are none (the user has been told why).
bool ReconstructAncestors(AnalysisRun& run, std::vector<std::string>& sSeqW, std::int32_t& lNumSeq,
                          std::int32_t& lNumSite) {
    if (sequence::tSeq().sSeqType == "AA")
        return Decline("Substitutions are counted along a tree that baseml reconstructs from nucleotide sequences; "
                       "amino acid sequences cannot be used.");
    SiteData data;
    double dblTsTv = 2;
    std::string sTree;
    if (!PrepareFromBuffer(run, data) || !BuildTree(run, data, dblTsTv, sTree)) return false;
    tree::BasemlReconstruction baseml;
    if (!RunBaseml(run, baseml, data, dblTsTv, sTree)) return false;
    std::vector<std::string> names;
    run.step([&] {
        std::string text = baseml.RstText();
        sequence::ReadPAMLRst(text, sSeqW, names, lNumSeq, lNumSite);
    });
    baseml.RemoveBasemlFiles();
    return true;
}

// The per-site counts of the user's tree (sequence names) as whole numbers.
// False when the tree does not name the sequences or baseml failed (the user
// has been told why).
bool WholeSiteCounts(AnalysisRun& run, std::string sTree, std::vector<std::int32_t>& SiteDiff) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    SiteData data;
    if (!PrepareFromBuffer(run, data)) return false;
    tree::ReplaceOTUNameByIndex(sTree, b.sSeqName, b.lNumSeq, true, tree::sTmpNamePrefix());
    std::erase_if(sTree, [](char c) { return c == '\r' || c == '\n'; });
    if (!tree::TipsAreThePlaceholders(sTree, b.lNumSeq))
        return Decline("The names in the tree are not the names of the sequences: every sequence must be a tip of "
                       "the tree, once.");
    double dblTsTv = 2;  // the start when the composite fit cannot take the data
    std::vector<double> dist;
    run.step([&] { tree::FitSiteDataF84(data, dist, dblTsTv); });
    host().progress().setValue(2);
    std::vector<std::int32_t> lNs, lNv;
    if (!ReconstructSiteChanges(run, data, dblTsTv, sTree, lNs, lNv)) return false;
    host().progress().setValue(3);
    SiteDiff.clear();
    for (const double corrected : tree::CorrectSiteChanges(lNs, lNv, data.lNumSeq))
        SiteDiff.push_back(tree::RoundedSiteCount(corrected));
    host().progress().setValue(0);
    return true;
}

numeric::Poisson0NegBin1KORVIDecide2 ChosenModel(std::uint8_t DistrType) {
    return static_cast<numeric::Poisson0NegBin1KORVIDecide2>(DistrType);
}

// The chosen distribution tested against the sites left once the estimated
// invariant ones (sites without a substitution) are set aside; Pinv is
// estimated from the same table, so the P value is approximate.
std::string InvariantFitTest(const std::vector<std::int32_t>& SiteDiff, double Pinv,
                             numeric::Poisson0NegBin1KORVIDecide2 model) {
    const auto sites = static_cast<std::int32_t>(SiteDiff.size());
    std::int32_t setAside = static_cast<std::int32_t>(std::nearbyint(Pinv * sites));
    std::vector<int> positions;
    std::int32_t kept = 0;
    for (const std::int32_t count : SiteDiff) {
        if (count == 0 && setAside > 0) {
            --setAside;
            continue;
        }
        positions.insert(positions.end(), static_cast<std::size_t>(count), kept++);
    }
    const bool poisson = model == numeric::Poisson0NegBin1KORVIDecide2::Poisson;
    std::string report;
    if (poisson) numeric::FitPoisson(positions, static_cast<int>(positions.size()), kept, 1, report);
    else numeric::FitNegBinomial(positions, static_cast<int>(positions.size()), kept, 1, report);
    return kCrLf + "Goodness of fit of the " + (poisson ? "Poisson" : "negative binomial") +
           " distribution to the " + std::to_string(kept) + " sites left after setting aside " +
           std::to_string(sites - kept) + " invariant sites (approximate: Pinv is estimated from the same data):" +
           kCrLf + report;
}

}  // namespace

void AnaTestDistr_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    std::string sOut;
    bool accepted = false;
    if (AncestralInputLoaded()) {
        if (!CheckReconstruction(b)) return;
        accepted = phylo::frmDistr::DiscreteDistr(b.sSeq, b.lNumSeq, b.lSeqLen, sOut, run.parent());
    } else {
        std::vector<std::string> sSeqW;
        std::int32_t lNumSeq = 0, lNumSite = 0;
        if (!ReconstructAncestors(run, sSeqW, lNumSeq, lNumSite)) return;
        accepted = phylo::frmDistr::DiscreteDistr(sSeqW, lNumSeq, lNumSite, sOut, run.parent());
    }
    if (!accepted) {
        Decline("Error in frmDistr.DiscreteDistr");
        return;
    }
    run.showReport(sOut);
}

void AnaAlpha_Click(AnalysisRun& run) {
    if (sequence::tSeq().sSeqType == "AA") {
        Decline("Only nucleotide sequences are accepted for estimating alpha. Amino acid sequences will be included "
                "soon. Please be patient.");
        return;
    }
    if (AncestralInputLoaded()) {
        AlphaAlongBranches(run);
        return;
    }
    SiteData data;
    double dblTsTv = 2;
    std::string sTree;
    if (!PrepareFromBuffer(run, data) || !BuildTree(run, data, dblTsTv, sTree)) return;
    std::vector<std::int32_t> lNs, lNv;
    if (!ReconstructSiteChanges(run, data, dblTsTv, sTree, lNs, lNv)) return;
    ReportGammaShape(run, lNs, lNv, tree::CorrectSiteChanges(lNs, lNv, data.lNumSeq));
}

void AnaInvariant_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (b.sSeqType == "AA") {
        Decline("This function works only for nucleotide sequences at present, but I will extend the function for AA "
                "when I have time.");
        return;
    }
    std::string sTree, sOutD;
    std::uint8_t DistrType = 0;
    bool bGoodnessOfFit = true;
    double Pinv = 0.0;
    bool fitted = false;
    if (AncestralInputLoaded()) {
        if (!CheckReconstruction(b) ||
            !phylo::frmInvar::GetInvarParam(true, sTree, DistrType, bGoodnessOfFit, run.parent()))
            return;
        const std::vector<std::int32_t> SiteDiff = phylo::SubstCountsPerSite(
            phylo::GetNucSubstSites(b.sSeq, b.lNumSeq, b.lSeqLen, sequence::sPairLabel()), b.lSeqLen);
        run.step([&] {
            fitted = phylo::GetPinv2(kPinvPrecision, Pinv, ChosenModel(DistrType), SiteDiff, b.lSeqLen, sOutD);
        });
        if (!fitted) {
            host().message("Operation failed.", MsgButtons::OK, MsgIcon::None);
            return;
        }
        if (bGoodnessOfFit) sOutD += InvariantFitTest(SiteDiff, Pinv, ChosenModel(DistrType));
        run.showReport(sOutD);
        return;
    }
    if (!CheckHasSequences(b) || !CheckAligned(b) || !CheckEnoughForTree(b)) return;
    if (!phylo::frmInvar::GetInvarParam(false, sTree, DistrType, bGoodnessOfFit, run.parent())) {
        Decline("Failed to get proper parameters.");
        return;
    }
    host().progress().setRange(0, 3);
    std::string sOut = kCrLf + "Estimation based on tree:" + kCrLf + sTree + kCrLf + kCrLf;
    std::vector<std::int32_t> SiteDiff;
    if (!WholeSiteCounts(run, sTree, SiteDiff)) return;
    run.step([&] {
        fitted = phylo::GetPinv2(kPinvPrecision, Pinv, ChosenModel(DistrType), SiteDiff,
                                 static_cast<std::int32_t>(SiteDiff.size()), sOutD);
    });
    if (fitted) {
        sOut += sOutD + kCrLf;
        if (bGoodnessOfFit) sOut += InvariantFitTest(SiteDiff, Pinv, ChosenModel(DistrType));
    } else {
        host().message("Operation failed.", MsgButtons::OK, MsgIcon::None);
    }
    run.showReport(sOut);
}

void RegisterSiteRateCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaTestDistr", AnaTestDistr_Click},
                                {"AnaAlpha", AnaAlpha_Click},
                                {"AnaInvariant", AnaInvariant_Click}});
}

}  // namespace korvi::app
