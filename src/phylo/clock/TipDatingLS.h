#pragma once
// Least-squares tip dating: the rate r and the dates of the inner nodes of a
// rooted tree whose OTUs were sampled at different times (decimal years).
// For a trial rate the distances are corrected for the time between each
// sampling and the latest one (d + r (age i + age j)) and fitted by a
// least-squares clock tree; the rate minimises that fit's sum of squares
// divided by r^2.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "phylo/clock/ClockLS.h"
#include "tree/model/MyNode.h"

namespace korvi {
class ProgressSink;
class Random;
}

namespace korvi::phylo::clock {

// What the tip-dating runs share: the tree (placeholder names, as the tree
// choice hands it over, read and checked once), the names and the ages.
class TipDating {
public:
    // Raises error 5 when the tree is not a rooted tree of the n names, the
    // times are not numbers, or every OTU was sampled at one time.
    TipDating(const std::string& sUserTree, const std::vector<std::string>& names, std::int32_t n,
              const std::vector<double>& TipDate);

    // The criterion of a trial rate; ss receives the fit's sum of squares.
    double GetTipDateRSS(double r, const std::vector<double>& dist, double& ss) const;
    // The rate minimising the criterion, searched on log r from the two
    // starting rates; a search that finds no minimum raises error 5.
    double SearchRate(double ax, double bx, const std::vector<double>& dist) const;
    // The tree fitted at rate r and dated: inner nodes' Dist2Tip hold their
    // dates; ss the fit's sum of squares.
    std::unique_ptr<tree::MyNode> DatedTree(double r, const std::vector<double>& dist, double& ss) const;

    double dblLatestDate = 0.0;
    std::vector<double> dblTipAge;

private:
    std::vector<double> Corrected(double r, const std::vector<double>& dist) const;

    std::vector<std::string> names_, placeholders_;
    std::int32_t n_;
    std::unique_ptr<tree::MyNode> shape_;
    std::string topology_;
};

// The dates of every inner node (pre-order) of several dated trees of one
// topology, and the captions "date±sd" they give the final tree.
class NodeDateStats {
public:
    void Add(tree::MyNode& root);
    // Sets the captions of the inner nodes of `root` (its own dates with 2
    // decimals and the deviation over the trees added, "n/a" below two).
    void SetNodeDateCaptions(tree::MyNode& root) const;

private:
    std::vector<double> dblNodeDateSum, dblNodeDateSumSq;
    std::int32_t count_ = 0;
};

// The four runs: each shows the dated tree through the Host and, after its
// window closes, writes the report into sOut and returns true.
bool TipDatingDistMat(TipDating& t, const numeric::Matrix& MatArray, std::string& sOut);
bool TipDatingMultDistMat(TipDating& t, const numeric::Matrix& MatArray, std::string& sOut, ProgressSink* progress);
bool TipDatingLS(const DistChoice& choice, TipDating& t, const ClockSeqData& data, ClockDataKind kind,
                 std::string& sOut);
bool TipDatingLSMult(const ResampleChoice& resample, TipDating& t, const DistChoice& choice,
                     const ClockSeqData& data, ClockDataKind kind, std::string& sOut, ProgressSink* progress,
                     Random& random);

}  // namespace korvi::phylo::clock
