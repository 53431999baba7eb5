/*
 * Turns a tree into a picture for the window, a printed page or a metafile. PrepareTree reads a
 * text and PrepareTree2 takes a ready MyNode tree; BuildDrawingTree then copies it into a parallel
 * NAryNode tree with one NodeLabels entry per node. LayoutNode writes each node's place into its
 * Box, and DrawConnectors draws lines from those places, so it has to run second. rootSlot_ points
 * to whoever owns the source tree, the window or its caller. Printing changes the shared spacing
 * and places, and ShownLayoutKept puts them back.
 */
#include "tree/view/NaryLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>
#include <utility>

#include "foundation/CatchError.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"
#include "tree/model/TreeWalk.h"
#include "tree/view/clsEMF.h"

namespace korvi::tree {

namespace {

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int32_t Round(double value) { return static_cast<std::int32_t>(std::lround(value)); }

// Characters, not bytes, of a UTF-8 name.
std::int32_t CharacterCount(const std::string& text) {
    // The second and later bytes of a UTF-8 character have the top bits 10, which the mask 0xC0
    // turns into 0x80. Of the two bytes of "é", C3 and A9, only C3 is counted.
    return static_cast<std::int32_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A reader's reason without the tree text it may quote on its next lines.
std::string FirstLineOf(const std::string& reason) { return reason.substr(0, reason.find_first_of("\r\n")); }

bool IsNumeric(const std::string& text) { return !text.empty() && IsWholeNumber(text); }

// Visits the inner nodes below and including `start` (even a tip), children
// before their parent.
template <class Node, class Visit>
void WalkInnerPostOrder(Node& start, Visit visit) {
    // Used twice: WalkPostOrder visits tips even where it does not descend, so the visit needs the
    // same filter as the descent.
    const auto inner = [&start](const Node& node) { return !node.Tip || &node == &start; };
    WalkPostOrder(start, [&](Node& node) { if (inner(node)) visit(node); }, inner);
}

// The first leaf whose length from `from` along the branches is not a finite
// number (two lengths near the largest double add up to infinity), or
// nullptr. The walk goes up through parents as well as down, so that any
// inner node may stand for the root.
const MyNode* LeafBeyondFiniteLength(const MyNode& from) {
    // cameFrom is the neighbour the walk arrived from. Leaving it out is what keeps the walk from
    // turning back, since it may go both up and down.
    struct Step {
        const MyNode* node;
        const MyNode* cameFrom;
        double length;
    };
    std::vector<Step> pending{{&from, nullptr, 0.0}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        const MyNode& node = *step.node;
        // A starting node that is itself a tip is walked on from, not judged. Testing at the
        // leaves is enough, as a sum that has become infinite or NaN stays so whatever is added.
        if (node.Tip && &node != &from) {
            if (!std::isfinite(step.length)) return &node;
            continue;
        }
        for (const auto& child : node.Children)
            if (child.get() != step.cameFrom) pending.push_back({child.get(), &node, step.length + child->BranchLen});
        // The branch to the parent is stored in the lower node, so going up adds this node's own
        // length, while going down adds the child's.
        if (node.Parent && node.Parent != step.cameFrom)
            pending.push_back({node.Parent, &node, step.length + node.BranchLen});
    }
    return nullptr;
}

std::string LengthBeyondFinite(const MyNode& leaf, const std::string& root) {
    return "The length from " + root + " to the leaf " + leaf.Caption +
           " is not a finite number: its branch lengths add up to more than the largest number, 1.8e308.";
}

}  // namespace

// emfLineTo takes just the end point, so the start has to be set first; Text sets its place for
// emfPrint in the same way.
void MetafileSurface::Line(double x1, double y1, double x2, double y2) {
    emf_.emfMoveToEx(Round(x1), Round(y1));
    emf_.emfLineTo(Round(x2), Round(y2));
}

void MetafileSurface::Text(double x, double y, const std::string& text) {
    emf_.emfMoveToEx(Round(x), Round(y));
    emf_.emfPrint(text);
}

NaryLayout::NaryLayout(MeasureText measureLabel) : measure_(std::move(measureLabel)) { Picture.Width = FrameWidth; }

// Destroying the layout also hands the tree out, so the slot given to PrepareTree has to outlive
// this object unless ResetTreeWindow ran before.
NaryLayout::~NaryLayout() { ResetTreeWindow(); }

// at() throws for a node that is not part of the current drawing tree.
LabelInfo& NaryLayout::LabelOf(const NAryNode& node) { return NodeLabels.at(labelIndex_.at(&node)); }

void NaryLayout::SetCaption(NAryNode& node, const std::string& text) {
    // Labels size themselves to their caption.
    node.Box.Text = text;
    // Layout and connectors work from the box, so text and box size must change together; captions
    // are set here for that reason.
    const TextSize size = measure_(text);
    node.Box.Width = size.Width;
    node.Box.Height = size.Height;
}

// Destroys the old drawing tree and with it the nodes that the old labels point to, so both label
// tables start anew here too. The root has label 0 and lLabelCount restarts at 0, which gives the
// first child number 1.
void NaryLayout::NewDrawingRoot() {
    NAryRoot = std::make_unique<NAryNode>();
    NodeLabels.assign(1, LabelInfo{NAryRoot.get(), nullptr, "", false});
    labelIndex_.clear();
    labelIndex_[NAryRoot.get()] = 0;
    SetCaption(*NAryRoot, "0");
    lLabelCount = 0;
}

// slot becomes the owner. The returned reference stays good when the caller moves slot into a
// parent, because the node itself does not move.
NAryNode& NaryLayout::NewLabelledNode(std::unique_ptr<NAryNode>& slot, std::int32_t index) {
    slot = std::make_unique<NAryNode>();
    if (NodeLabels.size() <= static_cast<std::size_t>(index))
        NodeLabels.resize(index + 1);
    NodeLabels[index] = LabelInfo{slot.get(), nullptr, "", false};
    labelIndex_[slot.get()] = index;
    SetCaption(*slot, "");
    return *slot;
}

// A tree whose lengths are all zero has a longest path of 0; dividing by 1 instead keeps the scale
// finite.
double NaryLayout::SafeDivisor(double value) const { return std::isfinite(value) && value > 0 ? value : 1.0; }

// Dated and consensus trees get 0.01 on top: a longest path of 0.99 divides by 1.0, and one of 0
// by 0.01.
double NaryLayout::Divisor() const {
    return SafeDivisor(TreeType == TreeTypeNH0Dated1MRC2::NH ? dblMaxRootToTip : dblMaxRootToTip + 0.01);
}

// A point is 20 twips, so this allows one font height for each character, plus 1000: at size 8 a
// longest name of 10 characters takes 8 * 10 * 20 + 1000 = 2600.
void NaryLayout::UpdateNameMargin() { sngNameMargin = sngFontSize * lMaxNameLen * 20 + 1000; }

// The cast is there to share the switch; KeptTextSlot changes nothing itself, and the result is
// const again.
const std::string& NaryLayout::KeptText() const { return const_cast<NaryLayout*>(this)->KeptTextSlot(); }

// Picks by TreeType, so the type must be set before a text is stored. The texts of the other two
// types are left as they are.
std::string& NaryLayout::KeptTextSlot() {
    switch (TreeType) {
    case TreeTypeNH0Dated1MRC2::Dated:
        return sDatedTree;
    case TreeTypeNH0Dated1MRC2::MRC:
        return sMRCTree;
    default:
        return sNHTree;
    }
}

std::string NaryLayout::KeptTextExtension() const {
    switch (TreeType) {
    case TreeTypeNH0Dated1MRC2::Dated:
        return "Dated";
    case TreeTypeNH0Dated1MRC2::MRC:
        return "MRC";
    default:
        return "DND";
    }
}

namespace {

bool ReadTreeOfType(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr, std::unique_ptr<MyNode>& root,
                    std::string& reason) {
    // The readers work on a copy, so TreeStr stays as the caller gave it.
    std::string text = TreeStr;
    switch (type) {
    case TreeTypeNH0Dated1MRC2::NH:
        // The reader passes comments by itself, and a "[" in a quoted name is a letter of it.
        return ReadNHTree(text, root, false, reason, "");
    case TreeTypeNH0Dated1MRC2::Dated:
        return ReadNHTreeForDisplay(text, root, reason, "");
    default:
        return ReadNHTreeWithSupport(text, root, false, reason, "");
    }
}

}  // namespace

bool ReadTreeForWindow(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr, std::unique_ptr<MyNode>& root,
                       std::string& reason) {
    if (!ReadTreeOfType(type, TreeStr, root, reason))
        return false;
    // Every branch may be finite while a path is not; such a tree has no picture.
    if (const MyNode* leaf = LeafBeyondFiniteLength(*root)) {
        // root still holds the tree that was read although the result is false, so callers have to
        // go by the result, not by the pointer.
        reason = LengthBeyondFinite(*leaf, "the root");
        return false;
    }
    return true;
}

// A trial read into a local tree that is then dropped. An empty result means the text can be
// shown.
std::string TreeReadProblem(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr) {
    std::unique_ptr<MyNode> root;
    std::string reason;
    bool read = false;
    const std::optional<CaughtError> caught =
        CatchRunError([&] { read = ReadTreeForWindow(type, TreeStr, root, reason); });
    if (caught) {
        // A refusal is an answer about the text and becomes the returned reason; other errors are
        // passed on to the caller.
        if (!caught->refusal)
            RaiseAgain(*caught);
        return FirstLineOf(caught->description);
    }
    return read ? std::string() : FirstLineOf(reason);
}

bool NaryLayout::PrepareTree(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr, bool noBranch, bool noReRoot,
                             std::unique_ptr<MyNode>* handOut) {
    TreeType = type;
    bInNodeLabel = false;
    bNoBranch = noBranch;
    sngLineThick = 5;
    sngFontSize = 8;
    sngVertSpace = 100;
    bNoReRoot = noReRoot;
    Picture.Width = FrameWidth;
    bool rooted = false;
    lNumOTU = CountTreeOTUs(TreeStr, rooted);
    // The type and text are stored before the tree is read, so they have already changed when the
    // text turns out to be unreadable.
    KeptTextSlot() = TreeStr;
    if (std::string reason; !BuildTreeFromText(TreeStr, reason))
        korvi::Refuse(errnum::InvalidCall, "TreeToRootNode",
                      "The tree cannot be read. " + FirstLineOf(reason) + " Please correct the tree text.",
                      QuotedValue(TreeStr));
    // Done once until ResetTreeWindow clears the flag, so preparing another tree in the same
    // window leaves these settings alone.
    if (!bMenusSet) {
        bMenusSet = true;
        bSaveTreeVisible = true;
        if (TreeType != TreeTypeNH0Dated1MRC2::NH)
            bPasteVisible = false;
    }
    // With names wider than the picture the scale below would be negative and the tree would run
    // to the left. Doubling gives the branches as much room as the names: a margin of 12000 makes
    // the width 24000.
    if (Picture.Width < sngNameMargin)
        Picture.Width = 2 * sngNameMargin;
    // Every type divides by the plain longest length here; later redraws add
    // 0.01 for dated and consensus trees.
    dblScaleX = (Picture.Width - sngNameMargin) / SafeDivisor(dblMaxRootToTip);
    // Only the address is kept here. The window goes on owning the tree, and ResetTreeWindow moves
    // it into the slot.
    if (handOut) {
        bRootHandedOut = true;
        handOut_ = handOut;
    }
    return true;
}

bool NaryLayout::BuildTreeFromText(const std::string& TreeStr, std::string& reason) {
    std::unique_ptr<MyNode> root;
    // Comes before the reading, so after a failed read the drawing is a lone root and not the
    // previous tree.
    NewDrawingRoot();
    const bool read = ReadTreeForWindow(TreeType, TreeStr, root, reason);
    switch (TreeType) {
    case TreeTypeNH0Dated1MRC2::NH:
        if (bNoReRoot)
            bReRootEnabled = false;
        break;
    case TreeTypeNH0Dated1MRC2::Dated:
        bReRootEnabled = false;
        SetCaption(*NAryRoot, "");
        bInNodeLabel = true;
        break;
    default:
        SetCaption(*NAryRoot, "");
        NodeLabels[0].Tag.clear();
        bInNodeLabel = true;
        break;
    }
    if (!read)
        return false;
    // The window owns the tree from here on; PrepareTree2 points rootSlot_ at its caller's pointer
    // instead.
    rootSlot_ = &ownedRoot_;
    ownedRoot_ = std::move(root);
    // Has to come before BuildDrawingTree, which copies the branch lengths and adds up the paths.
    if (bNoBranch)
        SetCladogramLengths(*MyRoot());
    BuildDrawingTree(*MyRoot(), *NAryRoot, dblMaxRootToTip);
    UpdateNameMargin();
    return true;
}

// Draws at once, unlike PrepareTree. The source tree stays with the caller, whose pointer must
// remain valid until the window is reset.
void NaryLayout::PrepareTree2(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr,
                              std::unique_ptr<MyNode>& RootAsMyNode, std::int32_t numOTU, bool noBranch,
                              bool inNodeVisible, bool noReRoot) {
    // Checked before anything is changed, so a refused tree leaves the window as it was. Without
    // branch lengths the check is not needed, since SetCladogramLengths replaces them.
    if (const MyNode* leaf = noBranch ? nullptr : LeafBeyondFiniteLength(*RootAsMyNode))
        korvi::Refuse(errnum::InvalidCall, "PrepareTree2", LengthBeyondFinite(*leaf, "the root"));
    TreeType = type;
    bInNodeLabel = inNodeVisible;
    sngLineThick = 5;
    sngFontSize = 8;
    sngVertSpace = 100;
    Picture.Width = FrameWidth;
    lNumOTU = numOTU;
    bNoReRoot = noReRoot;
    if (bNoReRoot)
        bReRootEnabled = false;
    KeptTextSlot() = TreeStr;
    bNoBranch = noBranch;
    NewDrawingRoot();
    // A later re-rooting goes through this slot and so changes the caller's own pointer.
    rootSlot_ = &RootAsMyNode;
    if (bNoBranch)
        SetCladogramLengths(*MyRoot());
    BuildDrawingTree(*MyRoot(), *NAryRoot, dblMaxRootToTip);
    UpdateNameMargin();
    if (!bMenusSet) {
        bMenusSet = true;
        bSaveTreeVisible = true;
        if (TreeType != TreeTypeNH0Dated1MRC2::NH)
            bPasteVisible = false;
    }
    Picture.Clear();
    Picture.DrawWidth = static_cast<int>(sngLineThick / 2);
    Picture.FontSize = sngFontSize;
    if (Picture.Width < sngNameMargin)
        Picture.Width = 2 * sngNameMargin;
    // Overrides inNodeVisible: dated and consensus trees start with their inner labels shown.
    if (TreeType != TreeTypeNH0Dated1MRC2::NH)
        bInNodeLabel = true;
    if (TreeType == TreeTypeNH0Dated1MRC2::MRC) {
        // Needs the branch lengths that BuildDrawingTree has just copied, and must come before the
        // layout, which uses the new captions and lengths.
        MoveSupportToCaptions(*NAryRoot);
        SetCaption(*NAryRoot, "");
        NodeLabels[0].Tag.clear();
    }
    UpdateScaleX();
    sngLabelWidth = NAryRoot->Box.Width;
    sngLabelHeight = NAryRoot->Box.Height;
    // One row for each tip plus 1000: a spacing of 100, a label height of 200 and 10 tips give 300
    // * 10 + 1000 = 4000.
    Picture.Height = (sngVertSpace + sngLabelHeight) * lNumOTU + 1000;
    double y = 200;
    LayoutNode(*NAryRoot, 400, y, Picture, TextPlacement::Window);
    DrawConnectors(*NAryRoot, Picture);
}

// Replaces the source tree's lengths so that tips line up. A node's height is one more than its
// highest child's, which is why children come first. In ((a,b),c) the inner node has height 1 and
// the root 2, so a and b get 0.01, the inner node 0.01 and c 0.02: every tip ends at 0.02. This
// counts on tips having NodeHgt 0, which is not set here.
void NaryLayout::SetCladogramLengths(MyNode& root) {
    WalkInnerPostOrder(root, [](MyNode& node) {
        std::int32_t height = 0;
        for (auto& child : node.Children)
            height = std::max(height, child->NodeHgt);
        node.NodeHgt = height + 1;
        for (auto& child : node.Children)
            child->BranchLen = 0.01 * (node.NodeHgt - child->NodeHgt);
    });
}

// Used for the root and the inner nodes. NH and consensus trees take the node's index as caption
// and keep the name or support value as the tag; dated trees put their name, or else their
// distance to the tips, in the tag and leave the caption alone.
void NaryLayout::LabelDrawingNode(MyNode& M, NAryNode& A) {
    LabelInfo& label = LabelOf(A);
    label.Source = &M;
    switch (TreeType) {
    case TreeTypeNH0Dated1MRC2::NH:
        SetCaption(A, std::to_string(M.Index));
        label.Tag = M.Caption;
        break;
    case TreeTypeNH0Dated1MRC2::MRC:
        label.Tag = PlainNumberText(M.BootstrapVal);
        SetCaption(A, std::to_string(M.Index));
        break;
    case TreeTypeNH0Dated1MRC2::Dated:
        label.Tag = M.Caption.empty() ? FormatFixed(M.Dist2Tip, 3) : M.Caption;
        break;
    }
    // A negative length is drawn as 0, while the path totals in BuildDrawingTree still use the
    // signed value.
    A.BranchLen = std::max(M.BranchLen, 0.0);
    A.Tip = M.Tip;
    // Lets the root's path start with its own length. BuildDrawingTree sets an inner child's total
    // before it calls this.
    if (A.CumulatedBraLen == 0)
        A.CumulatedBraLen = A.BranchLen;
}

void NaryLayout::BuildDrawingTree(MyNode& M, NAryNode& A, double& L) {
    // Labels are numbered in pre-order: a node's children are numbered as
    // its walk reaches them, each inner child's subtree before the next child.
    struct Frame {
        MyNode* source;
        NAryNode* drawn;
        std::size_t next;
    };
    LabelDrawingNode(M, A);
    std::vector<Frame> stack{{&M, &A, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.source->Children.size()) {
            stack.pop_back();
            continue;
        }
        // next is advanced and the two nodes are fetched before the push_back below, which may
        // move the frames and leave top dangling.
        MyNode& C = *top.source->Children[top.next++];
        NAryNode& parent = *top.drawn;
        std::unique_ptr<NAryNode> slot;
        // In ((a,b),c) the root is 0, the inner node 1, a 2, b 3 and c 4. The number is the index
        // into NodeLabels.
        NAryNode& B = NewLabelledNode(slot, ++lLabelCount);
        LabelInfo& childLabel = NodeLabels[lLabelCount];
        childLabel.Source = &C;
        // The source length, negative ones included, so that a negative branch
        // shortens every path through it.
        B.CumulatedBraLen = parent.CumulatedBraLen + C.BranchLen;
        parent.Children.push_back(std::move(slot));
        if (C.Tip) {
            SetCaption(B, C.Caption);
            lMaxNameLen = std::max(lMaxNameLen, CharacterCount(C.Caption));
            if (TreeType == TreeTypeNH0Dated1MRC2::Dated)
                childLabel.Tag = C.Caption.empty() ? FormatFixed(C.Dist2Tip, 3) : C.Caption;
            else
                childLabel.Tag = PlainNumberText(C.BootstrapVal);
            B.BranchLen = std::max(C.BranchLen, 0.0);
            B.Tip = true;
            // Only tips count towards the longest path, and L is raised from the value the caller
            // passed in.
            L = std::max(L, B.CumulatedBraLen);
        } else {
            LabelDrawingNode(C, B);
            stack.push_back({&C, &B, 0});
        }
    }
}

void NaryLayout::PlaceLabel(NAryNode& A, double x, double top, DrawingSurface& S, TextPlacement placement) {
    A.Box.Left = x;
    A.Box.Top = top;
    // Only raised here, so a caller that wants the lowest label of a single drawing has to set it
    // to 0 first.
    dblMaxLabelTop = std::max(dblMaxLabelTop, top);

    const bool metafile = placement == TextPlacement::Metafile;
    if (A.Tip) {
        S.Text(metafile ? x + 60 : x, top, Caption(A));
    } else if (bInNodeLabel) {
        const LabelInfo& label = LabelOf(A);
        // An NH node without a name falls back to its number, while the other types show their tag
        // even when it is empty.
        const std::string& text =
            (TreeType != TreeTypeNH0Dated1MRC2::NH || !label.Tag.empty()) ? label.Tag : Caption(A);
        S.Text(x + A.Box.Width + (metafile ? 80 : 40), top, text);
    }
}

void NaryLayout::LayoutNode(NAryNode& A, double x, double& y, DrawingSurface& S, TextPlacement placement) {
    // Children are placed one below the other, each after the whole subtree
    // of the one before; a node sits at the mean top of its children and its
    // text follows theirs.
    struct Frame {
        NAryNode* node;
        double x;
        double yNext;  // where the next child starts
        double topSum;
        std::size_t next;
    };
    auto expands = [](const NAryNode& node) { return !node.Tip && !node.Children.empty(); };
    // Frames hold the x of a node and the y where its next child starts. With a start of 200, a
    // spacing of 100 and a label height of 200, two tips get the tops 400 and 700, and their
    // parent sits at 550.
    std::vector<Frame> stack{{&A, x, y, 0, 0}};
    double yEnd = y;  // where the subtree finished last ends
    while (!stack.empty()) {
        Frame& top = stack.back();
        NAryNode& node = *top.node;
        if (expands(node) && top.next < node.Children.size()) {
            NAryNode& C = *node.Children[top.next++];
            C.BranchLen = std::max(C.BranchLen, 0.0);
            // Tips stand two label widths further right than their branch length alone would put
            // them.
            const double cx = top.x + C.BranchLen * dblScaleX + (C.Tip ? 2 * sngLabelWidth : 0);
            if (expands(C)) {
                stack.push_back({&C, cx, top.yNext, 0, 0});
                continue;
            }
            PlaceLabel(C, cx, top.yNext + sngLabelHeight, S, placement);
            yEnd = top.yNext + sngLabelHeight;
        } else {
            double labelTop = top.yNext + sngLabelHeight;
            if (expands(node)) {
                // yNext already includes the gap below the last child. It is taken off here
                // because the parent adds one itself when it moves on.
                yEnd = top.yNext - sngVertSpace;
                labelTop = top.topSum / static_cast<double>(node.Children.size());
            } else {
                yEnd = labelTop;
            }
            PlaceLabel(node, top.x, labelTop, S, placement);
            stack.pop_back();
            // The starting node has no parent to update.
            if (stack.empty())
                break;
        }
        // A child's subtree is done: the parent moves on below it.
        Frame& parent = stack.back();
        // next was advanced when the child was started, so next - 1 is the child just finished.
        // Its Box.Top is final by now, which the mean needs.
        parent.topSum += parent.node->Children[parent.next - 1]->Box.Top;
        parent.yNext = yEnd + sngVertSpace;
    }
    y = yEnd;
}

// Each child gets a vertical line from its parent's height to its own, then a horizontal one out
// to it. The lines start at the middle of the node's right edge.
void NaryLayout::DrawConnectors(NAryNode& A, DrawingSurface& S) {
    // Each child's connectors are drawn after those of its own subtree.
    struct Frame {
        NAryNode* node;
        double px;
        double py;
        std::size_t next;
        bool below;  // the subtree of child `next` is drawn
    };
    auto start = [](NAryNode& node) {
        return Frame{&node, node.Box.Left + node.Box.Width, node.Box.Top + node.Box.Height / 2, 0, false};
    };
    std::vector<Frame> stack{start(A)};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->Children.size()) {
            stack.pop_back();
            continue;
        }
        NAryNode& C = *top.node->Children[top.next];
        // An inner child is met twice: first its subtree is pushed, then, with below set, its own
        // lines are drawn. Without the flag the walk would enter the same child again and again.
        if (!C.Tip && !top.below) {
            top.below = true;
            stack.push_back(start(C));
            continue;
        }
        const double cy = C.Box.Top + C.Box.Height / 2;
        // The line to an inner node runs on to the right edge of its box, where the lines to that
        // node's children begin; a tip's line stops at its name.
        const double cx = C.Tip ? C.Box.Left : C.Box.Left + C.Box.Width;
        S.Line(top.px, top.py, top.px, cy);
        // A child on a very short branch with a narrower caption can end left of the parent's
        // line. The line then moves left for this child's horizontal part and for the children
        // after it.
        if (top.px > cx)
            top.px = cx;
        S.Line(top.px, cy, cx, cy);
        ++top.next;
        top.below = false;
    }
}

// Writes new places into the nodes' boxes whatever the surface is, so drawing on a page also moves
// the labels of the window unless ShownLayoutKept is in force.
void NaryLayout::DrawTree(DrawingSurface& S, TextPlacement placement) {
    if (!NAryRoot)
        return;
    double y = 200;
    LayoutNode(*NAryRoot, 400, y, S, placement);
    DrawConnectors(*NAryRoot, S);
}

void NaryLayout::UseTypeSettings() {
    if (!NAryRoot)
        return;
    switch (TreeType) {
    case TreeTypeNH0Dated1MRC2::Dated:
        SetCaption(*NAryRoot, "");
        bInNodeLabel = true;
        bReRootEnabled = false;
        break;
    case TreeTypeNH0Dated1MRC2::MRC:
        SetCaption(*NAryRoot, "");
        bInNodeLabel = true;
        bDrawScaleEnabled = false;
        NodeLabels[0].Tag.clear();
        break;
    default:
        if (bNoReRoot)
            bReRootEnabled = false;
        break;
    }
}

void NaryLayout::RedrawTree(bool scaleBar) {
    Picture.Clear();
    Picture.DrawWidth = static_cast<int>(sngLineThick / 2);
    Picture.FontSize = sngFontSize;
    // May blank the root's caption and so change its box, hence it comes before the label size is
    // read from that box.
    UseTypeSettings();
    if (NAryRoot) {
        sngLabelWidth = NAryRoot->Box.Width;
        sngLabelHeight = NAryRoot->Box.Height;
    }
    DrawTree(Picture);
    // The height depends on the lowest label, known only after the tree is laid out. DrawScaleBar
    // sets the height by itself.
    if (scaleBar)
        DrawScaleBar(Picture, dblMaxRootToTip);
    else
        Picture.Height = sngVertSpace * 5 + dblMaxLabelTop;
}

// Gives 1 for a T above 1, otherwise the power of ten at T's first non-zero decimal: 0.25 gives
// 0.1 and 0.034 gives 0.01. A T of exactly 1 or 0 has no decimals and gives 0.1.
double NaryLayout::ScaleBarLength(double T) {
    if (T > 1)
        return 1;
    // The first non-zero decimal of T's shortest fixed-point text.
    char buffer[400];
    // The shortest fixed text of a double no larger than 1 has fewer than 330 characters, so the
    // buffer is long enough.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, T, std::chars_format::fixed);
    const std::string text(buffer, result.ptr);
    const auto point = text.find('.');
    const std::string decimals = point == std::string::npos ? "" : text.substr(point + 1);
    const auto firstNonZero = decimals.find_first_not_of('0');
    const auto i = firstNonZero == std::string::npos ? decimals.size() + 1 : firstNonZero + 1;
    return std::pow(10.0, -static_cast<double>(i));
}

// Must follow the layout, since it starts from the root's place. The bar uses the same dblScaleX
// as the branches and can be measured against them.
void NaryLayout::DrawScaleBar(DrawingSurface& S, double T, TextPlacement placement) {
    if (!NAryRoot)
        return;
    const double x0 = NAryRoot->Box.Left + 200;
    const double y = ScaleBarTop();
    // Only the window's picture grows to hold the bar; the size of a page or metafile is set by
    // its own caller.
    if (&S == &Picture)
        Picture.Height = sngVertSpace * 10 + y;
    const double yLine = y + sngVertSpace * 2.5;
    const double bar = ScaleBarLength(T);
    const double x1 = x0 + bar * dblScaleX;
    S.Line(x0, yLine, x1, yLine);
    // In the window and on pages the number starts about 41 percent along the bar: for a bar from
    // 600 to 1600 it is at 1012. In a metafile it starts at the bar's end.
    const double textX = placement == TextPlacement::Metafile ? x1 : x1 - (x1 - x0) / 1.7;
    S.Text(textX, y, PlainNumberText(bar));
}

// Shows each inner node's length as its caption and then draws that branch with the fixed length
// 0.01; tips keep theirs. It may run once for each built tree, as a second run would caption the
// inner nodes 0.01. The start node is skipped, and its caption is left to the caller.
void NaryLayout::MoveSupportToCaptions(NAryNode& A) {
    WalkInnerPostOrder(A, [&](NAryNode& node) {
        if (&node == &A)
            return;
        SetCaption(node, PlainNumberText(node.BranchLen));
        node.BranchLen = 0.01;
    });
}

void NaryLayout::ChangeFontSize(double size) {
    sngFontSize = size;
    UpdateNameMargin();
    // The scale stays as it is and the width follows the new name margin. Trees other than NH
    // reserve 0.1 length units per tip after the first, so 11 tips take 1 unit. Nothing is redrawn
    // here.
    const double needed = TreeType == TreeTypeNH0Dated1MRC2::NH
                              ? sngNameMargin + dblScaleX * dblMaxRootToTip
                              : sngNameMargin + (lNumOTU - 1) * dblScaleX * 0.1;
    Picture.Width = needed > FrameWidth ? needed : FrameWidth;
}

void NaryLayout::ScaleVerticalSpace(bool up) {
    if (!NAryRoot)
        return;
    // The root's box is changed because RedrawTree takes the label height of the whole drawing
    // from it. Growth stops once the height reaches 200, so 190 becomes 209 and then stays, while
    // the spacing goes on growing. One step up and one down give 0.99 of the spacing, not the old
    // value.
    double& labelHeight = NAryRoot->Box.Height;
    if (up) {
        sngVertSpace *= 1.1;
        if (labelHeight < 200)
            labelHeight *= 1.1;
    } else {
        sngVertSpace *= 0.9;
        labelHeight *= 0.9;
    }
}

void NaryLayout::ScaleHorizontalSpace(bool up) {
    dblScaleX *= up ? 1.1 : 0.9;
    // The same 0.01 as in Divisor, so that the width matches the length the tree is scaled by.
    const double length = TreeType == TreeTypeNH0Dated1MRC2::NH ? dblMaxRootToTip : dblMaxRootToTip + 0.01;
    const double needed = sngNameMargin + length * dblScaleX;
    Picture.Width = needed > FrameWidth ? needed : FrameWidth;
}

// Does not call RedrawTree, because UseTypeSettings would turn the labels of dated and consensus
// trees back on and undo the change.
void NaryLayout::ToggleInNodeLabel(bool scaleBar) {
    Picture.Clear();
    bInNodeLabel = !bInNodeLabel;
    DrawTree(Picture);
    if (scaleBar)
        DrawScaleBar(Picture, dblMaxRootToTip);
    else
        Picture.Height = sngVertSpace * 5 + dblMaxLabelTop;
}

void NaryLayout::ShowReRootLabels() {
    // Only inner nodes are offered: a tip whose name happens to be a number
    // is no node number.
    for (LabelInfo& label : NodeLabels)
        label.Visible = label.Node && label.Source && !label.Source->Tip && IsNumeric(Caption(*label.Node));
}

void NaryLayout::HideLabels() {
    for (LabelInfo& label : NodeLabels)
        label.Visible = false;
}

void NaryLayout::ReRootAtLabel(std::size_t index, bool scaleBar) {
    // Fetched now because NewDrawingRoot discards NodeLabels. The source node outlives that, as it
    // belongs to the source tree.
    MyNode* node = NodeLabels.at(index).Source;
    // Tested before anything changes, so a refusal leaves the tree and the window as they were. A
    // tree can be finite from its old root and not from this node, because different paths add up.
    if (const MyNode* leaf = node && !node->Tip && !bNoBranch ? LeafBeyondFiniteLength(*node) : nullptr)
        korvi::Refuse(errnum::InvalidCall, "ReRootAtLabel", LengthBeyondFinite(*leaf, "this node"));
    HideLabels();
    if (node && !node->Tip && MyRoot()) {
        // Works on the slot, so whoever owns the tree gets the new root, and the kept text is then
        // written from the re-rooted tree.
        ReRootAtNode(*rootSlot_, node);
        KeptTextSlot() = ShownTreeText();
    }
    NewDrawingRoot();
    // Node heights depend on the root, so the even lengths have to be worked out again.
    if (bNoBranch)
        SetCladogramLengths(*MyRoot());
    BuildDrawingTree(*MyRoot(), *NAryRoot, dblMaxRootToTip);
    UpdateNameMargin();
    UpdateScaleX();
    RedrawTree(scaleBar);
}

// Consensus trees are written with support even when drawn without branches. For the others
// bNoBranch drops the lengths, which are then those of SetCladogramLengths and not the tree's own.
std::string NaryLayout::ShownTreeText() const {
    std::string text;
    double length = 0.0;
    if (TreeType == TreeTypeNH0Dated1MRC2::MRC)
        TreeToNHWithSupport(*MyRoot(), text, length);
    else if (bNoBranch)
        TreeToNHTopology(*MyRoot(), text);
    else
        TreeToNHString(*MyRoot(), text, length);
    return text + ";";
}

namespace {

// The drawing of a page begins 200 twips below the page's top.
constexpr double kDrawingTop = 200;
// Names squeezed onto one page keep a fifth of their row free, so that
// neighbours never touch.
constexpr double kNameShareOfRow = 0.8;

// How far down a drawing reaches: its lowest line, or the foot of its lowest
// text, `textHeight` below the text's top.
double DrawingFoot(const TreePicture& drawing, double textHeight) {
    // Starting at the drawing's top makes an empty drawing end there.
    double foot = kDrawingTop;
    for (const auto& line : drawing.Lines)
        foot = std::max({foot, line.y1, line.y2});
    for (const auto& text : drawing.Texts)
        foot = std::max(foot, text.y + textHeight);
    return foot;
}

// Brings a drawing taller than the page onto it: every place moves up towards
// the drawing's top by one factor, and the names shrink only once their rows,
// `rowPitch` apart at full size, would be too close for them.
void SqueezeOntoPage(TreePicture& page, double pageHeight, double textHeight, double rowPitch) {
    double lowestText = kDrawingTop, lowestLine = kDrawingTop;
    for (const auto& text : page.Texts)
        lowestText = std::max(lowestText, text.y);
    for (const auto& line : page.Lines)
        lowestLine = std::max({lowestLine, line.y1, line.y2});
    const double room = pageHeight - kDrawingTop;
    // Names at full size while their rows leave them room; below that factor
    // they shrink with the rows.
    const double shrinksBelow = textHeight / (kNameShareOfRow * rowPitch);
    // At full size the lowest name still needs its whole height, so that is taken off the room
    // first. With a text height of 200 and rows 500 apart, names shrink below 200 / (0.8 * 500) =
    // 0.5. A room of 10000 for a lowest text 20000 down gives 0.49, too little, so the next step
    // works out 10000 / (20000 + 400), about 0.4902.
    double factor = (room - textHeight) / (lowestText - kDrawingTop);
    // Written as a negation so that a NaN, from a lowest text at the drawing's top and no room
    // left, takes this way too.
    if (!(factor >= shrinksBelow))
        factor = room / (lowestText - kDrawingTop + kNameShareOfRow * rowPitch);
    // The line of a scale bar lies below its number, so the lowest line can ask for a smaller
    // factor than the texts do.
    if (lowestLine > kDrawingTop)
        factor = std::min(factor, room / (lowestLine - kDrawingTop));
    // The drawing is only ever squeezed, not stretched; this also catches the infinite factor that
    // texts all at the top lead to.
    factor = std::min(factor, 1.0);
    const auto moved = [factor](double y) { return kDrawingTop + factor * (y - kDrawingTop); };
    for (auto& text : page.Texts)
        text.y = moved(text.y);
    for (auto& line : page.Lines) {
        line.y1 = moved(line.y1);
        line.y2 = moved(line.y2);
    }
    // Above shrinksBelow the size stays. In the example above it becomes 0.4902 / 0.5, or 98
    // percent, and the lowest name ends exactly at the foot of the page.
    page.FontSize *= std::min(1.0, factor / shrinksBelow);
}

}  // namespace

// What laying the tree out on a page or a metafile changes of the window's
// drawing: its spacing, x scale, picture width and label places. Kept while
// the page is laid out and put back after, so that a print leaves the
// window as it was and the next print starts from the same settings.
class NaryLayout::ShownLayoutKept {
public:
    explicit ShownLayoutKept(NaryLayout& layout)
        : layout_(layout),
          vertSpace_(layout.sngVertSpace),
          scaleX_(layout.dblScaleX),
          labelHeight_(layout.sngLabelHeight),
          maxLabelTop_(layout.dblMaxLabelTop),
          pictureWidth_(layout.Picture.Width),
          inNodeLabel_(layout.bInNodeLabel) {
        // Places are stored in the order of NodeLabels and put back by index, so the tree must not
        // be rebuilt while this object lives. A label without a node takes a dummy entry to keep
        // the order.
        for (const LabelInfo& label : layout.NodeLabels)
            places_.push_back(label.Node ? std::pair{label.Node->Box.Left, label.Node->Box.Top} : std::pair{0.0, 0.0});
    }
    // Restoring in the destructor also covers a drawing that ends with an exception.
    ~ShownLayoutKept() {
        layout_.sngVertSpace = vertSpace_;
        layout_.dblScaleX = scaleX_;
        layout_.sngLabelHeight = labelHeight_;
        layout_.dblMaxLabelTop = maxLabelTop_;
        layout_.Picture.Width = pictureWidth_;
        layout_.bInNodeLabel = inNodeLabel_;
        for (std::size_t i = 0; i < places_.size() && i < layout_.NodeLabels.size(); ++i)
            if (NAryNode* node = layout_.NodeLabels[i].Node)
                std::tie(node->Box.Left, node->Box.Top) = places_[i];
    }
    // A copy would restore the same layout a second time.
    ShownLayoutKept(const ShownLayoutKept&) = delete;
    ShownLayoutKept& operator=(const ShownLayoutKept&) = delete;

private:
    NaryLayout& layout_;
    const double vertSpace_, scaleX_, labelHeight_, maxLabelTop_, pictureWidth_;
    const bool inNodeLabel_;
    std::vector<std::pair<double, double>> places_;
};

// Scales the spacing from size 8 to the current font: 100 stays 100 at size 8 and becomes 50 at
// size 16. It works on the current value, so a second call would shrink it again; its callers hold
// a ShownLayoutKept.
void NaryLayout::UsePrintSpacing() { sngVertSpace = std::trunc(sngVertSpace * 8 / sngFontSize); }

void NaryLayout::PrintOnePage(TreePicture& page, double printerWidth, double printerHeight, double textHeight,
                              bool scaleBar) {
    const ShownLayoutKept shown(*this);
    const double shownLabelHeight = sngLabelHeight;
    UsePrintSpacing();
    Picture.Width = printerWidth;
    UpdateScaleX();
    // The scale bar goes below the page's own lowest label.
    const auto draw = [&] {
        page.Clear();
        page.FontSize = sngFontSize;
        // PlaceLabel only raises this value, so the window's lowest label would otherwise push the
        // scale bar down the page.
        dblMaxLabelTop = 0;
        DrawTree(page);
        if (scaleBar)
            DrawScaleBar(page, dblMaxRootToTip);
    };
    draw();
    if (DrawingFoot(page, textHeight) > printerHeight) {
        SqueezeOntoPage(page, printerHeight, textHeight, shownLabelHeight + sngVertSpace);
    } else if (lNumOTU > 0) {
        // The tree fills the page: the tips spread down to where the last
        // label and the scale bar still fit.
        const double free = printerHeight - kDrawingTop - std::max(shownLabelHeight, textHeight) -
                            (lNumOTU + 9) * sngVertSpace;
        // The room taken off covers the gaps between tips and ten more below the last. For 10 tips
        // on a page 15000 high, with a spacing of 100 and heights of 200, free is 15000 - 200 -
        // 200 - 1900 = 12700 and each tip gets 1270. Rows are only made taller; where they already
        // fill the page the first drawing stands.
        if (free / lNumOTU > sngLabelHeight) {
            sngLabelHeight = free / lNumOTU;
            draw();
        }
    }
}

std::string NaryLayout::OnePageTooSmallQuestion(const TreePicture& page) const {
    // An empty text means there is nothing to ask. The page must have been laid out by
    // PrintOnePage before, as that sets the font size tested here.
    if (page.FontSize >= kSmallestReadableFontSize)
        return "";
    return "The " + std::to_string(lNumOTU) + " tips fit on one page only with names " +
           FormatFixed(page.FontSize, 1) +
           " points high, too small to read on paper (a PDF of the page can be magnified). 'Print tree (multiple "
           "pages)' prints them at their size.\r\n\r\nPrint them on one page anyway?";
}

TreePicture NaryLayout::LargePrintPicture(double printerWidth, double textHeight) {
    const ShownLayoutKept shown(*this);
    TreePicture picture;
    picture.DrawWidth = Picture.DrawWidth;
    picture.FontSize = Picture.FontSize;
    // 0.7 of the page's width, wider where the names take more than 0.4 of
    // it (large names on narrow paper), so that they stay on the page.
    const double pageWidth = std::trunc(printerWidth);
    // On a page 10000 wide a name margin of 3000 gives 7000 and one of 5000 gives 8000; the page's
    // width is the upper limit.
    picture.Width = std::min(pageWidth, std::max(pageWidth * 0.7, sngNameMargin + pageWidth * 0.3));
    Picture.Width = picture.Width;
    UsePrintSpacing();
    UpdateScaleX();
    DrawTree(picture);
    // The spacing printed differs from the one shown at other font sizes
    // than 8: the picture ends below its own lowest name, so that no name
    // is left off the pages.
    double lowestText = 0;
    for (const auto& text : picture.Texts)
        lowestText = std::max(lowestText, text.y);
    // Takes the larger of the usual space below the lowest name and the real foot of the drawing,
    // so that neither lines nor tall text are cut off.
    picture.Height = std::max(sngVertSpace * 5 + lowestText, DrawingFoot(picture, textHeight));
    return picture;
}

void NaryLayout::BuildTreeMetafile(clsEMF& writer, bool scaleBar) {
    const ShownLayoutKept shown(*this);
    writer.SetEmfTop(0);
    writer.SetEmfLeft(0);
    // The size comes from the window's picture; the height is replaced further down if a scale bar
    // is drawn.
    writer.SetEmfHeight(Round(Picture.Height));
    writer.SetEmfWidth(Round(Picture.Width));
    UsePrintSpacing();
    if (TreeType != TreeTypeNH0Dated1MRC2::NH)
        bInNodeLabel = true;
    // Scales to the writer's whole-number width, the one the metafile really has.
    dblScaleX = (writer.GetEmfWidth() - sngNameMargin) / Divisor();
    MetafileSurface surface(writer);
    DrawTree(surface, TextPlacement::Metafile);
    if (scaleBar) {
        // The bar's place is known only after the tree is drawn, so the height is corrected here,
        // before emfEndDoc closes the metafile.
        writer.SetEmfHeight(Round(sngVertSpace * 10 + ScaleBarTop()));
        DrawScaleBar(surface, dblMaxRootToTip, TextPlacement::Metafile);
    }
    writer.emfEndDoc();
}

void NaryLayout::ResetTreeWindow() {
    NAryRoot.reset();
    NodeLabels.clear();
    labelIndex_.clear();
    // Fills the caller's slot if PrepareTree was given one. Clearing handOut_ below makes a second
    // call, such as the destructor's, leave that slot alone.
    if (bRootHandedOut && handOut_)
        *handOut_ = std::move(ownedRoot_);
    ownedRoot_.reset();
    // Lets go of a caller's pointer taken by PrepareTree2; that tree is not deleted here.
    rootSlot_ = &ownedRoot_;
    handOut_ = nullptr;
    bRootHandedOut = false;
    // BuildDrawingTree and PlaceLabel only raise the longest path, the longest name and the lowest
    // label, so these must be cleared or the next tree would be scaled by this one.
    dblMaxRootToTip = 0;
    sNHTree.clear();
    sDatedTree.clear();
    sMRCTree.clear();
    TreeType = TreeTypeNH0Dated1MRC2::NH;
    dblMaxLabelTop = 0;
    sngVertSpace = 0;
    lLabelCount = 0;
    bMenusSet = false;
    lNumOTU = 0;
    lMaxNameLen = 0;
    sngNameMargin = 0;
}

}  // namespace korvi::tree
