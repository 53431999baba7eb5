// Shows the sequence editor, for tools/screenshot-seq-editor.sh, and saves a
// picture of the screen: the data and mode ("nuc", "aa", "alignonly" with the
// Edit menu open, "colors" with changed colours and fonts) and the PNG path.

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <string>

#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "sequence/editing/ui/frmSeqEdit.h"

using namespace korvi::sequence;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost host;
    korvi::setHost(&host);
    const std::string kind = argc > 1 ? argv[1] : "nuc";
    const QString out = argc > 2 ? argv[2] : "seq-editor.png";
    const std::vector<std::string> names{"Human", "Chimpanzee", "Gorilla", "Orangutan", "Macaque", "Mouse"};
    const std::string nuc = "AUGGCCCUGUGGAUGCGCCUCCUGCCCCUGCUGGCGCUGCUGGCCCUCUGGGGACCUGACCCAGCCGCAGCCUUUGUGAACCAACAC";
    const std::string aa = "MALWMRLLPLLALLALWGPDPAAAFVNQHLCGSHLVEALYLVCGERGFFYTPKTRREAEDLQVGQVELGGGPGAGSLQPLALEGSLQ";
    const std::string& base = kind == "aa" ? aa : nuc;
    std::vector<std::string> seqs;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string s = base;
        s[3 + 5 * i] = base[10 + 2 * i];
        s[40 + 3 * i] = base[7 + i];
        if (i == 2) s.insert(20, "---");
        seqs.push_back(s);
    }
    SeqEditPanels panels(seqs, names, static_cast<std::int32_t>(names.size()), kind == "aa" ? "AA" : "NonProtein");
    frmSeqEdit window(panels);
    window.move(0, 0);
    window.show();
    if (kind == "colors") {
        window.chooseColor = [](const QColor&) { return std::optional<QColor>(QColor(255, 250, 215)); };
        window.ViewSeqPanelBackColor_Click();
        window.chooseColor = [](const QColor&) { return std::optional<QColor>(QColor(0, 0, 160)); };
        window.ViewSeqNamePanelForeColor_Click();
        window.chooseColor = [](const QColor&) { return std::optional<QColor>(QColor(225, 235, 255)); };
        window.ViewSeqNamePanelBackColor_Click();
        window.chooseFont = [](const QFont&) { return std::optional<QFont>(QFont("DejaVu Sans Mono", 13, QFont::Bold)); };
        window.ViewSeqPanelFont_Click();
        window.chooseFont = [](const QFont&) { return std::optional<QFont>(QFont("DejaVu Sans Mono", 11, -1, true)); };
        window.ViewSeqnamePanelFont_Click();
    }
    panels.panel(EditPanel::Seqs).select({4, 18}, {4, 23});
    if (kind == "alignonly") {
        window.EditAlignOnly_Click();
        QTimer::singleShot(300, [&] {
            QMenu* edit = window.findChild<QMenuBar*>()->actions()[1]->menu();
            edit->popup(window.mapToGlobal(QPoint(60, 25)));
        });
    }
    QTimer::singleShot(1500, [&] {
        QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, window.frameGeometry().width() + 20,
                                                     window.frameGeometry().height() + 20)
            .save(out);
        app.quit();
    });
    return app.exec();
}
