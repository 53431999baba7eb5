#include "app/commands/StructureCommands.h"

#include <QTextEdit>

#include "analysis/structure/FstrFile.h"
#include "analysis/structure/RNAMFEOptions.h"
#include "analysis/structure/SecondaryStruct.h"
#include "analysis/structure/SeqLab.h"
#include "analysis/structure/ui/RNAPlot.h"
#include "analysis/structure/ui/frmRNAMFE.h"
#include "app/LargeTextView.h"
#include "app/commands/CommandTable.h"
#include "app/frmStart.h"
#include "foundation/CancelRequest.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/SimpTool.h"
#include "sequence/SeqBuffer.h"
#include "tree/model/TreeText.h"
#include "foundation/ui/RichTextBox.h"

namespace korvi::app {

namespace {

using namespace analysis::structure;

// The rows of whole-sequence folds: name, energy and structure, or "Failed".
std::string FoldRows(const sequence::SeqBuffer& b, const FoldSwitchValues& sw, double FoldT) {
    const std::size_t count = static_cast<std::size_t>(b.lNumSeq);
    std::vector<std::string> structures(count);
    std::vector<double> energies(count);
    std::vector<bool> success(count);
    FoldRNABatch(sw, b.sSeq, b.lNumSeq, FoldT, structures, energies, success, &host().progress());
    const int N = static_cast<int>(MaxNameLen(b.sSeqName, b.lNumSeq));
    std::string report;
    for (std::size_t k = 0; k < count; ++k) {
        report += PadFixed(b.sSeqName[k], N, true);
        report += success[k] ? FormatNumFixed(energies[k], 8, 2) + " " + structures[k] : std::string(" Failed");
        report += kCrLf;
    }
    return report;
}

// What is wrong with the first entry of a sequence-and-structure file that
// cannot be split, and where: the lengths of its sequence and structure when
// the structure begins where they differ.
std::string FstrFaultText(const FstrFault& fault, const std::string& path) {
    const std::string entry = "Entry " + std::to_string(fault.number) + " (" + tree::QuotedValue(fault.name) +
                              ") of the file " + path;
    const std::string& body = fault.body;
    const std::size_t structure = body.find_first_of("().");
    const std::string mend = " Please correct the file.";
    if (structure == std::string::npos || structure == 0 || 2 * structure == body.size())
        return entry + " cannot be split into a sequence and a dot-bracket structure of the same length." + mend;
    return entry + " holds a sequence of " + std::to_string(structure) + " bases and a structure of " +
           std::to_string(body.size() - structure) + " characters; the structure needs one character per base." +
           mend;
}

// True when the buffer holds nucleotide sequences to work on; otherwise the
// box that says why not.
bool HoldsNucleotides(const sequence::SeqBuffer& b) {
    if (b.lNumSeq <= 0) {
        korvi::Inform("Please read a sequence file first.");
        return false;
    }
    if (b.sSeqType == "AA") {
        host().message("This function is for nucleotide sequences, not for amino acid sequences.");
        return false;
    }
    return true;
}

}  // namespace

void AnaRNAMFE_Click(frmStart& window) {
    GuardCommand([&] {
        const sequence::SeqBuffer& b = sequence::tSeq();
        if (!HoldsNucleotides(b)) return;
        if (b.lSeqLen > 200)
            korvi::Inform("This function is slow with long sequences. You are advised to use sliding windows in the option "
                 "dialog");
        MFEOptions o;
        // Cancel leaves the display as it was.
        if (!frmRNAMFE::GetMFEParam(o.sw.noGUPair, o.sw.noGUClosing, o.sw.noLonelyPair, o.FoldT, o.bSlidingWindow,
                                    o.WindowSize, o.StepSize, &window))
            return;
        std::string report;
        const bool finished = RunUnlessCancelled([&] {
            if (o.bSlidingWindow)
                SlidingWindowMFE(o.sw, b.sSeq, b.sSeqName, b.lNumSeq, o.FoldT, o.WindowSize, o.StepSize, report,
                                 &host().progress());
            else
                report = FoldRows(b, o.sw, o.FoldT);
        });
        host().progress().setValue(0);
        if (finished) ShowReportText(*window.RichTextBox1(), report);
    });
}

void AnaRNAMFEStruct_Click(frmStart& window) {
    GuardCommand([&] {
        const std::string path = FileDialogPick("Open seq/structure file", "FSTR", 1, oIni().DefaultOpenDir(), "");
        if (path.empty()) return;
        std::string text;
        if (GuardStep([&] { text = GetFileTextOrRaise(path); }) != StepResult::Done) return;
        FstrEntries entries;
        if (const auto fault = SplitFSTR(text, entries)) {
            korvi::Inform(FstrFaultText(*fault, path));
            if (!fault->oddBody) {
                SetPlainDisplayText(*window.RichTextBox1(), toQString(text));
                FindInText(*window.RichTextBox1(), fault->name);
            }
            return;
        }
        const auto answer = host().inputBox({"Input fold temperature in Celsius", "Input", "37"});
        if (!answer) return;
        const auto FoldT = NumericText(*answer);
        if (!FoldT)
            korvi::Refuse(errnum::TypeMismatch, "AnaRNAMFEStruct_Click",
                          "The fold temperature " + tree::QuotedValue(*answer) +
                              " is not a number. Please type a temperature in Celsius, such as 37.");
        if (const std::string fault = FoldTemperatureFault(*FoldT); !fault.empty())
            korvi::Refuse(errnum::InvalidCall, "AnaRNAMFEStruct_Click", fault);
        std::string report;
        const auto count = static_cast<std::int32_t>(entries.names.size());
        if (!RunUnlessCancelled([&] {
                EnergyOfGivenStructures(entries.names, entries.seqs, entries.structures, count, *FoldT, report,
                                        &host().progress());
            }))
            return;
        ShowReportText(*window.RichTextBox1(), report);
        const std::string target = FileDialogPick("Save result", "Out", 2, oIni().DefaultSaveDir(), "");
        if (!target.empty()) GuardStep([&] { ReplaceTextFile(target, report); });
    });
}

// The two oligonucleotide reports share their checks.
void ShowOligoReport(frmStart& window,
                     std::string (*report)(const std::vector<std::string>&, const std::vector<std::string>&,
                                           std::int32_t)) {
    GuardCommand([&] {
        const sequence::SeqBuffer& b = sequence::tSeq();
        if (!HoldsNucleotides(b)) return;
        ShowReportText(*window.RichTextBox1(), report(b.sSeqName, b.sSeq, b.lNumSeq));
    });
}

void AnaTm_Click(frmStart& window) { ShowOligoReport(window, MeltingTempReport); }

void AnaGibbsFE_Click(frmStart& window) { ShowOligoReport(window, FreeEnergyReport); }

void GraphPlotRNA_Click() {
    GuardCommand([] {
        const sequence::SeqBuffer& b = sequence::tSeq();
        // A protein would be folded as if its letters were bases; an empty
        // buffer opens the window, which reads files of its own.
        if (b.lNumSeq > 0 && !HoldsNucleotides(b)) return;
        RNAPlot::PlotRNA(b.sSeq, b.sSeqName, b.lNumSeq);
    });
}

void RegisterStructureCommands(CommandTable& table) {
    table.add("GraphPlotRNA", [](frmStart&) { GraphPlotRNA_Click(); });
    table.add("AnaTm", [](frmStart& window) { AnaTm_Click(window); });
    table.add("AnaGibbsFE", [](frmStart& window) { AnaGibbsFE_Click(window); });
    table.add("AnaRNAMFE", [](frmStart& window) { AnaRNAMFE_Click(window); });
    table.add("AnaRNAMFEStruct", [](frmStart& window) { AnaRNAMFEStruct_Click(window); });
}

}  // namespace korvi::app
