#include "app/commands/analysis/SubstPatternCommands.h"

#include <filesystem>

#include "analysis/substpattern/DijNij.h"
#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"

namespace korvi::app {

std::string ProposedReportPath(const std::string& inputPath, const std::string& extension) {
    if (inputPath.empty()) return "";
    return std::filesystem::path(inputPath).replace_extension(extension).string();
}

void AnaDijNij_Click(AnalysisRun& run) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (b.sSeqType == "AA") {
        Decline("This operation is for codon sequences, but the sequences in KORVI's buffer is amino acid sequences.",
                MsgIcon::Information, "Warning");
        return;
    }
    if (b.sSeqType == "NonProtein") {
        Decline("This operation is for codon sequences, but the sequences in KORVI's buffer are not marked as "
                "protein-coding sequences. If the sequences are indeed protein-coding sequences, please click "
                "Sequence|Change Seq. Type before this operation.",
                MsgIcon::Information, "Warning");
        return;
    }
    const std::optional<double> typed =
        AskNumber("You may choose Grantham's distance (0) or Miyata's distance (1) in output:", "Amino acid distance",
                  "0");
    if (!typed) return;
    // The report labels only these two measures.
    if (*typed != 0.0 && *typed != 1.0) {
        Decline("Please type 0 for Grantham's distance or 1 for Miyata's distance.");
        return;
    }
    const int measure = static_cast<int>(*typed);
    std::string report;
    run.step([&] {
        const auto classes = analysis::substpattern::CollectDijNijPairs(b.sSeq, b.lNumSeq, measure, &host().progress());
        report = analysis::substpattern::DijNijReport(analysis::substpattern::ComputeDijNijStats(classes), measure);
    });
    const std::string path =
        FileDialogPick("Save as", "Out", 2, oIni().DefaultSaveDir(), ProposedReportPath(seqio::sSeqFile(), ".Out"));
    if (!path.empty()) run.step([&] { ReplaceTextFile(path, report); });
    run.showReport(report);
}

void RegisterSubstPatternCommands(CommandTable& table) {
    AddAnalysisCommands(table, {{"AnaDijNij", AnaDijNij_Click}});
}

}  // namespace korvi::app
