// The sequence editor window driven by keystrokes, menus and the clipboard
// with the scripted Host.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

#include "sequence/editing/ui/SeqEditPanelView.h"
#include "sequence/editing/ui/frmSeqEdit.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::sequence {
namespace {

using Lines = std::vector<std::string>;

// Fixture for tests that drive a real frmSeqEdit. Controls are looked up by object name, and
// questions the window asks are answered from a queue that the test fills with answerMessage and
// answerInput, so an answer has to be queued before the step that triggers its question.
class SeqEditWindow : public ::testing::Test {
protected:
    // Qt needs a QApplication before the first widget is built; the tests build their windows in
    // their bodies, after this has run.
    void SetUp() override { test::EnsureQApplication(); }

    SeqEditPanelView& View(frmSeqEdit& w, const char* name) { return *test::Control<SeqEditPanelView>(w, name); }
    void Menu(frmSeqEdit& w, const char* name) { test::Control<QAction>(w, name)->trigger(); }

    // Declared before use, which is built from a reference to it. Members are destroyed in reverse
    // order, so the host outlives its installation.
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

// One row of the keystroke table: where the caret stands, what is sent to which panel, and what
// must be left in the line afterwards.
struct Keystroke {
    const char* what;
    bool aa;
    bool alignOnly;
    const char* panel;
    PanelPos caret;
    QString keys;  // typed text, or empty for `key`
    // Sent only when keys is empty; rows with typed text fill it with Key_unknown.
    Qt::Key key;
    std::string lineAfter;
    // True where the refusal is also announced by a message; the other refused keys must stay
    // silent.
    bool message;
};

// Each row gets its own panels and window, so no edit carries over. In the first row t goes in
// after the A of ACGT and gives AuCGT: t becomes u, but the case stays as typed.
TEST_F(SeqEditWindow, KeystrokesFollowTheRulesOfEachMode) {
    const std::vector<Keystroke> cases = {
        {"nucleotides: t typed as u", false, false, "rtfSeq", {2, 1}, "t", Qt::Key_unknown, "AuCGT", false},
        {"nucleotides: Enter refused", false, false, "rtfSeq", {2, 1}, "", Qt::Key_Return, "ACGT", false},
        {"nucleotides: Backspace refused", false, false, "rtfSeq", {2, 1}, "", Qt::Key_Backspace, "ACGT", false},
        {"nucleotides: Delete taken", false, false, "rtfSeq", {2, 1}, "", Qt::Key_Delete, "AGT", false},
        {"nucleotides: digits refused", false, false, "rtfSeq", {2, 1}, "12", Qt::Key_unknown, "ACGT", false},
        {"protein: letters upper-cased", true, false, "rtfSeq", {2, 4}, "wk", Qt::Key_unknown, "ACGTWK", false},
        {"protein: gap refused", true, false, "rtfSeq", {2, 4}, "-", Qt::Key_unknown, "ACGT", false},
        {"align only: gap taken", false, true, "rtfSeq", {2, 0}, "-", Qt::Key_unknown, "-ACGT", false},
        {"align only: letter refused", false, true, "rtfSeq", {2, 0}, "a", Qt::Key_unknown, "ACGT", true},
        {"align only: Delete of a letter", false, true, "rtfSeq", {2, 0}, "", Qt::Key_Delete, "ACGT", true},
        {"names: letters taken", false, false, "rtfSeqName", {2, 3}, "X_", Qt::Key_unknown, "oneX_", false},
        {"names: blank refused", false, false, "rtfSeqName", {2, 3}, " ", Qt::Key_unknown, "one", false},
        {"names: Delete at the end refused", false, false, "rtfSeqName", {2, 3}, "", Qt::Key_Delete, "one", false},
    };
    for (const Keystroke& c : cases) {
        // The rows share the same expectations below, so the trace is what tells which one failed.
        SCOPED_TRACE(c.what);
        SeqEditPanels panels({"ACGT", "GG"}, {"one", "two"}, 2, c.aa ? "AA" : "NonProtein");
        frmSeqEdit w(panels);
        // The action is a toggle, so a single trigger turns it on. The check that follows also
        // proves that a new window starts with it off.
        if (c.alignOnly) Menu(w, "EditAlignOnly");
        EXPECT_EQ(test::Control<QAction>(w, "EditAlignOnly")->isChecked(), c.alignOnly);
        const EditPanel which = QString(c.panel) == "rtfSeq" ? EditPanel::Seqs : EditPanel::Names;
        panels.panel(which).moveTo(c.caret, false);
        // Queued only for rows that expect a question, so that no unused answer is left for a
        // later row.
        if (c.message) ui.answerMessage(MsgResult::OK);
        SeqEditPanelView& view = View(w, c.panel);
        if (c.keys.isEmpty()) QTest::keyClick(&view, c.key);
        else QTest::keyClicks(&view, c.keys);
        // Read from the panels object rather than the widget, which shows that the edit reached
        // the data the window was built on.
        EXPECT_EQ(panels.panel(which).lines[2], c.lineAfter);
        // No key may add or remove a line, which matters most for Enter in the middle of one.
        EXPECT_EQ(panels.panel(which).lines.size(), 4u);
        EXPECT_EQ(ui.messages.size(), c.message ? 1u : 0u);
        // The host lives through the whole loop, so the list is emptied for the next row to count
        // from 0.
        ui.messages.clear();
    }
}

TEST_F(SeqEditWindow, ClipboardCommandsGoThroughTheRules) {
    SeqEditPanels panels({"ACGT", "GG"}, {"one", "two"}, 2, "NonProtein");
    frmSeqEdit w(panels);
    SeqEditPanelView& seqs = View(w, "rtfSeq");
    seqs.setFocus();
    // The window is not shown in this test, so setFocus alone may bring no focus event. Emitting
    // the signal by hand tells the window which panel is in use.
    emit seqs.focused();
    PanelText& text = panels.panel(EditPanel::Seqs);
    QClipboard& clipboard = *QGuiApplication::clipboard();

    // The end column is not included: columns 1 to 3 of ACGT select CG.
    text.select({2, 1}, {2, 3});
    Menu(w, "EditCut");  // the selection goes to the clipboard, then out of the panel
    EXPECT_EQ(clipboard.text(), "CG");
    EXPECT_EQ(text.lines[2], "AT");
    text.moveTo({3, 2}, false);
    QTest::keyClick(&seqs, Qt::Key_V, Qt::ControlModifier);  // Ctrl+V pastes through the rules too
    EXPECT_EQ(text.lines[3], "GGCG");

    // Only a, t and the gap get through, with t turned into u. The tab, the line break, 9 and x
    // are dropped, so GGCG becomes GGCGau- and no line is added.
    clipboard.setText("a\tt\r\n9x-");
    Menu(w, "EditPaste");
    EXPECT_EQ(text.lines[3], "GGCGau-");
    EXPECT_EQ(text.lines.size(), 4u);

    text.select({3, 0}, {3, 2});
    Menu(w, "EditCopy");
    EXPECT_EQ(clipboard.text(), "GG");
    EXPECT_EQ(text.lines[3], "GGCGau-");

    Menu(w, "EditAlignOnly");
    // The gap alone would be allowed in this mode, but the letter beside it makes the whole paste
    // fail, so AT does not even gain the gap.
    clipboard.setText("A-");
    text.moveTo({2, 0}, false);
    ui.answerMessage(MsgResult::OK);
    Menu(w, "EditPaste");
    EXPECT_EQ(ui.messages.back().text, kAlignOnlyInsertMsg);
    EXPECT_EQ(text.lines[2], "AT");

    // Undo goes back through the panel's own edits.
    QTest::keyClick(&seqs, Qt::Key_Z, Qt::ControlModifier);
    // The copy and the refused paste left no undo step, so the first undo takes back au- in one go
    // and the next one CG. Align-only mode is still on and does not stop undo from removing
    // letters.
    EXPECT_EQ(text.lines[3], "GGCG");
    Menu(w, "EditUndo");
    EXPECT_EQ(text.lines[3], "GG");
}

TEST_F(SeqEditWindow, MenusCarryTheirCaptionsAndShortcuts) {
    SeqEditPanels panels({"ACGT"}, {"one"}, 1, "NonProtein");
    frmSeqEdit w(panels);
    EXPECT_EQ(w.windowTitle(), "Sequence Editor");
    // The key name is part of the caption, set off by a run of blanks.
    EXPECT_EQ(test::Control<QAction>(w, "EditUndo")->text(), "Undo" + QString(54, ' ') + "Ctrl+Z");
    EXPECT_EQ(test::Control<QAction>(w, "EditPaste")->text(), "Paste" + QString(52, ' ') + "Ctrl+V");
    EXPECT_EQ(test::Control<QAction>(w, "EditFindNext")->text(), "Find next ");
    EXPECT_EQ(test::Control<QAction>(w, "EditFindNext")->shortcut(), QKeySequence("F3"));
    EXPECT_EQ(test::Control<QAction>(w, "EditCut")->shortcut(), QKeySequence("Ctrl+X"));
    // Ctrl+Z appears only as caption text and is not registered on the action; the keystroke is
    // sent to the panel view itself in the clipboard test.
    EXPECT_TRUE(test::Control<QAction>(w, "EditUndo")->shortcut().isEmpty());
    EXPECT_FALSE(test::Control<QAction>(w, "SeqDelete")->isEnabled());
    EXPECT_EQ(w.findChild<QLabel*>("sbStatusBarPanel1")->text(), "Number of sequence: 1");
    EXPECT_EQ(w.findChild<QLabel*>("sbStatusBarPanel3")->text(), "Insert");
}

TEST_F(SeqEditWindow, PanelsScrollInStepAndKeepTheirRowsEqual) {
    Lines seqs(200, std::string(500, 'A')), names(200, "n");
    SeqEditPanels panels(seqs, names, 200, "NonProtein");
    frmSeqEdit w(panels);
    // Scroll bars clamp values to a range that depends on the laid-out size, so the window is
    // shown before any value is set.
    w.show();
    SeqEditPanelView& right = View(w, "rtfSeq");
    SeqEditPanelView& left = View(w, "rtfSeqName");
    right.verticalScrollBar()->setValue(150);
    EXPECT_EQ(left.verticalScrollBar()->value(), 150);
    right.verticalScrollBar()->setValue(right.verticalScrollBar()->maximum());
    // Lines of 500 letters can need a horizontal bar that one-letter names do not, which could
    // give the panels different ranges. The left one must still reach the right one's maximum.
    EXPECT_EQ(left.verticalScrollBar()->value(), right.verticalScrollBar()->maximum());

    // A larger font on one side: both panels take its row height.
    QFont big = left.panelFont();
    big.setPointSize(20);
    // chooseFont and chooseColor are replaceable functions, so the test supplies the choice
    // itself; an empty optional stands for a cancelled dialog.
    w.chooseFont = [big](const QFont&) { return std::optional<QFont>(big); };
    Menu(w, "ViewSeqnamePanelFont");
    // The natural height follows each panel's own font, so it still differs although the rows are
    // drawn equally high.
    EXPECT_GT(left.naturalRowHeight(), right.naturalRowHeight());
    EXPECT_EQ(right.panelFont().pointSize(), 9);
    right.verticalScrollBar()->setValue(20);
    EXPECT_EQ(left.verticalScrollBar()->value(), 20);

    // Cancelled dialogs change nothing.
    w.chooseFont = [](const QFont&) { return std::nullopt; };
    w.chooseColor = [](const QColor&) { return std::nullopt; };
    for (const char* item : {"ViewSeqPanelFont", "ViewSeqPanelBackColor", "ViewSeqNamePanelForeColor",
                             "ViewSeqNamePanelBackColor"})
        Menu(w, item);
    EXPECT_EQ(right.panelFont().pointSize(), 9);
    EXPECT_EQ(right.background(), QColor(Qt::white));
    EXPECT_EQ(left.foreground(), QColor(Qt::black));
    w.chooseColor = [](const QColor&) { return std::optional<QColor>(QColor(255, 255, 200)); };
    Menu(w, "ViewSeqPanelBackColor");
    Menu(w, "ViewSeqNamePanelForeColor");
    EXPECT_EQ(right.background(), QColor(255, 255, 200));
    EXPECT_EQ(left.foreground(), QColor(255, 255, 200));
    ui.answerMessage(MsgResult::No);
    Menu(w, "SeqExit");
}

TEST_F(SeqEditWindow, AlignSeqHandsBackOnlyAcceptedEdits) {
    const Lines seqs0 = {"ACGU", "GGA"}, names0 = {"one", "two"};
    Lines seqs = seqs0, names = names0;
    // The longest sequence has 4 letters, so 99 is deliberately wrong: a length written back after
    // a refused edit would be noticed.
    std::int32_t n = 2, len = 99;
    bool aligned = true;
    const std::string type = "NonProtein";

    // Typing and leaving with No: all six arguments as they were.
    ui.answerMessage(MsgResult::No);
    // AlignSeq returns only once its window has closed, so the steps are arranged beforehand and
    // run when the window appears.
    test::WhenShown<frmSeqEdit>([](frmSeqEdit& w) {
        QTest::keyClicks(w.findChild<SeqEditPanelView*>("rtfSeq"), "ggg");
        test::Control<QAction>(w, "SeqExit")->trigger();
    });
    EXPECT_FALSE(frmSeqEdit::AlignSeq(seqs, names, n, len, type, aligned));
    EXPECT_EQ(seqs, seqs0);
    EXPECT_EQ(names, names0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(len, 99);
    EXPECT_TRUE(aligned);

    // A close by the program asks nothing and hands nothing back.
    test::WhenShown<frmSeqEdit>([](frmSeqEdit& w) { w.close(); });
    EXPECT_FALSE(frmSeqEdit::AlignSeq(seqs, names, n, len, type, aligned));
    EXPECT_EQ(seqs, seqs0);

    // Accepted: a new sequence typed in, lengths left unequal.
    ui.answerInput("three");
    // Answers are used in order: the first accepts the edits on leaving, the second leaves the
    // unequal lengths as they are.
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::No);
    test::WhenShown<frmSeqEdit>([](frmSeqEdit& w) {
        test::Control<QAction>(w, "SeqAddNew")->trigger();
        // Typed without moving the caret, so SeqAddNew must have put it in the new sequence. The
        // lower-case letters come back as ACGUACG.
        QTest::keyClicks(w.findChild<SeqEditPanelView*>("rtfSeq"), "acgtacg");
        test::Control<QAction>(w, "SeqExit")->trigger();
    });
    EXPECT_TRUE(frmSeqEdit::AlignSeq(seqs, names, n, len, type, aligned));
    EXPECT_EQ(seqs, (Lines{"ACGU", "GGA", "ACGUACG"}));
    EXPECT_EQ(names, (Lines{"one", "two", "three"}));
    EXPECT_EQ(n, 3);
    // The longest of 4, 3 and 7 letters; since they differ, aligned turns false.
    EXPECT_EQ(len, 7);
    EXPECT_FALSE(aligned);
}

TEST_F(SeqEditWindow, EmptyBufferStartsByAskingForAFirstSequence) {
    Lines seqs, names;
    std::int32_t n = 0, len = 0;
    bool aligned = false;
    // Cancelling the name question does not cancel the sequence, which gets the name Seq1 instead.
    ui.answerInput(std::nullopt);
    ui.answerMessage(MsgResult::Yes);
    test::WhenShown<frmSeqEdit>([](frmSeqEdit& w) {
        QTest::keyClicks(w.findChild<SeqEditPanelView*>("rtfSeq"), "MKV");
        test::Control<QAction>(w, "SeqExit")->trigger();
    });
    EXPECT_TRUE(frmSeqEdit::AlignSeq(seqs, names, n, len, "AA", aligned));
    EXPECT_EQ(seqs, (Lines{"MKV"}));
    EXPECT_EQ(names, (Lines{"Seq1"}));
    // A single sequence counts as aligned, so one Yes is enough on leaving and the flag turns from
    // false to true.
    EXPECT_TRUE(aligned);
    EXPECT_EQ(len, 3);
}

}  // namespace
}  // namespace korvi::sequence
