/*
 * Adds calibration and weighting options to the shared dating window and binds the distance-based
 * dating runs to it. ChooseTree stores the calibrated tree in tree_, and cmdDone_Click refuses to
 * go on until that tree has a root. It then reads the options and gives RunByData one function for
 * each form of data; the base class picks one, stores its report and closes the window.
 * RunDatingLS wraps all this in a single modal call.
 */
#include "phylo/clock/ui/frmDatingLS.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "phylo/clock/ui/ClockDistancePanel.h"
#include "phylo/clock/ui/ClockTreeChoice.h"

namespace korvi::phylo::clock {

frmDatingLS::frmDatingLS(ClockDataKind kind, ClockSeqData data, numeric::Matrix MatArray, QWidget* parent)
    : DatingWindow(kind, std::move(data), std::move(MatArray), parent) {
    setObjectName("frmDatingLS");
    setWindowTitle("Dating with genetic distances");
    auto* power = new QHBoxLayout;
    power->addWidget(named::Label("lblPower", "Power:", frOpt_));
    txtPower_ = named::Box("txtPower", "0", frOpt_);
    txtPower_->setAlignment(Qt::AlignRight);
    power->addWidget(txtPower_);
    optLayout_->addLayout(power);

    QGroupBox* frCP = named::Frame("frCP", "Calibration", this);
    auto* cp = new QVBoxLayout(frCP);
    // These buttons have frCP as parent and the tree options have frOpt_, so they form separate
    // exclusive groups: picking a bound does not clear the tree choice.
    optHardbound_ = named::Named(new QRadioButton("Hardbound", frCP), "optHardbound");
    optSoftbound_ = named::Named(new QRadioButton("Softbound", frCP), "optSoftbound");
    chkLocalClock_ = named::Check("chkLocalClock", "Relaxed clock", frCP);
    chkLocalClock_->setEnabled(false);
    // One of the two is checked from the start, so reading optSoftbound_ alone is enough to tell
    // the calibration mode at Run.
    optHardbound_->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{optHardbound_, optSoftbound_, chkLocalClock_}) cp->addWidget(w);
    // LayOut comes last because it places frCP beside the options, so that frame must already
    // exist.
    LayOut(frCP);
}

void frmDatingLS::ChooseTree(bool fromFile) {
    // tree_ is changed only when the choice succeeds, so a cancelled editor leaves MyRoot null and
    // the options enabled.
    if (!ChooseCalibratedTree(fromFile, data_.sSeqName, data_.lNumSeq, this, tree_)) {
        Untick(fromFile ? optUserTree_ : optNewTree_);
        return;
    }
    TreeTaken();
}

void frmDatingLS::cmdDone_Click() {
    if (!tree_.MyRoot) {
        host().message("You need to have a rooted tree and input calibration points by clicking either the 'New tree' "
                       "or 'Tree from tree file' option button, and then right-click a node to enter the calibration "
                       "time. Once finished, click 'File|Export/Exit' to close the tree form.",
                       MsgButtons::OK, MsgIcon::Information);
        return;
    }
    const bool soft = optSoftbound_->isChecked();
    const std::optional<double> power = BoxNumber(txtPower_, "power");
    if (!power) return;
    const double p = *power;
    // The order must match the fields of Runs: one matrix, several matrices, one data set,
    // resampled data sets. The first two have the same signature, so swapping them would still
    // compile. Capturing locals by reference works because RunByData calls the chosen function
    // before it returns.
    RunByData({[&](std::string& report) { DatingDistMat(tree_, MatArray_, data_, p, soft, report); },
               [&](std::string& report) {
                   DatingMultDistMat(tree_, MatArray_, data_, p, soft, report, progress_.get());
               },
               [&](const DistChoice& choice, std::string& report) {
                   DatingLS(choice, tree_, data_, kind_, p, soft, report);
               },
               [&](const DistChoice& choice, const ResampleChoice& resample, std::string& report) {
                   DatingLSMult(resample, tree_, choice, data_, kind_, p, soft, report, progress_.get(),
                                Random::global());
               }});
}

bool frmDatingLS::RunDatingLS(ClockDataKind kind, tree::Done0Cancel1Error2& outcome,
                              const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, std::string& sOut,
                              std::string& sError, const numeric::Matrix& MatArray,
                              const std::vector<std::string>& sSeq, std::int32_t lSeqLen, QWidget* parent) {
    // The window lives on this stack frame, so the report has to be copied out by ShowAndCollect
    // before the return destroys it.
    frmDatingLS window(kind, CopyClockSeqData(kind, sSeqName, lNumSeq, sSeq, lSeqLen),
                       kind == ClockDataKind::Matrices ? MatArray : numeric::Matrix(), parent);
    return window.ShowAndCollect(outcome, sOut, sError);
}

}  // namespace korvi::phylo::clock
