#include "app/frmDocPreview.h"

#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "foundation/DisplayText.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/PrintDialog.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::app {

namespace {

constexpr int kScrollMax = 500;
constexpr int kScrollStep = 20;
const char* const kScaleNames[] = {"200", "100", "50"};

QSize PixelSize(const QWidget* widget, PageTwips twips) {
    return {TwipsToPixelsX(widget, static_cast<int>(twips.width)), TwipsToPixelsY(widget, static_cast<int>(twips.height))};
}

PageTwips PaperTwips(const QPrinter& printer) {
    const QSizeF inches = printer.paperRect(QPrinter::Inch).size();
    return {std::lround(inches.width() * 1440), std::lround(inches.height() * 1440)};
}

}  // namespace

frmDocPreview::frmDocPreview(const QTextEdit& SourceBox, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("frmDocPreview");
    setWindowTitle("Print Preview");
    setAttribute(Qt::WA_DeleteOnClose);
    // A screen too small for the window takes its room from the viewport.
    const QSize full(TwipsToPixelsX(this, 8655), TwipsToPixelsY(this, 6255));
    const QSize shrink = (full - RoomOnScreen(*this)).expandedTo(QSize(0, 0));
    setFixedSize(full - shrink);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);

    cboScale_ = new QComboBox(this);
    cboScale_->setObjectName("cboScale");
    cboScale_->setEditable(false);
    cboScale_->setGeometry(TwipsToPixelsX(this, 120), TwipsToPixelsY(this, 60), TwipsToPixelsX(this, 1455),
                           cboScale_->sizeHint().height());

    const int viewTop = cboScale_->geometry().bottom() + TwipsToPixelsY(this, 60);
    picZ_ = new QWidget(this);
    picZ_->setObjectName("PicZ");
    picZ_->setGeometry(QRect(QPoint(TwipsToPixelsX(this, 120), viewTop),
                             QSize(TwipsToPixelsX(this, 8205), TwipsToPixelsY(this, 5565)) - shrink));
    picZ_->setAutoFillBackground(true);
    picZ_->hide();

    const char* const names[] = {"picX", "Pic1", "Pic2", "Pic3"};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(picZ_);
        label->setObjectName(names[i]);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setScaledContents(false);
        pictures_[static_cast<std::size_t>(i)] = label;
    }

    const int buttonHeight = cboScale_->height();
    cmdPrevious_ = new QPushButton("Previous", this);
    cmdPrevious_->setObjectName("cmdPrevious");
    cmdPrevious_->setGeometry(TwipsToPixelsX(this, 1695), TwipsToPixelsY(this, 60), TwipsToPixelsX(this, 1095),
                              buttonHeight);
    lblPage_ = new QLabel(this);
    lblPage_->setObjectName("lblPage");
    lblPage_->setAlignment(Qt::AlignCenter);
    lblPage_->setGeometry(TwipsToPixelsX(this, 2850), TwipsToPixelsY(this, 60), TwipsToPixelsX(this, 1935),
                          buttonHeight);
    cmdNext_ = new QPushButton("Next", this);
    cmdNext_->setObjectName("cmdNext");
    cmdNext_->setGeometry(TwipsToPixelsX(this, 4845), TwipsToPixelsY(this, 60), TwipsToPixelsX(this, 1095),
                          buttonHeight);

    hScroll1_ = new QScrollBar(Qt::Horizontal, this);
    hScroll1_->setObjectName("HScroll1");
    hScroll1_->setGeometry(picZ_->x(), picZ_->geometry().bottom() + 1, picZ_->width(), hScroll1_->sizeHint().height());
    vScroll1_ = new QScrollBar(Qt::Vertical, this);
    vScroll1_->setObjectName("VScroll1");
    vScroll1_->setGeometry(picZ_->geometry().right() + 1, picZ_->y(), vScroll1_->sizeHint().width(), picZ_->height());
    for (QScrollBar* bar : {hScroll1_, vScroll1_}) {
        bar->setRange(0, 0);
        bar->setPageStep(kScrollStep);
    }
    lblChanged_ = new QLabel(this);
    lblChanged_->setObjectName("lblChanged");
    lblChanged_->setGeometry(picZ_->geometry());
    lblChanged_->setWordWrap(true);
    lblChanged_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblChanged_->hide();

    Form_Load(SourceBox);
    printed_ = PrintFingerprint(SourceBox);
    connect(cboScale_, &QComboBox::activated, this, [this] { cboScale_Click(); });
    // A large file that can no longer be read says so.
    connect(cmdPrevious_, &QPushButton::clicked, this, [this] { GuardCommand([this] { TurnPage(-1); }); });
    connect(cmdNext_, &QPushButton::clicked, this, [this] { GuardCommand([this] { TurnPage(1); }); });
    connect(hScroll1_, &QScrollBar::valueChanged, this, [this](int v) { HScroll1_Change(v); });
    connect(vScroll1_, &QScrollBar::valueChanged, this, [this](int v) { VScroll1_Change(v); });
}

frmDocPreview::~frmDocPreview() = default;

void frmDocPreview::Form_Load(const QTextEdit& source) {
    host().setBusy(true);
    try {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        SetUpAsLastPrint(*printer_);
        pages_ = PagesToPrint(source, *printer_);
    } catch (...) {
        host().setBusy(false);
        throw;
    }
    for (int i = 0; i < 4; ++i)
        pictures_[static_cast<std::size_t>(i)]->resize(PixelSize(this, PreviewPageTwips(PaperTwips(*printer_), i)));
    for (QScrollBar* bar : {hScroll1_, vScroll1_}) bar->setMaximum(kScrollMax);
    for (const char* name : kScaleNames) cboScale_->addItem(name);

    const bool drawn = DrawPage(0);
    host().setBusy(false);
    if (!drawn) return;
    picZ_->show();
    picture(0)->hide();
    scale_ = 2;
    cboScale_->setCurrentIndex(1);
    ShowPage();
}

// Each size is drawn from the layout, not stretched from the full page:
// a stretched page is blurred. Nothing, when the picture has no room.
std::optional<QPixmap> frmDocPreview::MakeScaledPage(int i, int index) {
    const QSize inner = picture(i)->contentsRect().size();
    if (inner.isEmpty()) return std::nullopt;
    const qreal ratio = devicePixelRatioF();
    QImage image(inner * ratio, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
    painter.scale(inner.width() / paper.width(), inner.height() / paper.height());
    painter.translate(printer_->pageRect(QPrinter::DevicePixel).topLeft() - paper.topLeft());
    pages_->draw(index, painter);
    painter.end();
    return QPixmap::fromImage(image);
}

// A page that cannot be drawn (a large file changed since the pages were
// made) leaves the page shown, and its number, as they were.
bool frmDocPreview::DrawPage(int index) {
    std::array<QPixmap, 4> drawn;
    for (int i = 0; i <= 3; ++i) {
        std::optional<QPixmap> page = MakeScaledPage(i, index);
        if (!page) {
            host().message("Error occurred in sizing images. Cannot continue", MsgButtons::OK);
            return false;
        }
        drawn[static_cast<std::size_t>(i)] = std::move(*page);
    }
    page_ = index;
    lblPage_->setText(QString("Page %1 of %2").arg(index + 1).arg(pages_->count()));
    cmdPrevious_->setEnabled(index > 0);
    cmdNext_->setEnabled(index + 1 < pages_->count());
    for (int i = 0; i <= 3; ++i) picture(i)->setPixmap(drawn[static_cast<std::size_t>(i)]);
    return true;
}

// The picture stays where the scroll bars put it: the same part of the next page.
void frmDocPreview::TurnPage(int step) {
    if (SaysChanged()) return;
    const int to = page_ + step;
    if (to >= 0 && to < pages_->count()) DrawPage(to);
}

// The bars reach the whole page also where it is more than their 500
// pixels larger than the viewport.
void frmDocPreview::ShowPage() {
    for (int i = 1; i <= 3; ++i) picture(i)->setVisible(i == scale_);
    visiblePicture()->move(0, 0);
    hScroll1_->setMaximum(std::max(kScrollMax, visiblePicture()->width() - picZ_->width()));
    vScroll1_->setMaximum(std::max(kScrollMax, visiblePicture()->height() - picZ_->height()));
    hScroll1_->setValue(hScroll1_->minimum());
    vScroll1_->setValue(vScroll1_->minimum());
}

// The page shown was read before the change: it gives way with every
// control that shows pages.
bool frmDocPreview::SaysChanged() {
    if (!lblChanged_->isHidden()) return true;
    const std::optional<std::string> said = pages_->changeSaid();
    if (!said) return false;
    picZ_->hide();
    for (QWidget* control : std::initializer_list<QWidget*>{hScroll1_, vScroll1_, cboScale_, cmdPrevious_, cmdNext_})
        control->setEnabled(false);
    lblPage_->clear();
    lblChanged_->setText(toQString(*said));
    lblChanged_->show();
    return true;
}

void frmDocPreview::cboScale_Click() {
    if (SaysChanged()) return;
    const QString text = cboScale_->currentText();
    for (int i = 0; i < 3; ++i)
        if (text == kScaleNames[i]) scale_ = i + 1;
    ShowPage();
}

void frmDocPreview::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel))
        close();
    else
        QWidget::keyPressEvent(event);
}

// Coming back to the window (from the program that changed the file) is
// when a change is looked for, as the large view looks for it.
bool frmDocPreview::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && pages_) GuardCommand([this] { SaysChanged(); });
    return QWidget::event(event);
}

void frmDocPreview::HScroll1_Change(int value) { visiblePicture()->move(-value, visiblePicture()->y()); }

void frmDocPreview::VScroll1_Change(int value) { visiblePicture()->move(visiblePicture()->x(), -value); }

}  // namespace korvi::app
