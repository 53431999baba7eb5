#include "seqio/buffer/SeqMenuCommands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/buffer/SeqBufferView.h"
#include "seqio/buffer/SubsetChoice.h"
#include "sequence/CodonPos.h"
#include "sequence/CodonView.h"
#include "sequence/GenCode.h"
#include "sequence/ReadingFrame.h"
#include "sequence/SeqBuffer.h"

namespace korvi::seqio {

namespace {

// Below this many sequences the chooser lists them; from it on the user
// names them by a piece of their names.
constexpr std::int32_t kChooserLimit = 32768;

const char* const kNoSequence = "No sequence in memory.";

using sequence::SeqBuffer;
using sequence::tSeq;

void InformSeqMenu(const std::string& text, const std::string& title = "KORVI") {
    host().message(text, MsgButtons::OK, MsgIcon::Information, title);
}

void ShowLengthAndCount(BufferWindow& window, const SeqBuffer& b) {
    window.setStatusPanel(3, std::to_string(b.lSeqLen));
    window.setStatusPanel(4, std::to_string(b.lNumSeq));
}

// The caption of "Change Seq. Type" from the type (the rule shared with the
// file-opening road), and the same set whole.
void SetSeqTypeCaption(BufferWindow& window) {
    window.setMenuCaption("SeqChType", SeqTypeCaption(window.menuCaption("SeqChType"), tSeq().sSeqType));
}
void SetWholeSeqTypeCaption(BufferWindow& window) {
    window.setMenuCaption("SeqChType", "Change Seq. Type (Current: " + tSeq().sSeqType + ")");
}

// lSeqLen follows sequence 0 once sequences have gone.
void RefreshLength(SeqBuffer& b) { b.lSeqLen = b.lNumSeq > 0 ? static_cast<std::int32_t>(b.sSeq[0].size()) : 0; }

bool IsCodonData(const SeqBuffer& b) {
    if (sequence::IsGenCodeSeqType(b.sSeqType)) return true;
    InformSeqMenu("The sequences are not codon sequences.");
    return false;
}

void ChangeSeqType(BufferWindow& window) {
    SeqBuffer& b = tSeq();
    const std::string oldType = b.sSeqType;
    std::int16_t SeqtypeID = 0, GenCodID = 0;
    if (!window.getSeqTypeParam(SeqtypeID, GenCodID, false)) return;
    sequence::RecodeTUForSeqType(b.sSeq, b.lNumSeq, oldType, SeqtypeID);
    sequence::SetSeqTypeStr(sequence::tGenCode(), SeqtypeID, GenCodID, b);
    if (sequence::IsCodingSeqType(b.sSeqType)) {
        b.iReadingFrame = 0;
        if (b.bAligned) {
            std::vector<std::int32_t> stopList;
            b.iReadingFrame = sequence::GetBestReadingFrame(b.sSeq, b.lNumSeq, b.lSeqLen, stopList);
            if (!stopList.empty())
                host().message("Sequences with embedded stop codons:\r\n" +
                               sequence::StopCodonListText(stopList, b.sSeqName));
        }
    }
    SetSeqTypeCaption(window);
    oIni().SetRecentSeqType(sSeqFile(), b.sSeqType);
}

void ToAminoAcids(BufferWindow& window) {
    SeqBuffer& b = tSeq();
    if (!IsCodonData(b)) return;
    bool fromFirstSite = false;
    if (!b.bAligned)
        fromFirstSite = host().message("Do all sequences start with a complete start codon?", MsgButtons::YesNo) ==
                        MsgResult::Yes;
    std::string stops;
    sequence::TranslateBuffer(b, fromFirstSite, window.progress(), stops);
    if (!stops.empty()) InformSeqMenu(stops, "Info");
    if (!b.bAligned && !fromFirstSite)
        InformSeqMenu("KORVI has translated each sequence in three frames and reported the first one without an embedded "
               "stop codon. A short sequence may be translated in any frame without an embedded stop codon, and the "
               "reported AA sequence may not be correct.",
               "Warning!");
    SetWholeSeqTypeCaption(window);
    ShowSeqBuffer(window, b);
    ShowLengthAndCount(window, b);
}

// Takes the newest undo level back, with the genetic code its type names.
void PopNewestLevel() {
    sequence::PopSeqUndo();
    sequence::ApplySeqTypeGenCode(sequence::tGenCode(), tSeq());
}

void BackToCodons(BufferWindow& window) {
    if (!CodonLevelSaved(tSeq())) return;
    PopNewestLevel();
    SetWholeSeqTypeCaption(window);
    ShowSeqBuffer(window, tSeq());
    ShowLengthAndCount(window, tSeq());
}

void KeepCodonPositionsOf(BufferWindow& window, std::int16_t positions) {
    SeqBuffer& b = tSeq();
    if (!IsCodonData(b)) return;
    if (!b.bAligned) {
        InformSeqMenu("Please align the sequences first.");
        return;
    }
    sequence::KeepCodonPositions(b, positions);
    SetSeqTypeCaption(window);
    ShowSeqBuffer(window, b);
    ShowLengthAndCount(window, b);
}

void DeleteChosenSeqs(BufferWindow& window) {
    SeqBuffer& b = tSeq();
    if (b.lNumSeq < kChooserLimit) {
        if (window.handleSubSet(true)) {
            RefreshLength(b);
            ShowSeqBuffer(window, b);
        }
    } else {
        const std::optional<std::string> text = host().inputBox(
            {"Enter a string that matches partially or wholly the name of the sequences to be deleted", "Input", ""});
        if (text && !TrimBlanks(*text).empty()) {
            const std::int32_t before = b.lNumSeq;
            const std::int32_t kept = DeleteSeqsByNameText(b, *text);
            InformSeqMenu("Kept " + std::to_string(kept) + " sequences out of " + std::to_string(before), "Done");
            RefreshLength(b);
            ShowSeqBuffer(window, b);
        }
    }
    ShowLengthAndCount(window, b);
}

void DeleteDuplicateSeqs(BufferWindow& window) {
    SeqBuffer& b = tSeq();
    const std::int32_t before = b.lNumSeq;
    MergeIdenticalSeqs(b.sSeq, b.sSeqName, b.lNumSeq);
    RefreshLength(b);
    ShowSeqBuffer(window, b,
                         "\r\n\r\nThere are originally " + std::to_string(before) + " sequences.\r\n\r\nKORVI has kept " +
                             std::to_string(b.lNumSeq) + " unique sequences.");
    ShowLengthAndCount(window, b);
}

void RestoreNewestLevel(BufferWindow& window) {
    if (sequence::iNumUndo() == 0) return;
    PopNewestLevel();
    window.setMenuEnabled("SeqChType", true);
    SetSeqTypeCaption(window);
    ShowSeqBuffer(window, tSeq());
    ShowLengthAndCount(window, tSeq());
}

// The answer to "How many codons per line?" read as a number (its leading
// numeric part, as a number field reads typed text) and rounded; 0 when
// there is none. Blocks wider than the longest sequence look the same as
// blocks of its width, so the count is capped there.
std::int32_t CodonsPerLine(const std::optional<std::string>& answer, std::int32_t longest) {
    if (!answer) return 0;
    const std::string text = TrimBlanks(*answer);
    double value = 0;
    const char* first = text.data() + (text.rfind('+', 0) == 0 ? 1 : 0);
    std::from_chars(first, text.data() + text.size(), value);
    if (!std::isfinite(value)) return 0;
    value = std::nearbyint(value);
    if (value <= 0) return 0;
    const double cap = longest / 3 + 1;
    return static_cast<std::int32_t>(std::min(value, cap));
}

void ShowTriplets(BufferWindow& window, bool threeLetter) {
    const SeqBuffer& b = tSeq();
    if (b.lNumSeq == 0) {
        window.setDisplayText(kNoSequence);
        return;
    }
    const auto W = static_cast<std::int32_t>(MaxNameLen(b.sSeqName, b.lNumSeq));
    const std::int32_t codons = CodonsPerLine(
        host().inputBox({"How many codons per line? ", "Sequence formating...", "20"}),
        static_cast<std::int32_t>(MaxNameLen(b.sSeq, b.lNumSeq)));
    if (codons == 0) return;
    const std::int32_t width = 3 * codons;
    ProgressSink& progress = window.progress();
    if (b.bAligned) {
        window.setDisplayText(
            sequence::FormatCodonView(b.sSeq, b.sSeqName, W, width, progress, b.iReadingFrame, threeLetter));
        return;
    }
    progress.setRange(0, b.lNumSeq);
    std::string text;
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) {
        text += sequence::FormatCodonViewSeq(b.sSeq[i], b.sSeqName[i], width, 1, threeLetter);
        progress.setValue(i);
    }
    window.setDisplayText(text);
    progress.setValue(0);
}

// Every command ends by setting the type-dependent menu items from the
// buffer it leaves.
template <typename Command>
void EndingThroughMenus(BufferWindow& window, Command command) {
    command();
    EnableMenusBySeqType(window, tSeq());
}

}  // namespace

void SeqChType_Click(BufferWindow& window) {
    EndingThroughMenus(window, [&] { ChangeSeqType(window); });
}
void SeqAA_Click(BufferWindow& window) {
    EndingThroughMenus(window, [&] { ToAminoAcids(window); });
}
void SeqCod_Click(BufferWindow& window) {
    EndingThroughMenus(window, [&] { BackToCodons(window); });
}
void SeqCodPos_Click(BufferWindow& window, std::int16_t positions) {
    EndingThroughMenus(window, [&] { KeepCodonPositionsOf(window, positions); });
}
void SeqDelete_Click(BufferWindow& window) {
    EndingThroughMenus(window, [&] { DeleteChosenSeqs(window); });
}
void SeqDelDup_Click(BufferWindow& window) {
    EndingThroughMenus(window, [&] { DeleteDuplicateSeqs(window); });
}
void SeqRes_Click(BufferWindow& window) {
    EndingThroughMenus(window, [&] { RestoreNewestLevel(window); });
}
void SeqViewPlain_Click(BufferWindow& window) {
    EndingThroughMenus(window, [&] { ShowSeqBuffer(window, tSeq()); });
}
void SeqCodView_Click(BufferWindow& window, bool threeLetter) {
    EndingThroughMenus(window, [&] { ShowTriplets(window, threeLetter); });
}

}  // namespace korvi::seqio
