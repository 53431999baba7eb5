#include "app/commands/SeqMakeCommands.h"

#include <array>
#include <cmath>

#include "analysis/codonusage/mGPR.h"
#include "analysis/simulation/ui/frmEvolver.h"
#include "analysis/simulation/ui/frmRandCodSeq.h"
#include "analysis/simulation/ui/frmRandSeq.h"
#include "app/commands/CommandTable.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/buffer/SeqBufferView.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "sequence/SeqUtil.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/Complement.h"
#include "sequence/editing/RandomSeqs.h"
#include "sequence/editing/ui/frmGetComp.h"
#include "sequence/editing/ui/frmSeqManipulate.h"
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

// The pooled codon frequencies of the loaded sequences over the sense codons
// of the code (stop codons 0); all 0 when no sense codon is counted.
std::array<double, 64> SenseCodonFreq(const sequence::SeqBuffer& b, const std::array<char, 64>& AAByCodon) {
    std::array<std::int64_t, 64> counts{};
    sequence::CountCodons(b.sSeq, b.lNumSeq, counts);
    double sense = 0;
    for (int c = 0; c < 64; ++c)
        if (AAByCodon[c] != '*') sense += static_cast<double>(counts[c]);
    std::array<double, 64> freq{};
    for (int c = 0; c < 64; ++c)
        if (AAByCodon[c] != '*' && sense > 0) freq[c] = static_cast<double>(counts[c]) / sense;
    return freq;
}

// Equal nucleotide frequencies (mode 0) or each codon's frequency added to
// its letter at each of the three positions (mode 1), position first.
std::vector<double> PositionTable(std::uint8_t mode, const std::array<double, 64>& CodFreq) {
    std::vector<double> table(12, 0.25);
    if (mode == 0) return table;
    std::fill(table.begin(), table.end(), 0.0);
    for (int c = 0; c < 64; ++c) {
        table[static_cast<std::size_t>(c / 16)] += CodFreq[c];
        table[static_cast<std::size_t>(4 + c / 4 % 4)] += CodFreq[c];
        table[static_cast<std::size_t>(8 + c % 4)] += CodFreq[c];
    }
    return table;
}

// Codons per new sequence, or "" in `problem` when one would have none.
std::vector<long> CodonLengths(const sequence::SeqBuffer& b, long n, bool sameAsInput, long length,
                               std::string& problem) {
    if (sameAsInput && n > b.lNumSeq) {
        problem = "Only " + std::to_string(b.lNumSeq) +
                  " sequences are loaded to take lengths from; please ask for no more sequences than that.";
        return {};
    }
    std::vector<long> codons;
    for (long i = 0; i < n; ++i) {
        const double letters = sameAsInput ? static_cast<double>(b.sSeq.at(static_cast<std::size_t>(i)).size())
                                           : static_cast<double>(length);
        codons.push_back(std::lround(letters / 3));
        if (codons.back() < 1) {
            problem = "A sequence of fewer than 2 nucleotides holds no codon; please choose longer sequences.";
            return {};
        }
    }
    return codons;
}

void StoreRandomCodonSeqs(sequence::SeqBuffer& b, std::vector<std::string> made, bool add) {
    const std::string prefix = add ? "RandSeq" : "RndSeq";
    if (!add) {
        b.sSeq.clear();
        b.sSeqName.clear();
    }
    b.sSeq.resize(static_cast<std::size_t>(add ? b.lNumSeq : 0));
    b.sSeqName.resize(b.sSeq.size());
    for (std::size_t j = 0; j < made.size(); ++j) {
        b.sSeq.push_back(std::move(made[j]));
        b.sSeqName.push_back(prefix + std::to_string(j + 1));
    }
    b.lNumSeq = static_cast<std::int32_t>(b.sSeq.size());
    std::size_t longest = 0;
    for (const auto& s : b.sSeq) longest = std::max(longest, s.size());
    b.lSeqLen = static_cast<std::int32_t>(longest);
    b.bIsRNA = true;
    b.bAligned = sequence::SeqsAreAligned(b, b.lNumSeq);
    b.iReadingFrame = 0;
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

void SeqRandomCodSeq_Click(frmStart& window) {
    const sequence::SeqBuffer& b = tSeq();
    if (b.sSeqType == "AA" || b.sSeqType == "NonProtein") {
        host().message("This function is for generating codon sequences. For generating nucleotide or aa sequences, "
                       "click 'Seq|Generate random nuc/aa sequences'",
                       MsgButtons::OK, MsgIcon::Information);
        return;
    }
    const std::array<char, 64>& AAByCodon = sequence::tGenCode().AAByCodon;
    std::array<std::string, 64> shown = sequence::CodonTexts();
    long sense = 0;
    for (int c = 0; c < 64; ++c) {
        if (AAByCodon[c] == '*') shown[c] = "---";
        else ++sense;
    }
    std::array<double, 64> CodFreq = SenseCodonFreq(b, AAByCodon);
    long n = b.lNumSeq, length = b.lSeqLen;
    bool sameAsInput = false, add = false;
    std::uint8_t mode = 0;
    if (!analysis::simulation::frmRandCodSeq::GetRndCodSeqParam(n, sameAsInput, length, shown, CodFreq, sense, mode,
                                                                 add, &window))
        return;
    std::string problem;
    const std::vector<long> codons = CodonLengths(b, n, sameAsInput, length, problem);
    const std::vector<double> freq =
        mode == 2 ? std::vector<double>(CodFreq.begin(), CodFreq.end()) : PositionTable(mode, CodFreq);
    if (problem.empty()) problem = analysis::codonusage::RandomCodonFreqProblem(mode == 2 ? 2 : 1, freq, AAByCodon);
    if (!problem.empty()) {
        host().message(problem, MsgButtons::OK, MsgIcon::Information);
        return;
    }
    const auto buffer = MainBufferWindow(window);
    GuardCommand([&] {
        std::vector<std::string> made;
        analysis::codonusage::RandomCodonSeq(n, codons, mode == 2 ? 2 : 1, freq, AAByCodon, made, host().progress());
        StoreRandomCodonSeqs(tSeq(), std::move(made), add);
    });
    ShowBuffer(*buffer);
}

void FileSimulate_Click(frmStart& window) {
    const auto buffer = MainBufferWindow(window);
    sequence::SeqBuffer& b = tSeq();
    std::int32_t kind = sequence::SimulationKindOf(b);
    std::int32_t n = b.lNumSeq, length = b.lSeqLen, sets = 0;
    std::vector<std::string> seqs = b.sSeq, names = b.sSeqName;
    std::string report;
    sequence::GenCodeTable code = sequence::tGenCode();
    if (!analysis::simulation::frmEvolver::GetSimuSeq(kind, n, length, seqs, names, sets, report, &window, &code)) {
        buffer->setDisplayText("");
        ShowLengthAndCount(*buffer);
        return;
    }
    if (sets != 1) {
        buffer->setDisplayText(report);
        ShowLengthAndCount(*buffer);
        return;
    }
    // Codons simulated under a code become data of that code, as a file read under it does.
    sequence::StoreSimulatedSet(b, kind, std::move(seqs), std::move(names), n, length, code);
    if (kind == 3) sequence::tGenCode() = code;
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

// "Sequence manipulation". A window closed before any run, or by a run the
// user stopped, gives the buffer and its undo levels back exactly as they
// were, also with three levels.
void SeqManipulate_Click(frmStart& window) {
    const auto buffer = MainBufferWindow(window);
    if (tSeq().lNumSeq == 0) {
        host().message("There is no sequence in KORVI's buffer.");
        return;
    }
    using namespace sequence;
    const std::array<SeqBuffer, 3> levels = {tSeqUndo1(), tSeqUndo2(), tSeqUndo3()};
    const std::int16_t depth = iNumUndo();
    PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    bool identical = false;
    const frmSeqManipulate::Outcome outcome = frmSeqManipulate::SeqManipulate(identical, &window);
    if (outcome != frmSeqManipulate::Outcome::Ran) {
        tSeq() = std::move(tSeqUndo1());
        tSeqUndo1() = levels[0], tSeqUndo2() = levels[1], tSeqUndo3() = levels[2];
        iNumUndo() = depth;
        // A run the user stopped ends as asked, without a word.
        if (outcome == frmSeqManipulate::Outcome::NoRun)
            host().message("Error occurred in frmSeqManipulate.SeqManipulate.\r\nOriginal sequences restored.",
                           MsgButtons::OK, MsgIcon::Information);
        return;
    }
    ShowBuffer(*buffer);
    if (identical) {
        host().message("Some sequences have become identical. If you are doing phylogenetics, it is better to "
                       "represent identical sequences by a single sequence with a single sequence name. You can do "
                       "this by clicking 'Sequences|Delete duplicate sequences'",
                       MsgButtons::OK, MsgIcon::Information);
    }
    buffer->setMenuEnabled("SeqRes", true);
    host().message("You can restore the original sequence by clicking 'Sequences|Restore sequences'", MsgButtons::OK,
                   MsgIcon::Information);
}

void RegisterSeqMakeCommands(CommandTable& table) {
    table.add("SeqManipulate", [](frmStart& window) { GuardCommand([&] { SeqManipulate_Click(window); }); });
    table.add("SeqGetComp", SeqGetComp_Click);
    table.add("SeqRandomSeq", SeqRandomSeq_Click);
    table.add("SeqRandomCodSeq", SeqRandomCodSeq_Click);
    table.add("FileSimulate", FileSimulate_Click);
}

}  // namespace korvi::app
