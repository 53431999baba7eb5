/*
 * Runs the alignment commands on the shared sequence buffer, tSeq(), and shows the outcome in the
 * main buffer window. A command first checks that the buffer suits it and leaves with a message if
 * not; then it asks for what it needs, runs the aligner and redraws. The built-in aligners work on
 * copies and write back on success, while the external programs are started without being handed
 * the buffer. The codon command reads a second file into a record of its own and replaces the
 * buffer only once the alignment has succeeded. Evaluation only reads the buffer, and the table at
 * the end ties command names to handlers.
 */
#include "app/commands/AlignmentCommands.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "align/clustal/ui/SeqAlignOpt.h"
#include "align/eval/mEvalAlign.h"
#include "align/external/AlignCod2AA.h"
#include "align/external/ui/frmExternalAlign.h"
#include "align/zrt/mZRT.h"
#include "align/zrt/ui/frmZRTAlnParam.h"
#include "app/commands/CommandTable.h"
#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/clsIni.h"
#include "foundation/LineBreak.h"
#include "seqio/buffer/BufferWindow.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/buffer/SeqBufferView.h"
#include "seqio/formats/cSeqFmt.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "tree/model/Phylogeny.h"

namespace korvi::app {

namespace {

// Counts by lNumSeq, not by the size of the vectors: with 1 the message appears and the caller has
// to stop, with 2 the command goes on.
bool HasTwoSequences(const sequence::SeqBuffer& b) {
    if (b.lNumSeq >= 2) return true;
    host().message("You need to have at least two sequences to align.", MsgButtons::OK, MsgIcon::Information);
    return false;
}

}  // namespace

// A false return from the parameter dialog ends the command silently, before anything is copied.
// After that the order is align, write back, set the flags, redraw, since the view and the menus
// are both made from the updated buffer.
void RunZRTAlignment(frmStart& window) {
    sequence::SeqBuffer& b = sequence::tSeq();
    if (!HasTwoSequences(b)) return;
    const bool bIsAA = b.sSeqType == "AA";
    align::ZrtParam p;
    if (!align::frmZRTAlnParam::GetAlnParam(!bIsAA, p.lMinLenForConstPenalty, p.lGapOpen, p.lGapExtend, p.lMatch,
                                            p.lMismatch, p.bUseSubMat, p.lSubMatInd, false, p.bKeepOriginalOrder,
                                            &window))
        return;
    // The aligner works on copies: the buffer changes all at once, and only
    // after a successful run.
    std::vector<std::string> seqs(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
    // Only the first lNumSeq entries are taken, so both vectors must hold at least that many.
    std::vector<std::string> names(b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq);
    std::string error, matrixText;
    const auto display = MainBufferWindow(window);
    // The names are passed only when the original order need not be kept. With bKeepOriginalOrder
    // set the aligner gets null, and the names copied back below are the ones taken out.
    if (!align::MapAlign(seqs, b.lNumSeq, bIsAA, p, error, matrixText, p.bKeepOriginalOrder ? nullptr : &names)) {
        display->setDisplayText(error);
        return;
    }
    // Overwrites the first lNumSeq places and leaves entries beyond them as they were.
    std::copy(seqs.begin(), seqs.end(), b.sSeq.begin());
    std::copy(names.begin(), names.end(), b.sSeqName.begin());
    b.bAligned = true;
    // The first sequence's length stands for the whole alignment, whose rows are equally long.
    // Index 0 exists because at least two sequences were required above.
    b.lSeqLen = static_cast<std::int32_t>(b.sSeq[0].size());
    seqio::ShowSeqBuffer(*display, b, kCrLf + align::ZrtReport(bIsAA, p, matrixText));
    seqio::EnableMenusBySeqType(*display, b);
}

// Chooses the aligner by the longest sequence, so one long sequence is enough: lengths 3 and 20 go
// to DoClustal, with its own window, whatever the type.
void AlignClustal_Click(frmStart& window) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (!HasTwoSequences(b)) return;
    std::size_t longest = 0;
    for (std::int32_t k = 0; k < b.lNumSeq; ++k) longest = std::max(longest, b.sSeq[static_cast<std::size_t>(k)].size());
    // Protein needs 5 residues and every other type 13: a longest protein of 4, or a longest
    // nucleotide sequence of 12, goes to RunZRTAlignment instead.
    const bool clustal = b.sSeqType == "AA" ? longest >= 5 : longest >= 13;
    if (!clustal) return RunZRTAlignment(window);
    const bool bIsAA = b.sSeqType == "AA";
    // The window works on copies: the buffer changes only after a run whose
    // output passed every check.
    std::vector<std::string> seqs = b.sSeq, names = b.sSeqName;
    std::int32_t length = 0;
    bool aligned = false;
    if (!align::SeqAlignOpt::DoClustal(seqs, names, b.lNumSeq, length, aligned, bIsAA, &window)) {
        host().message("Alignment unsuccessful. Sequences in the buffer not changed.", MsgButtons::OK,
                       MsgIcon::Information);
        return;
    }
    sequence::SeqBuffer& target = sequence::tSeq();
    // The vectors are replaced whole, which fits because they were copied whole above, entries
    // past lNumSeq included.
    target.sSeq = std::move(seqs);
    target.sSeqName = std::move(names);
    target.lSeqLen = length;
    target.bAligned = aligned;
    const auto display = MainBufferWindow(window);
    seqio::ShowSeqBuffer(*display, target);
    seqio::EnableMenusBySeqType(*display, target);
}

// Asks only for a non-empty buffer, so a single sequence gets through to the program. The call is
// not given the buffer, yet tSeq() is what is shown after it, so the result must be there by the
// time it returns true. On false the error text takes the display's place.
void AlignExternally(frmStart& window, align::ExternalProgram program) {
    sequence::SeqBuffer& b = sequence::tSeq();
    if (b.lNumSeq == 0) {
        host().message("There is no sequence to align.", MsgButtons::OK, MsgIcon::Information);
        return;
    }
    // The program's dialog gets the type as a number: 0 for "NonProtein", 1 for "AA", 2 for any
    // other value.
    const std::uint8_t kind = b.sSeqType == "NonProtein" ? 0 : b.sSeqType == "AA" ? 1 : 2;
    std::string error;
    const auto display = MainBufferWindow(window);
    if (!align::frmExternalAlign::ExternalAlignProg(kind, program, error, false, false, &window)) {
        display->setDisplayText(error);
        return;
    }
    seqio::ShowSeqBuffer(*display, b);
    seqio::EnableMenusBySeqType(*display, b);
}

void AlnMAFFT_Click(frmStart& window) { AlignExternally(window, align::ExternalProgram::MAFFT); }
void AlnMUSCLE_Click(frmStart& window) { AlignExternally(window, align::ExternalProgram::MUSCLE); }

namespace {

// The nucleotide file read into a record of its own and post-processed there
// (type and genetic code asked, T to U); the buffer, its undo levels, the
// display and the recent-file list are left alone. Nothing when the user
// cancelled or the file could not be read (the message shown).
struct NucFileRead {
    sequence::SeqBuffer record;
    seqio::PostProcessSwitches switches;
    // Filled by PrepareLoadedSeqs and needed again by FinishLoad, once the aligned result is in
    // the buffer.
    seqio::PreparedLoad prepared;
    std::int16_t format = 0;
    std::string path;
};

std::optional<NucFileRead> ReadNucSeqForCod2AA(seqio::BufferWindow& display) {
    FileDialogRequest request;
    request.title = "Select sequence file to align...";
    request.filter = seqio::SeqFmt().InFileFilterQt();
    // The stored format number is moved up by one for the dialog: 0 selects filter 1.
    request.filterIndex = oIni().LastInFormat() + 1;
    request.initialDir = oIni().DefaultOpenDir();
    const std::optional<std::string> path = host().openFile(request);
    if (!path || path->empty()) return std::nullopt;
    NucFileRead read;
    read.path = *path;
    // A FIFO or a folder is refused as what it is, not called empty.
    RequireRegularFile(*path);
    std::error_code ec;
    // With an error code file_size does not throw but returns the largest value, so the test for 0
    // alone would let a failure through; ec is read after the call has set it.
    if (std::filesystem::file_size(*path, ec) == 0 || ec) {
        host().message("The file named " + *path + " is empty! Please try another file.", MsgButtons::OK,
                       MsgIcon::None, "Warning!");
        return std::nullopt;
    }
    // The file's content tells its format, as for File > Open: the filter
    // left chosen in the dialog only narrows the listing.
    read.format = seqio::DetectSeqFileFormat(*path);
    if (read.format == static_cast<std::int16_t>(seqio::InFmt::Unknown)) {
        seqio::ReportUnsupportedFormat();
        return std::nullopt;
    }
    sequence::SeqBuffer& r = read.record;
    if (!seqio::ReadSeqFile(*path, read.format, r.sSeq, r.sSeqName, r.lNumSeq, r.lSeqLen, display.progress())) {
        host().message("Failed to read the sequences. Please check the input file: " + *path, MsgButtons::OK,
                       MsgIcon::Information);
        return std::nullopt;
    }
    read.switches.bAskSeqType = read.switches.bDotsToFirst = read.switches.bTToU = true;
    // Only Cancelled ends the reading here; any other result goes on with the prepared record.
    if (seqio::PrepareLoadedSeqs(display, r, read.switches, nullptr, *path, read.prepared) ==
        seqio::PostProcessResult::Cancelled) {
        host().message("Failed to postprocess the sequences.", MsgButtons::OK, MsgIcon::Information);
        return std::nullopt;
    }
    return read;
}

// Puts the genetic code back unless the command succeeds.
class GenCodeGuard {
public:
    GenCodeGuard() : saved_(sequence::tGenCode()) {}
    // Runs on every way out of the command, early returns and exceptions included.
    ~GenCodeGuard() {
        if (!kept_) sequence::tGenCode() = saved_;
    }
    void keep() { kept_ = true; }

private:
    // A copy, not a reference: the table may be changed in place while the guard lives.
    sequence::GenCodeTable saved_;
    bool kept_ = false;
};

}  // namespace

// Nothing in the buffer changes until the alignment has come back without a refusal. Until then
// the protein alignment is read through a reference to that buffer, so the replacement must come
// last.
void AlignCod2AA_Click(frmStart& window) {
    const sequence::SeqBuffer& protein = sequence::tSeq();
    if (const auto refusal = align::Cod2AABufferRefusal(protein)) {
        host().message(refusal->text, MsgButtons::OK, refusal->icon);
        return;
    }
    if (host().message(align::Cod2AAExplanation(), MsgButtons::YesNo, MsgIcon::Information, "Please Note") !=
        MsgResult::Yes)
        return;
    const auto display = MainBufferWindow(window);
    // Must stand before the file is read, because reading asks for the genetic code and the
    // alignment then uses the table chosen.
    GenCodeGuard code;
    const std::optional<NucFileRead> read = ReadNucSeqForCod2AA(*display);
    if (!read) return;
    align::Cod2AAResult result =
        align::AlignNucToAlignedAA(protein, read->record, read->path, sequence::tGenCode().AAByCodon);
    if (result.refusal) {
        host().message(result.refusal->text, MsgButtons::OK, result.refusal->icon);
        return;
    }
    // From here on the new genetic code stays, as it belongs to the sequences about to enter the
    // buffer.
    code.keep();
    seqio::sSeqFile() = read->path;
    // The `protein` reference now sees the new contents, so it is not used below.
    sequence::tSeq() = std::move(result.buffer);
    seqio::PostProcessSwitches finish;
    finish.bClearUndo = finish.bAddRecent = finish.bStatusBar = true;
    seqio::FinishLoad(*display, sequence::tSeq(), finish, read->prepared, read->format, read->path);
    const sequence::SeqBuffer& b = sequence::tSeq();
    // Without notes the usual view is enough; with notes the view is built as text first, so that
    // they can be joined to it before display.
    if (result.notes.empty()) return seqio::ShowSeqBuffer(*display, b);
    const std::string view = seqio::SeqBufferViewText(b.sSeq, b.sSeqName, b.lNumSeq, b.bAligned, b.bIsRNA,
                                                      oIni().MaxSeqDisplay(), oIni().MaxSeqLenDisplay(), "",
                                                      display->progress());
    display->setDisplayText(align::WithCod2AANotes(view, result.notes));
}

void AlignEval_Click(frmStart& window) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    if (const auto refusal = align::EvalRefusal(b.sSeqType, b.sSeq, b.lNumSeq, b.lSeqLen)) {
        host().message(*refusal, MsgButtons::OK, MsgIcon::Information, "");
        return;
    }
    // The evaluation gets copies, so the buffer keeps its sequences and names whatever is done to
    // them.
    std::vector<std::string> seqs(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
    std::vector<std::string> names(b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq);
    const std::string path = FileDialogPick("Open tree file", "dnd,nwk,txt", 1, oIni().DefaultOpenDir(), "");
    if (path.empty()) {
        host().message("No tree file is chosen.", MsgButtons::OK, MsgIcon::Information);
        return;
    }
    std::string tree, report;
    // The tree is read before the evaluation starts; if that step is not Done the command ends and
    // the display keeps its text.
    if (GuardStep([&] { tree = tree::NewickTreesText(tree::ReadTreeFileText(path)); }) != StepResult::Done) return;
    align::EvalAlignment(seqs, names, b.lNumSeq, b.lSeqLen, tree, report);
    MainBufferWindow(window)->setDisplayText(report);
}

// Each handler runs inside GuardCommand. RunZRTAlignment has no entry here and is reached through
// "AlignClustal" when the sequences are short.
void RegisterAlignmentCommands(CommandTable& table) {
    table.add("AlignClustal", [](frmStart& window) { GuardCommand([&] { AlignClustal_Click(window); }); });
    table.add("AlignEval", [](frmStart& window) { GuardCommand([&] { AlignEval_Click(window); }); });
    table.add("AlignCod2AA", [](frmStart& window) { GuardCommand([&] { AlignCod2AA_Click(window); }); });
    table.add("AlnMAFFT", [](frmStart& window) { GuardCommand([&] { AlnMAFFT_Click(window); }); });
    table.add("AlnMUSCLE", [](frmStart& window) { GuardCommand([&] { AlnMUSCLE_Click(window); }); });
}

}  // namespace korvi::app
