// Shows the options window of the Gibbs motif sampler until it is closed,
// for tools/screenshot-gibbs.sh: "gibbs" (nucleotide data, the motif sampler
// checked so that its cut-off list shows) or "gibbs-plain" (as it opens).

#include <QApplication>
#include <QCheckBox>

#include <string>

#include "analysis/motifs/gibbs/ui/frmGibbsSampler.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"

using namespace korvi;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QtHost qtHost;
    setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "gibbs";
    auto* window = new motifs::frmGibbsSampler(false);
    if (what == "gibbs") window->findChild<QCheckBox*>("chkMotifSampler")->click();
    window->move(20, 20);
    window->show();
    return app.exec();
}
