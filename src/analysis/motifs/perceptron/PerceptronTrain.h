#pragma once
// Training the perceptron: one weight per feature and site, learned online
// from sign-initialised weights with step sizes balanced by the sizes of the
// two groups, so that positive windows score 0 or more and negative ones
// below 0; and the training report.
//
// A score is the running sum of the weights of a window's features in site
// order, rounded to a whole number (halves to even) after every addition:
// weights can be fractional, and this rounding is part of the result.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/motifs/perceptron/PerceptronData.h"
#include "foundation/RaiseError.h"

namespace korvi::motifs {

// The score of one coded window: the features at sites 0..numSite-1 looked
// up in the (feature, site) weights.
template <class FeatureAt>
std::int32_t PerceptronScore(const numeric::Matrix& dWeight, std::int32_t numSite, FeatureAt featureAt);

// Learns dWeight (zeros of lNumFeature x lNumSite on entry) from the site
// features of both groups. Stops after a pass without any update, or after
// the pass that brings lNumIter to lMaxIteration + 1. Polls the progress's
// Stop before every pass (the cancel error leaves the outputs half made).
bool TrainPerceptron(const FeatureMatrix& PosSiteFeature, const FeatureMatrix& NegSiteFeature,
                     std::int32_t lMaxIteration, std::vector<std::int32_t>& lPosScore,
                     std::vector<std::int32_t>& lNegScore, numeric::Matrix& dWeight, std::int32_t& lNumIter,
                     ProgressSink& progress);

// The report of a training: convergence, the scores of both groups and the
// weights.
std::string PerceptronTrainReport(const PerceptronTrainSet& set, const PerceptronModel& model,
                                  std::int32_t lMaxIteration, std::int32_t lSiteDependOrder);

// The training command on the workspace: codes the sites with the step,
// trains and replaces the model, the site coding and sTrainReport. False
// (the user told why, the workspace as it was) without training data, with
// an empty group, or with a step that leaves no site; a Stop leaves the
// workspace as it was too.
bool TrainWorkspace(PerceptronWorkspace& ws, std::int32_t lSiteDependOrder, std::int32_t lMaxIteration,
                    ProgressSink& progress);

template <class FeatureAt>
std::int32_t PerceptronScore(const numeric::Matrix& dWeight, std::int32_t numSite, FeatureAt featureAt) {
    const double* w = dWeight.data();
    const std::size_t stride = dWeight.cols();
    double score = 0;
    for (std::int32_t j = 0; j < numSite; ++j) score = __builtin_nearbyint(score + w[featureAt(j) * stride + j]);
    // Scores are 32-bit; training keeps them there, but the weights of a
    // workspace file the user opens may not.
    if (!(score >= -2147483648.0 && score <= 2147483647.0))
        Refuse(errnum::Overflow, "PerceptronScore",
               "The perceptron's weights give a score beyond the whole numbers from -2147483648 to 2147483647 that "
               "scores are kept in: is the workspace file damaged? Please train the perceptron again.");
    return static_cast<std::int32_t>(score);
}

}  // namespace korvi::motifs
