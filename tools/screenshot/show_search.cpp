// Shows a window of the sequence searches until it is closed, for
// tools/screenshot-search.sh: "fasta-two", "fasta-query", "fasta-file" (the
// k-tuple search in its three modes, a buffer of three names),
// "blast-create", "blast-info", "blast-search-nucleotide",
// "blast-search-protein" (the BLAST window on each job) and "exact-match".

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

#include <string>

#include "align/search/ui/frmExactMatch.h"
#include "align/search/ui/frmFASTA.h"
#include "align/search/ui/frmLocalBLAST.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "fasta-two";
    QWidget* window = nullptr;
    if (what.rfind("fasta-", 0) == 0) {
        window = new korvi::align::frmFASTA(3, true, {"human_cytb", "mouse_cytb", "chicken_cytb"});
        const int mode = what == "fasta-query" ? 1 : what == "fasta-file" ? 2 : 0;
        window->findChild<QRadioButton*>(QStringLiteral("optType(%1)").arg(mode))->click();
    } else if (what.rfind("blast-", 0) == 0) {
        auto* blast = new korvi::align::frmLocalBLAST;
        const int job = what == "blast-info" ? 1 : what.rfind("blast-search", 0) == 0 ? 2 : 0;
        blast->findChild<QComboBox*>("cboBlastJob")->setCurrentIndex(job);
        if (what == "blast-search-protein") blast->findChild<QRadioButton*>("optAA")->click();
        window = blast;
    } else {
        window = new korvi::align::frmExactMatch(false);
    }
    window->move(20, 20);
    window->show();
    return app.exec();
}
