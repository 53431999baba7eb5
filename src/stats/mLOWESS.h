#pragma once
// Smoothing of a scatter (x, y) by local regression: Cleveland's robust
// LOWESS (locally weighted lines, tricube neighbourhood weights, bisquare
// robustness iterations, points within delta of the last fit interpolated)
// and a plain local linear or quadratic fit on the k nearest points. Both can
// sort by x first and give their results in the caller's order, and can
// write a fixed-width table.

#include <optional>
#include <string>
#include <vector>

namespace korvi::stats {

// Robust LOWESS of the n points with smoothing fraction F (each local fit
// uses max(2, min(n, floor(n F))) points) and NumStep robustness iterations
// (0: the plain fit). fitted, robustnessWeights and residuals must hold n
// values; the weights are written only when NumStep >= 1 and are those of
// the last pass. Without `sort` x must ascend. delta defaults to
// (max x - min x) / 50. With `report` the report text is replaced by the
// table. When the residuals' median is negligible beside their mean the
// robustness steps stop early with every weight 1 (the fit is exact but for
// rounding). n < 2 gives false (one point: its fit is its y; no table). A
// negative NumStep raises error 5 and changes nothing.
bool LowessRobust(const std::vector<double>& x, const std::vector<double>& y, int n, std::vector<double>& fitted,
                  std::vector<double>& robustnessWeights, std::vector<double>& residuals, bool sort, bool report,
                  double F, int NumStep, int decimals, std::string& reportText,
                  std::optional<double> delta = std::nullopt);

// The weighted local line at xs over the neighbourhood left..right (and
// points beyond it within 0.999 h of xs), with the robustness weights when
// useRobustness. ok is false when no point carries weight (fittedValue is
// then not written). scratch receives the neighbourhood weights (before
// they are scaled to sum 1).
void LowessFitPoint(const std::vector<double>& x, const std::vector<double>& y, int n, double xs,
                    double& fittedValue, int left, int right, std::vector<double>& scratch, bool useRobustness,
                    const std::vector<double>& robustnessWeights, bool& ok, double range);

// Non-robust local regression on the k = floor(n F) nearest points (at
// least 3 for quadratic, 2 for linear) with tricube weights. fitted and
// residuals are re-created with n values. A window whose weighted points
// cannot fix a quadratic (fewer than three distinct x with weight) is fitted
// by a line, one that cannot fix a line by the weighted mean; a window whose
// points all lie at the target x takes their mean. Returns true.
bool LowessLocalPoly(const std::vector<double>& x, const std::vector<double>& y, int n, std::vector<double>& fitted,
                     std::vector<double>& residuals, bool sort, bool report, double F, bool quadratic, int decimals,
                     std::string& reportText);

}  // namespace korvi::stats
