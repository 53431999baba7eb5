#pragma once
// The sequence editor without its window: the two panels' lines (names on the
// left, rulers and sequences on the right, one sequence per line, kept line
// by line in step), the rules that decide which key is taken where and what it
// becomes, "Align only", adding a sequence, Find, and reading the panels back
// into sequences and names when the user leaves. Messages and questions go
// through the Host; the window only draws the lines and passes the keys on.
//
// No edit ever adds or removes a line break, so line k + 2 of both panels
// always belongs to sequence k.

#include <compare>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::sequence {

// The two lines above the sequences for a length L: the multiples of 10 with
// their last digit in their column, and "-" with "|" in every fifth column.
struct Rulers {
    std::string sRulerNumbers;
    std::string sRulerTicks;
};
Rulers BuildRulers(std::int64_t L);

enum class EditPanel { Names, Seqs };

// The messages and questions of the editor.
extern const char* const kAlignOnlyDeleteMsg;  // an edit would remove a residue
extern const char* const kAlignOnlyInsertMsg;  // an edit would insert a residue
extern const char* const kReplaceSeqsQuestion;
extern const char* const kPadSeqsQuestion;

struct PanelPos {
    std::int64_t line = 0;  // 0-based
    std::int64_t col = 0;   // 0-based; the caret stands before this column
    auto operator<=>(const PanelPos&) const = default;
};

// One panel: its lines, the caret, the other end of the selection, and its
// own undo of the edits made in it.
class PanelText {
public:
    std::vector<std::string> lines;
    PanelPos caret;
    PanelPos anchor;  // equal to the caret when nothing is selected

    bool hasSelection() const { return caret != anchor; }
    PanelPos selStart() const { return std::min(caret, anchor); }
    PanelPos selEnd() const { return std::max(caret, anchor); }
    bool selectionInOneLine() const { return caret.line == anchor.line; }
    // Lines joined by CR LF.
    std::string selectedText() const;

    // The position within the lines nearest to p.
    PanelPos clamp(PanelPos p) const;
    // Moves the caret; `extend` keeps the anchor (a selection from it).
    void moveTo(PanelPos p, bool extend);
    void select(PanelPos from, PanelPos to);

    // Replaces the selection, which lies in one line, by a text without line
    // breaks; the caret ends after it. The change can be undone.
    void replaceSelection(std::string_view text);
    // Takes back the last change; false when there is none.
    bool undo();
    // The first occurrence of the text at or after `from`, within one line.
    std::optional<PanelPos> find(std::string_view text, PanelPos from) const;

private:
    struct Change {
        PanelPos at;
        std::string removed;
        std::string inserted;
    };
    std::deque<Change> changes_;
};

// A pasted text as typing would have left it: line breaks and every character
// that the panel does not take dropped, t and T turned to u and U in
// nucleotide data, amino-acid letters upper-cased.
std::string FilterPastedText(std::string_view clip, EditPanel panel, bool bIsAA);

// Splits a panel's text at CR LF, LF or CR.
std::vector<std::string> SplitPanelText(std::string_view text);

struct PanelReadBack {
    std::vector<std::string> seqs;
    std::vector<std::string> names;
    std::int64_t maxLen = 0;
};
// Sequence k from line k + 2 of each panel: blanks removed at both ends, the
// sequence upper-cased with T as U (unless amino acids), the name's case
// kept. Nothing, with the reason in `problem`, when the panels no longer hold
// the same lines for lNumSeq sequences, so that no sequence can move to
// another name.
std::optional<PanelReadBack> ReadBackPanels(const std::vector<std::string>& seqLines,
                                            const std::vector<std::string>& nameLines, std::int32_t lNumSeq,
                                            bool bIsAA, std::string& problem);

// Appends "-" to every sequence shorter than the longest; maxLen becomes that
// length.
void PadSeqWithGaps(std::vector<std::string>& seqs, std::int64_t& maxLen);

class SeqEditPanels {
public:
    // Both panels filled from the received sequences; with none, both hold
    // only the two empty ruler lines until a first sequence is added.
    SeqEditPanels(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                  std::int32_t lNumSeq, const std::string& sSeqType);

    PanelText& panel(EditPanel which) { return which == EditPanel::Names ? names_ : seqs_; }
    const PanelText& panel(EditPanel which) const { return which == EditPanel::Names ? names_ : seqs_; }

    bool bIsAA() const { return bIsAA_; }
    bool bAlignOnly = false;
    std::int32_t lEditNumSeq() const { return lEditNumSeq_; }
    const Rulers& rulers() const { return rulers_; }

    // The key rules. Each returns whether the panel changed; a refused key
    // changes nothing and may show a message.
    bool Type(EditPanel which, char typed);
    // Delete (forward) or Backspace at the caret, or on the selection.
    bool Erase(EditPanel which, bool backspace);
    bool Paste(EditPanel which, std::string_view clip);
    // The selection, removed when the rules let it go; nothing when they
    // refuse or nothing is selected.
    std::optional<std::string> Cut(EditPanel which);
    bool Undo(EditPanel which) { return panel(which).undo(); }

    // Asks for the new sequence's name ("Seq" and the new count by default)
    // and adds an empty line for it to both panels; the names in the panel
    // stay as edited.
    void AddNewSeq();

    // Find asks for a text and selects its first occurrence; Find next goes
    // on after the last hit (sequences), or asks again and searches on from
    // the caret (names).
    void Find(EditPanel which);
    void FindNext(EditPanel which);

    // Leaving: asks whether the edits replace the sequences in memory, reads
    // the panels back and offers to pad unequal lengths with gaps.
    enum class Leaving { Accepted, Declined, Stay };
    Leaving Leave();

    // The read-back, valid after Leave returned Accepted.
    std::vector<std::string> sEditSeq;
    std::vector<std::string> sEditName;
    std::int64_t lMaxSeqLen = 0;
    bool bEditAligned = false;

private:
    bool editableLine(EditPanel which) const;
    bool Replace(EditPanel which, std::string_view text);
    bool AlignOnlyRemovesResidue(const PanelText& text, bool backspace) const;

    PanelText names_;
    PanelText seqs_;
    bool bIsAA_ = false;
    std::int32_t lEditNumSeq_ = 0;
    Rulers rulers_;
    struct Search {
        std::string text;
        PanelPos hit;
    };
    std::optional<Search> search_;
};

}  // namespace korvi::sequence
