/*
 * Routes file drops on the main window to the command that opens files for analysis. TakeFileDrops
 * installs one DropTaker as event filter on the window and its display; the filter answers drag
 * events at once and passes a drop to dropped(), which has FilesOfDrop sort it into paths or a
 * refusal. Either outcome is then queued on the event loop, so the drop event finishes before a
 * command or message box starts.
 */
#include "app/FileDrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include "app/commands/FileOpen_Click.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/RaiseError.h"
#include "foundation/ui/QtText.h"

namespace korvi::app {

namespace {

constexpr const char* kWhatDropsDo =
    "Only files can be dropped on this window: they open as with File > Open files for analysis.";

// Takes the drag events of the objects it watches: a drop never reaches the
// display's own handling, which would insert what was dropped into its text.
class DropTaker : public QObject {
public:
    explicit DropTaker(frmStart& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // The enter and move events derive from QDropEvent, so one cast serves both.
                auto& drag = *static_cast<QDropEvent*>(event);
                // A copy, never a move: the source keeps its file.
                if (drag.possibleActions().testFlag(Qt::CopyAction)) {
                    drag.setDropAction(Qt::CopyAction);
                    drag.accept();
                } else {
                    drag.ignore();
                }
                return true;
            }
            case QEvent::DragLeave: return true;
            case QEvent::Drop: dropped(*static_cast<QDropEvent*>(event)); return true;
            default: return false;
        }
    }

private:
    // The drop ends before the command runs: its source waits for the answer.
    void dropped(QDropEvent& drop) {
        DroppedFiles found = FilesOfDrop(*drop.mimeData());
        if (found.files.empty()) {
            drop.ignore();
            // A zero timer fires once control is back in the event loop; with the window as
            // context it is dropped if the window is destroyed first.
            QTimer::singleShot(0, &window_, [refusal = std::move(found.refusal)] {
                GuardCommand([&] { Refuse(errnum::InvalidCall, "frmStart", refusal); });
            });
            return;
        }
        drop.setDropAction(Qt::CopyAction);
        drop.accept();
        QTimer::singleShot(0, &window_, [&window = window_, files = std::move(found.files)] {
            OpenFilesForAnalysis(*window.RichTextBox1(), files);
        });
    }

    frmStart& window_;
};

}  // namespace

DroppedFiles FilesOfDrop(const QMimeData& data) {
    DroppedFiles dropped;
    if (!data.hasUrls()) {
        dropped.refusal = std::string(kWhatDropsDo) + " What was dropped is " +
                          (data.hasText() ? "text" : "no file") + ", and it was not taken.";
        return dropped;
    }
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) {
            // One entry that is not local refuses the whole drop: two local files followed by a
            // web address leave files empty, which is what dropped() tests.
            dropped.files.clear();
            dropped.refusal = std::string(kWhatDropsDo) + " " + fromQString(url.toDisplayString()) +
                              " is no file on this computer, and nothing of the drop was taken.";
            return dropped;
        }
        dropped.files.push_back(fromQString(url.toLocalFile()));
    }
    return dropped;
}

void TakeFileDrops(frmStart& window) {
    auto* taker = new DropTaker(window);
    QTextEdit& display = *window.RichTextBox1();
    window.setAcceptDrops(true);
    // The viewport is the widget that lies under the mouse in a text edit, so watching the display
    // alone would miss its drops.
    for (QObject* watched : {static_cast<QObject*>(&window), static_cast<QObject*>(&display),
                             static_cast<QObject*>(display.viewport())})
        watched->installEventFilter(taker);
}

}  // namespace korvi::app
