#pragma once
// "LS test of the molecular clock": the tree (built in the tree editor or
// read from a tree file) and the fitting options, with the distance panel
// (distance and resampling) of the least-squares clock windows. Run hands them to the plain
// runs of phylo/clock/ClockLS.h; the window computes nothing itself.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "numeric/Matrix.h"
#include "phylo/clock/ClockLS.h"
#include "tree/build/DistOptRecords.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace korvi {
class ProgressBarSink;
}

namespace korvi::phylo::clock {

class ClockDistancePanel;

class frmClockLS : public QDialog {
    Q_OBJECT
public:
    frmClockLS(ClockDataKind kind, ClockSeqData data, numeric::Matrix MatArray, QWidget* parent = nullptr);
    ~frmClockLS() override;

    // Shows the window modally over the sequences (kinds 0 to 2) or the
    // matrices, one per column of MatArray (kind 4). True after a completed
    // run, with the report in sOut; a cancel (Cancel or the close box) gives
    // false with the outcome Cancel and leaves sOut and sError alone.
    static bool ClockTestLS(ClockDataKind kind, tree::Done0Cancel1Error2& outcome,
                            const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, std::string& sOut,
                            std::string& sError, const numeric::Matrix& MatArray,
                            const std::vector<std::string>& sSeq, std::int32_t lSeqLen, QWidget* parent = nullptr);

private:
    // "New tree" or "Tree from tree file": the tree editor; on export the
    // two texts are kept.
    void ChooseTree(bool fromFile);
    void cmdDone_Click();

    ClockDataKind kind_;
    ClockSeqData data_;
    numeric::Matrix MatArray_;
    std::string sTreeUnrooted_, sTreeRooted_;
    std::string sOut_;
    tree::Done0Cancel1Error2 outcome_ = tree::Done0Cancel1Error2::Cancel;

    QRadioButton* optNewTree_;
    QRadioButton* optUserTree_;
    QCheckBox* chkNegAllowed_;
    QLineEdit* txtPower_;
    ClockDistancePanel* panel_;
    QProgressBar* ProgressBar1_;
    std::unique_ptr<ProgressBarSink> progress_;
};

}  // namespace korvi::phylo::clock
