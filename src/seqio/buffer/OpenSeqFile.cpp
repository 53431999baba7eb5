/*
 * Brings the sequences of a file into the buffer, with the path coming from a caller, the open
 * dialog or the recent-file list. The format code is found from the first bytes of the file, or
 * taken from the stored entry for a recent file. GenBank and UniGene files go to readers of their
 * own; the rest go through LoadSeqFile, which reads into a fresh buffer and hands it to
 * LoadRecords. The routes share sSeqFile, the current path.
 */
#include "seqio/buffer/OpenSeqFile.h"

#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/GenBankRoad.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/buffer/SeqBufferView.h"
#include "seqio/formats/SeqText.h"
#include "seqio/formats/TraceLib.h"
#include "seqio/formats/cSeqFmt.h"
#include "foundation/HostRequests.h"

namespace korvi::seqio {

using sequence::SeqBuffer;

namespace {

// The GenBank and UniGene roads; nothing for the other formats.
std::optional<bool> ReadDatabaseFile(BufferWindow& window, const std::string& sFile, std::int16_t code) {
    // An answer without a value leaves the reading to the caller. A value, even false, means that
    // the file has been dealt with.
    if (code == static_cast<std::int16_t>(InFmt::UniGene)) return ReadUniGeneFile(window, sFile);
    if (code != static_cast<std::int16_t>(InFmt::GenBank)) return std::nullopt;
    const std::optional<std::string> read = ReadGenBankFile(window, sFile);
    // The path that the reader gives back, not sFile, becomes the current one.
    if (read) sSeqFile() = *read;
    return read.has_value();
}

}  // namespace

std::string& sSeqFile() {
    static std::string path;
    return path;
}

namespace {

std::int16_t FormatOfHead(const std::string& head) {
    std::int16_t code = static_cast<std::int16_t>(InFmt::Unknown);
    // The trace test comes first, since its code is what spares such a file the text check in
    // FormatOfCheckedHead.
    if (LooksLikeTraceFile(head)) return static_cast<std::int16_t>(InFmt::Trace);
    if (!head.empty()) SeqFmt().GetFileTypeStr(head, code);
    return code;
}

// The format of a file's first bytes; a UTF-16, UTF-32 or binary file (trace
// files aside) is refused as what it is, not taken for text of no known format.
std::int16_t FormatOfCheckedHead(const std::string& source, const std::string& file, const std::string& head) {
    const std::int16_t code = FormatOfHead(head);
    if (code != static_cast<std::int16_t>(InFmt::Trace)) CheckSeqText(source, file, head);
    return code;
}

}  // namespace

std::int16_t DetectSeqFileFormat(const std::string& sFile) {
    return FormatOfCheckedHead("DetectSeqFileFormat", sFile, ReadSeqFileHead("DetectSeqFileFormat", sFile, kDetectBytes));
}

bool LoadSeqFile(BufferWindow& window, const std::string& sFile, std::int16_t iInFmt, PostProcessSwitches sw,
                 const std::string& sSeqType) {
    // Reading into a separate buffer means that a failed read or a closed NeXML window leaves
    // sequence::tSeq() alone. Only bIsRNA is carried over from the current buffer.
    SeqBuffer fresh;
    fresh.sSeqType = sSeqType;
    fresh.bIsRNA = sequence::tSeq().bIsRNA;
    if (iInFmt == static_cast<std::int16_t>(InFmt::NeXML)) {
        // The NeXML window tells the user itself why nothing was taken.
        SeqRecords chosen;
        if (!window.parseNEXML(sFile, chosen)) return false;
        fresh.sSeq = std::move(chosen.sSeq);
        fresh.sSeqName = std::move(chosen.sSeqName);
        fresh.lNumSeq = chosen.lNumSeq;
        fresh.lSeqLen = chosen.lSeqLen;
    } else if (!ReadSeqFile(sFile, iInFmt, fresh.sSeq, fresh.sSeqName, fresh.lNumSeq, fresh.lSeqLen,
                            window.progress())) {
        Inform("Failed to read the sequences. Please check file: " + sFile);
        return false;
    }
    return LoadRecords(window, std::move(fresh), sw, iInFmt, sFile);
}


bool OpenSequenceFile(BufferWindow& window, const std::string& sFile) {
    // A missing, unreadable, empty, UTF-16 or binary file is no file of unknown format.
    const std::string head = ReadSeqFileHead("OpenSequenceFile", sFile, kDetectBytes);
    // This raises, so an empty file is not reported as one of an unsupported format.
    if (head.empty())
        FailSeqRead("OpenSequenceFile", sFile, 0, "the file is empty (0 bytes): it holds no sequences.");
    const std::int16_t code = FormatOfCheckedHead("OpenSequenceFile", sFile, head);
    if (code == static_cast<std::int16_t>(InFmt::Unknown)) {
        ReportUnsupportedFormat();
        return false;
    }
    // A false from a database reader ends here as well; going on would read the same file again as
    // ordinary sequences.
    if (const std::optional<bool> read = ReadDatabaseFile(window, sFile, code)) return *read;
    return LoadSeqFile(window, sFile, code, LoadSwitches(0, true, true));
}

void FileOpenSeqFile_Click(BufferWindow& window) {
    FileDialogRequest request;
    request.title = "Open";
    request.filter = SeqFmt().InFileFilterQt();
    // Filter positions count from 1 and format codes from 0, hence the added 1.
    request.filterIndex = oIni().LastInFormat() + 1;
    request.initialDir = oIni().DefaultOpenDir();
    const std::optional<std::string> path = host().openFile(request);
    if (!path || path->empty()) return;
    const std::string before = sSeqFile();
    // ReadDatabaseFile may have set a path of its own during the opening. The chosen path is
    // stored only if the current one has not changed, so that it does not overwrite that.
    if (OpenSequenceFile(window, *path) && sSeqFile() == before) sSeqFile() = *path;
}

void mnuFileList_Click(BufferWindow& window, int Index) {
    const auto index = static_cast<std::uint8_t>(Index);
    const std::string path = oIni().RecentFile(index);
    sSeqFile() = path;
    if (!FileExists(path)) {
        host().message("Cannot find the file " + path + ". You might have moved it elsewhere.");
        return;
    }
    const auto code = static_cast<std::int16_t>(oIni().RecentFormat(index));
    // This asks only whether there is an answer, not what it is: a GenBank or UniGene entry ends
    // here even when its reader gave up.
    if (ReadDatabaseFile(window, path, code)) return;
    bool bAdd = false;
    if (sequence::tSeq().lNumSeq > 0) {
        // Only "No" keeps the current sequences and adds to them; other answers replace them. An
        // empty buffer raises no question.
        bAdd = host().message("Replace File in the buffer?", MsgButtons::YesNo, MsgIcon::None,
                              "File-reading Dialog") == MsgResult::No;
    }
    PostProcessSwitches sw = LoadSwitches(0, false, false);
    sw.bAppend = bAdd;
    if (!LoadSeqFile(window, path, code, sw, oIni().RecentSeqType(index))) return;
    // The caption is made from the type the buffer holds after loading, which is why it is set
    // last.
    ShowSeqBuffer(window, sequence::tSeq());
    window.setMenuCaption("SeqChType", SeqTypeCaption(window.menuCaption("SeqChType"), sequence::tSeq().sSeqType));
}

}  // namespace korvi::seqio
