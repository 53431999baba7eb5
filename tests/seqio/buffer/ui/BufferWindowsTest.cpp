// The sequence-type window, the subset chooser and the sequence-file commands
// of the main window, driven by clicks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <optional>

#include "app/commands/SeqFileCommands.h"
#include "app/frmStart.h"
#include "foundation/clsIni.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "sequence/ui/frmShowCode.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/buffer/ui/frmSaveSubset.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::seqio {
namespace {

using namespace sequence;
using Strings = std::vector<std::string>;

using test::Click;
using test::Control;
using test::WhenShown;

// Drives the windows the way a user would and checks what the program holds afterwards. A
// WhenShown callback is set up before the call that opens its window, works the controls while the
// window is up, and the call's return value and output arguments are checked once it has closed.
// The sequence buffer is shared by the whole program, so the fixture clears it and its undo levels
// both before and after each test.
class BufferWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object before the first widget is made.
        test::EnsureQApplication();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    void TearDown() override { ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3()); }
};

TEST_F(BufferWindows, SeqTypeCloseBoxCancels) {
    // Values the window would not show at its start, so that any write to them on the way out
    // would be noticed. The callback presses no button, and the call must return false with 3 and
    // 5 untouched.
    std::int16_t type = 3, code = 5;
    WhenShown<frmGetSeqType>([](frmGetSeqType& w) {
        EXPECT_EQ(w.windowTitle(), "Sequence  Info");
        EXPECT_TRUE(Control<QRadioButton>(w, "Option1(0)")->isChecked());
        EXPECT_FALSE(Control<QComboBox>(w, "cboGenCode")->isEnabled());
        EXPECT_EQ(Control<QComboBox>(w, "cboGenCode")->itemText(0), "Standard (Trans_Table=1)");
    });
    EXPECT_FALSE(frmGetSeqType::GetSeqTypeParam(type, code, false));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(code, 5);
}

TEST_F(BufferWindows, SeqTypeProteinCodingWithCode) {
    std::int16_t type = 0, code = 0;
    WhenShown<frmGetSeqType>([](frmGetSeqType& w) {
        auto* label = Control<QLabel>(w, "lblGenCode");
        EXPECT_FALSE(label->isVisible());
        Click(w, "Option1(2)");
        // The chosen option is disabled while it is in force. Choosing another has to enable it
        // again, or the second click on Option1(2) below would do nothing and the type would come
        // back as 1.
        EXPECT_FALSE(Control<QRadioButton>(w, "Option1(2)")->isEnabled());
        EXPECT_TRUE(label->isVisible());
        // The list counts from 0 and the code handed back counts from 1, so index 6 returns as 7.
        Control<QComboBox>(w, "cboGenCode")->setCurrentIndex(6);
        EXPECT_EQ(label->text(), "Echinoderm mitochondrial");
        Click(w, "Option1(1)");
        EXPECT_FALSE(label->isVisible());
        Click(w, "Option1(2)");
        Click(w, "cmdDone");
    });
    EXPECT_TRUE(frmGetSeqType::GetSeqTypeParam(type, code, false));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(code, 7);  // the 7th entry, translation table 9

    // A type without a genetic code must leave the caller's code alone: 5 goes in and 5 comes out,
    // although the type changes to 1.
    code = 5;
    WhenShown<frmGetSeqType>([](frmGetSeqType& w) {
        Click(w, "Option1(1)");
        Click(w, "cmdDone");
    });
    EXPECT_TRUE(frmGetSeqType::GetSeqTypeParam(type, code, false));
    EXPECT_EQ(type, 1);
    EXPECT_EQ(code, 5);
}

// For tRNA the type is fixed: the four options are locked, and cmdDone with nothing touched gives
// type 2 and the first code, 1.
TEST_F(BufferWindows, SeqTypeForTRNA) {
    std::int16_t type = 0, code = 0;
    WhenShown<frmGetSeqType>([](frmGetSeqType& w) {
        EXPECT_EQ(w.windowTitle(), "Choose the genetic code relevant to tRNA");
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(Control<QRadioButton>(w, QString("Option1(%1)").arg(i))->isEnabled());
        Click(w, "cmdDone");
    });
    EXPECT_TRUE(frmGetSeqType::GetSeqTypeParam(type, code, true));
    EXPECT_EQ(type, 2);
    EXPECT_EQ(code, 1);
}

// The code table shows the chosen code, and nothing of the program changes.
TEST_F(BufferWindows, ShowCodeHasNoSideEffect) {
    // A type unlike anything chosen below, so that a window writing its choice into the buffer
    // would show up.
    tSeq().sSeqType = "AA";
    const GenCodeTable before = tGenCode();
    std::int16_t type = 0, code = 0;
    std::string shownCaption;
    WhenShown<frmGetSeqType>([&](frmGetSeqType& w) {
        Click(w, "Option1(2)");
        Control<QComboBox>(w, "cboGenCode")->setCurrentIndex(1);
        // The inner callback must be in place before cmdShowCode is clicked, because that click
        // opens the table. The caption is copied out into a variable of the test, as the table is
        // gone by the time it is checked.
        WhenShown<frmShowCode>([&](frmShowCode& table) { shownCaption = table.windowTitle().toStdString(); });
        Click(w, "cmdShowCode");
    });
    EXPECT_FALSE(frmGetSeqType::GetSeqTypeParam(type, code, false));
    // Index 1 is code 2, so its number has to appear in the caption.
    EXPECT_NE(shownCaption.find('2'), std::string::npos) << shownCaption;
    EXPECT_EQ(tSeq().sSeqType, "AA");
    EXPECT_EQ(tGenCode().lTransTableID, before.lTransTableID);
    EXPECT_EQ(tGenCode().AAByCodon, before.AAByCodon);
}

// Gives s1 to s10 lengths of 1 to 10, so no two sequences are alike. The sequences are appended
// but the count is set outright to 10, so the two agree only if the buffer was empty before.
void FillTen() {
    SeqBuffer& b = tSeq();
    for (int i = 1; i <= 10; ++i) {
        b.sSeq.push_back(std::string(static_cast<std::size_t>(i), 'A'));
        b.sSeqName.push_back("s" + std::to_string(i));
    }
    b.lNumSeq = 10;
}

// Rows read like "01. s1", so a two-digit prefix finds one row. Rows selected earlier are not
// cleared here; the caller does that first.
void Select(QListWidget& list, const QString& prefix) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->text().startsWith(prefix)) list.item(i)->setSelected(true);
    }
}

TEST_F(BufferWindows, SubsetKeepsChosenInBufferOrder) {
    FillTen();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // Answers the help box raised by pressing cmdDone while the right-hand list is still empty.
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmSaveSubset>([](frmSaveSubset& w) {
        EXPECT_EQ(w.windowTitle(), "Save subset of sequences");
        auto* left = Control<QListWidget>(w, "List1");
        auto* right = Control<QListWidget>(w, "List2");
        EXPECT_EQ(left->item(0)->text(), "01. s1");
        Click(w, "cmdDone");  // nothing chosen: help, the window stays
        EXPECT_TRUE(w.isVisible());
        // Chosen out of order on purpose: 5, 2, 9 must come back as s2, s5, s9. The rows also have
        // to keep their numbers as others leave the list; if they were renumbered after s5 and s2
        // had gone, "09" would no longer find s9.
        for (const char* n : {"05", "02", "09"}) {
            left->clearSelection();
            Select(*left, n);
            Click(w, "cmdShiftRight");
        }
        EXPECT_EQ(right->count(), 3);
        Click(w, "cmdDone");
    });
    EXPECT_TRUE(frmSaveSubset::HandleSubSet(false));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Help");
    EXPECT_EQ(tSeq().lNumSeq, 3);
    EXPECT_EQ(tSeq().sSeqName, (Strings{"s2", "s5", "s9"}));
}

TEST_F(BufferWindows, SubsetDeleteAllAndCancel) {
    FillTen();
    WhenShown<frmSaveSubset>([](frmSaveSubset& w) {
        EXPECT_EQ(w.windowTitle(), "Delete sequences");
        EXPECT_FALSE(Control<QPushButton>(w, "cmdShiftRightAll")->isVisible());
        // In delete mode the right-hand list holds what is to go. Moving all ten is allowed and
        // leaves a count of 0, with the call still returning true.
        Control<QListWidget>(w, "List1")->selectAll();
        Click(w, "cmdShiftRight");
        Click(w, "cmdDone");
    });
    EXPECT_TRUE(frmSaveSubset::HandleSubSet(true));
    EXPECT_EQ(tSeq().lNumSeq, 0);

    FillTen();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // An empty optional stands for Cancel in the input box that cmdFind1 opens.
    ui.answerInput(std::nullopt);
    WhenShown<frmSaveSubset>([](frmSaveSubset& w) {
        auto* left = Control<QListWidget>(w, "List1");
        left->item(3)->setSelected(true);
        Click(w, "cmdFind1");  // the highlight goes even when the search is cancelled
        EXPECT_TRUE(left->selectedItems().isEmpty());
        // Moving rows between the lists must not touch the buffer: after cmdCancel all ten
        // sequences are still there.
        Click(w, "cmdShiftRightAll");
        Click(w, "cmdCancel");
    });
    EXPECT_FALSE(frmSaveSubset::HandleSubSet(false));
    EXPECT_EQ(tSeq().lNumSeq, 10);
}

// The main window's open command: dialog, type window, buffer, panels, menus.
TEST_F(BufferWindows, MainWindowOpensAFile) {
    test::TempFolder folder;
    // Settings of its own: the load enters the file into the recent-file list.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer from getenv. The optional
    // keeps a variable that was not set apart from one set to an empty string, which decides how
    // it is put back at the end.
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    // Closed after the variable has changed, so that settings opened under the former folder do
    // not stay in use.
    CloseIni();
    test::WriteWholeFile(folder / "a.fas", ">x\nACGT\n>y\nACGA\n");
    test::ScriptedHost ui;
    test::UseHost use(ui);
    app::frmStart main;
    ui.answerFile(folder / "a.fas");
    // Accepts the type the window offers at its start, which for this file ends as NonProtein in
    // the menu text below.
    WhenShown<frmGetSeqType>([](frmGetSeqType& w) { Click(w, "cmdDone"); });
    app::FileOpenSeqFile(main);
    // The buffer holds nucleotides with U, so the T of the file's ACGT arrives as U; ACGA has none
    // and stays as it is.
    EXPECT_EQ(tSeq().sSeq, (Strings{"ACGU", "ACGA"}));
    EXPECT_EQ(main.panelText(1).toStdString(), folder / "a.fas");
    // Panel 3 shows the sequence length, 4, and panel 4 the number of sequences, 2.
    EXPECT_EQ(main.panelText(3), "4");
    EXPECT_EQ(main.panelText(4), "2");
    EXPECT_TRUE(main.RichTextBox1()->toPlainText().contains("x ACGT"));
    EXPECT_EQ(main.menuItem("SeqChType")->text(), "Change Seq. Type (Current:NonProtein)");
    EXPECT_TRUE(main.menuEnabled("FileConvert"));

    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    // Closed before the variable is put back, so that later tests do not go on with settings from
    // this temporary folder.
    CloseIni();
    saved ? setenv("XDG_CONFIG_HOME", saved->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace korvi::seqio
