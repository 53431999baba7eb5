// Shows the trace plot ("trace") or the NeXML window on a small document with
// its DNA data set chosen ("nexml") until it is closed, for
// tools/screenshot-nexml-traces.sh.

#include <QApplication>
#include <QComboBox>
#include <QVBoxLayout>
#include <cmath>
#include <string>

#include "seqio/buffer/ui/frmNEXML.h"
#include "seqio/formats/NeXMLModel.h"
#include "seqio/formats/ui/clsPlotABI.h"

using namespace korvi;
using namespace korvi::seqio;

namespace {

class NoProgress : public ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

const char* const kDocument =
    "<nexml xmlns=\"http://www.nexml.org/2009\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<otus id=\"primates\"><otu id=\"o1\" label=\"Homo sapiens\"/><otu id=\"o2\" label=\"Pan troglodytes\"/>"
    "<otu id=\"o3\" label=\"Gorilla gorilla\"/></otus>"
    "<trees otus=\"primates\"><tree id=\"ml\" xsi:type=\"nex:FloatTree\"><node id=\"r\" root=\"true\"/>"
    "<node id=\"i\"/><node id=\"a\" otu=\"o1\"/><node id=\"b\" otu=\"o2\"/><node id=\"c\" otu=\"o3\"/>"
    "<edge id=\"e1\" source=\"r\" target=\"i\" length=\"0.02\"/><edge id=\"e2\" source=\"i\" target=\"a\" length=\"0.05\"/>"
    "<edge id=\"e3\" source=\"i\" target=\"b\" length=\"0.06\"/><edge id=\"e4\" source=\"r\" target=\"c\" length=\"0.09\"/>"
    "</tree></trees>"
    "<characters id=\"cytb\" otus=\"primates\" xsi:type=\"nex:DnaSeqs\"><matrix>"
    "<row id=\"1\" otu=\"o1\"><seq>ATGACCCCAATACGCAAAACTAACCCCCTAATAAAATTAATTAACCACTCATTC</seq></row>"
    "<row id=\"2\" otu=\"o2\"><seq>ATGACCCCGACACGCAAAATTAACCCACTAATAAAATTAATTAATCACTCATTT</seq></row>"
    "<row id=\"3\" otu=\"o3\"><seq>ATGACCCCAATACGCAAAACTAACCCCCTAATAAAACTAATCAACCACTCATTC</seq></row>"
    "</matrix></characters>"
    "<characters id=\"sizes\" otus=\"primates\" xsi:type=\"nex:ContinuousSeqs\"><matrix>"
    "<row id=\"1\" otu=\"o1\"><seq>1.75 62</seq></row></matrix></characters></nexml>";

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const std::string kind = argc > 1 ? argv[1] : "trace";
    if (kind == "nexml") {
        NeXMLDoc doc;
        LoadNEXMLText(kDocument, "primates.xml", doc);
        frmNEXML window(std::move(doc));
        window.show();
        auto* sets = window.findChild<QComboBox*>("cboDataSets");
        sets->setCurrentIndex(0);
        emit sets->activated(0);
        return app.exec();
    }
    const std::string bases = "GATTACAGGCTNACGTTAGCCATRGACT";
    const int spacing = 12, length = static_cast<int>(bases.size()) * spacing + 10;
    std::array<std::vector<std::int16_t>, 4> channels;
    for (auto& c : channels) c.assign(static_cast<std::size_t>(length), 0);
    std::vector<std::int16_t> peaks;
    const std::string order = "ACGT";
    for (std::size_t k = 0; k < bases.size(); ++k) {
        const int peak = 8 + static_cast<int>(k) * spacing;
        peaks.push_back(static_cast<std::int16_t>(peak));
        const std::size_t channel = order.find(bases[k]);
        for (int x = 0; x < length; ++x) {
            const double bump = std::exp(-std::pow((x - peak) / 3.0, 2));
            for (std::size_t c = 0; c < 4; ++c) {
                const double height = c == channel ? 900 + 250 * std::sin(k) : 60 + 40 * std::cos(k + c);
                channels[c][static_cast<std::size_t>(x)] += static_cast<std::int16_t>(height * bump);
            }
        }
    }
    QWidget window;
    window.setWindowTitle("Trace");
    auto* layout = new QVBoxLayout(&window);
    auto* plot = new clsPlotABI(&window);
    layout->addWidget(plot);
    window.resize(980, 380);
    window.show();
    app.processEvents();
    NoProgress progress;
    plot->SetTraces(channels[0], channels[1], channels[2], channels[3], peaks, length, bases, 1300, progress, 30, 40);
    return app.exec();
}
