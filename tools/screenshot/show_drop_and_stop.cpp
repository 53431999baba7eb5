// For tools/screenshot-drop-stop.sh: the main window after a drop and after
// a stopped coloured view, saved as PNG. "drop" shows a two-line text, drops
// a line of text on the display and saves the screen with the refusal's box
// over the unchanged text; "stop" lays out the coloured and paged view of
// 60 aligned sequences of 3,000 nucleotides to its end, starts it again and
// presses Stop a second in, then saves the window: the first view, with
// "Stopped." on the bar.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <random>
#include <string>

#include "app/frmStart.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "sequence/SeqBuffer.h"

namespace {

void LoadRandomAlignment() {
    std::mt19937 draw(12);
    auto& b = korvi::sequence::tSeq();
    b.sSeq.clear();
    b.sSeqName.clear();
    for (int i = 0; i < 60; ++i) {
        std::string s(3000, 'A');
        for (char& c : s) c = "ACGU"[draw() % 4];
        b.sSeq.push_back(s);
        b.sSeqName.push_back("seq" + std::to_string(i + 1));
    }
    b.lNumSeq = 60;
    b.lSeqLen = 3000;
    b.bAligned = true;
    b.bIsRNA = true;
    b.sSeqType = "NonProtein";
    b.iReadingFrame = 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost host;
    korvi::setHost(&host);
    const std::string mode = argc > 1 ? argv[1] : "drop";
    const QString out = argc > 2 ? argv[2] : "drop.png";
    korvi::app::frmStart window;
    window.resize(1000, 640);
    window.move(0, 0);
    window.show();
    if (mode == "drop") {
        window.RichTextBox1()->setPlainText("FIRST text shown, line 1\nFIRST text shown, line 2");
        QMimeData data;
        data.setText("file:///tmp/print-dropped.txt");
        QTimer::singleShot(500, [&] {
            QWidget* where = window.RichTextBox1()->viewport();
            QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(where, &enter);
            QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(where, &drop);
        });
        QTimer::singleShot(1500, [&] {  // inside the refusal box's own loop
            QGuiApplication::primaryScreen()->grabWindow(0).save(out);
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
            app.quit();
        });
        return app.exec();
    }
    LoadRandomAlignment();
    window.runCommand("SeqViewPretty");
    QTimer::singleShot(1000, [&] {
        if (auto* stop = window.findChild<QToolButton*>("cmdStop")) stop->click();
    });
    window.runCommand("SeqViewPretty");
    QTimer::singleShot(500, [&] {
        window.grab().save(out);
        app.quit();
    });
    return app.exec();
}
