#include "foundation/ui/ProgressStop.h"

#include <QApplication>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QThread>
#include <QToolButton>
#include <QWindow>

namespace korvi {

namespace {

using namespace std::chrono_literals;

// Short runs finish before the button would be worth showing.
constexpr auto kShowAfter = 300ms;
// Window events run this often during a run: enough to repaint and to see a
// click, rare enough to cost the loop nothing.
constexpr auto kEventsEvery = 50ms;
// A run has ended when no poll has come for this long.
constexpr auto kIdleAfter = 250ms;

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
            return true;
        default:
            return false;
    }
}

// The widget a mouse press or release is aimed at: the widget itself when the
// event is delivered to it, the one under the pointer when the event comes to
// the window that holds it (where Qt delivers a real click first).
QWidget* MouseTarget(QObject* watched, const QMouseEvent& event) {
    if (watched->isWidgetType()) return static_cast<QWidget*>(watched);
    if (!watched->isWindowType()) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == watched) {
            QWidget* child = top->childAt(event.position().toPoint());
            return child ? child : top;
        }
    return nullptr;
}

// The modal window that blocks the bar's window, or null.
QWidget* BlockingWindow(const QWidget* bar) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !bar->isVisible() || modal == bar->window() || modal->isAncestorOf(bar)) return nullptr;
    return modal;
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
    bar->installEventFilter(this);
    idleCheck_.setInterval(100);
    connect(&idleCheck_, &QTimer::timeout, this, [this] { hideWhenIdle(); });
}

ProgressStop::~ProgressStop() {
    if (bar_) bar_->removeEventFilter(this);
    delete button_.data();
}

bool ProgressStop::poll() {
    // Window events belong to the thread of the windows.
    if (!bar_ || gating_ || QThread::currentThread() != thread()) return cancelled_;
    const auto now = Clock::now();
    if (!shown_ && now - lastPoll_ > kIdleAfter) {
        cancelled_ = false;
        runStart_ = now;
    }
    lastPoll_ = now;
    // A window that came up over the bar's window blocks a click on the Stop
    // it shows: the Stop moves over that window at once, not at the next
    // turn of the window events.
    if (shown_ && BlockingWindow(bar_) != floatOver_) showButton();
    if (now - runStart_ < kShowAfter || now - lastEvents_ < kEventsEvery) return cancelled_;
    lastEvents_ = now;
    showButton();
    runPendingEvents();
    return cancelled_;
}

void ProgressStop::runPendingEvents() {
    gating_ = true;
    qApp->installEventFilter(this);
    QApplication::processEvents();
    qApp->removeEventFilter(this);
    gating_ = false;
}

// Also while it shows: a modal window may have come up since (a run goes on
// inside the window that asked for it), and the bar's window may have moved.
void ProgressStop::showButton() {
    if (!shown_) {
        shown_ = true;
        idleCheck_.start();
    }
    if (QWidget* blocker = BlockingWindow(bar_); blocker != floatOver_) {
        floatOver_ = blocker;
        if (blocker) {
            // A window that belongs to the modal window is not blocked by it.
            button_->setParent(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
            button_->winId();
            button_->windowHandle()->setTransientParent(blocker->windowHandle());
        } else {
            button_->setParent(bar_, {});
        }
    }
    placeButton();
    button_->show();
    button_->raise();
}

void ProgressStop::placeButton() {
    const int width = button_->sizeHint().width();
    const QRect onBar(bar_->width() - width, 0, width, bar_->height());
    button_->setGeometry(floatOver_ ? QRect(bar_->mapToGlobal(onBar.topLeft()), onBar.size()) : onBar);
}

void ProgressStop::hideWhenIdle() {
    if (Clock::now() - lastPoll_ <= kIdleAfter) return;
    idleCheck_.stop();
    shown_ = false;
    if (!button_) return;
    button_->hide();
    if (floatOver_ && bar_) button_->setParent(bar_, {});
    floatOver_ = nullptr;
}

bool ProgressStop::holdsOff(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelled_ = true;
        return true;
    }
    if (!IsUserInput(type)) return false;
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
    const QWidget* target = MouseTarget(watched, *static_cast<QMouseEvent*>(event));
    if (target && target == button_.data()) return false;
    if (type == QEvent::MouseButtonPress && OffersCancel(target)) cancelled_ = true;
    return true;
}

bool ProgressStop::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && button_ && watched == bar_) placeButton();
    return gating_ && holdsOff(watched, event);
}

}  // namespace korvi
