/*
 * Runs the modal dialog that collects the settings of a ZRT multiple alignment and hands them back
 * as numbers. GetAlnParam builds the dialog as a local object, waits for it to close and copies
 * chosen_ to the caller only when accepted_ was set. The Go handler gives the raw texts to
 * CheckZrtParamGo, which either fills chosen_ or names a refused field. A refusal puts that
 * field's text from defaults_ back and keeps the dialog open, so defaults_ serves both as the
 * opening contents and as the replacement for a bad entry.
 */
#include "align/zrt/ui/frmZRTAlnParam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::align {

using namespace named;

frmZRTAlnParam::frmZRTAlnParam(bool bIsDNA, bool bPairwise, QWidget* parent)
    : QDialog(parent), defaults_(ZrtDefaults(bIsDNA)) {
    setObjectName("frmZRTAlnParam");
    setWindowTitle("Multiple alignment");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frame = Frame("frParam", "Alignment parameters", this);
    const auto box = [frame](const char* name, const std::string& text) {
        QLineEdit* b = Box(name, toQString(text), frame);
        b->setAlignment(Qt::AlignRight);
        return b;
    };
    auto* lblMinLen = Label("lblMinLenForConstPenalty", "Minimum length for constant-cost insertion ( > 1 )", frame);
    txtMinLenForConstPenalty_ = box("txtMinLenForConstPenalty", defaults_.minLen);
    auto* cmdHelp = Button("cmdHelp", "?", frame);
    // The width is taken from the hinted height, which makes the button about square.
    cmdHelp->setFixedWidth(cmdHelp->sizeHint().height());
    auto* lblOpen = Label("lblOpen", "Gap Open Penalty ( > 0)", frame);
    txtGapOpen_ = box("txtGapOpen", defaults_.gapOpen);
    auto* lblGapExtend = Label("lblGapExtend", "Gap extension ( > 0 )", frame);
    txtGapExtend_ = box("txtGapExtend", defaults_.gapExtend);
    chkSubMat_ = Check("chkSubMat", "Substitution matrix", frame, true);
    cboSubMat_ = Named(new QComboBox(frame), "cboSubMat");
    cboSubMat_->setEditable(false);  // a typed text would have no list position
    // The position in this list is what cmdDone_Click hands on as the chosen matrix, so sorting or
    // filtering the names here would select a different matrix.
    for (const std::string& name : ZrtMatrixList(bIsDNA)) cboSubMat_->addItem(toQString(name));
    cboSubMat_->setCurrentIndex(ZrtDefaultMatrix(bIsDNA));
    lblMatch_ = Label("lblMatch", "Match score", frame);
    txtMatch_ = box("txtMatch", defaults_.match);
    lblMisMatch_ = Label("lblMisMatch", "Mismatch score:", frame);
    txtMisMatch_ = box("txtMisMatch", defaults_.mismatch);
    chkKeepOriginalOrder_ = Check("chkKeepOriginalOrder", "Keep original sequence order", frame);
    // A hidden box counts as unticked in cmdDone_Click, whatever its own state is.
    chkKeepOriginalOrder_->setVisible(!bPairwise);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(lblMinLen, 0, 0);
    grid->addWidget(txtMinLenForConstPenalty_, 0, 1);
    grid->addWidget(cmdHelp, 0, 2);
    grid->addWidget(lblOpen, 1, 0);
    grid->addWidget(txtGapOpen_, 1, 1);
    grid->addWidget(lblGapExtend, 2, 0);
    grid->addWidget(txtGapExtend_, 2, 1);
    grid->addWidget(chkSubMat_, 3, 0);
    grid->addWidget(cboSubMat_, 3, 1, 1, 2);
    grid->addWidget(lblMatch_, 4, 0);
    grid->addWidget(txtMatch_, 4, 1);
    grid->addWidget(lblMisMatch_, 5, 0);
    grid->addWidget(txtMisMatch_, 5, 1);
    grid->addWidget(chkKeepOriginalOrder_, 6, 0, 1, 3);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdDone = Button("cmdDone", "Go", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // With a fixed-size constraint the window follows the layout's size hint, so it shrinks or
    // grows when chkSubMat_Click hides or shows rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Called by hand because toggled fires only on a change; without this call the matrix list and
    // the match boxes would both show until the first click.
    chkSubMat_Click();

    connect(chkSubMat_, &QCheckBox::toggled, this, [this] { chkSubMat_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, &frmZRTAlnParam::cmdHelp_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmZRTAlnParam::cmdDone_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmZRTAlnParam::cmdCancel_Click);
}

bool frmZRTAlnParam::GetAlnParam(bool bIsDNA, std::int32_t& lMinLenForConstPenalty, std::int32_t& lGapOpen,
                                 std::int32_t& lGapExtend, std::int32_t& lMatch, std::int32_t& lMismatch,
                                 bool& bUseSubMat, std::int32_t& lSubMatInd, bool bPairwise, bool& bKeepOriginalOrder,
                                 QWidget* parent) {
    frmZRTAlnParam window(bIsDNA, bPairwise, parent);
    // The result of exec is not used: accepted_ alone decides, and it stays false when the window
    // is closed from its title bar.
    window.exec();
    if (!window.accepted_) return false;
    const ZrtParam& p = window.chosen_;
    lMinLenForConstPenalty = p.lMinLenForConstPenalty;
    lGapOpen = p.lGapOpen;
    lGapExtend = p.lGapExtend;
    lMatch = p.lMatch;
    lMismatch = p.lMismatch;
    bUseSubMat = p.bUseSubMat;
    lSubMatInd = p.lSubMatInd;
    bKeepOriginalOrder = p.bKeepOriginalOrder;
    return true;
}

// Shows either the matrix list or the four match and mismatch widgets. Hidden boxes keep their
// texts, and cmdDone_Click still passes those texts to the check together with the state of the
// tick box.
void frmZRTAlnParam::chkSubMat_Click() {
    const bool matrix = chkSubMat_->isChecked();
    cboSubMat_->setVisible(matrix);
    for (QWidget* w : {static_cast<QWidget*>(lblMatch_), static_cast<QWidget*>(txtMatch_),
                       static_cast<QWidget*>(lblMisMatch_), static_cast<QWidget*>(txtMisMatch_)})
        w->setVisible(!matrix);
}

void frmZRTAlnParam::cmdHelp_Click() {
    host().message(ZrtMinLenHelpText(), MsgButtons::OK, MsgIcon::Information, "Informatino");
}

void frmZRTAlnParam::cmdDone_Click() {
    GuardCommand([this] {
        // isVisibleTo(this) asks whether the box was hidden explicitly, independent of whether the
        // dialog itself is on screen at that moment.
        const ZrtField refused = CheckZrtParamGo(
            fromQString(txtMinLenForConstPenalty_->text()), fromQString(txtMatch_->text()),
            fromQString(txtMisMatch_->text()), fromQString(txtGapOpen_->text()), fromQString(txtGapExtend_->text()),
            chkSubMat_->isChecked(), cboSubMat_->currentIndex(),
            chkKeepOriginalOrder_->isVisibleTo(this) && chkKeepOriginalOrder_->isChecked(), chosen_);
        const auto restore = [](QLineEdit* box, const std::string& text) {
            box->setText(toQString(text));
            box->setFocus();
        };
        // Returning from a refused case leaves accepted_ false and the dialog open. A refused gap
        // opening, for example, gets defaults_.gapOpen back and the focus, while the other boxes
        // keep what was typed.
        switch (refused) {
            case ZrtField::MinLen: return restore(txtMinLenForConstPenalty_, defaults_.minLen);
            case ZrtField::Match: return restore(txtMatch_, defaults_.match);
            case ZrtField::Mismatch: return restore(txtMisMatch_, defaults_.mismatch);
            case ZrtField::GapOpen: return restore(txtGapOpen_, defaults_.gapOpen);
            case ZrtField::GapExtend: return restore(txtGapExtend_, defaults_.gapExtend);
            case ZrtField::None:
                // GetAlnParam reads this flag after exec returns; accept() by itself only closes
                // the dialog.
                accepted_ = true;
                accept();
                return;
        }
    });
}

void frmZRTAlnParam::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

}  // namespace korvi::align
