#include "distance/composite/mLSComposite3.h"

#include "distance/composite/GTRRateMatrix.h"
#include "foundation/LineBreak.h"

namespace korvi::distance::composite {

namespace {

FitSettings LSSettings(CompositeModel model, int lMaxIterPair, int lMaxIter, bool allPairs) {
    FitSettings s;
    s.model = model;
    s.criterion = Criterion::LeastSquares;
    // All pairs: TN93 pair searches reach out to 5 times the pair's value.
    s.pairEndAtTwo = model == CompositeModel::F84 || !allPairs;
    s.lMaxIterPair = lMaxIterPair;
    s.lMaxIter = lMaxIter;
    return s;
}

std::string FirstLines(bool capReached, bool converged, int iterations, int lMaxIter) {
    std::string out = capReached && !converged
                          ? "Maximum iteration reached: " + std::to_string(lMaxIter)
                          : "Composite RSS minimized after " + std::to_string(iterations) + " iterations";
    out += kCrLf;
    if (!converged) out += "The fit did not converge: the estimates are the best point reached." + kCrLf;
    return out;
}

std::string LSReport(const FitResult& r, CompositeModel model, int lMaxIter) {
    std::string out = FirstLines(r.capReached, r.converged, r.iterations, lMaxIter);
    if (model == CompositeModel::F84)
        out += "k = " + NumberText(r.params[0], 4) + kCrLf;
    else
        out += "k1 = " + NumberText(r.params[0], 4) + kCrLf + "k2 = " + NumberText(r.params[1], 4) + kCrLf;
    return out + "SS = " + NumberText(r.criterion, 5) + kCrLf;
}

std::string GTRReport(const GTRFitResult& r, int lMaxIter) {
    static const char* const kLabels[5] = {" (A<->G)", " (A<->C)", " (A<->T)", " (G<->C)", " (G<->T)"};
    std::string out = FirstLines(r.capReached, r.converged, r.iterations, lMaxIter);
    if (!r.anyDifference) out += "No pair of sequences differs: every distance is 0." + kCrLf;
    for (int i = 0; i < 5; ++i)
        out += "k" + std::to_string(i) + kLabels[i] + " = " + NumberText(r.rates[i], 5) + kCrLf;
    return out + "SS = " + NumberText(r.ss, 5) + kCrLf;
}

}  // namespace

bool LSCompositeDist(const std::vector<std::string>& vSeqByte, std::int32_t lNumSeq, std::int32_t lSeqLen,
                     CompositeModel ModelCode, std::vector<double>& dblDist, std::string& sOut, bool showProgress,
                     int lMaxIterPair, int lMaxIter, std::vector<double>* vParam,
                     const std::vector<std::string>* names) {
    const auto counts = CountAllPairs(vSeqByte, lNumSeq, lSeqLen, showProgress);
    const auto pairName = [&](std::size_t p) { return PackedPairName(names, p); };
    if (ModelCode == CompositeModel::GTR) {
        GTRFitResult r;
        if (!FitGTRComposite(counts, pairName, lMaxIter, showProgress, r, sOut)) return false;
        dblDist = std::move(r.dist);
        if (!vParam)
            sOut = GTRReport(r, lMaxIter);
        else
            *vParam = {r.rates[0], r.rates[1], r.rates[2], r.rates[3], r.rates[4], 0.0};
        return true;
    }
    FitResult r;
    std::string why;
    if (!FitCountedPairs(counts, LSSettings(ModelCode, lMaxIterPair, lMaxIter, true), pairName, r, why)) {
        sOut = why;
        return false;
    }
    dblDist = std::move(r.dist);
    if (!vParam)
        sOut = LSReport(r, ModelCode, lMaxIter);
    else if (ModelCode == CompositeModel::F84)
        *vParam = {r.params[0]};
    else
        *vParam = {r.params[0], r.params[1], r.criterion};
    return true;
}

bool LSCompositeDistToLast(const std::vector<std::string>& vSeqByte, std::int32_t lNumSeq, std::int32_t lSeqLen,
                           CompositeModel ModelCode, std::vector<double>& dblDist, int lMaxIterPair, int lMaxIter,
                           std::string& sError, const std::vector<std::string>* names) {
    if (ModelCode == CompositeModel::GTR) {
        sError = "The least-squares distances to the last sequence offer the F84 and TN93 models only.";
        return false;
    }
    const auto counts = CountPairsToLast(vSeqByte, lNumSeq, lSeqLen);
    FitResult r;
    const auto pairName = [&](std::size_t p) { return PairToLastName(names, p, static_cast<std::size_t>(lNumSeq)); };
    if (!FitCountedPairs(counts, LSSettings(ModelCode, lMaxIterPair, lMaxIter, false), pairName, r, sError))
        return false;
    if (dblDist.size() < r.dist.size()) dblDist.resize(r.dist.size());
    std::copy(r.dist.begin(), r.dist.end(), dblDist.begin());
    return true;
}

}  // namespace korvi::distance::composite
