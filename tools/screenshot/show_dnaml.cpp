// Shows the likelihood search window until it is closed, for
// tools/screenshot-dnaml.sh: "nucleotides" as DNAML opens it, "proteins" as
// ProtML opens it (four groups), "sets" as the job chooser opens it for
// several data sets, "resampling" with resampling and rearrangement chosen;
// "bestmodel" the best-model window, "bestmodel-gamma" with variable rates
// asked for before a tree exists; "plus" the model-based window with the
// clock ticked, "plus-gamma" with variable rates (the shape estimated by
// baseml), "plus-resampling" with resampling chosen, "plus-user" with a file
// of two user trees read (its notice closed), "plus-partial" with the tree editor open on the
// star tree that the partial tree starts from.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTimer>

#include <fstream>
#include <string>

#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "phylo/ml/ui/frmDNAMLOpt.h"
#include "phylo/ml/ui/frmMLBestModel.h"
#include "phylo/ml/ui/frmDNAMLPlus.h"
#include "seqio/buffer/MultSetData.h"
#include "sequence/SeqBuffer.h"

namespace {

// The user-tree file of "plus-user", answered without the file dialog.
class TreeFileHost : public korvi::QtHost {
public:
    std::optional<std::string> openFile(const korvi::FileDialogRequest&) override {
        const std::string path = QDir::tempPath().toStdString() + "/show_dnaml_user.nhm";
        std::ofstream(path) << "((Human,Chimpanzee),(Gorilla,Orangutan),(Gibbon,Macaque));\n"
                               "((Human,Gorilla),(Chimpanzee,Orangutan),(Gibbon,Macaque));\n";
        return path;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    TreeFileHost qtHost;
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
        if (what == "plus-user" || what == "plus-partial") {
            QTimer::singleShot(300, [plus, what] {
                plus->findChild<QComboBox*>("cboRunMode")->setCurrentIndex(what == "plus-user" ? 1 : 2);
            });
            // The notice about tree files comes first; the window as the file left it is the picture.
            if (what == "plus-user")
                QTimer::singleShot(1500, [] {
                    if (QWidget* notice = QApplication::activeModalWidget()) notice->close();
                });
            return app.exec();
        }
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
