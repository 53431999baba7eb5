// Save or convert, subset save, concatenation and the dispatch of reading and
// writing by format code.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingBufferWindow.h"
#include "support/ScriptedHost.h"
#include "seqio/buffer/BufferFileCommands.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/buffer/SubsetChoice.h"
#include "seqio/formats/cSeqFmt.h"

namespace korvi::test {
namespace {

using namespace sequence;
using seqio::InFmt;
using seqio::OutFmt;
using Strings = std::vector<std::string>;

// Runs the buffer's file commands against a scripted host and a recording window, then checks the
// files on disk, the shared buffer tSeq(), the messages and the display. A test fills the buffer,
// queues the answers the dialogs will need and only then calls the command. Saved files are mostly
// read back through ReadSeqFile, which shows that writer and reader agree. Where a command fails
// or is cancelled, the buffer or the display is compared with its state before the call.
class BufferFiles : public BufferTest {
protected:
    // A nucleotide buffer as a load leaves it: U for T.
    void LoadRna() {
        // All three sequences are ten letters long, so formats that need aligned input accept
        // them.
        tSeq() = MakeBuffer({"alpha", "beta", "gamma"}, {"ACGUACGUAC", "ACGAACGUAC", "UCGUACGUAA"});
        tSeq().bIsRNA = true;
    }
};

TEST_F(BufferFiles, ConvertToEveryOutputFormatReadsBackEqual) {
    // Writing and reading have separate format enumerations, so each output format is paired with
    // the input format that reads it back.
    const struct {
        OutFmt out;
        InFmt in;
    } formats[] = {{OutFmt::FASTA, InFmt::FASTA}, {OutFmt::MEGA, InFmt::MEGA},   {OutFmt::PHYLIP, InFmt::PHYLIP},
                   {OutFmt::NEXUS, InFmt::NEXUS}, {OutFmt::PAML, InFmt::PAML},   {OutFmt::MSF, InFmt::MSF}};
    for (const auto& f : formats) {
        SCOPED_TRACE(static_cast<int>(f.out));
        LoadRna();
        const SeqBuffer before = tSeq();
        NoticeHost ui;
        UseHost use(ui);
        RecordingBufferWindow window;
        // The format number is part of the name, so no round reads a file left by another.
        const std::string path = folder / ("out" + std::to_string(static_cast<int>(f.out)));
        oIni().setLastOutFormat(static_cast<std::uint8_t>(f.out));  // the dialog's filter picks the format
        ui.answerFile(path);
        // Writing MEGA also asks for a title; the other formats get no input answer.
        if (f.out == OutFmt::MEGA) ui.answerInput("title");
        seqio::FileConvert_Click(window);
        EXPECT_TRUE(ui.fileDialogs.at(0).request.askOverwrite);
        EXPECT_EQ(ui.messages.at(0).text, "Converted sequences saved in file: " + path);
        EXPECT_EQ(tSeq(), before);  // the buffer keeps its U
        // The display must not show the first sequence in its U spelling, although the buffer
        // still holds it that way.
        EXPECT_EQ(window.display.find("ACGUACGUAC"), std::string::npos) << window.display;
        Strings seqs, names;
        std::int32_t n = 0, len = 0;
        ASSERT_TRUE(seqio::ReadSeqFile(path, static_cast<std::int16_t>(f.in), seqs, names, n, len, ui.progress()));
        EXPECT_EQ(names, before.sSeqName);
        // The file holds T where the buffer has U: "UCGUACGUAA" comes back as "TCGTACGTAA".
        EXPECT_EQ(seqs, (Strings{"ACGTACGTAC", "ACGAACGTAC", "TCGTACGTAA"}));
    }
}

TEST_F(BufferFiles, ConvertRefusesUnalignedSequencesForAnAlignedFormat) {
    LoadRna();
    tSeq().sSeq[2] = "ACG";
    // The flag is set by hand because the sequence was changed directly in the buffer.
    tSeq().bAligned = false;
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    oIni().setLastOutFormat(static_cast<std::uint8_t>(OutFmt::MEGA));
    ui.answerFile(folder / "x.meg");
    seqio::FileConvert_Click(window);
    EXPECT_EQ(ui.messages.at(0).text,
              "MEGA format requires aligned sequences, but your sequences are not aligned. Operation aborted.");
    EXPECT_FALSE(std::filesystem::exists(folder / "x.meg"));
    // A refused conversion leaves the text the window was already showing.
    EXPECT_EQ(window.display, "the user's report");
}

// In a protein U is an amino acid letter and not uracil, so "MKUT" must not turn into "MKTT".
TEST_F(BufferFiles, AminoAcidsKeepTheirU) {
    tSeq() = MakeBuffer({"p1", "p2"}, {"MKUT", "MKAT"}, "AA");
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    ui.answerFile(folder / "aa.fas");
    seqio::FileConvert_Click(window);
    EXPECT_NE(window.display.find("MKUT"), std::string::npos);
}

TEST_F(BufferFiles, FailedWriteIsNotReportedAsSaved) {
    LoadRna();
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    // The folder does not exist, so the file cannot be created.
    ui.answerFile(folder / "no_such_folder/out.fas");
    ui.answerMessage(MsgResult::Abort);
    seqio::FileConvert_Click(window);
    // Exactly one message is allowed: a second one would be the report of a successful save.
    ASSERT_EQ(ui.messages.size(), 1u);
    // The system's error, not the user's: its box offers to write again.
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::AbortRetryIgnore);
    EXPECT_NE(ui.messages[0].text.find("no_such_folder/out.fas"), std::string::npos) << ui.messages[0].text;
    EXPECT_EQ(window.display, "the user's report");
}

TEST_F(BufferFiles, PhylipAsksAboutLongNamesOnly) {
    NoticeHost ui;
    UseHost use(ui);
    // Format code 2 is PHYLIP here. Both names fit in ten characters, so there is nothing to ask.
    EXPECT_TRUE(seqio::WriteSeqFileByFormat(folder / "a.phy", 2, {"ACGT", "ACGA"}, {"short", "names"}, 2, false,
                                            "NonProtein", 4, false));
    EXPECT_TRUE(ui.messages.empty());
    // No keeps the 18-character name whole, and the write still succeeds.
    ui.answerMessage(MsgResult::No);
    EXPECT_TRUE(seqio::WriteSeqFileByFormat(folder / "b.phy", 2, {"ACGT", "ACGA"}, {"a_rather_long_name", "b"}, 2,
                                            false, "NonProtein", 4, false));
    EXPECT_EQ(ui.messages.at(0).text, "Do you want to limit file name to 10 characters long?");
    EXPECT_NE(ReadWholeFile(folder / "b.phy").find("a_rather_long_name"), std::string::npos);
    // Code 8 is unknown to the writer, although ReadSeqFile below takes 8 for an XML file; the two
    // sets of codes are not interchangeable. The refusal comes without a file being created.
    EXPECT_FALSE(seqio::WriteSeqFileByFormat(folder / "c", 8, {"A"}, {"a"}, 1, false, "", 1, false));
    EXPECT_EQ(ui.messages.back().text, "Unknown format.");
    EXPECT_FALSE(std::filesystem::exists(folder / "c"));
}

TEST_F(BufferFiles, ReadSeqFileLeavesArraysOnFailure) {
    NoticeHost ui;
    UseHost use(ui);
    // Recognisable contents, so that a failed read that cleared or overwrote them would be
    // noticed.
    Strings seqs{"KEEP"}, names{"keep"};
    std::int32_t n = 1, len = 4;
    WriteWholeFile(folder / "empty", "");
    EXPECT_FALSE(seqio::ReadSeqFile(folder / "empty", 4, seqs, names, n, len, ui.progress()));
    WriteWholeFile(folder / "a.xml", "<?xml version=\"1.0\"?>");
    EXPECT_FALSE(seqio::ReadSeqFile(folder / "a.xml", 8, seqs, names, n, len, ui.progress()));
    // This is the first message of the test, so the empty file above failed without raising one.
    EXPECT_EQ(ui.messages.at(0).text.rfind("Parse Error", 0), 0u) << ui.messages.at(0).text;  // the NeXML reader refuses it
    EXPECT_EQ(seqs, Strings{"KEEP"});
    EXPECT_EQ(n, 1);
    WriteWholeFile(folder / "b.fas", ">  padded name  \nACGT\n");
    EXPECT_TRUE(seqio::ReadSeqFile(folder / "b.fas", 0, seqs, names, n, len, ui.progress()));
    // Blanks before the name are skipped and the name ends at the next blank, so "  padded name  "
    // gives "padded".
    EXPECT_EQ(names, Strings{"padded"});
}

TEST_F(BufferFiles, SubsetSavesChosenAndRestoresTheBuffer) {
    LoadRna();
    const SeqBuffer before = tSeq();
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    ui.answerFile(folder / "sub.fas");
    // Stands in for the chooser window: it cuts down the buffer it is handed, and true means the
    // user accepted.
    window.subsetAnswers.push_back([](SeqBuffer& b) {
        seqio::ApplySubsetChoice(b, {2, 0}, false);
        return true;
    });
    seqio::FileSubset_Click(window);
    EXPECT_EQ(ui.messages.at(0).text, "2 converted sequences saved in file: " + folder / "sub.fas");
    EXPECT_EQ(tSeq(), before);
    Strings seqs, names;
    std::int32_t n = 0, len = 0;
    ASSERT_TRUE(seqio::ReadSeqFile(folder / "sub.fas", 0, seqs, names, n, len, ui.progress()));
    // The choice was given as 2, 0, but the sequences are saved in buffer order.
    EXPECT_EQ(names, (Strings{"alpha", "gamma"}));
    EXPECT_EQ(seqs, (Strings{"ACGTACGTAC", "TCGTACGTAA"}));

    // The chooser cancelled: nothing written, the buffer whole.
    ui.answerFile(folder / "sub2.fas");
    window.subsetAnswers.push_back([](SeqBuffer&) { return false; });
    seqio::FileSubset_Click(window);
    EXPECT_EQ(ui.messages.back().text, "Error in frmSaveSubset.HandleSubSet");
    EXPECT_FALSE(std::filesystem::exists(folder / "sub2.fas"));
    EXPECT_EQ(tSeq(), before);
}

TEST_F(BufferFiles, SubsetOfUnalignedAsMegaShowsNoteAndRefusal) {
    LoadRna();
    // The sequences are still of equal length, so the refusal rests on this flag and not on a
    // fresh measurement.
    tSeq().bAligned = false;
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    oIni().setLastOutFormat(static_cast<std::uint8_t>(OutFmt::MEGA));
    ui.answerFile(folder / "s.meg");
    seqio::FileSubset_Click(window);
    // Just the note and the refusal are expected, and no chooser answer is queued.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text.rfind("Dear User,", 0), 0u);
    EXPECT_EQ(ui.messages[1].text.rfind("MEGA format requires aligned sequences", 0), 0u);
}

TEST_F(BufferFiles, SubsetChoiceAndNameFilter) {
    tSeq() = MakeBuffer({"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10"},
                        {"A", "C", "G", "U", "AA", "CC", "GG", "UU", "AC", "CA"});
    // The index counts from 0 and the label from 1, padded to the width of the total: index 4 of
    // 10 gives "05", index 0 of 150 gives "001".
    EXPECT_EQ(seqio::SubsetListItem(4, 10, "s5"), "05. s5");
    EXPECT_EQ(seqio::SubsetListItem(0, 150, "x"), "001. x");
    std::vector<std::int32_t> chosen;
    // Turns the labels back into the indices 4, 1 and 8; "9. s9" shows that the padding zero is
    // not required.
    for (const char* item : {"05. s5", "02. s2", "9. s9"}) chosen.push_back(seqio::SubsetItemIndex(item));
    SeqBuffer save = tSeq();
    // With false the chosen sequences are kept, in buffer order whatever the order of the choice.
    // With true they are removed, so 10 - 3 leaves 7.
    seqio::ApplySubsetChoice(save, chosen, false);
    EXPECT_EQ(save.sSeqName, (Strings{"s2", "s5", "s9"}));
    SeqBuffer drop = tSeq();
    seqio::ApplySubsetChoice(drop, chosen, true);
    EXPECT_EQ(drop.lNumSeq, 7);
    // Removing every remaining sequence is allowed and leaves an empty buffer.
    seqio::ApplySubsetChoice(drop, {0, 1, 2, 3, 4, 5, 6}, true);
    EXPECT_EQ(drop.lNumSeq, 0);
    // The filter is split at commas, blanks around a piece are ignored and the empty last piece
    // matches nothing. "s1" also finds "s10", hence index 9.
    EXPECT_EQ(seqio::MatchNameFilter(tSeq(), " s1 , s7,"), (std::vector<std::int32_t>{0, 6, 9}));
}

class Concatenate : public BufferFiles {
protected:
    // Writes the second file and queues the Yes and the file name that the append command asks
    // for. The sequence type is left to the caller, because a file refused for its count gets no
    // such question.
    void Run(RecordingBufferWindow& window, ScriptedHost& ui, const std::string& text) {
        WriteWholeFile(folder / "second.fas", text);
        ui.answerMessage(MsgResult::Yes);
        ui.answerFile(folder / "second.fas");
        seqio::FileAppend_Click(window);
    }
};

TEST_F(Concatenate, JoinsByName) {
    LoadRna();
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    window.answerType(0);
    Run(window, ui, ">gamma\nGGG\n>alpha\nAAT\n>beta\nCCC\n");
    EXPECT_EQ(tSeq().sSeqName, (Strings{"alpha", "beta", "gamma"}));
    // The file lists gamma, alpha, beta, yet each piece joins the sequence of its own name, with T
    // stored as U: alpha gets AAT as AAU. Each sequence grows from 10 to 13 letters.
    EXPECT_EQ(tSeq().sSeq, (Strings{"ACGUACGUACAAU", "ACGAACGUACCCC", "UCGUACGUAAGGG"}));
    EXPECT_EQ(tSeq().lSeqLen, 13);
    EXPECT_TRUE(tSeq().bAligned);
    EXPECT_EQ(window.panels[3], "13");
    EXPECT_EQ(window.panels[4], "3");
    EXPECT_EQ(seqio::sSeqFile(), folder / "second.fas");
    // The appended file does not go on the recent-file list.
    EXPECT_TRUE(window.recent.empty());
}

TEST_F(Concatenate, RefusesAndRestores) {
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"other names", ">alpha\nAAA\n>beta\nCCC\n>delta\nGGG\n", "(not in the file: gamma)"},
        {"a name twice", ">alpha\nAAA\n>beta\nCCC\n>beta\nGGG\n", "(a name occurs twice in the file)"},
        {"another count", ">alpha\nAAA\n>beta\nCCC\n", "contains 2, i.e., the two do not match."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadRna();
        const SeqBuffer before = tSeq();
        NoticeHost ui;
        UseHost use(ui);
        RecordingBufferWindow window;
        // The number of sequences is checked before the type question, so queueing an answer in
        // that case would leave it unused.
        if (std::string(c.what) != "another count") window.answerType(0);
        Run(window, ui, c.text);
        // The append question comes first, then the reason for the refusal, then the general
        // failure.
        ASSERT_GE(ui.messages.size(), 3u);
        EXPECT_NE(ui.messages[1].text.find(c.message), std::string::npos) << ui.messages[1].text;
        EXPECT_EQ(ui.messages[2].text, "Failed to append the sequences.");
        // Compared with a copy taken before the command, so a join that got part of the way must
        // be undone.
        EXPECT_EQ(tSeq(), before);
    }
}

TEST_F(Concatenate, NoCancelAndEmptyFileChangeNothing) {
    LoadRna();
    const SeqBuffer before = tSeq();
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    ui.answerMessage(MsgResult::No);
    seqio::FileAppend_Click(window);
    ui.answerMessage(MsgResult::Yes);
    // An empty file name is how the host plays a cancelled file dialog.
    ui.answerFile("");
    seqio::FileAppend_Click(window);
    WriteWholeFile(folder / "empty.fas", "");
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile(folder / "empty.fas");
    seqio::FileAppend_Click(window);
    EXPECT_EQ(ui.messages.back().text, "The file named " + folder / "empty.fas" + " is empty! Please try another file.");
    EXPECT_EQ(tSeq(), before);
    EXPECT_EQ(window.display, "the user's report");
}

}  // namespace
}  // namespace korvi::test
