#pragma once
// The options of the saturation test and its run on the loaded data, on the
// data sets of a multi-set record, or on several sequence files on disk.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "phylo/saturation/mSubSatur.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace korvi::phylo {

class frmSubSatur : public QDialog {
    Q_OBJECT
public:
    // The loaded data: true when a run was made, its report in sOut. The
    // sequences themselves are never changed.
    static bool DoSubSatur(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                           bool bHasGap, bool bIsAA, std::string& sOut, QWidget* parent = nullptr);
    // The data sets of the multi-set record, each tested on its own.
    static bool DoSubSaturMult(bool bHasGap, bool bIsAA, std::string& sOut, QWidget* parent = nullptr);

private:
    frmSubSatur(bool bMultSet, std::int32_t lNumSeq, bool bHasGap, bool bIsAA, QWidget* parent);
    void Form_Load();
    void cmdGo_Click();
    void cmdHelpPinv_Click();
    SubSaturOptions ReadOptions() const;
    std::string RunOnFiles(const SubSaturOptions& options);

    bool bMultSet_;
    std::int32_t lNumSeq_;
    bool bHasGap_;
    bool bIsAA_;
    const std::vector<std::string>* vSeq_ = nullptr;
    std::int32_t lSeqLen_ = 0;
    std::string sReport_;

    QLineEdit* txtPropInv_;
    QLabel* lblPropInv_;
    QLineEdit* txtJackknife_;
    QLabel* lblJackknife_;
    QRadioButton* optAll_;
    QRadioButton* optFullyResolved_;
    QRadioButton* optGapless_;
    QRadioButton* optGapAsUnknown_;
    QSpinBox* udMinNumResolved_;
    QLabel* lblMinNumResolved_;
    QCheckBox* chkMultFile_;
    QLabel* lblInfo_;
    QLabel* lblNumOTU_;
};

}  // namespace korvi::phylo
