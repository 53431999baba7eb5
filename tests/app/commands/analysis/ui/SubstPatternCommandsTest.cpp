// The substitution-pattern commands with the scripted Host: the measure box,
// the save dialog and its cancel, refused buffers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands/analysis/AnalysisFrame.h"
#include "app/commands/analysis/SubstPatternCommands.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::app {
namespace {

using Strings = std::vector<std::string>;

// Fifteen codons each, without a stop. The first two code for the same peptide. The third has GAU
// for GAA in codon 4, aspartate for glutamate, and the fourth AGA for AAA in codon 3, arginine for
// lysine, so the report has replacements to work on.
const Strings kCodons{"AUGGCUAAAGAAGGUUUCCUGACCAGCGGAUAUUGGCACCAGAAC", "AUGGCCAAGGAGGGAUUUCUAACGAGUGGCUACUGGCAUCAAAAU",
                      "AUGGCAAAAGAUGGCUUCUUGACAAGCGGGUAUUGGCAUCAGAAC", "AUGGCGAGAGAAGGUUUUCUCACUUCCGGAUACUGGCACCAAAAC"};

// Fills the shared buffer as aligned RNA read from its first base, with genetic code 1 loaded. The
// list must not be empty, because the length is taken from its first sequence.
void LoadCodons(const Strings& seqs, const std::string& type) {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    std::string name;
    GetGenCode(1, tGenCode(), name);
    SeqBuffer& b = tSeq();
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
    b.sSeq = seqs;
    b.sSeqName.clear();
    for (std::size_t k = 0; k < seqs.size(); ++k) b.sSeqName.push_back("s" + std::to_string(k + 1));
    b.bAligned = true;
    b.sSeqType = type;
    b.bIsRNA = true;
    b.iReadingFrame = 1;
}

// Stands in for the main window and keeps the last text shown. A buffer view gets its own mark, so
// a report shown by the wrong call would fail the checks on its beginning.
class DijNijDisplay : public AnalysisDisplay {
public:
    void setText(const std::string& t) override { text = t; }
    void showSeqBuffer(const std::string& note) override { text = "<buffer view>" + note; }
    std::string text = "before";
};

class AnaDijNij : public ::testing::Test {
protected:
    void SetUp() override {
        LoadCodons(kCodons, "Standard");
        // The folder name holds a point on purpose, to show that only the file's extension is
        // replaced. The path is never created, which lets a test expect the folder to stay empty.
        seqio::sSeqFile() = folder.path() + "/my.data/genes.fas";
    }
    void TearDown() override {
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        seqio::sSeqFile().clear();
    }
    // Goes through the common command frame, so a refusal arrives as a message box that the host
    // records.
    void Run() { RunAnalysisCommand(display, nullptr, AnaDijNij_Click); }

    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    DijNijDisplay display;
};

TEST_F(AnaDijNij, TheReportIsSavedWhereTheUserSaysAndShown) {
    const std::string target = folder.path() + "/out.Out";
    ui.answerInput("1");
    ui.answerFile(target);
    Run();
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt, "You may choose Grantham's distance (0) or Miyata's distance (1) in output:");
    EXPECT_EQ(ui.inputs[0].title, "Amino acid distance");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].request.title, "Save as");
    // The input path with its extension replaced, in the input's own folder.
    EXPECT_EQ(ui.fileDialogs[0].request.fileName, folder.path() + "/my.data/genes.Out");
    EXPECT_EQ(display.text.rfind("Relationship between amino acid dissimilarity and", 0), 0u) << display.text;
    EXPECT_NE(display.text.find("Dm - Miyata's distance"), std::string::npos);
    std::stringstream saved;
    saved << std::ifstream(target).rdbuf();
    // The file must hold what the display shows plus one closing line end.
    EXPECT_EQ(saved.str(), display.text + "\r\n");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AnaDijNij, CancelsAndRefusals) {
    // A cancelled save dialog writes nothing and still shows the report.
    ui.answerInput("0");
    // An empty file name is how the scripted save dialog reports a cancel.
    ui.answerFile("");
    Run();
    EXPECT_NE(display.text.find("Dg - Grantham's distance"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    // A cancelled measure box ends the command as a cancel.
    display.text = "before";
    // No value means that the box was cancelled, which differs from a text that was typed and
    // refused.
    ui.answerInput(std::nullopt);
    Run();
    EXPECT_EQ(display.text, "before");
    // Still the one dialog of the first run, so the command stopped before it came to saving.
    EXPECT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());

    // Measures other than 0 and 1 are refused, and so is a text that is not
    // a number.
    ui.answerInput("2");
    ui.answerMessage(MsgResult::OK);
    Run();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please type 0 for Grantham's distance or 1 for Miyata's distance.");
    ui.answerInput("abc");
    ui.answerMessage(MsgResult::OK);
    Run();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].buttons, MsgButtons::OK);
    EXPECT_EQ(display.text, "before");

    // Amino acids and non-coding nucleotides are refused before any box.
    for (const char* type : {"AA", "NonProtein"}) {
        sequence::tSeq().sSeqType = type;
        ui.answerMessage(MsgResult::OK);
        Run();
        EXPECT_EQ(ui.messages.back().title, "Warning");
    }
    // The four boxes are those answered with 0, the cancel, 2 and abc. The refused types added
    // none.
    EXPECT_EQ(ui.inputs.size(), 4u);
    EXPECT_EQ(display.text, "before");
}

// A point in a folder name is not taken for an extension, a name without one gets the new one
// appended, and an empty path stays empty.
TEST(ProposedReportPath, ReplacesOnlyTheFileExtension) {
    EXPECT_EQ(ProposedReportPath("/home/u/my.data/seq.fas", ".Out"), "/home/u/my.data/seq.Out");
    EXPECT_EQ(ProposedReportPath("/home/u/my.data/seq", ".Out"), "/home/u/my.data/seq.Out");
    EXPECT_EQ(ProposedReportPath("", ".Out"), "");
}

}  // namespace
}  // namespace korvi::app
