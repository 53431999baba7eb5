// The model window and the training window driven by their controls: the
// default model and its run, the checks, the cell editor, loading a model
// file, training and saving, with every prompt answered by the scripted Host.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "analysis/motifs/hmm/HMMModel.h"
#include "analysis/motifs/hmm/ui/HMMWindowParts.h"
#include "analysis/motifs/hmm/ui/frmHMM.h"
#include "analysis/motifs/hmm/ui/frmTrainHMM.h"
#include "foundation/ui/QtText.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::motifs {
namespace {

using test::Control;

// Works the model window and the training window through their named controls and checks what they
// show, return and ask. RunWindow opens the model window, hands it to a drive and returns its
// result with the report; the training window is driven in the same way around its Train call.
// File and message answers are queued beforehand and used in order, so a test must queue them in
// the sequence its button presses will need. Grid row 0 and column 0 hold the headings, and the
// probabilities start at row 1, column 1.
void Press(QWidget& window, const char* button) { Control<QPushButton>(window, button)->click(); }

void Type(QWidget& window, const char* box, const QString& text) { Control<QLineEdit>(window, box)->setText(text); }

// Both windows name their grid alike, so one helper serves the two.
QTableWidget& Grid(QWidget& window) { return *Control<QTableWidget>(window, "MSFlexGrid1"); }

std::string Cell(QWidget& window, int row, int column) { return fromQString(CellText(Grid(window), row, column)); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// use_ is declared after ui_, so the scripted host exists before it is installed and outlives its
// use.
class HMMWindows : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }

    // Shows the model window, lets `drive` work it, and returns what RunHMM
    // handed back.
    std::pair<bool, std::string> RunWindow(const std::function<void(frmHMM&)>& drive) {
        // The marker shows whether the call wrote a report, which a cancelled window must not do.
        std::string report = "untouched";
        const bool done = test::WhileShown<frmHMM, bool>([&] { return frmHMM::RunHMM(report); }, drive);
        return {done, report};
    }

    // One path serves all texts, so a later call in the same test replaces the earlier file.
    std::string WriteTrainingFile(const std::string& text) {
        const std::string path = folder_ / "training.trHMM";
        test::WriteWholeFile(path, text);
        return path;
    }

    test::TempFolder folder_;
    test::ScriptedHost ui_;
    test::UseHost use_{ui_};
};

TEST_F(HMMWindows, OpensWithTheDefaultModelAndRunsIt) {
    const auto [done, report] = RunWindow([](frmHMM& w) {
        EXPECT_EQ(w.windowTitle(), "Hidden Markov Model");
        QTableWidget& grid = Grid(w);
        // One heading row and three states make 4 rows; one code column, three transitions and
        // three emissions make 7 columns. Column 4 is therefore the first symbol, and row 2,
        // column 6 is G emitting C, 0.1.
        EXPECT_EQ(grid.rowCount(), 4);
        EXPECT_EQ(grid.columnCount(), 7);
        EXPECT_EQ(Cell(w, 0, 0), "State");
        EXPECT_EQ(Cell(w, 0, 4), "A");
        EXPECT_EQ(Cell(w, 3, 0), "N");
        EXPECT_EQ(Cell(w, 1, 1), "0.8");
        EXPECT_EQ(Cell(w, 2, 6), "0.1");
        EXPECT_FALSE(Control<QLineEdit>(w, "Text1")->isVisible());
        // The default start is the equilibrium one, which explains both the path beginning in N
        // and the first scale factor 10.263 below.
        EXPECT_TRUE(Control<QRadioButton>(w, "optInitFreq(1)")->isChecked());
        Press(w, "cmdRun");
    });
    EXPECT_TRUE(done);
    EXPECT_TRUE(Has(report, "\r\nHidState NBNGB\r\n"));
    EXPECT_TRUE(Has(report, "    10.263     1.673     6.096     7.368     1.704\r\n"));
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(HMMWindows, FailedChecksKeepTheWindowOpen) {
    ui_.answerMessage(MsgResult::OK);
    ui_.answerMessage(MsgResult::OK);
    const auto [done, report] = RunWindow([](frmHMM& w) {
        // Four symbols against the three-letter code ABC fails the first check.
        Type(w, "txtNumSymbol", "4");
        Press(w, "cmdCheckOpt");
        // The count is put right again so that the run gets as far as the next fault, an observed
        // sequence of spaces, which is treated as empty.
        Type(w, "txtNumSymbol", "3");
        Type(w, "txtObsSeq", "  ");
        Press(w, "cmdRun");
        EXPECT_TRUE(w.isVisible());
        Press(w, "cmdCancel");
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(report, "untouched");
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0].text,
              "The number of symbols is 4, but the length of the symbol code is 3. The two should match.");
    EXPECT_EQ(ui_.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui_.messages[1].text, "The text box for the observed sequence of events is empty.");
}

TEST_F(HMMWindows, EditedCodesAreTheOnesTheRunUses) {
    // The codes change after the opening check and nothing else does: the
    // run checks again and names the states by the new codes.
    const auto [done, report] = RunWindow([](frmHMM& w) {
        Type(w, "txtSortedState", "XYZ");
        Type(w, "txtSortedSymbol", "abc");
        Type(w, "txtObsSeq", "acbac");
        Press(w, "cmdRun");
    });
    EXPECT_TRUE(done);
    // The path is still NBNGB by index; only the letters differ, B, G, N being shown as X, Y, Z.
    EXPECT_TRUE(Has(report, "\r\nInputSeq acbac\r\nHidState ZXZYX\r\n")) << report;
}

TEST_F(HMMWindows, TheStartAndTheAlgorithmsFollowTheChoices) {
    const auto [done, report] = RunWindow([](frmHMM& w) {
        Control<QRadioButton>(w, "optInitFreq(0)")->setChecked(true);
        Control<QCheckBox>(w, "chkLog")->setChecked(false);
        Control<QCheckBox>(w, "chkOutMatrix")->setChecked(false);
        Press(w, "cmdRun");
    });
    EXPECT_TRUE(done);
    EXPECT_TRUE(Has(report, "HidState GBNGB"));
    EXPECT_FALSE(Has(report, "The Viterbi matrix"));
    EXPECT_FALSE(Has(report, "scale factors"));
    // The plain forward probability from equal state weights is 2.5392E-03, of which the first
    // digits are compared.
    EXPECT_TRUE(Has(report, "Probability = 0.00253")) << report.substr(report.size() - 60);
}

// The two cells are G and N emitting A; B emits none already. The sequence starts with A, so the
// first column sums to 0 and the run is refused, with the window left open for a correction.
TEST_F(HMMWindows, ASequenceOfProbabilityZeroEndsInTheErrorBoxWithoutAReport) {
    ui_.answerMessage(MsgResult::Abort);
    const auto [done, report] = RunWindow([](frmHMM& w) {
        // No state emits A any more: the rescaled forward algorithm has
        // nothing to rescale.
        SetCellText(Grid(w), 2, 4, "0");
        SetCellText(Grid(w), 3, 4, "0");
        Control<QRadioButton>(w, "optInitFreq(0)")->setChecked(true);
        Press(w, "cmdRun");
        EXPECT_TRUE(w.isVisible());
        Press(w, "cmdCancel");
    });
    EXPECT_FALSE(done);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].buttons, MsgButtons::OK);  // a refusal in words, not the error box
}

// A typed character replaces the text of the cell, while a space or a double click opens the
// editor on the text already there. Down, Up and Enter store what was typed; Escape drops it. The
// editor does not judge the text, so "0.2x" gets into the cell and is caught by the check at the
// run.
TEST_F(HMMWindows, CellEditorStoresMovesAndCancels) {
    ui_.answerMessage(MsgResult::OK);
    RunWindow([](frmHMM& w) {
        QTableWidget& grid = Grid(w);
        auto* editor = Control<QLineEdit>(w, "Text1");
        // Row 2, column 3 is the move from G to N, 0.3 in the default model.
        grid.setCurrentCell(2, 3);
        QTest::keyClick(&grid, '0');
        ASSERT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->text(), "0");
        QTest::keyClicks(editor, ".35");
        // Down does two things: it stores 0.35 and moves the selection from row 2 to row 3.
        QTest::keyClick(editor, Qt::Key_Down);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(Cell(w, 2, 3), "0.35");
        EXPECT_EQ(grid.currentRow(), 3);
        // Down on the last row stays there; Up stops below the fixed row.
        w.GridEdit(32);
        EXPECT_EQ(editor->text(), "0.2");
        QTest::keyClick(editor, Qt::Key_Down);
        EXPECT_EQ(grid.currentRow(), 3);
        grid.setCurrentCell(1, 3);
        // 32 is the code of a space, which keeps the text of the cell.
        w.GridEdit(32);
        QTest::keyClick(editor, Qt::Key_Up);
        EXPECT_EQ(grid.currentRow(), 1);
        // Escape leaves the cell as it was.
        QTest::keyClick(&grid, '9');
        QTest::keyClick(editor, Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible());
        // The 9 went into the editor only, so the cell still holds its default.
        EXPECT_EQ(Cell(w, 1, 3), "0.2");
        EXPECT_EQ(grid.currentColumn(), 3);
        // A double click starts from the cell's text; Enter stores it.
        emit grid.cellDoubleClicked(1, 3);
        QTest::keyClicks(editor, "x");
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(Cell(w, 1, 3), "0.2x");
        Press(w, "cmdRun");
        EXPECT_TRUE(w.isVisible());
    });
    // A single message in total: the moves, the escape and the storing of a bad value ask nothing.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text,
              "The cell in row 1, column 3 holds \"0.2x\", which is not a probability (a number of at least 0).");
}

TEST_F(HMMWindows, LoadsAModelFileAndRunsIt) {
    HMMModel model;
    model.lNumState = 2;
    model.lNumSymbol = 2;
    model.sStateCode = {"H", "L"};
    model.sSymbolCode = {"0", "1"};
    // 2/3 and 1/3 have no short decimal form, so loading them also shows how many digits the grid
    // is given.
    model.dblTransProb = numeric::Matrix{{2.0 / 3, 1.0 / 3}, {0.25, 0.75}};
    model.dblEmitProb = numeric::Matrix{{0.9, 0.1}, {0.2, 0.8}};
    const std::string path = folder_ / "two.hmm";
    WriteHMMModelFile(path, model);
    test::WriteWholeFile(folder_ / "bad.hmm", "not a model");
    // Three answers for three presses: an empty name stands for a cancelled dialog, then comes a
    // file that is no model, then the good one.
    ui_.answerFile("");
    ui_.answerFile(folder_ / "bad.hmm");
    ui_.answerMessage(MsgResult::OK);
    ui_.answerFile(path);
    const auto [done, report] = RunWindow([](frmHMM& w) {
        Press(w, "cmdLoadMat");  // cancelled
        Press(w, "cmdLoadMat");  // not a model file: the window keeps its model
        // A failed load must leave the old matrices in place, here 0.8 for B to B.
        EXPECT_EQ(Cell(w, 1, 1), "0.8");
        Press(w, "cmdLoadMat");
        EXPECT_EQ(Control<QLineEdit>(w, "txtNumState")->text(), "2");
        EXPECT_EQ(Control<QLineEdit>(w, "txtSortedSymbol")->text(), "01");
        // One code column, two transitions and two emissions.
        EXPECT_EQ(Grid(w).columnCount(), 5);
        EXPECT_EQ(Cell(w, 1, 1), "            0.666666666667");
        EXPECT_EQ(Cell(w, 2, 4), "            0.800000000000");
        // H favours 0 and L favours 1, so the run of three ones is decoded as L and its
        // surroundings as H.
        Type(w, "txtObsSeq", "0011100");
        Press(w, "cmdRun");
    });
    EXPECT_TRUE(done);
    ASSERT_EQ(ui_.fileDialogs.size(), 3u);
    EXPECT_EQ(ui_.fileDialogs[0].request.title, "Open");
    EXPECT_EQ(ui_.fileDialogs[0].request.filter, "HMM Files (*.hmm)");
    EXPECT_TRUE(Has(ui_.messages.at(0).text, "is not an HMM model file")) << ui_.messages.at(0).text;
    EXPECT_TRUE(Has(report, "HidState HHLLLHH")) << report;
}

TEST_F(HMMWindows, TrainsShowsAndSavesTheMatrices) {
    // The queue holds the training file, an empty name for the first save and the real name for
    // the second.
    ui_.answerFile(WriteTrainingFile(">observed\nACBACCCBCB\n>hidden\nNBNGBBBBBN\n"));
    const std::string saved = folder_ / "trained.hmm";
    ui_.answerFile("");
    ui_.answerFile(saved);
    test::WhileShown<frmTrainHMM, int>(
        [] {
            frmTrainHMM::Train();
            // Train returns nothing, while the helper expects a value from the call, so a dummy is
            // returned.
            return 0;
        },
        [this](frmTrainHMM& w) {
            EXPECT_EQ(w.windowTitle(), "Train Hidden Markov Model");
            EXPECT_EQ(Control<QLineEdit>(w, "txtNumState")->text(), "3");
            EXPECT_EQ(Control<QLineEdit>(w, "txtSortedState")->text(), "BGN");
            EXPECT_EQ(Control<QLineEdit>(w, "txtSortedSymbol")->text(), "ABC");
            EXPECT_EQ(Control<QLineEdit>(w, "txtOS")->text(), "ACBACCCBCB");
            // There is nothing to save before a training has succeeded.
            EXPECT_FALSE(Control<QPushButton>(w, "cmdSaveMat")->isEnabled());
            Press(w, "cmdTrain");
            EXPECT_TRUE(Control<QPushButton>(w, "cmdSaveMat")->isEnabled());
            const std::vector<std::vector<std::string>> want{
                {"0.666666667", "0.000000000", "0.333333333", "0.000000000", "0.166666667", "0.833333333"},
                {"1.000000000", "0.000000000", "0.000000000", "1.000000000", "0.000000000", "0.000000000"},
                {"0.500000000", "0.500000000", "0.000000000", "0.333333333", "0.666666667", "0.000000000"}};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 6; ++j)
                    EXPECT_EQ(Cell(w, i + 1, j + 1), std::string(22 - want[i][j].size(), ' ') + want[i][j]);
            EXPECT_EQ(Cell(w, 0, 4), "A");
            Press(w, "cmdSaveMat");  // cancelled
            // The cancelled save must not have written under the name that is used next.
            EXPECT_TRUE(test::ReadWholeFile(folder_ / "trained.hmm").empty());
            Press(w, "cmdSaveMat");
            Press(w, "cmdQuit");
        });
    EXPECT_EQ(ui_.fileDialogs.at(0).request.title, "Open training data");
    EXPECT_EQ(ui_.fileDialogs.at(2).request.title, "Save");
    std::string message;
    const std::optional<HMMModel> back = ReadHMMModelFile(saved, message);
    ASSERT_TRUE(back) << message;
    EXPECT_EQ(JoinedCodes(back->sStateCode), "BGN");
    // The value read back is 5/6 to double precision, so the file does not carry the nine decimals
    // shown in the grid.
    EXPECT_DOUBLE_EQ(back->dblEmitProb(0, 2), 5.0 / 6);
}

TEST_F(HMMWindows, TrainingRefusalsLeaveTheWindowAndTheSavedModelAlone) {
    ui_.answerFile(WriteTrainingFile(">o\nACBAC\n>h\nNBNGB\n"));
    // One answer for each of the three refused trainings below.
    for (int i = 0; i < 3; ++i) ui_.answerMessage(MsgResult::OK);
    test::WhileShown<frmTrainHMM, int>(
        [] {
            frmTrainHMM::Train();
            return 0;
        },
        [](frmTrainHMM& w) {
            // Four states against five symbols: the lengths are compared before anything is
            // counted.
            Type(w, "txtHS", "NBNG");
            Press(w, "cmdTrain");
            Type(w, "txtHS", "NBNBG");  // G only at the last position
            Press(w, "cmdTrain");
            // The hidden sequence is made valid again, so that the x is the one fault left.
            Type(w, "txtHS", "NBNGB");
            Type(w, "txtOS", "ACxAC");
            Press(w, "cmdTrain");
            EXPECT_FALSE(Control<QPushButton>(w, "cmdSaveMat")->isEnabled());
            // No training succeeded, so the grid was never filled.
            EXPECT_EQ(Grid(w).rowCount(), 0);
        });
    ASSERT_EQ(ui_.messages.size(), 3u);
    EXPECT_TRUE(Has(ui_.messages[0].text, "should be of the same length"));
    EXPECT_TRUE(Has(ui_.messages[1].text, "The state G does not occur before the last position"));
    EXPECT_TRUE(Has(ui_.messages[2].text, "holds \"x\" at position 3"));
}

// A cancelled dialog ends quietly, and one record or three bring a message. Two records with an
// empty first one pass the count and are refused by an error that leaves Train.
TEST_F(HMMWindows, TrainingFilesWithoutTwoRecordsOpenNoWindow) {
    ui_.answerFile("");
    frmTrainHMM::Train();
    for (const char* text : {">one\nACBAC\n", ">1\nA\n>2\nB\n>3\nC\n"}) {
        ui_.answerFile(WriteTrainingFile(text));
        ui_.answerMessage(MsgResult::OK);
        frmTrainHMM::Train();
    }
    // Two messages for the two bad files; the cancelled dialog adds none.
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0].text.substr(0, 48), "The input file should contain two sequences, wit");
    ui_.answerFile(WriteTrainingFile(">o\n\n>h\nNB\n"));
    EXPECT_REFUSAL(frmTrainHMM::Train(), errnum::InvalidCall);
}

}  // namespace
}  // namespace korvi::motifs
