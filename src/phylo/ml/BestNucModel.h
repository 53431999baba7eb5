#pragma once
// The best of eight nucleotide substitution models on one unrooted tree:
// the information criteria (AIC, AICc, BIC) of each fit, the flags of fits
// that fell below a model nested in them, the 25 likelihood-ratio tests
// between nested models, and the report; the fits come from baseml's
// eight-model run (BasemlRuns.h).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "phylo/ml/BasemlRuns.h"

namespace korvi::phylo {

// Free substitution-rate and base-frequency parameters of GTR, TN93, T92,
// HKY85, F84, F81, K80 and JC69 (branch lengths and the gamma shape not
// counted).
inline constexpr std::array<std::int32_t, 8> kNucModelParams{8, 5, 2, 4, 4, 3, 1, 0};

struct ModelCriteria {
    double AIC = 0.0;
    std::optional<double> AICc;  // none when n <= k + 1 (no small-sample correction exists)
    double BIC = 0.0;
};
ModelCriteria NucModelCriteria(double lnL, std::int32_t k, std::int32_t n);

// Which fits a nested model beats: they did not converge.
std::array<bool, 8> NucModelConvergenceFlags(const std::array<double, 8>& lnL);

// One likelihood-ratio test of a general model g against a special model s.
struct NucModelTest {
    std::int32_t g = 0, s = 0;
    double X2 = 0.0;
    std::int32_t DF = 0;
    double p = 0.0;
};
// The tests with X2 > 0, in the report's order.
std::vector<NucModelTest> NucModelTests(const std::array<double, 8>& lnL);

// The report of the fits on the tree (with the sequence names), over n sites,
// with the gamma shape alpha (0: one rate for all sites).
std::string BestNucModelReport(const ml::EightModelFits& fits, const std::string& treeWithNames, double alpha,
                               std::int32_t n);

// The options of one fit of the eight models.
struct BestNucModelRun {
    bool bTreeLengths = false;  // the tree's lengths as initial values
    bool bFixAlpha = true;
    double dAlpha = 0.0;
    double dKappa = 2.0;
};

// Fits the eight models to the tree sTree (placeholder form) of the sequences
// (placeholders in tmpNames, names in sSeqName) and writes the report. False,
// with no report, when baseml failed (the user has been told why).
bool FitNucModels(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                  const std::vector<std::string>& tmpNames, std::int32_t lNumSeq, std::int32_t lSeqLen,
                  const std::string& sTree, const BestNucModelRun& run, std::string& sReport);

// The credit line the command puts after the report.
extern const char kPamlCredit[];

}  // namespace korvi::phylo
