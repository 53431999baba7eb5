#pragma once
// The options of the saturation plot: whole sequences or codon positions,
// the distance and the minimum number of shared sites.

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace korvi::phylo {

class frmSSPlot : public QDialog {
    Q_OBJECT
public:
    // bCodBased on entry: codon positions may be offered. True after Go!
    // with the four choices set; false after Cancel or the close box, the
    // arguments untouched.
    static bool SSPlotParam(std::int32_t& GenDist, bool& bCodBased, std::int16_t& CodPos,
                            std::int32_t& lMinSharedSites, QWidget* parent = nullptr);

private:
    frmSSPlot(bool bCodonAllowed, QWidget* parent);
    void cmdDone_Click();

    bool bCodonAllowed_;
    std::int32_t GenDist_ = 3;
    bool bCodBased_ = false;
    std::int16_t CodPos_ = 2;
    std::int32_t lMinSharedSites_ = 20;
    QRadioButton* optNucBased_;
    QRadioButton* optCodonBased_;
    QComboBox* cboCodPos_;
    QComboBox* cboGenDist_;
    QLineEdit* txtMinShared_;
};

}  // namespace korvi::phylo
