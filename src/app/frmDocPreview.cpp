#include "app/frmDocPreview.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QTextEdit>

#include "app/commands/DisplayFileCommands.h"
#include "foundation/DisplayText.h"
#include "foundation/Host.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::app {

namespace {

constexpr int kScrollMax = 500;
constexpr int kScrollStep = 20;
// The 2 cm margins that a print of the display gets.
constexpr int kMarginTwips = 1134;
const char* const kScaleNames[] = {"200", "100", "50"};

QSize PixelSize(const QWidget* widget, PageTwips twips) {
    return {TwipsToPixelsX(widget, static_cast<int>(twips.width)), TwipsToPixelsY(widget, static_cast<int>(twips.height))};
}

// The first page as the printer lays it out, at the screen's resolution.
QImage RenderFirstPage(const QTextEdit& source, QSize page, int dpiX, int dpiY, int marginX, int marginY) {
    QImage image(page, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(static_cast<int>(dpiX / 0.0254));
    image.setDotsPerMeterY(static_cast<int>(dpiY / 0.0254));
    QPainter painter(&image);
    painter.translate(marginX, marginY);
    DrawFirstPrintedPage(source, painter, QSizeF(page.width() - 2.0 * marginX, page.height() - 2.0 * marginY));
    return image;
}

}  // namespace

frmDocPreview::frmDocPreview(const QTextEdit& SourceBox, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("frmDocPreview");
    setWindowTitle("Print Preview");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(TwipsToPixelsX(this, 8655), TwipsToPixelsY(this, 6255));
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
    picZ_->setGeometry(TwipsToPixelsX(this, 120), viewTop, TwipsToPixelsX(this, 8205), TwipsToPixelsY(this, 5565));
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

    Form_Load(SourceBox);
    connect(cboScale_, &QComboBox::activated, this, [this] { cboScale_Click(); });
    connect(hScroll1_, &QScrollBar::valueChanged, this, [this](int v) { HScroll1_Change(v); });
    connect(vScroll1_, &QScrollBar::valueChanged, this, [this](int v) { VScroll1_Change(v); });
}

void frmDocPreview::Form_Load(const QTextEdit& source) {
    host().setBusy(true);
    for (int i = 0; i < 4; ++i) pictures_[static_cast<std::size_t>(i)]->resize(PixelSize(this, PreviewPageTwips(i)));

    const QSize page = PixelSize(this, PreviewPageTwips(0));
    const QImage full = RenderFirstPage(source, page, logicalDpiX(), logicalDpiY(),
                                        TwipsToPixelsX(this, kMarginTwips), TwipsToPixelsY(this, kMarginTwips));
    picture(0)->setPixmap(QPixmap::fromImage(full));
    for (QScrollBar* bar : {hScroll1_, vScroll1_}) bar->setMaximum(kScrollMax);
    for (const char* name : kScaleNames) cboScale_->addItem(name);

    for (int i = 1; i <= 3; ++i) {
        if (!MakeScaledPage(i)) {
            host().message("Error occurred in sizing images. Cannot continue", MsgButtons::OK);
            host().setBusy(false);
            return;
        }
    }
    host().setBusy(false);
    picZ_->show();
    picture(0)->hide();
    scale_ = 2;
    cboScale_->setCurrentIndex(1);
    ShowPage();
}

bool frmDocPreview::MakeScaledPage(int i) {
    QLabel* target = picture(i);
    const QPixmap full = picture(0)->pixmap();
    const QSize inner = target->contentsRect().size();
    if (full.isNull() || inner.isEmpty()) return false;
    const QPixmap scaled = full.scaled(inner, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return false;
    target->setPixmap(scaled);
    return true;
}

void frmDocPreview::ShowPage() {
    for (int i = 1; i <= 3; ++i) picture(i)->setVisible(i == scale_);
    visiblePicture()->move(0, 0);
    hScroll1_->setValue(hScroll1_->minimum());
    vScroll1_->setValue(vScroll1_->minimum());
}

void frmDocPreview::cboScale_Click() {
    const QString text = cboScale_->currentText();
    for (int i = 0; i < 3; ++i)
        if (text == kScaleNames[i]) scale_ = i + 1;
    ShowPage();
}

void frmDocPreview::HScroll1_Change(int value) { visiblePicture()->move(-value, visiblePicture()->y()); }

void frmDocPreview::VScroll1_Change(int value) { visiblePicture()->move(visiblePicture()->x(), -value); }

}  // namespace korvi::app
