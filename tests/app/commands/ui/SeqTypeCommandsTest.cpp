// The Sequences-menu commands on the main window: every one of them chosen
// from the menu, through the real type window and subset chooser, with the
// menu states of the main window and the coloured views in its display.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <functional>

#include "app/LargeTextView.h"
#include "app/frmStart.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {
namespace seqtype_commands {

using Strings = std::vector<std::string>;
using namespace sequence;

// Parameters come by value and are moved into the new buffer. The undo levels are shared by the
// program, so they are emptied first. Otherwise a level from an earlier load could be restored
// over this data. The sequences are marked as RNA whatever the type.
void Load(Strings names, Strings seqs, const std::string& type, std::int16_t frame) {
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    tSeq() = test::MakeBuffer(std::move(names), std::move(seqs), type);
    tSeq().bIsRNA = true;
    tSeq().iReadingFrame = frame;
}

// The name must be that of an existing button in the window, as the result of the search is used
// unchecked.
void Click(QWidget& w, const char* name) { w.findChild<QAbstractButton*>(name)->click(); }

// The sequence buffer, its undo levels and the genetic code are global, so they outlive a window.
// SetUp puts code 1 back and TearDown empties the undo levels, which keeps the cases independent
// of their order.
class SeqTypeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is built.
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        // A known text, so that a command that shows nothing can be told from one that does.
        window->RichTextBox1()->setPlainText("before");
        std::string name;
        GetGenCode(1, tGenCode(), name);
    }
    void TearDown() override {
        // The window goes while the scripted host is still in use, since the members are destroyed
        // only after TearDown.
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }
    bool On(const char* item) const { return window->menuEnabled(item); }
    std::string Caption() const { return window->menuItem("SeqChType")->text().toStdString(); }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
};

const Strings kNames{"a", "b", "c"};
// Five codons each, differing only in synonymous third positions (AAA/AAG, CCC/CCU, GGG/GGA,
// UUU/UUC), so that all three translate to MKPGF while no two are equal as codons.
const Strings kCodons{"AUGAAACCCGGGUUU", "AUGAAGCCCGGAUUU", "AUGAAACCUGGGUUC"};

TEST_F(SeqTypeCommand, EveryCommandFromTheMenuWithUndoThreeDeepAndBack) {
    Load(kNames, kCodons, "NonProtein", 0);
    const SeqBuffer start = tSeq();

    // Change Seq. Type to the vertebrate mitochondrial code in the real window.
    test::WhenModalNamed("frmGetSeqType", [](QWidget& w) {
        Click(w, "Option1(2)");
        w.findChild<QComboBox*>("cboGenCode")->setCurrentIndex(1);
        Click(w, "cmdDone");
    });
    // The command stays in the modal window until it closes, so the handler that works the window
    // has to be set beforehand.
    window->runCommand("SeqChType");
    EXPECT_EQ(tSeq().sSeqType, "VertMtDNA");
    // Loaded with frame 0; choosing a coding type sets it to 1.
    EXPECT_EQ(tSeq().iReadingFrame, 1);
    EXPECT_EQ(Caption(), "Change Seq. Type (Current:VertMtDNA)");
    EXPECT_TRUE(On("SeqAA") && On("SeqCodPos1") && On("SeqCodView") && !On("SeqCod") && !On("SeqRes"));
    // Kept with its type and frame: the later steps start again from this state and compare with
    // it.
    const SeqBuffer coding = tSeq();

    for (const char* view : {"SeqViewPlain", "SeqViewBuffer", "SeqViewPretty"}) {
        window->RichTextBox1()->setPlainText("before");
        window->runCommand(view);
        // These ten bases occur only in sequence b and hold no U, so they read the same in a view
        // that writes T for U.
        EXPECT_NE(Display().find("GAAGCCCGGA"), std::string::npos) << view << Display();
        EXPECT_EQ(tSeq(), coding) << view;
    }
    for (const char* view : {"SeqCodView", "SeqCodView1"}) {
        ui.answerInput("5");
        window->runCommand(view);
        EXPECT_NE(Display().find("a  AUG AAA CCC GGG UUU"), std::string::npos) << view << Display();
    }

    window->runCommand("SeqCodPos3");  // level 1
    // The third bases of AUG AAA CCC GGG UUU.
    EXPECT_EQ(tSeq().sSeq[0], "GACGU");
    EXPECT_TRUE(!On("SeqAA") && !On("SeqCodPos3") && On("SeqRes"));
    // The extracted bases no longer count as codons, so a coding type is chosen again before the
    // next extraction.
    test::WhenModalNamed("frmGetSeqType", [](QWidget& w) {
        Click(w, "Option1(2)");
        w.findChild<QComboBox*>("cboGenCode")->setCurrentIndex(0);
        Click(w, "cmdDone");
    });
    window->runCommand("SeqChType");
    window->runCommand("SeqCodPos12");  // level 2
    // From GAC the first two bases GA, and from the incomplete last codon GU both.
    EXPECT_EQ(tSeq().sSeq[0], "GAGU");
    // Set directly, without the type window, to make the remaining bases count as codons for the
    // next extraction.
    tSeq().sSeqType = "Standard";
    tSeq().iReadingFrame = 1;
    window->runCommand("SeqCodPos1");  // level 3
    tSeq().sSeqType = "Standard";
    tSeq().iReadingFrame = 1;
    window->runCommand("SeqCodPos2");  // a fourth: the oldest level goes
    EXPECT_EQ(iNumUndo(), 3);
    // The four extractions started from the 15 bases, GACGU, GAGU and GU. With the first of these
    // dropped, three restores give GU, GAGU and then GACGU.
    for (int k = 0; k < 3; ++k) window->runCommand("SeqRes");
    EXPECT_EQ(tSeq().sSeq[0], "GACGU");
    EXPECT_FALSE(On("SeqRes"));

    // Translation and back, and the duplicates of the translations.
    tSeq() = coding;
    window->runCommand("SeqAA");
    // None of these codons is read differently by the standard and the vertebrate mitochondrial
    // code, so the result doesn't depend on which of the two is in force.
    EXPECT_EQ(tSeq().sSeq, (Strings{"MKPGF", "MKPGF", "MKPGF"}));
    // The way back from a translation is SeqCod; SeqRes stays off.
    EXPECT_TRUE(On("SeqCod") && !On("SeqAA") && !On("SeqRes") && !On("SeqCodView"));
    EXPECT_EQ(Caption(), "Change Seq. Type (Current: AA)");
    window->runCommand("SeqDelDup");
    // Three equal proteins become one, whose name joins the three names.
    EXPECT_EQ(tSeq().sSeqName, (Strings{"a_b_c"}));
    EXPECT_NE(Display().find("KORVI has kept 1 unique sequences."), std::string::npos);
    window->runCommand("SeqCod");
    // All three codon sequences return, although only one protein was left in the buffer.
    EXPECT_EQ(tSeq(), coding);
    EXPECT_TRUE(On("SeqAA") && !On("SeqCod"));

    // Delete the second sequence in the real chooser.
    test::WhenModalNamed("frmSaveSubset", [](QWidget& w) {
        auto* list = w.findChild<QListWidget*>("List1");
        // Rows count from 0, so this is sequence b.
        list->item(1)->setSelected(true);
        Click(w, "cmdShiftRight");
        Click(w, "cmdDone");
    });
    window->runCommand("SeqDelete");
    EXPECT_EQ(tSeq().sSeqName, (Strings{"a", "c"}));
    EXPECT_EQ(window->panelText(4).toStdString(), "2");
    EXPECT_EQ(window->panelText(3).toStdString(), "15");
    (void)start;
}

TEST_F(SeqTypeCommand, ClosingTheTypeWindowCancels) {
    Load(kNames, {"MKTW", "MKTL", "MRTL"}, "AA", 0);
    const SeqBuffer before = tSeq();
    test::WhenModalNamed("frmGetSeqType", [](QWidget& w) {
        // A choice is made before closing, so the case fails if the click alone already changes
        // the buffer.
        Click(w, "Option1(0)");
        w.close();
    });
    window->runCommand("SeqChType");
    EXPECT_EQ(tSeq(), before);
    // Load writes to the buffer behind the window's back, so the caption names no current type
    // unless the command goes through.
    EXPECT_EQ(Caption(), "Change Seq. Type");
}

TEST_F(SeqTypeCommand, ColoredViewsShowEverySequenceAndSayWhenThereIsNone) {
    Load(Strings(600, "n"), Strings(600, "ACGU"), "NonProtein", 0);
    window->runCommand("SeqViewBuffer");
    std::string shown = Display();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n') >= 600, true);
    // The buffer view writes the loaded ACGU with T, while the pretty view below keeps the U.
    EXPECT_NE(shown.find("n ACGT"), std::string::npos) << shown.substr(0, 200);
    window->runCommand("SeqViewPretty");
    shown = Display();
    std::size_t rows = 0;
    for (std::size_t at = shown.find("n ACGU"); at != std::string::npos; at = shown.find("n ACGU", at + 1)) ++rows;
    EXPECT_EQ(rows, 600u);

    // 130 aligned columns: blocks of 62, 62 and 6.
    Load({"x", "y"}, {std::string(130, 'A'), std::string(130, 'A')}, "NonProtein", 0);
    window->runCommand("SeqViewPretty");
    shown = Display();
    // The blank after the run shows that the block ends at exactly 62 columns.
    EXPECT_NE(shown.find("x " + std::string(62, 'A') + " "), std::string::npos);
    EXPECT_NE(shown.find("x " + std::string(6, 'A') + " "), std::string::npos);

    // 5,000 sites: the coloured view cuts to the first 1,000 after saying so,
    // the paged view shows every site.
    Load({"x", "y"}, {std::string(5000, 'C'), std::string(5000, 'C')}, "NonProtein", 0);
    ui.answerMessage(MsgResult::OK);
    window->runCommand("SeqViewBuffer");
    // The earlier views in this case must have shown no box, or the count would be above one; the
    // next check also reads the first entry.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The longest sequence length = 5000.\r\nOnly the first 1000 bp are shown.\r\n\r\n"
                                   "To have a complete view, click 'Edit|Edit Sequences'");
    shown = Display();
    EXPECT_NE(shown.find("x " + std::string(1000, 'C')), std::string::npos);
    // One C more than the limit must not be found, which proves the cut.
    EXPECT_EQ(shown.find(std::string(1001, 'C')), std::string::npos);
    window->runCommand("SeqViewPretty");
    shown = Display();
    // Counted, not searched for as one run, because this view breaks the sequences into blocks.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 'C'), 2 * 5000);
    ui.messages.clear();

    Load({}, {}, "NonProtein", 0);
    for (const char* view : {"SeqViewPlain", "SeqViewBuffer", "SeqViewPretty", "SeqCodView", "SeqCodView1"}) {
        window->RichTextBox1()->setPlainText("before");
        window->runCommand(view);
        EXPECT_EQ(Display(), "No sequence in memory.") << view;
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A coloured view over a report in the large view: stopped while it is laid
// out, the report stays in sight; shown, the view takes the report's place.
TEST_F(SeqTypeCommand, AColouredViewTakesTheLargeViewsPlaceOnlyWhenItIsShown) {
    std::string report;
    // Grows until just past the limit, so that the report goes to the large view.
    for (int k = 0; report.size() <= kLargeReportBytes; ++k) report += "line " + std::to_string(k) + "\r\n";
    ShowReportText(*window->RichTextBox1(), report);
    // A QPointer turns null when its object is destroyed, so it tells whether the report's view
    // still lives without touching a deleted object.
    const QPointer<QObject> large = const_cast<LargeTextView*>(LargeViewOf(*window->RichTextBox1()));
    ASSERT_NE(large, nullptr);
    Load(Strings(60, "n"), Strings(60, std::string(1000, 'C')), "NonProtein", 0);
    tSeq().bAligned = false;  // a row for each sequence

    ui.requestCancelAfter(30);  // halfway through the rows, each laid out as it comes
    window->runCommand("SeqViewPretty");
    QApplication::processEvents();  // where a view that has ended goes
    EXPECT_NE(large, nullptr) << "the report went for a view that was never shown";
    // The same view as before, not a new one built from the report.
    EXPECT_EQ(LargeViewOf(*window->RichTextBox1()), large.data());

    test::ScriptedHost again;  // who presses no Stop
    test::UseHost useAgain{again};
    window->runCommand("SeqViewPretty");
    QApplication::processEvents();
    EXPECT_EQ(LargeViewOf(*window->RichTextBox1()), nullptr);
    EXPECT_NE(Display().find("n " + std::string(62, 'C')), std::string::npos) << Display().substr(0, 300);
}

}  // namespace seqtype_commands
}  // namespace
}  // namespace korvi::app
