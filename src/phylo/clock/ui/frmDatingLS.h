#pragma once
// "Dating with genetic distances": the rooted tree with its calibration
// points (built in the tree editor or read from a tree file), hard or soft
// calibration, the power of the least-squares weights, and the distance and
// resampling panel. Run hands them to the plain runs of phylo/clock/DatingLS.h.

#include "phylo/clock/DatingLS.h"
#include "phylo/clock/ui/DatingWindow.h"

class QLineEdit;
class QRadioButton;
class QCheckBox;

namespace korvi::phylo::clock {

class frmDatingLS : public DatingWindow {
    Q_OBJECT
public:
    frmDatingLS(ClockDataKind kind, ClockSeqData data, numeric::Matrix MatArray, QWidget* parent = nullptr);

    // The sequences (kinds 0 to 2) or the matrices, one per column of
    // MatArray (kind 4). True after a completed run with the report in sOut;
    // a cancel gives false with outcome Cancel and leaves the texts alone.
    static bool RunDatingLS(ClockDataKind kind, tree::Done0Cancel1Error2& outcome,
                            const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, std::string& sOut,
                            std::string& sError, const numeric::Matrix& MatArray,
                            const std::vector<std::string>& sSeq, std::int32_t lSeqLen, QWidget* parent = nullptr);

private:
    void ChooseTree(bool fromFile) override;
    void cmdDone_Click() override;

    CalibratedTree tree_;
    QLineEdit* txtPower_;
    QRadioButton* optHardbound_;
    QRadioButton* optSoftbound_;
    QCheckBox* chkLocalClock_;
};

}  // namespace korvi::phylo::clock
