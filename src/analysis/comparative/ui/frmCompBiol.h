#pragma once
// The comparative methods: continuous characters (weighted independent
// contrasts) or discrete binary characters (correlated evolution), each read
// from a data file of its own with a tree file.

#include <QDialog>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace korvi::analysis::comparative {

class frmCompBiol : public QDialog {
    Q_OBJECT
public:
    explicit frmCompBiol(QWidget* parent = nullptr);

    // Shows a fresh window modally; sOut is the report of its run, an error
    // text when the run failed and the user went on, or "Operation
    // cancelled." after Cancel or the close box.
    static void DoContrast(std::string& sOut, QWidget* parent = nullptr);

    void optContinuous_Click();
    void optDiscrete_Click();
    void cmdBrowseDataFile_Click();
    void cmdBrowseTreeFile_Click();
    void cmdInfoPhylip_Click();
    void cmdInfoTab_Click();
    void cmdFasHelp_Click();
    void cmdTabHelp_Click();
    void cmdRun_Click();
    void cmdCancel_Click();

private:
    QRadioButton* optContinuous_;
    QRadioButton* optPhylip_;
    QRadioButton* optFas_;
    QCheckBox* chkOutStats_;
    QCheckBox* chkOutStat_;
    QGroupBox* frCntOpt_;
    QGroupBox* frDiscreteCh_;
    QLabel* lblDataFile2_;
    QLabel* lblTreeFile2_;
    QLabel* lblTreeNum_;
    QProgressBar* ProgressBar1_;
    std::string result_;
    bool ran_ = false;
};

}  // namespace korvi::analysis::comparative
