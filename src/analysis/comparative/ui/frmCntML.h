#pragma once
// The options of a likelihood tree from continuous characters or allele
// frequencies: the input mode, a search or the user trees of the file, the
// outgroup and resampling. "Run" runs it and appends the report to the
// display; the window serves one run.

#include <QDialog>
#include <string>

#include "analysis/comparative/CntMLInput.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;

namespace korvi::analysis::comparative {

class frmCntML : public QDialog {
    Q_OBJECT
public:
    frmCntML(CntMLData data, bool bAlleleFreq, QTextEdit* rtf, QWidget* parent = nullptr);

    // Reads the file's text (changed in place: tabs and line breaks made
    // plain) and shows the window modally. A table of fewer than two
    // characters puts its message into the display instead.
    static void RunCntML(std::string& sFileStr, QTextEdit* rtf, bool bAlleleFreq, QWidget* parent = nullptr);

    void optContchar_Click(int index);
    void optUsertree_Click(int index);
    void chkRandum_Click();
    void chkOutGroup_Click();
    void chkResample_Click();
    void cmdGo_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Activate();

    CntMLData data_;
    ContMLParam param_;
    bool bAlleleFreq_;
    bool activated_ = false;
    QTextEdit* rtf_;
    QRadioButton* optContchar_[2];
    QRadioButton* optUsertree_[2];
    QCheckBox* chkAll_;
    QCheckBox* chkGlobal_;
    QCheckBox* chkRandum_;
    QLabel* lblJumblePrompt_;
    QLabel* lblJumbleTimes_;
    QSpinBox* vscJumbleTimes_;
    QCheckBox* chkUserTreeLength_;
    QCheckBox* chkOutGroup_;
    QComboBox* cboOutGroup_;
    QCheckBox* chkResample_;
    QRadioButton* optBootStrap_;
    QRadioButton* optJackKnife_;
    QLabel* lblNumofDatasets_;
    QLineEdit* txtNumofDatasets_;
    QProgressBar* ProgressBar1_;
    QPushButton* cmdGo_;
};

// Appends a report to the main display (which keeps paragraphs, not CR LF).
void AppendToDisplay(QTextEdit* rtf, const std::string& text);

}  // namespace korvi::analysis::comparative
