#include "tree/build/seq/SeqDistRuns.h"

#include "analysis/substpattern/MatDisLi.h"
#include "align/pairwise/AffineFunc.h"
#include "align/pairwise/mBlastAnchoredPairwiseAlign.h"
#include "distance/DistModels.h"
#include "distance/composite/mMLCompositePhyPA.h"
#include "distance/mGenDistAligned.h"
#include "distance/composite/mLSComposite3.h"
#include "distance/composite/mMLComposite.h"
#include "distance/mGenDistCaption.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/FormatMatrix.h"
#include "sequence/GenCode.h"
#include "tree/build/DistRuns.h"
#include "tree/build/DistTreeReport.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

// The aligner of every pair: on the pair's BLAST+ anchors when the caller
// collected them, otherwise in full; end gaps pay.
distance::PairAligner PairAlignerOf(const PairwiseScoring& scoring, const align::ScoreTable& table) {
    return [&scoring, &table](std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b, std::int32_t& alnLen,
                              std::int32_t& score, std::uint8_t gap, std::int32_t pairIndex) {
        const auto la = static_cast<std::int32_t>(a.size()), lb = static_cast<std::int32_t>(b.size());
        if (scoring.anchors)
            align::AnchoredPairwiseAlign(a, b, la, lb, scoring.lGapOpen, scoring.lGapExtend, table, true, true, alnLen,
                                         score, pairIndex, gap, *scoring.anchors);
        else
            align::AffineAlignPair(a, b, la, lb, scoring.lGapOpen, scoring.lGapExtend, table, true, true, alnLen,
                                   score, gap);
    };
}

// Distances of unaligned sequences, each pair aligned by itself: TN93 and
// the composite likelihood for nucleotides (codon by codon for codon data),
// p, Poisson and Grishin for amino acids.
bool UnalignedDistances(const std::vector<std::string>& seqs, const std::vector<std::string>& names, int n,
                        DistInputKind kind, const DistModelOpt& DistOpt, const PairwiseScoring& scoring,
                        std::vector<double>& packed, std::string& details, std::string* summary, double* F84TTR) {
    const align::ScoreTable table = align::ScoreTable::FromMatrix(scoring.SubMat);
    const distance::PairAligner aligner = PairAlignerOf(scoring, table);
    const std::vector<std::string> used(seqs.begin(), seqs.begin() + n);
    const int m = DistOpt.iModel;
    if (kind == DistInputKind::AminoAcid) {
        if (m < 0 || m > 2) {
            details = UnavailableModelText(DistOpt);
            return false;
        }
        packed = distance::PhyPAAADistMatrix(used, n, scoring.sCode, m, aligner);
        return true;
    }
    const bool codon = kind == DistInputKind::Codon;
    if (m == 6) {
        packed = distance::PhyPANucDistMatrix(used, n, scoring.sCode, DistOpt.dblAlpha, codon, aligner);
        return true;
    }
    if (m != 10 && m != 11) {
        details = UnavailableModelText(DistOpt);
        return false;
    }
    using distance::composite::CompositeModel;
    std::vector<double> ratio;
    const bool wantRatio = F84TTR && m == 10 && !codon;
    std::string text;
    if (!distance::composite::MLCompositeDistPhyPA(used, n, m == 10 ? CompositeModel::F84 : CompositeModel::TN93,
                                                   packed, codon, scoring.sCode, aligner, text, 100, 100,
                                                   wantRatio ? &ratio : nullptr, &names)) {
        details = text;
        return false;
    }
    if (wantRatio)
        *F84TTR = ratio.at(0);
    else if (summary)
        *summary = text;
    return true;
}

// Unaligned input has no sites of its own: its caption names the pairwise
// alignment instead.
std::string OneTreeReport(const TreeMethodOpt& TreeOpt, const DistModelOpt& DistOpt, DistInputKind kind, int n,
                          int L, bool unaligned, const std::string& outgroupName, const std::string& tree,
                          double treeLength, const std::string* userTree, const std::string& matrixText,
                          const std::string& details) {
    std::string refList;
    std::string caption = "Tree caption: Phylogenetic tree from " + std::to_string(n) +
                          (unaligned ? " unaligned sequences, based on the PhyPA method and "
                                     : " aligned sequences of " + std::to_string(L) + " sites, based on the ");
    caption += TreeMethodPhrase(TreeOpt, refList);
    caption += (unaligned ? "We performed pairwise alignment and used the " : "We used the ") + DistOpt.sModel +
               " distance " + DistModelPhrase(DistOpt, kind, refList);
    caption += " The tree length (sum of branch lengths) is " + FormatFixed(treeLength, 5) +
               ", and branch lengths are proportional to the number of substitutions per site.";
    if (TreeOpt.method() != DistTreeMethod::UPGMA) caption += " The tree is rooted by outgroup " + outgroupName + ".";
    caption += " Results are generated from KORVI (2013) Version: " + KorviVersionText() + ". ";

    std::string report = WordWrap(caption, 80);
    report += kCrLf + kCrLf + "References:" + kCrLf + refList + kCrLf;
    if (userTree) report += kCrLf + kCrLf + "User-supplied initial tree:" + kCrLf + *userTree + kCrLf;
    report += "Best tree:" + kCrLf + tree + kCrLf + kCrLf;
    // The matrix of thousands of sequences is tens of megabytes: it is
    // copied once, into a report of its final size.
    report.reserve(report.size() + matrixText.size() + details.size() + 64);
    report += "Distance matrix:" + kCrLf;
    report += matrixText;
    if (!details.empty()) report += kCrLf + "Details of distance computation:" + kCrLf + details + kCrLf;
    return report;
}

// The composite estimates, list positions 10 and 11 (likelihood) and 12 to
// 14 (least squares).
bool CompositeDistances(const std::vector<std::string>& seqs, const std::vector<std::string>& names, int n, int L,
                        int iModel, std::vector<double>& packed, std::string& details, std::string* summary,
                        double* F84TTR) {
    using namespace distance::composite;
    const bool likelihood = iModel <= 11;
    const auto model = static_cast<CompositeModel>(likelihood ? iModel - 10 : iModel - 12);
    const bool wantRatio = F84TTR && iModel == 10;
    std::vector<double> ratio;
    std::string text;
    const bool done = likelihood ? MLCompositeDist(seqs, n, L, model, packed, text, true, 100, 100,
                                                   wantRatio ? &ratio : nullptr, &names)
                                 : LSCompositeDist(seqs, n, L, model, packed, text, true, 100, 100, nullptr, &names);
    if (!done) {
        details = text;
        return false;
    }
    if (wantRatio)
        *F84TTR = ratio.at(0);
    else if (summary)
        *summary = text;
    return true;
}

}  // namespace

bool SeqDistModelComputed(DistInputKind kind, int iModel) {
    switch (kind) {
        case DistInputKind::Nucleotide: return iModel >= 0 && iModel <= 14;
        case DistInputKind::AminoAcid: return iModel >= 0 && iModel <= 14;
        case DistInputKind::Codon: return iModel >= 0 && iModel <= 4;
        default: return false;
    }
}

std::string UnavailableModelText(const DistModelOpt& DistOpt) {
    return "The distance \"" + DistOpt.sModel + "\" cannot be computed in this version of KORVI. Please choose "
           "another distance.";
}

std::string DistModelPhrase(const DistModelOpt& DistOpt, DistInputKind kind, std::string& refList) {
    std::string sentence, refs;
    const double weight = kind == DistInputKind::Nucleotide ? DistOpt.dblAlpha : DistOpt.dblKsKaWeight;
    distance::GetDistMethodText(DistOpt.iModel, static_cast<int>(kind), weight, sentence, refs, true);
    refList += refs;
    return sentence;
}

bool ComputeSeqDistMatrix(const std::vector<std::string>& seqs, const std::vector<std::string>& names, int n, int L,
                          DistInputKind kind, const PairwiseScoring* unaligned, const DistModelOpt& DistOpt,
                          numeric::DistMatrix& matrix, std::string& details, std::string* summary,
                          double* F84TTR) {
    if (unaligned) {
        std::vector<double> packed;
        if (!UnalignedDistances(seqs, names, n, kind, DistOpt, *unaligned, packed, details, summary, F84TTR))
            return false;
        matrix = numeric::DistMatrix({names.begin(), names.begin() + n}, std::move(packed));
        return true;
    }
    if (!SeqDistModelComputed(kind, DistOpt.iModel)) {
        details = UnavailableModelText(DistOpt);
        return false;
    }
    if (kind == DistInputKind::Nucleotide && DistOpt.iModel >= 10) {
        std::vector<double> packed;
        if (!CompositeDistances(seqs, names, n, L, DistOpt.iModel, packed, details, summary, F84TTR)) return false;
        matrix = numeric::DistMatrix({names.begin(), names.begin() + n}, std::move(packed));
        return true;
    }
    if (kind == DistInputKind::Codon && DistOpt.iModel <= 2) {
        matrix = numeric::DistMatrix({names.begin(), names.begin() + n},
                                     analysis::substpattern::Li93CodonDistances(
                                         seqs, n, L, sequence::tGenCode().lTransTableID, DistOpt.iModel,
                                         DistOpt.dblKsKaWeight));
        return true;
    }
    sequence::SeqBuffer buffer;
    buffer.sSeq.assign(seqs.begin(), seqs.begin() + n);
    buffer.sSeqName.assign(names.begin(), names.begin() + n);
    buffer.lNumSeq = n;
    buffer.lSeqLen = L;
    switch (kind) {
        case DistInputKind::Nucleotide: matrix = distance::NucDistances(buffer, DistOpt.iModel, DistOpt.dblAlpha); break;
        case DistInputKind::AminoAcid: matrix = distance::AADistances(buffer, DistOpt.iModel); break;
        default: matrix = distance::CodonDistances(buffer, DistOpt.iModel); break;
    }
    return true;
}

bool DistTreeFromSeq(const TreeMethodOpt& TreeOpt, const DistModelOpt& DistOpt, const UserTreeList& tUserTree,
                     const OTUSeqSet& tOTU, DistInputKind kind, const PairwiseScoring* unaligned, bool bGetTreeOnly,
                     std::string& sOut, std::string& sError, std::string& sNHTreeOut, ProgressSink* ProgressBar,
                     double* F84TTR) {
    const int n = tOTU.lNumOTU;
    if (n < 3) {
        sError = "A tree needs at least three sequences.";
        return false;
    }
    numeric::DistMatrix matrix;
    std::string details, summary;
    if (!ComputeSeqDistMatrix(tOTU.SeqBytes, tOTU.sOTUName, n, tOTU.lSeqLen, kind, unaligned, DistOpt, matrix,
                              details, &summary, F84TTR)) {
        sError = details;
        return false;
    }
    std::string tree;
    double treeLength = 0.0;
    if (!BuildDistTree(TreeOpt, tUserTree, matrix, tree, treeLength, sError, true, ProgressBar)) return false;
    if (bGetTreeOnly) {
        sNHTreeOut = tree;
        return true;
    }
    sOut = OneTreeReport(TreeOpt, DistOpt, kind, n, tOTU.lSeqLen, unaligned != nullptr,
                         OutgroupName(TreeOpt, tOTU.sOTUName), tree,
                         treeLength, StartsFromUserTree(TreeOpt) ? &tUserTree.sTree.at(0) : nullptr,
                         DistMatrixText(TreeOpt, matrix), summary);
    host().showTree(TreeShowRequest{tree, "Tree", 0, true});
    return true;
}

bool QuickTreeFromSeq(bool bNuc, const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                      int lNumOTU, int lSeqLen, std::string& sError, std::string& sNHTree, ProgressSink* ProgressBar,
                      double& F84TTR) {
    OTUSeqSet otus;
    otus.SeqBytes.assign(sSeq.begin(), sSeq.begin() + lNumOTU);
    otus.sOTUName.assign(sSeqName.begin(), sSeqName.begin() + lNumOTU);
    otus.lNumOTU = lNumOTU;
    otus.lSeqLen = lSeqLen;
    DistModelOpt model;
    model.iModel = bNuc ? 10 : 1;
    model.sModel = bNuc ? "MLCompositeF84" : "PoissonP";
    TreeMethodOpt method;
    method.iMethod = static_cast<short>(DistTreeMethod::FastME);
    method.sMethod = "FastME";
    method.tFastME = FastMEOpt{1, 1, 1};
    std::string report;
    return DistTreeFromSeq(method, model, UserTreeList{}, otus,
                           bNuc ? DistInputKind::Nucleotide : DistInputKind::AminoAcid, nullptr, true, report, sError,
                           sNHTree, ProgressBar, &F84TTR);
}

}  // namespace korvi::tree
