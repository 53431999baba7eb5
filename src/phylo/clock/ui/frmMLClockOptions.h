#pragma once
// "Test molecular clock": the substitution model, the rooted tree and the
// gamma rates of the likelihood-ratio clock test. Go! hands them to the
// plain run of phylo/clock/ClockLRT.h.

#include <QDialog>

#include <string>
#include <vector>

#include "phylo/clock/ClockLRT.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvi::phylo::clock {

class frmMLClockOptions : public QDialog {
    Q_OBJECT
public:
    frmMLClockOptions(ClockLRTData data, QWidget* parent = nullptr);

    // Shows the window modally on the aligned sequences. True with the
    // report in sOut when a run of this call completed; false otherwise,
    // with the error text (empty when no run completed) in sErr.
    static bool TestClock(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                          std::int32_t lNumSeq, std::int32_t lSeqLen, std::string& sOut, std::string& sErr,
                          QWidget* parent = nullptr);

private:
    void ChooseTree(bool fromFile);
    void chkVarRate_Click();
    void cmdGo_Click();

    ClockLRTData data_;
    std::string sTree_;
    double alpha_ = 0.0;
    std::string sOut_, sErr_;
    bool done_ = false;

    QComboBox* cboModel_;
    QRadioButton* optNewTree_;
    QRadioButton* optUserTree_;
    QCheckBox* chkVarRate_;
    QCheckBox* chkFixAlpha_;
    QLineEdit* txtAlpha_;
    QLabel* lblInfo_;
};

}  // namespace korvi::phylo::clock
