#include "app/commands/GenomicsCommands.h"

#include "analysis/genomics/GeneLocation.h"
#include "app/LargeTextView.h"
#include "app/commands/CommandTable.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/databases/GBGeneTable.h"
#include "sequence/SeqBuffer.h"
#include "sequence/ui/frmAnalyze5UTR.h"

namespace korvi::app {

void GenomeGeneInfo_Click(frmStart& window) {
    GuardCommand([&] {
        const std::string path = FileDialogPick("Open GenBank file", "gb,gbk", 1, oIni().DefaultOpenDir(), "");
        if (path.empty()) return;
        std::string report;
        seqio::ListGeneInfo(path, false, report, host().progress());
        host().progress().setValue(0);
        ShowReportText(*window.RichTextBox1(), report);
    });
}

void Genome5UTR_Click(frmStart& window) {
    GuardCommand([&] {
        if (const auto report = sequence::Run5UTRAnalysis(&window)) ShowReportText(*window.RichTextBox1(), *report);
    });
}

void GenomeDist2Prev_Click(frmStart& window) {
    GuardCommand([&] {
        if (sequence::tSeq().lNumSeq > 0 &&
            host().message("For conserving memory, sequences in KORVI's buffer will be cleared. Proceed?",
                           MsgButtons::YesNo) != MsgResult::Yes)
            return;
        const std::string path = FileDialogPick("Open Genome/Chromosome File in GenBank format", "gb,gbk", 1,
                                                oIni().DefaultOpenDir(), "");
        if (path.empty()) return;
        std::string report;
        analysis::genomics::GeneDistToPrev(path, report, host().progress());
        if (report.empty()) return;
        seqio::sSeqFile() = path;
        seqio::EnableMenusBySeqType(*MainBufferWindow(window), sequence::tSeq());
        ShowReportText(*window.RichTextBox1(), report);
    });
}

void RegisterGenomicsCommands(CommandTable& table) {
    table.add("GenomeDist2Prev", GenomeDist2Prev_Click);
    table.add("GenomeGeneInfo", GenomeGeneInfo_Click);
    table.add("Genome5UTR", Genome5UTR_Click);
}

}  // namespace korvi::app
