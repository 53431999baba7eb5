/*
 * Runs a modal window that gathers a distribution, a data type and a window size, and has a
 * fitting routine build the goodness-of-fit report from them. The static entry point copies the
 * sequences, opens the window on that copy and hands the report back only if the dialog was
 * accepted. The Run handler packs the controls into one options record, calls the amino-acid,
 * codon or nucleotide routine, stores the text and accepts. While a routine works, its captions
 * come back through a callback into a label of the same window.
 */
#include "phylo/saturation/ui/frmDistr.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/ErrHandler.h"
#include "foundation/ui/QtText.h"
#include "phylo/saturation/ui/NamedWidget.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "sequence/composition/NucFreqReport.h"

namespace korvi::phylo {

namespace {

// A frame of option buttons named prefix_0, prefix_1, ..., the first selected.
template <std::size_t N>
QGroupBox* OptionFrame(QWidget* parent, const char* title, const char* name, const char* prefix,
                       const char* const (&captions)[N], QRadioButton* (&buttons)[N]) {
    auto* frame = Named(new QGroupBox(title, parent), name);
    auto* layout = new QVBoxLayout(frame);
    for (std::size_t k = 0; k < N; ++k) {
        // Radio buttons exclude one another within one parent, so parenting them to their own
        // frame keeps the choices of the different frames independent.
        buttons[k] = new QRadioButton(captions[k], frame);
        buttons[k]->setObjectName(QString("%1_%2").arg(prefix).arg(k));
        layout->addWidget(buttons[k]);
    }
    buttons[0]->setChecked(true);
    return frame;
}

}  // namespace

// The sequences are held by reference, so the vector passed in must outlive the window. Whether
// they are amino acids is read from the global sequence buffer, not from the argument, so both
// must hold the same type of data.
frmDistr::frmDistr(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen,
                   QWidget* parent)
    : QDialog(parent),
      sSeqArray_(sSeqArray),
      lNumSeq_(lNumSeq),
      lSeqLen_(lSeqLen),
      bIsAA_(sequence::tSeq().sSeqType == "AA") {
    setObjectName("frmDistr");
    setWindowTitle("Distribution of substitutions");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);

    auto* frDistrType = OptionFrame(this, "Distribution", "frDistrType", "optDistrType",
                                    {"Poisson Distribution", "Binomial", "Negative binomial"}, optDistrType_);
    outer->addWidget(frDistrType);
    auto* dataRow = new QHBoxLayout;
    frType_ = OptionFrame(this, "Data", "frType", "optType", {"Nucleotide-based", "Codon-based"}, optType_);
    dataRow->addWidget(frType_);
    frCod_ = OptionFrame(this, "", "frCod", "optCod", {"Nonsyn. subst. only", "All substitutions"}, optCod_);
    // Matches the first data option, which starts ticked; the toggled connection below reacts only
    // to later changes.
    frCod_->hide();
    dataRow->addWidget(frCod_);
    outer->addLayout(dataRow);

    auto* winRow = new QHBoxLayout;
    winRow->addWidget(Named(new QLabel("Window size:", this), "lblWinSizeCaption"));
    lblWinSize_ = Named(new QLabel("1", this), "lblWinSize");
    spnWinSize_ = Named(new QSpinBox(this), "spnWinSize");
    // At most a tenth of the sequence length, by integer division: 1234 sites allow 1 to 123. The
    // lower bound of 1 keeps the range valid for fewer than 10 sites, where the division gives 0.
    spnWinSize_->setRange(1, std::max(lSeqLen_ / 10, 1));
    spnWinSize_->setSingleStep(1);
    spnWinSize_->setValue(1);
    winRow->addWidget(lblWinSize_);
    winRow->addWidget(spnWinSize_, 0, Qt::AlignVCenter);
    winRow->addStretch();
    outer->addLayout(winRow);

    cmdGo_ = Named(new QPushButton("Run", this), "cmdGo");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdGo_);
    outer->addLayout(buttons);
    lblInfo_ = Named(new QLabel(this), "lblInfo");
    lblInfo_->hide();
    outer->addWidget(lblInfo_);
    // The layout holds the dialog at its size hint, so the window grows and shrinks as the codon
    // frame and the info label are shown or hidden.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    if (bIsAA_) {
        frType_->setEnabled(false);
        frCod_->setEnabled(false);
    }
    connect(optType_[1], &QRadioButton::toggled, frCod_, &QWidget::setVisible);
    // The Run handler reads the window size from this label, not from the spin box, so this
    // connection is what carries a changed value into the run. Both start at 1.
    connect(spnWinSize_, &QSpinBox::valueChanged, this, [this](int v) { lblWinSize_->setText(QString::number(v)); });
    connect(cmdGo_, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdGo_Click(); }); });
}

void frmDistr::ShowInfo(const std::string& caption) {
    lblInfo_->setText(toQString(caption));
    // setText only schedules a paint, and the event loop does not turn while a run occupies the
    // click handler; repaint draws the caption at once.
    lblInfo_->repaint();
}

void frmDistr::cmdGo_Click() {
    cmdGo_->setEnabled(false);
    lblInfo_->show();
    // A failed run leaves the window ready for another try.
    struct Restore {
        frmDistr* w;
        // Runs on every way out of the handler, also when a fitting routine throws. In that case
        // accept is never reached and the window stays open.
        ~Restore() {
            w->cmdGo_->setEnabled(true);
            w->lblInfo_->hide();
        }
    } restore{this};
    DistrRunOptions options;
    options.type = optDistrType_[2]->isChecked()   ? DistrType::NegBinomial
                   : optDistrType_[1]->isChecked() ? DistrType::Binomial
                                                   : DistrType::Poisson;
    options.winSize = lblWinSize_->text().toInt();
    options.sSeqFile = seqio::sSeqFile();
    options.date = sequence::TodayLongDate();
    options.pairLabels = sequence::sPairLabel();
    const DistrInfo info = [this](const std::string& caption) { ShowInfo(caption); };
    // The amino-acid case comes first, so the data options count only for nucleotide sequences.
    // For codons, the first button of the codon frame passes true, meaning nonsynonymous
    // substitutions only.
    if (bIsAA_)
        sReport_ = AABased(sSeqArray_, lSeqLen_, options, info);
    else if (optType_[1]->isChecked())
        sReport_ = CodBased(sSeqArray_, lSeqLen_, optCod_[0]->isChecked(), options, info);
    else
        sReport_ = NucBased(sSeqArray_, lNumSeq_, lSeqLen_, options, info);
    accept();
}

bool frmDistr::DiscreteDistr(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen,
                             std::string& sOut, QWidget* parent) {
    // The window's own copy: the buffer may change while it is open.
    const std::vector<std::string> copy(sSeqArray);
    // Declared after the copy and so destroyed before it, which keeps the window's reference valid
    // throughout.
    frmDistr window(copy, lNumSeq, lSeqLen, parent);
    if (window.exec() != QDialog::Accepted) return false;
    sOut = window.sReport_;
    return true;
}

}  // namespace korvi::phylo
