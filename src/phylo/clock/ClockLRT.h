#pragma once
// The likelihood-ratio test of the molecular clock: baseml fits the tree
// without a clock (unrooted) and with one (rooted) in a private folder, and
// the report compares the two log-likelihoods.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"

namespace korvi::phylo::clock {

// The data of the likelihood-ratio window: the sequences without the
// columns that hold anything but A, C, G, U, their placeholder names, and
// the F84 ratio and distances of the composite estimate (ratio 2 when it
// fails), the starting kappa of the fits.
struct ClockLRTData {
    std::vector<std::string> seqs, names, placeholders;
    std::int32_t n = 0, L = 0;
    double kappa = 2.0;
    numeric::DistMatrix distances;
};
ClockLRTData PrepareClockLRT(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                             std::int32_t lNumSeq, std::int32_t lSeqLen);

// The gamma shape estimated by baseml on the unrooted tree (placeholders);
// false when it could not be estimated (the reason in sError).
bool EstimateClockAlpha(const ClockLRTData& data, const std::string& unrootedTree, double& alpha, std::string& sError);

// The two log-likelihoods baseml wrote for the two trees, in that order; an
// output without them raises error 5.
void ReadClockLnL(const std::string& outText, double& L0, double& L1);

// The substitution models of the test, in the order of their numbers.
inline constexpr const char* kClockModels[] = {"JC69", "K80", "F81", "F84", "HKY85", "T92", "TN93", "GTR"};

// sSeq under the placeholder names sTmpName; iModel 0..7 (kClockModels; the
// report names the model of that number); iFixAlpha 1 with dblAlpha the shape (0: one
// rate), 0 to estimate it from dblAlpha; dblKappa the composite estimate
// (F84 takes it as it is, the other models 2 kappa + 1). sTree holds the two
// trees (unrooted, rooted) in placeholders and gets the names back.
// False when baseml failed (the user has been told why); true with the
// report in sOut, and the convergence note added to sErr when the tree
// without a clock fits no better than the clock tree. Fewer than three
// sequences raise error 5.
bool RunClockLRT(const std::vector<std::string>& sSeq, const std::vector<std::string>& sTmpName,
                 const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, std::int32_t lSeqLen,
                 std::int32_t iModel, std::int32_t iFixAlpha, double dblAlpha, double dblKappa, std::string& sTree, std::string& sOut, std::string& sErr);

}  // namespace korvi::phylo::clock
