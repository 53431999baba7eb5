/*
 * Shows a tree in a scrollable window and lets the user restyle, re-root, print, save, copy and
 * replace it. The layout object holds the tree and its finished picture in twips; handlers change
 * the layout, have it redrawn, then bring menus and scroll area into line with it. One painting
 * routine serves the screen, bitmaps, SVG, PDF and the print commands, told how many twips one
 * unit of the device covers, while metafiles go through their own recorder. The layout must know
 * the size of the visible frame before a tree is prepared.
 */
#include "tree/view/ui/Naryform.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <limits>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/TempFiles.h"
#include "foundation/ui/DesktopPages.h"
#include "foundation/ui/PrintDialog.h"
#include "foundation/ui/QtHost.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/SimpTool.h"
#include "tree/model/Phylogeny.h"
#include "tree/view/TreePrintBands.h"
#include "tree/view/UserTreeEdit.h"
#include "tree/view/clsEMF.h"

namespace korvi::tree {

namespace {

// Qt could not encode the picture in memory: nothing the user can mend.
[[noreturn]] void FailPicture(const char* source) {
    RaiseError(errnum::InvalidCall, source, "The picture could not be encoded.");
}

// Pictures are made in memory and written by the file routines, so that a
// file that cannot be written gets the platform's error, its path and Retry.
bool WritePictureFile(const std::string& path, const std::string& bytes) {
    // True means that the file was written, so a caller may announce success after it and has to
    // stay silent otherwise.
    return GuardStep([&] { ReplaceFileContent(path, bytes); }) == StepResult::Done;
}

bool WritePictureFile(const std::string& path, const QByteArray& bytes) {
    // The length is passed along because picture data may contain zero bytes, at which a plain
    // character pointer would stop.
    return WritePictureFile(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

constexpr double kTwips = Naryform::kTwipsPerPixel;
constexpr double kTwipsPerInch = 1440;
constexpr double kTwipsPerPoint = 20;

// The node labels' own font: they size themselves to their caption in it.
QFont LabelFont() {
    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    font.setBold(true);
    return font;
}

// Handed to the layout when the window is built, so that it can size labels without knowing about
// fonts. The 4 extra pixels leave a margin round the centred caption; at 15 twips a pixel, a
// caption 20 pixels wide gives 360 twips.
TextSize MeasureLabel(const std::string& text) {
    const QFontMetricsF metrics(LabelFont());
    return {(metrics.horizontalAdvance(toQString(text)) + 4) * kTwips, metrics.height() * kTwips};
}

QFont TreeFont(double fontSize) {
    QFont font("Times New Roman");
    font.setBold(true);
    // PaintPicture scales its painter so that one unit is a twip, hence a pixel size in twips: 8
    // points become 160. Qt refuses pixel sizes of zero or less, so 1 is the least.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize * kTwipsPerPoint))));
    return font;
}

// How tall a text of the tree is, in twips: the font's pixels are twips.
double TextHeight(double fontSize) { return QFontMetricsF(TreeFont(fontSize)).height(); }

void Inform(const std::string& text, const std::string& title = "KORVI") {
    host().message(text, MsgButtons::OK, MsgIcon::Information, title);
}

}  // namespace

// ---- spin button and picture box ------------------------------------------

void SpinButton::stepBy(int steps) {
    // A step of several units, as the page keys give, still counts as one click. A number typed
    // into the box gives none, so it leaves the spacing as it is. The signal goes out before the
    // value changes.
    if (steps > 0)
        emit upClick();
    else if (steps < 0)
        emit downClick();
    QSpinBox::stepBy(steps);
}

// Made without a parent because the scroll area adopts it in BuildControls. It keeps no drawing of
// its own and reads the form's layout at each paint.
TreePictureBox::TreePictureBox(Naryform& form) : QWidget(nullptr), form_(form) {
    setObjectName("Picture1");
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void TreePictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TreePicture& picture = form_.layout_.Picture;
    Naryform::PaintPicture(painter, picture, kTwips, picture.DrawWidth * kTwips);
    // PaintPicture has restored the painter, so from here on coordinates are pixels again. The
    // labels come last in order to cover the lines beneath them.
    painter.setFont(LabelFont());
    for (const LabelInfo& label : form_.layout_.NodeLabels) {
        if (!label.Visible || !label.Node)
            continue;
        const NodeLabel& box = label.Node->Box;
        const QRectF rect(box.Left / kTwips, box.Top / kTwips, box.Width / kTwips, box.Height / kTwips);
        painter.fillRect(rect, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter, toQString(box.Text));
    }
}

// Uses the same rectangles as paintEvent, and the two must stay alike or clicks will miss what is
// shown. The index counts hidden labels too, because ReRootAtLabel takes a position in the full
// list. Where labels overlap, the first in the list is taken.
std::optional<std::size_t> TreePictureBox::VisibleLabelAt(const QPoint& point) const {
    const auto& labels = form_.layout_.NodeLabels;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (!labels[i].Visible || !labels[i].Node)
            continue;
        const NodeLabel& box = labels[i].Node->Box;
        const QRectF rect(box.Left / kTwips, box.Top / kTwips, box.Width / kTwips, box.Height / kTwips);
        if (rect.contains(point))
            return i;
    }
    return std::nullopt;
}

void TreePictureBox::mousePressEvent(QMouseEvent* event) {
    if (const auto index = VisibleLabelAt(event->position().toPoint()))
        form_.NodeLabel_Click(*index);
}

// ---- the window -------------------------------------------------------------

Naryform::Naryform(QWidget* parent) : QDialog(parent), layout_(MeasureLabel) {
    setObjectName("Naryform");
    setWindowTitle("Tree Tool");
    // Held in a member so that another way of asking can be put in its place; SetUpPrinter passes
    // on whatever it holds.
    PrintDialog = [this](QPrinter& printer) { return ShowPrintDialog(printer, false, this); };
    BuildControls();
    BuildMenus();
    resize(static_cast<int>(10665 / kTwips), static_cast<int>(7740 / kTwips));
    // PlotTree measures the scroll area before the window is first shown. Without this the layout
    // would not have been carried out yet and the size would be meaningless.
    layout()->activate();
}

Naryform::~Naryform() = default;

void Naryform::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frPic_ = new QScrollArea(this);
    frPic_->setObjectName("frPic");
    frPic_->setFrameShape(QFrame::NoFrame);
    // With both bars always present, the room for the tree does not change when the picture
    // outgrows the frame, so a redraw cannot alter the size it was laid out for.
    frPic_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frPic_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frPic_->verticalScrollBar()->setObjectName("VScroll1");
    frPic_->horizontalScrollBar()->setObjectName("HScroll1");
    Picture1_ = new TreePictureBox(*this);
    frPic_->setWidget(Picture1_);
    outer->addWidget(frPic_, 1);

    frChange_ = new QGroupBox(this);
    frChange_->setObjectName("frChange");
    auto* row = new QHBoxLayout(frChange_);
    auto addLabel = [&](const char* name, const char* caption) {
        auto* label = new QLabel(caption, frChange_);
        label->setObjectName(name);
        row->addWidget(label);
    };
    // The range is set before the value, since a spin box forces its value into the range it has
    // at the time. No signal is connected yet, so setting values here draws nothing.
    auto setUp = [&](QSpinBox* spin, const char* name, int low, int high, int value) {
        spin->setObjectName(name);
        spin->setRange(low, high);
        spin->setValue(value);
        row->addWidget(spin);
    };
    addLabel("lblFontSize", "Font size");
    UpDownFontSize_ = new QSpinBox(frChange_);
    setUp(UpDownFontSize_, "UpDownFontSize", 4, 48, 8);
    addLabel("lblLineThick", "Line thickness");
    UpDownLineThick_ = new QSpinBox(frChange_);
    setUp(UpDownLineThick_, "UpDownLineThick", 2, 12, 5);
    addLabel("lblVertSpace", "Vertical spacing");
    UpDownVertSpace_ = new SpinButton(frChange_);
    setUp(UpDownVertSpace_, "UpDownVertSpace", 1, 10, 1);
    addLabel("lblHorizontalSpace", "Horizontal spacing");
    UpDownHorizontalSpace_ = new SpinButton(frChange_);
    setUp(UpDownHorizontalSpace_, "UpDownHorizontalSpace", 0, 10, 0);
    chkDrawScale_ = new QCheckBox("Draw scale", frChange_);
    chkDrawScale_->setObjectName("chkDrawScale");
    row->addWidget(chkDrawScale_);
    row->addStretch(1);
    outer->addWidget(frChange_);

    // Wraps a handler so that it runs through GuardCommand, as the menu commands do. The handler
    // is copied into the returned function because it outlives this method.
    auto guarded = [](std::function<void()> handler) { return [handler] { GuardCommand(handler); }; };
    connect(UpDownFontSize_, &QSpinBox::valueChanged, this, guarded([this] { UpDownFontSize_Change(); }));
    connect(UpDownLineThick_, &QSpinBox::valueChanged, this, guarded([this] { UpDownLineThick_Change(); }));
    // The two spacing boxes report direction, not value: each click scales the present spacing
    // further, and the number shown is not read.
    connect(UpDownVertSpace_, &SpinButton::upClick, this, guarded([this] { UpDownVertSpace_UpClick(); }));
    connect(UpDownVertSpace_, &SpinButton::downClick, this, guarded([this] { UpDownVertSpace_DownClick(); }));
    connect(UpDownHorizontalSpace_, &SpinButton::upClick, this, guarded([this] { UpDownHorizontalSpace_UpClick(); }));
    connect(UpDownHorizontalSpace_, &SpinButton::downClick, this,
            guarded([this] { UpDownHorizontalSpace_DownClick(); }));
    // Connected to clicked, which a change made by the program does not send; FormLoad can clear
    // the box without a redraw or message.
    connect(chkDrawScale_, &QCheckBox::clicked, this, guarded([this] { chkDrawScale_Click(); }));
}

void Naryform::BuildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    // The action is returned so that the few whose state changes later can be kept in members; the
    // others are reached by their object name alone.
    auto add = [this](QMenu* menu, const char* name, const char* caption, void (Naryform::*handler)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, handler] { GuardCommand([this, handler] { (this->*handler)(); }); });
        return action;
    };
    QMenu* file = bar->addMenu("&File");
    add(file, "FilePrint1Page", "Print tree (1 page)", &Naryform::FilePrint1Page_Click);
    add(file, "FilePrintLarge", "Print tree (multiple pages)", &Naryform::FilePrintLarge_Click);
    file->addSeparator()->setObjectName("Bar1");
    add(file, "FileSaveBMP", "Save tree in BMP", &Naryform::FileSaveBMP_Click);
    add(file, "FileSaveEMF", "Save tree in EMF", &Naryform::FileSaveEMF_Click);
    add(file, "FileSaveSVG", "Save tree in SVG", &Naryform::FileSaveSVG_Click);
    add(file, "FileSavePDF", "Save tree in PDF", &Naryform::FileSavePDF_Click);
    FileSave_ = add(file, "FileSave", "Save tree in text", &Naryform::FileSave_Click);
    file->addSeparator()->setObjectName("Delimiter4");
    add(file, "FileExit", "Exit", &Naryform::FileExit_Click);

    QMenu* edit = bar->addMenu("&Edit");
    add(edit, "EditCopyBMP", "Copy Tree as BMP file", &Naryform::EditCopyBMP_Click);
    add(edit, "EditCopyEMF", "Copy tree as Windows metafile", &Naryform::EditCopyEMF_Click);
    add(edit, "EditCopyNH", "Copy Tree in PHYLIP Format", &Naryform::EditCopyNH_Click);
    EditPasteTree_ = add(edit, "EditPasteTree", "Paste tree", &Naryform::EditPasteTree_Click);

    QMenu* tree = bar->addMenu("&Tree");
    add(tree, "TreeInNodeLabel", "Toggle Internal Node Label", &Naryform::TreeInNodeLabel_Click);
    TreeReRoot_ = add(tree, "TreeReRoot", "Re-root the tree", &Naryform::TreeReRoot_Click);
    TreeReRoot_->setShortcut(QKeySequence("Ctrl+R"));
    TreeNoBranch_ = add(tree, "TreeNoBranch", "Ignore branch lengths in tree file", &Naryform::TreeNoBranch_Click);

    QMenu* help = bar->addMenu("&Help");
    add(help, "HelpHelp", "General Help", &Naryform::HelpHelp_Click)->setShortcut(QKeySequence("F1"));
    add(help, "HelpPrint", "Print tree", &Naryform::HelpPrint_Click);
}

void Naryform::FormLoad() {
    // Controls start at their design values at each load.
    const QSignalBlocker b1(UpDownFontSize_), b2(UpDownLineThick_), b3(UpDownVertSpace_), b4(UpDownHorizontalSpace_);
    // The blockers above keep these changes from calling the handlers, which would redraw a tree
    // that is not prepared yet.
    UpDownFontSize_->setValue(8);
    UpDownLineThick_->setValue(5);
    UpDownVertSpace_->setValue(1);
    UpDownHorizontalSpace_->setValue(0);
    chkDrawScale_->setChecked(false);
    layout_.bReRootEnabled = true;
    layout_.bDrawScaleEnabled = true;
    layout_.bSaveTreeVisible = false;
    layout_.bPasteVisible = true;
    setMinimumSize(static_cast<int>(6255 / kTwips), static_cast<int>(4 * 855 / kTwips));
    // Reads the tree type and the re-root flag that PlotTree and PlotTree2 store in the layout
    // just before calling this; calling it earlier would judge by the previous tree.
    if (layout_.TreeType == TreeTypeNH0Dated1MRC2::NH && layout_.bNoReRoot)
        layout_.bReRootEnabled = false;
    TreeNoBranch_->setEnabled(layout_.TreeType == TreeTypeNH0Dated1MRC2::NH);
    bLoaded_ = true;
}

// The layout decides what is allowed and the widgets only mirror it, so this has to follow any
// layout call that may change those flags. Saving and pasting are hidden when unavailable, the
// other two greyed out.
void Naryform::ShowMenuStates() {
    FileSave_->setVisible(layout_.bSaveTreeVisible);
    EditPasteTree_->setVisible(layout_.bPasteVisible);
    TreeReRoot_->setEnabled(layout_.bReRootEnabled);
    chkDrawScale_->setEnabled(layout_.bDrawScaleEnabled);
}

void Naryform::PlotTree(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr, bool bNoBranch, bool bFresh,
                        bool bOutRootNode, std::unique_ptr<MyNode>* Root, bool bNoReRoot) {
    // Frame size, type and flag go into the layout first, because both FormLoad and the
    // preparation depend on them.
    const QSize frame = frPic_->maximumViewportSize();
    layout_.FrameWidth = frame.width() * kTwips;
    layout_.FrameHeight = frame.height() * kTwips;
    layout_.TreeType = type;
    layout_.bNoReRoot = bNoReRoot;
    if (!bLoaded_)
        FormLoad();
    // When preparation fails nothing is redrawn and the dialog is not opened. The caller's root is
    // passed on only if bOutRootNode asks for it.
    if (!layout_.PrepareTree(type, TreeStr, bNoBranch, bNoReRoot, bOutRootNode ? Root : nullptr))
        return;
    ShowMenuStates();
    RedrawTree(false);
    // Draws again according to the check box: when an open window gets a new tree with the scale
    // switched on, the bar and its message come back.
    chkDrawScale_Click();
    // Blocks until the window is closed. Commands of a window that is already open pass false, or
    // a second modal loop would start inside the first.
    if (bFresh)
        exec();
}

void Naryform::PlotTree2(TreeTypeNH0Dated1MRC2 type, const std::string& TreeStr,
                         std::unique_ptr<MyNode>& RootAsMyNode, std::int32_t lNumOTU, bool /*bRooted*/,
                         bool bNoBranch, bool bInNodeVisible, bool bNoReRoot) {
    const QSize frame = frPic_->maximumViewportSize();
    layout_.FrameWidth = frame.width() * kTwips;
    layout_.FrameHeight = frame.height() * kTwips;
    layout_.TreeType = type;
    layout_.bNoReRoot = bNoReRoot;
    if (!bLoaded_)
        FormLoad();
    // Unlike PlotTree, no redraw follows: the picture is shown as the preparation leaves it, and
    // the dialog is opened in every case.
    layout_.PrepareTree2(type, TreeStr, RootAsMyNode, lNumOTU, bNoBranch, bInNodeVisible, bNoReRoot);
    ShowMenuStates();
    UpdateScrollBars();
    exec();
}

void Naryform::PaintPicture(QPainter& painter, const TreePicture& picture, double twipsPerUnit, double penTwips) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // From here on coordinates are twips on any device. One unit covers 1 twip in the PDF and 1.2
    // on a printer of 1200 dots to the inch, where 1440 twips shrink to 1200 dots.
    painter.scale(1 / twipsPerUnit, 1 / twipsPerUnit);
    QPen pen(Qt::black);
    // A pen narrower than one device unit is widened to it, so that thin lines do not fade on
    // coarse devices.
    pen.setWidthF(std::max(penTwips, twipsPerUnit));
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    const QFont font = TreeFont(picture.FontSize);
    // Under a clip (a page of a print) only the lines that reach into its
    // rows are painted, and the texts whole inside them: a print of many
    // pages would otherwise carry the whole tree on each, and a name cut at a
    // page's foot, whole on the next page, would show its top half. A text
    // taller than the clip is painted where the clip begins at its top (a
    // page of the print opens with it), as much of it as the clip holds. The
    // clip's rounding (a fraction of a printer's dot) is allowed for.
    constexpr double kClipSlackTwips = 0.1;
    // Without a clip the limits are infinite, so the tests below let everything through and need
    // no case of their own.
    double top = -std::numeric_limits<double>::infinity(), bottom = std::numeric_limits<double>::infinity();
    if (painter.hasClipping()) {
        const QRectF clip = painter.clipBoundingRect();
        top = clip.top();
        bottom = clip.bottom();
    }
    // The margin of one pen width keeps lines whose centre lies just outside the clip but whose
    // thickness or square end reaches into it.
    for (const auto& line : picture.Lines)
        if (std::max(line.y1, line.y2) >= top - pen.widthF() && std::min(line.y1, line.y2) <= bottom + pen.widthF())
            painter.drawLine(QLineF(line.x1, line.y1, line.x2, line.y2));
    painter.setFont(font);
    const double textHeight = TextHeight(picture.FontSize);
    // With a clip from 0 to 15000 and texts 180 high, one at 14800 ends at 14980 and is painted,
    // while one at 14900 would end at 15080 and is left out.
    const auto painted = [&](double y) {
        const bool fromTop = y >= top - kClipSlackTwips;
        const bool whole = fromTop && y + textHeight <= bottom + kClipSlackTwips;
        const bool opensClip = fromTop && y <= top + kClipSlackTwips && textHeight > bottom - top;
        return whole || opensClip;
    };
    // The huge rectangle serves only as a starting corner: it is wide enough that no name is
    // wrapped or cut by it.
    for (const auto& text : picture.Texts)
        if (painted(text.y))
            painter.drawText(QRectF(text.x, text.y, 1e7, 1e7), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                             toQString(text.text));
    painter.restore();
}

QImage Naryform::PictureImage() const {
    const TreePicture& picture = layout_.Picture;
    // Rounded up so that a partly covered last pixel is kept, and at least 1 because Qt gives a
    // null image for a size of zero, on which no painter can work.
    QImage image(std::max(1, static_cast<int>(std::ceil(picture.Width / kTwips))),
                 std::max(1, static_cast<int>(std::ceil(picture.Height / kTwips))), QImage::Format_RGB32);
    // 96 dots to the inch are 3779.5 to the metre, stored as 3780; programs that honour it show
    // the bitmap at the window's size.
    const int dotsPerMeter = static_cast<int>(std::lround(96 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new image holds undefined pixels, and the picture itself paints no background.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPicture(painter, picture, kTwips, picture.DrawWidth * kTwips);
    return image;
}

void Naryform::UpdateScrollBars() {
    // Qt's scroll bars cover any picture size; the picture box just takes the
    // picture's size, at least the frame's.
    const QSize frame = frPic_->maximumViewportSize();
    const int width = std::max(frame.width(), static_cast<int>(std::ceil(layout_.Picture.Width / kTwips)));
    const int height = std::max(frame.height(), static_cast<int>(std::ceil(layout_.Picture.Height / kTwips)));
    Picture1_->resize(width, height);
    // Asked for explicitly, because a resize to the same size causes no repaint although the
    // drawing may have changed.
    Picture1_->update();
}

bool Naryform::DrawScaleChecked() const { return chkDrawScale_->isChecked(); }

// Redraws, then mirrors flags and size, in that order, since both are read from what the layout
// has just produced.
void Naryform::RedrawTree(bool scaleBar) {
    layout_.RedrawTree(scaleBar);
    ShowMenuStates();
    UpdateScrollBars();
}

// Keeps the scale bar as the check box has it but without the message that chkDrawScale_Click
// shows, which would otherwise appear at each change of font or spacing.
void Naryform::RedrawAfterViewChange() { RedrawTree(DrawScaleChecked()); }

void Naryform::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A minimised window has no meaningful frame, and taking its size would spoil the scale.
    if (isMinimized())
        return;
    const QSize frame = frPic_->maximumViewportSize();
    layout_.FrameWidth = frame.width() * kTwips;
    layout_.FrameHeight = frame.height() * kTwips;
    // The picture's area grows to fill a larger frame but does not shrink here; a smaller window
    // simply scrolls.
    layout_.Picture.Width = std::max(layout_.Picture.Width, layout_.FrameWidth);
    layout_.Picture.Height = std::max(layout_.Picture.Height, layout_.FrameHeight);
    if (layout_.NAryRoot)
        layout_.UpdateScaleX();  // the tree is not drawn again
    UpdateScrollBars();
}

void Naryform::closeEvent(QCloseEvent* event) {
    ResetTreeWindow();
    // Makes the next PlotTree or PlotTree2 run FormLoad, which puts the controls back to their
    // starting values.
    bLoaded_ = false;
    event->accept();
}

void Naryform::ResetTreeWindow() {
    layout_.ResetTreeWindow();
    Picture1_->update();
}

// ---- view controls ----------------------------------------------------------

void Naryform::chkDrawScale_Click() {
    // Also called by PlotTree, so the message can appear there without a click on the box.
    if (DrawScaleChecked()) {
        RedrawTree(true);
        host().message("The scale is at the bottom of the tree. You may need to drag down the bottom edge of the "
                       "window (or scroll down) to see it.");
    } else {
        RedrawTree(false);
    }
}

void Naryform::UpDownFontSize_Change() {
    layout_.ChangeFontSize(UpDownFontSize_->value());
    RedrawAfterViewChange();
}

void Naryform::UpDownLineThick_Change() {
    // Takes effect at the redraw that follows. The thickness is in device dots, which
    // FilePrint1Page_Click uses directly on the printer.
    layout_.sngLineThick = UpDownLineThick_->value();
    RedrawAfterViewChange();
}

void Naryform::UpDownVertSpace_UpClick() {
    // Scales relative to the spacing now in force, so the order and number of clicks matter.
    layout_.ScaleVerticalSpace(true);
    RedrawAfterViewChange();
}

void Naryform::UpDownVertSpace_DownClick() {
    layout_.ScaleVerticalSpace(false);
    RedrawAfterViewChange();
}

void Naryform::UpDownHorizontalSpace_UpClick() {
    layout_.ScaleHorizontalSpace(true);
    RedrawAfterViewChange();
}

void Naryform::UpDownHorizontalSpace_DownClick() {
    layout_.ScaleHorizontalSpace(false);
    RedrawAfterViewChange();
}

void Naryform::TreeInNodeLabel_Click() {
    // The layout is given the scale setting itself, so no separate RedrawTree follows; the area
    // must still be resized, as the picture may have changed.
    layout_.ToggleInNodeLabel(DrawScaleChecked());
    UpdateScrollBars();
}

void Naryform::TreeNoBranch_Click() {
    // Works on a copy: RemoveBranchLen edits its argument in place, and the text handed to
    // PlotTree should not be the layout's own member while that is being prepared anew.
    std::string text = layout_.sNHTree;
    RemoveBranchLen(text);
    PlotTree(layout_.TreeType, text, true, false, false, nullptr, false);
}

void Naryform::TreeReRoot_Click() {
    // Only puts up the clickable labels; the command then ends. The choice arrives later through
    // mousePressEvent, which calls NodeLabel_Click with the label's index.
    layout_.ShowReRootLabels();
    Picture1_->update();
    host().message("Click the node that you wish to mRoot by", MsgButtons::OK, MsgIcon::Information);
}

void Naryform::NodeLabel_Click(std::size_t Index) {
    // Guarded here because the call comes straight from a mouse event and not through one of the
    // guarded connections.
    GuardCommand([&] {
        layout_.ReRootAtLabel(Index, DrawScaleChecked());
        ShowMenuStates();
        UpdateScrollBars();
    });
}

// ---- printing ------------------------------------------------------------------

bool Naryform::SetUpPrinter(QPrinter& printer) {
    // A4 (else Letter) until the user chooses other paper in a print dialog,
    // then what was chosen last; a cancel there is the user's choice, not an
    // error.
    if (!printer.setPageSize(QPageSize(QPageSize::A4)))
        printer.setPageSize(QPageSize(QPageSize::Letter));
    // False means that printing should not go on; both print commands then return before anything
    // is started.
    return ChoosePrinter(printer, PrintDialog);
}

void Naryform::FilePrint1Page_Click() {
    QPrinter printer(QPrinter::HighResolution);
    if (!SetUpPrinter(printer))
        return;
    // The layout reckons in twips and the printer in dots. At 1200 dots to the inch a dot is 1.2
    // twips, so a printable width of 9600 dots is 11520 twips, or 8 inches.
    const double twipsPerDot = kTwipsPerInch / printer.resolution();
    const QRectF paper = printer.pageLayout().paintRectPixels(printer.resolution());
    TreePicture page;
    layout_.PrintOnePage(page, paper.width() * twipsPerDot, paper.height() * twipsPerDot,
                         TextHeight(layout_.sngFontSize), DrawScaleChecked());
    ShowMenuStates();
    // An empty question means the page is readable as it is. Otherwise any answer but Yes ends the
    // command, and as the painter has not begun, no print job exists yet.
    if (const std::string question = layout_.OnePageTooSmallQuestion(page);
        !question.empty() && host().message(question, MsgButtons::YesNo, MsgIcon::Question, "Print tree (1 page)") !=
                                 MsgResult::Yes)
        return;
    QPainter painter;
    if (!painter.begin(&printer))
        RaiseError(errnum::DeviceIOError, "FilePrint1Page_Click", "The printer could not start the print.");
    // Here the thickness counts printer dots: 5 at 1.2 twips a dot is a pen of 6 twips. The print
    // over several pages instead keeps the thickness the lines have on screen.
    PaintPicture(painter, page, twipsPerDot, std::round(layout_.sngLineThick) * twipsPerDot);
    painter.end();
}

void Naryform::FilePrintLarge_Click() {
    QPrinter printer(QPrinter::HighResolution);
    if (!SetUpPrinter(printer))
        return;
    const double twipsPerDot = kTwipsPerInch / printer.resolution();
    const TreePicture picture = LargePrintPicture(printer);
    // The bands are in dots and the picture in twips. The function paints the same picture for
    // each page and relies on the clip to leave out what belongs to other pages.
    PrintPicturePaged(printer, PageBandsOnPrinter(printer, picture), [&](QPainter& painter) {
        PaintPicture(painter, picture, twipsPerDot, picture.DrawWidth * kTwips);
    });
}

TreePicture Naryform::LargePrintPicture(const QPrinter& printer) {
    const double twipsPerDot = kTwipsPerInch / printer.resolution();
    const QRectF paper = printer.pageLayout().paintRectPixels(printer.resolution());
    // Only the paper's width is passed; the height is dealt with afterwards by PageBandsOnPrinter,
    // which cuts the picture into pages.
    return layout_.LargePrintPicture(paper.width() * twipsPerDot, TextHeight(layout_.Picture.FontSize));
}

std::vector<PrintBand> Naryform::PageBandsOnPrinter(const QPrinter& printer, const TreePicture& picture) {
    const double twipsPerDot = kTwipsPerInch / printer.resolution();
    const double pageTwips = printer.pageLayout().paintRectPixels(printer.resolution()).height() * twipsPerDot;
    // The picture as the window shows it, a whole number of its pixels high.
    const double height = std::max(1.0, std::ceil(picture.Height / kTwips)) * kTwips;
    // Must match the pen PaintPicture will use, including its least width of one dot, or a page
    // break could run through a line's thickness.
    const double lineTwips = std::max(picture.DrawWidth * kTwips, twipsPerDot);
    std::vector<PrintBand> bands;
    // Breaks are sought in twips, where texts and lines are known, and turned into dots at the
    // end: a band from 12000 to 24000 at 1.2 twips a dot starts at 10000 and is 10000 high.
    for (const Rows& band : PageBands(height, pageTwips, RowsKeptWhole(picture, TextHeight(picture.FontSize), lineTwips)))
        bands.push_back({band.top / twipsPerDot, (band.bottom - band.top) / twipsPerDot});
    return bands;
}

void Naryform::PrintImage(QWidget& P, std::optional<double> X, std::optional<double> Y, double resize) {
    QPrinter printer(QPrinter::HighResolution);
    PrintImage(printer, P, X, Y, resize);
}

void Naryform::PrintImage(QPrinter& printer, QWidget& P, std::optional<double> X, std::optional<double> Y,
                          double resize) {
    // The offsets X and Y are in twips; a missing one counts as zero.
    const double dotsPerTwip = printer.resolution() / kTwipsPerInch;
    QPainter painter;
    if (!painter.begin(&printer))
        RaiseError(errnum::DeviceIOError, "PrintImage", "The printer could not start the print.");
    // The box's drawing is recorded and played on the printer, so that its
    // lines and texts keep the printer's resolution (a box rendered on the
    // printer directly would come as a picture of the screen's). A drawing
    // played grows by the printer's resolution over the recording's.
    QPicture drawing;
    P.render(&drawing, QPoint(), QRegion(P.rect()));
    // The shift comes before the scaling, so resize enlarges the drawing but does not move its
    // corner.
    painter.translate(X.value_or(0) * dotsPerTwip, Y.value_or(0) * dotsPerTwip);
    // The last factor cancels the growth Qt applies on playing. At 15 twips a pixel, 1200 dots to
    // the inch and a recording at 96, the scale is 15 × 0.8333 × 96 / 1200 = 1; playing multiplies
    // by 12.5, so one box pixel becomes 12.5 dots.
    painter.scale(kTwips * resize * dotsPerTwip * drawing.logicalDpiX() / printer.logicalDpiX(),
                  kTwips * resize * dotsPerTwip * drawing.logicalDpiY() / printer.logicalDpiY());
    painter.drawPicture(0, 0, drawing);
    painter.end();
}

void Naryform::HelpPrint_Click() {
    host().message("The submenu 'Print tree (1 Page)' under the 'File' menu is for printing a small tree that fits "
                   "into one page, and the tree is printed in high resolution (i.e., you can magnified the tree to "
                   "any size and the picture will not be blurred.\r\n\r\nThe submenu 'Print tree (multiple pages)' "
                   "is for a large tree that spans over multiple pages, and the tree is printed in low resolution.",
                   MsgButtons::OK, MsgIcon::Information, "Help with print");
}

void Naryform::HelpHelp_Click() { ShowHelp(); }

// ---- pictures and files ----------------------------------------------------------

std::string Naryform::AskSavePath(const std::string& title, const std::string& extension) const {
    // The save commands take an empty path to mean that the user chose no file, and stop quietly.
    return FileDialogPick(title, extension, 2, "", "");
}

void Naryform::FileSaveBMP_Click() {
    const std::string path = AskSavePath("Save", "BMP");
    if (path.empty())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage can save only into a device that is open for writing.
    buffer.open(QIODevice::WriteOnly);
    if (!PictureImage().save(&buffer, "BMP")) FailPicture("FileSaveBMP_Click");
    if (!WritePictureFile(path, bytes)) return;
    Inform("Graphic image has been saved to " + path + " in BMP format.");
}

std::string Naryform::MetafileBytes() {
    clsEMF writer;
    // The name is taken before anything can fail, so that the file the writer has already made can
    // be removed in either case.
    const std::string file = writer.GetEmfFileName();
    std::string bytes;
    try {
        layout_.BuildTreeMetafile(writer, DrawScaleChecked());
        // Read as soon as the metafile is built, so the document has to be complete when
        // BuildTreeMetafile returns.
        bytes = GetFileTextOrRaise(file);
    } catch (...) {
        // Removes the file and passes the same error on, so a failed export leaves no temporary
        // file and the command still fails.
        RemoveTempFile(file);
        throw;
    }
    // The writer would play from the file on disk, so the picture is released before that file
    // goes.
    writer.emfCls();
    RemoveTempFile(file);
    return bytes;
}

void Naryform::SaveMetafileTo(const std::string& path) {
    // Written afresh, so the file gets the user's usual permissions rather
    // than those of a private temporary file.
    WritePictureFile(path, MetafileBytes());
}

void Naryform::FileSaveEMF_Click() {
    const std::string path = AskSavePath("Save", "EMF");
    if (!path.empty())
        SaveMetafileTo(path);
}

void Naryform::FileSaveSVG_Click() {
    const std::string path = AskSavePath("Save", "SVG");
    if (path.empty())
        return;
    const TreePicture& picture = layout_.Picture;
    const QSize size(static_cast<int>(std::ceil(picture.Width / kTwips)),
                     static_cast<int>(std::ceil(picture.Height / kTwips)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // The view box equals the size, which makes one SVG unit one window pixel and lets the drawing
    // be painted exactly as on screen.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle("Tree Tool");
    QPainter painter;
    if (!painter.begin(&svg)) FailPicture("FileSaveSVG_Click");
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    PaintPicture(painter, picture, kTwips, picture.DrawWidth * kTwips);
    // The generator writes out its content when painting ends, so the bytes are complete only
    // after this.
    painter.end();
    WritePictureFile(path, bytes);
}

void Naryform::FileSavePDF_Click() {
    const std::string path = AskSavePath("Save", "PDF");
    if (path.empty())
        return;
    const TreePicture& picture = layout_.Picture;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    // With 1440 dots to the inch a PDF unit is a twip, so the picture is painted with a factor of
    // 1.
    pdf.setResolution(static_cast<int>(kTwipsPerInch));
    // The page takes the picture's own size without margins: 12000 twips are 600 points. It must
    // be set before painting begins, because the first page is opened then.
    pdf.setPageLayout(QPageLayout(
        QPageSize(QSizeF(picture.Width / kTwipsPerPoint, picture.Height / kTwipsPerPoint), QPageSize::Point),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&pdf)) FailPicture("FileSavePDF_Click");
    PaintPicture(painter, picture, 1, picture.DrawWidth * kTwips);
    // Ends the document; before this the buffer does not hold a complete PDF.
    painter.end();
    WritePictureFile(path, bytes);
}

void Naryform::FileSave_Click() {
    // Text and extension both come from the layout, so the kind of file offered fits the kind of
    // tree held.
    const std::string text = layout_.KeptText();
    const std::string path = AskSavePath("Supply a file name and leave the extension as is.",
                                         layout_.KeptTextExtension());
    if (path.empty())
        return;
    // Only a written file is reported as saved.
    if (GuardStep([&] { ReplaceTextFile(path, text); }) != StepResult::Done)
        return;
    host().message(TreeSavedMessage(path),
                   MsgButtons::OK, MsgIcon::None, "File Saved");
}

void Naryform::FileExit_Click() {
    ResetTreeWindow();
    // Brings on closeEvent, which also marks the controls for resetting; a modal exec in PlotTree
    // then returns.
    close();
}

// ---- clipboard ---------------------------------------------------------------------

void Naryform::EditCopyBMP_Click() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(PictureImage());
    host().message("Tree copied. You may now go to a grpahic program such MS PowerPoint and click Paste.");
}

void Naryform::EditCopyEMF_Click() {
    // Made before the clipboard is cleared, so that a failure here leaves the user's clipboard as
    // it was.
    const std::string bytes = MetafileBytes();
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    auto* data = new QMimeData;
    const QByteArray picture(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // The same bytes are offered under two type names, as programs differ in which one they look
    // for.
    data->setData("image/emf", picture);
    data->setData("image/x-emf", picture);
    // The clipboard takes ownership of the data object, which therefore must not be deleted here.
    clipboard->setMimeData(data);
    host().message("Tree copied. You may now go to a grpahic program such MS PowerPoint and click Paste and then "
                   "click Draw|Ungroup.");
}

void Naryform::EditCopyNH_Click() {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(toQString(layout_.KeptText()));
}

void Naryform::EditPasteTree_Click() {
    if (host().message("The existing tree in the tree panel will be replaced. Proceed?", MsgButtons::YesNo,
                       MsgIcon::Question) != MsgResult::Yes)
        return;
    // The old tree goes before the clipboard text is examined, so a text that is no tree leaves
    // the window empty.
    ResetTreeWindow();
    std::string source = TrimWhiteSpace(fromQString(QApplication::clipboard()->text()));
    TreeTypeNH0Dated1MRC2 type = TreeTypeNH0Dated1MRC2::NH;
    std::string prepared;
    bool noBranch = false;
    std::string message;
    // On success the type, the prepared text and the branch flag are taken from here; on failure
    // the message says what was wrong and is shown last, over the cleared window.
    if (PrepareTreeString(type, source, prepared, noBranch, message)) {
        PlotTree(type, prepared, noBranch, false, false, nullptr, false);
        return;
    }
    // The window holds no tree now, so it shows none either.
    layout_.Picture.Clear();
    UpdateScrollBars();
    Inform(message);
}

// ---- the Host's tree viewer -------------------------------------------------------------

void RegisterTreeWindow(QtHost& qtHost) {
    // Each request gets a window of its own on the stack. This works because PlotTree, told that
    // the window is fresh, does not return until the user has closed it. The request speaks of
    // drawing branch lengths and PlotTree of ignoring them, hence the negation.
    qtHost.setTreeViewer([](const TreeShowRequest& request) {
        Naryform form;
        form.PlotTree(static_cast<TreeTypeNH0Dated1MRC2>(request.treeType), request.newick,
                      !request.drawBranchLengths, true, false, nullptr, false);
    });
}

}  // namespace korvi::tree
