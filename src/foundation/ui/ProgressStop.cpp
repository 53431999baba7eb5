#include "foundation/ui/ProgressStop.h"

#include <QApplication>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QThread>
#include <QToolButton>
#include <QWindow>

namespace korvi {

namespace {

using namespace std::chrono_literals;

// Window events run this often during a run: enough to repaint and to see a
// click, rare enough to cost the loop nothing.
constexpr auto kEventsEvery = 50ms;

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// The widget a mouse press or release is aimed at: the widget itself when the
// event is delivered to it, the one under the pointer when the event comes to
// the window that holds it (where Qt delivers a real click first).
QWidget* PointerTarget(QObject* watched, const QSinglePointEvent& event) {
    if (watched->isWidgetType()) return static_cast<QWidget*>(watched);
    if (!watched->isWindowType()) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == watched) {
            QWidget* child = top->childAt(event.position().toPoint());
            return child ? child : top;
        }
    return nullptr;
}

constexpr const char* kScrollsDuringRuns = "korviScrollsDuringRuns";

// The scroll area that holds the widget nearest, or null.
const QAbstractScrollArea* ScrollAreaOf(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget)) return area;
    return nullptr;
}

// A turn of the wheel over a scroll area that scrolls during runs, or a click
// on one of its scroll bars: it moves what the area shows and starts nothing.
// Ctrl with the wheel would change the text's size, and a click in the text
// would select.
bool ScrollsOnly(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool wheel = type == QEvent::Wheel;
    if (!wheel && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    const auto& pointer = *static_cast<QSinglePointEvent*>(event);
    if (wheel && pointer.modifiers().testFlag(Qt::ControlModifier)) return false;
    const QWidget* target = PointerTarget(watched, pointer);
    if (!wheel) {
        while (target && !qobject_cast<const QScrollBar*>(target)) target = target->parentWidget();
        if (!target) return false;
    }
    const QAbstractScrollArea* area = ScrollAreaOf(target);
    return area && area->property(kScrollsDuringRuns).toBool();
}

// The modal window that blocks the bar's window, or null.
QWidget* BlockingWindow(const QWidget* bar) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !bar->isVisible() || modal == bar->window() || modal->isAncestorOf(bar)) return nullptr;
    return modal;
}

// The top-level widget an event is delivered to: the window system hands
// keys and clicks to a window first, the program and its tests to a widget.
QWidget* TopLevelOf(QObject* watched) {
    if (watched->isWidgetType()) return static_cast<QWidget*>(watched)->window();
    if (!watched->isWindowType()) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == watched) return top;
    return nullptr;
}

bool IsPopup(QObject* watched) {
    const QWidget* top = TopLevelOf(watched);
    return top && top->windowType() == Qt::Popup;
}

// A click on a menu bar or a menu, or the keys that open a menu from the
// keyboard.
bool AsksForMenu(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const QWidget* target = PointerTarget(watched, *static_cast<QMouseEvent*>(event));
        return qobject_cast<const QMenuBar*>(target) || qobject_cast<const QMenu*>(target);
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    return key.key() == Qt::Key_Alt || key.key() == Qt::Key_F10 || key.modifiers().testFlag(Qt::AltModifier);
}

// A window's Cancel: every window names it so.
bool OffersCancel(const QWidget* widget) {
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button && button->isEnabled() && button->objectName() == "cmdCancel";
}

}  // namespace

ProgressStop::ProgressStop(QProgressBar* bar) : bar_(bar) {
    button_ = new QToolButton(bar);
    button_->setObjectName("cmdStop");
    button_->setText("Stop");
    button_->setToolTip("Stop the running work (Esc)");
    button_->setFocusPolicy(Qt::NoFocus);
    button_->hide();
    connect(button_, &QToolButton::clicked, this, [this] { cancelled_ = true; });
    stoppedNote_ = new QLabel("Stopped.", bar);
    stoppedNote_->setObjectName("lblStopped");
    stoppedNote_->setAlignment(Qt::AlignCenter);
    stoppedNote_->hide();
    bar->installEventFilter(this);
    eventsCheck_.setInterval(0);
    connect(&eventsCheck_, &QTimer::timeout, this, [this] { threadTurnedToEvents(); });
}

ProgressStop::~ProgressStop() {
    if (bar_) bar_->removeEventFilter(this);
    delete button_.data();
    delete stoppedNote_.data();
    delete floatWindow_.data();
}

void ProgressStop::beginRun() {
    if (runsOwnEvents_ > 0) return;
    finishRun();
    startRun(Clock::now());
}

void ProgressStop::endRun() {
    if (runsOwnEvents_ > 0) return;
    finishRun();
    goesOnFrom_ = Clock::now();
    turnsSincePoll_ = 0;
    eventsCheck_.start();
}

void ProgressStop::rangeSet() {
    if (!running_ && runsOwnEvents_ == 0) startRun(Clock::now());
}

void ProgressStop::startRun(Clock::time_point start) {
    running_ = true;
    cancelled_ = false;
    told_ = false;
    menuAsked_ = false;
    sayStopped(false);
    runStart_ = start;
    goesOnFrom_.reset();
    turnsSincePoll_ = 0;
    eventsCheck_.start();
}

void ProgressStop::finishRun() {
    if (running_) {
        if (bar_) bar_->setValue(bar_->minimum());
        sayStopped(told_);
    }
    running_ = false;
    cancelled_ = false;
    told_ = false;
    if (!shown_) return;
    shown_ = false;
    if (!button_) return;
    button_->hide();
    if (floating()) standOnBar();
    floatOver_ = nullptr;
}

void ProgressStop::sayStopped(bool stopped) {
    if (!stoppedNote_) return;
    if (stopped) {
        stoppedNote_->setGeometry(bar_->rect());
        stoppedNote_->raise();
    }
    stoppedNote_->setVisible(stopped);
}

// Window events that no run lets through itself, twice with no poll between:
// the thread is back in an event loop (waiting for the user, a question in
// the middle of a run, a window of its own), so the run it made is over. A
// single turn may be a click that a step sends and delivers at once.
void ProgressStop::threadTurnedToEvents() {
    if (runsOwnEvents_ > 0 || ++turnsSincePoll_ < 2) return;
    eventsCheck_.stop();
    goesOnFrom_.reset();
    finishRun();
}

bool ProgressStop::poll() {
    // Window events belong to the thread of the windows.
    if (!bar_ || gating_ || QThread::currentThread() != thread()) return cancelled_;
    const auto now = Clock::now();
    turnsSincePoll_ = 0;
    if (!running_) startRun(goesOnFrom_.value_or(now));
    // A window that came up over the bar's window blocks a click on the Stop
    // it shows: the Stop moves over that window at once, not at the next
    // turn of the window events.
    if (shown_ && placeIsStale()) showButton();
    if (now - runStart_ >= kShowAfter && now - lastEvents_ >= kEventsEvery) {
        lastEvents_ = now;
        showButton();
        runPendingEvents();
    }
    told_ = told_ || cancelled_;
    return cancelled_;
}

void ProgressStop::yieldEvents() {
    if (QThread::currentThread() != thread()) return;
    runOwnEvents(false);
}

void ProgressStop::runPendingEvents() { runOwnEvents(true); }

// Gated, every click and key but the ways to stop waits until the run ends.
void ProgressStop::runOwnEvents(bool gated) {
    ++runsOwnEvents_;
    gating_ = gated;
    if (gated) qApp->installEventFilter(this);
    QApplication::processEvents();
    if (gated) qApp->removeEventFilter(this);
    gating_ = false;
    --runsOwnEvents_;
}

// Also while it shows: a modal window may have come up since (a run goes on
// inside the window that asked for it), and the bar's window may have moved.
void ProgressStop::showButton() {
    shown_ = true;
    if (placeIsStale()) {
        QWidget* blocker = BlockingWindow(bar_);
        floatOver_ = blocker;
        if (blocker)
            standOver(*blocker);
        else
            standOnBar();
    }
    placeButton();
    button_->show();
    if (floating()) floatWindow_->show();
    (floating() ? floatWindow_.data() : static_cast<QWidget*>(button_.data()))->raise();
}

// The Stop stands where it no longer can be clicked: a modal window came up
// over the bar's window, or the one it stood over went, also when that window
// was deleted between two polls (which leaves no window to compare with).
bool ProgressStop::placeIsStale() const {
    QWidget* blocker = BlockingWindow(bar_);
    return blocker != floatOver_ || floating() != (blocker != nullptr);
}

bool ProgressStop::floating() const { return button_ && floatWindow_ && button_->parentWidget() == floatWindow_; }

// The button moves into a window of its own that belongs to the modal window,
// which does not block it. The button itself never becomes a window: a widget
// once given a window of its own and put back into another would share it
// with that window's painting.
void ProgressStop::standOver(QWidget& blocker) {
    if (!floatWindow_) floatWindow_ = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    button_->setParent(floatWindow_);
    floatWindow_->winId();
    floatWindow_->windowHandle()->setTransientParent(blocker.windowHandle());
}

void ProgressStop::standOnBar() {
    if (bar_) button_->setParent(bar_);
    if (floatWindow_) floatWindow_->hide();
}

void ProgressStop::placeButton() {
    const int width = button_->sizeHint().width();
    const QRect onBar(bar_->width() - width, 0, width, bar_->height());
    if (!floating()) {
        button_->setGeometry(onBar);
        return;
    }
    floatWindow_->setGeometry(QRect(bar_->mapToGlobal(onBar.topLeft()), onBar.size()));
    button_->setGeometry(QRect(QPoint(0, 0), onBar.size()));
}

bool ProgressStop::holdsOff(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // An open popup takes Esc and closes, as it would outside a run: that
    // starts nothing.
    if (type == QEvent::Close && IsPopup(watched)) return false;
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        if (QApplication::activePopupWidget()) return false;
        if (escapeStops(watched)) cancelled_ = true;
        menuAsked_ = false;
        return true;
    }
    if (!IsUserInput(type) || ScrollsOnly(watched, event)) return false;
    noteMenuAsked(watched, event);
    // A window's close box (a spontaneous close of a window) asks to stop; the
    // window stays. A close the program asks for only waits.
    if (type == QEvent::Close) {
        if (event->spontaneous() && watched->isWindowType()) cancelled_ = true;
        event->ignore();
        return true;
    }
    // The event type first: finding the target casts the watched object,
    // which for other events may be a widget half destroyed.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return true;
    const QWidget* target = PointerTarget(watched, *static_cast<QMouseEvent*>(event));
    if (target && target == button_.data()) return false;
    if (type == QEvent::MouseButtonPress && OffersCancel(target)) cancelled_ = true;
    return true;
}

// Esc stops the run from the window it runs in (the bar's, or the modal
// window over it, whose Esc is its Cancel), unless it is meant for a menu
// that the run held shut.
bool ProgressStop::escapeStops(QObject* watched) const {
    if (menuAsked_) return false;
    const QWidget* top = TopLevelOf(watched);
    return top && (top == bar_->window() || top == BlockingWindow(bar_));
}

// Only presses tell what the user is after: a release or a key's repeat
// follows the press that said it.
void ProgressStop::noteMenuAsked(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::KeyPress) return;
    menuAsked_ = AsksForMenu(watched, event);
}

void ProgressStop::ScrollsDuringRuns(QAbstractScrollArea& area) { area.setProperty(kScrollsDuringRuns, true); }

bool ProgressStop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && button_ && watched == bar_) {
        placeButton();
        if (stoppedNote_) stoppedNote_->setGeometry(bar_->rect());
    }
    return gating_ && holdsOff(watched, event);
}

}  // namespace korvi
