// The sequence editor on large data: opening it (panels filled and drawn) on
// 1,000 sequences of 10,000 sites and reading the panels back, and a
// keystroke at the end of a 100,000-site line (the key handled and the panel
// redrawn), as the median of 100. No other program edits sequences without a
// display, so the targets are absolute: under 1 s for opening and for reading
// back, under 20 ms for a keystroke. Run with QT_QPA_PLATFORM=offscreen.

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "foundation/Host.h"
#include "sequence/editing/ui/SeqEditPanelView.h"
#include "sequence/editing/ui/frmSeqEdit.h"

using namespace korvi::sequence;

namespace {

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

std::vector<std::string> RandomSeqs(int n, int length) {
    std::mt19937 random(1);
    std::vector<std::string> seqs(n, std::string(static_cast<std::size_t>(length), 'A'));
    for (std::string& s : seqs)
        for (char& c : s) c = "ACGU"[random() % 4];
    return seqs;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    bool met = true;
    {
        const std::vector<std::string> seqs = RandomSeqs(1000, 10000);
        std::vector<std::string> names(1000);
        for (int i = 0; i < 1000; ++i) names[i] = "Seq" + std::to_string(i + 1);
        auto start = std::chrono::steady_clock::now();
        SeqEditPanels panels(seqs, names, 1000, "NonProtein");
        frmSeqEdit window(panels);
        window.show();
        QApplication::processEvents();
        window.repaint();
        const double open = Milliseconds(start);
        start = std::chrono::steady_clock::now();
        // The silent Host answers Yes to the replacement question.
        const bool read = panels.Leave() == SeqEditPanels::Leaving::Accepted && panels.sEditSeq == seqs;
        const double back = Milliseconds(start);
        std::printf("open 1,000 x 10,000: %.0f ms (target < 1000)\nread back: %.0f ms (target < 1000)%s\n", open,
                    back, read ? "" : " WRONG READ-BACK");
        met = met && open < 1000 && back < 1000 && read;
        window.close();
    }
    {
        const std::vector<std::string> seqs = RandomSeqs(1, 100000);
        SeqEditPanels panels(seqs, {"long"}, 1, "NonProtein");
        frmSeqEdit window(panels);
        window.show();
        QApplication::processEvents();
        auto* view = window.findChild<SeqEditPanelView*>("rtfSeq");
        view->setFocus();
        panels.panel(EditPanel::Seqs).moveTo({2, 100000}, false);
        std::vector<double> times;
        for (int i = 0; i < 100; ++i) {
            const auto start = std::chrono::steady_clock::now();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QApplication::sendEvent(view, &press);
            view->viewport()->repaint();
            times.push_back(Milliseconds(start));
        }
        std::sort(times.begin(), times.end());
        const bool typed = panels.panel(EditPanel::Seqs).lines[2].size() == 100100;
        std::printf("keystroke at the end of a 100,000-site line: median %.2f ms, max %.2f ms (target < 20)%s\n",
                    times[50], times.back(), typed ? "" : " KEYS LOST");
        met = met && times[50] < 20 && typed;
        window.close();
    }
    return met ? 0 : 1;
}
