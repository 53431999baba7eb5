// The Genomics menu's gene table and 5'UTR commands through the main window
// and the scripted Host.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTextEdit>

#include "app/frmStart.h"
#include "sequence/SeqBuffer.h"
#include "sequence/ui/frmAnalyze5UTR.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

// The Host is a member, so it is in place before SetUp builds the window, and TearDown drops the
// window while that Host still stands. The text "before" marks the display: a command that shows
// nothing leaves it there.
class GenomicsCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        // tSeq() and its three undo states outlive the fixture. They are cleared here because the
        // tests fill the buffer by hand, and LeadersOfTheBufferOrAMessage begins by counting on an
        // empty one.
        window.reset();
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
};

TEST_F(GenomicsCommands, GeneTableOfAGenBankFile) {
    // An empty file name stands for a cancelled dialog.
    ui.answerFile("");
    window->runCommand("GenomeGeneInfo");
    EXPECT_EQ(Display(), "before");

    test::TempFolder folder;
    test::WriteWholeFile(folder / "g.gb",
                         "LOCUS       L1  40 bp    DNA\nFEATURES             Location/Qualifiers\n"
                         "     gene            1..30\n                     /gene=\"abcA\"\n"
                         "     CDS             1..30\n                     /gene=\"abcA\"\n"
                         "                     /locus_tag=\"b0001\"\n"
                         "ORIGIN\n        1 acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt\n//\n");
    ui.answerFile(folder / "g.gb");
    window->runCommand("GenomeGeneInfo");
    // The cancelled dialog is recorded too, so the one that opened g.gb has index 1.
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[1].request.title, "Open GenBank file");
    // rfind from position 0 finds the text only at the very start, so this checks the heading and
    // the first two columns of the first row, not what follows them.
    EXPECT_EQ(Display().rfind("GeneName    Locus_Tag   Protein_ID  Pseudo Product\nabcA        b0001", 0), 0u)
        << Display();
}

TEST_F(GenomicsCommands, LeadersOfTheBufferOrAMessage) {
    sequence::SeqBuffer& b = sequence::tSeq();
    ui.answerMessage(MsgResult::OK);
    window->runCommand("Genome5UTR");
    EXPECT_EQ(ui.messages.back().text,
              "Open a sequence file containing 5' UTR sequences, e.g., each with 30 nt upstream of CDS.");

    // The counts are fields of their own and have to agree with the vectors: two names, two
    // sequences, 13 letters each.
    b.sSeq = {"AAGGAGGUAAAUG", "CCAGGAGGAAAUG"};
    b.sSeqName = {"one", "two"};
    b.lNumSeq = 2;
    b.lSeqLen = 13;
    b.bAligned = true;
    // With the sequences filled in, the type alone makes the command refuse. Once it is
    // "NonProtein", the same two sequences go through.
    b.sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("Genome5UTR");
    EXPECT_NE(ui.messages.back().text.find("The sequences in KORVI are AA"), std::string::npos);
    EXPECT_EQ(Display(), "before");

    b.sSeqType = "NonProtein";
    // The click is set up before the command runs, since the command itself brings up the window
    // that takes it.
    test::WhenShown<sequence::frmAnalyze5UTR>([](sequence::frmAnalyze5UTR& w) { test::Click(w, "cmdRun"); });
    window->runCommand("Genome5UTR");
    EXPECT_NE(Display(), "before");
    EXPECT_NE(Display().find("one"), std::string::npos) << Display();
}

TEST_F(GenomicsCommands, GeneLocationsReplaceTheBufferOnlyOnceReadAndShowTheirDistances) {
    sequence::SeqBuffer& b = sequence::tSeq();
    b.sSeq = {"ACGU"};
    b.sSeqName = {"kept"};
    b.lNumSeq = 1;
    b.lSeqLen = 4;
    // Two ways to back out: No at the question, for which no file answer is prepared, and then Yes
    // followed by a cancelled file dialog. The sequence "kept" has to survive both.
    ui.answerMessage(MsgResult::No);
    window->runCommand("GenomeDist2Prev");
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile("");
    window->runCommand("GenomeDist2Prev");
    EXPECT_EQ(b.sSeqName, std::vector<std::string>{"kept"}) << "a cancelled dialog keeps the buffer";

    test::TempFolder folder;
    test::WriteWholeFile(folder / "genome.gb",
                         "LOCUS       G1  60 bp    DNA     circular\nFEATURES             Location/Qualifiers\n"
                         "     CDS             1..9\n                     /locus_tag=\"g1\"\n"
                         "     CDS             complement(20..28)\n                     /locus_tag=\"g2\"\n"
                         "     CDS             40..48\n                     /locus_tag=\"g3\"\n"
                         "ORIGIN\n        1 atgaaataaa atgaaattta tttcatcata atgcccctaa ccccccgggg aaaaaccccc\n//\n");
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile(folder / "genome.gb");
    window->runCommand("GenomeDist2Prev");
    ASSERT_EQ(b.lNumSeq, 3) << Display();
    // The name is compared from its first '|' on: the gene on the complement strand, 20..28, is
    // marked C20_28.
    EXPECT_EQ(b.sSeqName[1].substr(b.sSeqName[1].find('|')), "|C20_28");
    EXPECT_NE(Display().find("Dist2PrevG"), std::string::npos) << Display();
    EXPECT_NE(Display().find("Runs test"), std::string::npos);
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].yName, "Proportion");
}

}  // namespace
}  // namespace korvi::app
