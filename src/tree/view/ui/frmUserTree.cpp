/*
 * Runs a modal window in which the user edits a tree by dragging node labels onto each other or
 * into a bin. The tree belongs to a UserTreeEditor. Menu commands and drops change it there, and
 * RedrawTree then lays it out again and replaces all node labels. labels_ and placed_ run in
 * parallel, so a position in one finds the label or node in the other. The canvas paints lines
 * from the labels' geometry and turns mouse events on them into calls on the window. DrawUserTree
 * and GetCalibPoint open the window and copy results out only when Export/Exit has filled
 * exported_.
 */
#include "tree/view/ui/frmUserTree.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/QtText.h"
#include "foundation/HostRequests.h"

namespace korvi::tree {

namespace {

// Paint compares against this colour to choose black text, so a plain label must be given exactly
// this value.
const QColor kNormalColor = QColor(240, 240, 240);
const QColor kDragColor = Qt::red;
const QColor kTargetColor = Qt::blue;
const QColor kCalibratedColor = Qt::red;

// Shows only on labels that fill their own background, which RedrawTree switches on. Any colour
// but the normal one gets white text, to stay readable on red or blue.
void Paint(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::WindowText, color == kNormalColor ? Qt::black : Qt::white);
    label->setPalette(palette);
}

// A leaf shows its Caption, an inner node its number: one with Index 7 reads "7".
std::string LabelText(const MyNode& node) {
    return node.Children.empty() ? node.Caption : std::to_string(node.Index);
}

}  // namespace

// The drawing: connectors and branch bars painted, node labels and the
// waste bin as child widgets. Mouse drags of the labels come here.
class UserTreeCanvas : public QWidget {
public:
    // Built without a parent because the scroll area takes ownership in setWidget.
    explicit UserTreeCanvas(frmUserTree& owner) : QWidget(nullptr), owner_(owner) {
        setObjectName("Picture1");
        setAutoFillBackground(true);
    }

    // Qt delivers mouse events to the label itself, so the canvas has to filter them to see a
    // drag. The bin is not watched and can therefore be a target but not a source.
    void watch(QLabel* label) { label->installEventFilter(this); }

protected:
    // Starts at 1 because entry 0, the root, has no branch leading to it. For each other node it
    // draws the vertical connector at the parent's edge, then the bar across to the child's left
    // side.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, std::max(1, owner_.lineThick_ / 2)));
        const auto& placed = owner_.placed_;
        const auto& labels = owner_.labels_;
        for (std::size_t k = 1; k < placed.size(); ++k) {
            const QLabel* parent = labels[static_cast<std::size_t>(placed[k].parent)];
            const QLabel* child = labels[k];
            // A hidden root has no box to start from, so its lines begin at the label's centre and
            // not at its right edge.
            const int x1 = parent->isVisible() ? parent->geometry().right() : parent->geometry().center().x();
            const int y1 = parent->geometry().center().y();
            const int cy = child->geometry().center().y();
            painter.drawLine(x1, y1, x1, cy);
            // Both corners belong to the rectangle. With lineThick_ 6 the bar runs from cy - 3 to
            // cy + 3, which is 7 pixels, and the connector's pen is 3 wide.
            painter.fillRect(QRect(QPoint(x1, cy - owner_.lineThick_ / 2), QPoint(child->x(), cy + owner_.lineThick_ / 2)),
                             Qt::black);
        }
    }

    // Returning true keeps the handled mouse events from the label; everything else passes
    // through. While a button is held Qt keeps sending moves to the label first pressed, so the
    // one under the pointer has to be looked up by targetAt.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* label = qobject_cast<QLabel*>(watched);
        if (!label)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                owner_.CalibrateLabel(label);
            } else if (mouse->button() == Qt::LeftButton) {
                dragged_ = label;
                moved_ = false;
            }
            return true;
        }
        case QEvent::MouseMove:
            if (dragged_) {
                moved_ = true;
                owner_.DragOver(dragged_, targetAt(label, static_cast<QMouseEvent*>(event)));
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (dragged_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                QLabel* source = dragged_;
                // Cleared before the drop, since the drop can redraw and discard the label it
                // points to.
                dragged_ = nullptr;
                QLabel* target = targetAt(label, static_cast<QMouseEvent*>(event));
                // Without moved_ a plain click would count as a drop. A release over empty space
                // changes nothing in the tree.
                if (moved_ && target == owner_.Image1_)
                    owner_.DropOnBin(source);
                else if (moved_ && target)
                    owner_.DropOnLabel(source, target);
            }
            return true;
        default:
            return false;
        }
    }

private:
    // The label or bin under the pointer; the branch bars and empty space
    // are no targets.
    QLabel* targetAt(QLabel* from, QMouseEvent* event) {
        // The event's position is relative to the label that got it; the geometries compared below
        // are relative to the canvas.
        const QPoint here = from->mapTo(this, event->position().toPoint());
        // Labels are tried before the bin, so a label lying over the bin wins. Hidden ones, such
        // as the root outside dating, cannot be hit.
        for (QLabel* candidate : owner_.labels_)
            if (candidate->isVisible() && candidate->geometry().contains(here))
                return candidate;
        if (owner_.Image1_->geometry().contains(here))
            return owner_.Image1_;
        return nullptr;
    }

    frmUserTree& owner_;
    // Set from a left press until its release, null otherwise.
    QLabel* dragged_ = nullptr;
    bool moved_ = false;
};

frmUserTree::frmUserTree(QWidget* parent) : QDialog(parent) {
    setObjectName("frmUserTree");
    setWindowTitle("Tree Tool");
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    // The menus come first: buildMenus creates the layout that buildControls fetches and fills.
    buildMenus();
    buildControls();
    resize(828, 597);
}

frmUserTree::~frmUserTree() = default;

void frmUserTree::buildMenus() {
    auto* bar = new QMenuBar(this);
    // Every menu command runs through GuardCommand here, so the slots need no error handling of
    // their own. The action is returned for callers that must enable or disable it later.
    auto add = [this](QMenu* menu, const char* name, const char* caption, void (frmUserTree::*slot)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, slot] { GuardCommand([&] { (this->*slot)(); }); });
        return action;
    };
    QMenu* file = bar->addMenu("&File");
    add(file, "FileOpen", "Open tree file", &frmUserTree::FileOpen_Click);
    add(file, "FileSave", "Save tree", &frmUserTree::FileSave_Click);
    file->addSeparator();
    add(file, "FileExit", "Export/Exit", &frmUserTree::FileExit_Click);
    QMenu* edit = bar->addMenu("&Edit");
    EditUndo_ = add(edit, "EditUndo", "Undo", &frmUserTree::EditUndo_Click);
    edit->addSeparator();
    add(edit, "EditCopyNH", "Copy Tree in NH Format", &frmUserTree::EditCopyNH_Click);
    add(edit, "EditPasteNH", "Paste NH tree", &frmUserTree::EditPasteNH_Click);
    QMenu* option = bar->addMenu("&Option");
    add(option, "OptionMaxNumTree", "Number of topologies to keep", &frmUserTree::OptionMaxNumTree_Click);
    QMenu* help = bar->addMenu("&Help");
    add(help, "HelpHelp", "Help", &frmUserTree::HelpHelp_Click);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
}

void frmUserTree::buildControls() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    frPic_ = new QScrollArea(this);
    frPic_->setObjectName("frPic");
    Picture1_ = new UserTreeCanvas(*this);
    QFont times("Times New Roman");
    times.setPointSizeF(8.25);
    times.setBold(true);
    Picture1_->setFont(times);
    frPic_->setWidget(Picture1_);
    // RedrawTree sets the canvas size itself; a resizable widget would be stretched to the
    // viewport instead.
    frPic_->setWidgetResizable(false);
    layout->addWidget(frPic_, 1);

    // A child of the canvas but not in labels_, so it survives each redraw.
    Image1_ = new QLabel(Picture1_);
    Image1_->setObjectName("Image1");
    Image1_->setPixmap(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(28, 28));
    Image1_->setFrameShape(QFrame::Box);
    Image1_->setGeometry(0, 0, 32, 32);
    Image1_->setToolTip("Drop a node here to delete its clade");

    auto* frChange = new QWidget(this);
    frChange->setObjectName("frChange");
    auto* row = new QHBoxLayout(frChange);
    // Makes a caption and its spin box and adds both to the row. The handlers are connected later,
    // so setting the starting value triggers no redraw.
    auto spinner = [&](const char* name, const char* labelName, const char* caption, int value, int low, int high) {
        auto* label = new QLabel(caption, frChange);
        label->setObjectName(labelName);
        auto* box = new QSpinBox(frChange);
        box->setObjectName(name);
        box->setRange(low, high);
        box->setValue(value);
        row->addWidget(label);
        row->addWidget(box);
        return box;
    };
    UpDownFontSize_ = spinner("UpDownFontSize", "lblFontSize", "Font size", 8, 8, 48);
    UpDownLineThick_ = spinner("UpDownLineThick", "lblLineThick", "Line thickness", 5, 2, 12);
    QSpinBox* horizontal = spinner("UpDownHorizontalSpace", "lblHorizontalSpace", "Horizontal spacing", 5, 0, 10);
    QSpinBox* vertical = spinner("UpDownVertSpace", "lblVertSpace", "Vertical spacing", 5, 1, 10);
    // A new size changes the label widths and the space names need, so the whole layout is redone.
    // RedrawTree reads the size from the spin box.
    connect(UpDownFontSize_, &QSpinBox::valueChanged, this, [this](int size) {
        GuardCommand([&] {
            for (QLabel* label : labels_) {
                QFont f = label->font();
                f.setPointSize(size);
                label->setFont(f);
            }
            RedrawTree();
        });
    });
    connect(UpDownLineThick_, &QSpinBox::valueChanged, this, [this](int value) {
        // Halved with whole numbers: 5 gives 2 and 12 gives 6. Positions do not depend on the
        // thickness, so a repaint is enough.
        lineThick_ = std::max(1, value / 2);
        Picture1_->update();
    });
    // The spacing spinners count only their steps up and down.
    auto stepper = [this](QSpinBox* box, auto change) {
        // The last value is kept as a property on the box; 5 stands in before the first change and
        // must match the starting value given above. Each change counts once whatever its size:
        // going from 5 to 9 multiplies by 1.1 just as 5 to 6 does. One step up and one down give
        // 0.99, not 1.
        connect(box, &QSpinBox::valueChanged, this, [this, box, change](int value) {
            const int previous = box->property("previous").isValid() ? box->property("previous").toInt() : 5;
            box->setProperty("previous", value);
            change(value > previous ? 1.1 : 0.9);
            GuardCommand([&] { RedrawTree(); });
        });
    };
    // Kept in a factor of its own because RedrawTree computes scaleX afresh each time. vertSpace
    // is not reset there, so it can be scaled in place.
    stepper(horizontal, [this](double factor) { horizontalFactor_ *= factor; });
    stepper(vertical, [this](double factor) { metrics_.vertSpace *= factor; });
    cmdEval_ = new QPushButton("Evaluate  (TL,CI,RI,RC)", frChange);
    cmdEval_->setObjectName("cmdEval");
    cmdEval_->setEnabled(false);
    connect(cmdEval_, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdEval_Click(); }); });
    row->addWidget(cmdEval_);
    lblCurLike_ = new QLabel("10000000", frChange);
    lblCurLike_->setObjectName("lblCurLike");
    lblPrevLike_ = new QLabel("10000000", frChange);
    lblPrevLike_->setObjectName("lblPrevLike");
    for (QLabel* label : {lblCurLike_, lblPrevLike_}) {
        label->setEnabled(false);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(label);
    }
    row->addStretch();
    layout->addWidget(frChange);
}

// Starts a new editor, so nothing of an earlier tree's editing state carries over. The evaluator
// is kept as a plain pointer and must outlive the window's use of it. Returns false, without
// drawing, when the editor does not accept the text.
bool frmUserTree::PlotUserTree(const std::string& TreeStr, UserTreeEditor::Mode mode, bool bWinClade,
                               TreeEvaluator* evaluator) {
    editor_ = std::make_unique<UserTreeEditor>(mode);
    evaluator_ = evaluator;
    if (bWinClade)
        cmdEval_->setText("Evaluate\r\nTL,CI,RI,RC");
    cmdEval_->setEnabled(bWinClade);
    if (!editor_->PlotUserTree(TreeStr))
        return false;
    RedrawTree();
    return true;
}

// Gives null for a label that is not in the current drawing.
const MyNode* frmUserTree::NodeOfLabel(const QLabel* label) const {
    const auto it = std::find(labels_.begin(), labels_.end(), label);
    return it == labels_.end() ? nullptr : placed_[static_cast<std::size_t>(it - labels_.begin())].node;
}

QLabel* frmUserTree::LabelOf(const MyNode* node) const {
    for (std::size_t k = 0; k < placed_.size(); ++k)
        if (placed_[k].node == node)
            return labels_[k];
    return nullptr;
}

// Must follow every change to the tree, because placed_ holds plain pointers to the editor's
// nodes. With no tree it leaves an empty canvas.
void frmUserTree::RedrawTree() {
    for (QLabel* label : labels_)
        label->deleteLater();
    labels_.clear();
    lastTarget_ = nullptr;
    placed_.clear();
    const MyNode* root = editor_ ? editor_->MyRoot() : nullptr;
    if (!root) {
        Picture1_->update();
        return;
    }
    QFont font = Picture1_->font();
    font.setPointSize(UpDownFontSize_->value());
    const QFontMetrics metrics(font);
    metrics_.labelHeight = metrics.height() + 2;
    metrics_.labelWidth = metrics.horizontalAdvance("0") + 6;
    metrics_.left = 30;
    metrics_.top = 44;
    int longestName = 0;
    // Walks the whole tree with its own stack to find the widest leaf name; the order of visits
    // does not matter.
    std::vector<const MyNode*> stack{root};
    while (!stack.empty()) {
        const MyNode* node = stack.back();
        stack.pop_back();
        if (node->Children.empty())
            longestName = std::max(longestName, metrics.horizontalAdvance(toQString(node->Caption)));
        for (const auto& child : node->Children)
            stack.push_back(child.get());
    }
    // A viewport 800 wide gives 740; one 300 wide gives the minimum of 400.
    const double width = std::max(400, frPic_->viewport()->width() - 60);
    // The third argument adds up the widest name, three label widths and the left margin: 80 + 3 *
    // 13 + 30 = 149. The user's factor comes after the fit, so a widened tree may outgrow the
    // viewport and scroll.
    metrics_.scaleX = FitScaleX(*root, width, longestName + 3 * metrics_.labelWidth + metrics_.left) * horizontalFactor_;
    placed_ = LayoutUserTree(*root, metrics_);
    const bool dating = editor_->mode().bTreeForDating;
    int right = 0;
    int bottom = 0;
    for (std::size_t k = 0; k < placed_.size(); ++k) {
        const MyNode& node = *placed_[k].node;
        auto* label = new QLabel(toQString(LabelText(node)), Picture1_);
        label->setObjectName(QString("NodeLabel%1").arg(k));
        label->setFont(font);
        label->setAutoFillBackground(true);
        label->setAlignment(Qt::AlignCenter);
        // Leaves are never shown as calibrated, even if their Index is a key of NodeCP.
        const bool calibrated = editor_->NodeCP().count(node.Index) && !node.Children.empty();
        Paint(label, calibrated ? kCalibratedColor : kNormalColor);
        label->adjustSize();
        // The layout's top is the middle of the label, so the label needs its final size first.
        // With top 100 and height 17 it lands at 91.
        label->move(static_cast<int>(placed_[k].left), static_cast<int>(placed_[k].top - label->height() / 2.0));
        // The root is shown only for dating, where it has to be reachable for a right click.
        label->setVisible(k != 0 || dating);
        label->setCursor(Qt::OpenHandCursor);
        Picture1_->watch(label);
        labels_.push_back(label);
        right = std::max(right, label->geometry().right());
        bottom = std::max(bottom, label->geometry().bottom());
    }
    // At least as large as the viewport, with 40 pixels spare beyond the outermost labels.
    Picture1_->resize(std::max(right + 40, frPic_->viewport()->width()),
                      std::max(bottom + 40, frPic_->viewport()->height()));
    EditUndo_->setEnabled(editor_->UndoEnabled());
    Picture1_->update();
}

// Runs on each mouse move of a drag. Over the bin the frame flips every time, so it flickers. Over
// another label that label turns blue and the previous one goes back to normal; lastTarget_
// remembers which.
void frmUserTree::DragOver(QLabel* dragged, QLabel* target) {
    Paint(dragged, kDragColor);
    if (target == Image1_) {
        Image1_->setFrameShape(Image1_->frameShape() == QFrame::Box ? QFrame::NoFrame : QFrame::Box);
        return;
    }
    if (!target || target == dragged)
        return;
    Paint(target, kTargetColor);
    if (target != lastTarget_) {
        if (lastTarget_)
            Paint(lastTarget_, kNormalColor);
        lastTarget_ = target;
    }
}

void frmUserTree::DropOnLabel(QLabel* dragged, QLabel* target) {
    if (dragged == target)
        return;
    Paint(dragged, kNormalColor);
    Paint(target, kNormalColor);
    const MyNode* source = NodeOfLabel(dragged);
    const MyNode* onto = NodeOfLabel(target);
    if (!source || !onto)
        return;
    // The drawing hands out const nodes, but they belong to the editor, which is the one to change
    // them. The redraw follows because the edit may move or remove nodes that placed_ still points
    // to.
    GuardCommand([&] { editor_->DropOnNode(const_cast<MyNode&>(*source), const_cast<MyNode&>(*onto)); });
    RedrawTree();
}

void frmUserTree::DropOnBin(QLabel* dragged) {
    Paint(dragged, kNormalColor);
    // The flicker in DragOver may have left the frame off.
    Image1_->setFrameShape(QFrame::Box);
    if (const MyNode* node = NodeOfLabel(dragged)) {
        GuardCommand([&] { editor_->DropOnBin(const_cast<MyNode&>(*node)); });
        RedrawTree();
    }
}

// Works only when dating, and only on inner nodes. The label is blue while CalibrateNode is at
// work; its answer then decides between red and normal, the same colours RedrawTree uses.
void frmUserTree::CalibrateLabel(QLabel* label) {
    if (!editor_->mode().bTreeForDating)
        return;
    Paint(label, kTargetColor);
    const MyNode* node = NodeOfLabel(label);
    if (!node || node->Children.empty())
        return;
    const bool calibrated = editor_->CalibrateNode(const_cast<MyNode&>(*node));
    Paint(label, calibrated ? kCalibratedColor : kNormalColor);
}

// The current scores move to the previous label only when new ones arrive, so without a result
// both stay as they are.
void frmUserTree::cmdEval_Click() {
    if (const std::optional<std::string> scores = editor_->Evaluate(evaluator_)) {
        lblPrevLike_->setText(lblCurLike_->text());
        lblCurLike_->setText(toQString(*scores));
    }
}

void frmUserTree::EditUndo_Click() {
    editor_->EditUndo();
    RedrawTree();
}

void frmUserTree::EditCopyNH_Click() { QApplication::clipboard()->setText(toQString(editor_->CurrentTree())); }

void frmUserTree::EditPasteNH_Click() {
    editor_->PasteTree(fromQString(QApplication::clipboard()->text()));
    RedrawTree();
}

void frmUserTree::FileOpen_Click() {
    editor_->OpenTreeFile();
    RedrawTree();
}

void frmUserTree::FileSave_Click() { editor_->SaveTree(); }

// The window closes only if the editor delivers an export; otherwise it stays open for more
// editing.
void frmUserTree::FileExit_Click() {
    exported_ = editor_->ExportTree();
    if (exported_)
        accept();
}

void frmUserTree::HelpHelp_Click() {
    host().messageBox(
        {"1. If you are testing molecular clock or dating, make sure that the tree is bifurcating before clicking "
         "'File|Export and Exit'. You can drag descendents of multifurcating nodes to each other to render the tree "
         "bifurcating.\r\n\r\n2. If you are dating, you also need to input at least one calibration point by "
         "right-clicking an internal node and inputing a date before clicking 'File|Export and Exit'.\r\n",
         MsgButtons::OK, MsgIcon::Information, "", 1});
}

void frmUserTree::OptionMaxNumTree_Click() { editor_->OptionMaxNumTree(); }

// The dialog's own result is ignored: exported_ tells whether the user left through Export/Exit or
// just closed the window.
bool frmUserTree::EditModally(const std::string& TreeStr, const UserTreeEditor::Mode& mode, bool bWinClade,
                              TreeEvaluator* evaluator) {
    if (!PlotUserTree(TreeStr, mode, bWinClade, evaluator))
        return false;
    exec();
    return exported_.has_value();
}

// sTreeOut and bRooted are written only when this returns true.
bool frmUserTree::DrawUserTree(std::string& TreeStr, std::string& sTreeOut, bool bNoBranch, bool bTreeForClockTest,
                               bool& bRooted, bool bWinClade, bool bOutTreeRooted, TreeEvaluator* evaluator,
                               QWidget* parent) {
    frmUserTree window(parent);
    UserTreeEditor::Mode mode;
    mode.bNoBranch = bNoBranch;
    mode.bTreeForClockTest = bTreeForClockTest;
    mode.bOutTreeRooted = bOutTreeRooted;
    if (!window.EditModally(TreeStr, mode, bWinClade, evaluator))
        return false;
    sTreeOut = window.exported_->sExportTree;
    bRooted = window.exported_->bRooted;
    return true;
}

// Opens without an evaluator and with the Evaluate button off. The outputs are written only on
// success. NodeCP holds plain pointers to nodes of the tree handed over in MyRoot, so the caller
// must keep MyRoot alive while using them.
bool frmUserTree::GetCalibPoint(std::string& TreeStr, std::string& sTreeOut, std::unique_ptr<MyNode>& MyRoot,
                                std::map<std::int32_t, MyNode*>& NodeCP, bool bTreeForDating, QWidget* parent) {
    frmUserTree window(parent);
    UserTreeEditor::Mode mode;
    mode.bTreeForDating = bTreeForDating;
    if (!window.EditModally(TreeStr, mode, false, nullptr))
        return false;
    NodeCP = window.editor_->NodeCP();
    MyRoot = window.editor_->TakeRoot();
    sTreeOut = window.exported_->sExportTree;
    return true;
}

}  // namespace korvi::tree
