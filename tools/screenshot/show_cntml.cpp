// Shows the likelihood window of continuous characters, or the allele-
// frequency options, until closed, for tools/screenshot-cntml.sh: "genes"
// (an allele-frequency file), "continuous" (with resampling shown),
// "usertrees" (user trees chosen) or "alleles" (the allele-frequency options).

#include <QAbstractButton>
#include <QApplication>
#include <QTextEdit>
#include <QTimer>

#include <string>

#include "analysis/comparative/CntMLInput.h"
#include "analysis/comparative/ui/frmAlleleFreqOpt.h"
#include "analysis/comparative/ui/frmCntML.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

using namespace korvi::analysis::comparative;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "genes";
    if (what == "alleles") {
        auto* window = new frmAlleleFreqOpt(3);
        window->move(20, 20);
        window->show();
        // The timer fires only once app.exec() runs, 300 ms on, so the click reaches a window
        // already shown. The name must match a button in the window, as the result of findChild is
        // used unchecked.
        QTimer::singleShot(300, [window] { window->findChild<QAbstractButton*>("chkResample")->click(); });
        return app.exec();
    }
    // The first line gives the number of names and of characters. For "genes" the second line
    // gives the alleles at each locus, and each row has one value fewer than the alleles per
    // locus: 2, 3 and 2 make 1 + 2 + 1 = 4 values. Any other word gets the continuous data, two
    // values a row.
    std::string text = what == "genes" ? "5 3\n2 3 2\nAlpha 0.90 0.80 0.10 0.56\nBeta 0.72 0.54 0.30 0.20\n"
                                         "Gamma 0.38 0.10 0.05 0.98\nDelta 0.42 0.40 0.43 0.97\n"
                                         "Epsilon 0.10 0.30 0.70 0.62\n"
                                       : "4 2\nHomo 1.2 0.4\nPan 1.1 0.5\nGorilla 0.9 0.8\nPongo 0.2 1.5\n";
    CntMLData data;
    std::string message;
    ReadCntMLText(text, data, message);
    auto* display = new QTextEdit;
    auto* window = new frmCntML(data, what == "genes", display);
    window->move(20, 20);
    window->show();
    QTimer::singleShot(300, [window, what] {
        // click() does nothing on a disabled button, so the order of the clicks matters wherever
        // an earlier choice enables a later one. With "genes" nothing is clicked.
        const auto click = [window](const char* name) { window->findChild<QAbstractButton*>(name)->click(); };
        if (what == "continuous") {
            click("chkRandum");
            click("chkResample");
        }
        if (what == "usertrees") {
            click("optUsertree1");
            click("chkUserTreeLength");
            click("chkOutGroup");
        }
    });
    return app.exec();
}
