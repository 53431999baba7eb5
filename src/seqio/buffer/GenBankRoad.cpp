/*
 * Turns GenBank and UniGene files into sequences in the buffer. A GenBank file is indexed or its
 * cached index read, the user chooses what to extract, and the pieces are collected in GBOutputs;
 * a UniGene file is parsed directly into records. Both then pass through LoadExtracted, which sets
 * the load switches and replaces or extends the buffer. The exon-set choice leaves this path and
 * puts its first exons into the buffer itself. Questions and extraction come before loading, so an
 * early return leaves the held sequences alone.
 */
#include "seqio/buffer/GenBankRoad.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "foundation/FileUtil.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/buffer/SeqBufferView.h"
#include "seqio/databases/GBExtract.h"
#include "seqio/databases/GBIndexCache.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/cSeqFmt.h"

namespace korvi::seqio {

using sequence::SeqBuffer;
using sequence::tSeq;

namespace {

bool Ask(const std::string& text, const std::string& title = "KORVI") {
    return host().message(text, MsgButtons::YesNo, MsgIcon::None, title) == MsgResult::Yes;
}

// Returns true without a question when the mode turns it off or the buffer is empty, as nothing
// would be lost then.
bool AgreeToReplace(const GenBankRoadMode& mode) {
    return !mode.bAskClear || tSeq().lNumSeq == 0 ||
           Ask("For conserving memory, sequences in KORVI's buffer will be cleared. Proceed?");
}

// One helper for both dialogs: save selects which one opens, and a cancel of either comes back as
// an empty string.
std::string PickFile(bool save, const std::string& title, const std::string& extensions, const std::string& folder,
                     const std::string& name = {}) {
    FileDialogRequest request;
    request.title = title;
    request.filter = FileDialogQtFilter(extensions);
    request.initialDir = folder;
    request.fileName = name;
    const std::optional<std::string> path = save ? host().saveFile(request) : host().openFile(request);
    return path ? *path : std::string();
}

// The index from the cache, or built now (and cached, unless the file is a
// temporary copy, whose index no one could use again); false after the
// messages when the file cannot be indexed.
bool IndexOf(BufferWindow& window, const std::string& sFile, bool cache, GBIndex& index, bool& built) {
    // built is true when the cache gave no index. It is set before the early return, so the caller
    // can rely on it whichever way the index was obtained.
    built = !ReadGBIndexCache(sFile, index);
    if (!built) return true;
    window.setStatusPanel(3, "Please wait ...");
    std::int64_t firstLength = 0;
    bool circular = false;
    if (!IndexGenBankFile(sFile, index, window.progress(), firstLength, circular)) {
        host().message("GenBank parsing error.");
        return false;
    }
    // Reached only after a complete indexing run, so an index that failed to parse is never
    // cached.
    if (cache) WriteGBIndexCache(index);
    return true;
}

// The minimum length of the pieces between features; false on Cancel.
bool AskMinLength(std::int64_t& lMinLen) {
    // Repeats until the entry is valid or the user cancels.
    while (true) {
        InputBoxRequest request;
        request.prompt = "Enter the minimum length of the intergenic sequences to include.";
        request.title = "Input";
        request.defaultText = "300";
        const std::optional<std::string> answer = host().inputBox(request);
        if (!answer) return false;
        const std::string text = TrimBlanks(*answer);
        // At most nine digits are accepted, so the value stays within 999999999 and stoll cannot
        // overflow. "300" passes, while "-5", "1e3" and an empty entry bring the prompt back.
        if (!text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos) {
            lMinLen = std::stoll(text);
            // An entry of 0 is not used as it stands but replaced by 99.
            if (lMinLen == 0) lMinLen = 99;
            return true;
        }
        Inform("Please enter a whole number of bases.");
    }
}

// An empty set opens no dialog, so the user is asked only about exon sets that hold sequences.
void OfferFasta(const SeqBuffer& buffer, const std::string& title, const std::string& name) {
    if (buffer.lNumSeq == 0) return;
    const std::string path = PickFile(true, title, kFastaExtensions, oIni().DefaultSaveDir(), name);
    if (!path.empty()) WriteFASTA(path, buffer.sSeq, buffer.sSeqName, buffer.lNumSeq, true);
}

// Choice 10: the four exon sets are offered as FASTA files and the first
// exons become the buffer as they are.
std::string EndWithExonSets(BufferWindow& window, GBOutputs& out) {
    // All four offers come before the move below, because moving out.tOut into the buffer would
    // leave nothing dependable to write for the first exons.
    OfferFasta(out.tOut, "Save 1st exons", "FirstExon");
    OfferFasta(out.tMiddle, "Save middle exons", "MiddleExon");
    OfferFasta(out.tLast, "Save last exons", "LastExon");
    OfferFasta(out.tSingle, "Save single-exon CDS", "SingleExon");
    // The undo states belong to the sequences about to be replaced, so they are cleared together
    // with them.
    sequence::ClearSeqUndo(tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
    tSeq() = std::move(out.tOut);
    // This path does not go through LoadRecords, so the length and count panels are updated by
    // hand.
    window.setStatusPanel(3, std::to_string(tSeq().lSeqLen));
    window.setStatusPanel(4, std::to_string(tSeq().lNumSeq));
    return "FirstExon.fas";
}

// Those of a sequence file, except that extracted pieces are never aligned
// and hold no dots to ask about.
PostProcessSwitches RoadSwitches(std::int32_t lNumSeq, const GenBankRoadMode& mode) {
    PostProcessSwitches sw = LoadSwitches(lNumSeq, true, true);
    sw.bAskDots = sw.bDotsToFirst = sw.bCheckAligned = false;
    sw.bAppend = mode.bAppend;
    sw.bAddRecent = mode.bAddRecent;
    return sw;
}

// Puts the sequences into the buffer and shows them with the note in front.
bool LoadExtracted(BufferWindow& window, SeqBuffer fresh, const GenBankRoadMode& mode, InFmt format,
                   const std::string& sFile, const std::string& note) {
    // The sequence type and RNA flag are taken over from the buffer's present state, which has to
    // happen before LoadRecords changes it.
    fresh.sSeqType = tSeq().sSeqType;
    fresh.bIsRNA = tSeq().bIsRNA;
    PostProcessSwitches sw = RoadSwitches(fresh.lNumSeq, mode);
    if (!LoadRecords(window, std::move(fresh), sw, static_cast<std::int16_t>(format), sFile)) return false;
    // The note goes with a second display of the buffer, after the load has succeeded; without a
    // note that step is skipped.
    if (!note.empty()) ShowSeqBuffer(window, tSeq(), note);
    return true;
}

const char* const kCircularNote =
    "If the GenBank file contains a circular genome, and if the first gene is annotated as something like 'CDS    "
    "         join(5763..5833,1..106)', i.e., the numbers in the first segment is greater than the second segment, "
    "the first and the last sequence should be deleted.";

}  // namespace

// The steps run from consent through file, index and choice to extraction, and each can end the
// call with nullopt while the buffer is still untouched.
std::optional<std::string> ReadGenBankFile(BufferWindow& window, const std::string& sPath, GenBankRoadMode mode) {
    if (!AgreeToReplace(mode)) return std::nullopt;
    const std::string path =
        sPath.empty() ? PickFile(false, "Open huge GenBank file", "gb,gbk", oIni().DefaultOpenDir()) : sPath;
    if (path.empty()) return std::nullopt;
    GBIndex index;
    bool built = false;
    // bAddRecent doubles as the cache switch, because a temporary copy should get neither a
    // recent-file entry nor a stored index.
    if (!IndexOf(window, path, mode.bAddRecent, index, built)) return std::nullopt;
    GBChoice choice;
    if (!window.getWhat2X(index, choice)) return std::nullopt;
    std::int64_t lMinLen = 0;
    if (choice.bBetween && !AskMinLength(lMinLen)) return std::nullopt;
    GBOutputs out;
    std::string messages;
    const bool stopped =
        ExtractByChoice(index, choice, lMinLen, out, messages, window.progress()) == GBExtractEnd::Cancelled;
    // Stopping the extraction does not discard its results: the pieces gathered so far are loaded,
    // and this line becomes part of the note above them.
    if (stopped) messages += "The extraction was stopped: the sequences extracted before the stop were kept.\r\n";
    if (choice.What2X == 10) return EndWithExonSets(window, out);
    // The result is not needed: whether the window replaced the loci by spliced pieces or was
    // cancelled, out.tOut holds what is to be loaded. The call comes before the empty check so
    // that a splicing that leaves nothing is caught too.
    if (choice.What2X == 34 && out.tOut.lNumSeq > 0) window.customSplicing(out.tOut);
    if (out.tOut.lNumSeq == 0) {
        Inform("No sequnece extracted. Please check file: " + path);
        return std::nullopt;
    }
    std::string note = messages;
    if (note.empty() && choice.bBetween && choice.What2X <= 2) note = kCircularNote;
    // Only out.tOut is moved away; out.t3Sites stays intact for the 3' sites written below.
    if (!LoadExtracted(window, std::move(out.tOut), mode, InFmt::GenBank, path, note)) return std::nullopt;
    if (choice.What2X == 12) {
        host().message("5'splicing sites will be displayed, and 3'splicing sites will now be saved to a file for "
                       "future study. You will be prompoted for a file name.");
        const std::string sites = PickFile(true, "Save", kFastaExtensions, {});
        if (!sites.empty())
            WriteFASTA(sites, out.t3Sites.sSeq, out.t3Sites.sSeqName, out.t3Sites.lNumSeq, true);
        // RoadSwitches turned the alignment check off, so the splice sites are marked aligned
        // here, once the load is done. This happens even if the user declines to save the 3'
        // sites.
        tSeq().bAligned = true;
    }
    if (built)
        Inform("A temporary file: " + GBIndexCachePath(path) +
               ", has been written to save the structure of the GenBank file. This saves the pre-processing step "
               "when you open it the next time.");
    return path;
}

bool ReadUniGeneFile(BufferWindow& window, const std::string& sPath, GenBankRoadMode mode) {
    if (!AgreeToReplace(mode) || sPath.empty()) return false;
    InputBoxRequest request;
    request.prompt = "UniGene files contain mainly reconstructed processed mRNAs including coding sequences (CDSs), "
                     "5'UTRs and 3'UTRs. You may enter 1 to extract CDS, 2 to extract 5'UTR and 3 for 3'UTR";
    request.title = "Input";
    request.defaultText = "1";
    const std::optional<std::string> answer = host().inputBox(request);
    // The answer is rounded to a whole number: "2" gives 2 and "1.6" also gives 2. A cancel and a
    // text with no leading number both give 0, and the parser is still called with that value.
    const int part = answer ? static_cast<int>(std::lround(std::atof(answer->c_str()))) : 0;
    const SeqRecords read = ParseUniGeneCDS(sPath, part, window.progress());
    if (read.lNumSeq == 0) {
        Inform("No sequnece extracted. Please check file: " + sPath);
        return false;
    }
    // The records are copied field by field into a fresh buffer, and the type and RNA flag are
    // filled in later by LoadExtracted.
    SeqBuffer fresh;
    fresh.sSeq = read.sSeq;
    fresh.sSeqName = read.sSeqName;
    fresh.lNumSeq = read.lNumSeq;
    fresh.lSeqLen = read.lSeqLen;
    return LoadExtracted(window, std::move(fresh), mode, InFmt::UniGene, sPath, {});
}

}  // namespace korvi::seqio
