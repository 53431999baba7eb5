#pragma once
// "Expected Substitution Pattern": equal or observed codon frequencies, the
// amino-acid dissimilarity index and the plot; "Run" makes the report of the
// expected single-step nonsynonymous substitutions of the current genetic
// code, offers it for saving and plots it.

#include <QDialog>

#include <string>

#include "analysis/substpattern/ExpSub.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace korvi::analysis::substpattern {

class frmExpSub : public QDialog {
    Q_OBJECT
public:
    explicit frmExpSub(QWidget* parent = nullptr);

    // Shows the window modally; sOut receives the report of its run, or ""
    // when the window was closed without one. True after a run.
    static bool GetExpSub(std::string& sOut, QWidget* parent = nullptr);

private:
    void cmdGo_Click();

    bool bDone_ = false;
    ExpSubOptions options_;
    ExpSubResult result_;
    QRadioButton* optAdjusted_;
    QRadioButton* optUnAdjusted_;
    QComboBox* cbosvRatio_;
    QComboBox* cboAADis_;
    QCheckBox* chkGraph_;
    QPushButton* cmdGo_;
};

}  // namespace korvi::analysis::substpattern
