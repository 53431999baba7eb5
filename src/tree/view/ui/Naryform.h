#pragma once
// The tree window ("Tree Tool"): shows one tree as a right-facing phylogram
// or cladogram, lets the user change font size, line thickness and spacing,
// toggle inner-node texts, ignore branch lengths and re-root by clicking a
// node; prints on one or several pages, saves the picture (bitmap, metafile,
// SVG, PDF) or the tree text, copies and pastes. The layout itself is
// NaryLayout's; this window paints it and runs the commands.

#include <QDialog>
#include <QSpinBox>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ui/SimpTool.h"
#include "tree/model/MyNode.h"
#include "tree/model/NarySupport.h"
#include "tree/view/NaryLayout.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QImage;
class QPainter;
class QPaintDevice;
class QPrinter;
class QScrollArea;

namespace korvi {
class QtHost;
}

namespace korvi::tree {

// A spin button whose up and down clicks count, whatever its value.
class SpinButton : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;
    void stepBy(int steps) override;

signals:
    void upClick();
    void downClick();

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

class Naryform;

// Picture1: paints what the layout drew, and the node labels offered for re-rooting.
class TreePictureBox : public QWidget {
    Q_OBJECT
public:
    explicit TreePictureBox(Naryform& form);
    // The label under a point of the box (pixels), when it is shown.
    std::optional<std::size_t> VisibleLabelAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Naryform& form_;
};

class Naryform : public QDialog {
    Q_OBJECT
public:
    static constexpr double kTwipsPerPixel = 15;

    explicit Naryform(QWidget* parent = nullptr);
    ~Naryform() override;

    // Draws a tree given as text; with bFresh shows the window modally and
    // returns when it is closed. With bOutRootNode the tree read goes to
    // *Root when the window closes.
    void PlotTree(TreeTypeNH0Dated1MRC2 TreeTypeNH0Dated1MRC2, const std::string& TreeStr, bool bNoBranch,
                  bool bFresh, bool bOutRootNode, std::unique_ptr<MyNode>* Root, bool bNoReRoot);
    // Draws a tree already read, the caller's own (re-rooting changes it), and
    // shows the window modally.
    void PlotTree2(TreeTypeNH0Dated1MRC2 TreeTypeNH0Dated1MRC2, const std::string& TreeStr,
                   std::unique_ptr<MyNode>& RootAsMyNode, std::int32_t lNumOTU, bool bRooted, bool bNoBranch,
                   bool bInNodeVisible, bool bNoReRoot);

    NaryLayout& Layout() { return layout_; }
    // Prints the box's image on the default printer at (X, Y) twips (the
    // page's corner when missing), its size multiplied by resize.
    void PrintImage(QWidget& P, std::optional<double> X = std::nullopt, std::optional<double> Y = std::nullopt,
                    double resize = 1);
    // The same on the printer given; the box paints itself at the printer's
    // resolution.
    static void PrintImage(QPrinter& printer, QWidget& P, std::optional<double> X = std::nullopt,
                           std::optional<double> Y = std::nullopt, double resize = 1);
    // How printing asks for the printer: the print dialog, unless replaced
    // (tests print into PDF files). False when the user cancels.
    std::function<bool(QPrinter&)> PrintDialog;

    // What a print on several pages on the printer lays out, to be printed
    // in the bands of PageBandsOnPrinter.
    TreePicture LargePrintPicture(const QPrinter& printer);
    // The picture's bands on the printer's pages, in its pixels: each as tall
    // as a page's printable part at most, the joins between names.
    static std::vector<PrintBand> PageBandsOnPrinter(const QPrinter& printer, const TreePicture& picture);
    // Paints a drawing of the layout; `twipsPerUnit` converts twips to the
    // device's units, and lines are `penTwips` wide. Under the painter's clip
    // only what reaches into its rows is painted.
    static void PaintPicture(QPainter& painter, const TreePicture& picture, double twipsPerUnit, double penTwips);
    // The picture as an image at screen resolution.
    QImage PictureImage() const;

    // ---- event handlers ----
    void chkDrawScale_Click();
    void UpDownFontSize_Change();
    void UpDownLineThick_Change();
    void UpDownVertSpace_UpClick();
    void UpDownVertSpace_DownClick();
    void UpDownHorizontalSpace_UpClick();
    void UpDownHorizontalSpace_DownClick();
    void TreeInNodeLabel_Click();
    void TreeNoBranch_Click();
    void TreeReRoot_Click();
    void NodeLabel_Click(std::size_t Index);
    void FilePrint1Page_Click();
    void FilePrintLarge_Click();
    void FileSaveBMP_Click();
    void FileSaveEMF_Click();
    void FileSaveSVG_Click();
    void FileSavePDF_Click();
    void FileSave_Click();
    void FileExit_Click();
    void EditCopyBMP_Click();
    void EditCopyEMF_Click();
    void EditCopyNH_Click();
    void EditPasteTree_Click();
    void HelpHelp_Click();
    void HelpPrint_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void FormLoad();
    void ShowMenuStates();
    // Resizes Picture1 to the picture and repaints it.
    void UpdateScrollBars();
    void RedrawTree(bool scaleBar);
    // The tail of every spin-button handler.
    void RedrawAfterViewChange();
    bool DrawScaleChecked() const;
    // Printer set-up of both print commands; false when the user gives up.
    bool SetUpPrinter(QPrinter& printer);
    void ResetTreeWindow();
    // A file name from the save dialog ("" when cancelled).
    std::string AskSavePath(const std::string& title, const std::string& extension) const;
    // The tree recorded as a metafile; the writer's file is removed.
    std::string MetafileBytes();
    void SaveMetafileTo(const std::string& path);

    NaryLayout layout_;
    bool bLoaded_ = false;
    QScrollArea* frPic_ = nullptr;
    TreePictureBox* Picture1_ = nullptr;
    QGroupBox* frChange_ = nullptr;
    QSpinBox* UpDownFontSize_ = nullptr;
    QSpinBox* UpDownLineThick_ = nullptr;
    SpinButton* UpDownVertSpace_ = nullptr;
    SpinButton* UpDownHorizontalSpace_ = nullptr;
    QCheckBox* chkDrawScale_ = nullptr;
    QAction* FileSave_ = nullptr;
    QAction* EditPasteTree_ = nullptr;
    QAction* TreeReRoot_ = nullptr;
    QAction* TreeNoBranch_ = nullptr;

    friend class TreePictureBox;
};

// Lets host().showTree open the tree window.
void RegisterTreeWindow(QtHost& host);

}  // namespace korvi::tree
