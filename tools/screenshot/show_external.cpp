// Shows the external-programs launcher or one of its program windows until
// it is closed, for tools/screenshot-external.sh: "launcher-paml",
// "launcher-phylip", "launcher-phyml" (the launcher with that package
// chosen), "dnaml", "proml", "phyml", or "dnaml-run" (the DNAML window a
// moment after OK, estimating the ratio and alpha while its console fills).

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <string>

#include "foundation/ui/QtHost.h"
#include "phylo/external/ui/PhylipWindow.h"
#include "phylo/external/ui/frmExternal.h"
#include "phylo/external/ui/frmPhyML.h"
#include "sequence/SeqBuffer.h"

using namespace korvi::phylo::external;

namespace {

// Related sequences made up for the picture: each a few changes away from
// the one before.
void LoadSequences(int count, int length, bool protein) {
    const std::string letters = protein ? "ACDEFGHIKLMNPQRSTVWY" : "ACGT";
    unsigned state = 12345;
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    std::string s(static_cast<std::size_t>(length), 'A');
    for (char& c : s) c = letters[next() % letters.size()];
    korvi::sequence::SeqBuffer& b = korvi::sequence::tSeq();
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < length / 15; ++k) s[next() % length] = letters[next() % letters.size()];
        b.sSeq.push_back(s);
        b.sSeqName.push_back("Sequence_number_" + std::to_string(i + 1));
    }
    b.lNumSeq = count;
    b.lSeqLen = length;
    b.bAligned = true;
    b.sSeqType = protein ? "AA" : "NonProtein";
}

// Places the first visible top-level window of type W once it is up.
template <class W>
void Place(std::function<void(W&)> then = {}) {
    QTimer::singleShot(300, [then] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<W*>(w); window && window->isVisible()) {
                window->move(10, 10);
                if (then) then(*window);
            }
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "launcher-phylip";
    LoadSequences(what == "dnaml-run" ? 20 : 8, what == "dnaml-run" ? 2000 : 600, what == "proml");
    std::string out;
    if (what.rfind("launcher", 0) == 0) {
        const int package = what == "launcher-paml" ? 0 : what == "launcher-phylip" ? 1 : 2;
        Place<frmExternal>([package](frmExternal& w) {
            w.findChild<QListWidget*>("lstPackage")->setCurrentRow(package);
            w.lstPackage_Click();
        });
        frmExternal::RunExternal(out);
    } else if (what == "proml") {
        Place<PhylipWindow>();
        frmPhylipProML::DoProMLexe(false, out);
    } else if (what == "phyml") {
        Place<frmPhyML>();
        frmPhyML::DoPhyMLexe(out);
    } else {
        Place<PhylipWindow>([what](PhylipWindow& w) {
            if (what != "dnaml-run") return;
            w.findChild<QRadioButton*>("optGamma")->setChecked(true);
            w.findChild<QPushButton*>("cmdOK")->click();
        });
        frmPhylipDNAML::DoDNAMLexe(false, out);
    }
    return 0;
}
