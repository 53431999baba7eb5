/*
 * Lays out a frameless, fixed-size window of labels from positions given in twips, fills four of
 * them at run time, centres the window on the primary screen and paints a two-tone welcome line
 * above the inner frame. The constructor creates the labels through addLabel and then calls
 * Form_Load, which finds them again by object name, so the names in both places have to match.
 * Form_Load works in guarded steps, and an aborted first or second step skips what follows.
 * paintEvent takes its vertical position from frame1_.
 */
#include "app/frmSplash.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "app/mMain.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/Version.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::app {

namespace {
QFont Font(const char* family, double points, bool bold = false, bool italic = false) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
}  // namespace

frmSplash::frmSplash(QWidget* parent) : QFrame(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("frmSplash");
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setFixedSize(TwipsToPixelsX(this, 7380), TwipsToPixelsY(this, 4980));

    frame1_ = new QFrame(this);
    frame1_->setObjectName("Frame1");
    frame1_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame1_->setGeometry(TwipsToPixelsX(this, 120), TwipsToPixelsY(this, 1080), TwipsToPixelsX(this, 7080),
                         TwipsToPixelsY(this, 3810));

    addLabel("imgLogo", 120, 240, 972, 948, font(), Qt::AlignCenter)->setScaledContents(true);
    addLabel("lblProductName", 3720, 120, 3075, 1095, Font("Times New Roman", 48, true), Qt::AlignRight)
        ->setStyleSheet("color: red");
    addLabel("lblPlatform", 5580, 1440, 1275, 360, Font("Arial", 15.75, true), Qt::AlignRight);
    addLabel("lblVersion", 5970, 2040, 885, 285, Font("Arial", 12, true), Qt::AlignRight);
    addLabel("lblAuthor", 2760, 2520, 4095, 495, Font("Times New Roman", 20.25, false, true), Qt::AlignRight);
    addLabel("lblCompany", 2520, 3120, 4335, 495, Font("Arial", 14.25), Qt::AlignRight);

    // Comes last because Form_Load looks up labels that must already exist.
    Form_Load();
}

QLabel* frmSplash::addLabel(const char* name, int left, int top, int width, int height, const QFont& font,
                            Qt::Alignment alignment) {
    auto* label = new QLabel(frame1_);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(TwipsToPixelsX(this, left), TwipsToPixelsY(this, top), TwipsToPixelsX(this, width),
                       TwipsToPixelsY(this, height));
    return label;
}

// Labels sized to their text keep their right edge where it was designed.
static void SetRightAligned(QLabel* label, const QString& text) {
    // QRect::right() is left + width - 1, hence the + 1 in the move below. A label at x 100 with
    // width 50 has right 149; shrunk to width 30 it moves to 149 - 30 + 1 = 120 and still ends at
    // 149.
    int right = label->geometry().right();
    label->setText(text);
    label->adjustSize();
    label->move(right - label->width() + 1, label->y());
}

void frmSplash::Form_Load() {
    // A second copy is no error: it opens as well, and its box says so as a
    // caution, not as a refusal.
    if (GuardStep([] {
            // This return leaves just the guarded step; Form_Load goes on with the labels.
            if (!PreviousInstanceRunning(InstanceLockPath())) return;
            std::string name = ProgramFileName();
            host().message(name + " is already running. This copy opens as well.", MsgButtons::OK,
                           MsgIcon::Exclamation,
                           name + " is running. Multiple copies of KORVI may write each other's output.");
        }) == StepResult::Aborted)
        return;
    if (GuardStep([this] {
            SetRightAligned(findChild<QLabel*>("lblVersion"), toQString(VersionLabel(kKorviVersion)));
            SetRightAligned(findChild<QLabel*>("lblProductName"), "KORVI");
            SetRightAligned(findChild<QLabel*>("lblPlatform"), "for Linux");
            SetRightAligned(findChild<QLabel*>("lblCompany"), QCoreApplication::organizationName());
        }) == StepResult::Aborted)
        return;
    GuardStep([this] {
        // Without a primary screen the window stays where it is. The screen's own x and y are
        // added because its area need not start at 0: on a screen 1920 wide from x 0, a window 492
        // wide goes to 714.
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->geometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    });
}

// The welcome line, white one pixel up and left, then black over it.
void frmSplash::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setFont(Font("Times New Roman", 36));
    const QString text = QStringLiteral("Welcome to KORVI");
    // Just the size of this rectangle is used; its origin is relative to the text's baseline.
    QRect bounds = painter.fontMetrics().boundingRect(text);
    int x = qRound((width() - bounds.width()) / 2.0);
    // Centres the line in the strip above frame1_: with the frame at y 72 and text 54 high, y is
    // 9.
    int y = qRound((frame1_->y() - bounds.height()) / 2.0);
    QRect box(x, y, bounds.width(), bounds.height());
    painter.setPen(Qt::white);
    painter.drawText(box.translated(-1, -1), Qt::AlignLeft | Qt::AlignTop, text);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace korvi::app
