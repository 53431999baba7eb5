#pragma once
// Fits a discrete distribution to the substitutions per site (or per window
// of sites) along the pairs of the global pair list, and returns the
// goodness-of-fit report.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "phylo/saturation/SubstDistr.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace korvi::phylo {

class frmDistr : public QDialog {
    Q_OBJECT
public:
    // sSeqArray: the aligned sequences; sequence k is number k + 1 in the pair
    // list. True after "Run" with the report in sOut; false after the close
    // box, sOut untouched.
    static bool DiscreteDistr(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen,
                              std::string& sOut, QWidget* parent = nullptr);

private:
    frmDistr(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen, QWidget* parent);
    void cmdGo_Click();
    void ShowInfo(const std::string& caption);

    const std::vector<std::string>& sSeqArray_;
    std::int32_t lNumSeq_;
    std::int32_t lSeqLen_;
    bool bIsAA_;
    std::string sReport_;

    QRadioButton* optDistrType_[3];
    QGroupBox* frType_;
    QRadioButton* optType_[2];
    QGroupBox* frCod_;
    QRadioButton* optCod_[2];
    QLabel* lblWinSize_;
    QSpinBox* spnWinSize_;
    QPushButton* cmdGo_;
    QLabel* lblInfo_;
};

}  // namespace korvi::phylo
