#include "sequence/composition/reports/TwoSetComparison.h"

#include <cmath>

#include "distance/mGenDist.h"
#include "distance/mGenDistNuc.h"
#include "foundation/CancelRequest.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/DistMatrix.h"
#include "sequence/SiteWiseOps.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/NucFreq.h"
#include "sequence/composition/PairTables.h"
#include "tree/build/MyNJ.h"

namespace korvi::sequence {
namespace {

const char* ModelLine(NucDiffDist dist) {
    static const char* lines[] = {"Proportion of different sites.",
                                  "JC69.",
                                  "Kimura's two-parameter distance.",
                                  "TN84.",
                                  "F84.",
                                  "TN93 (The Kappa below is the mean of Kappa1 and Kappa2).",
                                  "Lake94."};
    return lines[static_cast<int>(dist)];
}

bool HasThirdColumn(NucDiffDist dist) { return dist != NucDiffDist::Lake94; }

std::vector<double> CompositionAGCU(const std::string& seq) {
    std::array<double, 4> acgu{};
    GetPairFreqIUPAC(seq, acgu);
    return {acgu[0], acgu[2], acgu[1], acgu[3]};
}

numeric::Matrix ToMatrix(const PairCounts& M) {
    numeric::Matrix F(4, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) F(i, j) = M[i][j];
    return F;
}

struct PairDistance {
    double d = 0;
    double third = 0;  // the standard deviation (codes 0 to 3) or kappa (4, 5)
};

// The distance of first-set member a and second-set member b from their counts.
PairDistance DistanceOfPair(NucDiffDist dist, const PairCounts& M, const PairCounts& S, std::int32_t L,
                            const std::string& a, const std::string& b) {
    double sum = 0;
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < i; ++j) sum += S[i][j];
    const double p = sum / L;
    PairDistance r;
    double var = 0, kappa = 0;
    switch (dist) {
        case NucDiffDist::P:
            r.d = p;
            var = p * (1 - p) / L;
            break;
        case NucDiffDist::JC69: distance::GetJC69DistVar(p, L, r.d, var); break;
        case NucDiffDist::K80: {
            double P = 0, Q = 0;
            distance::TransitionTransversion(S, L, P, Q);
            distance::GetK80DistVar(P, Q, L, r.d, var, kappa);
            break;
        }
        case NucDiffDist::TN84: {
            const auto cb = CompositionAGCU(b), ca = CompositionAGCU(a);
            distance::GetTN84DistVar(p, {cb[0], cb[1], cb[2], cb[3]}, {ca[0], ca[1], ca[2], ca[3]}, L, S, r.d, var);
            break;
        }
        case NucDiffDist::F84: r.d = distance::GetF84Dist(S, M, L, 0, r.third); return r;
        case NucDiffDist::TN93: r.d = distance::GetTN93Dist(S, M, L, 0, r.third); return r;
        case NucDiffDist::Lake94:
            r.d = distance::GetParalinearDist(ToMatrix(M), CompositionAGCU(b), CompositionAGCU(a), 4);
            return r;
    }
    r.third = std::sqrt(var);
    return r;
}

// The numbers of a row keep a blank between them however wide they grow
// (Kappa passes 10 on closely related sequences).
std::string Third(NucDiffDist dist, double value) {
    return HasThirdColumn(dist) ? FormatNumApart(value, 8, 5) : std::string();
}

std::string LabelLine(bool bIsDNA) {
    return bIsDNA ? "         AA     CC     GG     TT     AG     CT     AC     AT     CG     GT"
                  : "         AA     CC     GG     UU     AG     CU     AC     AU     CG     GU";
}

}  // namespace

numeric::Matrix BuildComboSpMatrix(const std::vector<std::string>& set1Seqs, std::int32_t length, NucDiffDist dist,
                                   const std::vector<double>& means) {
    const std::size_t n1 = set1Seqs.size();
    const auto count = static_cast<std::int32_t>(n1);
    std::vector<double> packed;
    switch (dist) {
        case NucDiffDist::P: packed = distance::PDistMatrix(set1Seqs, count, length, false); break;
        case NucDiffDist::JC69: packed = distance::JC69DistMatrix(set1Seqs, count, length); break;
        case NucDiffDist::K80: packed = distance::K80DistMatrix(set1Seqs, count, length); break;
        case NucDiffDist::TN84: packed = distance::TN84DistMatrix(set1Seqs, count, length); break;
        case NucDiffDist::F84: packed = distance::F84DistMatrix(set1Seqs, count, length, 0); break;
        case NucDiffDist::TN93: packed = distance::TN93DistMatrix(set1Seqs, count, length, 0); break;
        case NucDiffDist::Lake94: {
            // The same pair formula as the "ComboSp" row, so that the tree
            // mixes no two models.
            std::array<double, 4> f{};
            GetBaseFreqAmbig(set1Seqs, count, {length}, f, BaseOrder::AGCU);
            const AmbigBaseProb ambig = GetAmbigBaseProb(f);
            for (std::size_t i = 1; i < n1; ++i)
                for (std::size_t j = 0; j < i; ++j) {
                    PairCounts S{}, M{};
                    std::int32_t L = length;
                    GetPairFreq(set1Seqs[j], set1Seqs[i], S, M, L, ambig);
                    packed.push_back(L == 0 ? distance::kUndefinedDist
                                            : DistanceOfPair(dist, M, S, L, set1Seqs[j], set1Seqs[i]).d);
                }
            break;
        }
    }
    numeric::Matrix tree(n1 + 1, n1 + 1);
    std::size_t k = 0;
    for (std::size_t i = 1; i < n1; ++i)
        for (std::size_t j = 0; j < i; ++j) tree(i, j) = packed[k++];
    for (std::size_t j = 0; j < n1; ++j) tree(n1, j) = means[j];
    return tree;
}

std::string CompareTwoSets(const TwoSetInput& in, ProgressSink& progress) {
    const NucDiffInput& data = in.data;
    const auto n1 = in.set1.size(), n2 = in.set2.size();
    if (n1 == 0 || n2 == 0) Refuse(errnum::InvalidCall, "CompareTwoSets", "Both sets need at least one sequence.");
    for (const auto& s : data.seqs)
        if (s.size() < static_cast<std::size_t>(data.lSeqLen))
            Refuse(errnum::SubscriptOutOfRange, "CompareTwoSets",
                   "The sequences are not aligned: one is shorter than the alignment.");
    progress.setRange(0, static_cast<double>(n1 * n2));
    std::vector<std::string> seqs = data.seqs;
    std::int32_t L0 = data.lSeqLen;
    const auto numSeq = static_cast<std::int32_t>(seqs.size());
    if (data.bSiteWise) DeleteUnresolvedNucSites(seqs, L0, numSeq, true, false);
    std::array<double, 4> f{};
    GetBaseFreqAmbig(seqs, numSeq, {L0}, f, BaseOrder::AGCU);
    const AmbigBaseProb ambig = GetAmbigBaseProb(f);

    const NucDiffDist dist = data.dist;
    std::string table, details;
    PairCounts pooledM{}, pooledS{};
    std::vector<double> means(n1, 0.0);
    std::vector<std::string> unshared;
    for (std::size_t i = 0; i < n1; ++i) {
        const std::int32_t a = in.set1[i];
        double sumD = 0, sumThird = 0;
        std::size_t compared = 0;
        for (std::size_t j = 0; j < n2; ++j) {
            ThrowIfCancelled("CompareTwoSets");
            progress.setValue(static_cast<double>(i * n2 + j));
            const std::int32_t b = in.set2[j];
            const std::string pairName = data.names[a] + " vs. " + data.names[b];
            PairCounts S{}, M{};
            std::int32_t L = L0;
            GetPairFreq(seqs[a], seqs[b], S, M, L, ambig);
            if (L == 0) {
                // Without a compared site the pair has no distance; it is
                // listed and left out of the means instead of ending the run.
                table += PadFixed(pairName, 49, true) + FormatNumFixed(0, 8, 0) + "  (no shared sites)" + kCrLf;
                unshared.push_back(pairName);
                continue;
            }
            const PairDistance r = DistanceOfPair(dist, M, S, L, seqs[a], seqs[b]);
            sumD += r.d;
            sumThird += r.third;
            ++compared;
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 4; ++y) {
                    pooledM[x][y] += M[x][y];
                    if (x > y) pooledS[x][y] += S[x][y];
                }
            table += PadFixed(pairName, 49, true) + FormatNumApart(L, 8, 0) + FormatNumApart(r.d, 8, 5) +
                     Third(dist, r.third) + kCrLf;
            details += pairName + kCrLf + FormatObsExpLines(M, S);
        }
        const double divisor = compared > 0 ? static_cast<double>(compared) : 1.0;
        means[i] = sumD / divisor;
        table += std::string(73, '-') + kCrLf + PadFixed("Mean", 57, true) + FormatNumApart(means[i], 8, 5) +
                 Third(dist, sumThird / divisor) + kCrLf + kCrLf;
    }
    progress.setValue(0);

    std::string tree, treeSection;
    if (n1 >= 3) {
        std::vector<std::string> set1Seqs, treeNames;
        for (std::int32_t a : in.set1) {
            set1Seqs.push_back(seqs[a]);
            treeNames.push_back(data.names[a]);
        }
        treeNames.push_back("ComboSp");
        const numeric::Matrix matrix = BuildComboSpMatrix(set1Seqs, L0, dist, means);
        double length = 0;
        const int outgroup = in.outgroup >= 0 && static_cast<std::size_t>(in.outgroup) < n1 ? in.outgroup : 0;
        tree::BuildNJTree(numeric::DistMatrix::FromSquare(treeNames, matrix), outgroup, false, tree, length);
        TreeShowRequest show;
        show.newick = tree;
        show.title = "Neighbor-joining tree";
        host().showTree(show);
        treeSection = std::string("Phylogenetic reconstruction with the neighbor-joining method and the ") +
                      kNucDiffDistNames[static_cast<int>(dist)] + " distance." + kCrLf +
                      "The OTU 'ComboSp' represents all OTUs in Set 2." + kCrLf + kCrLf + "Genetic distance matrix:" +
                      kCrLf + FormatDistMatrix(matrix, static_cast<long>(n1 + 1), treeNames, 4) + kCrLf + kCrLf +
                      "Reconstructed tree:" + kCrLf + kCrLf + tree + kCrLf;
    }

    std::string report = "Output from pairwise comparisons for sequences in file:" + data.sSeqFile + kCrLf +
                         kCrLf + "Genetic Distance: " + ModelLine(dist) + kCrLf +
                         (data.bSiteWise ? "Site-wise deletion of gaps." : "pair-wise deletion of gaps.") + kCrLf +
                         kCrLf + "Sequence comparison between two sets of sequences:" + kCrLf + kCrLf + "First set:" +
                         kCrLf;
    for (std::int32_t a : in.set1) report += data.names[a] + kCrLf;
    report += std::string(kCrLf) + "Second set:" + kCrLf;
    for (std::int32_t b : in.set2) report += data.names[b] + kCrLf;
    const char* thirdTitle = dist <= NucDiffDist::TN84 ? "StdDev" : dist == NucDiffDist::Lake94 ? "" : " Kappa";
    report += std::string(kCrLf) + std::string(73, '=') + kCrLf +
              "Sequence Pair                             Sequence Length       D  " + thirdTitle + kCrLf +
              std::string(73, '-') + kCrLf + table;
    if (!unshared.empty())
        report += "Pairs without a compared site are left out of the means: " + std::to_string(unshared.size()) +
                  kCrLf + kCrLf;
    report += std::string("Detailed substitution data.") + kCrLf + std::string(74, '=') + kCrLf +
              "         -------Identical-------    Transition     -----Transversion------" + kCrLf +
              LabelLine(data.bIsDNA) + kCrLf + std::string(72, '-') + kCrLf + details;
    report += std::string(79, '=') + kCrLf + kCrLf + "Pooled over all comparisons:" + kCrLf + kCrLf +
              "         ------Identical--------    Transition     -----Transversion------" + kCrLf +
              LabelLine(data.bIsDNA) + kCrLf + std::string(79, '=') + kCrLf + FormatObsExpLines(pooledM, pooledS) +
              std::string(79, '=') + kCrLf;
    return report + treeSection;
}

}  // namespace korvi::sequence
