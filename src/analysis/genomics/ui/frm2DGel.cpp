/*
 * Shows the gel as a picture of black dots with clickable labels and puts it on the clipboard. The
 * constructor sorts the proteins by pI, and from then on one index k names the same protein in
 * data_, places_ and labels_. The first showing calls DrawGel, which sets places_ and paints the
 * image; clicks look up places_ and flip labels that are made on demand. A copy with labels writes
 * the showing captions into the image and into written_, which the metafile is drawn from, and
 * both last until the next DrawGel.
 */
#include "analysis/genomics/ui/frm2DGel.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "stats/charts/ui/EmfPaintDevice.h"

namespace korvi::analysis::genomics {

using namespace named;

namespace {

const char kCopied[] = "Gel copied. You may now go to a grpahic program such MS PowerPoint and click Paste.";

// The dot pictures of the ten classes, white with the black disc.
const std::vector<QImage>& DotImages() {
    // Built once, on the first call, and shared by every gel; class c sits at index c - 1.
    static const std::vector<QImage> images = [] {
        std::vector<QImage> made;
        for (int c = 1; c <= 10; ++c) {
            QImage dot(kGelDotSide, kGelDotSide, QImage::Format_RGB32);
            dot.fill(Qt::white);
            const GelDotPicture& pixels = GelDotPixels(c);
            for (int r = 0; r < kGelDotSide; ++r)
                for (int col = 0; col < kGelDotSide; ++col)
                    if (pixels[r][col]) dot.setPixel(col, r, qRgb(0, 0, 0));
            made.push_back(dot);
        }
        return made;
    }();
    return images;
}

// The box of a class's disc, for the metafile's drawing of the dot.
QRect DiscBox(int dotClass) {
    const GelDotPicture& pixels = GelDotPixels(dotClass);
    // A default QRect is null, and uniting a null box with a pixel gives just that pixel, so the
    // box grows from the first black pixel found.
    QRect box;
    for (int r = 0; r < kGelDotSide; ++r)
        for (int col = 0; col < kGelDotSide; ++col)
            if (pixels[r][col]) box |= QRect(col, r, 1, 1);
    return box;
}

}  // namespace

GelPicture::GelPicture(QWidget* parent) : QWidget(parent) {
    setObjectName("Picture1");
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void GelPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void GelPicture::mousePressEvent(QMouseEvent* event) {
    if (clicked) clicked(event->position().toPoint().x(), event->position().toPoint().y());
}

frm2DGel::frm2DGel(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& Weight,
                   const std::vector<std::string>& sName, const std::vector<double>& MolMass, std::int32_t n,
                   QWidget* parent)
    : QDialog(parent) {
    setObjectName("frm2DGel");
    setWindowTitle("In silico 2D-SDS-PAGE");
    // A negative n counts as 0, and head() stops at the end of a shorter array: n = 3 keeps the
    // first 3 of 5 values, n = 9 keeps all 5.
    const auto count = static_cast<std::size_t>(std::max(n, 0));
    auto head = [count](const auto& v) { return std::vector(v.begin(), v.begin() + std::min(count, v.size())); };
    data_ = SortGelByPI(head(x), head(y), head(Weight), head(sName), head(MolMass));

    Picture1_ = new GelPicture(this);
    Picture1_->clicked = [this](int X, int Y) { GuardCommand([&] { Picture1_MouseDown(X, Y); }); };
    auto* frChange = Frame("frChange", "", this);
    UpDownFontSize_ = Named(new QSpinBox(frChange), "UpDownFontSize");
    UpDownFontSize_->setRange(8, 48);
    UpDownFontSize_->setSingleStep(1);
    UpDownFontSize_->setValue(8);
    auto* cmdCopy = Button("cmdCopy", "Copy gel picture", frChange);
    auto* cmdCopyWithLabel = Button("cmdCopyWithLabel", "Copy gel picture with lables", frChange);
    auto* cmdRedraw = Button("cmdRedraw", "ReDraw", frChange);
    auto* cmdExit = Button("cmdExit", "Exit", frChange);
    auto* row = new QHBoxLayout(frChange);
    row->addWidget(named::Label("lblFontSize", "Font size", frChange));
    row->addWidget(UpDownFontSize_);
    for (QPushButton* b : {cmdCopy, cmdCopyWithLabel, cmdRedraw, cmdExit}) row->addWidget(b);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Picture1_, 1);
    column->addWidget(frChange, 0, Qt::AlignRight);

    connect(UpDownFontSize_, &QSpinBox::valueChanged, this, [this] { GuardCommand([this] { UpDownFontSize_Change(); }); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdCopy_Click(); }); });
    connect(cmdCopyWithLabel, &QPushButton::clicked, this,
            [this] { GuardCommand([this] { cmdCopyWithLabel_Click(); }); });
    connect(cmdRedraw, &QPushButton::clicked, this, [this] { GuardCommand([this] { DrawGel(); }); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::accept);
    // 14130 x 12150 twips.
    resize(942, 810);
}

void frm2DGel::Plot2DGel(const std::vector<double>& x, const std::vector<double>& y,
                         const std::vector<double>& Weight, const std::vector<std::string>& sName,
                         const std::vector<double>& MolMass, std::int32_t n, QWidget* parent) {
    frm2DGel window(x, y, Weight, sName, MolMass, n, parent);
    window.exec();
}

const QImage& frm2DGel::gelImage() const { return Picture1_->image(); }

bool frm2DGel::labelShowing(std::size_t k) const {
    // Looked up with find() because labels_[k] would add an empty entry. isHidden() tells whether
    // the label itself was hidden, even while the window is not on the screen.
    const auto it = labels_.find(k);
    return it != labels_.end() && !it->second->isHidden();
}

void frm2DGel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later showings leave the picture alone, since DrawGel would hide the labels and drop the
    // captions written into it.
    if (drawn_) return;
    // The first showing sets the smallest size and draws.
    setMinimumSize(size());
    GuardCommand([this] { DrawGel(); });
}

QLabel* frm2DGel::Label(std::size_t k) {
    // A reference into the map, so that the label made below is stored by the assignment itself.
    // Picture1_ is its parent: it deletes the label, and the label's position is in picture
    // pixels.
    QLabel*& label = labels_[k];
    if (!label) {
        label = Named(new QLabel(Picture1_), ("lblProteinName(" + std::to_string(k) + ")").c_str());
        label->setText(toQString(GelLabelCaption(data_.names.at(k), data_.pI.at(k), data_.kDa.at(k))));
        label->setAutoFillBackground(true);
        QFont font = label->font();
        font.setPointSize(UpDownFontSize_->value());
        label->setFont(font);
        label->adjustSize();
        label->hide();
        // DrawGel measures label 0 before the first placing, when places_ is still empty; it moves
        // that label itself once the places are known.
        if (k < places_.x.size()) label->move(places_.x[k] + 5, places_.y[k] + 5);
    }
    return label;
}

// The size of one label stands for the room all of them need. An empty gel has no label to measure
// and keeps no room.
QSize frm2DGel::LabelSize(std::size_t k) { return data_.names.empty() ? QSize(0, 0) : Label(k)->size(); }

// Starts the gel afresh at the present size of the window and the present font. Resizing the
// window or changing the font leaves the dots where they are until this runs again.
void frm2DGel::DrawGel() {
    drawn_ = true;
    for (auto& [k, label] : labels_) label->hide();
    written_.clear();
    const QSize room = Picture1_->size();
    // Comes before PlaceGelDots, which needs the size, and may itself make label 0.
    const QSize label = LabelSize(0);
    places_ = PlaceGelDots(data_, room.width(), room.height(), label.width(), label.height());
    QImage& image = Picture1_->image();
    // The image is as large as the widget and painted at its origin, so a click position can be
    // compared with places_ without any scaling.
    image = QImage(room, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // White times anything keeps it; black times anything is black: the
        // discs land on the gel and overlapping dots merge.
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        for (std::size_t k = 0; k < data_.dotClass.size(); ++k)
            painter.drawImage(places_.x[k], places_.y[k], DotImages()[data_.dotClass[k] - 1]);
    }
    // Each label stands 5 pixels right of and below its dot's corner, the same offset Label()
    // gives to labels made later.
    for (auto& [k, made] : labels_) made->move(places_.x[k] + 5, places_.y[k] + 5);
    Picture1_->update();
}

void frm2DGel::Picture1_MouseDown(int X, int Y) {
    // Overlapping dots can all hold the click point; each one's label is flipped on its own, so
    // one click may show some and hide others.
    for (const std::size_t k : GelDotsHit(places_, X, Y)) {
        QLabel* label = Label(k);
        label->setVisible(label->isHidden());
    }
}

// Changes the labels made so far; one made later reads the spin box in Label(). The adjustSize()
// keeps a larger caption from being cut off.
void frm2DGel::UpDownFontSize_Change() {
    for (auto& [k, label] : labels_) {
        QFont font = label->font();
        font.setPointSize(UpDownFontSize_->value());
        label->setFont(font);
        label->adjustSize();
    }
}

std::string frm2DGel::GelMetafile() const {
    const QImage& image = Picture1_->image();
    stats::charts::EmfPaintDevice emf(image.size());
    QPainter painter(&emf);
    for (std::size_t k = 0; k < data_.dotClass.size(); ++k) {
        // A ring as wide as half the disc, around half its diameter, covers
        // the disc: the metafile's ellipses are outlines.
        const QRectF disc = DiscBox(data_.dotClass[k]).translated(places_.x[k], places_.y[k]);
        // For a disc 10 pixels wide thick is 5, and the ellipse shrinks by 2.5 on each side to a
        // width of 5. The pen then reaches 2.5 to either side of that line, from the centre out to
        // the disc's edge.
        const double thick = std::min(disc.width(), disc.height()) / 2;
        painter.setPen(QPen(Qt::black, thick));
        painter.drawEllipse(disc.adjusted(thick / 2, thick / 2, -thick / 2, -thick / 2));
    }
    painter.setPen(Qt::black);
    for (const auto& [at, caption] : written_)
        painter.drawText(QRect(at, QSize(image.width(), image.height())), Qt::AlignLeft | Qt::AlignTop, caption);
    // The painting has to be finished before the bytes of the metafile are taken.
    painter.end();
    return emf.Bytes();
}

// Offers the gel in two forms, the bitmap and the metafile, so the program pasted into can take
// the one it supports. The clipboard becomes the owner of mime, which is why it is not deleted
// here.
void frm2DGel::CopyGel() {
    auto* mime = new QMimeData;
    mime->setImageData(Picture1_->image());
    const std::string emf = GelMetafile();
    mime->setData(QStringLiteral("image/x-emf"), QByteArray(emf.data(), static_cast<qsizetype>(emf.size())));
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(mime);
    host().message(kCopied);
}

void frm2DGel::cmdCopy_Click() { CopyGel(); }

void frm2DGel::cmdCopyWithLabel_Click() {
    {
        // The inner block ends this painter before CopyGel reads the same image.
        QPainter painter(&Picture1_->image());
        painter.setPen(palette().color(QPalette::WindowText));
        for (auto& [k, label] : labels_) {
            if (label->isHidden()) continue;
            painter.setFont(label->font());
            painter.drawText(QRect(label->pos(), Picture1_->size()), Qt::AlignLeft | Qt::AlignTop, label->text());
            // Kept for GelMetafile, which draws the captions anew instead of reading them off the
            // image. The label is then hidden, as its text is now part of the picture; a later
            // plain copy therefore still carries it.
            written_.emplace_back(label->pos(), label->text());
            label->hide();
        }
    }
    Picture1_->update();
    CopyGel();
}

}  // namespace korvi::analysis::genomics
