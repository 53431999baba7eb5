// Phylogenetics > Maximum Parsimony > DNAMP from the loaded sequences to the
// display, and the parsimony scores the tree editor asks for.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "app/commands/CommandTable.h"
#include "app/commands/analysis/LoadedParsimony.h"
#include "app/commands/analysis/TreeBuildCommands.h"
#include "app/frmStart.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/MenuRun.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmMPOpt.h"
#include "tree/view/UserTreeEdit.h"

namespace korvi::app {
namespace {

using test::ScriptedHost;
using test::UseHost;

// Lower case, T for U, a gap and an N: the sites holding them are left out.
void LoadSequences(std::vector<std::string> seqs) {
    sequence::SeqBuffer& b = sequence::tSeq();
    b = sequence::SeqBuffer{};
    b.sSeqName = {"A", "B", "C", "D", "E"};
    b.lNumSeq = 5;
    b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
    b.sSeq = std::move(seqs);
    b.bAligned = true;
    b.sSeqType = "NonProtein";
}

// DNAMP with the options as they stand; the display's text afterwards.
std::string RunDNAMP(frmStart& window) {
    test::WhenShown<tree::frmMPOpt>([](tree::frmMPOpt& options) { test::Click(options, "cmdDone"); });
    window.runCommand("PhylMPNuc");
    return window.RichTextBox1()->toPlainText().toStdString();
}

const std::vector<std::string> kFive{"aaattttN", "AAATTTA-", "GGGTTTAA", "GGGCCCAA", "GGGCCCAA"};

// Each test loads its own sequences and leaves the buffer empty.
class ParsimonyCommand : public ::testing::Test {
protected:
    void TearDown() override { test::ClearBufferUndo(); }
};

TEST_F(ParsimonyCommand, RunsOnTheCleanSitesAndShowsTheReport) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    LoadSequences(kFive);
    frmStart window;
    const std::string report = RunDNAMP(window);
    EXPECT_NE(report.find("One most parsimonious tree, with 7 steps, was found:"), std::string::npos) << report;
    EXPECT_NE(report.find("# of informative sites = 6"), std::string::npos);
    EXPECT_EQ(sequence::tSeq().sSeq, kFive);  // the buffer itself is left as it was
}

TEST_F(ParsimonyCommand, ThreeSequencesGiveTheirOneTreeAndTwoNone) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    LoadSequences(kFive);
    sequence::tSeq().lNumSeq = 3;
    sequence::tSeq().sSeq.resize(3);
    sequence::tSeq().sSeqName.resize(3);
    frmStart window;
    const std::string report = RunDNAMP(window);
    EXPECT_NE(report.find("One most parsimonious tree"), std::string::npos) << report;
    EXPECT_TRUE(ui.messages.empty());

    sequence::tSeq().lNumSeq = 2;
    ui.answerMessage(MsgResult::OK);
    window.runCommand("PhylMPNuc");
    EXPECT_EQ(ui.messages.at(0).text, "You must have at least three sequences to make a tree.");
}

TEST_F(ParsimonyCommand, NamesWithUnderscoresGoLast) {
    // Equal sequences have no most divergent pair to put first.
    sequence::SeqBuffer b = sequence::SeqBuffer{};
    b.sSeqName = {"x", "a_1", "y", "b_2"};
    b.sSeq.assign(4, "ACGU");
    b.lNumSeq = 4;
    b.lSeqLen = 4;
    b.bAligned = true;
    EXPECT_EQ(ParsimonyInput(b).sSeqName, (std::vector<std::string>{"x", "y", "b_2", "a_1"}));
}

TEST_F(ParsimonyCommand, TheTreeEditorGetsLengthAndIndices) {
    LoadSequences({"AAAUUUU", "AAAUUUA", "GGGUUUA", "GGGCCCA", "GGGCCCA"});
    tree::UserTreeEditor editor({});
    ASSERT_TRUE(editor.PlotUserTree("(A,(B,(C,(D,E))));"));
    LoadedSequencesEvaluator parsimony;
    EXPECT_EQ(editor.Evaluate(&parsimony), std::optional<std::string>("7,1.00,1.00,1.00"));
    EXPECT_EQ(parsimony.SequencePosition("C"), 3);
    EXPECT_EQ(parsimony.SequencePosition("Z"), 0);
}

// The editor's callers need not name the evaluator: the tree-building commands install it.
TEST_F(ParsimonyCommand, TheTreeEditorScoresWithoutANamedEvaluator) {
    ScriptedHost ui;
    UseHost use(ui);
    CommandTable table;
    RegisterTreeBuildCommands(table);
    LoadSequences({"AAAUUUU", "AAAUUUA", "GGGUUUA", "GGGCCCA", "GGGCCCA"});
    tree::UserTreeEditor editor({});
    ASSERT_TRUE(editor.PlotUserTree("(A,(B,(C,(D,E))));"));
    EXPECT_EQ(editor.Evaluate(nullptr), std::optional<std::string>("7,1.00,1.00,1.00"));

    sequence::tSeq() = sequence::SeqBuffer{};
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(editor.Evaluate(nullptr), std::nullopt);
    EXPECT_EQ(ui.messages.at(0).text,
              "No sequences are loaded: parsimony scores are computed over the aligned sequences in the buffer.");
}

}  // namespace
}  // namespace korvi::app
