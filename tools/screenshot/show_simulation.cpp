// Shows one window of the sequence simulation until it is closed, for
// tools/screenshot-simulation.sh: "evolver-nuc", "evolver-aa", "evolver-codon"
// (the simulation window on each tab), "seqmult", "randseq", "randcodseq" and
// "shotgun", and the chooser of "Get Complementary Sequences" ("getcomp").

#include <QApplication>
#include <QTabBar>
#include <QTimer>

#include <string>

#include "analysis/simulation/ui/frmEvolver.h"
#include "analysis/simulation/ui/frmRandCodSeq.h"
#include "analysis/simulation/ui/frmRandSeq.h"
#include "analysis/simulation/ui/frmSeqLabSimulation.h"
#include "analysis/simulation/ui/frmSeqMult.h"
#include "foundation/Host.h"
#include "foundation/ui/QtHost.h"
#include "seqio/buffer/MultSetData.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/ui/frmGetComp.h"

using namespace korvi::analysis::simulation;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    korvi::QtHost qtHost;
    korvi::setHost(&qtHost);
    const std::string what = argc > 1 ? argv[1] : "evolver-nuc";
    // Each window opens through its public method, as the commands open it.
    QTimer::singleShot(300, [what] {
        auto* modal = QApplication::activeModalWidget();
        if (!modal) return;
        modal->move(10, 10);
        if (auto* evolver = qobject_cast<frmEvolver*>(modal)) {
            const int tab = what == "evolver-aa" ? 1 : what == "evolver-codon" ? 2 : 0;
            evolver->findChild<QTabBar*>("TabStrip1")->setCurrentIndex(tab);
            evolver->TabStrip1_Click(tab);
        }
    });
    if (what.rfind("evolver", 0) == 0) {
        std::int32_t type = 0, n = 0, len = 0, sets = 0;
        std::vector<std::string> seqs, names;
        std::string out;
        frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out);
    } else if (what == "seqmult") {
        auto& record = korvi::seqio::tMultSet();
        record.sSeqName = {"Human", "Chimp", "Gorilla", "Orangutan"};
        record.lNumSeqPerSet = 4;
        korvi::tree::Done0Cancel1Error2 outcome{};
        std::string out, error;
        frmSeqMult::RunSeqMult(0, outcome, out, error);
    } else if (what == "randseq") {
        long n = 0, len = 0;
        bool same = false, nuc = true, add = false;
        std::vector<double> freq;
        frmRandSeq::GetRndSeqParam(n, same, len, nuc, freq, add);
    } else if (what == "randcodseq") {
        std::array<std::string, 64> codons = korvi::sequence::CodonTexts();
        for (const int stop : {48, 50, 56}) codons[stop] = "---";  // UAA, UAG, UGA
        std::array<double, 64> freq{};
        long n = 0, len = 0;
        bool same = false, add = false;
        std::uint8_t option = 0;
        frmRandCodSeq::GetRndCodSeqParam(n, same, len, codons, freq, 61, option, add);
    } else if (what == "getcomp") {
        auto& b = korvi::sequence::tSeq();
        b.sSeqName = {"Human", "Chimp", "Gorilla", "Orangutan", "Gibbon", "Macaque", "Baboon", "Marmoset", "Tarsier",
                      "Lemur", "Loris", "Galago"};
        b.sSeq.assign(b.sSeqName.size(), "ACGU");
        b.lNumSeq = static_cast<std::int32_t>(b.sSeqName.size());
        korvi::sequence::frmGetComp::ChooseAndComplement();
    } else {
        long len = 0, genomes = 0, clones = 0, fragment = 0;
        std::vector<double> freq;
        frmSeqLabSimulation::GenLabSimulationParam(len, genomes, clones, fragment, freq);
    }
    return 0;
}
