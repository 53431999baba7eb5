#include "app/frmAbout.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "foundation/Version.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::app {

namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(TwipsToPixelsX(parent, left), TwipsToPixelsY(parent, top), TwipsToPixelsX(parent, width),
                       TwipsToPixelsY(parent, height));
    return label;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About Ulvo");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixelsX(this, 7965), TwipsToPixelsY(this, 2535));

    QLabel* title = AddLabel(this, "lblTitle", "Ulvo: Procrustes analysis of landmark configurations", 120, 75, 5700, 375);
    QFont titleFont("Times New Roman");
    titleFont.setPointSizeF(14.25);
    title->setFont(titleFont);
    title->setStyleSheet("QLabel { color: red; background-color: yellow; border: 1px solid black; }");
    title->adjustSize();

    QLabel* version = AddLabel(this, "lblVersion", toQString("Version: " + VersionNumbers(kKorviVersion)), 4800, 480, 3885, 225);

    QLabel* about = AddLabel(this, "lblAbout",
                             "KORVI is written and maintained by The KORVI developers. It is free software under "
                             "the MIT licence (see the file LICENSE) and is distributed with its source code.",
                             120, 600, 7575, 1095);
    QFont aboutFont("MS Sans Serif");
    aboutFont.setPointSizeF(9.75);
    about->setFont(aboutFont);
    about->setFrameStyle(QFrame::Box | QFrame::Plain);
    about->setWordWrap(true);
    // The title's font may be taller than the design's: the version line goes
    // below the title, at the right edge of the box, and whatever lies below
    // moves down with it.
    version->adjustSize();
    version->move(about->geometry().right() + 1 - version->width(), title->geometry().bottom() + 3);
    const int shift = std::max(0, version->geometry().bottom() + 5 - about->y());
    about->move(about->x(), about->y() + shift);

    QLabel* author = AddLabel(this, "Label1", "Copyright (c) The KORVI developers", 120, 2040, 0, 0);
    QFont authorFont("MS Sans Serif");
    authorFont.setPointSizeF(12);
    author->setFont(authorFont);
    author->adjustSize();

    // Default button and Esc both close the window.
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOK");
    ok->setGeometry(TwipsToPixelsX(this, 6480), TwipsToPixelsY(this, 1920), TwipsToPixelsX(this, 1260),
                    TwipsToPixelsY(this, 465));
    ok->setDefault(true);
    for (QWidget* below : {static_cast<QWidget*>(author), static_cast<QWidget*>(ok)})
        below->move(below->x(), below->y() + shift);
    setFixedSize(width(), height() + shift);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace korvi::app
