#pragma once
// The fixed-width reports of the least-squares dating runs (calibration
// points) and tip-dating runs; every line ends in CR LF.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "phylo/clock/ClockLS.h"
#include "tree/model/MyNode.h"

namespace korvi::phylo::clock {

// The calibration nodes of the tree, each with its time in Dist2Tip.
using CalibratedPoints = std::vector<tree::MyNode*>;

// "Genetic distance: " with the distance's method sentence and what that
// distance adds (the Ka/Ks weight, the LogDet/Lake94 note), then an empty line.
std::string DistanceBlock(const DistChoice& choice, ClockDataKind kind);
// The reference text of the chosen distance.
std::string DistanceReferences(const DistChoice& choice, ClockDataKind kind);

std::string DatingDistMatReport(const CalibratedPoints& t, bool soft, const std::string& tree, double r, double rss);
std::string DatingLSReport(const DistChoice& choice, ClockDataKind kind, const std::string& matrixText,
                           const std::string& composite, const CalibratedPoints& t, bool soft, const std::string& tree,
                           double r, double rss);
// sdR: nothing when one matrix or data set was dated.
std::string DatingMultReport(std::int32_t m, const CalibratedPoints& t, bool soft, const std::string& tree,
                             double meanR, std::optional<double> sdR);
std::string DatingResampleReport(const DistChoice& choice, ClockDataKind kind, const ResampleChoice& resample,
                                 const CalibratedPoints& t, bool soft, const std::string& tree, double meanR,
                                 std::optional<double> sdR);

std::string TipDatingDistMatReport(const std::string& tree, double r, double rss);
std::string TipDatingMultReport(std::int32_t m, const std::string& tree, double r, std::optional<double> sdR);
std::string TipDatingLSReport(const DistChoice& choice, ClockDataKind kind, const std::string& matrixText,
                              const std::string& composite, const std::string& tree, double r, double rss);
std::string TipDatingResampleReport(const DistChoice& choice, ClockDataKind kind, const ResampleChoice& resample,
                                    const std::string& tree, double r, std::optional<double> sdR);

// A number with `decimals` decimals, or "n/a".
std::string FixedOrNA(std::optional<double> value, int decimals);

}  // namespace korvi::phylo::clock
