/*
 * Shows a modal dialog for choosing a substitution matrix and two gap penalties, and returns the
 * finished scoring scheme. GetAlnParam opens it and waits; Go sends the typed text to
 * CheckAlnParamGo, which fills chosen_, and only then is accepted_ set and the dialog closed. The
 * caller's variables are written from chosen_ after that, and a cancelled dialog leaves them as
 * they were. Picking a matrix replaces both penalties with the defaults for its list position.
 */
#include "align/pairwise/ui/frmPairwiseAlnParam.h"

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

frmPairwiseAlnParam::frmPairwiseAlnParam(int Nuc0AA1Cod2, QWidget* parent) : QDialog(parent), kind_(Nuc0AA1Cod2) {
    setObjectName("frmPairwiseAlnParam");
    setWindowTitle("Pairwise alignment parameters");
    // CustomizeWindowHint turns off the default title bar parts, so the title and the close button
    // have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frOption = Frame("frOption", "", this);
    auto* lblOpen = Label("lblOpen", "Gap Open Penalty ( > 0)", frOption);
    txtGapOpen_ = Box("txtGapOpen", "20", frOption);
    txtGapOpen_->setAlignment(Qt::AlignRight);
    auto* lblGapExtend = Label("lblGapExtend", "Gap extension ( > 0 )", frOption);
    txtGapExtend_ = Box("txtGapExtend", "4", frOption);
    txtGapExtend_->setAlignment(Qt::AlignRight);
    auto* lblSubMat = Label("lblSubMat", "Substitution matrix", frOption);
    cboSubMat_ = Named(new QComboBox(frOption), "cboSubMat");
    cboSubMat_->setEditable(false);  // only the listed matrices reach the readers
    auto* grid = new QGridLayout(frOption);
    grid->addWidget(lblOpen, 0, 0);
    grid->addWidget(txtGapOpen_, 0, 1);
    grid->addWidget(lblGapExtend, 1, 0);
    grid->addWidget(txtGapExtend_, 1, 1);
    grid->addWidget(lblSubMat, 2, 0);
    grid->addWidget(cboSubMat_, 2, 1);

    auto* cmdHelp = Button("cmdHelp", "Help", this);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdDone = Button("cmdDone", "Go", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frOption);
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so it cannot be resized on platforms where
    // the window flag has no effect.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // What the window shows when it opens: the kind's list with its default
    // matrix and that matrix's penalties.
    for (const std::string& name : SubMatNames(kind_)) cboSubMat_->addItem(toQString(name));
    // Items were added in list order, so the combo position is also the record number passed to
    // the reader.
    cboSubMat_->setCurrentIndex(DefaultSubMatIndex(kind_));
    // Called by hand because activated comes only from the user, not from setCurrentIndex. It also
    // replaces the "20" and "4" the boxes were made with; for amino acids they become 20 and 2.
    cboSubMat_Click();

    connect(cboSubMat_, QOverload<int>::of(&QComboBox::activated), this, [this] { cboSubMat_Click(); });
    connect(cmdDone, &QPushButton::clicked, this, &frmPairwiseAlnParam::cmdDone_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPairwiseAlnParam::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmPairwiseAlnParam::cmdHelp_Click);
}

bool frmPairwiseAlnParam::GetAlnParam(int Nuc0AA1Cod2, std::int32_t& lGapOpen, std::int32_t& lGapExtend,
                                      std::string& sCode, std::int32_t& CodeLen, numeric::Matrix& SubMat,
                                      std::string& sScoreMatName, QWidget* parent) {
    frmPairwiseAlnParam window(Nuc0AA1Cod2, parent);
    window.exec();
    if (!window.accepted_) return false;
    // p refers into the window, which lives only until this function returns, so the results have
    // to be copied out before then.
    const AlnParam& p = window.chosen_;
    lGapOpen = p.lGapOpen;
    lGapExtend = p.lGapExtend;
    sCode = p.sCode;
    CodeLen = p.CodeLen;
    SubMat = p.SubMat.ToMatrix();
    sScoreMatName = p.sScoreMatName;
    return true;
}

void frmPairwiseAlnParam::cboSubMat_Click() {
    const int index = cboSubMat_->currentIndex();
    txtGapOpen_->setText(QString::number(DefaultGapOpen(kind_, index)));
    txtGapExtend_->setText(QString::number(DefaultGapExtend(kind_, index)));
}

// A refusal returns without calling accept or reject, so the dialog stays open and the user can
// try again. Only the refused box goes back to its default; the other keeps what was typed.
void frmPairwiseAlnParam::cmdDone_Click() {
    GuardCommand([this] {
        const int index = cboSubMat_->currentIndex();
        switch (CheckAlnParamGo(kind_, index, fromQString(txtGapOpen_->text()), fromQString(txtGapExtend_->text()),
                                chosen_)) {
            case AlnParamGo::BadGapOpen:
                txtGapOpen_->setText(QString::number(DefaultGapOpen(kind_, index)));
                txtGapOpen_->setFocus();
                return;
            case AlnParamGo::BadGapExtend:
                txtGapExtend_->setText(QString::number(DefaultGapExtend(kind_, index)));
                txtGapExtend_->setFocus();
                return;
            case AlnParamGo::MatrixRefused: return;
            case AlnParamGo::Accepted:
                accepted_ = true;
                accept();
                return;
        }
    });
}

void frmPairwiseAlnParam::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

void frmPairwiseAlnParam::cmdHelp_Click() {
    host().message(AlnParamHelpText(), MsgButtons::OK, MsgIcon::Information, "Help");
}

}  // namespace korvi::align
