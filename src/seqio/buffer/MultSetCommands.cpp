#include "seqio/buffer/MultSetCommands.h"

#include <algorithm>
#include <cctype>

#include "foundation/AsciiCase.h"
#include "foundation/CatchError.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/FileUtilDepend.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/MultSetFile.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/ReadMultSet.h"
#include "seqio/formats/SeqText.h"
#include "seqio/formats/cSeqFmt.h"
#include "sequence/SeqBuffer.h"

namespace korvi::seqio {

namespace {

// The dialog's filter position (1 FASTA, 2 PHYLIP, 3 NEXUS) of an input code.
int FilterIndexOf(std::uint8_t code) {
    switch (static_cast<InFmt>(code)) {
        case InFmt::PHYLIP: return 2;
        case InFmt::NEXUS: return 3;
        default: return 1;
    }
}

// The open dialog of both commands; `chosenFilter` receives the filter the
// user left chosen (1 FASTA, 2 PHYLIP, 3 NEXUS).
FileDialogRequest MultSetRequest(int& chosenFilter) {
    FileDialogRequest request;
    request.title = "Open";
    request.filter = MultSetFilter();
    request.filterIndex = FilterIndexOf(oIni().LastInFormat());
    request.initialDir = oIni().DefaultOpenDir();
    chosenFilter = request.filterIndex;
    request.chosenFilterIndex = &chosenFilter;
    return request;
}

bool Proceed(const std::string& question) { return host().message(question, MsgButtons::YesNo) == MsgResult::Yes; }

// The first character of the file must fit the chosen format.
bool FirstCharFits(const std::string& path, MultSetMode mode) {
    const std::string head = ReadSeqFileHead("FirstCharFits", path, 10);
    std::size_t at = 0;
    while (at < head.size() && IsAsciiSpace(head[at])) ++at;
    const char first = at < head.size() ? head[at] : '\0';
    switch (mode) {
        case MultSetMode::FASTA:
            if (first == '>') return true;
            Inform("You have chosen to read a file in FASTA format, but the input file " + path +
                   " is not in FASTA format.");
            return false;
        case MultSetMode::PHYLIP:
            if (std::isdigit(static_cast<unsigned char>(first))) return true;
            Inform("You have chosen to read  a file in PHYLIP format, but the input file " + path +
                   " is not in PHYLIP format.");
            return false;
        default:
            if (first == '#') return true;
            Inform("You have chosen to read  a file in PAUP/NEXUS format, but the input file " + path +
                   " is not in PAUP/NEXUS format.");
            return false;
    }
}

// The new record takes the place of the old one and of the sequence buffer.
void Install(MultSetData&& fresh) {
    tMultSet() = std::move(fresh);
    sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
}

void ShowCounts(BufferWindow& window, const std::string& panel1) {
    const MultSetData& r = tMultSet();
    window.setStatusPanel(1, panel1);
    window.setStatusPanel(3, std::to_string(r.lNumSet) + " x " + std::to_string(r.lNumSeqPerSet));
    window.setStatusPanel(4, r.bAligned ? "Aligned" : "Unaligned");
}

// Runs one chosen job; false when the chooser was closed or the job failed.
bool RunOneJob(BufferWindow& window, MultSetWindows& windows, MultJobChoice& choice, std::string& sOut) {
    MultSetData& r = tMultSet();
    if (!windows.MultDoWhat(r.bAligned, r.Nuc0AA1Cod2, r.lNumSet, choice)) return false;
    std::string sError;
    sOut.clear();
    if (DoSeqMult(window, windows, r, choice, sOut, sError)) return true;
    // A cancelled file dialog gives no reason: the display keeps what it showed.
    if (!sError.empty()) window.setDisplayText(std::string("Error in DoSeqMult") + kCrLf + sError);
    return false;
}

bool IsAlignerName(const std::string& name) {
    return !name.empty() && std::string("MAFFT_MUSCLE_CLUSTAL").find(name) != std::string::npos;
}

}  // namespace

std::string MultSetFilter() {
    const std::vector<std::string> all = SplitAt(SeqFmt().InFileFilterQt(), ";;");
    return all.at(0) + ";;" + all.at(6) + ";;" + all.at(7);
}

void OfferToSaveOutput(const std::string& sOut) {
    if (host().message("Do you wish to save the output?", MsgButtons::YesNo) != MsgResult::Yes) return;
    for (;;) {
        std::string path = FileDialogPick("Save", "txt,out", 2, oIni().DefaultSaveDir(), "", true);
        if (path.empty()) return;
        if (FileExists(path) && host().message("Overwriting existing file?", MsgButtons::YesNo) != MsgResult::Yes)
            continue;  // another name, never a hidden file the user does not know of
        bool existed = false;
        std::string backup;
        SaveTextSafe(path, sOut, existed, backup);  // a failed write raises the platform's error, with Retry
        return;
    }
}

void FileOpenMultSet_Click(BufferWindow& window, MultSetWindows& windows) {
    if (!Proceed("This function read in multple sets of sequence data but with the same sequence name in different "
                 "sets. OK to proceed?"))
        return;
    int chosenFilter = 1;
    const std::optional<std::string> path = host().openFile(MultSetRequest(chosenFilter));
    if (!path || path->empty()) return;
    const auto mode = static_cast<MultSetMode>(std::clamp(chosenFilter, 1, 3));
    if (!FirstCharFits(*path, mode)) return;
    MultSetData fresh;
    // A refused file has been explained by the reader; a cancelled question needs no box.
    if (!ReadMultSet(window, *path, mode, fresh)) return;
    Install(std::move(fresh));
    sSeqFile() = *path;
    ShowCounts(window, *path);

    MultJobChoice choice;
    std::string sOut;
    while (RunOneJob(window, windows, choice, sOut)) {
        const auto job = static_cast<MultJob>(choice.DoWhat);
        if (job == MultJob::DistanceTrees) {
            window.setDisplayText(sOut);
            return;
        }
        if (job == MultJob::Concatenate) return;
        const bool analysis = choice.DoWhat >= 3 && choice.DoWhat <= 9;
        const bool parsimony = job == MultJob::ParsimonyOrAlign && choice.sOption.empty();
        if (job == MultJob::ParsimonyOrAlign && !parsimony && !IsAlignerName(choice.sOption)) {
            window.setDisplayText(sOut);
            return;
        }
        if ((analysis && tMultSet().bAligned) || parsimony) {
            window.setDisplayText(sOut);
            OfferToSaveOutput(sOut);
            return;
        }
        ShowCounts(window, *path);  // an alignment job may have aligned the sets
    }
}

void FileOpenBatch_Click(BufferWindow& window, MultSetWindows& windows) {
    if (!Proceed("This function read in multple sequence files, each with a set of sequences, but the sequence names "
                 "(and consequently the number of sequences per file) are assumed to be the same in all files. OK to "
                 "proceed?"))
        return;
    int chosenFilter = 1;
    const std::vector<std::string> files = host().openFiles(MultSetRequest(chosenFilter));
    if (files.empty()) return;
    if (files.size() == 1) {
        host().message("You have chosen a single file. This function is for batch-processing multiple files. For "
                       "analyze a single file, click 'File|Open standard sequence file'",
                       MsgButtons::OK, MsgIcon::Information, "Info");
        return;
    }
    static const InFmt codes[] = {InFmt::FASTA, InFmt::PHYLIP, InFmt::NEXUS};
    const auto code = static_cast<std::int16_t>(codes[std::clamp(chosenFilter, 1, 3) - 1]);
    MultSetData fresh;
    if (!ReadBatchFiles(window, files, code, fresh)) return;
    Install(std::move(fresh));
    ShowCounts(window, "Multiple files");
    MultJobChoice choice;
    std::string sOut;
    if (RunOneJob(window, windows, choice, sOut)) window.setDisplayText(sOut);
}

void FileSaveMultSetBin_Click(BufferWindow& /*window*/) {
    const MultSetData& r = tMultSet();
    if (r.lNumSet == 0) {
        const std::int32_t n = sequence::tSeq().lNumSeq;
        host().message(n <= 0 ? std::string("There is no sequence data in KORVI.")
                              : "There is no mult-set data in KORVI. There is only a single set of data with " +
                                    std::to_string(n) + " sequences.");
        return;
    }
    const std::string path = FileDialogPick("Save", "MultSet", 2, oIni().DefaultOpenDir(), "");
    if (path.empty()) return;
    // Retry writes the file again; it does not ask where.
    if (GuardStep([&] { SaveMultSetBin(path, r); }) != StepResult::Done) return;
    host().message("KORVI saved " + std::to_string(r.lNumSet) + " sets of data into file: " + path +
                   ", with each set containing " + std::to_string(r.lNumSeqPerSet) + " sequences.");
}

void FileReadMultSetBin_Click(BufferWindow& window, MultSetWindows& windows) {
    const std::string path = FileDialogPick("Open", "MultSet", 1, oIni().DefaultOpenDir(), "");
    if (!FileExists(path)) return;
    MultSetData& r = tMultSet();
    ClearDataSets(r);  // a file that fails leaves no sets behind, not half of them
    // Any other file picked by mistake is refused with what is wrong with
    // it, not with the error box of a fault.
    if (const std::optional<CaughtError> unreadable = CatchRunError([&] { r = ReadMultSetBin(path); })) {
        host().message(unreadable->description, MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    if (r.lNumSet == 0) {
        host().message("There is no data in file: " + path);
        return;
    }
    MultJobChoice choice;
    std::string sOut;
    if (RunOneJob(window, windows, choice, sOut)) window.setDisplayText(sOut);
}

}  // namespace korvi::seqio
