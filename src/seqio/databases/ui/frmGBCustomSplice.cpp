/*
 * Lets the user cut pieces out of a set of LOCUS sequences by typed specifications. Each press of
 * "Splice" passes the text, the current row and the two check boxes to SpliceSpecifications
 * together with the window's two result vectors, and the window stays open for more. "Done" only
 * sets a flag and ends the dialog; the static CustomSplicing then copies the vectors into the
 * caller's buffer. The buffer is therefore read while the window is open and written only after it
 * has closed.
 */
#include "seqio/databases/ui/frmGBCustomSplice.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/QtText.h"
#include "seqio/databases/GBCustomSplice.h"

namespace korvi::seqio {

namespace {

// A LOCUS bar with the specified piece drawn as kept (one mode) or cut out
// (exclusion), so the user sees what each mode gives.
QPixmap ModePicture(bool exclusion) {
    QPixmap picture(420, 28);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawText(4, 18, exclusion ? "LOCUS i, exclusion:" : "LOCUS i:");
    const QRect bar(150, 8, 260, 12);
    // Blue marks what is kept and light grey what is dropped, so the two fills swap colours
    // between the modes. The piece covers x 230 to 309 inside a bar from 150 to 409, and the
    // outline comes last so that the fills don't paint over it.
    painter.fillRect(bar, exclusion ? QColor(70, 130, 180) : QColor(220, 220, 220));
    painter.fillRect(QRect(230, 8, 80, 12), exclusion ? QColor(220, 220, 220) : QColor(70, 130, 180));
    painter.drawRect(bar);
    return picture;
}

}  // namespace

// Holds a reference to `loci`, not a copy, so the buffer must outlive the window. Both sSeqName
// and sSeq must have at least lNumSeq entries.
frmGBCustomSplice::frmGBCustomSplice(const sequence::SeqBuffer& loci, QWidget* parent)
    : QDialog(parent), loci_(loci) {
    setObjectName("frmGBCustomSplice");
    setWindowTitle("Custom extraction of GenBank sequences");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* grid = new QGridLayout(this);
    const auto label = [&](const char* name, const char* caption, int column) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        grid->addWidget(l, 0, column);
    };
    label("lblLocusName", "Locus name", 0);
    label("lblSeqLen", "bp", 1);
    label("lblSpecify", "Specify your splicing sites:", 2);
    lstLOCUS_ = new QListWidget(this);
    lstLOCUS_->setObjectName("lstLOCUS");
    lstLocusSeqLen_ = new QListWidget(this);
    lstLocusSeqLen_->setObjectName("lstLocusSeqLen");
    lstLocusSeqLen_->setMaximumWidth(90);
    lstLOCUS_->setMaximumWidth(180);
    for (std::int32_t i = 0; i < loci.lNumSeq; ++i) {
        lstLOCUS_->addItem(toQString(loci.sSeqName[i]));
        lstLocusSeqLen_->addItem(QString::number(loci.sSeq[i].size()));
    }
    if (lstLOCUS_->count() > 0) lstLOCUS_->setCurrentRow(0);
    // Each length stays beside its name.
    connect(lstLocusSeqLen_->verticalScrollBar(), &QScrollBar::valueChanged, lstLOCUS_->verticalScrollBar(),
            &QScrollBar::setValue);
    // The pair of connections can't loop: setValue with the value a scroll bar already has emits
    // no valueChanged.
    connect(lstLOCUS_->verticalScrollBar(), &QScrollBar::valueChanged, lstLocusSeqLen_->verticalScrollBar(),
            &QScrollBar::setValue);
    // The help text is real content, not a placeholder, so "Splice" reads it as input unless the
    // user has replaced it.
    txtSpec_ = new QPlainTextEdit(toQString(CustomSpliceHelpText()), this);
    txtSpec_->setObjectName("txtSpec");
    txtSpec_->setMinimumSize(640, 300);
    grid->addWidget(lstLOCUS_, 1, 0);
    grid->addWidget(lstLocusSeqLen_, 1, 1);
    grid->addWidget(txtSpec_, 1, 2);
    auto* progress = new QProgressBar(this);
    progress->setObjectName("ProgressBar1");
    progress->setTextVisible(false);
    progress->setValue(0);
    grid->addWidget(progress, 2, 0, 1, 3);
    chkEachSpecToEachLocus_ =
        new QCheckBox("Apply each splicing specification to each LOCUS on the same line", this);
    chkEachSpecToEachLocus_->setObjectName("chkEachSpecToEachLocus");
    grid->addWidget(chkEachSpecToEachLocus_, 3, 0, 1, 3);
    auto* bottom = new QHBoxLayout;
    chkExclusion_ = new QCheckBox("Exclusion", this);
    chkExclusion_->setObjectName("chkExclusion");
    // Exclusion applies only to the line-by-line mode, so the box and both pictures stay hidden
    // until that mode is ticked.
    chkExclusion_->hide();
    bottom->addWidget(chkExclusion_);
    for (int k = 0; k < 2; ++k) {
        Image1_[k] = new QLabel(this);
        Image1_[k]->setObjectName(QStringLiteral("Image1(%1)").arg(k));
        Image1_[k]->setPixmap(ModePicture(k == 1));
        Image1_[k]->hide();
        bottom->addWidget(Image1_[k]);
    }
    bottom->addStretch();
    for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"cmdCancel", "Cancel"}, {"cmdSplice", "Splice"}, {"cmdDone", "Done"}}) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        bottom->addWidget(button);
        // Before C++20 a lambda can't capture a structured binding, hence the named copy. As a
        // std::string it also compares by content in the handler.
        const std::string key = name;
        connect(button, &QPushButton::clicked, this, [this, key] {
            GuardCommand([&] {
                if (key == "cmdCancel") reject();
                else if (key == "cmdSplice") cmdSplice_Click();
                else cmdDone_Click();
            });
        });
    }
    grid->addLayout(bottom, 4, 0, 1, 3);
    connect(chkEachSpecToEachLocus_, &QCheckBox::clicked, this,
            [this] { GuardCommand([&] { chkEachSpecToEachLocus_Click(); }); });
    connect(chkExclusion_, &QCheckBox::clicked, this, [this] { GuardCommand([&] { chkExclusion_Click(); }); });
}

void frmGBCustomSplice::chkEachSpecToEachLocus_Click() {
    const bool each = chkEachSpecToEachLocus_->isChecked();
    // setChecked doesn't emit clicked, so chkExclusion_Click won't run here and the pictures must
    // be set by hand to match the cleared box.
    chkExclusion_->setChecked(false);
    chkExclusion_->setVisible(each);
    Image1_[0]->setVisible(each);
    Image1_[1]->hide();
    if (each)
        host().message("KORVI will apply the splicing specification to the LOCUS on the same line", MsgButtons::OK,
                       MsgIcon::Information);
}

void frmGBCustomSplice::chkExclusion_Click() {
    Image1_[1]->setVisible(chkExclusion_->isChecked());
    Image1_[0]->setVisible(!chkExclusion_->isChecked());
}

void frmGBCustomSplice::cmdSplice_Click() {
    // With no row selected currentRow is -1, which becomes 0. Exclusion is passed on only together
    // with the line-by-line mode. Success empties the box for the next batch; on failure the text
    // stays for correction, and a blank box gets the focus.
    const bool each = chkEachSpecToEachLocus_->isChecked();
    if (SpliceSpecifications(fromQString(txtSpec_->toPlainText()), loci_, std::max(0, lstLOCUS_->currentRow()), each,
                             each && chkExclusion_->isChecked(), sSpliced_, sSplicedName_))
        txtSpec_->clear();
    else if (txtSpec_->toPlainText().trimmed().isEmpty())
        txtSpec_->setFocus();
}

void frmGBCustomSplice::cmdDone_Click() {
    // Answering No keeps the window open; Yes rejects it with bDone_ still false, so the caller's
    // buffer stays unchanged.
    if (sSpliced_.empty()) {
        if (host().message("You have not spliced any sequences. Are you sure to quit?", MsgButtons::YesNo) ==
            MsgResult::Yes)
            reject();
        return;
    }
    bDone_ = true;
    accept();
}

bool frmGBCustomSplice::CustomSplicing(sequence::SeqBuffer& loci, QWidget* parent) {
    frmGBCustomSplice window(loci, parent);
    window.exec();
    if (!window.bDone_) return false;
    // Sequences and names are replaced together, and both counts are rebuilt from the new pieces:
    // lengths of 120, 45 and 300 give lNumSeq 3 and lSeqLen 300.
    loci.sSeq = window.sSpliced_;
    loci.sSeqName = window.sSplicedName_;
    loci.lNumSeq = static_cast<std::int32_t>(loci.sSeq.size());
    loci.lSeqLen = 0;
    for (const std::string& s : loci.sSeq) loci.lSeqLen = std::max(loci.lSeqLen, static_cast<std::int32_t>(s.size()));
    return true;
}

}  // namespace korvi::seqio
