/*
 * Asks which kind of data file without sequences to open and returns the answer as a small number.
 * GetFileInd runs the window modally and hands over kind_ once the choice is confirmed. A click on
 * an option sets kind_ and the description together; a double click does the same and then
 * confirms. The microsatellite box belongs to the first option and turns kind 0 into 4 at the
 * moment of confirming.
 */
#include "seqio/buffer/ui/frmMiscFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <string>

#include "foundation/ErrHandler.h"
#include "seqio/buffer/ui/GuardedClick.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::seqio {

using named::Button;
using named::Check;
using named::Frame;
using named::Label;
using named::Named;

namespace {

// Indexed by option number, in the same order as the captions in the constructor. Kind 4 needs no
// text, since it is formed from option 0 when the window is about to close.
const char* const kDescriptions[] = {
    "Allele frequency data in PHYLIP format, for building trees with either the distance-based or the maximum "
    "likelihood methods.",
    "Continuous character data in PHYLIP format.",
    "Lower-triagular distance matrix file in PHYLIP format.",
    "This analysis requires two files: \r\n\r\n1. SAGE tag/count data in two-column text format. and\r\n2. "
    "Sequences of CDS, mRNA, etc., in a FASTA file.\r\n\r\nYou will be prompted for these two files.\r\n\r\nBecause "
    "the second file may be very large, all existing data in KORVI's buffer will be purged off before reading the "
    "two files."};

// Drops the carriage returns, so that a plain line feed is left as the line break in the label.
QString Shown(const char* text) { return toQString(text).remove('\r'); }

// Double-clicking an option acts as "OK".
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> onDouble) : QObject(parent), onDouble_(std::move(onDouble)) {}
    // Returning true ends the double click here, so the button does not handle it as well; other
    // events take their usual way.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            onDouble_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onDouble_;
};

}  // namespace

frmMiscFile::frmMiscFile(QWidget* parent) : QDialog(parent) {
    setObjectName("frmMiscFile");
    setWindowTitle("Open miscelaneous files");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    QGroupBox* frame = Frame("frMiscFile", "", this);
    auto* column = new QVBoxLayout(frame);
    const char* const captions[] = {"Allele frequency file", "Continuous character file", "Distance matrix file",
                                    "SAGE \"tag count\" (no heading)"};
    for (int k = 0; k < 4; ++k) {
        optMiscFile_[k] = Named(new QRadioButton(captions[k], frame), ("optMiscFile" + std::to_string(k)).c_str());
        column->addWidget(optMiscFile_[k]);
        if (k == 0) {
            chkMicrosatellite_ = Check("chkMicrosatellite", "Microsatellite", frame);
            auto* indent = new QHBoxLayout;
            indent->addSpacing(24);
            indent->addWidget(chkMicrosatellite_);
            column->addLayout(indent);
        }
        connect(optMiscFile_[k], &QRadioButton::clicked, this, [this, k] { GuardCommand([this, k] { optMiscFile_Click(k); }); });
        // The window owns the filter and deletes it with itself. Since setChecked does not emit
        // clicked, the click handler is called by hand; it brings kind_ up to date before
        // cmdOK_Click reads it.
        optMiscFile_[k]->installEventFilter(new DoubleClickFilter(this, [this, k] {
            GuardCommand([this, k] {
                optMiscFile_[k]->setChecked(true);
                optMiscFile_Click(k);
                cmdOK_Click();
            });
        }));
    }
    outer->addWidget(frame);
    lblDescription_ = Label("lblDescription", Shown(kDescriptions[0]), this);
    lblDescription_->setWordWrap(true);
    lblDescription_->setMinimumSize(380, 120);
    lblDescription_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    outer->addWidget(lblDescription_);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = Button("cmdOK", "OK", this);
    QPushButton* cancel = Button("cmdCancel", "Cancel", this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    // Keeps the window at the layout's size hint, so it follows when the microsatellite box comes
    // and goes.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    chkMicrosatellite_->hide();
    OnClick(ok, this, [this] { cmdOK_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void frmMiscFile::optMiscFile_Click(int index) {
    lblDescription_->setText(Shown(kDescriptions[index]));
    chkMicrosatellite_->setVisible(index == 0);
    kind_ = static_cast<std::uint8_t>(index);
}

void frmMiscFile::cmdOK_Click() {
    // The box keeps its tick while hidden, so the kind is tested too: ticked under option 0, with
    // option 2 chosen afterwards, the result is still 2.
    if (chkMicrosatellite_->isChecked() && kind_ == 0) kind_ = 4;
    bOK_ = true;
    accept();
}

bool frmMiscFile::GetFileInd(std::uint8_t& byteFileInd, QWidget* parent) {
    frmMiscFile window(parent);
    window.exec();
    if (!window.bOK_) return false;
    byteFileInd = window.kind_;
    return true;
}

}  // namespace korvi::seqio
