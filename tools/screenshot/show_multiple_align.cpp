// Shows a window of the multiple aligners until it is closed, for
// tools/screenshot-multiple-align.sh: the Clustal options for
// "clustal-dialog-nucleotide", "clustal-dialog-protein",
// "clustal-options-nucleotide" or "clustal-options-protein", the external
// aligner's window for "mafft", "mafft-codon", "muscle" or "mafft-sets".

#include <QApplication>

#include <string>

#include "align/clustal/ui/SeqAlignOpt.h"
#include "align/external/ui/frmExternalAlign.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    using namespace korvi::align;
    const std::string what = argc > 1 ? argv[1] : "clustal-dialog-nucleotide";
    QWidget* window = nullptr;
    if (what.rfind("clustal-", 0) == 0)
        window = new SeqAlignOpt(what.find("protein") != std::string::npos, what.find("options") != std::string::npos);
    else if (what == "muscle")
        window = new frmExternalAlign(0, ExternalProgram::MUSCLE, false);
    else
        window = new frmExternalAlign(what == "mafft-codon" ? 2 : 0, ExternalProgram::MAFFT, what == "mafft-sets");
    window->move(20, 20);
    window->show();
    return app.exec();
}
