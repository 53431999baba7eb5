#pragma once
// "KORVI stats": the statistics window. A panel on the left chooses the
// method and protocol, the data file or typed data and their layout, and the
// options of the procedure; the text box on the right holds the data on the
// way in and the report on the way out. Run hands the choices to the plain
// procedures of stats/StatsRuns.h and shows their report.

#include <QMainWindow>

#include <memory>
#include <vector>

#include "stats/StatsRuns.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTextCharFormat;
class QTextEdit;

namespace korvi::stats {

class frmStats : public QMainWindow {
    Q_OBJECT
public:
    explicit frmStats(QWidget* parent = nullptr);
    ~frmStats() override;

    // The parameter vector of the nonlinear model: start values before a
    // fit, fitted values after it.
    const std::vector<double>& NLINParam() const { return NLINParam_; }

    // ---- events (also fired when code changes the control)
    void cboMajor_Click();
    void cboMinor_Click();
    void cboFunction_Click();
    void cboInitialVal_Click();
    void cmdSet_Click();
    void cmdBrowse_Click();
    void cmdRun_Click();
    void cmdHelpDVInd_Click();
    void FileSave_Click();
    void EditCopy2Excel_Click();
    void EditFindNext_Click();
    void EditFindAll_Click();
    void EditChangeFont_Click();
    void EditChangeColor_Click();

private:

    void BuildControls();
    void BuildMenus();
    void Form_Load();
    void HideOptionFrames();
    // Replaces the text box's content; keepDataFile keeps the data file's path
    // (a report is written over the data without dropping their source).
    void SetBoxText(const std::string& text, bool keepDataFile = false);
    bool ReadRunOptions(StatsProcedure procedure, StatsRunOptions& options);
    // The selection, or all text when nothing is selected, takes the format;
    // the selection is then given up.
    void ApplyToSelectionOrAll(const QTextCharFormat& format);

    std::vector<double> NLINParam_;
    bool keepDataFile_ = false;

    QComboBox* cboMajor_;
    QComboBox* cboMinor_;
    QLineEdit* txtDataFile_;
    QPushButton* cmdBrowse_;
    QRadioButton* optTab_;
    QRadioButton* optComma_;
    QRadioButton* optSpace_;
    QCheckBox* chkVarInCol_;
    QCheckBox* chkColHeader_;
    QCheckBox* chkRowHeader_;
    QCheckBox* chkFreq_;
    QLineEdit* txtDVInd_;
    QLineEdit* txtCatVarInd_;
    QGroupBox* frStepwiseP_;
    QLineEdit* txtInP_;
    QLineEdit* txtOutP_;
    QGroupBox* frLoess_;
    QRadioButton* optLinear_;
    QRadioButton* Option2_;
    QLineEdit* txtF_;
    QLineEdit* txtNumStep_;
    QGroupBox* frNLIN_;
    QComboBox* cboFunction_;
    QComboBox* cboInitialVal_;
    QLineEdit* txtInitialVal_;
    QGroupBox* frPCA_;
    QCheckBox* chkCorr_;
    QLineEdit* txtNumPC_;
    QPushButton* cmdRun_;
    QTextEdit* RichTextBox1_;
    QProgressBar* ProgressBar1_;
    std::unique_ptr<ProgressSink> progressSink_;
};

// Opens the statistics window (one instance, created on first use) and
// brings it to the front.
void ShowStatsWindow(QWidget* parent = nullptr);

}  // namespace korvi::stats
