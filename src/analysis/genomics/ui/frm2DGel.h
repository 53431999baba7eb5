#pragma once
// The in-silico 2-D gel: one dot per protein, across by isoelectric point and
// down by distance migrated, its size by the expression index. A click on a
// dot shows or hides the protein's label; the gel can be drawn again and
// copied with or without the labels showing. Modal: Plot2DGel returns when
// the window has been closed.

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/genomics/TwoDGel.h"

class QLabel;
class QSpinBox;

namespace korvi::analysis::genomics {

// The gel picture: keeps its drawn image and hears clicks.
class GelPicture : public QWidget {
public:
    explicit GelPicture(QWidget* parent);
    QImage& image() { return image_; }
    std::function<void(int x, int y)> clicked;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

class frm2DGel : public QDialog {
    Q_OBJECT
public:
    // x the isoelectric points, y the distances migrated, Weight the
    // expression indices, MolMass the masses in kDa; the caller's arrays are
    // left as they are.
    static void Plot2DGel(const std::vector<double>& x, const std::vector<double>& y,
                          const std::vector<double>& Weight, const std::vector<std::string>& sName,
                          const std::vector<double>& MolMass, std::int32_t n, QWidget* parent = nullptr);

    frm2DGel(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& Weight,
             const std::vector<std::string>& sName, const std::vector<double>& MolMass, std::int32_t n,
             QWidget* parent = nullptr);

    void DrawGel();
    void Picture1_MouseDown(int X, int Y);
    void UpDownFontSize_Change();
    void cmdCopy_Click();
    void cmdCopyWithLabel_Click();

    const GelData& data() const { return data_; }
    const GelDotPlaces& places() const { return places_; }
    const QImage& gelImage() const;
    // The label of dot k when it has been made and is showing.
    bool labelShowing(std::size_t k) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* Label(std::size_t k);
    QSize LabelSize(std::size_t k);
    void CopyGel();
    std::string GelMetafile() const;

    GelPicture* Picture1_;
    QSpinBox* UpDownFontSize_;
    GelData data_;
    GelDotPlaces places_;
    // Made when first shown: a gel of many proteins has few labels up.
    std::map<std::size_t, QLabel*> labels_;
    // The captions written into the picture by a copy with labels, until the
    // next drawing clears them.
    std::vector<std::pair<QPoint, QString>> written_;
    bool drawn_ = false;
};

}  // namespace korvi::analysis::genomics
