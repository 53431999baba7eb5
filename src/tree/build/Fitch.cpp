/*
 * Fits branch lengths to an unrooted tree by weighted least squares on pairwise distances, and
 * either searches for a well-fitting tree or evaluates a given one. The search adds the OTUs one
 * at a time, tries the new one on each branch, then moves subtrees until no move helps; the
 * current, saved and best trees are whole copies of one array structure. Both ways end in the same
 * closing step, which computes variance and length and writes the Newick text. The text must be
 * written before cherries are counted, since it sets the ring where counting starts.
 */
#include "tree/build/Fitch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/CancelRequest.h"
#include "foundation/CatchError.h"
#include "foundation/ErrHandler.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "tree/build/BuildInput.h"
#include "tree/build/JoinedTree.h"
#include "tree/model/MyNode.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {

namespace {

constexpr int kNone = -1;
// Floor for a measured distance, because weights divide by its square: a distance of 0 would weigh
// infinitely, the floor gives 1e14 per measurement.
constexpr double kSmallestDistance = 1e-7;
constexpr int kUserTreeSmoothings = 16;

// A tree in ring form. Leaves are nodes 0..n-1 (OTU i is node i); internal
// node r (0..n-3) is a ring of the three members n+3r, n+3r+1, n+3r+2, linked
// next in that cycle, member 0 being the ring's entry. The ring structure is
// fixed, so a whole tree (links, lengths, views) copies as plain arrays.
struct FitchTree {
    // The two ends of a branch point at each other; kNone marks a member without a branch.
    std::vector<int> back;          // node at the other end of the member's branch
    // A branch has its length stored at both ends, and the two must be kept equal, since some sums
    // read the near end and others the far one.
    std::vector<double> len;        // branch length at the member
    std::vector<double> triDist;    // estimated distance between the subtrees beyond
                                    // the member and beyond its next member
    std::vector<double> viewDist;   // per node, one estimated distance per node number
    // Weight of each view in the averages; 0 takes it out of them.
    std::vector<double> viewWeight;
    double dLikelihood = -1.0;      // minus the weighted sum of squares
};

// ASCII letters without regard to case, everything else exactly.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Refuses the user tree with error 1. A caller already handling an error has
// that error's text extended as well; the reader cannot go on either way.
[[noreturn]] void FailUserTree(const std::string& source, const std::string& description) {
    if (CurrentError()) PropagateError(source, description);
    Refuse(errnum::UserDefined, source, description);
}

const char* const kStructureText =
    "The user tree must hold three elements at its top level and two in every group";

// Rounded to five decimals (halves to even), then written as a single-precision
// value: at most seven significant digits, no trailing zeros, "0.00000" for
// zero. Lengths below 0.0001 keep the plain decimal form.
std::string FormatFitchLength(float x) {
    if (x == 0.0f) return "0.00000";
    char buffer[48];
    // The general form would write 0.00003 as 3e-05. Five decimals lose nothing here because the
    // value has already been rounded to them.
    const auto format = std::fabs(x) < 1e-4f ? std::chars_format::fixed : std::chars_format::general;
    const int precision = format == std::chars_format::fixed ? 5 : 7;
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x, format, precision).ptr);
}

// Example: 0.123456 becomes 12345.6, rounds to 12346 and gives 0.12346.
float RoundFitchLength(double v) {
    return static_cast<float>(std::nearbyint(v * 1e5) / 1e5);
}

// One object serves one search or one user tree, because lenSum_ starts at 0 and is only added to.
// The names are held by reference, so the matrix must outlive the object.
class FitchModule {
public:
    FitchModule(const numeric::DistMatrix& dist, const numeric::Matrix* repCount, bool global)
        : n_(dist.count()), m_(2 * n_ - 2), nodeCount_(n_ + 3 * (n_ - 2)), global_(global), names_(dist.names()),
          dist_(n_ * n_, 0.0), rep_(n_ * n_, 0) {
        const int n = n_;
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j) {
                dist_[i * n + j] = dist_[j * n + i] = dist(i, j);
                const int count = repCount ? static_cast<int>(std::nearbyint((*repCount)(i, j))) : 1;
                rep_[i * n + j] = rep_[j * n + i] = count;
            }
    }

    void search(int outgroup, bool jumble, int jumbles, ProgressSink* progress);
    void evaluateUserTree(const std::string& text, int outgroup);

    const std::string& text() const { return out_; }
    double variance() const { return variance_; }
    // lenSum_ holds each branch twice, once as fitted and once as printed, so half of it is the
    // mean of the two sums.
    double treeLength() const { return lenSum_ / 2; }
    long cherries();

private:
    // Structure of the ring form.
    bool tip(int x) const { return x < n_; }
    // Valid for ring members only. With n = 5, members 5, 6 and 7 form ring 0, and the steps lead
    // from 5 to 6, from 6 to 7 and from 7 back to 5.
    int next(int x) const {
        const int r = x - n_;
        return n_ + r - r % 3 + (r % 3 + 1) % 3;
    }
    // Numbers count from 1, leaves first, and the three members of a ring share one: with n = 5,
    // members 8, 9 and 10 are node 7. The views use this number less 1 as their column.
    int nodeNumber(int x) const { return tip(x) ? x + 1 : n_ + (x - n_) / 3 + 1; }
    // Goes from a zero-based node number to the leaf or the ring's entry: with n = 5, position 6
    // is member 8.
    int nodeAt(int position) const { return position < n_ ? position : n_ + 3 * (position - n_); }

    // The working tree's fields.
    int& back(int x) { return work_.back[x]; }
    double& v(int x) { return work_.len[x]; }
    // The estimated distance from the node of x to node k. For a ring member, k lies across the
    // member's own branch.
    double& D(int x, int k) { return work_.viewDist[static_cast<std::size_t>(x) * m_ + k]; }
    double& W(int x, int k) { return work_.viewWeight[static_cast<std::size_t>(x) * m_ + k]; }

    void AllocFitchTree(FitchTree& t) const;
    void JoinNodes(int p, int q) { back(p) = q, back(q) = p; }

    // Least-squares fitting.
    void InitFitchTip(int otuNumber);
    void UpdateNodeView(int x, int y);
    void AlterViews(int x, int y);
    void RefreshViews(int p);
    void MakeTriangleDists(int p);
    void BranchesFromTriangle(int p);
    void CorrectBranches(int p);
    void UpdateAroundNode(int p);
    void SmoothTree(int p);
    void FillViewsTraverse(int pb, int qb, bool contin);
    void FillViews(int pa, int qa, bool contin);
    void InsertAtBranch(int p, int q, bool contin);
    void SumSqFromTip(int q, double y, int kx, double& sum);
    void SumSqTraverse(int p, double& sum);
    double EvaluateFitchTree();

    // Search.
    void AttachNewTip(int otuNumber, int k);
    void BuildThreeSpeciesTree(const std::vector<int>& order);
    void TryAllPlaces(int p, int q, bool contin, bool& succeeded);
    void DetachSubtree(int r, int& q);
    void RearrangeFitchTree(int p, int k, bool& succeeded);
    void searchOnce(const std::vector<int>& order, int outgroup, bool firstJumble, bool lastJumble,
                    int jumbles, ProgressSink* progress);

    // User trees and result text.
    void HangElements(const MyNode& group, int member, std::size_t count);
    void Addelement(const MyNode& element, int p);
    void ReadUserTree(const std::string& text);
    void InitUserTreeNode(int p);
    void InitUserTreeTraverse(int p);
    void FinishFitchTree(int outgroup);
    void SumBranchLengths(int p);
    void WriteFitchNewick(int p);
    void CountCherries(int p, long& count);

    // n_ must stay declared before the sizes and arrays below: members are initialised in the
    // order of declaration, and these are computed from it.
    const int n_;
    const int m_;
    const int nodeCount_;
    const bool global_;
    const std::vector<std::string>& names_;
    std::vector<double> dist_;
    std::vector<int> rep_;

    FitchTree work_, saved_, best_, bestOverJumbles_;
    // No placement of the current addition has been kept yet. Any first
    // placement is kept, however bad its fit, so that no OTU can drop out.
    bool bestEmpty_ = true;
    int start_ = kNone;  // entry leaf; after the text is written, the root member

    std::vector<char> used_;
    int nextInternal_ = 0;

    std::string out_;
    double variance_ = 0.0;
    double lenSum_ = 0.0;
};

void FitchModule::AllocFitchTree(FitchTree& t) const {
    t.back.assign(nodeCount_, kNone);
    t.len.assign(nodeCount_, 0.0);
    t.triDist.assign(nodeCount_, 0.0);
    t.viewDist.assign(static_cast<std::size_t>(nodeCount_) * m_, 0.0);
    t.viewWeight.assign(static_cast<std::size_t>(nodeCount_) * m_, 0.0);
    t.dLikelihood = -1.0;
}

// ---- least-squares fitting -------------------------------------------------

void FitchModule::InitFitchTip(int otuNumber) {
    const int leaf = otuNumber - 1;
    for (int i = 0; i < n_; ++i) {
        // A pair without measurements gets weight 0 and so takes no part in the averages or the
        // sum of squares.
        const int count = rep_[leaf * n_ + i];
        if (i == leaf || count <= 0) {
            W(leaf, i) = 0.0;
            D(leaf, i) = 0.0;
            continue;
        }
        double d = dist_[leaf * n_ + i];
        if (d < kSmallestDistance) d = kSmallestDistance;
        D(leaf, i) = d;
        // The weight falls with the square of the distance: 2 measurements at 0.5 weigh 2 / 0.25 =
        // 8.
        W(leaf, i) = count / (d * d);
    }
    // Inner nodes have no measured distance; their columns hold starting values until the views
    // are updated.
    for (int i = n_; i < m_; ++i) {
        W(leaf, i) = 1.0;
        D(leaf, i) = 0.0;
    }
    v(leaf) = 0.0;
}

// Sets the views between the ring of x and the node of y, both ways; y lies across x's branch.
// Each of the two subtrees behind x offers an estimate, its distance to y less its own branch, and
// these are averaged by weight: 0.9 - 0.2 at weight 3 and 0.8 - 0.3 at weight 1 give (2.1 + 0.5) /
// 4 = 0.65. The views of q and r towards y must already be filled.
void FitchModule::UpdateNodeView(int x, int y) {
    const int q = back(next(x)), r = back(next(next(x)));
    const int k = nodeNumber(y) - 1;
    const double wq = W(q, k), wr = W(r, k);
    W(x, k) = wq + wr;
    D(x, k) = wq + wr > 0 ? ((D(q, k) - v(q)) * wq + (D(r, k) - v(r)) * wr) / (wq + wr) : 0.0;

    const int kx = nodeNumber(x) - 1, kq = nodeNumber(q) - 1, kr = nodeNumber(r) - 1;
    const double yq = W(y, kq), yr = W(y, kr);
    W(y, kx) = yq + yr;
    D(y, kx) = yq + yr > 0 ? ((D(y, kq) - v(q)) * yq + (D(y, kr) - v(r)) * yr) / (yq + yr) : 0.0;
}

// Renews the views between ring x and the whole subtree at y, since a changed branch at x shifts
// its distance to the nodes there.
void FitchModule::AlterViews(int x, int y) {
    UpdateNodeView(x, y);
    if (!tip(y)) {
        AlterViews(x, back(next(y)));
        AlterViews(x, back(next(next(y))));
    }
}

// The three members look in three directions, which together cover the rest of the tree.
void FitchModule::RefreshViews(int p) {
    for (int i = 0, x = p; i < 3; ++i, x = next(x)) AlterViews(x, back(x));
}

// The ring's three neighbours form a triangle; each side is the weighted mean of the two views its
// ends have of each other.
void FitchModule::MakeTriangleDists(int p) {
    int r = back(p);
    int kr = nodeNumber(r) - 1;
    for (int i = 0; i < 3; ++i) {
        const int s = back(next(p));
        const int ks = nodeNumber(s) - 1;
        const double ws = W(s, kr), wr = W(r, ks);
        work_.triDist[p] = ws + wr > 0 ? (ws * D(s, kr) + wr * D(r, ks)) / (ws + wr) : 0.0;
        p = next(p);
        r = s;
        kr = ks;
    }
}

// Solves the three branches exactly. With neighbour distances 5 (p to q), 8 (q to r) and 7 (r to
// p), the branch at p is (5 + 7 - 8) / 2 = 2, and the others are 3 and 5. A result can be negative
// until CorrectBranches has run.
void FitchModule::BranchesFromTriangle(int p) {
    int q = next(p), r = next(q);
    const auto& tri = work_.triDist;
    for (int i = 0; i < 3; ++i) {
        v(p) = (tri[p] + tri[r] - tri[q]) / 2;
        v(back(p)) = v(p);
        const int first = p;
        p = q, q = r, r = first;
    }
}

void FitchModule::CorrectBranches(int p) {
    int q = next(p), r = next(q);
    int k0 = nodeNumber(back(p)) - 1, kq = nodeNumber(back(q)) - 1, kr = nodeNumber(back(r)) - 1;
    const auto& tri = work_.triDist;
    for (int step = 0; step < 4 * 3; ++step) {
        const double wr = W(back(r), k0) + W(back(p), kr);
        const double wq = W(back(q), k0) + W(back(p), kq);
        double len = wr + wq > 0 ? ((tri[p] - v(q)) * wq + (tri[r] - v(r)) * wr) / (wr + wq) : 0.0;
        if (len < 0) len = 0.0;
        v(p) = len;
        v(back(p)) = len;
        const int first = p, k = k0;
        p = q, q = r, r = first;
        k0 = kq, kq = kr, kr = k;
    }
}

// The order matters: the branches need the triangle, the correction starts from the exact
// solution, and the views are rebuilt last from the new lengths.
void FitchModule::UpdateAroundNode(int p) {
    if (tip(p)) return;
    MakeTriangleDists(p);
    BranchesFromTriangle(p);
    CorrectBranches(p);
    RefreshViews(p);
}

// Refits p's ring and those beyond it, away from back(p). The whole tree is reached by calling it
// for both ends of a branch, or for the neighbour of a leaf.
void FitchModule::SmoothTree(int p) {
    if (tip(p)) return;
    UpdateAroundNode(p);
    SmoothTree(back(next(p)));
    SmoothTree(back(next(next(p))));
}

// With contin the deeper nodes come first, because the view between qb and pb is averaged from the
// views of the two nodes behind qb. Without it at most the two neighbours are updated; in the
// start tree of three OTUs both are leaves, so nothing is done and the fit begins from the
// measured distances.
void FitchModule::FillViewsTraverse(int pb, int qb, bool contin) {
    if (tip(qb)) return;
    if (contin) {
        FillViewsTraverse(pb, back(next(qb)), true);
        FillViewsTraverse(pb, back(next(next(qb))), true);
        UpdateNodeView(qb, pb);
        return;
    }
    if (!tip(back(next(qb)))) UpdateNodeView(back(next(qb)), pb);
    if (!tip(back(next(next(qb))))) UpdateNodeView(back(next(next(qb))), pb);
}

// Pairs each node of the subtree at pa, deepest first, with the subtree at qa.
void FitchModule::FillViews(int pa, int qa, bool contin) {
    if (!tip(pa)) {
        FillViews(back(next(pa)), qa, contin);
        FillViews(back(next(next(pa))), qa, contin);
    }
    FillViewsTraverse(pa, qa, contin);
}

// The branch of p already leads to the new leaf or subtree; the other two members of its ring are
// set into the branch at q.
void FitchModule::InsertAtBranch(int p, int q, bool contin) {
    // The far end must be joined first: joining next(p) to q overwrites back(q), the link that
    // leads there.
    JoinNodes(next(next(p)), back(q));
    JoinNodes(next(p), q);
    // A branch of 0.6 is split into 0.3 and 0.3, and the new branch starts at 0. The smoothing
    // passes below then fit all three.
    const double half = v(q) / 2;
    v(p) = 0.0;
    v(back(p)) = 0.0;
    v(next(p)) = half;
    v(back(next(p))) = half;
    v(back(next(next(p)))) = half;
    v(next(next(p))) = half;
    FillViews(back(p), p, contin);
    for (int pass = 0; pass < 4; ++pass) {
        SmoothTree(p);
        SmoothTree(back(p));
    }
}

// y is the path from leaf kx so far. At each leaf the finished path is compared with the measured
// distance: a path of 0.5 against 0.4 with weight 2 adds 0.02.
void FitchModule::SumSqFromTip(int q, double y, int kx, double& sum) {
    const double z = y + v(q);
    if (tip(q)) {
        const double e = D(q, kx - 1) - z;
        sum += e * e * W(q, kx - 1);
        return;
    }
    SumSqFromTip(back(next(q)), z, kx, sum);
    SumSqFromTip(back(next(next(q))), z, kx, sum);
}

void FitchModule::SumSqTraverse(int p, double& sum) {
    if (tip(p)) {
        SumSqFromTip(back(p), 0.0, nodeNumber(p), sum);
        return;
    }
    SumSqTraverse(back(next(p)), sum);
    SumSqTraverse(back(next(next(p))), sum);
}

// Starts from both ends of one branch, so each leaf serves once as the origin and each pair is
// counted twice, which the variance later divides out. The sum is negated, so a larger value means
// a better fit.
double FitchModule::EvaluateFitchTree() {
    double sum = 0.0;
    SumSqTraverse(back(back(start_)), sum);
    SumSqTraverse(back(start_), sum);
    work_.dLikelihood = -sum;
    return -sum;
}

// ---- search ----------------------------------------------------------------

void FitchModule::AttachNewTip(int otuNumber, int k) {
    InitFitchTip(otuNumber);
    // The k-th OTU takes ring k - 3: with n = 5, the fourth gets position 6, which is member 8,
    // the entry of ring 1. The ring is not yet part of the tree.
    JoinNodes(otuNumber - 1, nodeAt(k + n_ - 3));
}

// The caller must have put the tree without p's ring into saved_, which is restored after each
// trial. Only a strictly better fit counts as success, so equal fits keep the earlier place and do
// not prompt another pass. Without contin only the branch at q is tried.
void FitchModule::TryAllPlaces(int p, int q, bool contin, bool& succeeded) {
    InsertAtBranch(p, q, true);
    const double likelihood = EvaluateFitchTree();
    if (bestEmpty_ || likelihood > best_.dLikelihood) {
        best_ = work_;
        bestEmpty_ = false;
        succeeded = true;
    }
    work_ = saved_;
    if (!tip(q) && contin) {
        TryAllPlaces(p, back(next(q)), contin, succeeded);
        TryAllPlaces(p, back(next(next(q))), contin, succeeded);
    }
}

// r keeps the subtree that is lifted out. The nodes at the ring's other two members are joined to
// each other, q returns one of them, and the rings at the two ends refit the closed branch.
void FitchModule::DetachSubtree(int r, int& q) {
    q = back(next(r));
    JoinNodes(q, back(next(next(r))));
    back(next(r)) = kNone;
    back(next(next(r))) = kNone;
    UpdateAroundNode(q);
    UpdateAroundNode(back(q));
}

void FitchModule::RearrangeFitchTree(int p, int k, bool& succeeded) {
    // With many OTUs one pass of rearrangements takes minutes: a Stop must
    // not wait for the next OTU.
    ThrowIfCancelled("BuildFitchTree");
    if (!tip(p) && !tip(back(p))) {
        // The subtree at next(next(p)) is lifted out and tried on the two branches just across p's
        // branch, a nearest-neighbour interchange. Once all OTUs are in, a global search goes on
        // through the whole part beyond them.
        int r = next(next(p));
        int q = kNone;
        DetachSubtree(r, q);
        saved_ = work_;
        const bool contin = global_ && k == n_;
        TryAllPlaces(r, back(next(q)), contin, succeeded);
        TryAllPlaces(r, back(next(next(q))), contin, succeeded);
        // best_ holds either the improved tree or the one from before the trials, so a failed move
        // is undone here.
        work_ = best_;
        // If the pass has found nothing better so far and the lifted part was a single OTU, the
        // ring's other subtree, at next(p), is lifted and tried as well.
        if (global_ && k == n_ && !succeeded && tip(back(r))) {
            r = next(next(r));
            DetachSubtree(r, q);
            q = back(q);
            saved_ = work_;
            for (int side = 0; side < 2; ++side, q = back(q)) {
                if (tip(q)) continue;
                TryAllPlaces(r, back(next(q)), true, succeeded);
                TryAllPlaces(r, back(next(next(q))), true, succeeded);
            }
            work_ = best_;
        }
    }
    if (!tip(p)) {
        RearrangeFitchTree(back(next(p)), k, succeeded);
        RearrangeFitchTree(back(next(next(p))), k, succeeded);
    }
}

// The first internal ring on the branch between the first two OTUs of the
// order, holding the third.
void FitchModule::BuildThreeSpeciesTree(const std::vector<int>& order) {
    InitFitchTip(order[0]);
    InitFitchTip(order[1]);
    JoinNodes(order[0] - 1, order[1] - 1);
    AttachNewTip(order[2], 3);
    InsertAtBranch(back(order[2] - 1), order[0] - 1, false);
}

void FitchModule::searchOnce(const std::vector<int>& order, int outgroup, bool firstJumble,
                             bool lastJumble, int jumbles, ProgressSink* progress) {
    BuildThreeSpeciesTree(order);
    start_ = order[0] - 1;

    if (progress) progress->setRange(0, n_);
    for (int k = 4; k <= n_; ++k) {
        if (progress) progress->setValue(k);
        ThrowIfCancelled("BuildFitchTree");
        const int added = order[k - 1];
        AttachNewTip(added, k);
        // Taken after the new OTU has its ring, so that undoing a trial does not require attaching
        // it again.
        saved_ = work_;
        bestEmpty_ = true;
        bool succeeded = false;
        // From the entry leaf's branch the recursion reaches the whole tree: the fifth OTU is
        // tried on the 5 branches of the four-OTU tree.
        TryAllPlaces(back(added - 1), back(start_), true, succeeded);
        work_ = best_;
        succeeded = true;
        while (succeeded) {
            succeeded = false;
            RearrangeFitchTree(back(start_), k, succeeded);
        }
        // The first order fills bestOverJumbles_ without a comparison, as it holds no tree yet;
        // later orders replace it only with a better fit.
        if (jumbles > 1 && k == n_ &&
            (firstJumble || bestOverJumbles_.dLikelihood < best_.dLikelihood))
            bestOverJumbles_ = best_;
    }
    // Earlier orders just leave their best tree behind; the text and the statistics are made once,
    // after the last order.
    if (!lastJumble) return;
    if (jumbles > 1 && n_ > 3) work_ = bestOverJumbles_;
    // Three OTUs are never added in the loop: the start tree is the result.
    if (n_ == 3) EvaluateFitchTree();
    start_ = outgroup;
    FinishFitchTree(outgroup);
}

void FitchModule::search(int outgroup, bool jumble, int jumbles, ProgressSink* progress) {
    AllocFitchTree(work_);
    AllocFitchTree(saved_);
    AllocFitchTree(best_);
    if (jumbles > 1) AllocFitchTree(bestOverJumbles_);
    for (int j = 1; j <= jumbles; ++j) {
        std::vector<int> order = ScanOrder(n_, jumble);
        // ScanOrder counts the OTUs from 0, the search from 1.
        for (int& otu : order) ++otu;
        searchOnce(order, outgroup, j == 1, j == jumbles, jumbles, progress);
    }
}

// ---- user trees ------------------------------------------------------------

const char* const kReadSource = "Error in ReadUserTree";

// The OTU name as the tree text may carry it: as given, with the characters
// Newick reserves turned into "_", or as an unquoted name with blanks reads
// (the reader drops blanks outside quotes).
bool NameMatchesOTU(const std::string& name, const std::string& otuName) {
    std::string withoutBlanks = otuName;
    RemoveChars(withoutBlanks, " \t\r\n");
    return SameNameIgnoringCase(name, otuName) || SameNameIgnoringCase(name, NewickName(otuName)) ||
           SameNameIgnoringCase(name, withoutBlanks);
}

// The user tree as the shared Newick reader reads it. Every fault of the text
// stops the call with error 1, like the faults of the tree's contents.
std::unique_ptr<MyNode> ParseUserTree(const std::string& text) {
    // A comment may stand before the "(" that opens the tree.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || (text[first] != '(' && text[first] != '['))
        FailUserTree(kReadSource, kStructureText);
    std::unique_ptr<MyNode> root;
    std::string error;
    bool balanced = false;
    if (const auto failed = CatchRunError([&] { balanced = ParseNHTreeText(text, root, error); }))
        FailUserTree(kReadSource, failed->description);
    if (!balanced) {
        // More "(" than ")": the text stops inside the tree.
        const bool unclosed = std::ranges::count(text, '(') > std::ranges::count(text, ')');
        FailUserTree(kReadSource, unclosed ? "The user tree ends too early" : error);
    }
    return root;
}

// Hangs the group's elements on the ring members from `member` on. A group of
// another size than `count` stops the call after its first `count` elements
// at most, so that faults are still met in the order of the text.
void FitchModule::HangElements(const MyNode& group, int member, std::size_t count) {
    for (std::size_t k = 0; k < count && k < group.Children.size(); ++k, member = next(member))
        Addelement(*group.Children[k], member);
    if (group.Children.size() != count) FailUserTree(kReadSource, kStructureText);
}

void FitchModule::Addelement(const MyNode& element, int p) {
    if (!element.Children.empty()) {
        // The top level has taken ring 0. With 5 OTUs positions 6 and 7 are left, so a third
        // nested group is refused before it can run past the arrays.
        if (nextInternal_ > 2 * n_ - 3) FailUserTree(kReadSource, kStructureText);
        // The entry of the new ring faces the parent, and the group's two elements go to the other
        // members.
        const int q = nodeAt(nextInternal_++);
        JoinNodes(p, q);
        HangElements(element, next(q), 2);
        return;
    }
    const std::string& name = element.Caption;
    for (int i = 0; i < n_; ++i) {
        if (!NameMatchesOTU(name, names_[i])) continue;
        if (used_[i]) {
            MessageBoxRequest box;
            box.text = "Addelement: Duplicate name found in the user tree.";
            box.title = "Error!";
            box.buttons = MsgButtons::OK;
            host().messageBox(box);
            FailUserTree("Error in Addelement", "Duplicate name found in the user tree: " + name);
        }
        used_[i] = 1;
        JoinNodes(i, p);
        // start_ begins at the last OTU and ends as the lowest index met, whatever the order of
        // the names in the text.
        if (nodeNumber(start_) > i + 1) start_ = i;
        return;
    }
    FailUserTree("Error in Addelement", "Cannot find species: " + name);
}

void FitchModule::ReadUserTree(const std::string& text) {
    const std::unique_ptr<MyNode> root = ParseUserTree(text);
    start_ = n_ - 1;
    used_.assign(n_, 0);
    nextInternal_ = n_ + 1;
    HangElements(*root, nodeAt(n_), 3);
    // Every OTU must be in the tree: one left out would silently vanish from
    // the fit and from the result.
    for (int i = 0; i < n_; ++i)
        if (!used_[i]) FailUserTree(kReadSource, "Species missing from the user tree: " + names_[i]);
}

void FitchModule::InitUserTreeNode(int p) {
    for (int i = 0, x = p; i < 3; ++i, x = next(x))
        for (int j = 0; j < m_; ++j) {
            W(x, j) = 1.0;
            D(x, j) = 0.0;
        }
    // Sets the branch from p towards the start leaf. Other branches that end in a leaf keep length
    // 0 until the first smoothing.
    v(p) = 1.0;
    v(back(p)) = 1.0;
}

void FitchModule::InitUserTreeTraverse(int p) {
    if (tip(p)) return;
    InitUserTreeNode(p);
    InitUserTreeTraverse(back(next(p)));
    InitUserTreeTraverse(back(next(next(p))));
}

void FitchModule::evaluateUserTree(const std::string& text, int outgroup) {
    AllocFitchTree(work_);
    for (int otu = 1; otu <= n_; ++otu) InitFitchTip(otu);
    ReadUserTree(text);
    InitUserTreeTraverse(start_);
    if (back(start_) != kNone) {
        InitUserTreeTraverse(back(start_));
        // The start is a leaf, so one call from its neighbour covers every ring. No branch has a
        // fitted length before the first pass.
        for (int pass = 0; pass < kUserTreeSmoothings; ++pass) SmoothTree(back(start_));
    }
    EvaluateFitchTree();
    FinishFitchTree(outgroup);
}

// ---- result ------------------------------------------------------------------

void FitchModule::FinishFitchTree(int outgroup) {
    double pairs = 0.0;
    for (int i = 1; i < n_; ++i)
        for (int j = 0; j < i; ++j) pairs += rep_[i * n_ + j];
    // dLikelihood is minus the sum with each pair counted twice, so this divisor gives the plain
    // sum over pairs - 1. Five OTUs measured once have 10 pairs: -0.36 / -18 = 0.02, the same as
    // 0.18 / 9. A total of one measurement would divide by zero and gives 0.
    const double divisor = 2.0 - 2.0 * pairs;
    variance_ = divisor != 0.0 ? work_.dLikelihood / divisor : 0.0;

    const int s0 = start_;
    // The three calls take the three branches of the ring next to the start leaf, and with them
    // each branch of the tree once.
    SumBranchLengths(back(next(back(s0))));
    SumBranchLengths(back(next(next(back(s0)))));
    SumBranchLengths(s0);

    out_.clear();
    // Writing from the ring next to the outgroup gives a top level of three elements with the
    // outgroup last.
    start_ = back(outgroup);
    WriteFitchNewick(start_);
}

void FitchModule::SumBranchLengths(int p) {
    lenSum_ += v(back(p));
    if (tip(p)) return;
    SumBranchLengths(back(next(p)));
    SumBranchLengths(back(next(next(p))));
}

void FitchModule::WriteFitchNewick(int p) {
    if (tip(p)) {
        out_ += NewickName(names_[p]);
    } else {
        out_ += '(';
        WriteFitchNewick(back(next(p)));
        out_ += ',';
        WriteFitchNewick(back(next(next(p))));
        if (p == start_) {
            out_ += ',';
            WriteFitchNewick(back(p));
        }
        out_ += ')';
    }
    if (p == start_) {
        out_ += ';';
        return;
    }
    const float x = RoundFitchLength(v(p));
    lenSum_ += std::fabs(x);
    out_ += ':';
    out_ += FormatFitchLength(x);
}

void FitchModule::CountCherries(int p, long& count) {
    if (tip(p)) return;
    const int a = back(next(p)), b = back(next(next(p)));
    // This holds only at the root, where the outgroup can pair with a leaf at one of the other
    // members. In (((A,B),C),D,O), D and O make one pair and A and B another, so the count is 2.
    if (tip(back(p))) {
        if (tip(b)) {
            ++count;
            CountCherries(a, count);
            return;
        }
        if (tip(a)) ++count;
        else CountCherries(a, count);
        CountCherries(b, count);
        return;
    }
    if (tip(a) && tip(b)) {
        ++count;
        return;
    }
    CountCherries(a, count);
    CountCherries(b, count);
}

long FitchModule::cherries() {
    // In a tree of three leaves each of the three possible pairs shares the one ring.
    if (n_ == 3) return 3;
    if (n_ == 4) return 1;
    long count = 0;
    CountCherries(start_, count);
    return count;
}

}  // namespace

// lNumJumble below 1 counts as 1. vRepCount may be null, which counts each pair once, and so may
// vNumCherry when the count is not wanted.
void BuildFitchTree(const numeric::DistMatrix& DistMat, int lOutgroup, bool bJumble, int lNumJumble, bool bGlobal,
                    bool bUserTree, std::string& sTree, double& dTreeLen, double& dVariance, bool bShowProgress,
                    ProgressSink* oProgressBar, long* vNumCherry, const numeric::Matrix* vRepCount) {
    const int n = DistMat.count();
    CheckTreeInput(DistMat, lOutgroup, 3, "BuildFitchTree");
    // The counts are read for indices up to n - 1, so a smaller matrix is refused before the
    // object is built.
    if (vRepCount && (vRepCount->rows() < static_cast<std::size_t>(n) ||
                      vRepCount->cols() < static_cast<std::size_t>(n)))
        RaiseError(errnum::SubscriptOutOfRange, "BuildFitchTree");

    FitchModule fitch(DistMat, vRepCount, bGlobal);
    if (bUserTree)
        fitch.evaluateUserTree(sTree, lOutgroup);
    else
        fitch.search(lOutgroup, bJumble, lNumJumble < 1 ? 1 : lNumJumble, bShowProgress ? oProgressBar : nullptr);

    // sTree is the input for a user tree and the output in both cases; it is replaced only now, so
    // an error on the way leaves it as it was.
    sTree = fitch.text();
    dVariance = fitch.variance();
    dTreeLen = fitch.treeLength();
    if (vNumCherry) *vNumCherry = fitch.cherries();
}

}  // namespace korvi::tree
