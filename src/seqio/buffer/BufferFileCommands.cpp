/*
 * Moves sequences between the shared buffer tSeq() and files: joining a second file by name,
 * converting, saving a subset, and the buffer side of network transfers. Output commands get a
 * path and format code, refuse unaligned data for formats that need alignment, and pass the
 * sequences to the writers. Joining works on separate copies and replaces tSeq() after the checks
 * have passed, whereas saving a subset narrows tSeq() itself under a guard that puts it back.
 * Format codes count from 0 and dialog filters from 1, hence the shifts by one.
 */
#include "seqio/buffer/BufferFileCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/GenBankRoad.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/buffer/SeqBufferView.h"
#include "seqio/buffer/SubsetChoice.h"
#include "seqio/formats/SeqText.h"
#include "seqio/formats/cSeqFmt.h"
#include "foundation/HostRequests.h"

namespace korvi::seqio {

using sequence::SeqBuffer;
using sequence::tSeq;

namespace {

// 1024 * 1024 bytes; both the divisor for the size shown to the user and the length asked for when
// viewing the first part of a file.
constexpr long kMegabyte = 1048576;
// From this many sequences on, ChooseSubset asks for a name filter: 32767 sequences still go to
// the window's own subset choice, 32768 do not.
constexpr std::int32_t kMostListItems = 32768;

// The save dialog of the output formats; the chosen format's code, or -1.
int AskOutputFile(const std::string& title, const std::string& folder, std::string& path) {
    FileDialogRequest request;
    request.title = title;
    request.filter = SeqFmt().OutFileFilterQt();
    request.filterIndex = oIni().LastOutFormat() + 1;
    request.initialDir = folder;
    request.fileName = FileNamePart(sSeqFile(), false);
    request.askOverwrite = true;
    // Starts at the proposed filter, so a host that reports no change gives back the last used
    // format: stored code 4 is proposed as filter 5 and returned as 4.
    int filterIndex = request.filterIndex;
    request.chosenFilterIndex = &filterIndex;
    const std::optional<std::string> chosen = host().saveFile(request);
    if (!chosen || chosen->empty()) return -1;
    path = *chosen;
    return filterIndex - 1;
}

// Writes the sequences with the buffer's names in a format that needs no window.
bool WriteByFormat(const std::string& path, int code, const std::vector<std::string>& sequences, const SeqBuffer& b) {
    // Names, count, length and type come from b, so the sequences passed in must be in the same
    // order as b's names.
    return WriteSeqFileByFormat(path, static_cast<std::int16_t>(code), sequences, b.sSeqName, b.lNumSeq, b.bIsRNA,
                                b.sSeqType, b.lSeqLen, b.sSeqType == "AA");
}

// Writes the sequences in the format; PHYLTEST groups them in a window of its own.
bool WriteOutput(BufferWindow& window, const std::string& path, int code, const std::vector<std::string>& sequences,
                 const SeqBuffer& b) {
    if (code == static_cast<int>(OutFmt::PHYLTEST)) {
        // The window supplies the complete text for this format. An empty text ends the save
        // before the file is touched, and a write that GuardStep does not report as done counts as
        // a failure too.
        const std::string text = window.OutPHYL();
        if (text.empty()) return false;
        return GuardStep([&] { SaveSeqText("OutPHYL", path, text); }) == StepResult::Done;
    }
    return WriteByFormat(path, code, sequences, b);
}

// The sequences as a file holds them: T where the buffer holds U for bases.
std::vector<std::string> WithTForU(const SeqBuffer& b) {
    // Takes the smaller of the stated count and the vector's size, so spare entries beyond lNumSeq
    // are not written and a short vector is not read past its end.
    std::vector<std::string> copy(b.sSeq.begin(), b.sSeq.begin() + std::min<std::size_t>(b.lNumSeq, b.sSeq.size()));
    // In amino-acid data U is a residue of its own and must survive; for other types "AUGU"
    // becomes "ATGT". The change is made in the copy, and the buffer keeps its U.
    if (b.sSeqType != "AA") {
        for (std::string& s : copy) std::replace(s.begin(), s.end(), 'U', 'T');
    }
    return copy;
}

std::string FixedDecimals(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Shows the saved file, asking first when it is large.
void ShowSavedFile(BufferWindow& window, const std::string& path) {
    std::error_code ec;
    // On failure file_size returns a meaningless value, so ec has to be tested before size is
    // used. The save itself has already succeeded by then, and the view is simply left alone.
    const auto size = static_cast<long>(std::filesystem::file_size(path, ec));
    if (ec) return;
    if (size <= kLargeSavedFile) {
        window.setDisplayText(GetFileText(path));
        return;
    }
    // The limit is inclusive: 5000000 bytes are shown at once, while 5000001 bytes lead to this
    // question with the size given as 4.77 MB.
    const std::optional<std::string> answer = host().inputBox(
        {"The saved file is " + FixedDecimals(static_cast<double>(size) / kMegabyte, 2) +
             " MB. You may choose 1, 2, or 3 to:\r\n1. View the whole file\r\n2. View the first MB\r\n3. Bypass "
             "file-viewing",
         "Choose option", "3"});
    // Cancelling counts as choice 3, for which neither line below applies, so the display keeps
    // its present text.
    const long choice = answer ? RequireTypedWhole(*answer, "Choose option", 1, 3) : 3;
    if (choice == 1) window.setDisplayText(GetFileText(path));
    if (choice == 2) window.setDisplayText(GetFileTextPart(path, 1, kMegabyte));
}

// Every way out of a subset save puts the whole buffer back.
class RestoreBuffer {
public:
    // Copies the whole buffer, so it must be constructed before anything narrows tSeq(). The
    // destructor moves the copy back, which covers early returns and exceptions alike.
    RestoreBuffer() : kept_(tSeq()) {}
    ~RestoreBuffer() { tSeq() = std::move(kept_); }
    // A copied guard would write the buffer back a second time, possibly over later changes.
    RestoreBuffer(const RestoreBuffer&) = delete;
    RestoreBuffer& operator=(const RestoreBuffer&) = delete;

private:
    SeqBuffer kept_;
};

// On true, tSeq() holds the chosen sequences and no longer the full set, so the caller must
// already hold a RestoreBuffer. False means that nothing is to be saved.
bool ChooseSubset(BufferWindow& window) {
    if (tSeq().lNumSeq < kMostListItems) {
        if (window.handleSubSet(false)) return true;
        Inform("Error in frmSaveSubset.HandleSubSet");
        return false;
    }
    const std::optional<std::string> filter = host().inputBox(
        {"Enter a comma-delimited string that matches partially or wholly the name of the sequences to be saved.",
         "Input", ""});
    // A cancelled box and a blank filter both end the command without a message.
    if (!filter || TrimBlanks(*filter).empty()) return false;
    const std::vector<std::int32_t> matched = MatchNameFilter(tSeq(), *filter);
    if (matched.empty()) {
        Inform("No sequence name contains " + TrimBlanks(*filter) + ". Nothing is saved.");
        return false;
    }
    ApplySubsetChoice(tSeq(), matched, false);
    return true;
}

// The names of the buffer missing from `names`, or a note on a repeated name.
std::string NameMismatch(const SeqBuffer& b, const std::map<std::string, std::int32_t>& byName,
                         std::int32_t newCount) {
    // The map holds one entry per distinct name, so a smaller size reveals a repeat: names A, B, A
    // give 2 entries for 3 sequences.
    if (static_cast<std::int32_t>(byName.size()) != newCount) return "a name occurs twice in the file";
    std::string missing;
    std::map<std::string, int> seen;
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) {
        // Repeats in the buffer must be ruled out as well. With equal counts and no repeats on
        // either side, finding every buffer name in the file proves a one-to-one match, so extra
        // names in the file need no search of their own.
        if (++seen[b.sSeqName[i]] > 1) return "a name occurs twice in the buffer";
        if (!byName.count(b.sSeqName[i])) missing += (missing.empty() ? "" : ", ") + b.sSeqName[i];
    }
    return missing.empty() ? std::string() : "not in the file: " + missing;
}

// Reads, checks and joins; true when the buffer holds the joined sequences.
bool AppendFile(BufferWindow& window, const std::string& path, std::int16_t code) {
    // A reference to the live buffer, not a copy. It shows the old contents until the joined
    // buffer is moved in, and the joined contents from then on.
    const SeqBuffer& b = tSeq();
    SeqBuffer fresh;
    if (!ReadSeqFile(path, code, fresh.sSeq, fresh.sSeqName, fresh.lNumSeq, fresh.lSeqLen, window.progress())) {
        Inform("Failed to read the sequences. Please check file: " + path);
        return false;
    }
    // Equal counts are a precondition of NameMismatch, which looks for the buffer's names in the
    // file and not the other way round.
    if (fresh.lNumSeq != b.lNumSeq) {
        Inform("Error: There are " + std::to_string(b.lNumSeq) + " sequences in KORVI's buffer, but file " + path +
               " contains " + std::to_string(fresh.lNumSeq) + ", i.e., the two do not match.");
        return false;
    }
    PostProcessSwitches sw;
    sw.bDotsToFirst = true;
    sw.bCheckAligned = b.bAligned;
    sw.bAskSeqType = sw.bTToU = sw.bClearUndo = sw.bShowBuffer = true;
    PreparedLoad prepared;
    // The preparation works on fresh, so cancelling here leaves the held sequences as they were.
    if (PrepareLoadedSeqs(window, fresh, sw, nullptr, path, prepared) == PostProcessResult::Cancelled) return false;

    std::map<std::string, std::int32_t> byName;
    // emplace keeps the first position of a name and ignores later ones; the resulting difference
    // in size is what NameMismatch tests.
    for (std::int32_t i = 0; i < fresh.lNumSeq; ++i) byName.emplace(fresh.sSeqName[i], i);
    const std::string mismatch = NameMismatch(b, byName, fresh.lNumSeq);
    if (!mismatch.empty()) {
        Inform("Error: the sequences are joined by name, but the names in file " + path +
               " differ from those in KORVI's buffer (" + mismatch + ").");
        return false;
    }
    SeqBuffer joined = b;
    // Matching goes by name and the buffer's order is kept. With A = "ATG" and B = "ATC" held, and
    // a file listing B = "GGG" before A = "CCC", the result is A = "ATGCCC" and B = "ATCGGG". The
    // lookup cannot fail because the names were checked above.
    for (std::int32_t i = 0; i < joined.lNumSeq; ++i) joined.sSeq[i] += fresh.sSeq[byName.at(joined.sSeqName[i])];
    // The length is that of the first joined sequence, or 0 when there are none.
    joined.lSeqLen = static_cast<std::int32_t>(joined.sSeq.empty() ? 0 : joined.sSeq[0].size());
    // One unaligned part makes the whole unaligned. The flag is read through b, so this has to
    // come before the move into tSeq().
    joined.bAligned = b.bAligned && fresh.bAligned;
    joined.bIsRNA = fresh.bIsRNA;
    joined.sSeqType = fresh.sSeqType;
    joined.iReadingFrame = fresh.iReadingFrame;
    // The first change to the held buffer; each return above this line leaves it intact.
    // FinishLoad follows because it is given the buffer in its final place.
    tSeq() = std::move(joined);
    sw.bShowBuffer = false;  // shown once below, whatever the outcome
    FinishLoad(window, tSeq(), sw, prepared, 0, {});
    return true;
}

}  // namespace

void FileAppend_Click(BufferWindow& window) {
    const MsgResult proceed = host().message(
        "This is for appending the sequences in a file to those sequences already in the buffer, yielding "
        "concatenated 'supergene' sequences. For example, you might wish to concatenate the 13 protein-coding genes "
        "in mammalian mitochondria in a single analysis. Please keep two things in mind:\r\n\r\n"
        "  1. ideally, the sequences should be aligned\r\n"
        "  2. if the sequences are protein-coding, there should be no partial codons because a partial codon in the "
        "middle will cause frameshift in the rest of the sequences.\r\n\r\nDo you wish to proceed?",
        MsgButtons::YesNo);
    if (proceed != MsgResult::Yes) return;
    FileDialogRequest request;
    request.title = "Open";
    request.filter = SeqFmt().InFileFilterQt();
    // LastInFormat counts from 0 and the dialog's filters from 1; the choice is shifted back when
    // code is set below.
    request.filterIndex = oIni().LastInFormat() + 1;
    request.initialDir = oIni().DefaultOpenDir();
    int filterIndex = request.filterIndex;
    request.chosenFilterIndex = &filterIndex;
    const std::optional<std::string> path = host().openFile(request);
    if (!path || path->empty()) return;
    sSeqFile() = *path;
    // A FIFO or a folder is refused as what it is, not called empty.
    RequireRegularFile(*path);
    std::error_code ec;
    // A size that cannot be read is handled like an empty file, so reading the head below starts
    // from a file with a known, nonzero size.
    if (std::filesystem::file_size(*path, ec) == 0 || ec) {
        host().message("The file named " + *path + " is empty! Please try another file.", MsgButtons::OK,
                       MsgIcon::None, "Warning!");
        return;
    }
    // The chosen filter gives the starting format, which is checked together with the first bytes
    // of the file before the branches below use it.
    auto code = static_cast<std::int16_t>(filterIndex - 1);
    SeqFmt().ValidateSeqFmtStr(ReadSeqFileHead("FileAppend_Click", *path, kDetectBytes), code);
    // GenBank files go to their own reader and return here, so the join by name, the refresh and
    // the status panels below do not apply to them. The file name is updated when the reader
    // returns one.
    if (code == static_cast<std::int16_t>(InFmt::GenBank)) {
        if (const auto read = ReadGenBankFile(window, *path, {false, true})) sSeqFile() = *read;
        return;
    }
    // AppendFile has already explained most failures in detail; this adds the outcome. The refresh
    // below runs in both cases, since AppendFile switches off the display in FinishLoad.
    if (!AppendFile(window, *path, code)) Inform("Failed to append the sequences.");
    ShowSeqBuffer(window, tSeq());
    window.setStatusPanel(3, std::to_string(tSeq().lSeqLen));
    window.setStatusPanel(4, std::to_string(tSeq().lNumSeq));
}

void FileConvert_Click(BufferWindow& window) {
    std::string path;
    const int code = AskOutputFile("Save file", oIni().DefaultSaveDir(), path);
    if (code < 0) return;
    const SeqBuffer& b = tSeq();
    // Refused before WriteOutput, so no file is created or overwritten for a format that cannot
    // hold unaligned sequences.
    if (!b.bAligned && OutFmtNeedsAlignment(static_cast<std::int16_t>(code))) {
        Inform(UnalignedRefusal(static_cast<std::int16_t>(code)));
        return;
    }
    // WithTForU hands over a copy, so converting needs no RestoreBuffer. A failed or abandoned
    // write skips both the success message and the view.
    if (!WriteOutput(window, path, code, WithTForU(b), b)) return;
    Inform("Converted sequences saved in file: " + path);
    ShowSavedFile(window, path);
}

void FileSubset_Click(BufferWindow& window) {
    std::string path;
    const int code = AskOutputFile("Save", oIni().DefaultOpenDir(), path);
    if (code < 0) return;
    if (OutFmtNeedsAlignment(static_cast<std::int16_t>(code))) {
        Inform("Dear User,\r\n\r\nWhat you want to do with other programs can often be done\r\nfaster and better with "
               "this version of KORVI. So sequence conversion may no longer be necessary.\r\nPlease let me know if "
               "KORVI is still missing some functionality that you need. Thank you.\r\n\r\n");
        if (!tSeq().bAligned) {
            Inform(UnalignedRefusal(static_cast<std::int16_t>(code)));
            return;
        }
    }
    // Must stand before ChooseSubset, which narrows tSeq(). It lives until the function returns,
    // so the writing and the count in the final message still see the subset.
    const RestoreBuffer restore;
    if (!ChooseSubset(window)) return;
    // Only nucleotide data went from T to U; amino-acid U (selenocysteine) stays.
    const std::vector<std::string> sequences = tSeq().bIsRNA ? WithTForU(tSeq()) : tSeq().sSeq;
    if (!WriteOutput(window, path, code, sequences, tSeq())) return;
    Inform(std::to_string(tSeq().lNumSeq) + " converted sequences saved in file: " + path);
    window.setDisplayText(GetFileText(path));
}

namespace {

// The fetched copy into the buffer by the road of its format. The copy is
// removed once read, so it goes on no recent-file list.
bool ReadFetchedCopy(BufferWindow& window, const std::string& localFile, std::int16_t code, bool bAppend) {
    if (code == static_cast<std::int16_t>(InFmt::GenBank) || code == static_cast<std::int16_t>(InFmt::UniGene)) {
        GenBankRoadMode mode;
        mode.bAskClear = false;  // the command has asked whether to replace or add
        mode.bAppend = bAppend;
        mode.bAddRecent = false;
        // The two readers report differently: the GenBank one returns an optional name, reduced
        // here to whether there is one, and the UniGene one a plain bool.
        return code == static_cast<std::int16_t>(InFmt::GenBank) ? ReadGenBankFile(window, localFile, mode).has_value()
                                                                : ReadUniGeneFile(window, localFile, mode);
    }
    PostProcessSwitches sw = LoadSwitches(0, true, true);
    // These two settings replace whatever LoadSwitches chose, so the fetched copy follows the
    // caller's wish to replace or add.
    sw.bAppend = bAppend;
    sw.bAddRecent = false;
    if (code == static_cast<std::int16_t>(InFmt::Trace)) {
        // One read of base calls: no type to ask, no names or dots to check.
        sw.bCheckIdentical = true;
        sw.bCheckNames = sw.bAskDots = sw.bDotsToFirst = sw.bCheckAligned = sw.bAskSeqType = sw.bShowBuffer = false;
    }
    return LoadSeqFile(window, localFile, code, sw);
}

}  // namespace

bool OpenFetchedFile(BufferWindow& window, const std::string& localFile, const std::string& source,
                     std::int16_t iChosenFmt, bool bAppend) {
    std::int16_t code = iChosenFmt;
    // A user's choice of Trace is final. For other choices the detected format wins, and the
    // chosen one stands when detection yields Unknown.
    if (code != static_cast<std::int16_t>(InFmt::Trace)) {
        const std::int16_t detected = DetectSeqFileFormat(localFile);
        if (detected != static_cast<std::int16_t>(InFmt::Unknown)) code = detected;
    }
    // Stops a negative code, one past the last input format, or Unknown before a reader is called,
    // so the buffer is not touched.
    if (code < 0 || code >= SeqFmt().NumInSeqFmt() || code == static_cast<std::int16_t>(InFmt::Unknown)) {
        ReportUnsupportedFormat();
        return false;
    }
    if (!ReadFetchedCopy(window, localFile, code, bAppend)) return false;
    // Done after a successful read, so that the buffer is known by where it came from and not by
    // the name of the temporary copy; a failed read does not set it here.
    sSeqFile() = source;
    window.setStatusPanel(1, source);
    return true;
}

// Takes the path and format from the caller and asks nothing. The alignment test comes before the
// write, so a refusal leaves no file at path to upload.
bool WriteBufferForUpload(const std::string& path, std::int16_t iOutFmt) {
    const SeqBuffer& b = tSeq();
    if (!b.bAligned && OutFmtNeedsAlignment(iOutFmt)) {
        Inform(UnalignedRefusal(iOutFmt));
        return false;
    }
    return WriteByFormat(path, iOutFmt, WithTForU(b), b);
}

}  // namespace korvi::seqio
