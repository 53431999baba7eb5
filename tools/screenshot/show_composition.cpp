// Shows one of the composition windows on a small data set until it is
// closed, for tools/screenshot-composition.sh: "aafreq", "nucdiff",
// "twosets", "nucfreq" or "sitespec".

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include <string>

#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "sequence/SeqBuffer.h"
#include "sequence/composition/ui/frmAAFreq.h"
#include "sequence/composition/ui/frmNucDiff.h"
#include "sequence/composition/ui/frmNucFreq.h"
#include "sequence/composition/ui/frmSiteSpecFreq.h"

namespace {

void Load(const std::vector<std::string>& names, const std::string& base, const std::string& type) {
    auto& b = korvi::sequence::tSeq();
    b.sSeqName = names;
    b.sSeq.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string s = base;
        s[3 + 2 * i] = base[4 + i];
        b.sSeq.push_back(s);
    }
    b.lNumSeq = static_cast<std::int32_t>(names.size());
    b.lSeqLen = static_cast<std::int32_t>(base.size());
    b.bAligned = true;
    b.sSeqType = type;
    b.bIsRNA = true;
}

void MoveRight(QWidget& window, std::initializer_list<int> rows) {
    auto* left = window.findChild<QListWidget*>("List1");
    for (int r : rows) left->item(r)->setSelected(true);
    window.findChild<QPushButton*>("cmdShiftRight")->click();
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "aafreq";
    const std::vector<std::string> names{"Human", "Chimpanzee", "Gorilla", "Orangutan", "Gibbon", "Macaque",
                                         "Baboon", "Marmoset", "Tarsier", "Lemur", "Mouse", "Rat"};
    QWidget* window = nullptr;
    using namespace korvi::sequence;
    if (what == "aafreq") {
        Load(names, "MALWMRLLPLLALLALWGPDPAAAFVNQHLCGSHLVEALYLVCGERGFFYTPKT", "AA");
        window = new frmAAFreq(false, "AA and di-AA frequencies", "/data/insulin.fas");
        MoveRight(*window, {0, 2, 5});
    } else if (what == "nucfreq") {
        Load(names, "AUGGCCCUGUGGAUGCGCCUCCUGCCCCUGCUGGCGCUGCUGGCCCUC", "NonProtein");
        window = new frmNucFreq("/data/insulin.fas", "/data");
        MoveRight(*window, {1, 3});
    } else if (what == "sitespec") {
        Load(names, "MALWMRLLPLLALLALWGPDPAAAFVNQHLCGSHLVEALYLVCGERGFFYTPKT", "AA");
        window = new frmSiteSpecFreq;
    } else {
        Load(names, "AUGGCCCUGUGGAUGCGCCUCCUGCCCCUGCUGGCGCUGCUGGCCCUC", "NonProtein");
        const auto& b = tSeq();
        window = new frmNucDiff({b.sSeq, b.sSeqName, b.lSeqLen, true, "/data/insulin.fas"}, what == "twosets", false);
        MoveRight(*window, what == "twosets" ? std::initializer_list<int>{3, 4, 10} : std::initializer_list<int>{0, 1, 12});
    }
    window->move(20, 20);
    window->show();
    return app.exec();
}
