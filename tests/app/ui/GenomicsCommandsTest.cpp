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

class GenomicsCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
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
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[1].request.title, "Open GenBank file");
    EXPECT_EQ(Display().rfind("GeneName    Locus_Tag   Protein_ID  Pseudo Product\nabcA        b0001", 0), 0u)
        << Display();
}

TEST_F(GenomicsCommands, LeadersOfTheBufferOrAMessage) {
    sequence::SeqBuffer& b = sequence::tSeq();
    ui.answerMessage(MsgResult::OK);
    window->runCommand("Genome5UTR");
    EXPECT_EQ(ui.messages.back().text,
              "Open a sequence file containing 5' UTR sequences, e.g., each with 30 nt upstream of CDS.");

    b.sSeq = {"AAGGAGGUAAAUG", "CCAGGAGGAAAUG"};
    b.sSeqName = {"one", "two"};
    b.lNumSeq = 2;
    b.lSeqLen = 13;
    b.bAligned = true;
    b.sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("Genome5UTR");
    EXPECT_NE(ui.messages.back().text.find("The sequences in KORVI are AA"), std::string::npos);
    EXPECT_EQ(Display(), "before");

    b.sSeqType = "NonProtein";
    test::WhenShown<sequence::frmAnalyze5UTR>([](sequence::frmAnalyze5UTR& w) { test::Click(w, "cmdRun"); });
    window->runCommand("Genome5UTR");
    EXPECT_NE(Display(), "before");
    EXPECT_NE(Display().find("one"), std::string::npos) << Display();
}

}  // namespace
}  // namespace korvi::app
