#include "app/commands/SeqMakeCommands.h"

#include "analysis/simulation/ui/frmEvolver.h"
#include "analysis/simulation/ui/frmRandSeq.h"
#include "app/commands/CommandTable.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/buffer/SeqBufferView.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/Complement.h"
#include "sequence/editing/RandomSeqs.h"
#include "sequence/editing/ui/frmGetComp.h"
#include "sequence/editing/SimulatedSet.h"

namespace korvi::app {

namespace {

using sequence::tSeq;

void ShowLengthAndCount(seqio::BufferWindow& window) {
    window.setStatusPanel(3, std::to_string(tSeq().lSeqLen));
    window.setStatusPanel(4, std::to_string(tSeq().lNumSeq));
}

// The buffer view, the menus the buffer calls for and the status panels:
// how both commands end, whatever the user chose.
void ShowBuffer(seqio::BufferWindow& window) {
    seqio::ShowSeqBuffer(window, tSeq());
    seqio::EnableMenusBySeqType(window, tSeq());
    ShowLengthAndCount(window);
}

}  // namespace

void SeqRandomSeq_Click(frmStart& window) {
    const auto buffer = MainBufferWindow(window);
    buffer->setDisplayText("");
    long n = tSeq().lNumSeq, length = tSeq().lSeqLen;
    bool sameAsInput = false, nucleotides = false, add = false;
    std::vector<double> freq;
    if (n > 0) sequence::RandomSeqStart(tSeq(), nucleotides, freq);
    if (analysis::simulation::frmRandSeq::GetRndSeqParam(n, sameAsInput, length, nucleotides, freq, add, &window)) {
        if (const std::string problem = sequence::RandomSeqAppendProblem(tSeq(), nucleotides, add); !problem.empty()) {
            host().message(problem, MsgButtons::OK, MsgIcon::Information);
        } else {
            // Drawn into a copy: an error leaves the buffer as it was.
            sequence::SeqBuffer made = tSeq();
            sequence::StoreRandomSeqs(made, static_cast<std::int32_t>(n), sameAsInput,
                                      static_cast<std::int32_t>(length), nucleotides, freq, add);
            tSeq() = std::move(made);
        }
    }
    ShowBuffer(*buffer);
}

void FileSimulate_Click(frmStart& window) {
    const auto buffer = MainBufferWindow(window);
    sequence::SeqBuffer& b = tSeq();
    std::int32_t kind = sequence::SimulationKindOf(b);
    std::int32_t n = b.lNumSeq, length = b.lSeqLen, sets = 0;
    std::vector<std::string> seqs = b.sSeq, names = b.sSeqName;
    std::string report;
    if (!analysis::simulation::frmEvolver::GetSimuSeq(kind, n, length, seqs, names, sets, report, &window)) {
        buffer->setDisplayText("");
        ShowLengthAndCount(*buffer);
        return;
    }
    if (sets != 1) {
        buffer->setDisplayText(report);
        ShowLengthAndCount(*buffer);
        return;
    }
    sequence::StoreSimulatedSet(b, kind, std::move(seqs), std::move(names), n, length, sequence::tGenCode());
    ShowBuffer(*buffer);
}

void SeqGetComp_Click(frmStart& window) {
    const auto buffer = MainBufferWindow(window);
    if (tSeq().lNumSeq == 0) {
        host().message("Please read a sequence file first.", MsgButtons::OK, MsgIcon::Information);
        return;
    }
    if (const std::string problem = sequence::ComplementProblem(tSeq()); !problem.empty()) {
        host().message(problem, MsgButtons::OK, MsgIcon::Information);
        return;
    }
    sequence::frmGetComp::ChooseAndComplement(&window);
    ShowBuffer(*buffer);
}

void RegisterSeqMakeCommands(CommandTable& table) {
    table.add("SeqGetComp", SeqGetComp_Click);
    table.add("SeqRandomSeq", SeqRandomSeq_Click);
    table.add("FileSimulate", FileSimulate_Click);
}

}  // namespace korvi::app
