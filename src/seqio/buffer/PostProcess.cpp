#include "seqio/buffer/PostProcess.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "foundation/CharFilters.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "seqio/buffer/SeqBufferView.h"
#include "sequence/GenCode.h"
#include "sequence/ReadingFrame.h"
#include "tree/model/Phylogeny.h"
#include "foundation/HostRequests.h"

namespace korvi::seqio {

using sequence::SeqBuffer;

namespace {

constexpr std::int32_t kChecksBelow = 400;

bool IsResolvedNuc(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'U' || c == '-'; }

// A file of hundreds of megabytes passes through the steps below byte by
// byte: they go 16 bytes at a time, which the compilers turn into vector
// instructions (one compare of 16 lanes gives 16 answers of 0 or -1).
using ByteLanes = unsigned char __attribute__((vector_size(16)));
using LaneMask = signed char __attribute__((vector_size(16)));

// Applies `lanes` to each whole 16 bytes of the text and `byte` to the rest.
template <typename Lanes, typename Byte>
void ForEach16Bytes(std::string& text, Lanes lanes, Byte byte) {
    char* const p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (; i + sizeof(ByteLanes) <= n; i += sizeof(ByteLanes)) {
        ByteLanes v;
        std::memcpy(&v, p + i, sizeof v);
        lanes(v);
        std::memcpy(p + i, &v, sizeof v);
    }
    for (; i < n; ++i) byte(p[i]);
}

// Bytes, not the locale: only a to z change.
void UpperCaseAscii(SeqBuffer& b) {
    for (std::int32_t i = 0; i < b.lNumSeq; ++i)
        ForEach16Bytes(
            b.sSeq[i], [](ByteLanes& v) { v -= reinterpret_cast<ByteLanes>((v >= 'a') & (v <= 'z')) & 0x20; },
            [](char& c) { if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A'); });
}

// T written as U; whether any base is then other than A, C, G, U or a gap.
bool TToUHasUnresolved(SeqBuffer& b) {
    LaneMask unresolved{};
    bool unresolvedByte = false;
    const auto lanes = [&unresolved](ByteLanes& v) {
        v += reinterpret_cast<ByteLanes>(v == 'T') & 1;  // 'U' follows 'T'
        unresolved |= ~((v == 'A') | (v == 'C') | (v == 'G') | (v == 'U') | (v == '-'));
    };
    const auto byte = [&unresolvedByte](char& c) {
        if (c == 'T') c = 'U';
        unresolvedByte = unresolvedByte || !IsResolvedNuc(c);
    };
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) ForEach16Bytes(b.sSeq[i], lanes, byte);
    constexpr LaneMask none{};
    return unresolvedByte || std::memcmp(&unresolved, &none, sizeof none) != 0;
}

template <typename Change>
void ForEachChar(SeqBuffer& b, std::int32_t from, Change change) {
    for (std::int32_t i = from; i < b.lNumSeq; ++i) {
        for (char& c : b.sSeq[i]) change(c);
    }
}

// Names: no parentheses when one opens, an "X" after a pure number.
bool CleanNames(SeqBuffer& b) {
    bool addedX = false;
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) {
        std::string& name = b.sSeqName[i];
        if (name.find('(') != std::string::npos) std::erase_if(name, [](char c) { return c == '(' || c == ')'; });
        if (IsNumericName(name)) {
            name += 'X';
            addedX = true;
        }
    }
    return addedX;
}

void AskDotsAsGaps(SeqBuffer& b, PostProcessSwitches& sw) {
    if (!sw.bAskDots || b.lNumSeq < 1 || b.sSeq[0].find('.') == std::string::npos) return;
    const MsgResult answer = host().message("Do dots in sequences represent gaps (e.g., GCG's MSF format)?",
                                            MsgButtons::YesNo, MsgIcon::None, "Warning!!!");
    // No keeps the dots as they are, for the next step to read.
    if (answer != MsgResult::Yes) return;
    ForEachChar(b, 0, [](char& c) { if (c == '.') c = '-'; });
    sw.bDotsToFirst = false;
}

void DotsToFirstSeq(SeqBuffer& b) {
    if (b.lNumSeq < 2 || b.sSeq[1].find('.') == std::string::npos) return;
    const std::string& first = b.sSeq[0];
    for (std::int32_t i = 1; i < b.lNumSeq; ++i) {
        std::string& s = b.sSeq[i];
        for (std::size_t j = 0; j < s.size() && j < first.size(); ++j) {
            if (s[j] == '.') s[j] = first[j];
        }
    }
}

bool AllOfLength(const SeqBuffer& b, std::size_t length) {
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) {
        if (b.sSeq[i].size() != length) return false;
    }
    return true;
}

bool AlignedFlag(const SeqBuffer& b, const PostProcessSwitches& sw, const SeqBuffer* held) {
    if (!sw.bCheckAligned) return false;
    if (sw.bAppend && held) {
        return held->bAligned && AllOfLength(b, static_cast<std::size_t>(std::max(0, held->lSeqLen)));
    }
    return b.lNumSeq < 1 || AllOfLength(b, b.sSeq[0].size());
}

void AskUnresolvedBases(SeqBuffer& b) {
    const std::optional<std::string> answer = host().inputBox(
        {"For sequences containing unresolved bases, you have two options to deal with such mixed bases.\r\n\r\n"
         "1. code them as unresolved, i.e., '?' or\r\n\r\n"
         "2. leave as is (Warning: Some KORVI functions assume that all nucleotides are resolved and may fail "
         "when unknown nucleotides are encountered. Please report to me when this happens so that I can modify "
         "such functions in the future. Thank you.)\r\n\r\n"
         "Enter 1 for the first option, and 2 for the second option",
         "KORVI", "2"});
    // Only 1 selects the first option; anything else, Cancel included, the second.
    if (answer && TrimBlanks(*answer) == "1") {
        ForEachChar(b, 0, [](char& c) { if (!IsResolvedNuc(c)) c = '?'; });
    } else {
        ForEachChar(b, 0, [](char& c) { if (c == 'N' || c == 'X' || c == '*') c = '?'; });
    }
}

void SetReadingFrame(SeqBuffer& b) {
    if (!b.bAligned) {
        b.iReadingFrame = 0;
        return;
    }
    if (b.sSeqType == "AA" || b.sSeqType == "NonProtein") return;
    std::vector<std::int32_t> stops;
    b.iReadingFrame = sequence::GetBestReadingFrame(b.sSeq, b.lNumSeq, b.lSeqLen, stops);
    if (stops.empty()) return;
    std::string text = std::string("The following sequences have embedded stop codons:") + kCrLf;
    text.reserve(text.size() + 50 * stops.size());
    for (std::int32_t index : stops) text += std::to_string(index) + " " + b.sSeqName[index] + kCrLf;
    host().message(text, MsgButtons::OK, MsgIcon::Information, "Warning!");
}

void AppendHeld(SeqBuffer& b, const SeqBuffer& held) {
    b.sSeq.resize(b.lNumSeq);
    b.sSeqName.resize(b.lNumSeq);
    b.sSeq.insert(b.sSeq.end(), held.sSeq.begin(), held.sSeq.begin() + held.lNumSeq);
    b.sSeqName.insert(b.sSeqName.end(), held.sSeqName.begin(), held.sSeqName.begin() + held.lNumSeq);
    b.lNumSeq += held.lNumSeq;
}

std::string CheckIdentical(SeqBuffer& b, const std::string& sSeqFile) {
    std::string pairs;
    if (!ListIdenticalSeqs(b.sSeq, b.sSeqName, b.lNumSeq, pairs)) return {};
    const MsgResult keepUnique = host().message(
        "Some sequences are identical. Identical sequences should be represented by just a single sequence and a "
        "single sequence name.\r\n\r\nDo you wish to keep only unique sequences in KORVI's buffer?",
        MsgButtons::YesNo, MsgIcon::Information);
    if (keepUnique == MsgResult::Yes) {
        const std::int32_t before = b.lNumSeq;
        MergeIdenticalSeqs(b.sSeq, b.sSeqName, b.lNumSeq);
        return "\r\n\r\nThere are " + std::to_string(before) + " sequences in file: " + sSeqFile +
               "\r\n\r\nKORVI has kept " + std::to_string(b.lNumSeq) + " unique sequences.";
    }
    host().message(
        "Many functions in KORVI assume all sequences to be unique, and KORVI may crash if the assumption is "
        "violated. Be warned.\r\n\r\nIf you subsequently decide to delete duplicate sequences, click\r\n\r\n"
        "  Seq|Delete duplicate sequences.",
        MsgButtons::OK, MsgIcon::Information);
    return "\r\n\r\nThe following sequence pairs are identical to each other:\r\n" + pairs + kCrLf;
}

std::string CheckNames(const SeqBuffer& b) {
    std::string pairs;
    if (!ListDuplicateNames(b.sSeqName, b.lNumSeq, pairs)) return {};
    return "\r\n\r\nThe following sequence pairs have identical names:\r\n" + pairs +
           "\r\nMany functions in this program assume that your sequences have different names, and will fail "
           "if sequences have identical names.";
}

}  // namespace

bool IsNumericName(const std::string& name) {
    const std::string t = TrimBlanks(name);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(t[i]))) ++digits;
        else if (t[i] == '.' && !point) point = true;
        else break;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const std::size_t start = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        if (i == start) return false;
    }
    return i == t.size();
}

PostProcessSwitches LoadSwitches(std::int32_t lNumSeq, bool bAskSeqType, bool bShowBuffer) {
    PostProcessSwitches sw;
    sw.bCheckIdentical = sw.bCheckNames = lNumSeq < kChecksBelow;
    sw.bAskDots = sw.bDotsToFirst = sw.bCheckAligned = true;
    sw.bAskSeqType = bAskSeqType;
    sw.bTToU = sw.bClearUndo = sw.bAddRecent = true;
    sw.bShowBuffer = bShowBuffer;
    sw.bStatusBar = true;
    return sw;
}

PostProcessResult PrepareLoadedSeqs(BufferWindow& window, SeqBuffer& b, PostProcessSwitches& sw,
                                    const SeqBuffer* held, const std::string& sSeqFile, PreparedLoad& prepared) {
    b.sSeq.resize(b.lNumSeq);
    b.sSeqName.resize(b.lNumSeq);
    UpperCaseAscii(b);
    if (CleanNames(b)) {
        host().message("The letter 'X' has been added to sequence names that are pure numbers.", MsgButtons::OK,
                       MsgIcon::Information);
    }
    AskDotsAsGaps(b, sw);
    if (sw.bDotsToFirst) DotsToFirstSeq(b);
    b.bAligned = AlignedFlag(b, sw, held);

    if (sw.bAskSeqType) {
        std::int16_t SeqtypeID = 0, GenCodID = 0;
        if (!window.getSeqTypeParam(SeqtypeID, GenCodID, false)) return PostProcessResult::Cancelled;
        sequence::SetSeqTypeStr(sequence::tGenCode(), SeqtypeID, GenCodID, b);
        prepared.SeqtypeID = SeqtypeID;
    } else {
        sequence::ApplySeqTypeGenCode(sequence::tGenCode(), b);
    }

    if (sw.bTToU && b.sSeqType != "AA" && b.sSeqType != "Binary") {
        b.bIsRNA = true;
        if (TToUHasUnresolved(b)) AskUnresolvedBases(b);
    }
    SetReadingFrame(b);
    if (sw.bAppend && held) AppendHeld(b, *held);

    prepared.note.clear();
    if (sw.bCheckIdentical) prepared.note = CheckIdentical(b, sSeqFile);
    if (sw.bCheckNames) prepared.note += CheckNames(b);

    b.sSeqTmpName.resize(b.lNumSeq);
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) b.sSeqTmpName[i] = tree::sTmpNamePrefix() + std::to_string(i);
    return PostProcessResult::Done;
}

void FinishLoad(BufferWindow& window, SeqBuffer& b, const PostProcessSwitches& sw, const PreparedLoad& prepared,
                std::int16_t iInFmt, const std::string& sFile) {
    if (prepared.SeqtypeID >= 0)
        window.setMenuCaption("SeqChType", SeqTypeCaption(window.menuCaption("SeqChType"), b.sSeqType));
    window.enableDataMenus();
    if (sw.bClearUndo) sequence::ClearUndoLevels(sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
    EnableMenusBySeqType(window, b);
    if (sw.bShowBuffer) ShowSeqBuffer(window, b, prepared.note);
    if (sw.bAddRecent) window.addRecentFile(sFile, static_cast<std::uint8_t>(iInFmt), b.sSeqType);
    if (sw.bStatusBar) {
        window.setStatusPanel(1, sFile);
        window.setStatusPanel(3, std::to_string(b.lSeqLen));
        window.setStatusPanel(4, std::to_string(b.lNumSeq));
    }
}

PostProcessResult PostProcess(BufferWindow& window, SeqBuffer& buffer, PostProcessSwitches& sw, std::int16_t iInFmt,
                              const std::string& sFile, const std::string& sSeqFile) {
    PreparedLoad prepared;
    // The held copy is appended from a copy of its own: the level is cleared below.
    const SeqBuffer held = sw.bAppend ? sequence::tSeqUndo1() : SeqBuffer{};
    if (PrepareLoadedSeqs(window, buffer, sw, &held, sSeqFile, prepared) == PostProcessResult::Cancelled) {
        return PostProcessResult::Cancelled;
    }
    if (sw.bAppend) sequence::ClearUndoLevels(sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
    FinishLoad(window, buffer, sw, prepared, iInFmt, sFile);
    return PostProcessResult::Done;
}

bool LoadRecords(BufferWindow& window, SeqBuffer fresh, PostProcessSwitches sw, std::int16_t iInFmt,
                 const std::string& sFile) {
    const bool fewer = fresh.lNumSeq < 400;
    sw.bCheckIdentical = sw.bCheckIdentical && fewer;
    sw.bCheckNames = sw.bCheckNames && fewer;
    PreparedLoad prepared;
    if (PrepareLoadedSeqs(window, fresh, sw, &sequence::tSeq(), sFile, prepared) == PostProcessResult::Cancelled) {
        host().message("Operation cancelled.", MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    InstallLoadedBuffer(window, std::move(fresh), sw, prepared, iInFmt, sFile);
    return true;
}

void InstallLoadedBuffer(BufferWindow& window, SeqBuffer&& fresh, const PostProcessSwitches& sw,
                         const PreparedLoad& prepared, std::int16_t iInFmt, const std::string& sFile) {
    sequence::tSeq() = std::move(fresh);
    sequence::ClearUndoLevels(sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
    sequence::sPairLabel().clear();
    sequence::lNumPair() = 0;
    FinishLoad(window, sequence::tSeq(), sw, prepared, iInFmt, sFile);
}

void MergeIdenticalSeqs(std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, std::int32_t& lNumSeq) {
    // Members of a group in input order; the last one stays and takes the
    // names of all, joined once (chains of joins would cost the square of a
    // large group's size).
    std::unordered_map<std::string_view, std::int32_t> groupOf;
    groupOf.reserve(static_cast<std::size_t>(std::max(lNumSeq, 0)));
    std::vector<std::vector<std::int32_t>> groups;
    std::vector<std::int32_t> group(lNumSeq);
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        const auto [at, isNew] = groupOf.try_emplace(sSeq[i], static_cast<std::int32_t>(groups.size()));
        if (isNew) groups.emplace_back();
        groups[at->second].push_back(i);
        group[i] = at->second;
    }
    groupOf.clear();  // its keys point into sSeq, which moves below
    // Names first: the kept sequences move over the places of dropped ones.
    for (const std::vector<std::int32_t>& members : groups) {
        if (members.size() == 1) continue;
        std::string joined = sSeqName[members.front()];
        for (std::size_t k = 1; k < members.size(); ++k) joined += "_" + sSeqName[members[k]];
        sSeqName[members.back()] = std::move(joined);
    }
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        if (groups[group[i]].back() != i) continue;
        if (kept != i) {
            sSeq[kept] = std::move(sSeq[i]);
            sSeqName[kept] = std::move(sSeqName[i]);
        }
        ++kept;
    }
    lNumSeq = kept;
    sSeq.resize(kept);
    sSeqName.resize(kept);
    if (kept > 0 && MaxNameLen(sSeqName, kept) >= 20) {
        host().message(
            "Some sequence names have become too long as a consequence of concatenating sequece names of identical "
            "sequences, and should be shortened.");
    }
}

bool CodonLevelSaved(const SeqBuffer& buffer) {
    return buffer.sSeqType == "AA" && sequence::iNumUndo() > 0 &&
           sequence::IsGenCodeSeqType(sequence::tSeqUndo1().sSeqType);
}

void EnableMenusBySeqType(BufferWindow& window, SeqBuffer& buffer) {
    const bool coding = sequence::IsCodingSeqType(buffer.sSeqType);
    if (!coding) buffer.iReadingFrame = 0;
    for (const char* item : {"SeqAA", "SeqCodPos1", "SeqCodPos2", "SeqCodPos3", "SeqCodPos12", "SeqCodView",
                             "SeqCodView1"}) {
        window.setMenuEnabled(item, coding);
    }
    // After a translation the way back to the codons is the only way back.
    const bool backToCodons = CodonLevelSaved(buffer);
    window.setMenuEnabled("SeqCod", backToCodons);
    window.setMenuEnabled("SeqRes", sequence::iNumUndo() > 0 && !backToCodons);
}

std::string SeqTypeCaption(const std::string& caption, const std::string& sSeqType) {
    const std::size_t open = caption.find('(');
    if (open == std::string::npos) return caption + " (Current:" + sSeqType + ")";
    return caption.substr(0, open) + "(Current: " + sSeqType + ")";
}

}  // namespace korvi::seqio
