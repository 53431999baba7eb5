#include "analysis/structure/ui/RNAPlot.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSvgGenerator>

#include <cmath>
#include <filesystem>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "tree/view/clsEMF.h"

namespace korvi::analysis::structure {

using namespace named;

namespace {

// The metafile counts in twips; the picture in pixels.
constexpr double kTwipsPerPixel = 15.0;

QPointer<RNAPlot>& OpenWindow() {
    static QPointer<RNAPlot> window;
    return window;
}

void DrawMarks(QPainter& painter, const std::vector<PlotMark>& marks) {
    for (const PlotMark& m : marks) {
        if (m.isLetter)
            painter.drawText(QRectF(m.x1, m.y1, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, QString(QChar(m.letter)));
        else
            painter.drawLine(QPointF(m.x1, m.y1), QPointF(m.x2, m.y2));
    }
}

QSpinBox* Spinner(const char* name, int minimum, int maximum, int start, QWidget* parent) {
    auto* spin = Named(new QSpinBox(parent), name);
    spin->setRange(minimum, maximum);
    spin->setValue(start);
    return spin;
}

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

RNAPlotPicture::RNAPlotPicture(QWidget* parent) : QWidget(parent) { setObjectName("Picture1"); }

void RNAPlotPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawImage(0, 0, image_);
}

void RNAPlot::PlotRNA(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                      std::int32_t lNumSeq) {
    if (!OpenWindow()) OpenWindow() = new RNAPlot;
    RNAPlot& w = *OpenWindow();
    const auto count = static_cast<std::size_t>(std::max(lNumSeq, 0));
    w.seqs_.assign(sSeq.begin(), sSeq.begin() + static_cast<std::ptrdiff_t>(std::min(count, sSeq.size())));
    w.names_.assign(sSeqName.begin(), sSeqName.begin() + static_cast<std::ptrdiff_t>(std::min(count, sSeqName.size())));
    w.show();
    w.raise();
    w.FillSeqList();
    if (w.lstSeq_->count() > 0) w.lstSeq_->setCurrentRow(0);
}

RNAPlot* RNAPlot::Instance() { return OpenWindow(); }

RNAPlot::RNAPlot(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("RNAPlot");
    setWindowTitle("rRNA secondary structure");
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font = this->font();
    font.setBold(true);
    setFont(font);
    buildControls();
    // Load: the letter cell and the smallest size of the window.
    readNodeSize();
    sngFontSize = static_cast<float>(NodeLabel_->font().pointSizeF());
    sngLineWidth = 3;
    sngMinWidth = lblInfo_->geometry().right() + 1;
    sngMinHeight = height();
    setMinimumSize(sngMinWidth, sngMinHeight);
}

RNAPlot::~RNAPlot() = default;

void RNAPlot::buildControls() {
    menu_ = new QMenuBar(this);
    QMenu* file = menu_->addMenu("&File");
    auto guarded = [this](void (RNAPlot::*command)()) { return [this, command] { GuardCommand([&] { (this->*command)(); }); }; };
    file->addAction("Open saved plot data", this, guarded(&RNAPlot::FileOpen))->setObjectName("mnuFileOpen");
    file->addAction("Save data for future plotting", this, guarded(&RNAPlot::FileSave))->setObjectName("mnuFileSave");
    file->addAction("Suggested citation", this, guarded(&RNAPlot::FileCite))->setObjectName("mnuFileCite");
    file->addAction("Exit", this, [this] { close(); })->setObjectName("mnuFileExit");
    QMenu* edit = menu_->addMenu("&Edit");
    edit->addAction("Copy Tree as BMP file", this, guarded(&RNAPlot::EditCopyBMP))->setObjectName("mnuEditCopyBMP");
    edit->addAction("Copy tree as enhanced metafile", this, guarded(&RNAPlot::EditCopyEMF))
        ->setObjectName("mnuEditCopyEMF");
    const int top = menu_->sizeHint().height();
    menu_->setGeometry(0, 0, 900, top);

    lstSeq_ = Named(new QListWidget(this), "lstSeq");
    lstSeq_->setGeometry(0, top, 160, 251);
    connect(lstSeq_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) GuardCommand([&] { lstSeq_Click(); });
    });

    frOpt_ = Frame("frOpt", QString(), this);
    frOpt_->setGeometry(0, top + 256, 160, 193);
    auto* lblT = Label("lblT", "Folding T:", frOpt_);
    txtT_ = Box("txtT", "37", frOpt_);
    txtT_->setAlignment(Qt::AlignRight);
    chkGUPair_ = Check("chkGUPair", "No GU pair", frOpt_);
    chkGUClosing_ = Check("chkGUClosing", "No GU closing", frOpt_);
    chkLonelyPair_ = Check("chkLonelyPair", "No lonely pair", frOpt_, true);
    chkNucVisible_ = Check("chkNucVisible", "Base visible", frOpt_, true);
    chkBackBone_ = Check("chkBackBone", "Backbone visible", frOpt_, true);
    chkPair_ = Check("chkPair", "Pair visible", frOpt_, true);
    auto* grid = new QGridLayout(frOpt_);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(1);
    grid->addWidget(lblT, 0, 0);
    grid->addWidget(txtT_, 0, 1);
    int row = 1;
    for (QCheckBox* box : {chkGUPair_, chkGUClosing_, chkLonelyPair_, chkNucVisible_, chkBackBone_, chkPair_})
        grid->addWidget(box, row++, 0, 1, 2);

    frPic_ = Named(new QFrame(this), "frPic");
    frPic_->setGeometry(167, top, 716, 441);
    Picture1_ = new RNAPlotPicture(frPic_);
    Picture1_->setGeometry(0, 0, 716, 441);
    NodeLabel_ = Named(new QLabel("0", Picture1_), "NodeLabel");
    QFont cell("MS Sans Serif");
    cell.setPointSizeF(9.75);
    cell.setBold(true);
    NodeLabel_->setFont(cell);
    NodeLabel_->adjustSize();
    NodeLabel_->hide();

    VScroll1_ = Named(new QScrollBar(Qt::Vertical, this), "VScroll1");
    VScroll1_->setGeometry(883, top, 17, 441);
    HScroll1_ = Named(new QScrollBar(Qt::Horizontal, this), "HScroll1");
    HScroll1_->setGeometry(167, top + 441, 716, 17);
    connect(HScroll1_, &QScrollBar::valueChanged, this,
            [this](int v) { Picture1_->move(Round(-v * sngHScrollUnit), Picture1_->y()); });
    connect(VScroll1_, &QScrollBar::valueChanged, this,
            [this](int v) { Picture1_->move(Picture1_->x(), Round(-v * sngVScrollUnit)); });

    frChange_ = Frame("frChange", QString(), this);
    frChange_->setGeometry(8, top + 458, 600, 57);
    UpDownFontSize_ = Spinner("UpDownFontSize", 8, 48, 8, frChange_);
    UpDownLineThick_ = Spinner("UpDownLineThick", 2, 12, 5, frChange_);
    UpDownVertSpace_ = Spinner("UpDownVertSpace", 1, 10, 1, frChange_);
    UpDownHorizontalSpace_ = Spinner("UpDownHorizontalSpace", 0, 10, 0, frChange_);
    auto* cmdRePlot = Button("cmdRePlot", "RePlot", frChange_);
    auto* cmdRefold = Button("cmdRefold", "Refold", frChange_);
    auto* controls = new QGridLayout(frChange_);
    controls->setContentsMargins(4, 2, 4, 2);
    controls->setVerticalSpacing(0);
    const std::pair<const char*, QSpinBox*> spinners[] = {{"Font size", UpDownFontSize_},
                                                          {"Line thickness", UpDownLineThick_},
                                                          {"Vertical spacing", UpDownVertSpace_},
                                                          {"Horizontal spacing", UpDownHorizontalSpace_}};
    int column = 0;
    for (const auto& [caption, spin] : spinners) {
        controls->addWidget(new QLabel(caption, frChange_), 0, column);
        controls->addWidget(spin, 1, column++);
    }
    controls->addWidget(cmdRePlot, 1, column++);
    controls->addWidget(cmdRefold, 1, column);

    auto redraw = [this] {
        DrawRNAPlot();
        SetPlotScrollBars();
    };
    connect(UpDownFontSize_, &QSpinBox::valueChanged, this, [this, redraw](int v) {
        GuardCommand([&] {
            sngFontSize = static_cast<float>(v);
            QFont cellFont = NodeLabel_->font();
            cellFont.setPointSizeF(v);
            NodeLabel_->setFont(cellFont);
            NodeLabel_->adjustSize();
            readNodeSize();
            widthStep();
            redraw();
        });
    });
    connect(UpDownLineThick_, &QSpinBox::valueChanged, this, [this, redraw](int v) {
        GuardCommand([&] {
            sngLineWidth = static_cast<float>(v) / 2.0f;
            redraw();
        });
    });
    connect(UpDownHorizontalSpace_, &QSpinBox::valueChanged, this, [this, redraw](int v) {
        GuardCommand([&] {
            scale_.x *= v > lastHorizontalSpace_ ? 1.1f : 0.9f;
            lastHorizontalSpace_ = v;
            widthStep();
            redraw();
        });
    });
    connect(UpDownVertSpace_, &QSpinBox::valueChanged, this, [this, redraw](int v) {
        GuardCommand([&] {
            scale_.y *= v > lastVertSpace_ ? 1.1f : 0.9f;
            lastVertSpace_ = v;
            redraw();
        });
    });
    connect(cmdRePlot, &QPushButton::clicked, this, [this] { GuardCommand([&] { DrawRNAPlot(); }); });
    connect(cmdRefold, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdRefold_Click(); }); });

    lblInfo_ = Label("lblInfo", "Processing......", this);
    lblInfo_->setGeometry(615, top + 465, 193, 49);
    lblInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo_->setWordWrap(true);
    resize(900, top + 515);
}

const QImage& RNAPlot::pictureImage() const { return Picture1_->image(); }

void RNAPlot::FillSeqList() {
    lstSeq_->blockSignals(true);
    lstSeq_->clear();
    const auto count = static_cast<std::int32_t>(names_.size());
    for (std::int32_t i = 0; i < count; ++i) lstSeq_->addItem(toQString(SeqListEntry(i, count, names_[i])));
    lstSeq_->setCurrentRow(-1);
    lstSeq_->blockSignals(false);
}

FoldSwitchValues RNAPlot::switches() const {
    return {chkGUPair_->isChecked() ? 1 : 0, chkGUClosing_->isChecked() ? 1 : 0, chkLonelyPair_->isChecked() ? 1 : 0};
}

PlotVisibility RNAPlot::visibility() const {
    return {chkNucVisible_->isChecked(), chkBackBone_->isChecked(), chkPair_->isChecked()};
}

std::string RNAPlot::selectedSeq() const {
    const int row = lstSeq_->currentRow();
    return row >= 0 && row < static_cast<int>(seqs_.size()) ? seqs_[row] : std::string();
}

void RNAPlot::lstSeq_Click() {
    std::string copy = selectedSeq();
    FoldAndPlot(copy);
}

void RNAPlot::cmdRefold_Click() {
    const int row = lstSeq_->currentRow();
    if (row < 0 || row >= static_cast<int>(seqs_.size()))
        Refuse(errnum::SubscriptOutOfRange, "cmdRefold_Click", "No sequence is selected.");
    FoldAndPlot(seqs_[row]);
}

void RNAPlot::FoldAndPlot(std::string& seq) {
    const double temperature = RequireTypedNumber(fromQString(txtT_->text()), "Folding T");
    lblInfo_->setText("Folding ......");
    RNAPlotLayout folded;
    if (!GetRNAPlotLayout(switches(), temperature, seq,
                          static_cast<std::int32_t>(seq.size()), folded))
        return;
    tLayout = std::move(folded);
    scale_ = ScalesToFit(static_cast<float>(Picture1_->width()), static_cast<float>(Picture1_->height()),
                         tLayout.sngWidth, tLayout.sngHeight);
    NodeLabel_->hide();
    DrawRNAPlot();
}

void RNAPlot::readNodeSize() {
    sngNodeWidth = static_cast<float>(NodeLabel_->width());
    sngNodeHeight = static_cast<float>(NodeLabel_->height());
}

void RNAPlot::DrawRNAPlot() {
    lblInfo_->setText("Ploting ......");
    const PlotVisibility visible = visibility();
    if (!ConfirmVisibility(visible)) return;
    QImage& image = Picture1_->image();
    image = QImage(Picture1_->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont letters("Times New Roman");
    letters.setBold(true);
    letters.setPointSizeF(sngFontSize);
    painter.setFont(letters);
    painter.setPen(QPen(palette().color(QPalette::WindowText), LinePixels(sngLineWidth)));
    readNodeSize();
    DrawMarks(painter, RNAPlotMarks(selectedSeq(), tLayout, scale_, sngNodeWidth, sngNodeHeight, visible));
    painter.end();
    Picture1_->update();
    lblInfo_->setText(toQString(MFECaption(tLayout.dMFE)));
}

void RNAPlot::widthStep() {
    Picture1_->resize(Round(PictureWidthFor(scale_.x, tLayout.sngWidth, sngNodeWidth,
                                            static_cast<float>(frPic_->width()))),
                      Picture1_->height());
}

void RNAPlot::SetPlotScrollBars() {
    const int top = frPic_->y();
    HScroll1_->setGeometry(frPic_->x(), top + frPic_->height(), frPic_->width(), HScroll1_->height());
    const ScrollSetting h = ScrollBarFor(static_cast<float>(frPic_->width()), static_cast<float>(Picture1_->width()));
    sngHScrollUnit = h.unit;
    HScroll1_->setRange(0, h.maximum);
    HScroll1_->setPageStep(h.largeChange);
    HScroll1_->setSingleStep(h.smallChange);
    VScroll1_->setGeometry(frPic_->x() + frPic_->width(), top, VScroll1_->width(), frPic_->height());
    const ScrollSetting v =
        ScrollBarFor(static_cast<float>(frPic_->height()), static_cast<float>(Picture1_->height()));
    sngVScrollUnit = v.unit;
    VScroll1_->setRange(0, v.maximum);
    VScroll1_->setPageStep(v.largeChange);
    VScroll1_->setSingleStep(v.smallChange);
}

void RNAPlot::arrange() {
    const int top = menu_->height();
    menu_->resize(width(), top);
    const int innerHeight = height() - top;
    frPic_->resize(width() - frPic_->x() - VScroll1_->width(), innerHeight - HScroll1_->height() - frChange_->height());
    Picture1_->resize(std::max(Picture1_->width(), frPic_->width()), std::max(Picture1_->height(), frPic_->height()));
    SetPlotScrollBars();
    frChange_->move(frChange_->x(), HScroll1_->y() + HScroll1_->height());
    lblInfo_->move(lblInfo_->x(), frChange_->y() + 7);
}

void RNAPlot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!isMinimized()) arrange();
}

void RNAPlot::closeEvent(QCloseEvent* event) {
    // ClearRNAPlot: the window keeps nothing once closed.
    tLayout = RNAPlotLayout{};
    event->accept();
}

void RNAPlot::FileSave() {
    if (tLayout.lNumBase < 1) {
        host().message("There is no plot to save yet.", MsgButtons::OK, MsgIcon::Information);
        return;
    }
    const std::string path =
        FileDialogPick("Supply a file name and leave the extension as is.", "RNAPLotData", 2, oIni().DefaultSaveDir(), "");
    if (path.empty()) return;
    // Retry writes again without asking for the name anew.
    if (GuardStep([&] { WriteRNAPlotData(path, tLayout); }) != StepResult::Done) return;
    host().message("The plot data has been saved to file " + path +
                       ". You may view the plot latter by click the main menu File|Open plot.",
                   MsgButtons::OK, MsgIcon::None, "File Saved");
}

void RNAPlot::FileOpen() {
    const std::string path = FileDialogPick("Open RNA plot data", "RNAPLotData", 1, oIni().DefaultOpenDir(), "");
    if (path.empty()) return;
    std::string fault;
    auto opened = ParseRNAPlotData(GetFileTextOrRaise(path), fault);
    if (!opened) {
        host().message("The file " + path + " is not RNA plot data that this program can draw: " + fault + ".",
                       MsgButtons::OK, MsgIcon::Information);
        return;
    }
    tLayout = std::move(*opened);
    DrawRNAPlot();
}

void RNAPlot::EditCopyBMP() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(Picture1_->image());
    host().message("Plot copied. You may now go to a grpahic program such MS PowerPoint and click Paste.");
}

void RNAPlot::DrawRNAPlotEMF(tree::clsEMF& emf) {
    emf.SetEmfTop(Round(Picture1_->y() * kTwipsPerPixel));
    emf.SetEmfLeft(Round(Picture1_->x() * kTwipsPerPixel));
    emf.SetEmfHeight(Round(Picture1_->height() * kTwipsPerPixel));
    emf.SetEmfWidth(Round(Picture1_->width() * kTwipsPerPixel));
    // The writer takes window coordinates (y down) and stores them the
    // metafile's way, so the copy stands as the screen shows it.
    for (const PlotMark& m : RNAPlotMarks(selectedSeq(), tLayout, scale_, sngNodeWidth, sngNodeHeight, visibility())) {
        if (m.isLetter) {
            emf.SetEmfCurrentX(Round(m.x1 * kTwipsPerPixel));
            emf.SetEmfCurrentY(Round(m.y1 * kTwipsPerPixel));
            emf.emfPrint(std::string(1, m.letter));
        } else {
            emf.emfMoveToEx(Round(m.x1 * kTwipsPerPixel), Round(m.y1 * kTwipsPerPixel));
            emf.emfLineTo(Round(m.x2 * kTwipsPerPixel), Round(m.y2 * kTwipsPerPixel));
        }
    }
    emf.emfEndDoc();
}

void RNAPlot::EditCopyEMF() {
    std::unique_ptr<tree::clsEMF> emf;
    try {
        emf = std::make_unique<tree::clsEMF>();
    } catch (const std::exception&) {
        host().message("clsEMF fails to initialize.", MsgButtons::OK, MsgIcon::Information);
        return;
    }
    const std::string file = emf->GetEmfFileName();
    DrawRNAPlotEMF(*emf);
    emf->emfCls();
    emf.reset();
    std::string bytes;
    try {
        bytes = GetFileTextOrRaise(file);
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw;
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);

    // The same drawing as SVG, for programs that take no metafiles.
    QByteArray svg;
    QBuffer buffer(&svg);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(Picture1_->size());
    generator.setViewBox(QRect(QPoint(0, 0), Picture1_->size()));
    {
        QPainter painter(&generator);
        QFont letters("Times New Roman");
        letters.setBold(true);
        letters.setPointSizeF(sngFontSize);
        painter.setFont(letters);
        painter.setPen(QPen(Qt::black, LinePixels(sngLineWidth)));
        DrawMarks(painter, RNAPlotMarks(selectedSeq(), tLayout, scale_, sngNodeWidth, sngNodeHeight, visibility()));
    }
    auto* data = new QMimeData;
    data->setData("image/x-emf", QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    data->setData("image/svg+xml", svg);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(data);
    host().message(
        "Tree copied. You may now go to a grpahic program such MS PowerPoint and click Paste and then click "
        "Draw|Ungroup.");
}

void RNAPlot::FileCite() {
    const std::string citation = RNAPlotCitation();
    if (host().message(citation + kCrLf +
                           "Do you want to copy this to the clipboard so that you can paste into your manuscript?",
                       MsgButtons::YesNo, MsgIcon::None, "Suggested citation") != MsgResult::Yes)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(toQString(citation));
    host().message(
        "The text is now in the clipboard. You can now move to WORD or any other word-processing software and paste.");
}

}  // namespace korvi::analysis::structure
