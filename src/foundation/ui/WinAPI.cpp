#include "foundation/ui/WinAPI.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/ui/QtText.h"

namespace korvi {

namespace {

// Keeps a control from repainting until all items are in.
class UpdatesHeld {
public:
    explicit UpdatesHeld(QWidget* control) : control_(control), wasEnabled_(control->updatesEnabled()) {
        control_->setUpdatesEnabled(false);
    }
    ~UpdatesHeld() { control_->setUpdatesEnabled(wasEnabled_); }
    UpdatesHeld(const UpdatesHeld&) = delete;
    UpdatesHeld& operator=(const UpdatesHeld&) = delete;

private:
    QWidget* control_;
    bool wasEnabled_;
};

int findIn(const QStringList& texts, const QString& wanted, int start, bool exact) {
    const int count = static_cast<int>(texts.size());
    const int from = (start < -1 || start >= count) ? -1 : start;
    for (int step = 1; step <= count; ++step) {
        const int row = (from + step) % count;
        const bool hit = exact ? texts[row].compare(wanted, Qt::CaseInsensitive) == 0
                               : texts[row].startsWith(wanted, Qt::CaseInsensitive);
        if (hit) return row;
    }
    return -1;
}

}  // namespace

int GetItemHeight(const QWidget* control) {
    if (auto* list = qobject_cast<const QListWidget*>(control)) {
        int height = list->count() > 0 ? list->sizeHintForRow(0) : -1;
        return height > 0 ? height : list->fontMetrics().height();
    }
    if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        int height = combo->count() > 0 ? combo->view()->sizeHintForRow(0) : -1;
        return height > 0 ? height : combo->fontMetrics().height();
    }
    return 0;
}

void AddArrayToList(QWidget* control, const std::vector<std::string>& items, bool clear, std::optional<int> first,
                    std::optional<int> last) {
    auto* list = qobject_cast<QListWidget*>(control);
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!list && !combo) return;
    UpdatesHeld held(control);
    if (clear) list ? list->clear() : combo->clear();
    const int lo = first.value_or(0);
    const int hi = last.value_or(static_cast<int>(items.size()) - 1);
    for (int i = lo; i <= hi; ++i) {
        const QString text = toQString(items.at(static_cast<size_t>(i)));
        list ? list->addItem(text) : combo->addItem(text);
    }
}

void CopyAllListItems(QListWidget& source, QListWidget& target, bool append, bool clearSource) {
    {
        UpdatesHeld held(&target);
        if (!append) target.clear();
        for (int i = 0; i < source.count(); ++i) {
            auto* copy = new QListWidgetItem(source.item(i)->text());
            copy->setData(Qt::UserRole, source.item(i)->data(Qt::UserRole));
            target.addItem(copy);
        }
    }
    if (clearSource) source.clear();
}

std::vector<int> GetSelectedIndices(const QListWidget& listBox, int& count) {
    std::vector<int> rows;
    for (int i = 0; i < listBox.count(); ++i)
        if (listBox.item(i)->isSelected()) rows.push_back(i);
    count = static_cast<int>(rows.size());
    return rows;
}

int FindListItem(const QWidget* control, const std::string& text, int start, bool exact) {
    QStringList texts;
    if (auto* list = qobject_cast<const QListWidget*>(control)) {
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    } else if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    } else {
        return 0;
    }
    return findIn(texts, toQString(text), start, exact);
}


namespace {

const char* const kHomeParent = "korviHomeParent";

QWidget* StatusPanel(QStatusBar* statusBar, const QProgressBar* bar, int panel) {
    int number = 0;
    for (QWidget* child : statusBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == bar || qobject_cast<QSizeGrip*>(child)) continue;
        if (++number == panel) return child;
    }
    return nullptr;
}

// The block of the character just after the end of the selection; past the
// end of the text, the last block.
QTextBlock BlockAfterSelection(const QTextDocument* document, int selectionEnd) {
    const QTextBlock block = document->findBlock(selectionEnd + 1);
    return block.isValid() ? block : document->lastBlock();
}

long LineNumber(const QTextDocument* document, int selectionEnd) {
    return BlockAfterSelection(document, selectionEnd).blockNumber() + 1;
}

long ColumnNumber(const QTextDocument* document, int selectionEnd) {
    const int pos = selectionEnd + 1;
    return pos - BlockAfterSelection(document, selectionEnd).position() - 1;
}

double TwipsPerPixel(int dotsPerInch) { return dotsPerInch > 0 ? 1440.0 / dotsPerInch : 15.0; }

}  // namespace

void ShowProgressInStatusBar(bool show, QProgressBar* progressBar, QStatusBar* statusBar, int panel) {
    if (!show) {
        const auto home = progressBar->property(kHomeParent).value<QObject*>();
        progressBar->setParent(qobject_cast<QWidget*>(home));
        progressBar->hide();
        return;
    }
    if (!progressBar->property(kHomeParent).isValid())
        progressBar->setProperty(kHomeParent, QVariant::fromValue<QObject*>(progressBar->parentWidget()));
    if (QWidget* target = StatusPanel(statusBar, progressBar, panel)) {
        QLayout* layout = target->layout();
        if (!layout) {
            layout = new QHBoxLayout(target);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(progressBar);
    } else {
        statusBar->addPermanentWidget(progressBar);
    }
    progressBar->show();
    progressBar->setValue(0);
}

void UndoTextBox(QTextEdit* box) { box->undo(); }
void UndoTextBox(QPlainTextEdit* box) { box->undo(); }
void UndoTextBox(QLineEdit* box) { box->undo(); }

long CurrentLineNumber(const QTextEdit* box) { return LineNumber(box->document(), box->textCursor().selectionEnd()); }
long CurrentLineNumber(const QPlainTextEdit* box) {
    return LineNumber(box->document(), box->textCursor().selectionEnd());
}

long CurrentColumnNumber(const QTextEdit* box) {
    return ColumnNumber(box->document(), box->textCursor().selectionEnd());
}
long CurrentColumnNumber(const QPlainTextEdit* box) {
    return ColumnNumber(box->document(), box->textCursor().selectionEnd());
}

QUrl ShellTargetUrl(const std::string& target) {
    return QUrl::fromUserInput(QString::fromStdString(target), QString(), QUrl::AssumeLocalFile);
}

QUrl ShellFileUrl(const std::string& fileName) {
    return QUrl::fromLocalFile(QFileInfo(QString::fromStdString(fileName)).absoluteFilePath());
}

void ShellRun(const std::string& target, QWidget*) { QDesktopServices::openUrl(ShellTargetUrl(target)); }

bool ShellOpenFile(QWidget*, const std::string& fileName) { return QDesktopServices::openUrl(ShellFileUrl(fileName)); }

void MakeNumericTextBox(QLineEdit* box) {
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), box));
}

QPoint TwipsToPixelPoint(double x, double y, double twipsPerPixelX, double twipsPerPixelY) {
    const long tx = std::lround(twipsPerPixelX), ty = std::lround(twipsPerPixelY);
    return QPoint(static_cast<int>(tx ? std::lround(x) / tx : 0), static_cast<int>(ty ? std::lround(y) / ty : 0));
}

long CharFromPos(const QTextEdit* box, float x, float y) {
    const QPoint point =
        TwipsToPixelPoint(x, y, TwipsPerPixel(box->logicalDpiX()), TwipsPerPixel(box->logicalDpiY()));
    return box->cursorForPosition(point).position();
}

int TwipsToPixelsX(const QWidget* widget, int twips) { return qRound(twips * widget->logicalDpiX() / 1440.0); }
int TwipsToPixelsY(const QWidget* widget, int twips) { return qRound(twips * widget->logicalDpiY() / 1440.0); }

namespace {

// What the desktop puts around a window: as measured once it shows, and no
// less than a title bar and borders, which a window about to be shown for the
// first time has not been measured with yet.
constexpr QSize kFrameAllowance(16, 40);

QSize FrameAround(const QWidget& top) {
    const QSize measured = top.isVisible() ? top.frameGeometry().size() - top.size() : QSize();
    return measured.expandedTo(kFrameAllowance);
}

bool Within(const QSize& size, const QSize& room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

QScrollArea* ScrollAreaFor(QWidget& window, QWidget* content) {
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName(QStringLiteral("ScrolledContent"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // A window being shown has shown its children already.
    scroll->show();
    return scroll;
}

bool IsButtonOrButtonBox(const QWidget* widget) {
    return qobject_cast<const QPushButton*>(widget) || qobject_cast<const QDialogButtonBox*>(widget);
}

// A row of push buttons (Run, OK, Cancel, Load, Save...), spaced or not.
bool IsButtonRow(QLayoutItem& item) {
    if (item.widget()) return IsButtonOrButtonBox(item.widget());
    QLayout* row = item.layout();
    if (!row) return false;
    bool buttons = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem& part = *row->itemAt(i);
        if (part.spacerItem()) continue;
        if (!IsButtonOrButtonBox(part.widget())) return false;
        buttons = true;
    }
    return buttons;
}

// The rows of buttons at the foot of a window laid out top to bottom, taken
// out of its layout (in their order): they end the window's work, and stay
// in view while the rest scrolls.
std::vector<QLayoutItem*> TakeButtonRowsAtFoot(QLayout& layout) {
    std::vector<QLayoutItem*> foot;
    auto* column = qobject_cast<QBoxLayout*>(&layout);
    if (!column || column->direction() != QBoxLayout::TopToBottom) return foot;
    while (column->count() > 1 && IsButtonRow(*column->itemAt(column->count() - 1)))
        foot.insert(foot.begin(), column->takeAt(column->count() - 1));
    return foot;
}

// A main window keeps its menus and bars where they are and scrolls its
// central part; another window scrolls its layout but for the buttons at its
// foot, which keep their place below it.
void PutContentInScrollArea(QWidget& window) {
    if (auto* main = qobject_cast<QMainWindow*>(&window)) {
        if (QWidget* central = main->takeCentralWidget()) main->setCentralWidget(ScrollAreaFor(window, central));
        return;
    }
    QLayout* layout = window.layout();
    const QMargins margins = layout->contentsMargins();
    const std::vector<QLayoutItem*> foot = TakeButtonRowsAtFoot(*layout);
    // The layout moves into the content widget, and its widgets with it.
    auto* content = new QWidget;
    content->setLayout(layout);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ScrollAreaFor(window, content));
    if (foot.empty()) return;
    auto* below = new QVBoxLayout;
    below->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    below->setSpacing(layout->spacing());
    for (QLayoutItem* row : foot) {
        if (QLayout* buttons = row->layout()) {
            below->addLayout(buttons);
        } else {
            below->addWidget(row->widget());
            delete row;
        }
    }
    outer->addLayout(below);
}

// Moves a window that reaches past its screen's free area (frame included) into it.
void PlaceOnScreen(QWidget& window) {
    const QRect free = window.screen()->availableGeometry();
    const QRect at(window.pos(), window.size() + FrameAround(window));
    if (free.contains(at)) return;
    const int x = std::clamp(at.x(), free.left(), std::max(free.left(), free.x() + free.width() - at.width()));
    const int y = std::clamp(at.y(), free.top(), std::max(free.top(), free.y() + free.height() - at.height()));
    window.move(x, y);
}

// A window is fitted as it is shown, with the frame the desktop put around it
// before (or a frame it may get), and once more as soon as it is seen in the
// frame it really got (a window manager may give more than was allowed
// for): at the first exposure, move or resize that finds it framed.
class WindowsOnScreen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Expose:
                if (auto* shown = qobject_cast<QWindow*>(watched)) fitOnceFramed(shown);
                return false;
            case QEvent::Move:
            case QEvent::Resize:
                if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
                    fitOnceFramed(widget->windowHandle());
                return false;
            case QEvent::Show: break;
            default: return false;
        }
        // A window restored by the desktop is where the user left it.
        if (event->spontaneous()) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow() || !IsFramedWindow(widget->windowType())) return false;
        FitOnScreen(*widget);
        awaitingFrame_.emplace_back(widget);
        return false;
    }

private:
    void fitOnceFramed(const QWindow* shown) {
        if (!shown || awaitingFrame_.empty()) return;
        std::erase_if(awaitingFrame_, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
        const auto framed = std::find_if(awaitingFrame_.begin(), awaitingFrame_.end(),
                                         [shown](const QPointer<QWidget>& w) { return w->windowHandle() == shown; });
        if (framed == awaitingFrame_.end()) return;
        const QSize frame = (*framed)->frameGeometry().size() - (*framed)->size();
        if (frame.isNull()) return;
        const QPointer<QWidget> window = *framed;
        awaitingFrame_.erase(framed);
        // A frame within the allowance was fitted at the show already; the
        // window keeps whatever size it has been given since.
        if (!Within(frame, kFrameAllowance)) FitOnScreen(*window);
    }

    std::vector<QPointer<QWidget>> awaitingFrame_;

    // Menus, tips and splash screens place themselves.
    static bool IsFramedWindow(Qt::WindowType type) {
        return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
    }
};

}  // namespace

QSize RoomOnScreen(const QWidget& window) {
    const QWidget& top = *window.window();
    return top.screen()->availableGeometry().size() - FrameAround(top);
}

void ScrollWhereTooLarge(QWidget& window) {
    QLayout* layout = window.layout();
    if (!layout) return;
    const QSize room = RoomOnScreen(window);
    if (Within(layout->totalMinimumSize(), room)) return;
    // As large as the content wants, with room for the scroll bars, where the screen has it.
    const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize wanted = layout->sizeHint() + QSize(bar, bar);
    PutContentInScrollArea(window);
    // The window's least size becomes the scroll area's before it is resized.
    window.layout()->activate();
    window.resize(wanted.boundedTo(room));
}

void FitOnScreen(QWidget& window) {
    ScrollWhereTooLarge(window);
    const QSize room = RoomOnScreen(window);
    // A window of fixed size, or one whose least size was set by hand.
    if (!Within(window.minimumSize(), room)) window.setMinimumSize(window.minimumSize().boundedTo(room));
    if (!Within(window.size(), room)) window.resize(window.size().boundedTo(room));
    PlaceOnScreen(window);
}

void KeepWindowsOnScreen() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new WindowsOnScreen(app));
}

QLabel* AddStatusPanel(QStatusBar* statusBar, const QString& text, int widthTwips) {
    int number = 1;
    while (StatusPanel(statusBar, number)) ++number;
    auto* panel = new QLabel(text, statusBar);
    panel->setObjectName(QStringLiteral("Panel%1").arg(number));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedWidth(TwipsToPixelsX(statusBar, widthTwips));
    statusBar->addWidget(panel);
    return panel;
}

QLabel* StatusPanel(const QStatusBar* statusBar, int panel) {
    return statusBar->findChild<QLabel*>(QStringLiteral("Panel%1").arg(panel), Qt::FindDirectChildrenOnly);
}

}  // namespace korvi
