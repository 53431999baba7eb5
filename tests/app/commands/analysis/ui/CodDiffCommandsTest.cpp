// The codon and amino-acid substitution-pattern commands with the scripted
// Host and their windows driven by their controls: the buffer checks, the
// pair choice, Cancel, the save offer, the plots, and "Li93 details"
// leaving the buffer and its undo levels as they were.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/substpattern/ui/frmAADiff.h"
#include "analysis/substpattern/ui/frmCodDiff.h"
#include "analysis/substpattern/ui/frmExpSub.h"
#include "analysis/substpattern/ui/frmSeqSelection.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "app/commands/analysis/CodDiffCommands.h"
#include "app/commands/analysis/NucleotideCommands.h"
#include "foundation/HostRequests.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace coddiff_commands {

using analysis::substpattern::frmAADiff;
using analysis::substpattern::frmCodDiff;
using analysis::substpattern::frmExpSub;
using analysis::substpattern::frmSeqSelection;
using Strings = std::vector<std::string>;
using test::Click;
using test::WhenShown;

// Four sequences of 16 codons, 48 bases, which give 4*3/2 = 6 pairs. The first ends in NNN, so its
// last codon cannot be translated; dropping that codon from all rows leaves 45 bases. The codons
// differ in silent and in amino-acid changing ways.
const Strings kCodons{"AUGGCUAAAGAAGGUUUCCUGACCAGCGGAUAUUGGCACCAGAACNNN",
                      "AUGGCCAAGGAGGGAUUUCUAACGAGUGGCUACUGGCAUCAAAAUGCU",
                      "AUGGCAAGAGAUGGCUUCUUGACAAGCGGGUAUUGGCAUCAGAACGCA",
                      "AUGGCGAGAGAAGGUUUUCUCACUUCCGGAUACUGGCACCAAAACGCC"};
// The first row is the translation of the first codon sequence without its NNN. Rows 1 and 2
// differ at one residue, 2 and 3 at two, 1 and 3 at three, so each of the three pairs has
// something to count.
const Strings kProteins{"MAKEGFLTSGYWHQN", "MAKDGFLTSGYWHQN", "MARDGFLTSGFWHQN"};

// Stands in for the main window's display and keeps the last text. A request for the buffer view
// is stored with a tag, so it cannot be mistaken for a report, and "before" means that nothing was
// shown.
class Display : public AnalysisDisplay {
public:
    void setText(const std::string& t) override { text = t; }
    void showSeqBuffer(const std::string& note) override { text = "<buffer view>" + note; }
    std::string text = "before";
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CodDiffCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        Load(kCodons, "Standard");
        // This file is not created. The commands get its path alone, for the report heading and
        // for the name suggested in the save dialog.
        seqio::sSeqFile() = folder.path() + "/genes.fas";
    }
    void TearDown() override {
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        // The path is global like the buffer, so it is emptied for the tests that follow.
        seqio::sSeqFile().clear();
    }
    // Replaces the shared buffer as a whole and is also called in mid-test to change data. It
    // needs at least one sequence, because the length is read from front(), and rows of equal
    // length, because the buffer is marked as aligned.
    static void Load(const Strings& seqs, const std::string& type) {
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        std::string name;
        // The genetic code is global too, so each load sets it again and no test depends on what
        // ran before. The name passed along is not used afterwards.
        GetGenCode(1, tGenCode(), name);
        SeqBuffer& b = tSeq();
        b.sSeq = seqs;
        b.sSeqName.clear();
        for (std::size_t k = 0; k < seqs.size(); ++k) b.sSeqName.push_back("s" + std::to_string(k + 1));
        b.lNumSeq = static_cast<std::int32_t>(seqs.size());
        b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
        b.bAligned = true;
        b.sSeqType = type;
        b.bIsRNA = true;
        b.iReadingFrame = 1;
    }
    // Returns when the command has finished, its modal windows included. Window work and scripted
    // answers must therefore be in place before the call.
    void Run(void (*handler)(AnalysisRun&)) { RunAnalysisCommand(display, nullptr, handler); }
    // Every pair, then Run.
    static void AllPairsAndRun(QDialog& w) {
        Click(w, "cmdShiftRightAll");
        Click(w, "cmdDone");
    }

    test::TempFolder folder;
    test::ScriptedHost ui;
    // Declared after ui so that it is destroyed first.
    test::UseHost use{ui};
    Display display;
};

TEST_F(CodDiffCommands, BufferChecksComeBeforeTheWindows) {
    struct Case {
        void (*handler)(AnalysisRun&);
        const char* type;
        bool aligned;
        const char* message;
    };
    const char* notAligned = "The sequences are not aligned. Operation aborted.";
    const char* notCoding = "The sequences are not designated as coding nucleotide sequences. Operation aborted.";
    // The row with "AA" and unaligned data breaks both conditions and expects the alignment
    // message, which fixes the order of the two checks. AnaExp_Click has its own wording for
    // unaligned data, so its row spells the text out.
    const Case cases[] = {
        {AnaAllCodDiff_Click, "Standard", false, notAligned},
        {AnaCodDiffSummary_Click, "AA", true, notCoding},
        {AnaCodDiffMat_Click, "NonProtein", true, notCoding},
        {AnaCodDiff1Step_Click, "Binary", true, notCoding},
        {AnaCodDiffsvCat_Click, "AA", false, notAligned},
        {AnaExp_Click, "Standard", false, "Sequences not aligned"},
        {AnaExp_Click, "AA", true, notCoding},
        {AnaAADiff_Click, "AA", false, notAligned},
        {AnaAADiff_Click, "Standard", true,
         "You are requesting an analysis of amino acid substitutions, but the sequences in the buffer do not seem to "
         "be amino acid sequences. Please check."},
    };
    for (const Case& c : cases) {
        // Just the type and the aligned flag change from case to case; the sequences stay as
        // loaded, so a refusal can come from these two fields alone.
        sequence::tSeq().sSeqType = c.type;
        sequence::tSeq().bAligned = c.aligned;
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        Run(c.handler);
        ASSERT_EQ(ui.messages.size(), 1u) << c.message;
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(display.text, "before");
    }
    // A full load also puts back the type and the flag that the last case changed. One sequence
    // gives 1*0/2 = 0 pairs.
    Load({kCodons[0]}, "Standard");
    ui.messages.clear();
    ui.answerMessage(MsgResult::OK);
    Run(AnaCodDiffMat_Click);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "At least two sequences are needed to compare sequence pairs.");
}

TEST_F(CodDiffCommands, CodonByCodonIsSavedWhereTheUserSaysAndShown) {
    const std::string target = folder.path() + "/out.Out";
    ui.answerFile(target);
    // The first OK is for the help box after Run with no pairs, the second for the note that the
    // file was saved.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmCodDiff>([](frmCodDiff& w) {
        // Run with nothing chosen asks for pairs and keeps the window.
        Click(w, "cmdDone");
        EXPECT_TRUE(w.isVisible());
        AllPairsAndRun(w);
    });
    Run(AnaAllCodDiff_Click);
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].title, "Help");
    EXPECT_EQ(ui.messages.back().text, "Results have been saved to file " + target);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].request.title, "Save as");
    // The suggestion is the sequence file's path without its extension: genes.fas becomes genes.
    EXPECT_EQ(ui.fileDialogs[0].request.fileName, folder.path() + "/genes");
    EXPECT_TRUE(Has(display.text, "Output from pairwise comparisons for sequences in file: " + folder.path()));
    EXPECT_TRUE(Has(display.text, "s3 vs. s4"));
    // Opened as binary so that line ends are compared as written, on Windows too. The file holds
    // the displayed text plus one CR LF.
    std::ifstream saved(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), display.text + "\r\n");
}

TEST_F(CodDiffCommands, CancelledWindowsAndSaveDialogsLeaveEverythingAlone) {
    // Answers the one box that follows a cancelled window, the note that the analysis is
    // incomplete.
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmCodDiff>([](frmCodDiff& w) { Click(w, "cmdCancel"); });
    Run(AnaCodDiffSummary_Click);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The analysis of codon substitution pattern is incomplete.");
    EXPECT_EQ(display.text, "before");
    // A cancelled save dialog: no file, no box, the report shown.
    ui.messages.clear();
    // An empty name is how the script says that the save dialog was cancelled.
    ui.answerFile("");
    WhenShown<frmCodDiff>([](frmCodDiff& w) { AllPairsAndRun(w); });
    Run(AnaAllCodDiff_Click);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(Has(display.text, "Summary output:"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(CodDiffCommands, SummaryAndMatricesGoToTheDisplay) {
    WhenShown<frmCodDiff>([](frmCodDiff& w) { AllPairsAndRun(w); });
    Run(AnaCodDiffSummary_Click);
    EXPECT_TRUE(Has(display.text, "Output for pooled sequences:"));
    WhenShown<frmCodDiff>([](frmCodDiff& w) {
        auto* list = test::Control<QListWidget>(w, "List1");
        // Four sequences give six pairs, labelled from 1 in the order 1..2, 1..3, 1..4 and so on.
        // The second entry is chosen by selecting it and pressing the shift button, the route that
        // AllPairsAndRun does not take.
        ASSERT_EQ(list->count(), 6);
        EXPECT_EQ(list->item(0)->text(), "1..2");
        list->item(1)->setSelected(true);  // 1..3
        Click(w, "cmdShiftRight");
        Click(w, "cmdDone");
    });
    Run(AnaCodDiffMat_Click);
    EXPECT_TRUE(Has(display.text, "Summary Output in Matrices"));
    // Covers both runs: neither the summary nor the matrices offer to save.
    EXPECT_TRUE(ui.fileDialogs.empty());
}

TEST_F(CodDiffCommands, OneStepAsksTheIndexAndOffersThePlot) {
    // The answers are used in the order of the boxes: 7 is refused with a message that takes the
    // OK, the second press of Run asks again and gets 1, and Yes then accepts the plot. The pairs
    // chosen before the refusal are still there for the second press.
    ui.answerInput("7");  // refused: the window stays
    ui.answerInput("1");
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::Yes);
    WhenShown<frmCodDiff>([](frmCodDiff& w) {
        Click(w, "cmdShiftRightAll");
        Click(w, "cmdDone");
        EXPECT_TRUE(w.isVisible());
        Click(w, "cmdDone");
    });
    Run(AnaCodDiff1Step_Click);
    ASSERT_EQ(ui.inputs.size(), 2u);
    EXPECT_EQ(ui.inputs[0].title, "Choose index");
    EXPECT_EQ(ui.inputs[0].defaultText, "0");
    EXPECT_TRUE(Has(display.text, "  Miyata   Frequency  Proportion"));
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].graphType, 9);
    EXPECT_EQ(ui.charts[0].xName, "D(aa.i, aa.j)");
    // A cancelled index box is a cancel of the run, the window stays.
    ui.answerInput(std::nullopt);
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmCodDiff>([](frmCodDiff& w) {
        Click(w, "cmdShiftRightAll");
        Click(w, "cmdDone");
        EXPECT_TRUE(w.isVisible());
    });
    // The earlier run left its report here, so the marker is set again before the display is
    // compared.
    display.text = "before";
    Run(AnaCodDiff1Step_Click);
    EXPECT_EQ(display.text, "before");
}

TEST_F(CodDiffCommands, Li93DetailsPutTheBufferAndItsUndoLevelsBack) {
    // Gives the undo levels some content. Starting from none, a command that emptied them would go
    // unnoticed.
    sequence::PushSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
    // A copy, not a reference, because the command alters the shared buffer while it runs.
    const sequence::SeqBuffer before = sequence::tSeq();
    const std::int16_t levels = sequence::iNumUndo();
    // No at the warning: nothing happens.
    ui.answerMessage(MsgResult::No);
    Run(AnaCodDiffsvCat_Click);
    EXPECT_EQ(ui.messages.at(0).title, "Warning");
    EXPECT_EQ(display.text, "before");
    // Yes, whole sequences, four pairs chosen: the Ka-Ks plot is offered.
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::Yes);
    std::int32_t seenLength = 0;
    WhenShown<frmCodDiff>([&](frmCodDiff& w) {
        // Read inside the work, while the command is still running: that is the one moment at
        // which the shortened buffer can be seen. Capturing by reference is sound here, because
        // Run ends before the locals go out of scope.
        seenLength = sequence::tSeq().lSeqLen;
        AllPairsAndRun(w);
    });
    Run(AnaCodDiffsvCat_Click);
    EXPECT_EQ(seenLength, 45);  // the unresolved last codon is gone while the window reads the buffer
    EXPECT_EQ(ui.messages.back().text, "Plot Ka versus Ks?");
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].xName, "Ka");
    // One point for each pair: AllPairsAndRun takes all six.
    EXPECT_EQ(ui.charts[0].x.size(), 6u);
    EXPECT_EQ(sequence::tSeq(), before);
    EXPECT_EQ(sequence::iNumUndo(), levels);
    // Sliding windows: the plot's x are the report's mid-points.
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);  // the refused step
    ui.answerMessage(MsgResult::Yes);
    WhenShown<frmCodDiff>([](frmCodDiff& w) {
        // The proposed width is the full length after the last codon was dropped, 48 - 3 = 45.
        EXPECT_EQ(test::Control<QLineEdit>(w, "txtWindowWidth")->text(), "45");
        Click(w, "chkSlideWindow");
        test::Control<QLineEdit>(w, "txtWindowWidth")->setText("18");
        // The width 18 is six codons. A step of 10 is no multiple of three and is refused with the
        // window kept; 9, three codons, is accepted.
        test::Control<QLineEdit>(w, "txtStepLength")->setText("10");
        Click(w, "cmdShiftRightAll");
        Click(w, "cmdDone");
        EXPECT_TRUE(w.isVisible());
        test::Control<QLineEdit>(w, "txtStepLength")->setText("9");
        Click(w, "cmdDone");
    });
    Run(AnaCodDiffsvCat_Click);
    ASSERT_EQ(ui.charts.size(), 2u);
    EXPECT_EQ(ui.charts[1].graphType, 6);
    // Windows of 18 bases in steps of 9 start at 0, 9, 18 and 27, and the last one ends at 45, so
    // (45 - 18) / 9 + 1 = 4 fit. Each mid-point is the start plus 9.
    EXPECT_EQ(ui.charts[1].x, (std::vector<double>{9, 18, 27, 36}));
    // Two series for each of the six pairs.
    EXPECT_EQ(ui.charts[1].series.size(), 12u);
    EXPECT_EQ(ui.charts[1].seriesNames.at(0), "Ks1..2");
    // Cancel: the buffer and undo levels as before too.
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    // By the time this window is up the buffer has already been shortened, so cancelling must put
    // it back just as a finished run does.
    WhenShown<frmCodDiff>([](frmCodDiff& w) { Click(w, "cmdCancel"); });
    Run(AnaCodDiffsvCat_Click);
    EXPECT_EQ(sequence::tSeq(), before);
    EXPECT_EQ(sequence::iNumUndo(), levels);
}

TEST_F(CodDiffCommands, ExpectedPatternSavesPlotsAndShows) {
    const std::string target = folder.path() + "/exp.Out";
    ui.answerFile(target);
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmExpSub>([](frmExpSub& w) { Click(w, "cmdGo"); });
    Run(AnaExp_Click);
    EXPECT_TRUE(Has(display.text, "Table 1. Expected distribution of SSNCS"));
    EXPECT_EQ(ui.messages.back().text, "Output has been saved to file " + target);
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].xName, "D(aai,aaj)");
    // Closed without a run: the display stays.
    display.text = "before";
    WhenShown<frmExpSub>([](frmExpSub&) {});
    Run(AnaExp_Click);
    EXPECT_EQ(display.text, "before");
}

TEST_F(CodDiffCommands, AminoAcidPatternChartSaveAndDisplay) {
    Load(kProteins, "AA");
    ui.answerFile("");
    WhenShown<frmAADiff>([](frmAADiff& w) { AllPairsAndRun(w); });
    Run(AnaAADiff_Click);
    ASSERT_EQ(ui.charts.size(), 1u);
    // Twenty amino acids form 20*19/2 = 190 unordered pairs, each one a point, whatever the number
    // of sequences compared.
    EXPECT_EQ(ui.charts[0].x.size(), 190u);
    EXPECT_EQ(ui.charts[0].xName, "Miyata's D");
    EXPECT_TRUE(Has(display.text, "Table 2. Index of substitution propensity"));
    EXPECT_TRUE(Has(display.text, "based on 3 sequence pairs"));
    EXPECT_TRUE(ui.messages.empty());
    // Closed without a run: nothing.
    display.text = "before";
    WhenShown<frmAADiff>([](frmAADiff&) {});
    Run(AnaAADiff_Click);
    EXPECT_EQ(display.text, "before");
    // Still the chart of the first run; closing the window adds none.
    EXPECT_EQ(ui.charts.size(), 1u);
}

TEST_F(CodDiffCommands, SequenceSelectionReturnsTheChosenIndices) {
    Strings names;
    for (int k = 0; k < 12; ++k) names.push_back("n" + std::to_string(k + 1));
    analysis::substpattern::SeqIndChoice choice;
    WhenShown<frmSeqSelection>([](frmSeqSelection& w) {
        auto* list = test::Control<QListWidget>(w, "List1");
        // 12*11/2 = 66 pairs. With twelve sequences the numbers in the labels have two digits, as
        // in 01..03.
        ASSERT_EQ(list->count(), 66);
        // One click moves an entry at once.
        for (const char* label : {"03..07", "01..03"}) {
            // Looked up anew in each pass, because the previous click has taken an entry out of
            // this list.
            QListWidgetItem* item = list->findItems(label, Qt::MatchExactly).at(0);
            // The click goes to a position in the viewport, so an entry that is scrolled out of
            // sight would be missed.
            list->scrollToItem(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        }
        EXPECT_EQ(test::Control<QListWidget>(w, "List2")->item(0)->text(), "01..03");
        Click(w, "cmdDone");
    });
    ASSERT_TRUE(frmSeqSelection::GetSeqInd(names, 12, true, choice));
    ASSERT_EQ(choice.pairs.size(), 2u);
    // The labels count from 1 and the result from 0: 01..03 becomes (0, 2) and 03..07 becomes (2,
    // 6). SeqInvolved is their union in ascending order, with the shared index 2 listed once.
    EXPECT_EQ(choice.pairs[0].second, 2);
    EXPECT_EQ(choice.pairs[1].first, 2);
    EXPECT_EQ(choice.SeqInvolved, (std::vector<std::int32_t>{0, 2, 6}));
    EXPECT_TRUE(sequence::sPairLabel().empty());
    // Sequence mode, every entry, then Cancel: false, the choice untouched.
    WhenShown<frmSeqSelection>([](frmSeqSelection& w) {
        EXPECT_EQ(test::Control<QListWidget>(w, "List1")->item(6)->text(), "07. n7");
        Click(w, "cmdCancel");
    });
    EXPECT_FALSE(frmSeqSelection::GetSeqInd(names, 12, false, choice));
    // The size 3 comes from the first call, since the same object is passed again and a cancel
    // must not overwrite it.
    EXPECT_EQ(choice.SeqInvolved.size(), 3u);
}

TEST_F(CodDiffCommands, DinucleotidePatternOfChosenPairs) {
    // Dinucleotides overlap: ACGUA holds AC, CG, GU, UA and ACGAA holds AC, CG, GA, AA. The third
    // sequence, with its N, is loaded but not chosen.
    Load({"ACGUA", "ACGAA", "NCGUU"}, "NonProtein");
    WhenShown<frmSeqSelection>([](frmSeqSelection& w) {
        test::Control<QListWidget>(w, "List1")->item(0)->setSelected(true);  // 1..2
        Click(w, "cmdShiftRight");
        Click(w, "cmdDone");
    });
    Run(AnaDiNucSub_Click);
    // AC, CG twice each alike; GU against GA and UA against AA once each.
    EXPECT_EQ(display.text.substr(0, 5), "DiNuc");
    EXPECT_TRUE(sequence::sPairLabel().empty());
    std::istringstream rows(display.text);
    std::map<std::string, std::vector<double>> table;
    for (std::string line; std::getline(rows, line);) {
        std::istringstream cells(line);
        std::string label;
        cells >> label;
        // Reading a row stops at the first cell that is no number, so lines with text alone add no
        // values to the table.
        for (double v; cells >> v;) table[label].push_back(v);
    }
    // Columns follow the order A, C, G, T: AA is 0, AC is 1 and GA is 2*4 + 0 = 8. The row labels
    // write U as T, so GU is looked up as GT.
    EXPECT_EQ(table["AC"].at(1), 2.0);  // AC with AC
    EXPECT_EQ(table["GT"].at(8), 1.0);  // GU with GA
    EXPECT_EQ(table["TA"].at(0), 1.0);  // UA with AA
    // Cancel: nothing.
    display.text = "before";
    WhenShown<frmSeqSelection>([](frmSeqSelection& w) { Click(w, "cmdCancel"); });
    Run(AnaDiNucSub_Click);
    EXPECT_EQ(display.text, "before");
}

TEST_F(CodDiffCommands, MatricesOfReconstructedDataPairTheObservedSequences) {
    // Renames two of the four sequences as inner nodes and gives the file an RST name. The list
    // must then offer the single pair s1 and s2 instead of six.
    sequence::tSeq().sSeqName = {"s1", "s2", "node5", "node6"};
    seqio::sSeqFile() = folder.path() + "/anc.RST";
    WhenShown<frmCodDiff>([](frmCodDiff& w) {
        EXPECT_EQ(test::Control<QListWidget>(w, "List1")->count(), 1);
        AllPairsAndRun(w);
    });
    Run(AnaCodDiffMat_Click);
    EXPECT_TRUE(Has(display.text, "anc.RST"));
}

}  // namespace coddiff_commands
}  // namespace korvi::app
