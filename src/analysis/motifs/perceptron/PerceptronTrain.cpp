/*
 * Learns a weight for each pair of feature and site from a positive and a negative group and
 * describes the result as text. TrainWorkspace checks the settings, has the sequences coded into
 * feature rows, lets TrainPerceptron fill a new model and PerceptronTrainReport describe it, and
 * stores the results in the workspace at the end. Scores and corrections go through the same row
 * layout, so a correction changes just the weights that made up the score.
 */
#include "analysis/motifs/perceptron/PerceptronTrain.h"

#include <algorithm>
#include <cmath>

#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::motifs {

namespace {

// Cells lie row after row with cols entries each, so with 5 columns row 2 starts at cell 10. Each
// cell holds the feature number that picks the weight's row at its site.
std::int32_t RowScore(const numeric::Matrix& w, const FeatureMatrix& f, std::int32_t row) {
    const std::uint16_t* x = &f.cells[std::size_t(row) * f.cols];
    return PerceptronScore(w, f.cols, [x](std::int32_t j) { return std::size_t(x[j]); });
}

void AddToRow(numeric::Matrix& w, const FeatureMatrix& f, std::int32_t row, double step) {
    // One weight per site changes, so before rounding a step of 3 over 4 sites moves this row's
    // own score by 12.
    const std::uint16_t* x = &f.cells[std::size_t(row) * f.cols];
    for (std::int32_t j = 0; j < f.cols; ++j) w(x[j], j) += step;
}

// Sites where every sequence of both groups has the same feature.
std::vector<bool> InvariantSites(const FeatureMatrix& pos, const FeatureMatrix& neg) {
    std::vector<bool> invariant(std::size_t(pos.cols), true);
    // The first row of one group is the pattern for both, so at least one group must have a row. A
    // single differing sequence clears the site.
    const std::uint16_t* first = pos.rows > 0 ? &pos.cells[0] : &neg.cells[0];
    for (const FeatureMatrix* m : {&pos, &neg})
        for (std::int32_t s = 0; s < m->rows; ++s)
            for (std::int32_t j = 0; j < m->cols; ++j)
                if ((*m)(s, j) != first[j]) invariant[j] = false;
    return invariant;
}

// One pass over the negatives then the positives; true when any updated.
bool OnePass(const FeatureMatrix& pos, const FeatureMatrix& neg, double h, double g, numeric::Matrix& w,
             std::vector<std::int32_t>& posScore, std::vector<std::int32_t>& negScore) {
    bool updated = false;
    for (std::int32_t s = 0; s < neg.rows; ++s) {
        // Weights change at once, so later sequences of the same pass are scored with them, and
        // the score kept here is the one before this row's own update.
        negScore[s] = RowScore(w, neg, s);
        // A score of exactly 0 counts as positive: a negative sequence at 0 is corrected, a
        // positive one at 0 is not.
        if (negScore[s] >= 0) {
            AddToRow(w, neg, s, -g);
            updated = true;
        }
    }
    for (std::int32_t s = 0; s < pos.rows; ++s) {
        posScore[s] = RowScore(w, pos, s);
        if (posScore[s] < 0) {
            AddToRow(w, pos, s, h);
            updated = true;
        }
    }
    return updated;
}

void Tell(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information, "Perceptron"); }

std::string Rule(char c, long width) { return std::string(std::size_t(std::max(width, 0L)), c) + kCrLf; }

void AppendScores(std::string& out, const std::vector<std::string>& names, const std::vector<std::string>& seqs,
                  const std::vector<std::int32_t>& scores, int nameW) {
    for (std::size_t k = 0; k < seqs.size(); ++k)
        out += PadFixed(names[k], nameW, true) + seqs[k] +
               FormatNumFixed(k < scores.size() ? scores[k] : 0, 10, 0) + kCrLf;
}

}  // namespace

bool TrainPerceptron(const FeatureMatrix& PosSiteFeature, const FeatureMatrix& NegSiteFeature,
                     std::int32_t lMaxIteration, std::vector<std::int32_t>& lPosScore,
                     std::vector<std::int32_t>& lNegScore, numeric::Matrix& dWeight, std::int32_t& lNumIter,
                     ProgressSink& progress) {
    const double nP = PosSiteFeature.rows;
    const double nN = NegSiteFeature.rows;
    // The smaller group takes the larger step, so both pull equally in total: with 2 positives and
    // 6 negatives h is 3 and g is 1, which makes 6 on each side. Neither group may be empty;
    // TrainWorkspace checks that beforehand.
    const double h = nP < nN ? nN / nP : 1.0;
    const double g = nP > nN ? nP / nN : 1.0;
    const std::vector<bool> invariant = InvariantSites(PosSiteFeature, NegSiteFeature);
    lNumIter = 0;
    progress.setRange(0, lMaxIteration);
    for (std::int32_t s = 0; s < NegSiteFeature.rows; ++s) AddToRow(dWeight, NegSiteFeature, s, -g);
    for (std::int32_t s = 0; s < PosSiteFeature.rows; ++s) AddToRow(dWeight, PosSiteFeature, s, h);
    // Only the sign of the balanced count stays as the start weight. A feature found at a site in
    // 1 of those 2 positives and 2 of the 6 negatives sums to 3 - 2 = 1 and starts at 1; with 3
    // negatives it would start at 0.
    for (std::size_t k = 0; k < dWeight.rows() * dWeight.cols(); ++k) {
        double& v = dWeight.data()[k];
        v = v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
    }
    for (;;) {
        if (progress.cancelRequested()) RaiseError(errnum::DialogCancelled, "TrainPerceptron");
        const bool updated = OnePass(PosSiteFeature, NegSiteFeature, h, g, dWeight, lPosScore, lNegScore);
        // With a maximum of 0 one pass still runs. The test comes before setValue, so the bar is
        // never sent past its range.
        if (++lNumIter > lMaxIteration) break;
        progress.setValue(lNumIter);
        if (!updated) break;
    }
    progress.setValue(0);
    // A site that is alike in every sequence cannot tell the groups apart, so its weights are
    // cleared. The scores from the passes still include them, which is why both lists are computed
    // anew below.
    for (std::size_t j = 0; j < invariant.size(); ++j)
        if (invariant[j])
            for (std::size_t f = 0; f < dWeight.rows(); ++f) dWeight(f, j) = 0;
    for (std::int32_t s = 0; s < NegSiteFeature.rows; ++s) lNegScore[s] = RowScore(dWeight, NegSiteFeature, s);
    for (std::int32_t s = 0; s < PosSiteFeature.rows; ++s) lPosScore[s] = RowScore(dWeight, PosSiteFeature, s);
    return true;
}

std::string PerceptronTrainReport(const PerceptronTrainSet& set, const PerceptronModel& model,
                                  std::int32_t lMaxIteration, std::int32_t lSiteDependOrder) {
    const std::int32_t s = lSiteDependOrder;
    // A step uses up as many sites as its size, so adding it gives back the sequence length: 8
    // sites with step 2 stand for 10 residues.
    const long seqLen = model.lNumSite + s;
    const int nameW =
        int(std::max(MaxNameLen(set.sPosName, set.lNumPosSeq), MaxNameLen(set.sNegName, set.lNumNegSeq))) + 1;
    const long W = nameW + seqLen + 13;
    std::string out = "Perceptron output:" + kCrLf + kCrLf;
    if (model.lNumIter < lMaxIteration)
        out += "Convergence after " + std::to_string(model.lNumIter) + " iterations." + kCrLf;
    else
        out += "Maximum iteration reached. The perceptron failed to converge." + kCrLf;
    if (s > 0)
        out += "Each site is made of (X1,X" + std::to_string(s + 1) + "), ..., Xi,Xi+" + std::to_string(s) + ")" +
               kCrLf;
    out += "I. Sequence scores of the positive group:" + kCrLf + Rule('=', W);
    const std::string scoreHeader = PadFixed("Score", 10, false) + kCrLf + Rule('-', W);
    out += PadFixed("SeqName", nameW, true) + PadFixed("Sequence", int(seqLen + 1), true) + scoreHeader;
    AppendScores(out, set.sPosName, set.sPosSeq, model.lPosScore, nameW);
    out += Rule('=', W) + kCrLf + "II. Sequence scores of the negative group:" + kCrLf + Rule('=', W);
    // The negative group's header pads "Sequence" to the number of sites.
    out += PadFixed("SeqName", nameW, true) + PadFixed("Sequence", model.lNumSite, true) + scoreHeader;
    AppendScores(out, set.sNegName, set.sNegSeq, model.lNegScore, nameW);
    out += Rule('=', W) + kCrLf + "III. Final scoring matrix:" + kCrLf;
    if (s > 0) out += "(Number of dinucleotide sites is SeqLen - Step Length)" + kCrLf;
    out += FormatCountTable(model.sFeature, model.sSiteLabel, model.lNumFeature, model.lNumSite, model.dWeight, {}, 3);
    return out + kCrLf;
}

bool TrainWorkspace(PerceptronWorkspace& ws, std::int32_t lSiteDependOrder, std::int32_t lMaxIteration,
                    ProgressSink& progress) {
    const PerceptronTrainSet& set = ws.train;
    if (set.lNumPosSeq < 1 || set.lNumNegSeq < 1) {
        Tell(set.lNumPosSeq + set.lNumNegSeq < 1
                 ? "Please open the training data first."
                 : "The training data need at least one sequence in each group.");
        return false;
    }
    if (lSiteDependOrder < 0 || lSiteDependOrder >= set.lSeqLen) {
        Tell("The step size must be shorter than the training sequences (" + std::to_string(set.lSeqLen) +
             " residues).");
        return false;
    }
    if (lMaxIteration < 0) {
        Tell("The maximum number of iterations must be 0 or more.");
        return false;
    }
    // Coding and model are built apart from the workspace, since a Stop leaves TrainPerceptron by
    // an error and the former model must then still be there. The cutoff is carried over from that
    // model.
    PerceptronSiteCoding coding{lSiteDependOrder, lMaxIteration, {}, {}};
    PerceptronModel model;
    model.dCutoff = ws.model.dCutoff;
    EncodeSites(set, lSiteDependOrder, model.sFeature, model.lNumFeature, model.lNumSite, coding.PosSiteFeature,
                coding.NegSiteFeature);
    // TrainPerceptron writes the scores by index and adds onto the weights, so the lists need
    // their full size and the matrix must start at zero, with the counts EncodeSites has just set.
    model.lPosScore.assign(std::size_t(set.lNumPosSeq), 0);
    model.lNegScore.assign(std::size_t(set.lNumNegSeq), 0);
    model.dWeight.reset(std::size_t(model.lNumFeature), std::size_t(model.lNumSite));
    for (std::int32_t j = 0; j < model.lNumSite; ++j) model.sSiteLabel.push_back(std::to_string(j + 1));
    TrainPerceptron(coding.PosSiteFeature, coding.NegSiteFeature, lMaxIteration, model.lPosScore, model.lNegScore,
                    model.dWeight, model.lNumIter, progress);
    // The report reads the new model, so it has to be made before the model is moved away.
    ws.sTrainReport = PerceptronTrainReport(set, model, lMaxIteration, lSiteDependOrder);
    ws.coding = std::move(coding);
    ws.model = std::move(model);
    return true;
}

}  // namespace korvi::motifs
