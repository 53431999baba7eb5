#pragma once
// The amino-acid frequency window: the user moves buffer sequences to the
// chosen list, ticks "Detailed" or "Neighbor" and presses "Run"; the window
// hands back the frequency report or the neighbour-dependence report. It
// also serves other commands as a plain picker of buffer sequences.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ui/TwoListChooser.h"

class QCheckBox;
class QGroupBox;
class QProgressBar;

namespace korvi::sequence {

class frmAAFreq : public QDialog {
    Q_OBJECT
public:
    frmAAFreq(bool bPickOnly, const std::string& caption, const std::string& sSeqFile, QWidget* parent = nullptr);

    // Shows the window modally; true with the report in sOut when a run
    // completed, false (sOut untouched) after the close box.
    static bool DoAAFreq(std::string& sOut, const std::string& DialogTitle, const std::string& sSeqFile,
                         QWidget* parent = nullptr);
    // Shows the window as a picker; the chosen buffer indices in buffer
    // order (none after the close box). Always true.
    static bool GetSeqInd(std::vector<std::int32_t>& dynSeqInd, std::int32_t& lNumInd, const std::string& DialogTitle,
                          QWidget* parent = nullptr);

    bool done() const { return bDone_; }
    const std::string& result() const { return sResult_; }
    const std::vector<std::int32_t>& chosen() const { return lChosenInd_; }

private:
    void Form_Activate();
    void cmdDone_Click();

    bool bPickOnly_;
    std::string sSeqFile_;
    bool bDone_ = false;
    std::string sResult_;
    std::vector<std::int32_t> lChosenInd_;
    QGroupBox* Frame1_;
    SeqChooser chooser_;
    QCheckBox* chkNeighbor_;
    QCheckBox* chkDetail_;
    QProgressBar* ProgressBar1_;
};

}  // namespace korvi::sequence
