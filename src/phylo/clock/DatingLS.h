#pragma once
// Least-squares dating of the inner nodes of a rooted tree from genetic
// distances and calibration points (inner nodes of known age, in million
// years): the rate, the node ages and the residual sum of squares of one
// matrix (the engine), and the runs on one matrix, several matrices and
// resampled sequences with their reports. Every pair of tips whose last
// common ancestor is v is expected at distance 2 r t(v).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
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

// The rooted tree of a dating run: tips captioned with the OTU names, each
// calibration node holding its time in Dist2Tip (0 at every other node).
struct CalibratedTree {
    std::unique_ptr<tree::MyNode> MyRoot;
    std::vector<tree::MyNode*> NodeCP;
};

// A tree whose inner-node labels are calibration times ("((a,b)10,c)25;"):
// the form tree files and tests give. Labels that are no positive number
// leave their node uncalibrated. A text that does not read raises error 5.
CalibratedTree CalibratedTreeFromLabels(const std::string& text);

// Refuses (error 5) a tree that cannot be dated: tips that are not the n
// names once each, a root with more than two descendants, an inner node with
// one descendant.
void CheckRootedTree(const tree::MyNode& root, const std::vector<std::string>& names, std::int32_t n);
// CheckRootedTree, and refuses (naming the node by its tips) no calibration
// point, a calibration time of 0 or below, a calibrated node at least as old
// as a calibrated ancestor.
void CheckCalibratedTree(const CalibratedTree& t, const std::vector<std::string>& names, std::int32_t n);

// The engine on one tree: built once, then fed one matrix after another
// (packed lower triangle in the order of the names). The tip lists of the
// clades are built once, at construction.
class DatingEngine {
public:
    DatingEngine(CalibratedTree& t, const std::vector<std::string>& names, std::int32_t n);

    void SetMatrix(const std::vector<double>& packed);
    // The rate from the calibration points taken as exact; a rate that is
    // not above 0 raises error 5.
    double GetHardR() const;
    // Ages of the uncalibrated nodes (Dist2Tip) and every BranchLen under
    // the current matrix at rate dblHardR; adds to dblRSS and dblSumTH.
    void EstimateNodeAges(tree::MyNode& node);
    // As EstimateNodeAges for one matrix of several: appends each
    // uncalibrated node's age to its T and adds the branch lengths to
    // BranchLen; no RSS. Call ResetNodeT first.
    void EstimateNodeAgesMult(tree::MyNode& node);
    // The soft rate: the slope through the origin of the calibration nodes'
    // heights on their times.
    double SoftRate() const;

    double dblHardR = 0.0, dblRSS = 0.0, dblSumTH = 0.0;

private:
    struct Cross {
        double S = 0.0;
        double P = 0.0;
    };
    Cross CrossPairs(const tree::MyNode& node) const;
    double CrossRSS(const tree::MyNode& node, double expected) const;

    CalibratedTree& tree_;
    std::int32_t n_;
    std::map<std::string, std::int32_t> colOTUIndex_;
    std::set<const tree::MyNode*> calibrated_;
    // Per node: the OTU indices of each child clade.
    std::map<const tree::MyNode*, std::vector<std::vector<std::int32_t>>> vTipIndex_;
    std::vector<std::vector<double>> dblDistMat_;
};

void DivideBranchLen(tree::MyNode& node, std::int32_t lCount);
void ResetNodeT(tree::MyNode& node);

// The tree's topology with the placeholder of each tip's OTU ("xzxz" and
// its 0-based index), as the library fits read it.
std::string PlaceholderTopology(const tree::MyNode& root, const std::vector<std::string>& names);

// A fresh tree of shape's topology and tip names, every branch length 0;
// its nodes lie in shape's pre-order.
std::unique_ptr<tree::MyNode> ShapeCopy(const tree::MyNode& shape, const std::vector<std::string>& names);

// The least-squares clock tree of the topology fitted to the distances (no
// negative branch), its heights divided by the rate: a fresh tree whose
// Dist2Tip are ages and whose nodes lie in the same pre-order as `shape`.
// rss receives the fit's residual sum of squares.
std::unique_ptr<tree::MyNode> ScaledClockTree(const tree::MyNode& shape, const std::vector<std::string>& names,
                                              std::int32_t n, const std::vector<double>& packed, double power,
                                              double rate, double& rss);

// ---- shared by the dating runs ----

// Matrix m (a column of packed distances) of the n OTUs; error 5 when short.
std::vector<double> PackedColumn(const numeric::Matrix& MatArray, std::size_t m, std::int32_t n);
// The tree with each inner node's Dist2Tip as its label, ending in ";".
std::string DatedTreeText(const tree::MyNode& root);
// The tree window on a dated tree (returns when it is closed).
void ShowDatedTree(const std::string& text);
// Mean and sample standard deviation; no deviation of a single value.
struct Spread {
    double mean = 0.0;
    std::optional<double> sd;
};
Spread MeanAndSd(const std::vector<double>& v);
std::vector<tree::MyNode*> PreOrderNodes(tree::MyNode& root);

// The runs. Each shows the dated tree through the Host and, after its window
// closes, writes the report into sOut and returns true. Bad trees, rates and
// data raise error 5 with a message before anything is shown.
bool DatingDistMat(CalibratedTree& t, const numeric::Matrix& MatArray, const ClockSeqData& data, double dblPower,
                   bool bSoftbound, std::string& sOut);
bool DatingLS(const DistChoice& choice, CalibratedTree& t, const ClockSeqData& data, ClockDataKind kind,
              double dblPower, bool bSoftbound, std::string& sOut);
bool DatingMultDistMat(CalibratedTree& t, const numeric::Matrix& MatArray, const ClockSeqData& data,
                       double dblPower, bool bSoftbound, std::string& sOut, ProgressSink* progress);
bool DatingLSMult(const ResampleChoice& resample, CalibratedTree& t, const DistChoice& choice,
                  const ClockSeqData& data, ClockDataKind kind, double dblPower, bool bSoftbound, std::string& sOut,
                  ProgressSink* progress, Random& random);

}  // namespace korvi::phylo::clock
