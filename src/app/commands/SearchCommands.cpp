#include "app/commands/SearchCommands.h"

#include <algorithm>

#include "align/search/FastaRun.h"
#include "align/search/mNucAAExactMatch.h"
#include "align/search/ui/frmExactMatch.h"
#include "align/search/ui/frmFASTA.h"
#include "align/search/ui/frmLocalBLAST.h"
#include "analysis/motifs/ui/frmSeqContextMotif.h"
#include "app/commands/CommandTable.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

namespace {

using sequence::tSeq;

const char kNoSequence[] = "There is no sequence in the buffer.";

std::vector<std::string> LoadedNames() {
    const auto& b = tSeq();
    return {b.sSeqName.begin(), b.sSeqName.begin() + std::max(b.lNumSeq, 0)};
}

void ShowMatchCountChart(const std::vector<std::int32_t>& MatchCount) {
    ChartShowRequest chart;
    chart.graphType = 9;
    chart.xName = "MatchAt";
    chart.yName = "Freq";
    chart.series.emplace_back(MatchCount.begin(), MatchCount.end());
    for (std::size_t k = 0; k < MatchCount.size(); ++k) chart.x.push_back(static_cast<double>(k));
    host().showChart(chart);
}

// The motifs of a FASTA file the user picks; false after telling why there
// are none.
bool PickMotifFile(seqio::SeqRecords& motifs) {
    const std::string path = FileDialogPick("Open motif file", "fas", 1, oIni().DefaultOpenDir(), "");
    if (path.empty()) {
        Inform("No motif file was chosen.");
        return false;
    }
    std::string text;
    if (GuardStep([&] { text = GetFileTextOrRaise(path); }) != StepResult::Done) return false;
    motifs = seqio::SplitFASTA(text);
    if (motifs.lNumSeq < 1) {
        Inform("The file " + path + " holds no motif in FASTA form.");
        return false;
    }
    // A name without a sequence would be listed without a count, as if it
    // had been searched for.
    for (std::int32_t k = 0; k < motifs.lNumSeq; ++k)
        if (motifs.sSeq[k].empty()) {
            Inform("The motif " + QuotedValue(motifs.sSeqName[k]) + " of the file " + path +
                   " has no sequence after its name line. Please give each motif's sequence on the lines below "
                   "its \">\" line.");
            return false;
        }
    return true;
}

}  // namespace

void AlignFASTA_Click(frmStart& window) {
    const auto& b = tSeq();
    align::FastaParam p;
    const bool loaded = b.lNumSeq > 0;
    if (!align::frmFASTA::GetFASTAParam(loaded ? b.lNumSeq : 0, loaded && b.sSeqType != "AA", LoadedNames(), p,
                                        &window))
        return;
    std::string report;
    if (align::RunFastaSearch(p, b.sSeq, b.sSeqName, b.lNumSeq, report)) MainBufferWindow(window)->setDisplayText(report);
}

void AlignBLAST_Click(frmStart& window) {
    std::string sOut;
    if (align::frmLocalBLAST::DoLocalBlast(sOut, &window)) MainBufferWindow(window)->setDisplayText(sOut);
}

void AlignExact_Click(frmStart& window) {
    const auto& b = tSeq();
    if (b.lNumSeq < 1) return Inform(kNoSequence);
    const bool bIsAA = b.sSeqType == "AA";
    std::int32_t lNumFlank = 0, lMinSeqLen = 0;
    std::string sMotif;
    if (!align::frmExactMatch::GetExactMatchParam(bIsAA, lNumFlank, lMinSeqLen, sMotif, &window)) return;
    sMotif = UpperAscii(sMotif);
    if (!bIsAA) std::replace(sMotif.begin(), sMotif.end(), 'T', 'U');
    std::vector<std::int32_t> MatchCount;
    std::string report;
    align::SearchExactMotif(b.sSeq, b.sSeqName, b.lNumSeq, sMotif, lNumFlank, lMinSeqLen, MatchCount, report);
    MainBufferWindow(window)->setDisplayText(report);
    ShowMatchCountChart(MatchCount);
}

void SeqMotif_Click(frmStart& window) {
    const auto display = MainBufferWindow(window);
    const std::string question =
        "This function assumes that you have a genomic sequence already read in, and that you have one or more motif "
        "sequences stored in a fasta file. It will output the number and location of each motif along the genomic "
        "sequence. Is this what you want to do?";
    if (host().message(question, MsgButtons::YesNo, MsgIcon::None) != MsgResult::Yes)
        return display->setDisplayText("");
    const auto& b = tSeq();
    if (b.lNumSeq < 1) return Inform(kNoSequence);
    seqio::SeqRecords motifs;
    if (!PickMotifFile(motifs)) return;
    display->setDisplayText(align::MotifLocationReport(b.sSeq[0], motifs.sSeqName, motifs.sSeq, seqio::sSeqFile()));
}

void SeqMotifContext_Click(frmStart& window) {
    const auto& b = tSeq();
    if (b.lNumSeq < 1) return Inform(kNoSequence);
    const bool bIsCDS = b.sSeqType != "AA" && b.sSeqType != "NonProtein";
    std::string folder = oIni().DefaultSaveDir(), sOut;
    if (motifs::frmSeqContextMotif::SeqContextMotif(b.sSeq, b.sSeqName, b.lNumSeq, folder, bIsCDS, sOut,
                                                    b.sSeqType == "AA", &window))
        MainBufferWindow(window)->setDisplayText(sOut);
}

void RegisterSearchCommands(CommandTable& table) {
    table.add("AlignFASTA", [](frmStart& window) { GuardCommand([&] { AlignFASTA_Click(window); }); });
    table.add("AlignBLAST", [](frmStart& window) { GuardCommand([&] { AlignBLAST_Click(window); }); });
    table.add("AlignExact", [](frmStart& window) { GuardCommand([&] { AlignExact_Click(window); }); });
    table.add("SeqMotif", [](frmStart& window) { GuardCommand([&] { SeqMotif_Click(window); }); });
    table.add("SeqMotifContext", [](frmStart& window) { GuardCommand([&] { SeqMotifContext_Click(window); }); });
}

}  // namespace korvi::app
