/*
 * Carries the controls and the run sequence that the derived dating windows build on. The
 * constructor makes the shared controls, and the derived constructor then calls LayOut once to
 * arrange them and connect Run and Cancel. A click on a tree option or on Run goes through
 * GuardCommand to the derived ChooseTree or cmdDone_Click, and a derived Run handler passes its
 * four functions to RunByData. RunByData leaves the report and the outcome in members, from which
 * ShowAndCollect fills the caller's arguments once exec() has returned.
 */
#include "phylo/clock/ui/DatingWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "phylo/clock/ui/ClockDistancePanel.h"

namespace korvi::phylo::clock {

DatingWindow::DatingWindow(ClockDataKind kind, ClockSeqData data, numeric::Matrix MatArray, QWidget* parent)
    : QDialog(parent), kind_(kind), data_(std::move(data)), MatArray_(std::move(MatArray)) {
    frOpt_ = named::Frame("frOpt", "Options", this);
    optLayout_ = new QVBoxLayout(frOpt_);
    optNewTree_ = named::Named(new QRadioButton("New tree", frOpt_), "optNewTree");
    optUserTree_ = named::Named(new QRadioButton("Tree from tree file", frOpt_), "optUserTree");
    optLayout_->addWidget(optNewTree_);
    optLayout_->addWidget(optUserTree_);
    panel_ = new ClockDistancePanel(kind_, this);
    ProgressBar1_ = named::Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar2_ = named::Named(new QProgressBar(this), "ProgressBar2");
    lblNumber_ = named::Label("lblNumber", "00000", this);
    progress_ = std::make_unique<ProgressBarSink>(ProgressBar1_);
    // The clicked signal is not sent by setChecked, so Untick can clear an option without opening
    // the tree choice again.
    connect(optNewTree_, &QRadioButton::clicked, this, [this] { GuardCommand([this] { ChooseTree(false); }); });
    connect(optUserTree_, &QRadioButton::clicked, this, [this] { GuardCommand([this] { ChooseTree(true); }); });
}

// Defined here, where ProgressBarSink is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
DatingWindow::~DatingWindow() = default;

void DatingWindow::LayOut(QWidget* besideOptions) {
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(frOpt_);
    if (besideOptions) top->addWidget(besideOptions);
    outer->addLayout(top);
    outer->addWidget(panel_);
    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = named::Button("cmdCancel", "Cancel", this);
    QPushButton* done = named::Button("cmdDone", "Run", this);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(done);
    outer->addLayout(buttons);
    auto* bars = new QHBoxLayout;
    auto* stack = new QVBoxLayout;
    stack->addWidget(ProgressBar1_);
    stack->addWidget(ProgressBar2_);
    bars->addLayout(stack);
    bars->addWidget(lblNumber_);
    outer->addLayout(bars);
    // Given matrices need neither a distance nor resampling.
    const bool sequences = kind_ != ClockDataKind::Matrices;
    for (QWidget* w : std::initializer_list<QWidget*>{ProgressBar1_, lblNumber_}) w->setVisible(sequences);
    ProgressBar2_->setVisible(false);
    panel_->setVisible(sequences);
    // cmdDone_Click is virtual and is looked up at the click, so connecting it while the derived
    // constructor is still running is fine.
    connect(done, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void DatingWindow::TreeTaken() {
    optNewTree_->setEnabled(false);
    optUserTree_->setEnabled(false);
}

void DatingWindow::Untick(QRadioButton* option) {
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so the exclusivity
    // is lifted for the change and then restored.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

void DatingWindow::RunByData(const Runs& runs) {
    std::string report;
    if (kind_ == ClockDataKind::Matrices) {
        (MatArray_.cols() == 1 ? runs.oneMatrix : runs.severalMatrices)(report);
    } else {
        // When the panel yields no choice, the return comes before sOut_ and outcome_ are touched,
        // and the window stays open for another try.
        const std::optional<DistChoice> choice = panel_->distChoice();
        if (!choice) return;
        const std::optional<ResampleChoice> resample = panel_->resampleChoice();
        if (!resample) return;
        if (resample->iBoot1Jack2 == 0) {
            runs.oneDataSet(*choice, report);
        } else {
            // The composite estimators' own progress goes below the data sets'.
            ProgressBar2_->setVisible(kind_ == ClockDataKind::Nucleotide && choice->iDisIndex >= 10);
            runs.resampled(*choice, *resample, report);
        }
    }
    // Reached only when the chosen function has returned. One that throws skips these lines, so
    // outcome_ keeps its initial Cancel and no partial report is stored. Both members must be set
    // before accept() ends the exec() in ShowAndCollect.
    sOut_ = report;
    outcome_ = tree::Done0Cancel1Error2::Done;
    accept();
}

bool DatingWindow::ShowAndCollect(tree::Done0Cancel1Error2& outcome, std::string& sOut, std::string& sError) {
    exec();
    // The close box and a failed run left behind are cancels, whatever an
    // earlier showing left.
    outcome = outcome_ == tree::Done0Cancel1Error2::Done ? outcome_ : tree::Done0Cancel1Error2::Cancel;
    if (outcome != tree::Done0Cancel1Error2::Done) return false;
    sOut = sOut_;
    sError.clear();
    return true;
}

}  // namespace korvi::phylo::clock
