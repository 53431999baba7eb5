// Shows the perceptron windows until they are closed, for
// tools/screenshot-perceptron.sh: "trained" (the tool window with a training
// report), "scanned" (with the report of a scan on both strands), "input",
// "train" and "featureid" (its three option dialogs).

#include <QAction>
#include <QApplication>

#include <cstdio>
#include <fstream>
#include <string>

#include "analysis/motifs/perceptron/PerceptronScan.h"
#include "analysis/motifs/perceptron/PerceptronTrain.h"
#include "analysis/motifs/perceptron/ui/frmFeatureIDOption.h"
#include "analysis/motifs/perceptron/ui/frmInputTrainingData.h"
#include "analysis/motifs/perceptron/ui/frmPerceptron.h"
#include "analysis/motifs/perceptron/ui/frmTrainPerceptron.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

namespace {

struct QuietBar : korvi::ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Training on a few sites with a step of 1, then targets on both strands.
void FillWorkspace() {
    using namespace korvi::motifs;
    const std::string pos = "/tmp/korvi-perceptron-pos.fas", neg = "/tmp/korvi-perceptron-neg.fas",
                      targets = "/tmp/korvi-perceptron-targets.fas";
    Write(pos, ">site1\nTTGACAATTAAT\n>site2\nTTGACGATTAAT\n>site3\nTTGACAAGTAAT\n>site4\nTTTACAATTAAT\n>site5\nTTGACAATAAAT\n");
    Write(neg, ">bg1\nGCGCGCATGCAT\n>bg2\nCCGGAATTCGCG\n>bg3\nATATGCGCGGCC\n>bg4\nGGGCCCAAATTT\n");
    Write(targets, ">promoter1\nGGCGTTGACAATTAATCATCGGCTCGTATAATGTGTGG\n>promoter2\nCCATTAATTGTCAACCGG\n");
    QuietBar bar;
    PerceptronWorkspace& ws = frmPerceptron::Workspace();
    ReadTrainingFileOrRandom(pos, neg, 0, ws.train, false, bar);
    TrainWorkspace(ws, 1, 500, bar);
    ReadTargets(targets, ws);
    ApplyPerceptron(ws, FeatureIDOptions{StrandBoth0Input1Complement2::Both, 0, true, 0}, ShortDateToday(), bar);
    for (const std::string& f : {pos, neg, targets}) std::remove(f.c_str());
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "trained";
    QWidget* window = nullptr;
    if (what == "input") {
        window = new korvi::motifs::frmInputTrainingData;
    } else if (what == "train") {
        window = new korvi::motifs::frmTrainPerceptron;
    } else if (what == "featureid") {
        window = new korvi::motifs::frmFeatureIDOption;
    } else {
        FillWorkspace();
        auto* perceptron = new korvi::motifs::frmPerceptron;
        perceptron->findChild<QAction*>(what == "scanned" ? "ViewFeatureIDResult" : "ViewTrainingResult")->trigger();
        window = perceptron;
    }
    window->move(20, 20);
    window->show();
    return app.exec();
}
