// The sequence editor's rules without its window: rulers, which key is taken
// where and what it becomes, the clipboard, adding a sequence, Find, and the
// read-back on leaving.

#include <gtest/gtest.h>

#include <random>

#include "foundation/HostRequests.h"
#include "sequence/editing/SeqEditPanels.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

using Lines = std::vector<std::string>;

TEST(SeqEditRulers, NumbersEndInTheirColumnAndTicksMarkFives) {
    EXPECT_EQ(BuildRulers(12).sRulerTicks, "----|----|--");
    // The last digit stands over its site: eight blanks and "10" fill columns 1 to 10, and two
    // more blanks bring the ruler to the length of 12.
    EXPECT_EQ(BuildRulers(12).sRulerNumbers, std::string(8, ' ') + "10  ");
    EXPECT_EQ(BuildRulers(25).sRulerNumbers, std::string(8, ' ') + "10" + std::string(8, ' ') + "20" + std::string(5, ' '));
    // Below ten sites there is no number to show, yet the ruler keeps its full width.
    EXPECT_EQ(BuildRulers(9).sRulerNumbers, std::string(9, ' '));
    const Rulers hundred = BuildRulers(100);
    // From column 89 on: "90" ends at column 90, seven blanks follow, and the three digits of
    // "100" end at column 100.
    EXPECT_EQ(hundred.sRulerNumbers.substr(88), "90" + std::string(7, ' ') + "100");
    EXPECT_EQ(hundred.sRulerTicks.size(), 100u);
    EXPECT_EQ(BuildRulers(0).sRulerNumbers, "");
    EXPECT_EQ(BuildRulers(0).sRulerTicks, "");
}

TEST(SeqEditPanels, OpensWithRulersOverTheLongestSequence) {
    const SeqEditPanels p({"ACGUACGUAC", "ACGUACGUACGU", "ACGUACGUACGU"}, {"a", "b", "c"}, 3, "NonProtein");
    // The rulers cover the longest sequence of 12, not the first one of 10.
    EXPECT_EQ(p.panel(EditPanel::Seqs).lines,
              (Lines{"        10  ", "----|----|--", "ACGUACGUAC", "ACGUACGUACGU", "ACGUACGUACGU"}));
    // Two blank lines stand in for the rulers, so that a name and its sequence have the same line
    // number.
    EXPECT_EQ(p.panel(EditPanel::Names).lines, (Lines{"", "", "a", "b", "c"}));
    EXPECT_EQ(p.lMaxSeqLen, 12);
    EXPECT_FALSE(p.bAlignOnly);
}

// AlignOnly is not a sequence type: the test opens nucleotides and then sets bAlignOnly.
enum class Mode { Nuc, AA, AlignOnly };
enum class Key { Type, Delete, Backspace, Paste, Cut };

// One edit and its expected outcome. Positions are line and column from zero, so {2, 0} is the
// start of the first sequence or name.
struct KeyCase {
    const char* what;
    Mode mode;
    EditPanel panel;
    PanelPos caret;
    // When set, the text between anchor and caret is selected; the caret may lie on either side.
    PanelPos anchor;  // {-1, -1}: no selection
    Key key;
    std::string typed;  // the character, or the pasted text
    std::string lineAfter;
    const char* message;  // nullptr: none
};

constexpr PanelPos kNone{-1, -1};
// M1 and M2 are tags, compared as pointers in the test below. The rows must use these constants,
// since a literal "M1" written out in a row need not have the same address.
constexpr const char* M1 = "M1";
constexpr const char* M2 = "M2";

// Line 2 holds "AC-GT" (nucleotides keep the loaded T until read-back), the
// names panel "seq1".
const std::vector<KeyCase> kKeyCases = {
    {"t becomes u", Mode::Nuc, EditPanel::Seqs, {2, 2}, kNone, Key::Type, "t", "ACu-GT", nullptr},
    {"T becomes U", Mode::Nuc, EditPanel::Seqs, {2, 0}, kNone, Key::Type, "T", "UAC-GT", nullptr},
    {"lower case stays", Mode::Nuc, EditPanel::Seqs, {2, 5}, kNone, Key::Type, "r", "AC-GTr", nullptr},
    {"gap and ? taken", Mode::Nuc, EditPanel::Seqs, {2, 1}, kNone, Key::Type, "?", "A?C-GT", nullptr},
    {"N refused", Mode::Nuc, EditPanel::Seqs, {2, 1}, kNone, Key::Type, "N", "AC-GT", nullptr},
    {"digit refused", Mode::Nuc, EditPanel::Seqs, {2, 1}, kNone, Key::Type, "7", "AC-GT", nullptr},
    {"blank refused", Mode::Nuc, EditPanel::Seqs, {2, 1}, kNone, Key::Type, " ", "AC-GT", nullptr},
    {"Backspace refused", Mode::Nuc, EditPanel::Seqs, {2, 2}, kNone, Key::Backspace, "", "AC-GT", nullptr},
    {"Delete removes", Mode::Nuc, EditPanel::Seqs, {2, 0}, kNone, Key::Delete, "", "C-GT", nullptr},
    {"Delete keeps the line break", Mode::Nuc, EditPanel::Seqs, {2, 5}, kNone, Key::Delete, "", "AC-GT", nullptr},
    {"typing replaces the selection", Mode::Nuc, EditPanel::Seqs, {2, 3}, {2, 1}, Key::Type, "a", "AaGT", nullptr},
    {"AA: t becomes T", Mode::AA, EditPanel::Seqs, {2, 0}, kNone, Key::Type, "t", "TAC-GT", nullptr},
    {"AA: W taken", Mode::AA, EditPanel::Seqs, {2, 0}, kNone, Key::Type, "W", "WAC-GT", nullptr},
    {"AA: gap refused", Mode::AA, EditPanel::Seqs, {2, 0}, kNone, Key::Type, "-", "AC-GT", nullptr},
    {"AA: * refused", Mode::AA, EditPanel::Seqs, {2, 0}, kNone, Key::Type, "*", "AC-GT", nullptr},
    {"align only: gap taken", Mode::AlignOnly, EditPanel::Seqs, {2, 1}, kNone, Key::Type, "-", "A-C-GT", nullptr},
    {"align only: letter refused", Mode::AlignOnly, EditPanel::Seqs, {2, 1}, kNone, Key::Type, "A", "AC-GT", M2},
    {"align only: Backspace after a letter", Mode::AlignOnly, EditPanel::Seqs, {2, 1}, kNone, Key::Backspace, "",
     "AC-GT", M1},
    {"align only: Backspace after a gap", Mode::AlignOnly, EditPanel::Seqs, {2, 3}, kNone, Key::Backspace, "",
     "ACGT", nullptr},
    {"align only: Backspace at the start", Mode::AlignOnly, EditPanel::Seqs, {2, 0}, kNone, Key::Backspace, "",
     "AC-GT", M1},
    {"align only: Delete before a gap", Mode::AlignOnly, EditPanel::Seqs, {2, 2}, kNone, Key::Delete, "", "ACGT",
     nullptr},
    {"align only: Delete before a letter", Mode::AlignOnly, EditPanel::Seqs, {2, 0}, kNone, Key::Delete, "",
     "AC-GT", M1},
    {"align only: gap over letters", Mode::AlignOnly, EditPanel::Seqs, {2, 2}, {2, 0}, Key::Type, "-", "AC-GT", M1},
    {"ruler takes no typing", Mode::Nuc, EditPanel::Seqs, {1, 0}, kNone, Key::Type, "A", "AC-GT", nullptr},
    {"names: letter taken", Mode::Nuc, EditPanel::Names, {2, 4}, kNone, Key::Type, "x", "seq1x", nullptr},
    {"names: @ _ { taken", Mode::Nuc, EditPanel::Names, {2, 0}, kNone, Key::Type, "{", "{seq1", nullptr},
    {"names: blank refused", Mode::Nuc, EditPanel::Names, {2, 0}, kNone, Key::Type, " ", "seq1", nullptr},
    {"names: dot refused", Mode::Nuc, EditPanel::Names, {2, 0}, kNone, Key::Type, ".", "seq1", nullptr},
    {"names: Backspace refused", Mode::Nuc, EditPanel::Names, {2, 2}, kNone, Key::Backspace, "", "seq1", nullptr},
    {"names: Delete removes", Mode::Nuc, EditPanel::Names, {2, 0}, kNone, Key::Delete, "", "eq1", nullptr},
    {"names: Delete keeps the line break", Mode::Nuc, EditPanel::Names, {2, 4}, kNone, Key::Delete, "", "seq1",
     nullptr},
    {"paste drops breaks, tabs, digits", Mode::Nuc, EditPanel::Seqs, {2, 0}, kNone, Key::Paste, "gt\r\n1\tAN", "guA"
     "AC-GT", nullptr},
    {"paste into AA upper-cases", Mode::AA, EditPanel::Seqs, {2, 0}, kNone, Key::Paste, "mk-1v", "MKVAC-GT", nullptr},
    {"paste into names", Mode::Nuc, EditPanel::Names, {2, 0}, kNone, Key::Paste, "a b.c\r\n", "abcseq1", nullptr},
    {"align only: paste gaps", Mode::AlignOnly, EditPanel::Seqs, {2, 0}, kNone, Key::Paste, "--\r\n", "--AC-GT",
     nullptr},
    {"align only: paste letters", Mode::AlignOnly, EditPanel::Seqs, {2, 0}, kNone, Key::Paste, "-A", "AC-GT", M2},
    {"align only: cut letters", Mode::AlignOnly, EditPanel::Seqs, {2, 2}, {2, 0}, Key::Cut, "", "AC-GT", M1},
    {"align only: cut a gap", Mode::AlignOnly, EditPanel::Seqs, {2, 3}, {2, 2}, Key::Cut, "", "ACGT", nullptr},
    {"cut letters", Mode::Nuc, EditPanel::Seqs, {2, 2}, {2, 0}, Key::Cut, "", "-GT", nullptr},
    {"cut over a line break", Mode::Nuc, EditPanel::Seqs, {3, 1}, {2, 3}, Key::Cut, "", "AC-GT", nullptr},
};

// Each row gets its own host and panels, so no edit or message carries over. For example, in
// align-only mode Backspace at {2, 3} removes the gap before the caret and gives "ACGT", while at
// {2, 1} the letter A lies before the caret, so the line stays and the M1 message is due.
TEST(SeqEditPanels, KeyRulesPerModeAndPanel) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.what);
        test::ScriptedHost ui;
        test::UseHost use(ui);
        SeqEditPanels p({"AC-GT", "GGGG"}, {"seq1", "seq2"}, 2, c.mode == Mode::AA ? "AA" : "NonProtein");
        // Set after construction, as the panels always open with it off.
        p.bAlignOnly = c.mode == Mode::AlignOnly;
        PanelText& text = p.panel(c.panel);
        // Without an anchor both ends are the caret, which makes an empty selection and simply
        // places the caret.
        text.select(c.anchor == kNone ? c.caret : c.anchor, c.caret);
        if (c.message) ui.answerMessage(MsgResult::OK);
        std::optional<std::string> cut;
        switch (c.key) {
            case Key::Type: p.Type(c.panel, c.typed[0]); break;
            // The flag gives the direction: false is Delete, which takes the character after the
            // caret, and true is Backspace, which takes the one before it.
            case Key::Delete: p.Erase(c.panel, false); break;
            case Key::Backspace: p.Erase(c.panel, true); break;
            case Key::Paste: p.Paste(c.panel, c.typed); break;
            case Key::Cut: cut = p.Cut(c.panel); break;
        }
        EXPECT_EQ(text.lines[2], c.lineAfter);
        // Two top lines plus two entries: no key, paste or cut may add a line or join two, or
        // names and sequences would no longer match.
        EXPECT_EQ(text.lines.size(), 4u);
        EXPECT_EQ(p.panel(EditPanel::Seqs).lines[3], "GGGG");
        // Checks silence too: a key that is refused without a message must not raise one.
        ASSERT_EQ(ui.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(ui.messages[0].text, c.message == M1 ? kAlignOnlyDeleteMsg : kAlignOnlyInsertMsg);
        }
        if (c.key == Key::Cut) {
            // Cut returns text only if it removed some, and the rows in which it is refused are
            // those that leave "AC-GT" as it was.
            EXPECT_EQ(cut.has_value(), c.lineAfter != "AC-GT");
        }
    }
}

TEST(SeqEditPanels, UndoTakesBackEachEdit) {
    SeqEditPanels p({"ACGU"}, {"x"}, 1, "NonProtein");
    PanelText& seqs = p.panel(EditPanel::Seqs);
    seqs.moveTo({2, 4}, false);
    p.Type(EditPanel::Seqs, 'a');
    p.Type(EditPanel::Seqs, 'c');
    seqs.moveTo({2, 0}, false);
    p.Erase(EditPanel::Seqs, false);
    // Two typed letters and one deletion make three separate steps: "ACGU", "ACGUa", "ACGUac",
    // then "CGUac".
    EXPECT_EQ(seqs.lines[2], "CGUac");
    // Steps come back latest first: the deleted A returns before the typed c and a go.
    EXPECT_TRUE(p.Undo(EditPanel::Seqs));
    EXPECT_EQ(seqs.lines[2], "ACGUac");
    EXPECT_TRUE(p.Undo(EditPanel::Seqs));
    EXPECT_TRUE(p.Undo(EditPanel::Seqs));
    EXPECT_EQ(seqs.lines[2], "ACGU");
    // With no step left, Undo returns false and leaves the text alone.
    EXPECT_FALSE(p.Undo(EditPanel::Seqs));
}

TEST(SeqEditPanels, AddedSequencesTakeDefaultNamesAndKeepEditedOnes) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    SeqEditPanels p({"AC", "GG", "UU"}, {"a", "b", "c"}, 3, "NonProtein");
    PanelText& names = p.panel(EditPanel::Names);
    names.moveTo({2, 1}, false);
    p.Type(EditPanel::Names, 'Z');  // edited before the addition
    // The answers are used in order: the first addition is cancelled at the prompt, the second is
    // given a name.
    ui.answerInput(std::nullopt);
    ui.answerInput("mine");
    p.AddNewSeq();
    p.AddNewSeq();
    EXPECT_EQ(ui.inputs[0].prompt, "Enter new sequence name: ");
    EXPECT_EQ(ui.inputs[0].title, "Add new sequence");
    EXPECT_EQ(ui.inputs[0].defaultText, "Seq4");
    // The default is the current count plus one. Seq5 here shows that the cancelled prompt still
    // added a sequence, under the name Seq4.
    EXPECT_EQ(ui.inputs[1].defaultText, "Seq5");
    // The typed "aZ" survives, so adding extends the panel as it stands and does not rebuild it
    // from the names given at opening.
    EXPECT_EQ(names.lines, (Lines{"", "", "aZ", "b", "c", "Seq4", "mine"}));
    // Two ruler lines and five sequences; the sequences panel grows along with the names.
    EXPECT_EQ(p.panel(EditPanel::Seqs).lines.size(), 7u);
    EXPECT_EQ(p.lEditNumSeq(), 5);
    // The new lines take typing.
    EXPECT_EQ(p.panel(EditPanel::Seqs).caret, (PanelPos{6, 0}));
    EXPECT_TRUE(p.Type(EditPanel::Seqs, 'g'));

    // An editor opened on nothing: two empty ruler lines, then the first.
    SeqEditPanels empty({}, {}, 0, "NonProtein");
    // Only the two ruler lines exist so far, and they take no typing.
    EXPECT_FALSE(empty.Type(EditPanel::Seqs, 'A'));
    ui.answerInput("");
    empty.AddNewSeq();
    EXPECT_EQ(empty.panel(EditPanel::Seqs).lines, (Lines{"", "", ""}));
    EXPECT_EQ(empty.panel(EditPanel::Names).lines, (Lines{"", "", "Seq1"}));
    EXPECT_TRUE(empty.Type(EditPanel::Seqs, 'A'));
}

TEST(SeqEditPanels, FindSearchesTheLiveSequencesOnward) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    SeqEditPanels p({"ACGACG", "UUACG"}, {"a", "b"}, 2, "NonProtein");
    PanelText& seqs = p.panel(EditPanel::Seqs);
    // No answer is queued, because FindNext on the sequences repeats the last search and does not
    // ask.
    p.FindNext(EditPanel::Seqs);  // nothing searched yet: nothing happens
    EXPECT_FALSE(seqs.hasSelection());

    ui.answerInput("ACG");
    p.Find(EditPanel::Seqs);
    EXPECT_EQ(seqs.selStart(), (PanelPos{2, 0}));  // a hit at the very start counts
    EXPECT_EQ(seqs.selectedText(), "ACG");
    p.FindNext(EditPanel::Seqs);
    // The search goes on after the current hit, from {2, 0} to {2, 3}, and then over to the next
    // line at {3, 2}.
    EXPECT_EQ(seqs.selStart(), (PanelPos{2, 3}));
    p.FindNext(EditPanel::Seqs);
    EXPECT_EQ(seqs.selStart(), (PanelPos{3, 2}));
    p.FindNext(EditPanel::Seqs);  // no more: silent, the last hit stays
    EXPECT_EQ(seqs.selStart(), (PanelPos{3, 2}));

    // Typed text is found; the rulers are not searched.
    seqs.moveTo({3, 0}, false);
    p.Type(EditPanel::Seqs, 'k');
    ui.answerInput("kU");
    p.Find(EditPanel::Seqs);
    EXPECT_EQ(seqs.selStart(), (PanelPos{3, 0}));
    // The tick ruler "----|-" does contain this character, so not finding it shows that the search
    // leaves the rulers out.
    ui.answerInput("|");
    ui.answerMessage(MsgResult::OK);
    p.Find(EditPanel::Seqs);
    EXPECT_EQ(ui.messages.back().text, "String not found.");
    ui.answerInput(std::nullopt);  // Cancel ends the command
    p.Find(EditPanel::Seqs);

    // Names: asked each time, searched from the caret on.
    ui.answerInput("b");
    p.Find(EditPanel::Names);
    EXPECT_EQ(p.panel(EditPanel::Names).selStart(), (PanelPos{3, 0}));
    ui.answerInput("a");
    ui.answerMessage(MsgResult::OK);
    p.FindNext(EditPanel::Names);
    EXPECT_EQ(ui.messages.back().text, "String not found.");
}

// Leaving may ask two questions in turn: whether to replace the sequences and, if so, whether to
// fill unequal lengths with gaps.
TEST(SeqEditPanels, LeavingReadsBackAndOffersGaps) {
    struct Case {
        MsgResult replace;
        // Empty where the second question is never reached, so that no unused answer is queued.
        std::optional<MsgResult> pad;
        SeqEditPanels::Leaving outcome;
        Lines seqs;
        std::int64_t maxLen;
        bool aligned;
    };
    const std::vector<Case> cases = {
        {MsgResult::No, std::nullopt, SeqEditPanels::Leaving::Declined, {}, 0, false},
        {MsgResult::Yes, MsgResult::Yes, SeqEditPanels::Leaving::Accepted, {"ACGUU--", "AUGCAUU"}, 7, true},
        {MsgResult::Yes, MsgResult::No, SeqEditPanels::Leaving::Accepted, {"ACGUU", "AUGCAUU"}, 7, false},
    };
    for (const Case& c : cases) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        // The data exercise the read-back: T has to come out as U, the blanks around " one " have
        // to go, and the lengths 5 and 7 call for the second question.
        SeqEditPanels p({"ACGTT", "ATGCATT"}, {" one ", "two"}, 2, "NonProtein");
        ui.answerMessage(c.replace);
        if (c.pad) ui.answerMessage(*c.pad);
        ASSERT_EQ(p.Leave(), c.outcome);
        EXPECT_EQ(ui.messages[0].text, kReplaceSeqsQuestion);
        // After a refusal there is no second message and nothing read back to compare.
        if (c.outcome != SeqEditPanels::Leaving::Accepted) continue;
        EXPECT_EQ(ui.messages[1].text, kPadSeqsQuestion);
        // Padding adds gaps at the end up to the longest sequence: "ACGUU" gets two to reach 7.
        // Without it the lengths stay, and so does the unaligned state.
        EXPECT_EQ(p.sEditSeq, c.seqs);
        EXPECT_EQ(p.sEditName, (Lines{"one", "two"}));
        EXPECT_EQ(p.lMaxSeqLen, c.maxLen);
        EXPECT_EQ(p.bEditAligned, c.aligned);
    }
}

TEST(SeqEditReadBack, CheckedLineCountsAndTheConvention) {
    std::string problem;
    // Outer blanks go, letters become capitals and T becomes U, so "MkT" gives "MKU". In names
    // only the outer blanks are dropped; the one inside "a b" stays.
    auto back = ReadBackPanels({"r", "t", "  acgt ", "MkT"}, {"", "", " a b ", "x"}, 2, false, problem);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->seqs, (Lines{"ACGU", "MKU"}));
    EXPECT_EQ(back->names, (Lines{"a b", "x"}));
    // With the fourth argument true the T is kept, as amino-acid data need it.
    back = ReadBackPanels({"r", "t", "acgt"}, {"", "", "a"}, 1, true, problem);
    EXPECT_EQ(back->seqs, (Lines{"ACGT"}));
    // A trailing empty line is no sequence; a missing or moved line is refused.
    EXPECT_TRUE(ReadBackPanels(SplitPanelText("r\r\nt\r\nAC\r\n"), SplitPanelText("\n\nx\n"), 1, false, problem));
    // Two sequence lines face one name here, and in the next call one line of each faces a stated
    // count of 2; either mismatch refuses the whole read-back.
    EXPECT_FALSE(ReadBackPanels({"r", "t", "AC", "GG"}, {"", "", "x"}, 1, false, problem));
    EXPECT_FALSE(ReadBackPanels({"r", "t", "AC"}, {"", "", "x"}, 2, false, problem));
    EXPECT_NE(problem.find("cannot be matched"), std::string::npos);
    // CR, LF and CR LF each count as a single line break.
    EXPECT_EQ(SplitPanelText("a\rb\nc\r\nd"), (Lines{"a", "b", "c", "d"}));
}

// Opening and accepting without an edit gives back every buffer in the
// program's own convention byte for byte, names included.
TEST(SeqEditPanels, RoundTripWithoutEditsIsExact) {
    // The fixed seed gives the same 100 buffers on every run.
    std::mt19937 random(46);
    // No T and no lower-case letter, because the read-back would change them and the comparison is
    // exact.
    const std::string nuc = "ACGU-?NRYKMSWBDHV";
    const std::string aa = "ACDEFGHIKLMNPQRSTVWYX*-";
    // Includes inner blanks, a two-byte UTF-8 letter and single bytes that are not valid UTF-8.
    // None of the pieces begins or ends with a blank, which the read-back would trim.
    const std::vector<std::string> nameBits = {"a", "Z9", "x y", "caf\xC3\xA9", "\xE9t\xE9", "_{@", "n.1", "(q)"};
    for (int trial = 0; trial < 100; ++trial) {
        const bool isAA = trial % 3 == 0;
        const std::string& letters = isAA ? aa : nuc;
        // Zero to seven sequences, so the empty buffer is covered as well.
        const auto n = static_cast<std::int32_t>(random() % 8);
        const bool aligned = trial % 2 == 0;
        const std::size_t common = random() % 40;
        Lines seqs, names;
        for (std::int32_t k = 0; k < n; ++k) {
            std::string s(aligned ? common : random() % 40, ' ');
            for (char& c : s) c = letters[random() % letters.size()];
            seqs.push_back(s);
            names.push_back(nameBits[random() % nameBits.size()] + nameBits[random() % nameBits.size()]);
        }
        test::ScriptedHost ui;
        test::UseHost use(ui);
        SeqEditPanels p(seqs, names, n, isAA ? "AA" : "NonProtein");
        ui.answerMessage(MsgResult::Yes);
        // Computed from the lengths themselves, since sequences drawn independently may still come
        // out equal. With no sequences all_of is true without calling the lambda, so seqs[0] is
        // not touched.
        const bool equal = std::all_of(seqs.begin(), seqs.end(), [&](auto& s) { return s.size() == seqs[0].size(); });
        // The padding question comes only for unequal lengths, and No keeps the sequences as they
        // were loaded.
        if (!equal) ui.answerMessage(MsgResult::No);
        ASSERT_EQ(p.Leave(), SeqEditPanels::Leaving::Accepted);
        EXPECT_EQ(p.sEditSeq, seqs);
        EXPECT_EQ(p.sEditName, names);
        EXPECT_EQ(p.lEditNumSeq(), n);
        EXPECT_EQ(p.bEditAligned, equal);
    }
}

}  // namespace
}  // namespace korvi::sequence
