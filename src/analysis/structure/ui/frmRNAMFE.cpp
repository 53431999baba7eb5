#include "analysis/structure/ui/frmRNAMFE.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::analysis::structure {

using namespace named;

frmRNAMFE::frmRNAMFE(QWidget* parent) : QDialog(parent) {
    setObjectName("frmRNAMFE");
    setWindowTitle("RNA MFE");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frame = Frame("Frame1", QString(), this);
    auto* lblT = Label("lblT", "Folding T:", frame);
    txtT_ = Box("txtT", "37", frame);
    txtT_->setAlignment(Qt::AlignRight);
    chkGUPair_ = Check("chkGUPair", "No GU pair", frame);
    chkGUClosing_ = Check("chkGUClosing", "No GU closing", frame);
    chkLonelyPair_ = Check("chkLonelyPair", "No lonely pair", frame, true);
    chkSlidingWindow_ = Check("chkSlidingWindow", "Sliding window", frame);
    auto* lblWinSize = Label("lblWinSize", "Window size: ", frame);
    txtWinSize_ = Box("txtWinSize", "40", frame);
    txtWinSize_->setAlignment(Qt::AlignRight);
    auto* lblStepSize = Label("lblStepSize", "StepSize", frame);
    txtStepSize_ = Box("txtStepSize", "1", frame);
    txtStepSize_->setAlignment(Qt::AlignRight);
    txtWinSize_->setEnabled(false);
    txtStepSize_->setEnabled(false);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(lblT, 0, 0);
    grid->addWidget(txtT_, 0, 1);
    grid->addWidget(chkGUPair_, 1, 0, 1, 2);
    grid->addWidget(chkGUClosing_, 2, 0, 1, 2);
    grid->addWidget(chkLonelyPair_, 3, 0, 1, 2);
    grid->addWidget(chkSlidingWindow_, 4, 0, 1, 2);
    grid->addWidget(lblWinSize, 5, 0);
    grid->addWidget(txtWinSize_, 5, 1);
    grid->addWidget(lblStepSize, 6, 0);
    grid->addWidget(txtStepSize_, 6, 1);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdRun = Button("cmdRun", "Run", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdRun);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(chkSlidingWindow_, &QCheckBox::clicked, this, &frmRNAMFE::chkSlidingWindow_Click);
    connect(cmdRun, &QPushButton::clicked, this, &frmRNAMFE::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRNAMFE::cmdCancel_Click);
}

bool frmRNAMFE::GetMFEParam(std::int32_t& bNoGUPair0Yes1No, std::int32_t& bNoGUClosing0Yes1No,
                            std::int32_t& bNoLonelyPair0Yes1No, double& FoldT, bool& bSlidingWindow,
                            std::int32_t& WindowSize, std::int32_t& StepSize, QWidget* parent) {
    frmRNAMFE window(parent);
    window.exec();
    if (!window.accepted()) return false;
    const MFEOptions& c = window.choices();
    bNoGUPair0Yes1No = c.sw.noGUPair;
    bNoGUClosing0Yes1No = c.sw.noGUClosing;
    bNoLonelyPair0Yes1No = c.sw.noLonelyPair;
    FoldT = c.FoldT;
    bSlidingWindow = c.bSlidingWindow;
    WindowSize = c.WindowSize;
    StepSize = c.StepSize;
    return true;
}

void frmRNAMFE::chkSlidingWindow_Click() {
    const bool on = chkSlidingWindow_->isChecked();
    txtWinSize_->setEnabled(on);
    txtStepSize_->setEnabled(on);
}

void frmRNAMFE::cmdRun_Click() {
    GuardCommand([this] {
        MFEOptionTexts entries;
        entries.sw = {chkGUPair_->isChecked() ? 1 : 0, chkGUClosing_->isChecked() ? 1 : 0,
                      chkLonelyPair_->isChecked() ? 1 : 0};
        entries.temperature = fromQString(txtT_->text());
        entries.slidingWindow = chkSlidingWindow_->isChecked();
        entries.windowSize = fromQString(txtWinSize_->text());
        entries.stepSize = fromQString(txtStepSize_->text());
        std::optional<MFEField> focus;
        const auto options = CheckMFEParam(entries, focus);
        if (!options) {
            if (focus) (*focus == MFEField::Temperature ? txtT_ : txtWinSize_)->setFocus();
            return;
        }
        choices_ = *options;
        accepted_ = true;
        accept();
    });
}

void frmRNAMFE::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

}  // namespace korvi::analysis::structure
