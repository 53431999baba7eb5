/*
 * Dates the inner nodes of a rooted tree from pairwise distances and known times at some of those
 * nodes. A run checks the tree, loads a matrix into a DatingEngine, gets a rate from the
 * calibrated nodes and divides node heights (half the mean distance across a node) by it. Hard
 * calibration keeps the given times; soft calibration rescales a separately fitted clock tree, so
 * calibrated nodes can move too. For several matrices, MultiDating gathers ages and summed branch
 * lengths on one tree and averages at the end. The engine works on the caller's tree, where
 * Dist2Tip is an age and T a list of ages.
 */
#include "phylo/clock/DatingLS.h"

#include <cmath>
#include <functional>
#include <algorithm>
#include <set>

#include "foundation/CancelRequest.h"
#include "foundation/CatchError.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "phylo/clock/DistClock.h"
#include "phylo/clock/DatingReports.h"
#include "stats/StatDescriptive.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"

namespace korvi::phylo::clock {

namespace {

const char* const kDatingSource = "DatingLS";

// Marked noreturn because callers go on after a failed check as if the condition held, with no
// return of their own.
[[noreturn]] void RefuseDating(const std::string& text) { korvi::Refuse(errnum::InvalidCall, kDatingSource, text); }

// Parents come before their children, and children keep their stored order. AddAges and
// ScaledClockTree match nodes of two trees by position in this list, so the order must not change.
void CollectPreOrder(tree::MyNode& node, std::vector<tree::MyNode*>& out) {
    out.push_back(&node);
    for (auto& child : node.Children) CollectPreOrder(*child, out);
}

void TipNames(const tree::MyNode& node, std::vector<std::string>& out) {
    if (node.Children.empty()) out.push_back(node.Caption);
    for (const auto& child : node.Children) TipNames(*child, out);
}

// "the common ancestor of A, B and C": how messages name an inner node.
std::string NodeName(const tree::MyNode& node) {
    std::vector<std::string> tips;
    TipNames(node, tips);
    std::string text = "the common ancestor of ";
    for (std::size_t i = 0; i < tips.size(); ++i)
        text += (i == 0 ? "" : i + 1 == tips.size() ? " and " : ", ") + tips[i];
    return text;
}

// The ages and branch lengths of several matrices gathered on one tree:
// each node's ages in T, the branch lengths summed, by pre-order position.
void AddAges(const std::vector<tree::MyNode*>& into, tree::MyNode& from) {
    // Both trees must have the same shape, since position k has to mean the same node in each.
    const std::vector<tree::MyNode*> nodes = PreOrderNodes(from);
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (!nodes[k]->Children.empty()) into[k]->T.push_back(nodes[k]->Dist2Tip);
        // Position 0 is the root, which has no branch above it.
        if (k > 0) into[k]->BranchLen += nodes[k]->BranchLen;
    }
}

// What the runs on several matrices share: the engine on the user's tree,
// and for soft calibration the clock tree that gathers every matrix's ages.
class MultiDating {
public:
    // Building engine_ checks the tree before the body below touches it. The tree and the data are
    // held by reference and must outlive this object.
    MultiDating(CalibratedTree& t, const ClockSeqData& data, double power, bool soft)
        : t_(t), data_(data), power_(power), soft_(soft), engine_(t, data.sSeqName, data.lNumSeq) {
        ResetNodeT(*t_.MyRoot);
        // A calibrated node gets its fixed time as the single entry of T, because
        // EstimateNodeAgesMult reads a child's age from T.back() and pushes nothing for calibrated
        // nodes.
        for (tree::MyNode* c : t_.NodeCP) c->T.push_back(c->Dist2Tip);
        // Branch lengths are summed over the matrices from here on, so lengths left from reading
        // the tree or from an earlier run must go first.
        for (tree::MyNode* node : PreOrderNodes(*t_.MyRoot)) node->BranchLen = 0.0;
    }

    // Dates one more matrix. The order matters: the hard rate needs the matrix, the ages need the
    // hard rate, and SoftRate needs the sum that the age pass fills.
    void Add(const std::vector<double>& packed) {
        engine_.SetMatrix(packed);
        engine_.dblHardR = engine_.GetHardR();
        // The engine is reused for each matrix, so the sum behind SoftRate has to restart or it
        // would carry over the heights of earlier matrices.
        engine_.dblSumTH = 0.0;
        engine_.EstimateNodeAgesMult(*t_.MyRoot);
        hardRs_.push_back(engine_.dblHardR);
        if (!soft_) return;
        const double softR = engine_.SoftRate();
        double rss = 0.0;
        std::unique_ptr<tree::MyNode> clock =
            ScaledClockTree(*t_.MyRoot, data_.sSeqName, data_.lNumSeq, packed, power_, softR, rss);
        if (!clockRoot_) {
            // The gathering tree is made at the first soft dating, with zero branch lengths.
            // clockNodes_ points into it and stays valid as long as clockRoot_ owns it.
            clockRoot_ = ShapeCopy(*t_.MyRoot, data_.sSeqName);
            clockNodes_ = PreOrderNodes(*clockRoot_);
        }
        AddAges(clockNodes_, *clock);
        softRs_.push_back(softR);
    }

    std::size_t count() const { return hardRs_.size(); }

    // The dated tree text (shown and reported) and the spread of the rates.
    std::string Finish(Spread& rate) {
        // Divides by the number of matrices dated, not the number asked for, since resampling may
        // leave some out. Call this once, after the last Add: it turns the summed branch lengths
        // into means in place.
        const std::int32_t m = static_cast<std::int32_t>(count());
        tree::MyNode& shown = soft_ ? *clockRoot_ : *t_.MyRoot;
        DivideBranchLen(shown, m);
        std::string text;
        double length = 0.0;
        tree::TreeToNHWithAgeStats(shown, text, length);
        rate = MeanAndSd(soft_ ? softRs_ : hardRs_);
        return text;
    }

private:
    CalibratedTree& t_;
    const ClockSeqData& data_;
    double power_;
    bool soft_;
    DatingEngine engine_;
    std::vector<double> hardRs_, softRs_;
    std::unique_ptr<tree::MyNode> clockRoot_;
    std::vector<tree::MyNode*> clockNodes_;
};

// The dated tree of one matrix: the engine's tree (hard) or the clock tree
// scaled by the soft rate; what the report prints after "r = " and "RSS = ".
struct OneDating {
    std::string tree;
    double r = 0.0, rss = 0.0;
};

// The engine is new for each call, so its sums belong to this matrix alone. Ages of uncalibrated
// nodes are written into t even for soft calibration, where the result comes from the clock tree
// instead.
OneDating DateOneMatrix(CalibratedTree& t, const ClockSeqData& data, const std::vector<double>& packed,
                        double power, bool soft) {
    DatingEngine engine(t, data.sSeqName, data.lNumSeq);
    engine.SetMatrix(packed);
    engine.dblHardR = engine.GetHardR();
    engine.EstimateNodeAges(*t.MyRoot);
    if (!soft) return {DatedTreeText(*t.MyRoot), engine.dblHardR, engine.dblRSS};
    // Must follow EstimateNodeAges, which gathers the time-by-height sum this rate is made from.
    const double softR = engine.SoftRate();
    double rss = 0.0;
    const std::unique_ptr<tree::MyNode> clock =
        ScaledClockTree(*t.MyRoot, data.sSeqName, data.lNumSeq, packed, power, softR, rss);
    return {DatedTreeText(*clock), softR, rss};
}

}  // namespace

// ---- shared by the dating runs ------------------------------------------------------------

std::vector<double> PackedColumn(const numeric::Matrix& MatArray, std::size_t m, std::int32_t n) {
    // A packed lower triangle of n OTUs has n(n-1)/2 entries, for example 10 for 5 OTUs. Surplus
    // rows are ignored; too few rows or a missing column m is refused.
    const std::size_t D = static_cast<std::size_t>(n) * static_cast<std::size_t>(n - 1) / 2;
    if (MatArray.rows() < D || MatArray.cols() <= m)
        RefuseDating("The distance matrix does not hold the " + std::to_string(D) + " distances of " + std::to_string(n) +
               " OTUs.");
    std::vector<double> v(D);
    for (std::size_t k = 0; k < D; ++k) v[k] = MatArray(k, m);
    return v;
}

std::string DatedTreeText(const tree::MyNode& root) {
    std::string text;
    double length = 0.0;
    tree::TreeToNHWithNodeLabel(root, text, length, false);
    return text + ";";
}

void ShowDatedTree(const std::string& text) {
    TreeShowRequest show;
    show.newick = text;
    show.title = "Dated tree";
    show.treeType = 1;
    host().showTree(show);
}

// Mean and sample standard deviation; nothing for the deviation of one value.
Spread MeanAndSd(const std::vector<double>& v) {
    double mean = 0.0, sd = 0.0;
    stats::MeanStdDev(v, static_cast<int>(v.size()), mean, sd);
    return {mean, v.size() > 1 ? std::optional<double>(sd) : std::nullopt};
}

// The pointers do not own the nodes and hold only while the tree under root exists.
std::vector<tree::MyNode*> PreOrderNodes(tree::MyNode& root) {
    std::vector<tree::MyNode*> out;
    CollectPreOrder(root, out);
    return out;
}

// ---- the tree ------------------------------------------------------------------------

CalibratedTree CalibratedTreeFromLabels(const std::string& text) {
    // Reads calibration times from the labels of inner nodes. "((A,B)10,C)25;" gives two
    // calibration points, 25 at the root and 10 above A and B. NodeCP points to nodes owned by
    // MyRoot.
    CalibratedTree t;
    std::string error;
    if (text.find('(') == std::string::npos || !tree::ParseNHTreeText(text, t.MyRoot, error) || !t.MyRoot)
        RefuseDating("The tree cannot be read" + (error.empty() ? std::string(".") : ": " + error));
    for (tree::MyNode* node : PreOrderNodes(*t.MyRoot)) {
        // Clears the age of each node, so tips stand at 0, which the branch lengths of
        // EstimateNodeAges rely on.
        node->Dist2Tip = 0.0;
        if (node->Children.empty() || node->Caption.empty()) continue;
        // A label that is not one number names the node rather than dates it.
        const double time = FiniteNumber(TrimWhiteSpace(node->Caption)).value_or(0.0);
        // Zero and negative labels, like text, make no calibration point.
        if (time > 0.0) {
            node->Dist2Tip = time;
            t.NodeCP.push_back(node);
        }
        // Inner labels are dropped whether or not they gave a time.
        node->Caption.clear();
    }
    return t;
}

// Makes sure that tips and the first n names match one to one: no foreign tip, no tip twice, no
// name left out. Below the root, nodes may have more than two descendants.
void CheckRootedTree(const tree::MyNode& root, const std::vector<std::string>& names, std::int32_t n) {
    if (root.Children.empty()) RefuseDating("There is no tree to date.");
    if (root.Children.size() != 2)
        RefuseDating("The tree is not rooted: its root has " + std::to_string(root.Children.size()) +
               " descendants. Please drag two of them to each other in the tree panel so that the root has two.");
    std::vector<std::string> tips;
    TipNames(root, tips);
    std::set<std::string> wanted(names.begin(), names.begin() + n), seen;
    for (const std::string& tip : tips) {
        if (!wanted.count(tip)) RefuseDating("The tree has the tip \"" + tip + "\", which is no OTU of the data.");
        if (!seen.insert(tip).second) RefuseDating("The tree has the tip \"" + tip + "\" twice.");
    }
    for (std::int32_t i = 0; i < n; ++i)
        if (!seen.count(names[static_cast<std::size_t>(i)]))
            RefuseDating("The OTU " + names[static_cast<std::size_t>(i)] + " is not in the tree.");
    std::function<void(const tree::MyNode&)> walk = [&](const tree::MyNode& node) {
        // With one descendant no pair of tips would meet at the node, and its mean distance would
        // be 0 divided by 0.
        if (node.Children.size() == 1) RefuseDating("The tree has an inner node with a single descendant.");
        for (const auto& child : node.Children) walk(*child);
    };
    walk(root);
}

void CheckCalibratedTree(const CalibratedTree& t, const std::vector<std::string>& names, std::int32_t n) {
    if (!t.MyRoot) RefuseDating("There is no tree to date.");
    CheckRootedTree(*t.MyRoot, names, n);
    if (t.NodeCP.empty())
        RefuseDating("There is no calibration point. Please right-click an inner node of the tree to enter its time.");
    // Held as a set so that the walk up from each calibration point can tell quickly whether an
    // ancestor is calibrated too.
    std::set<const tree::MyNode*> calibrated(t.NodeCP.begin(), t.NodeCP.end());
    for (const tree::MyNode* c : t.NodeCP) {
        if (c->Children.empty()) RefuseDating("A calibration point must be an inner node of the tree, not a tip.");
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // times.
        if (!(c->Dist2Tip > 0.0) || !std::isfinite(c->Dist2Tip))
            RefuseDating("The calibration time of " + NodeName(*c) + " is " + PlainNumberText(c->Dist2Tip) +
                   "; calibration times must be above 0.");
        // Goes all the way to the root, as uncalibrated nodes may lie between two calibrated ones.
        // Equal times are refused too: 10 below an ancestor of 10 fails, 10 below 12 passes.
        for (const tree::MyNode* up = c->Parent; up; up = up->Parent)
            if (calibrated.count(up) && up->Dist2Tip <= c->Dist2Tip)
                RefuseDating("The calibration time of " + NodeName(*c) + " (" + PlainNumberText(c->Dist2Tip) +
                       ") is not below that of its ancestor, " + NodeName(*up) + " (" + PlainNumberText(up->Dist2Tip) +
                       ").");
    }
}

// ---- the engine -------------------------------------------------------------------------

DatingEngine::DatingEngine(CalibratedTree& t, const std::vector<std::string>& names, std::int32_t n)
    : tree_(t), n_(n) {
    // Comes first because the indexing below relies on it: each tip must have a name in
    // colOTUIndex_, or at() would throw.
    CheckCalibratedTree(t, names, n);
    for (std::int32_t i = 0; i < n; ++i) colOTUIndex_[names[static_cast<std::size_t>(i)]] = i;
    calibrated_.insert(t.NodeCP.begin(), t.NodeCP.end());
    // Returns the OTU indices below a node and stores them for inner nodes, one list per child.
    // For ((A,B),C) the root gets {0,1} and {2}. Since the topology stays fixed, this is done once
    // and serves every matrix.
    std::function<std::vector<std::int32_t>(const tree::MyNode&)> build = [&](const tree::MyNode& node) {
        if (node.Children.empty()) return std::vector<std::int32_t>{colOTUIndex_.at(node.Caption)};
        // This reference is held while the recursion adds entries for deeper nodes, so the
        // container must be one whose inserts leave references valid.
        std::vector<std::vector<std::int32_t>>& clades = vTipIndex_[&node];
        std::vector<std::int32_t> all;
        for (const auto& child : node.Children) {
            clades.push_back(build(*child));
            all.insert(all.end(), clades.back().begin(), clades.back().end());
        }
        return all;
    };
    build(*t.MyRoot);
}

// Unpacks into a full symmetric table with a zero diagonal, so lookups need not care which index
// is larger. Replaces the previous matrix but leaves the rate and the sums alone.
void DatingEngine::SetMatrix(const std::vector<double>& packed) {
    const std::size_t n = static_cast<std::size_t>(n_);
    if (packed.size() < n * (n - 1) / 2) RaiseError(errnum::SubscriptOutOfRange, kDatingSource);
    dblDistMat_.assign(n, std::vector<double>(n, 0.0));
    // k runs along the packed order (1,0), (2,0), (2,1), so packed[1] is the distance between OTUs
    // 2 and 0, counted from 0. Messages count OTUs from 1.
    std::size_t k = 0;
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j, ++k) {
            if (!std::isfinite(packed[k]))
                RefuseDating("The distance between OTUs " + std::to_string(i + 1) + " and " + std::to_string(j + 1) +
                       " is not a number.");
            dblDistMat_[i][j] = dblDistMat_[j][i] = packed[k];
        }
}

// Sums the distances S and counts the pairs P whose last common ancestor is this node, by pairing
// tips of different children only. With children {0,1} and {2}, S is d(2,0) + d(2,1) and P is 2.
DatingEngine::Cross DatingEngine::CrossPairs(const tree::MyNode& node) const {
    const auto& clades = vTipIndex_.at(&node);
    Cross c;
    for (std::size_t j = 1; j < clades.size(); ++j)
        for (std::size_t i = 0; i < j; ++i)
            for (std::int32_t a : clades[j])
                for (std::int32_t b : clades[i]) {
                    c.S += dblDistMat_[a][b];
                    c.P += 1.0;
                }
    return c;
}

// Squared deviations of the same pairs that CrossPairs takes, each with weight 1, from one
// expected distance.
double DatingEngine::CrossRSS(const tree::MyNode& node, double expected) const {
    const auto& clades = vTipIndex_.at(&node);
    double rss = 0.0;
    for (std::size_t j = 1; j < clades.size(); ++j)
        for (std::size_t i = 0; i < j; ++i)
            for (std::int32_t a : clades[j])
                for (std::int32_t b : clades[i]) rss += (expected - dblDistMat_[a][b]) * (expected - dblDistMat_[a][b]);
    return rss;
}

// Least-squares rate under the model distance = 2 * rate * time, over the pairs that meet at
// calibrated nodes. One node of time 10 with two pairs summing to 4 gives 40 / (2 * 200) = 0.1,
// and indeed 2 * 0.1 * 10 is the mean distance 2. Nodes with more pairs weigh more.
double DatingEngine::GetHardR() const {
    double numerator = 0.0, denominator = 0.0;
    for (const tree::MyNode* c : tree_.NodeCP) {
        const Cross x = CrossPairs(*c);
        numerator += c->Dist2Tip * x.S;
        denominator += c->Dist2Tip * c->Dist2Tip * x.P;
    }
    const double r = denominator > 0.0 ? numerator / (2.0 * denominator) : 0.0;
    // The rate becomes a divisor for the ages, so zero, negative and non-finite values all stop
    // here.
    if (!(r > 0.0) || !std::isfinite(r))
        RefuseDating("The rate estimated from the calibration points is " + PlainNumberText(r) +
               ": the distances between the OTUs below the calibration points are all 0, so no age can be "
               "estimated.");
    return r;
}

// Works from the tips up, because the branch to a child needs the child's final age. dblHardR must
// be set before the call, and dblRSS and dblSumTH are added to, not reset.
void DatingEngine::EstimateNodeAges(tree::MyNode& node) {
    for (auto& child : node.Children)
        if (!child->Children.empty()) EstimateNodeAges(*child);
    const Cross x = CrossPairs(node);
    // A path between two tips passes through the ancestor and climbs both sides, so the height is
    // half the mean distance. With S = 4 and P = 2 the height is 1.
    const double h = x.S / (2.0 * x.P);
    if (calibrated_.count(&node)) {
        // The given time stays as it is; the residuals show how far the distances lie from what
        // that time and the rate predict.
        dblRSS += CrossRSS(node, 2.0 * dblHardR * node.Dist2Tip);
        dblSumTH += node.Dist2Tip * h;
    } else {
        dblRSS += CrossRSS(node, 2.0 * h);
        // Height over rate gives the age: a height of 1 at rate 0.1 gives 10.
        node.Dist2Tip = h / dblHardR;
    }
    // Ages of neighbouring nodes are not forced into order, so a length comes out negative when a
    // child is dated older than its parent.
    for (auto& child : node.Children) child->BranchLen = node.Dist2Tip - child->Dist2Tip;
}

// The variant for repeated matrices: ages are appended to T and branch lengths added up. Dist2Tip
// is left unchanged, and no residuals are gathered.
void DatingEngine::EstimateNodeAgesMult(tree::MyNode& node) {
    for (auto& child : node.Children)
        if (!child->Children.empty()) EstimateNodeAgesMult(*child);
    const Cross x = CrossPairs(node);
    const double h = x.S / (2.0 * x.P);
    double age = node.Dist2Tip;
    if (calibrated_.count(&node))
        dblSumTH += node.Dist2Tip * h;
    else
        node.T.push_back(age = h / dblHardR);
    // Children were visited first, so T.back() is an inner child's age for this matrix, or its
    // fixed time if calibrated. Tips have no list and count as age 0.
    for (auto& child : node.Children)
        child->BranchLen += age - (child->Children.empty() ? 0.0 : child->T.back());
}

// Regression of height on time through the origin, with each calibrated node weighing the same
// however many pairs it has. Times 10 and 20 with heights 1 and 3 give (10 + 60) / 500 = 0.14.
double DatingEngine::SoftRate() const {
    double sumT2 = 0.0;
    for (const tree::MyNode* c : tree_.NodeCP) sumT2 += c->Dist2Tip * c->Dist2Tip;
    const double r = dblSumTH / sumT2;
    if (!(r > 0.0) || !std::isfinite(r))
        RefuseDating("The soft rate estimated from the calibration points is " + PlainNumberText(r) +
               ", so no age can be estimated.");
    return r;
}

// Turns sums into means in place, so a second call would divide again. The root's own length is
// left alone.
void DivideBranchLen(tree::MyNode& node, std::int32_t lCount) {
    for (auto& child : node.Children) {
        if (!child->Children.empty()) DivideBranchLen(*child, lCount);
        child->BranchLen /= lCount;
    }
}

// Clears the lists of inner nodes only; those of tips are not touched.
void ResetNodeT(tree::MyNode& node) {
    for (auto& child : node.Children)
        if (!child->Children.empty()) ResetNodeT(*child);
    node.T.clear();
}

// Writes the shape alone, without lengths or inner labels. With names A, B, C and the prefix
// written as p, ((A,B),C) becomes "((p0,p1),p2);". Every tip must be in names, or at() throws.
std::string PlaceholderTopology(const tree::MyNode& root, const std::vector<std::string>& names) {
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < names.size(); ++i) index.emplace(names[i], i);
    std::function<void(const tree::MyNode&, std::string&)> write = [&](const tree::MyNode& node, std::string& out) {
        if (node.Children.empty()) {
            out += tree::sTmpNamePrefix() + std::to_string(index.at(node.Caption));
            return;
        }
        out += '(';
        for (std::size_t k = 0; k < node.Children.size(); ++k) {
            if (k) out += ',';
            write(*node.Children[k], out);
        }
        out += ')';
    };
    std::string text;
    write(root, text);
    return text + ";";
}

// Copies the shape by writing it out and reading it back, which keeps the order of children and so
// the pre-order positions. Ages and calibration times are not carried over.
std::unique_ptr<tree::MyNode> ShapeCopy(const tree::MyNode& shape, const std::vector<std::string>& names) {
    std::unique_ptr<tree::MyNode> copy;
    std::string error;
    tree::ParseNHTreeText(PlaceholderTopology(shape, names), copy, error);
    const std::size_t prefix = tree::sTmpNamePrefix().size();
    for (tree::MyNode* node : PreOrderNodes(*copy)) {
        node->BranchLen = 0.0;
        // Cuts the prefix off and uses the number as index into the same list that
        // PlaceholderTopology numbered the tips by.
        if (node->Children.empty())
            node->Caption = names.at(static_cast<std::size_t>(std::stoi(node->Caption.substr(prefix))));
    }
    return copy;
}

std::unique_ptr<tree::MyNode> ScaledClockTree(const tree::MyNode& shape, const std::vector<std::string>& names,
                                              std::int32_t n, const std::vector<double>& packed, double power,
                                              double rate, double& rss) {
    std::vector<std::string> placeholders;
    for (std::int32_t i = 0; i < n; ++i) placeholders.push_back(tree::sTmpNamePrefix() + std::to_string(i));
    // Placeholder i stands for names[i] and for row i of the packed distances, so the fit, the
    // topology and the matrix agree on the order of the OTUs.
    const LSTreeFit fit = kitschDLL(n, placeholders, packed, PlaceholderTopology(shape, names), false, power);
    rss = fit.RSS;
    // The fit read the topology written from `shape`, so its pre-order is
    // shape's: a copy of shape takes the heights node by node.
    std::unique_ptr<tree::MyNode> copy = ShapeCopy(shape, names);
    const std::vector<tree::MyNode*> nodes = PreOrderNodes(*copy);
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        tree::MyNode& node = *nodes[k];
        // Applies to calibrated nodes as well, so their ages may differ from the times entered. A
        // height of 1.4 at rate 0.14 gives 10. The RSS stays that of the unscaled fit.
        node.Dist2Tip = fit.heights.at(k) / rate;
        // Pre-order has already set the parent's age when a child is reached.
        node.BranchLen = node.Parent ? node.Parent->Dist2Tip - node.Dist2Tip : 0.0;
    }
    return copy;
}

// ---- the runs --------------------------------------------------------------------------

bool DatingDistMat(CalibratedTree& t, const numeric::Matrix& MatArray, const ClockSeqData& data, double dblPower,
                   bool bSoftbound, std::string& sOut) {
    // Uses only the first column of MatArray.
    const OneDating d = DateOneMatrix(t, data, PackedColumn(MatArray, 0, data.lNumSeq), dblPower, bSoftbound);
    ShowDatedTree(d.tree);
    sOut = DatingDistMatReport(t.NodeCP, bSoftbound, d.tree, d.r, d.rss);
    return true;
}

bool DatingLS(const DistChoice& choice, CalibratedTree& t, const ClockSeqData& data, ClockDataKind kind,
              double dblPower, bool bSoftbound, std::string& sOut) {
    // The engine checks the tree again, but doing it here refuses a bad tree before the distances
    // are computed.
    CheckCalibratedTree(t, data.sSeqName, data.lNumSeq);
    std::string composite;
    const std::vector<double> packed = GetChosenDistMatrix(data, choice, kind, composite);
    const OneDating d = DateOneMatrix(t, data, packed, dblPower, bSoftbound);
    ShowDatedTree(d.tree);
    sOut = DatingLSReport(choice, kind, FormatDistMatrix(packed, data.lNumSeq, data.sSeqName, 5), composite, t.NodeCP,
                          bSoftbound, d.tree, d.r, d.rss);
    return true;
}

bool DatingMultDistMat(CalibratedTree& t, const numeric::Matrix& MatArray, const ClockSeqData& data,
                       double dblPower, bool bSoftbound, std::string& sOut, ProgressSink* progress) {
    MultiDating run(t, data, dblPower, bSoftbound);
    const std::size_t m = MatArray.cols();
    if (progress) progress->setRange(0, static_cast<double>(m));
    for (std::size_t k = 0; k < m; ++k) {
        // Polled before each matrix, so a stop takes effect between two datings. The caller's tree
        // may then hold partial sums, which the next MultiDating clears.
        ThrowIfCancelled(kDatingSource);
        run.Add(PackedColumn(MatArray, k, data.lNumSeq));
        if (progress) progress->setValue(static_cast<double>(k));
    }
    if (progress) progress->setValue(0);
    Spread rate;
    const std::string text = run.Finish(rate);
    ShowDatedTree(text);
    sOut = DatingMultReport(static_cast<std::int32_t>(m), t.NodeCP, bSoftbound, text, rate.mean, rate.sd);
    return true;
}

bool DatingLSMult(const ResampleChoice& resample, CalibratedTree& t, const DistChoice& choice,
                  const ClockSeqData& data, ClockDataKind kind, double dblPower, bool bSoftbound, std::string& sOut,
                  ProgressSink* progress, Random& random) {
    // A standard deviation of the rates needs at least two values.
    if (resample.lNumSet < 2) RefuseDating("Resampling needs at least two data sets.");
    MultiDating run(t, data, dblPower, bSoftbound);
    const bool bootstrap = resample.iBoot1Jack2 == 1;
    std::string composite, lastFailure;
    if (progress) progress->setRange(0, resample.lNumSet);
    for (std::int32_t b = 0; b < resample.lNumSet; ++b) {
        ThrowIfCancelled(kDatingSource);
        const ClockSeqData replicate = ResampleReplicate(data, kind, bootstrap, random);
        std::vector<double> packed;
        // A data set whose distances cannot be computed is left out.
        if (const auto failed = CatchRunError([&] { packed = GetChosenDistMatrix(replicate, choice, kind, composite); }))
            lastFailure = failed->description;
        else
            run.Add(packed);
        if (progress) progress->setValue(b);
    }
    if (progress) progress->setValue(0);
    // Finish divides by the count, and for soft calibration the gathering tree exists only after a
    // first Add, so an empty run must end here.
    if (run.count() == 0)
        RefuseDating("No resampled data set could be dated: the distances of every data set failed" +
               (lastFailure.empty() ? std::string(".") : " (" + lastFailure + ")"));
    Spread rate;
    const std::string text = run.Finish(rate);
    ShowDatedTree(text);
    sOut = DatingResampleReport(choice, kind, resample, t.NodeCP, bSoftbound, text, rate.mean, rate.sd);
    return true;
}

}  // namespace korvi::phylo::clock
