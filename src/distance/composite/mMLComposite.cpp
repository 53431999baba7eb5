#include "distance/composite/mMLComposite.h"

#include "foundation/LineBreak.h"

namespace korvi::distance::composite {

namespace {

const char* const kMLNoGTR = "The composite likelihood estimate offers the F84 and TN93 models only.";

FitSettings MLSettings(CompositeModel model, int lMaxIterPair, int lMaxIter, bool allPairs) {
    FitSettings s;
    s.model = model;
    s.criterion = Criterion::Likelihood;
    s.pairEndAtTwo = true;
    s.emptyRatioSumIsOne = allPairs;
    s.lMaxIterPair = lMaxIterPair;
    s.lMaxIter = lMaxIter;
    return s;
}

std::string MLReport(const FitResult& r, CompositeModel model, int lMaxIter) {
    std::string out = r.capReached && !r.converged
                          ? "Maximum iteration reached: " + std::to_string(lMaxIter)
                          : "Composite lnL maximized after " + std::to_string(r.iterations) + " iterations";
    out += kCrLf;
    if (!r.converged) out += "The fit did not converge: the estimates are the best point reached." + kCrLf;
    if (model == CompositeModel::F84)
        out += "k_F84 = " + NumberText(r.params[0], 4) + kCrLf + "TTR_F84 = " + NumberText(r.ttr, 4) + kCrLf;
    else
        out += "k1 = " + NumberText(r.params[0], 4) + kCrLf + "k2 = " + NumberText(r.params[1], 4) + kCrLf;
    return out + "lnL = " + NumberText(-r.criterion, 5) + kCrLf;
}

}  // namespace

bool MLCompositeFromCounts(const std::vector<PairCount>& counts, CompositeModel ModelCode,
                           const std::function<std::string(std::size_t)>& pairName, std::vector<double>& dblDist,
                           std::string& sOut, int lMaxIterPair, int lMaxIter, std::vector<double>* vParam) {
    if (ModelCode == CompositeModel::GTR) {
        sOut = kMLNoGTR;
        return false;
    }
    FitResult r;
    std::string why;
    if (!FitCountedPairs(counts, MLSettings(ModelCode, lMaxIterPair, lMaxIter, true), pairName, r, why)) {
        sOut = why;
        return false;
    }
    dblDist = std::move(r.dist);
    if (!vParam)
        sOut = MLReport(r, ModelCode, lMaxIter);
    else if (ModelCode == CompositeModel::F84)
        *vParam = {r.ttr};
    else
        *vParam = {r.params[0], r.params[1], r.criterion};
    return true;
}

bool MLCompositeDist(const std::vector<std::string>& vSeqByte, std::int32_t lNumSeq, std::int32_t lSeqLen,
                     CompositeModel ModelCode, std::vector<double>& dblDist, std::string& sOut, bool showProgress,
                     int lMaxIterPair, int lMaxIter, std::vector<double>* vParam,
                     const std::vector<std::string>* names) {
    if (ModelCode == CompositeModel::GTR) {
        sOut = kMLNoGTR;
        return false;
    }
    const auto counts = CountAllPairs(vSeqByte, lNumSeq, lSeqLen, showProgress);
    return MLCompositeFromCounts(
        counts, ModelCode, [&](std::size_t p) { return PackedPairName(names, p); }, dblDist, sOut, lMaxIterPair,
        lMaxIter, vParam);
}

bool MLCompositeDistToLast(const std::vector<std::string>& vSeqByte, std::int32_t lNumSeq, std::int32_t lSeqLen,
                           CompositeModel ModelCode, std::vector<double>& dblDist, int lMaxIterPair, int lMaxIter,
                           std::string& sError, const std::vector<std::string>* names) {
    if (ModelCode == CompositeModel::GTR) {
        sError = kMLNoGTR;
        return false;
    }
    const auto counts = CountPairsToLast(vSeqByte, lNumSeq, lSeqLen);
    FitResult r;
    const auto pairName = [&](std::size_t p) { return PairToLastName(names, p, static_cast<std::size_t>(lNumSeq)); };
    if (!FitCountedPairs(counts, MLSettings(ModelCode, lMaxIterPair, lMaxIter, false), pairName, r, sError))
        return false;
    if (dblDist.size() < r.dist.size()) dblDist.resize(r.dist.size());
    std::copy(r.dist.begin(), r.dist.end(), dblDist.begin());
    return true;
}

}  // namespace korvi::distance::composite
