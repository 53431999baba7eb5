/*
 * Collects the settings of a FASTA comparison in a modal window: the parameters and one of three
 * kinds of comparison, which decides the boxes that can be used. optType_Click adapts the boxes to
 * the chosen kind, and cmdRun_Click hands the raw texts to CheckFastaParam together with chosen_.
 * GetFASTAParam copies chosen_ to the caller only when accepted_ was set, so Cancel and the close
 * box leave the caller's values alone.
 */
#include "align/search/ui/frmFASTA.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::align {

using namespace named;

frmFASTA::frmFASTA(std::int32_t lNumSeq, bool bIsNuc, const std::vector<std::string>& vName, QWidget* parent)
    : QDialog(parent), lNumSeq_(lNumSeq) {
    setObjectName("frmFASTA");
    setWindowTitle("FASTA");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frParam = Frame("frParam", "FASTA parameters", this);
    chkIsNuc_ = Check("chkIsNuc", "Is nucleotide sequence", frParam, bIsNuc);
    auto* lblWordLen = Label("lblWordLen", "Word length:", frParam);
    txtWordLen_ = Box("txtWordLen", "1", frParam);
    auto* lblCriticalE = Label("lblCriticalE", "Critical E value", frParam);
    txtCriticalE_ = Box("txtCriticalE", "0.01", frParam);
    auto* paramGrid = new QGridLayout(frParam);
    paramGrid->addWidget(chkIsNuc_, 0, 0, 1, 2);
    paramGrid->addWidget(lblWordLen, 1, 0);
    paramGrid->addWidget(txtWordLen_, 1, 1);
    paramGrid->addWidget(lblCriticalE, 2, 0);
    paramGrid->addWidget(txtCriticalE_, 2, 1);

    auto* frType = Named(new QGroupBox(this), "frType");
    const char* captions[] = {"Between two input sequences", "Between a query and those in KORVI",
                              "Between sequences in a FASTA file and those in KORVI"};
    auto* typeGrid = new QGridLayout(frType);
    for (int k = 0; k < 3; ++k) {
        // The three buttons share frType as parent, which makes Qt treat them as one exclusive
        // group: checking one unchecks the others.
        optType_[k] = new QRadioButton(captions[k], frType);
        optType_[k]->setObjectName(QStringLiteral("optType(%1)").arg(k));
        typeGrid->addWidget(optType_[k], k, 0, 1, 3);
        // k is captured by value, as the loop variable is gone by the time of a click. The clicked
        // signal comes from the user and not from setChecked, so the first state has to be set by
        // the direct call of optType_Click further down.
        connect(optType_[k], &QRadioButton::clicked, this, [this, k] { optType_Click(k); });
    }
    optType_[0]->setChecked(true);
    lblFileName_ = Label("lblFileName", "FASTA file name:", frType);
    txtFileName_ = Box("txtFileName", "", frType);
    cmdFileName_ = Button("cmdFileName", "Browse", frType);
    lblSeqInKORVI_ = Label("lblSeqInKORVI", "Seq. in KORVI", frType);
    cboSeqIndOrAll_ = Named(new QComboBox(frType), "cboSeqIndOrAll");
    cboSeqIndOrAll_->setEditable(false);  // a pick list: no typed text without a position
    typeGrid->addWidget(lblFileName_, 3, 0);
    typeGrid->addWidget(txtFileName_, 3, 1);
    typeGrid->addWidget(cmdFileName_, 3, 2);
    typeGrid->addWidget(lblSeqInKORVI_, 4, 0);
    typeGrid->addWidget(cboSeqIndOrAll_, 4, 1, 1, 2);
    const char* seqDefaults[] = {"ACCGCGATGACGAATA", "GAATACGACTGACGATGGA"};
    for (int k = 0; k < 2; ++k) {
        lblSeq_[k] = new QLabel(QStringLiteral("Input sequence %1").arg(k + 1), frType);
        lblSeq_[k]->setObjectName(QStringLiteral("lblSeq(%1)").arg(k));
        txtSeq_[k] = new QLineEdit(seqDefaults[k], frType);
        txtSeq_[k]->setObjectName(QStringLiteral("txtSeq(%1)").arg(k));
        txtSeq_[k]->setMinimumWidth(360);
        // Each sequence takes two rows, its label above its box: rows 5 and 6 for the first, 7 and
        // 8 for the second, below the file and list rows 3 and 4.
        typeGrid->addWidget(lblSeq_[k], 5 + 2 * k, 0, 1, 3);
        typeGrid->addWidget(txtSeq_[k], 6 + 2 * k, 0, 1, 3);
    }

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdRun = Button("cmdRun", "Run", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdRun);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frParam);
    layout->addWidget(frType);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Without sequences in KORVI the two kinds that need them cannot be chosen, and the list stays
    // empty.
    if (lNumSeq == 0) {
        optType_[1]->setEnabled(false);
        optType_[2]->setEnabled(false);
    } else {
        // Stops at the shorter of lNumSeq and the list of names, so a count that is too large
        // reads nothing past the end.
        for (std::int32_t k = 0; k < lNumSeq && static_cast<std::size_t>(k) < vName.size(); ++k)
            cboSeqIndOrAll_->addItem(toQString(vName[static_cast<std::size_t>(k)]));
        // "All" comes last, so its position equals the number of names before it: with three
        // names, 0 to 2 mean one sequence and 3 means all of them.
        cboSeqIndOrAll_->addItem("All");
        cboSeqIndOrAll_->setCurrentIndex(0);
    }
    // Has to follow the creation of the labels, boxes and list, since it uses each of those
    // pointers.
    optType_Click(0);

    connect(cmdFileName_, &QPushButton::clicked, this, &frmFASTA::cmdFileName_Click);
    connect(cmdRun, &QPushButton::clicked, this, &frmFASTA::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFASTA::cmdCancel_Click);
}

bool frmFASTA::GetFASTAParam(std::int32_t lNumSeq, bool bIsNuc, const std::vector<std::string>& vName, FastaParam& p,
                             QWidget* parent) {
    frmFASTA window(lNumSeq, bIsNuc, vName, parent);
    window.exec();
    // The window lives on the stack, so its choice is copied out before the function returns.
    if (!window.accepted_) return false;
    p = window.chosen_;
    return true;
}

void frmFASTA::optType_Click(int index) {
    for (int k = 0; k < 2; ++k) {
        // Kind 0 uses both sequence boxes, kind 1 only the first as the query, and kind 2 neither,
        // as its queries come from the file.
        const bool on = index == 0 || (index == 1 && k == 0);
        lblSeq_[k]->setEnabled(on);
        txtSeq_[k]->setEnabled(on);
    }
    // These rows are hidden, not just greyed out. Hidden widgets take no room in a Qt layout, so
    // the fixed-size window shrinks and grows with the kind chosen. The casts give the braced list
    // the single element type it needs.
    for (QWidget* w : {static_cast<QWidget*>(lblFileName_), static_cast<QWidget*>(txtFileName_),
                       static_cast<QWidget*>(cmdFileName_), static_cast<QWidget*>(lblSeqInKORVI_),
                       static_cast<QWidget*>(cboSeqIndOrAll_)})
        w->setVisible(index == 2);
}

void frmFASTA::cmdFileName_Click() {
    GuardCommand([this] {
        txtFileName_->setText(toQString(FileDialogPick("Open FASTA file", "FAS,FASTA,ffn,fft,fsa,faa", 1, oIni().DefaultOpenDir(), "")));
    });
}

void frmFASTA::cmdRun_Click() {
    GuardCommand([this] {
        std::int16_t mode = 0;
        // The buttons exclude one another and the first starts out checked, so one match is found;
        // mode gets the same numbers that optType_Click is given.
        for (std::int16_t k = 0; k < 3; ++k)
            if (optType_[static_cast<std::size_t>(k)]->isChecked()) mode = k;
        // The texts go over as typed, including those of boxes that are disabled or hidden for the
        // chosen kind; mode tells the check which kind it is. An empty list has the current index
        // -1, so 0 is sent instead when there are no sequences.
        const FastaField refused =
            CheckFastaParam(fromQString(txtCriticalE_->text()), fromQString(txtWordLen_->text()), chkIsNuc_->isChecked(),
                            mode, fromQString(txtSeq_[0]->text()), fromQString(txtSeq_[1]->text()),
                            fromQString(txtFileName_->text()),
                            lNumSeq_ > 0 ? static_cast<std::int32_t>(cboSeqIndOrAll_->currentIndex()) : 0, chosen_);
        // A refusal moves the focus to the box concerned and keeps the window open for another
        // try. Only None sets accepted_, and it does so before accept() ends the exec that
        // GetFASTAParam waits in.
        switch (refused) {
            case FastaField::CriticalE: return txtCriticalE_->setFocus();
            case FastaField::WordLen: return txtWordLen_->setFocus();
            case FastaField::Seq1: return txtSeq_[0]->setFocus();
            case FastaField::Seq2: return txtSeq_[1]->setFocus();
            case FastaField::FileName: return txtFileName_->setFocus();
            case FastaField::None:
                accepted_ = true;
                accept();
                return;
        }
    });
}

void frmFASTA::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

}  // namespace korvi::align
