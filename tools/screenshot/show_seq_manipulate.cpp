// Shows the sequence manipulation window, for
// tools/screenshot-seq-manipulate.sh, and saves a picture of it: the option
// shown ("keep" the sequence length box, "names" the name list, "delete" the
// deletion frame, "aa" amino-acid data) and the PNG path.

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

#include <string>

#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/ui/frmSeqManipulate.h"

using namespace korvi::sequence;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost host;
    korvi::setHost(&host);
    const std::string kind = argc > 1 ? argv[1] : "keep";
    const QString out = argc > 2 ? argv[2] : "seq-manipulate.png";
    SeqBuffer& b = tSeq();
    b.sSeq = {"AUGGCCCUGUGG", "AUGGCUCUGUGG"};
    b.sSeqName = {"Human", "Mouse"};
    b.lNumSeq = 2;
    b.lSeqLen = 12;
    b.bAligned = kind != "names";
    b.sSeqType = kind == "aa" ? "AA" : "Standard";
    frmSeqManipulate window;
    window.move(0, 0);
    window.show();
    const char* option = kind == "names" ? "optDoWhat(8)" : kind == "keep" || kind == "aa" ? "optDoWhat(6)" : "optDoWhat(10)";
    window.findChild<QAbstractButton*>(option)->click();
    if (kind == "delete") window.findChild<QAbstractButton*>("optRidWhat(4)")->click();
    QTimer::singleShot(1200, [&] {
        window.grab().save(out);
        app.quit();
    });
    return app.exec();
}
