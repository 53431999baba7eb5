// Shows the likelihood search window until it is closed, for
// tools/screenshot-dnaml.sh: "nucleotides" as DNAML opens it, "proteins" as
// ProtML opens it (four groups), "sets" as the job chooser opens it for
// several data sets, "resampling" with resampling and rearrangement chosen;
// "bestmodel" the best-model window, "bestmodel-gamma" with variable rates
// asked for before a tree exists; "plus" the model-based window with the
// clock ticked, "plus-gamma" with variable rates (the shape estimated by
// baseml), "plus-resampling" with resampling chosen.

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <string>

#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "phylo/ml/ui/frmDNAMLOpt.h"
#include "phylo/ml/ui/frmMLBestModel.h"
#include "phylo/ml/ui/frmDNAMLPlus.h"
#include "seqio/buffer/MultSetData.h"
#include "sequence/SeqBuffer.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "nucleotides";
    const std::vector<std::string> nuc{"ACGUUGCAAGCUAGCUAGGA", "ACGUUGCAAGCUUGCUAGGA", "ACGAUGCAUGCUAGCUAGCA",
                                       "ACGAUGCAUGCUAGCAAGCA", "UCGAUGCAUGGUAGCAAGCA", "UCGAUCCAUGGUAGCAAGCA"};
    const std::vector<std::string> names{"Human", "Chimpanzee", "Gorilla", "Orangutan", "Gibbon", "Macaque"};
    if (what.rfind("bestmodel", 0) == 0) {
        auto* best = new korvi::phylo::frmMLBestModel(nuc, names, 6, 20);
        best->move(20, 20);
        best->show();
        if (what == "bestmodel-gamma")
            QTimer::singleShot(300, [best] { best->findChild<QCheckBox*>("chkVarRate")->click(); });
        return app.exec();
    }
    if (what.rfind("plus", 0) == 0) {
        std::vector<std::string> longer;
        for (const std::string& q : nuc) longer.push_back(q + q + q + q);
        korvi::phylo::PrepareDNAMLPlusData(korvi::phylo::frmDNAMLPlus::PlusState(), longer, names, 6, 80, true);
        auto* plus = new korvi::phylo::frmDNAMLPlus;
        plus->move(20, 20);
        plus->show();
        QTimer::singleShot(300, [plus, what] {
            const char* box = what == "plus" ? "chkClock" : what == "plus-gamma" ? "chkVarRate" : "chkResample";
            plus->findChild<QCheckBox*>(box)->click();
        });
        return app.exec();
    }
    korvi::phylo::DNAMLOptState& s = korvi::phylo::frmDNAMLOpt::State();
    if (what == "sets") {
        korvi::phylo::MLDataSets sets;
        sets.names = names;
        sets.lNumSeqPerSet = 6;
        sets.sets = {nuc, nuc};
        sets.lengths = {20, 20};
        korvi::phylo::PrepareDNAMLMultData(s, sets);
    } else if (what == "proteins") {
        const std::vector<std::string> prot{"MKVLAAGIVGLL", "MKVLSAGIVGLL", "MRVLAAGLVGLI",
                                            "MRILAEGLVGLI", "MRILAEGMIGLV", "MRILSEGMIGLV"};
        korvi::phylo::PrepareDNAMLData(s, prot, names, 6, 12, true);
    } else {
        korvi::phylo::PrepareDNAMLData(s, nuc, names, 6, 20, false);
    }
    auto* window = new korvi::phylo::frmDNAMLOpt;
    window->move(20, 20);
    window->show();
    if (what == "resampling")
        QTimer::singleShot(300, [window] {
            window->findChild<QCheckBox*>("chkGlobal")->click();
            window->findChild<QCheckBox*>("chkResample")->click();
        });
    return app.exec();
}
