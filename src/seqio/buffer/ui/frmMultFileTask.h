#pragma once
// "Analyzing multiple sets of sequences": the choice of one job to run on
// every set of the multi-set record, with the few options the job takes
// here. The list depends on whether the sets are aligned.

#include <QDialog>

#include <string>
#include <vector>

#include "seqio/buffer/DoSeqMult.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace korvi::seqio {

class frmMultFileTask : public QDialog {
    Q_OBJECT
public:
    frmMultFileTask(bool bAligned, std::int32_t Nuc0AA1Cod2, std::int32_t NumSet, QWidget* parent = nullptr);

    // Shows the window modally. False when it was closed without "Run";
    // otherwise the chosen job in `choice`, whose other fields change only
    // where the job reads an option.
    static bool MultDoWhat(bool bAligned, std::int32_t Nuc0AA1Cod2, std::int32_t NumSet, MultJobChoice& choice,
                           QWidget* parent = nullptr);

    void cboJob_Click();
    void cboSeqFmt_Click();
    void cmdHelp_Click();
    void cmdRun_Click();
    void cmdClose_Click();

private:
    void BuildControls();
    void Form_Load();
    bool bOK_ = false;
    bool bAligned_;
    std::int32_t kind_;
    std::int32_t numSet_;
    MultJobChoice choice_;
    std::vector<std::string> descriptions_;

    QComboBox* cboJob_;
    QPlainTextEdit* txtJobInfo_;
    QCheckBox* chkTreeOnly_;
    QGroupBox* frSeqFmt_;
    QComboBox* cboSeqFmt_;
    QGroupBox* frExport_;
    QLabel* lblNumOutFile_;
    QSpinBox* udNumOutFile_;
    QGroupBox* frAlign_;
    QRadioButton* optNucAA_;
    QGroupBox* frAlign2_;
    QRadioButton* optExternalMAFFT_;
    QRadioButton* optExternalMUSCLE_;
    QGroupBox* frML_;
    QRadioButton* optDNAML_;
    QGroupBox* frClock_;
    QRadioButton* optRelativeRatetest_;
    QRadioButton* optTreeML_;
    QGroupBox* frDating_;
};

}  // namespace korvi::seqio
