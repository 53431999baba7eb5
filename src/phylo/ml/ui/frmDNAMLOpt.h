#pragma once
// "DNAML options": the likelihood search window. Its three doors copy the
// data in (nucleotides, amino acids recoded into four groups, several data
// sets), show the window modally and hand back the report of the run that
// "Run" started. The runs themselves are plain code (phylo/ml/DNAMLRun.h);
// the window's state outlives each showing (State()).
//
// Controls raise their handlers also when code changes them (toggled,
// currentIndexChanged, valueChanged), as the handlers rely on: a handler
// that resets its own control is entered again and takes the other branch.
// The model-based window derives from this one and reuses its controls and
// handlers.

#include <QDialog>

#include <cstddef>
#include <memory>
#include <string>

#include "phylo/ml/DNAMLRun.h"
#include "phylo/ml/MLUserTrees.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

class frmDNAMLOpt : public QDialog {
    Q_OBJECT
public:
    explicit frmDNAMLOpt(QWidget* parent = nullptr);
    ~frmDNAMLOpt() override;

    static DNAMLOptState& State();

    // The doors: true when a run completed, with its report in sOut.
    static bool DoDNAML(std::string& sOut, QWidget* parent = nullptr);
    static bool DoProtML(std::string& sOut, QWidget* parent = nullptr);
    static bool DoDNAMLMult(std::string& sOut, QWidget* parent = nullptr);

    // ---- event handlers (also raised when code changes the control).
    void cboRunmode_Click();
    void cboNucFreq_Click();
    void chkResample_Click();
    void chkJumble_Click();
    void chkGlobal_Click();
    void chkQuickAdd_Click();
    void chkUseBranch_Click();
    void optBootstrap_Click();
    void optEstimateTTR_Click();
    void udN1_Change();
    void udN2_Change();
    void udNumTree2Keep_Change();
    void fgrNucFreq_KeyPress(int KeyAscii);
    void fgrNucFreq_LeaveCell();
    virtual void cmdGo_Click();
    void cmdCancel_Click();

protected:
    // For a derived window: builds and connects the controls, leaves the
    // loading to the derived constructor.
    frmDNAMLOpt(QWidget* parent, std::nullptr_t);
    // The state the handlers work on: this window's, or the derived one's.
    virtual DNAMLOptState& S() const;
    // How the user-tree files of run mode 1 are read.
    virtual UserTreeWindow TreeFileReading() const { return UserTreeWindow::Search; }
    // The window's part of preparing a run mode; the plain loaders do the rest.
    virtual void ApplyRunMode(std::int16_t iRunMode);
    void BuildControls();
    void ConnectHandlers();
    void Form_Load();
    void ShowResampleOptions();
    void HideResampleOptions();
    // n of the handlers: sequences, or sequences per data set.
    std::int32_t NumOTU() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows the window and hands back the report; clears what unloading clears.
    static bool ShowAndHandBack(std::string& sOut, QWidget* parent);

    QGroupBox* frInput_;
    QGroupBox* frTTR_;
    QLabel* lblTTR_;
    QRadioButton* optEstimateTTR_;
    QRadioButton* optUserTTR_;
    QLineEdit* txtUserTTR_;
    QLabel* lblRunMode_;
    QComboBox* cboRunMode_;
    QLabel* lblTree2Keep_;
    QLabel* lblNumTree2Keep_;
    QSpinBox* udNumTree2Keep_;
    QCheckBox* chkUseBranch_;
    QLabel* lblOutGroup_;
    QComboBox* cboOutGroup_;
    QGroupBox* frResample_;
    QCheckBox* chkResample_;
    QRadioButton* optBootstrap_;
    QRadioButton* optJackknife_;
    QLabel* lblNumResample_;
    QLineEdit* txtNumResample_;
    QCheckBox* chkOutTree_;
    QGroupBox* frFreq_;
    QLabel* lblNucFreq_;
    QComboBox* cboNucFreq_;
    QTableWidget* fgrNucFreq_;
    QGroupBox* frGlobal_;
    QCheckBox* chkQuickAdd_;
    QCheckBox* chkJumble_;
    QCheckBox* chkGlobal_;
    QLabel* lblN1Desc_;
    QLabel* lblN1_;
    QSpinBox* udN1_;
    QLabel* lblN2Desc_;
    QLabel* lblN2_;
    QSpinBox* udN2_;
    QPushButton* cmdCancel_;
    QPushButton* cmdGo_;
    QProgressBar* ProgressBar1_;
    QProgressBar* ProgressBar2_;
    std::unique_ptr<ProgressSink> bar1_;
    std::unique_ptr<ProgressSink> bar2_;
};

}  // namespace korvi::phylo
