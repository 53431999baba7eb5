// Shows a window of the motif analyses on a small data set until it is
// closed, for tools/screenshot-motifs.sh: "pwm" (nucleotide options), "pwm-aa",
// "counts" and "weights" (the two charts of a weight matrix), "pca" (the
// motif PCA scatter), "lda", the CpG window for coding ("cpg") and for
// non-coding data ("cpg-noncoding"), "context-aug" (the context extraction on
// coding data) or "context-motif" (on other data, in motif mode).

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>

#include <string>

#include "analysis/motifs/MotifOrdination.h"
#include "analysis/motifs/cpg/ui/frmCpG.h"
#include "analysis/motifs/pwm/ComputePWM.h"
#include "analysis/motifs/pwm/ui/frmPWM.h"
#include "analysis/motifs/ui/frmLDA.h"
#include "analysis/motifs/ui/frmSeqContextMotif.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/QtHost.h"
#include "stats/charts/ChartRequest.h"
#include "stats/charts/ui/frmGraphics.h"

using namespace korvi;

namespace {

const std::vector<std::string> kSites{"TATAAAAG", "TATAAATG", "TATATAAG", "CATAAAAG", "TATAAAGG",
                                      "TATTAAAG", "TAAAAAAG", "TATAAACG", "GATAAAAG", "TATAAAAC"};
const std::vector<std::string> kNames{"gene1", "gene2", "gene3", "gene4", "gene5",
                                      "gene6", "gene7", "gene8", "gene9", "gene10"};

// Shows only the chart of the given number (0 or 1), on the shared graph window.
void ShowChartNumber(QtHost& host, int wanted) {
    host.setChartViewer([wanted, seen = 0](const ChartShowRequest& request) mutable {
        if (seen++ != wanted) return;
        const auto call = stats::charts::GraphCallOfChartRequest(request);
        auto& window = stats::charts::GraphWindow();
        window.DrawGraph(call.x, call.z, call.count, call.numDV, call.xName, call.zName, call.graphType,
                         call.legend ? &*call.legend : nullptr, call.xAllowNegative, call.zAllowNegative,
                         call.dataLabels ? &*call.dataLabels : nullptr, 1);
    });
}

struct NoProgress : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QtHost qtHost;
    setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "pwm";
    NoProgress progress;
    if (what == "pwm" || what == "pwm-aa") {
        auto* window = new motifs::frmPWM(kSites, kNames, 10, 8, what == "pwm-aa");
        window->findChild<QRadioButton*>("optUser")->setChecked(true);
        window->findChild<QCheckBox*>("chkAlpha")->setChecked(true);
        window->findChild<QCheckBox*>("chkEvalSig")->setChecked(true);
        window->show();
        return app.exec();
    }
    if (what == "cpg" || what == "cpg-noncoding") {
        auto* window = new motifs::frmCpG(kSites, kNames, 10, what == "cpg" ? "Standard" : "NonProtein");
        window->move(20, 20);
        window->show();
        return app.exec();
    }
    if (what == "lda") {
        auto* window = new motifs::frmLDA;
        window->show();
        return app.exec();
    }
    if (what == "context-aug" || what == "context-motif") {
        const bool coding = what == "context-aug";
        auto* window = new motifs::frmSeqContextMotif(kSites, kNames, 10, "/home/user/data/", coding, false);
        if (!coding) window->findChild<QRadioButton*>("optMotif")->click();
        window->show();
        return app.exec();
    }
    if (what == "pca") {
        ShowChartNumber(qtHost, 0);
        motifs::MotifPCA(kSites, kNames, 10, 8, 2, progress);
        return app.exec();
    }
    ShowChartNumber(qtHost, what == "weights" ? 1 : 0);
    motifs::PWMOptions options;
    options.lBgCode = 2;
    std::string report;
    motifs::ComputePWM(kSites, kNames, 10, 8, options, progress, report);
    return app.exec();
}
