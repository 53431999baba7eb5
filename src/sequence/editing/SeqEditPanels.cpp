#include "sequence/editing/SeqEditPanels.h"

#include <algorithm>

#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"

namespace korvi::sequence {

const char* const kAlignOnlyDeleteMsg =
    "The editing mode is 'Align only' in which you can only insert or delete indels. To get out of 'Align only' "
    "mode, click 'Edit|Align only'";
const char* const kAlignOnlyInsertMsg =
    "The editing mode is 'Align only' in which you can only insert or delete indels, i.e., '-'. To get out of "
    "'Align only' mode, click 'Edit|Align only'";
const char* const kReplaceSeqsQuestion =
    "Do you wish to replace the original sequences in KORVI's memory by the edited sequences?";
const char* const kPadSeqsQuestion =
    "Sequences not of equal length. Add gap symbols to the end of sequences to make them equal length?";

namespace {

constexpr const char* kFindPrompt = "Enter text to be found (case-sensitive):";
constexpr const char* kTitle = "KORVI";
// Long typing sessions keep a bounded history.
constexpr std::size_t kMaxUndo = 100000;
// The first sequence line of either panel (below the two ruler lines).
constexpr std::int64_t kFirstSeqLine = 2;

// Blanks, dots, hyphens and line breaks are refused when typed or pasted; names from the buffer or
// from AddNewSeq do not pass through here.
bool IsNameChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' || c == '_' ||
           c == '{';
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// What a typed character becomes in the sequence panel outside "Align only",
// or 0 when the panel refuses it.
char SeqPanelChar(char c, bool bIsAA) {
    // Amino acids take letters alone, in upper case; nucleotides below keep their case until
    // ReadBackPanels raises it.
    if (bIsAA) return IsLetter(c) ? Upper(c) : '\0';
    if (c == 't') return 'u';
    if (c == 'T') return 'U';
    static constexpr std::string_view kTaken = "ACGUKMRSWYacgukmrswy-?";
    return kTaken.find(c) != std::string_view::npos && c != '\0' ? c : '\0';
}

// An empty text counts as all gaps.
bool AllGaps(std::string_view text) { return text.find_first_not_of('-') == std::string_view::npos; }

bool ContainsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string WithoutLineBreaks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

}  // namespace

// For L = 12 the ticks are "----|----|--" and the numbers are eight blanks, "10" and two blanks. L
// of 0 or less gives two empty rulers.
Rulers BuildRulers(std::int64_t L) {
    Rulers r;
    if (L <= 0) return r;
    const auto n = static_cast<std::size_t>(L);
    r.sRulerTicks.assign(n, '-');
    for (std::size_t col = 5; col <= n; col += 5) r.sRulerTicks[col - 1] = '|';
    r.sRulerNumbers.assign(n, ' ');
    for (std::size_t col = 10; col <= n; col += 10) {
        const std::string digits = std::to_string(col);
        // Right-aligned, so that the last digit stands on the column it names.
        r.sRulerNumbers.replace(col - digits.size(), digits.size(), digits);
    }
    return r;
}

// ---- PanelText ---------------------------------------------------------------

std::string PanelText::selectedText() const {
    const PanelPos a = selStart(), b = selEnd();
    if (a.line == b.line) return lines[a.line].substr(a.col, b.col - a.col);
    std::string out = lines[a.line].substr(a.col);
    for (std::int64_t i = a.line + 1; i < b.line; ++i) out += "\r\n" + lines[i];
    return out + "\r\n" + lines[b.line].substr(0, b.col);
}

// The column may equal the line's length, which is the caret position after the last character.
PanelPos PanelText::clamp(PanelPos p) const {
    if (lines.empty()) return {};
    p.line = std::clamp<std::int64_t>(p.line, 0, static_cast<std::int64_t>(lines.size()) - 1);
    p.col = std::clamp<std::int64_t>(p.col, 0, static_cast<std::int64_t>(lines[p.line].size()));
    return p;
}

void PanelText::moveTo(PanelPos p, bool extend) {
    caret = clamp(p);
    if (!extend) anchor = caret;
}

void PanelText::select(PanelPos from, PanelPos to) {
    anchor = clamp(from);
    caret = clamp(to);
}

// The selection must lie in one line: the end column is applied to the line of the start. Without
// a selection this is a plain insertion.
void PanelText::replaceSelection(std::string_view text) {
    const PanelPos a = selStart(), b = selEnd();
    std::string& line = lines[a.line];
    Change change{a, line.substr(a.col, b.col - a.col), std::string(text)};
    line.replace(a.col, b.col - a.col, text);
    caret = anchor = {a.line, a.col + static_cast<std::int64_t>(text.size())};
    // Nothing removed and nothing inserted is not recorded, so each undo step has a visible
    // effect.
    if (change.removed.empty() && change.inserted.empty()) return;
    changes_.push_back(std::move(change));
    // Past the limit the oldest change is dropped, and undo reaches back less far.
    if (changes_.size() > kMaxUndo) changes_.pop_front();
}

// Changes are taken back newest first, so the line is just as the change left it and the stored
// position still fits. If "G" replaced "AC" at column 4, one character there is swapped back for
// "AC" and columns 4 to 6 are selected. AddNewSeq records no change, but it appends at the end, so
// stored line numbers remain right.
bool PanelText::undo() {
    if (changes_.empty()) return false;
    const Change change = std::move(changes_.back());
    changes_.pop_back();
    lines[change.at.line].replace(change.at.col, change.inserted.size(), change.removed);
    anchor = change.at;
    caret = {change.at.line, change.at.col + static_cast<std::int64_t>(change.removed.size())};
    return true;
}

// Searches forward from the given position to the last line without starting over at the top. Each
// line is searched by itself, so a match cannot cross a line break.
std::optional<PanelPos> PanelText::find(std::string_view text, PanelPos from) const {
    if (text.empty() || lines.empty()) return std::nullopt;
    from = clamp(from);
    for (auto i = static_cast<std::size_t>(from.line); i < lines.size(); ++i) {
        // The start column applies to the first line searched; later lines are searched from their
        // beginning.
        const std::size_t start = i == static_cast<std::size_t>(from.line) ? static_cast<std::size_t>(from.col) : 0;
        if (const std::size_t at = lines[i].find(text, start); at != std::string::npos)
            return PanelPos{static_cast<std::int64_t>(i), static_cast<std::int64_t>(at)};
    }
    return std::nullopt;
}

// ---- Text in and out ---------------------------------------------------------

std::string FilterPastedText(std::string_view clip, EditPanel panel, bool bIsAA) {
    std::string out;
    out.reserve(clip.size());
    // Characters that do not fit are dropped one by one instead of refusing the whole clip. Line
    // breaks go too, which keeps a paste within its line: "ac", a line break and "gt" become
    // "acgu" for nucleotides.
    for (char c : clip) {
        if (panel == EditPanel::Names) {
            if (IsNameChar(c)) out += c;
        } else if (const char kept = SeqPanelChar(c, bIsAA); kept != '\0') {
            out += kept;
        }
    }
    return out;
}

std::vector<std::string> SplitPanelText(std::string_view text) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // A CR followed by LF is one break; a lone CR or LF is one as well. A text that ends
            // in a break yields a last empty line, and an empty text yields one empty line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

// Pairs sequences with names by line number, so it returns nothing and fills problem when the
// lines cannot be matched, rather than give a sequence another's name.
std::optional<PanelReadBack> ReadBackPanels(const std::vector<std::string>& seqLines,
                                            const std::vector<std::string>& nameLines, std::int32_t lNumSeq,
                                            bool bIsAA, std::string& problem) {
    // The two ruler lines plus one line for each sequence: 3 sequences need 5 lines. Further lines
    // are accepted as long as they hold nothing but blanks.
    const std::size_t needed = static_cast<std::size_t>(std::max(lNumSeq, 0)) + kFirstSeqLine;
    const auto extraLinesBlank = [needed](const std::vector<std::string>& lines) {
        return std::all_of(lines.begin() + static_cast<std::ptrdiff_t>(std::min(needed, lines.size())), lines.end(),
                           IsBlank);
    };
    if (seqLines.size() != nameLines.size() || seqLines.size() < needed || !extraLinesBlank(seqLines) ||
        !extraLinesBlank(nameLines)) {
        problem = "The sequence panel holds " + std::to_string(seqLines.size()) + " lines and the name panel " +
                  std::to_string(nameLines.size()) + " for " + std::to_string(lNumSeq) +
                  " sequences, so the sequences cannot be matched with their names. The edits were not read back.";
        return std::nullopt;
    }
    PanelReadBack back;
    back.seqs.reserve(needed - kFirstSeqLine);
    back.names.reserve(needed - kFirstSeqLine);
    for (std::size_t line = kFirstSeqLine; line < needed; ++line) {
        std::string seq = TrimBlanks(seqLines[line]);
        for (char& c : seq) {
            c = Upper(c);
            // T is tested after upper-casing, so t and T both become U. For amino acids T is a
            // residue and stays.
            if (c == 'T' && !bIsAA) c = 'U';
        }
        back.maxLen = std::max(back.maxLen, static_cast<std::int64_t>(seq.size()));
        back.seqs.push_back(std::move(seq));
        back.names.push_back(TrimBlanks(nameLines[line]));
    }
    return back;
}

// Measures maxLen anew and ignores the value passed in. As it is the greatest length, resize only
// lengthens: with lengths 5 and 3 the second gets "--".
void PadSeqWithGaps(std::vector<std::string>& seqs, std::int64_t& maxLen) {
    maxLen = 0;
    for (const std::string& s : seqs) maxLen = std::max(maxLen, static_cast<std::int64_t>(s.size()));
    for (std::string& s : seqs) s.resize(static_cast<std::size_t>(maxLen), '-');
}

// ---- SeqEditPanels -----------------------------------------------------------

SeqEditPanels::SeqEditPanels(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                             std::int32_t lNumSeq, const std::string& sSeqType)
    : bIsAA_(sSeqType == "AA"), lEditNumSeq_(std::max(lNumSeq, 0)) {
    // Both lists must hold at least lNumSeq entries. The length is measured from the sequences
    // themselves and sets the width of the rulers.
    for (std::int32_t k = 0; k < lEditNumSeq_; ++k)
        lMaxSeqLen = std::max(lMaxSeqLen, static_cast<std::int64_t>(sSeq[k].size()));
    if (lEditNumSeq_ > 0) rulers_ = BuildRulers(lMaxSeqLen);
    names_.lines.reserve(static_cast<std::size_t>(lEditNumSeq_) + kFirstSeqLine);
    seqs_.lines.reserve(static_cast<std::size_t>(lEditNumSeq_) + kFirstSeqLine);
    // Two blank lines stand opposite the rulers, so that one line number means the same sequence
    // in both panels.
    names_.lines = {"", ""};
    seqs_.lines = {rulers_.sRulerNumbers, rulers_.sRulerTicks};
    // A line break inside a name would shift every later name against its
    // sequence; it is shown as a blank.
    for (std::int32_t k = 0; k < lEditNumSeq_; ++k) {
        std::string name = sSeqName[k];
        std::replace_if(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        names_.lines.push_back(std::move(name));
        seqs_.lines.push_back(sSeq[k]);
    }
    // Without sequences the caret rests on a ruler line, which editableLine refuses.
    const PanelPos first{lEditNumSeq_ > 0 ? kFirstSeqLine : 0, 0};
    names_.moveTo(first, false);
    seqs_.moveTo(first, false);
}

// The gate for every edit: the rulers, lines past the last sequence and selections over several
// lines are refused. With the selection in one line, testing the caret's line is enough.
bool SeqEditPanels::editableLine(EditPanel which) const {
    const PanelText& text = panel(which);
    return text.selectionInOneLine() && text.caret.line >= kFirstSeqLine &&
           text.caret.line < kFirstSeqLine + lEditNumSeq_;
}

// Does not test the line itself; Type, Erase, Paste and Cut call editableLine before it, as
// replaceSelection works within one line. False means there was nothing to do.
bool SeqEditPanels::Replace(EditPanel which, std::string_view text) {
    PanelText& t = panel(which);
    if (text.empty() && !t.hasSelection()) return false;
    t.replaceSelection(text);
    return true;
}

// True also where there is no character to take, as at the start of a line for backspace, and for
// a selection over several lines. In "A-C" with the caret at column 2, backspace meets the gap and
// gives false, while Delete meets C and gives true.
bool SeqEditPanels::AlignOnlyRemovesResidue(const PanelText& text, bool backspace) const {
    if (text.hasSelection()) return !text.selectionInOneLine() || !AllGaps(text.selectedText());
    const std::string& line = text.lines[text.caret.line];
    const std::int64_t at = backspace ? text.caret.col - 1 : text.caret.col;
    return at < 0 || at >= static_cast<std::int64_t>(line.size()) || line[at] != '-';
}

bool SeqEditPanels::Type(EditPanel which, char typed) {
    if (typed == '\r' || typed == '\n' || !editableLine(which)) return false;
    if (which == EditPanel::Names) return IsNameChar(typed) && Replace(which, std::string(1, typed));
    if (bAlignOnly) {
        if (typed != '-') {
            host().message(kAlignOnlyInsertMsg);
            return false;
        }
        // Without a selection an inserted gap removes nothing, so the residue test counts here
        // only when a selection would be overwritten.
        if (AlignOnlyRemovesResidue(seqs_, false) && seqs_.hasSelection()) {
            host().message(kAlignOnlyDeleteMsg);
            return false;
        }
        return Replace(which, "-");
    }
    const char kept = SeqPanelChar(typed, bIsAA_);
    return kept != '\0' && Replace(which, std::string(1, kept));
}

bool SeqEditPanels::Erase(EditPanel which, bool backspace) {
    PanelText& t = panel(which);
    if (which == EditPanel::Seqs && bAlignOnly) {
        // Tested before editableLine, so the user gets the message even where the line could not
        // be edited anyway.
        if (AlignOnlyRemovesResidue(t, backspace)) {
            host().message(kAlignOnlyDeleteMsg);
            return false;
        }
    } else if (backspace) {
        return false;  // both panels take out characters with Delete only
    }
    if (!editableLine(which)) return false;
    if (!t.hasSelection()) {
        // A line break is never removed: the lines pair names with sequences.
        const auto length = static_cast<std::int64_t>(t.lines[t.caret.line].size());
        const std::int64_t from = backspace ? t.caret.col - 1 : t.caret.col;
        if (from < 0 || from >= length) return false;
        // Selecting the single character lets Replace remove it like any other selection, so it
        // enters the undo history.
        t.select({t.caret.line, from}, {t.caret.line, from + 1});
    }
    return Replace(which, "");
}

bool SeqEditPanels::Paste(EditPanel which, std::string_view clip) {
    if (!editableLine(which)) return false;
    std::string text;
    if (which == EditPanel::Seqs && bAlignOnly) {
        text = WithoutLineBreaks(clip);
        // Under "Align only" a clip with anything but gaps is refused as a whole, not filtered.
        if (!AllGaps(text)) {
            host().message(kAlignOnlyInsertMsg);
            return false;
        }
        if (seqs_.hasSelection() && AlignOnlyRemovesResidue(seqs_, false)) {
            host().message(kAlignOnlyDeleteMsg);
            return false;
        }
    } else {
        text = FilterPastedText(clip, which, bIsAA_);
    }
    // If the filter leaves nothing, an existing selection is still removed, since Replace with an
    // empty text deletes it.
    return Replace(which, text);
}

std::optional<std::string> SeqEditPanels::Cut(EditPanel which) {
    PanelText& t = panel(which);
    if (!t.hasSelection()) return std::nullopt;
    if (which == EditPanel::Seqs && bAlignOnly && AlignOnlyRemovesResidue(t, false)) {
        host().message(kAlignOnlyDeleteMsg);
        return std::nullopt;
    }
    if (!editableLine(which) || ContainsLineBreak(t.selectedText())) return std::nullopt;
    // Copied before Replace, which removes the selected text.
    std::string cut = t.selectedText();
    Replace(which, "");
    return cut;
}

void SeqEditPanels::AddNewSeq() {
    const std::string byDefault = "Seq" + std::to_string(lEditNumSeq_ + 1);
    // Cancelling the box gives the default name, so a sequence is added in any case.
    std::string name =
        host().inputBox({"Enter new sequence name: ", "Add new sequence", byDefault}).value_or(byDefault);
    // A line break in the name would put later names out of step with their sequences once the
    // panel is split into lines.
    std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
    if (name.empty()) name = byDefault;
    names_.lines.push_back(std::move(name));
    seqs_.lines.emplace_back();
    ++lEditNumSeq_;
    seqs_.moveTo({kFirstSeqLine + lEditNumSeq_ - 1, 0}, false);
}

void SeqEditPanels::Find(EditPanel which) {
    if (which == EditPanel::Names) {
        const std::string text = host().inputBox({kFindPrompt, kTitle, ""}).value_or("");
        if (text.empty()) {
            host().message("You specified an empty search string.", MsgButtons::OK, MsgIcon::Information, kTitle);
            return;
        }
        // Starts at the selection's beginning, so a hit that is still selected is found again;
        // FindNext moves past it first.
        if (const auto hit = names_.find(text, names_.selStart()))
            names_.select(*hit, {hit->line, hit->col + static_cast<std::int64_t>(text.size())});
        else
            host().message("String not found.", MsgButtons::OK, MsgIcon::None, kTitle);
        return;
    }
    const std::string text = host().inputBox({kFindPrompt, kTitle, ""}).value_or("");
    if (text.empty()) return;
    // Starts at the first sequence whatever the caret's position, which leaves out the rulers.
    const auto hit = seqs_.find(text, {kFirstSeqLine, 0});
    if (!hit) {
        host().message("String not found.", MsgButtons::OK, MsgIcon::None, kTitle);
        return;
    }
    seqs_.select(*hit, {hit->line, hit->col + static_cast<std::int64_t>(text.size())});
    // Stored after a hit alone, so a failed search leaves the earlier one for FindNext to
    // continue.
    search_ = Search{text, *hit};
}

void SeqEditPanels::FindNext(EditPanel which) {
    if (which == EditPanel::Names) {
        // The names panel asks again and searches on past the selection.
        names_.moveTo(names_.selEnd(), false);
        Find(which);
        return;
    }
    if (!search_) return;
    // Goes on from the end of the last stored hit, not from the caret, so hits do not overlap:
    // "AA" in "AAAA" is found at columns 0 and 2. After the last hit nothing moves and no message
    // appears.
    const auto from = PanelPos{search_->hit.line, search_->hit.col + static_cast<std::int64_t>(search_->text.size())};
    if (const auto hit = seqs_.find(search_->text, from)) {
        seqs_.select(*hit, {hit->line, hit->col + static_cast<std::int64_t>(search_->text.size())});
        search_->hit = *hit;
    }
}

// Declined leaves the result fields untouched, and so does Stay, which means the panels could not
// be matched and editing goes on. Accepted means sEditSeq, sEditName, lMaxSeqLen and bEditAligned
// hold the edited data.
SeqEditPanels::Leaving SeqEditPanels::Leave() {
    if (host().message(kReplaceSeqsQuestion, MsgButtons::YesNo) != MsgResult::Yes) return Leaving::Declined;
    std::string problem;
    std::optional<PanelReadBack> back = ReadBackPanels(seqs_.lines, names_.lines, lEditNumSeq_, bIsAA_, problem);
    if (!back) {
        host().message(problem, MsgButtons::OK, MsgIcon::Exclamation);
        return Leaving::Stay;
    }
    sEditSeq = std::move(back->seqs);
    sEditName = std::move(back->names);
    lMaxSeqLen = back->maxLen;
    // With no sequences all_of is true without calling the test, so front() is not reached on an
    // empty list.
    bEditAligned = std::all_of(sEditSeq.begin(), sEditSeq.end(),
                               [this](const std::string& s) { return s.size() == sEditSeq.front().size(); });
    // Refusing the padding still ends in Accepted, with bEditAligned false. The gaps go into
    // sEditSeq, not into the panel lines.
    if (!bEditAligned && host().message(kPadSeqsQuestion, MsgButtons::YesNo) == MsgResult::Yes) {
        PadSeqWithGaps(sEditSeq, lMaxSeqLen);
        bEditAligned = true;
    }
    return Leaving::Accepted;
}

}  // namespace korvi::sequence
