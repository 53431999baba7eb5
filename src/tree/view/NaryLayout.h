#pragma once
// The drawing of the tree window, apart from any display: the drawing tree
// with one label per node, node places in twips, branch lines, texts, the
// scale bar, cladogram lengths and re-rooting. The window hands in how wide
// and high a label's text is, and paints what is drawn here; printing and the
// metafile copy draw the same layout on other surfaces.
//
// Places follow one rule: with the root's label at x = 400 and the first tip
// at y = 200, tips follow each other at a pitch of label height + vertical
// spacing, a node sits its branch length x dblScaleX right of its parent, and
// a tip a further 2 x the root label's width.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tree/model/MyNode.h"
#include "tree/model/NAryNode.h"
#include "tree/model/NarySupport.h"

namespace korvi::tree {

class clsEMF;

struct TextSize {
    double Width = 0;
    double Height = 0;
};
// Size in twips of a node label showing the text.
using MeasureText = std::function<TextSize(const std::string&)>;

// Where a tree is drawn: the window's picture, a printer page or a metafile.
// Coordinates are twips, y growing downward.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;
    virtual void Clear() = 0;
    virtual void Line(double x1, double y1, double x2, double y2) = 0;
    // Text with its top-left corner at (x, y).
    virtual void Text(double x, double y, const std::string& text) = 0;
};

// The window's picture: what was drawn on it, kept so that repainting never
// lays the tree out again, with its size and drawing settings.
class TreePicture : public DrawingSurface {
public:
    struct LineItem {
        double x1, y1, x2, y2;
    };
    struct TextItem {
        double x, y;
        std::string text;
    };

    void Clear() override {
        Lines.clear();
        Texts.clear();
    }
    void Line(double x1, double y1, double x2, double y2) override { Lines.push_back({x1, y1, x2, y2}); }
    void Text(double x, double y, const std::string& text) override { Texts.push_back({x, y, text}); }

    std::vector<LineItem> Lines;
    std::vector<TextItem> Texts;
    double Width = 0;   // twips
    double Height = 0;  // twips
    int DrawWidth = 1;  // pixels
    double FontSize = 8;
};

// A metafile writer as a surface: every coordinate rounded to whole twips.
class MetafileSurface : public DrawingSurface {
public:
    explicit MetafileSurface(clsEMF& writer) : emf_(writer) {}
    void Clear() override {}
    void Line(double x1, double y1, double x2, double y2) override;
    void Text(double x, double y, const std::string& text) override;

private:
    clsEMF& emf_;
};

// Texts on the window and the printer sit at the label's corner; in the
// metafile a little further right.
enum class TextPlacement { Window, Metafile };

// One element of the label array: the drawing node it belongs to, the tree
// node it shows (so that a click finds its node whatever the caption says)
// and its second text.
struct LabelInfo {
    NAryNode* Node = nullptr;
    MyNode* Source = nullptr;
    std::string Tag;
    bool Visible = false;
};

// Reads tree text as the tree window reads a tree of this type (ordinary
// Newick without its comments, consensus trees with their support values,
// dated trees with their ages). True and the root when read; false and the
// reader's reason when the parentheses do not balance or the length from the
// root to a leaf is not a finite number. Other malformed text raises the
// reader's refusal.
bool ReadTreeForWindow(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr, std::unique_ptr<MyNode>& root,
                       std::string& reason);

// Why the tree window cannot read the text as a tree of this type (the
// first line of the reader's reason), or empty when it can.
std::string TreeReadProblem(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr);

class NaryLayout {
public:
    explicit NaryLayout(MeasureText measureLabel);
    ~NaryLayout();

    // ---- the window's drawing state ----
    TreeTypeNH0Dated1MRC2 TreeType = TreeTypeNH0Dated1MRC2::NH;
    std::int32_t lNumOTU = 0;
    std::int32_t lLabelCount = 0;
    double dblMaxLabelTop = 0;
    std::string sNHTree;
    std::string sMRCTree;
    std::string sDatedTree;
    double sngVertSpace = 100;
    double sngFontSize = 8;
    double sngLineThick = 5;
    double sngLabelWidth = 0;
    double sngLabelHeight = 0;
    bool bRootHandedOut = false;
    std::unique_ptr<NAryNode> NAryRoot;
    bool bInNodeLabel = false;
    double dblMaxRootToTip = 0;
    double dblScaleX = 0;
    std::int32_t lMaxNameLen = 0;
    double sngNameMargin = 0;
    bool bNoBranch = false;
    bool bNoReRoot = false;
    bool bMenusSet = false;

    TreePicture Picture;
    double FrameWidth = 10335;  // twips of the frame that shows the picture
    double FrameHeight = 6615;
    std::vector<LabelInfo> NodeLabels;

    // Menu and control states that drawing decides; the window shows them.
    bool bReRootEnabled = true;
    bool bDrawScaleEnabled = true;
    bool bSaveTreeVisible = false;
    bool bPasteVisible = true;

    // ---- the tree shown ----
    MyNode* MyRoot() const { return rootSlot_->get(); }

    // The drawing steps of PlotTree before the picture is drawn: records the
    // settings, keeps the text, reads it, builds the drawing tree and sets the
    // x scale. True when drawn; a text that cannot be read is refused with the
    // reader's reason and the text. With handOut, the tree read goes to
    // *handOut when the window is reset.
    bool PrepareTree(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr, bool noBranch, bool noReRoot,
                     std::unique_ptr<MyNode>* handOut);
    // PlotTree2 up to showing: the caller's tree is drawn (not copied), so
    // re-rooting and ignoring branch lengths change it. A tree with a leaf
    // beyond a finite length from the root is refused.
    void PrepareTree2(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr, std::unique_ptr<MyNode>& RootAsMyNode,
                      std::int32_t numOTU, bool noBranch, bool inNodeVisible, bool noReRoot);

    // False, with the reader's reason, when the text cannot be read.
    bool BuildTreeFromText(const std::string& TreeStr, std::string& reason);
    void SetCladogramLengths(MyNode& root);
    // Mirrors the tree below M into A, numbering the labels; L becomes the
    // longest root-to-tip length when longer.
    void BuildDrawingTree(MyNode& M, NAryNode& A, double& L);
    // Places the labels of A's subtree with A at x and its first tip at y,
    // drawing their texts; y becomes where the subtree ends.
    void LayoutNode(NAryNode& A, double x, double& y, DrawingSurface& S, TextPlacement placement);
    void DrawConnectors(NAryNode& A, DrawingSurface& S);
    void DrawTree(DrawingSurface& S, TextPlacement placement = TextPlacement::Window);
    void RedrawTree(bool scaleBar);
    void DrawScaleBar(DrawingSurface& S, double T, TextPlacement placement = TextPlacement::Window);
    void MoveSupportToCaptions(NAryNode& A);

    // The divisor of the x scale: the longest root-to-tip length (+ 0.01 for
    // dated and consensus trees); 1 for a tree whose tips all lie at the root,
    // which has no length to scale.
    double Divisor() const;
    double SafeDivisor(double value) const;
    void UpdateNameMargin();
    // Names wider than the picture leave the branches no room, rather than
    // turning them back towards the root.
    void UpdateScaleX() { dblScaleX = std::max(0.0, Picture.Width - sngNameMargin) / Divisor(); }
    // The top of the scale bar's number.
    double ScaleBarTop() const { return sngVertSpace * 5 + dblMaxLabelTop; }

    // ---- view controls ----
    void ChangeFontSize(double size);
    void ScaleVerticalSpace(bool up);
    void ScaleHorizontalSpace(bool up);
    void ToggleInNodeLabel(bool scaleBar);
    // Shows the labels of the nodes that can become the root.
    void ShowReRootLabels();
    void HideLabels();
    // Makes the node of the label the root and draws the tree again; refused,
    // with the tree as it was, when a leaf would lie beyond a finite length.
    void ReRootAtLabel(std::size_t index, bool scaleBar);

    // ---- printing and pictures ----
    // A print and a metafile lay the tree out from the window's settings,
    // their rows drawn closer by 8 / font size, and leave the window's
    // settings and drawing as they were.
    //
    // Draws the tree for a printer page of the given inner size (twips),
    // filling the page's width and its height; a tree taller than the page is
    // squeezed onto it whole, its names made smaller where their rows come
    // too close (the page's FontSize says how small). `textHeight` is how
    // tall a text is at the window's font size.
    void PrintOnePage(TreePicture& page, double printerWidth, double printerHeight, double textHeight,
                      bool scaleBar);
    // Names smaller than this many points are hard to read on paper.
    static constexpr double kSmallestReadableFontSize = 4;
    // What to ask before printing a page whose names came out too small to
    // read, or "" when they can be read.
    std::string OnePageTooSmallQuestion(const TreePicture& page) const;
    // The tree laid out at 0.7 of the printer's width (more where the names
    // need it), as tall as its names need (each `textHeight` tall), to be
    // printed in page-high strips.
    TreePicture LargePrintPicture(double printerWidth, double textHeight);
    // Records the tree into the writer and completes its file.
    void BuildTreeMetafile(clsEMF& writer, bool scaleBar);
    // The tree as the window now shows it (after re-rooting), in the form of
    // its type: lengths with 5 decimals, none for a tree shown without them.
    std::string ShownTreeText() const;
    // The tree text kept for the type shown; re-rooting replaces it by the
    // tree as shown, so that saving and copying give what the user sees.
    const std::string& KeptText() const;
    // File extension offered for the kept text.
    std::string KeptTextExtension() const;

    // Forgets the tree; a tree that was asked for goes to its caller.
    void ResetTreeWindow();

    // Length of the scale bar for a longest root-to-tip length T: 1 above 1,
    // else 0.1, 0.01, ... by the first non-zero decimal of T.
    static double ScaleBarLength(double T);

    LabelInfo& LabelOf(const NAryNode& node);
    const std::string& Caption(const NAryNode& node) const { return node.Box.Text; }
    void SetCaption(NAryNode& node, const std::string& text);

private:
    class ShownLayoutKept;
    void UsePrintSpacing();
    void NewDrawingRoot();
    void LabelDrawingNode(MyNode& M, NAryNode& A);
    void PlaceLabel(NAryNode& A, double x, double top, DrawingSurface& S, TextPlacement placement);
    NAryNode& NewLabelledNode(std::unique_ptr<NAryNode>& slot, std::int32_t index);
    void UseTypeSettings();
    std::string& KeptTextSlot();

    MeasureText measure_;
    std::unique_ptr<MyNode> ownedRoot_;
    std::unique_ptr<MyNode>* rootSlot_ = &ownedRoot_;
    std::unique_ptr<MyNode>* handOut_ = nullptr;
    std::unordered_map<const NAryNode*, std::size_t> labelIndex_;
};

}  // namespace korvi::tree
