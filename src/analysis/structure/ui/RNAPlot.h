#pragma once
// The RNA plot window: lists the sequences it was given, folds and draws the
// selected one (letters at the bases, a line per pair, the backbone through
// the bases), lets the user change the drawing and scroll the picture, saves
// and opens plot-data files and copies the picture. Modeless: the main
// window stays usable, and a later PlotRNA replaces what the window holds.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/structure/RNAPlotLayout.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPushButton;
class QScrollBar;
class QSpinBox;

namespace korvi::tree {
class clsEMF;
}

namespace korvi::analysis::structure {

// The picture box: keeps its image between repaints.
class RNAPlotPicture : public QWidget {
public:
    explicit RNAPlotPicture(QWidget* parent);
    QImage& image() { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

class RNAPlot : public QWidget {
public:
    // Shows the window (made on first use) with its own copies of the
    // sequences, lists them and plots the first.
    static void PlotRNA(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                        std::int32_t lNumSeq);
    // The open window, or null.
    static RNAPlot* Instance();

    explicit RNAPlot(QWidget* parent = nullptr);
    ~RNAPlot() override;

    const RNAPlotLayout& layout() const { return tLayout; }
    const QImage& pictureImage() const;
    PlotScales scales() const { return scale_; }

    // The menu commands.
    void FileSave();
    void FileOpen();
    void EditCopyBMP();
    void EditCopyEMF();
    void FileCite();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void FillSeqList();
    void lstSeq_Click();
    void cmdRefold_Click();
    void FoldAndPlot(std::string& seq);
    void DrawRNAPlot();
    void DrawRNAPlotEMF(tree::clsEMF& emf);
    void SetPlotScrollBars();
    void widthStep();
    void readNodeSize();
    FoldSwitchValues switches() const;
    PlotVisibility visibility() const;
    std::string selectedSeq() const;
    void arrange();

    std::vector<std::string> seqs_, names_;
    RNAPlotLayout tLayout;
    PlotScales scale_;
    float sngNodeWidth = 0, sngNodeHeight = 0;
    float sngFontSize = 9.75f;
    float sngLineWidth = 3;
    float sngHScrollUnit = 1, sngVScrollUnit = 1;
    int sngMinWidth = 0, sngMinHeight = 0;
    int lastHorizontalSpace_ = 0, lastVertSpace_ = 1;

    QMenuBar* menu_;
    QListWidget* lstSeq_;
    QGroupBox* frOpt_;
    QLineEdit* txtT_;
    QCheckBox *chkGUPair_, *chkGUClosing_, *chkLonelyPair_, *chkNucVisible_, *chkBackBone_, *chkPair_;
    QFrame* frPic_;
    RNAPlotPicture* Picture1_;
    QLabel* NodeLabel_;
    QScrollBar *VScroll1_, *HScroll1_;
    QGroupBox* frChange_;
    QSpinBox *UpDownFontSize_, *UpDownLineThick_, *UpDownHorizontalSpace_, *UpDownVertSpace_;
    QLabel* lblInfo_;
};

}  // namespace korvi::analysis::structure
