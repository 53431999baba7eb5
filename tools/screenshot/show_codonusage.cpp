// Shows a codon-usage options window until it is closed, for
// tools/screenshot-codonusage.sh: the Nc window ("defaults" as it opens,
// "question" with the box that unchecking NcX brings up) and the codon-usage
// window in its four modes ("rscu", "cai", "aaai", "site") and with the frame
// that adds a species ("modify"), and the ITE window ("ite" with the list of
// reference files, "ite-user" with the user's file chosen), and the
// site-entropy window with a target sequence chosen ("entropy"), the
// codon-site window with each of its options ("codonsite", "codonsite-two",
// "codonsite-pair") and the di-codon window ("dicodon").

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <string>

#include "analysis/codonusage/ui/frmAAEntropy.h"
#include "analysis/codonusage/ui/frmCodFreq.h"
#include "analysis/codonusage/ui/frmCodonSite.h"
#include "analysis/codonusage/ui/frmDiCodonFreq.h"
#include "analysis/codonusage/ui/frmITE.h"
#include "analysis/codonusage/ui/frmNc.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "sequence/SeqBuffer.h"

using korvi::analysis::codonusage::frmCodFreq;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "defaults";
    korvi::sequence::SeqBuffer& b = korvi::sequence::tSeq();
    for (const char* name : {"thrA", "thrB", "thrC", "yaaA", "yaaJ", "talB", "mog", "yaaH", "htgA", "yaaI", "dnaK"}) {
        b.sSeq.push_back("AUGGCUGAAUAA");
        b.sSeqName.push_back(name);
    }
    b.lNumSeq = static_cast<std::int32_t>(b.sSeq.size());
    QWidget* window = nullptr;
    if (what == "defaults" || what == "question") {
        auto* nc = new korvi::analysis::codonusage::frmNc;
        if (what == "question")
            QTimer::singleShot(300, [nc] { nc->findChild<QCheckBox*>("chkNcX")->click(); });
        window = nc;
    } else if (what == "entropy") {
        auto* entropy = new korvi::analysis::codonusage::frmAAEntropy(b.sSeqName);
        QTimer::singleShot(300, [entropy] { entropy->findChild<QRadioButton*>("optTargetSeq")->click(); });
        window = entropy;
    } else if (what.rfind("codonsite", 0) == 0) {
        auto* site = new korvi::analysis::codonusage::frmCodonSite;
        const char* option = what == "codonsite-two" ? "optTwoSiteFreq" : what == "codonsite-pair" ? "optAssociation" : nullptr;
        if (option) QTimer::singleShot(300, [site, option] { site->findChild<QRadioButton*>(option)->click(); });
        window = site;
    } else if (what == "dicodon") {
        window = new korvi::analysis::codonusage::frmDiCodonFreq;
    } else if (what == "ite" || what == "ite-user") {
        auto* ite = new korvi::analysis::codonusage::frmITE;
        if (what == "ite-user")
            QTimer::singleShot(300, [ite] {
                ite->findChild<QRadioButton*>("optUser")->click();
                ite->findChild<QLineEdit*>("txtCodUsageFile")->setText("/home/user/Bsubtilis.ITE");
            });
        window = ite;
    } else {
        const frmCodFreq::Mode mode = what == "rscu"   ? frmCodFreq::Mode::RSCU
                                      : what == "aaai" ? frmCodFreq::Mode::AAAI
                                      : what == "site" ? frmCodFreq::Mode::CodonSite
                                                       : frmCodFreq::Mode::CAI;
        auto* codons = new frmCodFreq(mode);
        if (what == "modify") QTimer::singleShot(300, [codons] { codons->findChild<QPushButton*>("cmdAdd")->click(); });
        window = codons;
    }
    window->move(20, 20);
    window->show();
    return app.exec();
}
