// RSCU, CAI, CAAI and the amino-acid adaptation index driven through the main
// window and the codon-usage window with the scripted Host, on a copy of the
// shipped reference files.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <filesystem>
#include <functional>

#include "analysis/codonusage/CutRecord.h"
#include "analysis/codonusage/ui/frmCodFreq.h"
#include "app/frmStart.h"
#include "foundation/DataFolder.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "analysis/codonusage/ui/CodonCommandFixture.h"

namespace korvi::analysis::codonusage {
namespace {

namespace fs = std::filesystem;

// Run with nothing chosen yet takes every sequence, as "Add all" does;
// without `press`, the close box.
void WhenShown(std::function<void(frmCodFreq&)> look, const char* press) {
    // The two arguments are captured by value, because the action runs later, when the window is
    // up.
    const auto takeAllForRun = [look, press](frmCodFreq& w) {
        look(w);
        // The look step may itself have closed the window, and press may be null, so both are
        // checked before press is made into a string. A choice already made by the test is left as
        // it is.
        if (w.isVisible() && press && std::string(press) == "cmdDone" && w.findChild<QListWidget*>("List2")->count() == 0)
            w.findChild<QPushButton*>("cmdShiftRightAll")->click();
    };
    test::WhenModalThenPress<frmCodFreq>(takeAllForRun, press);
}

// Fetches a control by name and type. The name is reported when nothing matches, since the null
// pointer that is then returned would not tell which control was meant.
template <class T>
T* Find(frmCodFreq& w, const char* name) {
    auto* control = w.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Moves sequences across one at a time, so that the list of chosen ones gets the order given here.
// Rows are found by the number in their text and not by position, because positions in the left
// list shift once an item has moved.
void Choose(frmCodFreq& w, std::initializer_list<int> rows) {
    auto* list = Find<QListWidget>(w, "List1");
    for (int row : rows) {
        // Clears what an earlier round left selected, so that one click moves a single row.
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(QString::number(row) + "."))
                list->item(i)->setSelected(true);
        Find<QPushButton>(w, "cmdShiftRight")->click();
    }
}

// Gives an mRNA of 102 bases: a start codon, 30 Glu codons, two Ala codons and a stop codon. Gene
// 0 has 3 GAA and 27 GAG, gene 6 has 9 GAA and 21 GAG, and gene 7 equals gene 0 again.
std::string Gene(int i) {
    // Glu codons in a share that differs between genes, so that CAI spreads.
    std::string s = "AUG";
    for (int k = 0; k < 30; ++k) s += k < i % 7 + 3 ? "GAA" : "GAG";
    return s + "GCUGCAUAA";
}

// Gives each test its own copy of the four reference files and a fresh set of genes. The tests may
// therefore add, change or delete records without touching the shipped files.
class CodFreqCommand : public test::CodonCommandTest {
protected:
    void SetUp() override {
        CodonCommandTest::SetUp();
        for (const char* name : {"EmbossCut.Bin", "BacteriaTRNA.BIN", "ArchaeaTRNA.BIN", "EukaryoteTRNA.BIN"})
            fs::copy_file(std::string(KORVI_SOURCE_DIR) + "/data/" + name, data / name);
        // From here on the program looks for its reference files in the copy, so this must come
        // before a command opens the window.
        SetDataFolder(data.path());
        SetBuffer(5, "Protein");
    }
    // The data folder is a setting outside the fixture, so it is reset here. Otherwise it would go
    // on pointing at this test's temporary folder.
    void TearDown() override {
        SetDataFolder("");
        CodonCommandTest::TearDown();
    }
    // Replaces the shared buffer with n genes named g1, g2 and so on. The genetic code is kept
    // elsewhere and is not changed, so a test that depends on it has to set or check it itself.
    void SetBuffer(int n, const char* type) {
        sequence::SeqBuffer& b = sequence::tSeq();
        // Assigning an empty buffer first clears what an earlier call or test stored, including
        // fields that are not filled below.
        b = {};
        for (int i = 0; i < n; ++i) {
            b.sSeq.push_back(Gene(i));
            b.sSeqName.push_back("g" + std::to_string(i + 1));
        }
        b.lNumSeq = n;
        b.sSeqType = type;
    }

    test::TempFolder data;
};

TEST_F(CodFreqCommand, RSCUInChosenOrderWithTheLengthFilter) {
    // Nine bases are exactly the minimum length, and a sequence must be longer than that to be
    // counted.
    sequence::tSeq().sSeq[1] = "GAAGAAGAG";  // exactly the minimum: left out
    ui.answerFile("");                     // the save dialog comes at once: cancelled
    WhenShown(
        [](frmCodFreq& w) {
            EXPECT_EQ(w.windowTitle(), "Measuring codon usage by RSCU");
            EXPECT_FALSE(Find<QComboBox>(w, "cboSpecies")->isVisibleTo(&w));
            Find<QCheckBox>(w, "chkDetailedOut")->click();
            // The order is deliberately not ascending, and it includes the sequence that is too
            // short, so one run checks both the order and the filter.
            Choose(w, {5, 2, 3});
        },
        "cmdDone");
    window->runCommand("AnaCodUsageRSCU");
    EXPECT_TRUE(Shows("Codon frequencies and RSCU are tabulated separately below:"));
    // Sequence 5 was chosen before sequence 3 and so must be printed first; the output follows the
    // choice and not the buffer.
    EXPECT_LT(Display().find("\ng5 "), Display().find("\ng3 "));
    EXPECT_EQ(Display().find("\ng2 "), std::string::npos);
    EXPECT_TRUE(Shows("\nPooled "));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(ui.fileDialogs.size(), 1u);

    // Amino-acid data: refused before the window.
    SetBuffer(2, "AA");
    // Without a genetic code as well as with the amino acid type, the command must refuse; the
    // test after this one keeps the code in place.
    sequence::tGenCode().lTransTableID = 0;
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaCodUsageRSCU");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("The sequences were marked as amino acid sequences", 0), 0u);
}

// Amino acids translated from codons keep their genetic code, yet hold no
// codon to count: RSCU refuses them as CAI does, before its window, and the
// display keeps what it showed.
TEST_F(CodFreqCommand, AminoAcidsUnderAGeneticCodeAreRefused) {
    for (const char* command : {"AnaCodUsageRSCU", "AnaCodUsageCAI"}) {
        SCOPED_TRACE(command);
        SetBuffer(2, "AA");
        sequence::tSeq().sSeq = {"MKVLAAGIVGLLLA", "MSTNPKPQRKTKRN"};
        // Makes sure a genetic code is set, so that the refusal below can come only from the type
        // of the data.
        ASSERT_NE(sequence::tGenCode().lTransTableID, 0);
        // The loop reads message 0 in each round, so the message of the round before has to go.
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        window->runCommand(command);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text.rfind("The sequences were marked as amino acid sequences", 0), 0u)
            << ui.messages[0].text;
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        EXPECT_EQ(Display(), "before");
    }
}

TEST_F(CodFreqCommand, CAIWithDetailsW2AndTheHistogram) {
    // The histogram is offered for 21 sequences and not for 20, so this run sits just above the
    // limit and the second run just at it.
    SetBuffer(21, "Protein");
    // Answers are used up in the order they are queued, which must be the order of the questions:
    // first the histogram, then saving.
    ui.answerMessage(MsgResult::Yes);  // the histogram
    ui.answerMessage(MsgResult::No);   // no saving
    WhenShown(
        [](frmCodFreq& w) {
            EXPECT_EQ(w.windowTitle(), "Measuring codon usage by CAI");
            auto* species = Find<QComboBox>(w, "cboSpecies");
            EXPECT_GT(species->count(), 100);
            // Matched by its beginning, because the names in the list come from fields of fixed
            // width and may end in blanks.
            species->setCurrentIndex(species->findText("Escherichia coli K12", Qt::MatchStartsWith));
            Find<QCheckBox>(w, "chkDetailedOut")->click();
            Find<QCheckBox>(w, "chkExclude1stCodon")->click();
        },
        "cmdDone");
    window->runCommand("AnaCodUsageCAI");
    EXPECT_TRUE(Shows("Output of codon adaptation index (CAI) from KORVI"));
    EXPECT_TRUE(Shows("Reference species: Escherichia coli K12"));
    EXPECT_TRUE(Shows("Please note that w is obtained from a set of highly expressed genes,"));
    EXPECT_TRUE(Shows("Output for sequence: g21"));
    EXPECT_TRUE(Shows("CAI2 = "));
    EXPECT_TRUE(Shows("g1         99"));  // the first codon cut off the copy only
    // Leaving out the first codon shortens the reported length from 102 to 99, but the sequence in
    // the buffer must keep all its bases.
    EXPECT_EQ(sequence::tSeq().sSeq[0].size(), 102u);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Do you wish to have a histogram of the CAI values?");
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].xName, "CAI");
    EXPECT_EQ(ui.charts[0].yName, "Freqquency");

    // With W2 one CAI column; 20 sequences ask no histogram question.
    SetBuffer(20, "Protein");
    ui.messages.clear();
    ui.answerMessage(MsgResult::No);
    // The window is new in this run, so the options of the first run have to be chosen again if
    // they are wanted.
    WhenShown([](frmCodFreq& w) { Find<QCheckBox>(w, "chkW2")->click(); }, "cmdDone");
    window->runCommand("AnaCodUsageCAI");
    EXPECT_TRUE(Shows("Seq    SeqLen       CAI\n"));  // names of 3 cut the heading
    // A single message proves that the histogram question was not asked.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Do you wish to save the output to a file");
}

TEST_F(CodFreqCommand, TRNASetsAndTheCAAIItem) {
    // With five sequences there is no histogram question, so the caution and the question about
    // saving are the two messages to answer.
    ui.answerMessage(MsgResult::OK);  // the caution for prokaryotes
    ui.answerMessage(MsgResult::No);  // no saving
    WhenShown(
        [](frmCodFreq& w) {
            Find<QRadioButton>(w, "optTRNARef")->click();
            EXPECT_TRUE(Find<QComboBox>(w, "cboKingdom")->isVisibleTo(&w));
            // Adding species belongs to the codon tables; with a tRNA set chosen the button is
            // hidden.
            EXPECT_FALSE(Find<QPushButton>(w, "cmdAdd")->isVisibleTo(&w));
            EXPECT_EQ(Find<QComboBox>(w, "cboSpecies")->currentIndex(), 10);  // eukaryotes, the 11th
            auto* kingdom = Find<QComboBox>(w, "cboKingdom");
            kingdom->setCurrentIndex(0);
            // Setting the index from code does not send activated, which Qt keeps for a choice
            // made by the user. The test sends it so that the window loads the other kingdom.
            emit kingdom->activated(0);
            EXPECT_EQ(Find<QComboBox>(w, "cboSpecies")->currentIndex(), 0);
            // Compares the file name while taking the folder from the window's own path, so the
            // set must change within the same folder.
            EXPECT_EQ(w.currentFile(), fs::path(w.currentFile()).parent_path().string() + "/BacteriaTRNA.BIN");
        },
        "cmdDone");
    window->runCommand("AnaCodUsageCAI");
    EXPECT_TRUE(Shows("Reference species: Bacillus_subtilis_16"));
    ASSERT_GE(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("Be cautious in using tRNA-derived reference set", 0), 0u);

    ui.messages.clear();
    // Only the question about saving is answered here, as this command is not expected to show the
    // caution again.
    ui.answerMessage(MsgResult::No);
    WhenShown(
        [](frmCodFreq& w) {
            EXPECT_EQ(w.windowTitle(), "Measuring codon usage by CAAI");
            // The tRNA set is already chosen when this command opens the window, with no click
            // from the test.
            EXPECT_TRUE(Find<QRadioButton>(w, "optTRNARef")->isChecked());
        },
        "cmdDone");
    window->runCommand("AnaCodUsageCAAI");
    EXPECT_TRUE(Shows("Output of codon adaptation index (CAAI) from KORVI"));
    EXPECT_TRUE(Shows("NewCAAI is CAAI rescaled to the 0-1 range."));
}

TEST_F(CodFreqCommand, AminoAcidIndexCancelsAndShortSequences) {
    // Cancel and the close box leave the display alone.
    WhenShown([](frmCodFreq&) {}, "cmdCancel");
    window->runCommand("AnaCodUsageCAI");
    // A null press stands for the window's close box, which must act just like Cancel.
    WhenShown([](frmCodFreq&) {}, nullptr);
    window->runCommand("AnaCodUsageCAI");
    EXPECT_EQ(Display(), "before");
    EXPECT_TRUE(ui.messages.empty());

    ui.answerMessage(MsgResult::OK);
    // The genes have 102 bases, so a minimum of 200 leaves none of the five to work on.
    WhenShown([](frmCodFreq& w) { Find<QLineEdit>(w, "txtMinLen")->setText("200"); }, "cmdDone");
    window->runCommand("AnaCodUsageCAI");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "You have chosen 5 sequences to computate CAI, but all are shorter than the "
                                   "specified minimum length of 200.");
    EXPECT_EQ(Display(), "before");

    // Amino acid data, which RSCU and CAI refuse, are what this index needs.
    SetBuffer(3, "AA");
    sequence::tSeq().sSeq = {"MKVLAAGIVGLLLA", "MSTNPKPQRKTKRNTNRRPQ", "MAAAAAAAAAK"};
    ui.messages.clear();
    ui.answerMessage(MsgResult::No);
    WhenShown([](frmCodFreq& w) { EXPECT_EQ(w.windowTitle(), "Measuring codon usage by AAAI"); }, "cmdDone");
    window->runCommand("AnaAAAI");
    EXPECT_TRUE(Shows("Output of amino acid adaptation index (AAAI) from KORVI"));
    EXPECT_TRUE(Shows("Reference species: "));
}

TEST_F(CodFreqCommand, AddAndChangeSpeciesOnACopy) {
    std::string table;
    // Each count equals the codon's index, so the last row, UUU, carries 63 and is easy to
    // recognise in the file and on the clipboard.
    for (std::size_t i = 0; i < 64; ++i)
        table += sequence::CodonTexts()[i] + " " + sequence::tGenCode().AAByCodon[i] + " 0 0 " + std::to_string(i) +
                 "\n";
    test::WriteWholeFile(data / "Mine.cut", table);
    const std::string file = data / "EmbossCut.Bin";
    // The number of shipped species is read and not written down here, so the test still holds
    // when the shipped table grows.
    const auto before = ReadCutFile(file).size();
    // Three messages are expected while the window is open, and their answers are queued in the
    // order of the clicks below.
    ui.answerMessage(MsgResult::OK);  // added
    ui.answerMessage(MsgResult::OK);  // modified
    ui.answerMessage(MsgResult::OK);  // copied to the clipboard
    WhenShown(
        [&](frmCodFreq& w) {
            Find<QPushButton>(w, "cmdAdd")->click();
            // Adding swaps the panel for choosing sequences for the one that takes a table file;
            // after the change has been made the first panel comes back.
            EXPECT_TRUE(Find<QGroupBox>(w, "frModifyCut")->isVisibleTo(&w));
            EXPECT_FALSE(Find<QGroupBox>(w, "frChooseSeq")->isVisibleTo(&w));
            Find<QLineEdit>(w, "txtFile")->setText(QString::fromStdString(data / "Mine.cut"));
            Find<QPushButton>(w, "cmdChangeNow")->click();
            auto* species = Find<QComboBox>(w, "cboSpecies");
            // The list must be reloaded after the record is added, with the new species selected.
            EXPECT_EQ(species->currentText(), "Mine");
            species->setCurrentIndex(0);
            Find<QPushButton>(w, "cmdChange")->click();
            // The path is entered again for the second operation and is not assumed to have been
            // kept.
            Find<QLineEdit>(w, "txtFile")->setText(QString::fromStdString(data / "Mine.cut"));
            Find<QPushButton>(w, "cmdChangeNow")->click();
            EXPECT_EQ(species->itemText(0), "Mine");
            EXPECT_TRUE(Find<QGroupBox>(w, "frChooseSeq")->isVisibleTo(&w));
            // The table viewer of the chosen species, closed at once.
            test::WhenFound<QWidget>(
                "the species' table", [&w] { return test::ModalShown() != &w ? test::ModalShown() : nullptr; },
                [](QWidget& grid) { EXPECT_EQ(grid.windowTitle(), "Ref. codon freq. for Mine                "); });
            // The watcher above has to be in place first, because the click opens a second modal
            // window. The watcher skips the codon usage window itself and waits for another one.
            Find<QPushButton>(w, "cmdView")->click();
            // Lines on the clipboard end in CR LF, so the text would leave an empty last piece,
            // which is dropped. That leaves the heading and 64 codons, 65 lines.
            const QStringList clip = QApplication::clipboard()->text().split("\r\n", Qt::SkipEmptyParts);
            ASSERT_EQ(clip.size(), 65);
            EXPECT_EQ(clip[0], "Amino acid\tCodon\tCodon Freq.");
            EXPECT_EQ(clip[64], "F\tUUU\t63");
        },
        "cmdCancel");
    window->runCommand("AnaCodUsageCAI");
    // The window was closed with Cancel, yet the edits must be in the file: they are written at
    // once and not when the window is accepted.
    const std::vector<CutRecord> after = ReadCutFile(file);
    // The added species makes one record more; the change replaced a record and must not add
    // another.
    ASSERT_EQ(after.size(), before + 1);
    // The blank after the name shows that the short name is padded and that nothing of the
    // replaced name is left behind it.
    EXPECT_EQ(after[0].shortName.substr(0, 5), "Mine ");
    EXPECT_EQ(after.back().counts[63], 63);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "The record has been successfully added to the record.");
    EXPECT_EQ(ui.messages[1].text, "The record has been successfully modified.");
    EXPECT_EQ(ui.messages[2].text.rfind("The data has also been copied to the clipboard.", 0), 0u);
}

// A reference table that is missing is named as the window opens and again
// at Run, which keeps the window open; an arrow away from an empty list
// does nothing.
TEST_F(CodFreqCommand, AMissingReferenceTableIsNamedAndRunRefused) {
    // Deletes the table from this test's copy; the shipped one stays.
    fs::remove(data / "EmbossCut.Bin");
    // One answer is for the message on opening the window and the other for the one at Run.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    WhenShown(
        [](frmCodFreq& w) {
            EXPECT_EQ(Find<QComboBox>(w, "cboSpecies")->count(), 0);
            Find<QPushButton>(w, "cmdShiftRightAll")->click();
            // The click before has emptied the left list, so this one has nothing to move, and the
            // count of 5 below must still hold.
            Find<QPushButton>(w, "cmdShiftRight")->click();
            // Pressed from within the look step, since the window has to stay open afterwards to
            // be examined; Cancel then closes it.
            Find<QPushButton>(w, "cmdDone")->click();
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(Find<QListWidget>(w, "List2")->count(), 5);
        },
        "cmdCancel");
    window->runCommand("AnaCodUsageCAI");
    const std::string table = data / "EmbossCut.Bin";
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text,
              "The reference codon table " + table + " is missing. Reinstall KORVI, or choose another reference set.");
    // The second message differs from the first: one says that the file is missing, the other why
    // Run cannot go on.
    EXPECT_EQ(ui.messages[1].text,
              "No reference species can be chosen: the reference codon table " + table + " cannot be read.");
    EXPECT_EQ(Display(), "before");
}

}  // namespace
}  // namespace korvi::analysis::codonusage
