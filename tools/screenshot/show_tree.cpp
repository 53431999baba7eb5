// Shows the tree window with a 20-taxon tree (scale bar on) until it is
// closed, for tools/screenshot-tree.sh; with --emf FILE it writes the tree
// as an enhanced metafile instead, and with --print FILE SIZE it prints the
// tree on several A4 pages into the PDF file FILE with names of SIZE points.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPrinter>
#include <QSpinBox>
#include <filesystem>
#include <string>

#include "tree/view/clsEMF.h"
#include "tree/view/ui/Naryform.h"

namespace {

// A fixed 20-taxon tree with lengths of different sizes.
std::string TwentyTaxa() {
    const char* names[] = {"Homo_sapiens", "Pan_troglodytes", "Gorilla_gorilla", "Pongo_abelii",
                           "Hylobates_lar", "Macaca_mulatta", "Papio_anubis", "Chlorocebus",
                           "Colobus_guereza", "Callithrix", "Saimiri", "Aotus", "Tarsius", "Lemur_catta",
                           "Microcebus", "Galago", "Tupaia", "Mus_musculus", "Rattus", "Oryctolagus"};
    std::string tree = std::string(names[0]) + ":0.012";
    for (int i = 1; i < 20; ++i)
        tree = "(" + tree + "," + names[i] + ":" + std::to_string(0.01 + 0.004 * i).substr(0, 5) + "):" +
               std::to_string(0.003 + 0.002 * (i % 5)).substr(0, 5);
    return tree.substr(0, tree.rfind(':')) + ";";
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::tree::Naryform form;
    form.resize(900, 720);
    form.PlotTree(korvi::tree::TreeTypeNH0Dated1MRC2::NH, TwentyTaxa(), false, false, false, nullptr, false);
    form.findChild<QCheckBox*>("chkDrawScale")->click();  // its notice goes to the silent Host
    if (argc == 3 && std::string(argv[1]) == "--emf") {
        korvi::tree::clsEMF writer(std::filesystem::path(argv[2]).parent_path().string());
        form.Layout().BuildTreeMetafile(writer, true);
        std::filesystem::rename(writer.GetEmfFileName(), argv[2]);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--print") {
        form.findChild<QSpinBox*>("UpDownFontSize")->setValue(std::stoi(argv[3]));
        form.PrintDialog = [file = QString::fromLocal8Bit(argv[2])](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        };
        form.findChild<QAction*>("FilePrintLarge")->trigger();
        return 0;
    }
    form.show();
    return app.exec();
}
