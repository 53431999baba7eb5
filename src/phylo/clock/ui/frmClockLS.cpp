/*
 * Runs the dialog for the least-squares clock test, from the choice of a tree to the finished
 * report. ClockTestLS builds the window on its own copy of the data and blocks in exec().
 * ChooseTree must succeed first, as it fills the two tree texts that cmdDone_Click checks and
 * passes on. cmdDone_Click then reads the options, picks one of four runs by data kind, matrix
 * count and resampling, and closes the window on success. The result travels back through sOut_
 * and outcome_, which ClockTestLS reads after the window has closed.
 */
#include "phylo/clock/ui/frmClockLS.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/Random.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "phylo/clock/ui/ClockDistancePanel.h"
#include "phylo/clock/ui/ClockTreeChoice.h"

namespace korvi::phylo::clock {

frmClockLS::frmClockLS(ClockDataKind kind, ClockSeqData data, numeric::Matrix MatArray, QWidget* parent)
    : QDialog(parent), kind_(kind), data_(std::move(data)), MatArray_(std::move(MatArray)) {
    setObjectName("frmClockLS");
    setWindowTitle("LS test of the molecular clock");
    auto* outer = new QVBoxLayout(this);

    QGroupBox* frOpt = named::Frame("frOpt", "Options", this);
    auto* opt = new QVBoxLayout(frOpt);
    // The two tree options share the parent frOpt, which is what makes Qt treat them as mutually
    // exclusive.
    optNewTree_ = named::Named(new QRadioButton("New tree", frOpt), "optNewTree");
    optUserTree_ = named::Named(new QRadioButton("Tree from tree file", frOpt), "optUserTree");
    chkNegAllowed_ = named::Check("chkNegAllowed", "Negative branches allowed", frOpt);
    auto* power = new QHBoxLayout;
    power->addWidget(named::Label("lblPower", "Power:", frOpt));
    txtPower_ = named::Box("txtPower", "0", frOpt);
    txtPower_->setAlignment(Qt::AlignRight);
    power->addWidget(txtPower_);
    for (QWidget* w : std::initializer_list<QWidget*>{optNewTree_, optUserTree_, chkNegAllowed_}) opt->addWidget(w);
    opt->addLayout(power);
    outer->addWidget(frOpt);

    panel_ = new ClockDistancePanel(kind_, this);
    outer->addWidget(panel_);

    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = named::Button("cmdCancel", "Cancel", this);
    QPushButton* done = named::Button("cmdDone", "Run", this);
    buttons->addWidget(cancel);
    buttons->addWidget(done);
    outer->addLayout(buttons);
    ProgressBar1_ = named::Named(new QProgressBar(this), "ProgressBar1");
    outer->addWidget(ProgressBar1_);
    // The sink is built on ProgressBar1_ and is destroyed before it: members go first, and the
    // child widgets follow in the base class destructor.
    progress_ = std::make_unique<ProgressBarSink>(ProgressBar1_);

    ProgressBar1_->setVisible(kind_ != ClockDataKind::Matrices);

    connect(optNewTree_, &QRadioButton::clicked, this, [this] { GuardCommand([this] { ChooseTree(false); }); });
    connect(optUserTree_, &QRadioButton::clicked, this, [this] { GuardCommand([this] { ChooseTree(true); }); });
    connect(done, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// The header only declares ProgressBarSink, so the destructor has to be defined where the full
// type is known to unique_ptr.
frmClockLS::~frmClockLS() = default;

void frmClockLS::ChooseTree(bool fromFile) {
    QRadioButton* option = fromFile ? optUserTree_ : optNewTree_;
    // The two texts are written only on success, so after a cancel sTreeRooted_ is still empty and
    // Run keeps asking for a tree.
    if (!ChooseClockTree(fromFile, data_.sSeqName, data_.lNumSeq, this, sTreeUnrooted_, sTreeRooted_)) {
        // An exclusive button that is checked cannot be unchecked directly in Qt, hence the switch
        // off and on again. Both options stay enabled, so the user can try either one next.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
        return;
    }
    // One tree per showing of the window.
    optNewTree_->setEnabled(false);
    optUserTree_->setEnabled(false);
}

void frmClockLS::cmdDone_Click() {
    // A tree of this showing only: one kept from another data set would not fit.
    if (sTreeRooted_.empty()) {
        host().message("Please choose a tree first: \"New tree\" or \"Tree from tree file\".", MsgButtons::OK,
                       MsgIcon::Information);
        return;
    }
    // An empty result from BoxNumber ends the command before any state changes, and the window
    // stays open.
    const std::optional<double> power = BoxNumber(txtPower_, "power");
    if (!power) return;
    const bool negative = chkNegAllowed_->isChecked();
    std::string report;
    if (kind_ == ClockDataKind::Matrices) {
        // Set ahead of the run so that a run that throws leaves Error behind. ClockTestLS reports
        // anything other than Done as Cancel, so closing the window after such a failure counts as
        // a cancel.
        outcome_ = tree::Done0Cancel1Error2::Error;
        // Each column of MatArray is one matrix: a single column takes the plain run, and three
        // columns go to the run for several matrices, which also gets the progress sink.
        if (MatArray_.cols() == 1)
            RunClockLSMat(data_, MatArray_, sTreeRooted_, sTreeUnrooted_, negative, *power, report);
        else
            RunClockLSMultMat(data_, MatArray_, sTreeRooted_, sTreeUnrooted_, negative, *power, report,
                              progress_.get());
    } else {
        // Both panel choices are fetched before outcome_ is changed, so a refused entry does not
        // count as a failed run.
        const std::optional<DistChoice> choice = panel_->distChoice();
        if (!choice) return;
        const std::optional<ResampleChoice> resample = panel_->resampleChoice();
        if (!resample) return;
        outcome_ = tree::Done0Cancel1Error2::Error;
        // Zero means no resampling, and the data set is analysed once as it is. Other values go to
        // the resampling run, which draws on the global random generator.
        if (resample->iBoot1Jack2 == 0)
            RunClockLS(*choice, sTreeRooted_, sTreeUnrooted_, data_, kind_, negative, *power, report);
        else
            RunClockLSResample(*resample, *choice, data_, kind_, sTreeRooted_, sTreeUnrooted_, negative, *power,
                               report, progress_.get(), Random::global());
    }
    // The report and the outcome must be in place before accept(), since ClockTestLS reads them as
    // soon as exec() returns.
    sOut_ = report;
    outcome_ = tree::Done0Cancel1Error2::Done;
    accept();
}

bool frmClockLS::ClockTestLS(ClockDataKind kind, tree::Done0Cancel1Error2& outcome,
                             const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, std::string& sOut,
                             std::string& sError, const numeric::Matrix& MatArray,
                             const std::vector<std::string>& sSeq, std::int32_t lSeqLen, QWidget* parent) {
    ClockSeqData data = CopyClockSeqData(kind, sSeqName, lNumSeq, sSeq, lSeqLen);
    // The matrices are passed on only for the Matrices kind; for sequence kinds the window gets an
    // empty matrix, whatever the caller supplied.
    frmClockLS window(kind, std::move(data), kind == ClockDataKind::Matrices ? MatArray : numeric::Matrix(), parent);
    window.exec();
    // The close box is a cancel, whatever an earlier showing left.
    outcome = window.outcome_ == tree::Done0Cancel1Error2::Done ? window.outcome_ : tree::Done0Cancel1Error2::Cancel;
    // This return comes before the texts are assigned, so the caller's sOut and sError survive a
    // cancel.
    if (outcome != tree::Done0Cancel1Error2::Done) return false;
    sOut = window.sOut_;
    sError.clear();
    return true;
}

}  // namespace korvi::phylo::clock
