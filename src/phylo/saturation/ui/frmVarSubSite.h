#pragma once
// The options of the site-variability plot: which sites take part, the
// residues a site needs, and the width of the smoothing window.

#include <QDialog>

#include <cstdint>

class QLabel;
class QRadioButton;
class QSpinBox;

namespace korvi::phylo {

class frmVarSubSite : public QDialog {
    Q_OBJECT
public:
    // lMinNumResolved: on entry the largest minimum offered, on return the
    // chosen one. True after Go! with the three choices set; false after
    // Cancel or the close box, the arguments untouched.
    static bool GetSiteVarParam(bool bIsAA, std::int32_t& lMinNumResolved, std::int32_t& lWinSize,
                                std::uint8_t& FullyResolved1Gapless2MinResolved3, QWidget* parent = nullptr);

private:
    frmVarSubSite(bool bIsAA, std::int32_t lMaxNumResolved, QWidget* parent);

    QSpinBox* spnWinSize_;
    QLabel* lblWinSize_;
    QSpinBox* udMinNumResolved_;
    QLabel* lblMinNumResolved_;
    QRadioButton* optFullyResolved_;
    QRadioButton* optGapless_;
};

}  // namespace korvi::phylo
