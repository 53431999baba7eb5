#pragma once
// The nucleotide frequency window: choose sequences of the buffer and the
// tables and tests of the report, then "Go!". A buffer of 32,768 sequences or
// more is analysed whole, without the chooser, in summary form.

#include <QDialog>

#include <string>

#include "foundation/ui/TwoListChooser.h"

class QCheckBox;
class QGroupBox;
class QProgressBar;

namespace korvi::sequence {

class frmNucFreq : public QDialog {
    Q_OBJECT
public:
    frmNucFreq(const std::string& sSeqFile, const std::string& saveDir, QWidget* parent = nullptr);

    // Shows the window modally; true with the report in sOutStr when "Go!"
    // finished one, false (sOutStr untouched) after Cancel or the close box.
    static bool DoNucDinucFreq(std::string& sOutStr, const std::string& sSeqFile, const std::string& saveDir,
                               QWidget* parent = nullptr);

    bool done() const { return bDone_; }
    const std::string& report() const { return sReport_; }

private:
    void Form_Activate();
    void cmdDone_Click();
    void chkGCSeqLen_Click();

    std::string sSeqFile_;
    std::string saveDir_;
    bool bDone_ = false;
    bool bAllSeq_ = false;
    std::string sReport_;
    QGroupBox* Frame1_;
    SeqChooser chooser_;
    QCheckBox* chkKeepAmbiguous_;
    QCheckBox* chkDiffNuc_;
    QCheckBox* chkYatesNuc_;
    QCheckBox* chkGCSeqLen_;
    QCheckBox* chkDinuc_;
    QCheckBox* chkDiffDinuc_;
    QCheckBox* chkYatesDinuc_;
    QCheckBox* chkSummaryOut_;
    QProgressBar* ProgressBar1_;
};

}  // namespace korvi::sequence
