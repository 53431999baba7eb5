/*
 * Shows a text in a modal window of fixed size whose width follows a character count and whose
 * height is the same for every text. The constructor puts the label in a scroll area, measures the
 * label's font and places the parts by hand from twips converted to pixels. MyMsgBox builds, runs
 * and destroys one such window.
 */
#include "foundation/ui/frmMyMsgBox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi {

frmMyMsgBox::frmMyMsgBox(const std::string& sTitle, const std::string& sMsg, long lMaxLineLen, QWidget* parent)
    : QDialog(parent) {
    setObjectName("frmMyMsgBox");
    setWindowTitle("Information");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // A message longer than the window's height scrolls inside it.
    auto* area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lblInfo_ = new QLabel;
    lblInfo_->setObjectName("lblInfo");
    lblInfo_->setFont(FixedPitchFont("Courier New", 8.25));
    lblInfo_->setTextFormat(Qt::PlainText);
    area->setWidget(lblInfo_);

    cmdOK_ = new QPushButton("OK", this);
    cmdOK_->setObjectName("cmdOK");
    cmdOK_->setDefault(true);
    cmdOK_->resize(TwipsToPixelsX(this, 975), TwipsToPixelsY(this, 495));
    connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

    // The window is as wide as lMaxLineLen characters of the label's font.
    const int w = QFontMetrics(lblInfo_->font()).horizontalAdvance(QString(static_cast<int>(std::max(lMaxLineLen, 0L)), '-'));
    setWindowTitle(toQString(sTitle));
    QString message = toQString(sMsg);
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblInfo_->setText(message);
    // The scroll area does not resize its widget by default, so the label must take its size here,
    // after the text is set.
    lblInfo_->adjustSize();

    const int okTop = TwipsToPixelsY(this, 3000);
    const int margin = TwipsToPixelsX(this, 120);
    setFixedSize(w + TwipsToPixelsX(this, 200), TwipsToPixelsY(this, 3705));
    cmdOK_->move(w - cmdOK_->width(), okTop);
    // The area ends at 120 + 2820 = 2940 twips, 60 above the button, and reaches the window's
    // right edge.
    area->setGeometry(margin, TwipsToPixelsY(this, 120), width() - margin, okTop - TwipsToPixelsY(this, 180));
}

void MyMsgBox(const std::string& sTitle, const std::string& sMsg, long lMaxLineLen, QWidget* parent) {
    frmMyMsgBox box(sTitle, sMsg, lMaxLineLen, parent);
    box.exec();
}

}  // namespace korvi
