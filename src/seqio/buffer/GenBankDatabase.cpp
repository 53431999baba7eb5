/*
 * Takes sequences from the Entrez window to the buffer by way of a file on disk. FileGB_Click asks
 * its questions first, fetches the text, has it saved, and then reads that saved file through the
 * FASTA loader or the GenBank road. The saving step is required, because both readers work from a
 * path and not from the fetched text. A cancel or a discarded download ends the run before any
 * reading starts.
 */
#include "seqio/buffer/GenBankDatabase.h"

#include <filesystem>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/HostRequests.h"
#include "foundation/WinAPI.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/GenBankRoad.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/formats/cSeqFmt.h"

namespace korvi::seqio {

namespace {


// Returns an empty string when the dialog is cancelled, which SaveRetrieved takes as the sign that
// no file was chosen.
std::string PickSave(const std::string& title, const std::string& extensions) {
    FileDialogRequest request;
    request.title = title;
    request.filter = FileDialogQtFilter(extensions);
    request.initialDir = oIni().DefaultSaveDir();
    const std::optional<std::string> path = host().saveFile(request);
    return path ? *path : std::string();
}

// The fetched text saved where the user says; "" when it was discarded.
std::string SaveRetrieved(bool bIsFASTA, const std::string& text) {
    const std::string title = bIsFASTA ? "Save FASTA file" : "Save GenBank file";
    const std::string extensions = bIsFASTA ? kFastaExtensions : "GB";
    std::string path = PickSave(title, extensions);
    // A cancelled dialog gets one more chance: answering No to the discard question opens it
    // again. A second cancel goes straight on to the discard message.
    if (path.empty() && host().message("Are you sure that you want to discard the retrieved sequences?", MsgButtons::YesNo) == MsgResult::No)
        path = PickSave(title, extensions);
    // Retry writes again without fetching or asking anew; a save given up
    // after its box discards the sequences as a cancelled one does.
    if (!path.empty() && GuardStep([&] { ReplaceFileContent(path, text); }) == StepResult::Done) return path;
    Inform("File operation cancelled, and retrieved sequences discarded.");
    return {};
}

// Asks for consent only when the file exceeds a fifth of the free memory. With 1,000,000,000 bytes
// free the limit is 200,000,000, so a file of 300,000,000 bytes is asked about and shown as 292968
// KB. When the free memory or the file size cannot be determined, the file is accepted without a
// question.
bool LargeFileAccepted(const std::string& path) {
    const std::int64_t free = GetFreeMemory();
    std::error_code error;
    const auto length = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
    if (free <= 0 || error || length <= free / 5) return true;
    return host().message("You are handling a large file (" + path + " = " + std::to_string(length / 1024) +
                              " KB). In order to use as much memory as possible to speed up the processing of the "
                              "file, you are strongly adviced to quit all programs.\r\n\r\nIf you have run KORVI "
                              "for some time, you should also quitKORVI and re-open it afresh so that everything in "
                              "the memory cache is flushed off.\r\n\r\nJust in case you do not know, you can "
                              "click\r\n\r\n   Tools|Database utilities|Split large GB/FASTA file\r\n\r\nto split "
                              "the file into smaller pieces for easierhandling by KORVI. Continue to read the file?",
                          MsgButtons::YesNo, MsgIcon::None, "Continue?") == MsgResult::Yes;
}

}  // namespace

void FileGB_Click(BufferWindow& window) {
    window.setDisplayText("");
    if (!NetworkPresent()) {
        Inform("Your computer is not networked");
        return;
    }
    // The choice is made before the fetch and carried along to either reader. No means append; an
    // empty buffer raises no question, and the new sequences simply fill it.
    bool bAppend = false;
    if (sequence::tSeq().lNumSeq > 0)
        bAppend = host().message("Replace sequences in the buffer? Clicking the No button will result in the new "
                                 "sequences being added to the set of existing sequences.",
                                 MsgButtons::YesNo, MsgIcon::None, "Warning") == MsgResult::No;
    bool bIsFASTA = false;
    std::string text;
    if (!window.retrieveFromEntrez(bIsFASTA, text)) {
        Inform("Operation cancelled.");
        return;
    }
    const std::string path = SaveRetrieved(bIsFASTA, text);
    if (path.empty()) return;
    sSeqFile() = path;
    if (!LargeFileAccepted(path)) return;
    window.setDisplayText("Reading files. Please wait ......\r\n\r\n");
    if (bIsFASTA) {
        PostProcessSwitches sw = LoadSwitches(0, true, true);
        sw.bAppend = bAppend;
        LoadSeqFile(window, path, static_cast<std::int16_t>(InFmt::FASTA), sw);
        return;
    }
    // The first false turns off the road's own question about clearing the buffer, since the user
    // has already chosen between replacing and adding. bAddRecent keeps its default of true.
    if (const auto read = ReadGenBankFile(window, path, {false, bAppend})) {
        // The returned name can differ from the saved path: the exon-set choice yields
        // "FirstExon.fas".
        sSeqFile() = *read;
        return;
    }
    // An empty result can also come from a cancel in one of the road's windows, so the message
    // appears only if the buffer holds nothing.
    if (sequence::tSeq().lNumSeq == 0) Inform("Failed to read the sequences. Please check file: " + path);
}

}  // namespace korvi::seqio
