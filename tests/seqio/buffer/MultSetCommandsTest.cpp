// The File-menu commands of several data sets: opening a multi-set file or a
// batch, the job loop and its save offer, and the binary multi-set file.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RecordingBufferWindow.h"
#include "ScriptedMultSetWindows.h"
#include "seqio/buffer/BufferFileCommands.h"
#include "seqio/buffer/MultSetCommands.h"
#include "seqio/buffer/MultSetFile.h"
#include "seqio/buffer/OtherDataFiles.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::test {
namespace {

using namespace seqio;
using Strings = std::vector<std::string>;

// Every test starts from an empty set record, a buffer holding one sequence named "kept", and a
// FASTA file on disk. The name "kept" is the marker: a test that still finds it in the buffer
// knows the command under test did not replace the data.
class MultSetCommands : public BufferTest {
protected:
    // The set record and the buffer are reached through functions that hand back references, so
    // data left there would still be seen by the next test. That is why the sets are cleared both
    // here and in TearDown.
    void SetUp() override {
        BufferTest::SetUp();
        ClearDataSets(tMultSet());
        sequence::tSeq() = MakeBuffer({"kept"}, {"ACGU"});
        fasta = folder / "sets.fas";
        std::string text;
        // Four rounds of three records make 12, so the set size "3" gives 4 sets of 3. The length
        // of 5 is no multiple of 3, which spares these tests the question about the sequence type.
        for (int k = 0; k < 4; ++k) text += ">a\nACGTA\n>b\nACGTT\n>c\nACGTC\n";
        WriteWholeFile(fasta, text);
    }
    void TearDown() override {
        ClearDataSets(tMultSet());
        BufferTest::TearDown();
    }
    std::string fasta;
};

TEST_F(MultSetCommands, OpensTheSetsAndRunsJobsUntilOneEndsTheCommand) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    ScriptedMultSetWindows windows;
    // The answers are queued before the click because the command runs to its end inside that one
    // call, asking as it goes.
    ui.answerMessage(MsgResult::Yes);  // proceed
    ui.answerFile(fasta);
    ui.answerInput("3");
    // Job 0 with "1" writes all sets to one file and does not end the command, so the chooser
    // comes up a second time and takes the next choice. Job 1 then ends it, which makes two
    // showings.
    windows.choices.push_back(MultJobChoice{0, false, 0, "1"});  // convert: back to the chooser
    ui.answerFile(folder / "all.fas");
    windows.choices.push_back(MultJobChoice{1, false, 0, ""});   // distance trees: shown, then the end
    FileOpenMultSet_Click(window, windows);
    EXPECT_EQ(windows.shown, 2);
    EXPECT_EQ(window.display, "distance trees");
    EXPECT_EQ(window.panels[3], "4 x 3");
    EXPECT_EQ(window.panels[4], "Aligned");
    EXPECT_EQ(sequence::tSeq().lNumSeq, 0);  // the buffer gave way to the sets
    EXPECT_EQ(tMultSet().lNumSet, 4);
    // The slash binds tighter than the plus, so the path is built first and the rest of the
    // sentence is appended to it.
    EXPECT_EQ(ui.messages.back().text, "Exported one file: " + folder / "all.fas" + " with 4 data sets.");

    // An analysis of aligned sets shows its report and offers to save it.
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile(fasta);
    ui.answerInput("3");
    windows.choices.push_back(MultJobChoice{6, false, 0, ""});
    // A declined offer asks nothing further, so the offer itself is still the last box when the
    // command returns.
    ui.answerMessage(MsgResult::No);  // save the output? no
    FileOpenMultSet_Click(window, windows);
    EXPECT_EQ(ui.messages.back().text, "Do you wish to save the output?");
}

TEST_F(MultSetCommands, ARefusedOrCancelledOpenKeepsTheBufferAndTheSets) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    ScriptedMultSetWindows windows;
    const std::string nexus = folder / "x.fas";
    // The name ends in .fas but the text begins as NEXUS, so this refusal can only come from
    // looking at the content.
    WriteWholeFile(nexus, "#NEXUS\n");
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile(nexus);
    FileOpenMultSet_Click(window, windows);
    EXPECT_EQ(ui.messages.back().text, "You have chosen to read a file in FASTA format, but the input file " + nexus +
                                           " is not in FASTA format.");
    ui.answerMessage(MsgResult::Yes);
    // An empty name is how the scripted host plays a cancelled file dialog.
    ui.answerFile("");
    FileOpenMultSet_Click(window, windows);
    ui.answerMessage(MsgResult::Yes);
    // A batch of a single file opens nothing: the command ends on a box titled "Info" and the
    // chooser stays away.
    ui.answerFiles({fasta});
    FileOpenBatch_Click(window, windows);
    EXPECT_EQ(ui.messages.back().title, "Info");
    // One check at the end covers all three attempts, since nothing in between would put "kept"
    // back once a command had dropped it.
    EXPECT_EQ(sequence::tSeq().sSeqName, (Strings{"kept"}));
    EXPECT_EQ(windows.shown, 0);
}

// The reader explains a refused file itself; its sentence is the last box,
// and a cancelled question about the set size shows none.
TEST_F(MultSetCommands, ARefusedSetSizeEndsOnTheReadersSentence) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    ScriptedMultSetWindows windows;
    const std::string ten = folder / "ten.fas";
    std::string text;
    for (int k = 0; k < 3; ++k) text += ">a\nACGTA\n>b\nACGTT\n>c\nACGTC\n";
    // Three rounds of three plus one record make 10, and 10 leaves a remainder of 1 when divided
    // by 3.
    WriteWholeFile(ten, text + ">a\nACGTA\n");
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile(ten);
    ui.answerInput("3");
    FileOpenMultSet_Click(window, windows);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "Total number of sequences in the file is 10 which is not multiples of 3 (the "
                                       "number of sequences per set)");
    // The count is taken before the second attempt, so the check below sees only the boxes that
    // attempt adds.
    const std::size_t shown = ui.messages.size();
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile(ten);
    // No value at all means the question was cancelled, which differs from typing something
    // unusable: it ends the command without a sentence of refusal.
    ui.answerInput(std::nullopt);
    FileOpenMultSet_Click(window, windows);
    EXPECT_EQ(ui.messages.size(), shown + 1) << "only the question to proceed";
    EXPECT_EQ(sequence::tSeq().sSeqName, (Strings{"kept"}));
    EXPECT_EQ(tMultSet().lNumSet, 0);
    EXPECT_EQ(windows.shown, 0);
}

TEST_F(MultSetCommands, SaveOfferNeverWritesWhereTheUserDidNotSay) {
    NoticeHost ui;
    UseHost use(ui);
    const std::string report = folder / "report.txt";
    WriteWholeFile(report, "earlier results");
    ui.answerMessage(MsgResult::Yes);  // save?
    // The name of an existing file leads to a second question, and No leads back to the file
    // dialog instead of ending the offer. The boxes are therefore the save offer at index 0 and
    // the overwrite question at index 1.
    ui.answerFile(report);
    ui.answerMessage(MsgResult::No);   // overwrite? no: another name
    ui.answerFile(folder / "new.txt");
    OfferToSaveOutput("the report");
    EXPECT_EQ(ReadWholeFile(report), "earlier results");
    // The text is written with a line end added after it, so "the report" becomes "the report\r\n"
    // on disk.
    EXPECT_EQ(ReadWholeFile(folder / "new.txt"), "the report\r\n");
    EXPECT_EQ(ui.messages.at(1).text, "Overwriting existing file?");
}

TEST_F(MultSetCommands, BinaryFileSavedAndReadBack) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    ScriptedMultSetWindows windows;
    // The set record is empty here, so the sentence about a single set takes its 12 from the
    // buffer. With the buffer emptied too, the command falls through to the plainer sentence
    // below.
    sequence::tSeq() = MakeBuffer(Strings(12, "n"), Strings(12, "A"));
    FileSaveMultSetBin_Click(window);
    EXPECT_EQ(ui.messages.back().text, "There is no mult-set data in KORVI. There is only a single set of data with 12 "
                                       "sequences.");
    sequence::tSeq() = {};
    FileSaveMultSetBin_Click(window);
    EXPECT_EQ(ui.messages.back().text, "There is no sequence data in KORVI.");

    // This is a reference to the live record, so what is filled in here is what the save command
    // writes, and the read command later fills the same object.
    MultSetData& r = tMultSet();
    r.sFileName = "source.fas";
    // The counts must agree with the data: two entries here, two lengths, and lNumSet 2. A record
    // whose number of sets differs is refused when it is read back.
    r.vSeqSet = {Strings{"AC", "AG"}, Strings{"UC", "UG"}};
    r.sSeqName = {"p", "q"};
    r.lNumSeqPerSet = 2;
    r.lSetSeqLen = {2, 2};
    r.lNumSet = 2;
    r.bAligned = true;
    // A real copy, taken before the live record is cleared, or there would be nothing left to
    // compare with.
    const MultSetData saved = r;
    const std::string path = folder / "two.MultSet";
    ui.answerFile(path);
    FileSaveMultSetBin_Click(window);
    EXPECT_EQ(ui.messages.back().text,
              "KORVI saved 2 sets of data into file: " + path + ", with each set containing 2 sequences.");

    ClearDataSets(r);
    ui.answerFile(path);
    windows.choices.push_back(std::nullopt);  // the chooser is closed
    FileReadMultSetBin_Click(window, windows);
    EXPECT_EQ(windows.shown, 1);
    // After reading, the record names the file it came from and not the "source.fas" stored in it.
    // The old name is put back before the comparison so that every other field can be compared at
    // once.
    EXPECT_EQ(r.sFileName, path);
    r.sFileName = saved.sFileName;
    EXPECT_EQ(r, saved);

    MultSetData none;
    const std::string empty = folder / "none.MultSet";
    // An empty record can be saved and is well formed, so reading it back ends on its own sentence
    // and not on a format error. The chooser is not shown, and its count stays at 1.
    SaveMultSetBin(empty, none);
    ui.answerFile(empty);
    FileReadMultSetBin_Click(window, windows);
    EXPECT_EQ(ui.messages.back().text, "There is no data in file: " + empty);
    EXPECT_EQ(windows.shown, 1);

    const std::string broken = folder / "broken.MultSet";
    // The first 32 bytes are the 10-byte head, the 12 bytes of "source.fas" with its length, and
    // the 10-byte head of the set array. A cut at 40 therefore falls inside the head of the first
    // set.
    WriteWholeFile(broken, MultSetBytes(saved).substr(0, 40));
    // The record is filled again first, so that the zero checked below shows the failed read
    // emptied it.
    r = saved;
    ui.answerFile(broken);
    FileReadMultSetBin_Click(window, windows);
    EXPECT_EQ(ui.messages.back().text, "\"" + broken + "\": not a readable multi-set file: the file ends before its record does.");
    EXPECT_EQ(tMultSet().lNumSet, 0);
    EXPECT_EQ(windows.shown, 1);
}

TEST_F(MultSetCommands, ConvertingToPhyltestWritesTheGroupingWindowsText) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    // The output format is set ahead of the click because the scripted file answer carries a name
    // and no format.
    oIni().setLastOutFormat(8);
    const std::string path = folder / "groups.SK";
    ui.answerFile(path);
    FileConvert_Click(window);  // no group written: no file
    EXPECT_FALSE(std::filesystem::exists(path));
    // With text from the grouping window the same click now writes the file. The text goes out
    // unchanged apart from one line end added after it.
    window.phyltestText = "#mega\r\nTITLE:t nucleotide1 OTUs 4 sites.\r\n\r\n#kept{A}\r\nACGT\r\n";
    ui.answerFile(path);
    FileConvert_Click(window);
    EXPECT_EQ(ReadWholeFile(path), window.phyltestText + "\r\n");
}

// Stands in for the analysis windows: the answers are taken from the front of queues and what each
// window was given is kept for the checks. A queue must hold an entry for each question, since
// reading the front of an empty deque is undefined.
class OtherWindows : public OtherDataWindows {
public:
    std::deque<std::optional<std::uint8_t>> kinds;
    std::vector<std::vector<numeric::DistMatrix>> runs;
    bool GetFileInd(std::uint8_t& kind) override {
        const auto next = kinds.front();
        kinds.pop_front();
        // A closed chooser leaves the caller's kind as it was and reports false.
        if (next) kind = *next;
        return next.has_value();
    }
    int RunDistMat(const std::vector<numeric::DistMatrix>& MatArray, std::string& sOut, std::string&) override {
        runs.push_back(MatArray);
        sOut = "the tree";
        // Zero is the good result here, unlike the true of the other three analyses.
        return 0;
    }
    bool ClockTestLS(const std::vector<numeric::DistMatrix>& MatArray, std::string& sOut) override {
        runs.push_back(MatArray);
        sOut = "the clock test";
        return true;
    }
    bool RunDatingLS(const std::vector<numeric::DistMatrix>& MatArray, std::string& sOut) override {
        runs.push_back(MatArray);
        sOut = "the dating";
        return true;
    }
    bool RunTipDatingLS(const std::vector<numeric::DistMatrix>& MatArray, const std::vector<double>& TipDate,
                        std::string& sOut) override {
        runs.push_back(MatArray);
        times = TipDate;
        sOut = "the tip dating";
        return true;
    }
    std::vector<double> times;
    std::deque<std::optional<AlleleFreqChoice>> alleleChoices;
    std::vector<std::int32_t> lociAsked;
    std::vector<std::pair<std::string, bool>> likelihoodRuns;
    bool GetAlleleFreqParam(std::int32_t NumLoci, AlleleFreqChoice& choice) override {
        // Recorded before the answer is looked at, so a cancelled question leaves its trace as
        // well.
        lociAsked.push_back(NumLoci);
        const auto next = alleleChoices.front();
        alleleChoices.pop_front();
        if (next) choice = *next;
        return next.has_value();
    }
    void RunCntML(std::string& sFileStr, bool bAlleleFreq) override { likelihoodRuns.emplace_back(sFileStr, bAlleleFreq); }
    void RunSAGE() override { ++sageRuns; }
    int sageRuns = 0;
};

TEST_F(MultSetCommands, SageKindOpensItsWindowAndKeepsTheBuffer) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    OtherWindows windows;
    windows.kinds = {std::uint8_t{3}};
    FileOpenOther_Click(window, windows);
    EXPECT_EQ(windows.sageRuns, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(sequence::tSeq().sSeqName, (Strings{"kept"}));
}

TEST_F(MultSetCommands, OtherDataFilesEmptyTheBufferOnlyOnceAMatrixIsRead) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    OtherWindows windows;
    // One entry for each of the first five clicks: a continuous file, a closed chooser, then three
    // distance matrix files of which the first is cancelled, the second is malformed and the third
    // is good.
    windows.kinds = {std::uint8_t{1}, std::nullopt, std::uint8_t{2}, std::uint8_t{2}, std::uint8_t{2}};
    ui.answerFile("");
    FileOpenOther_Click(window, windows);  // a continuous file, the dialog cancelled
    EXPECT_TRUE(windows.likelihoodRuns.empty());
    FileOpenOther_Click(window, windows);  // the chooser closed
    ui.answerFile("");
    FileOpenOther_Click(window, windows);  // the file dialog cancelled
    const std::string bad = folder / "bad.dis";
    // The head announces three rows but only one follows, so the file opens and then fails while
    // it is parsed.
    WriteWholeFile(bad, "3\nA 0 1\n");
    ui.answerFile(bad);
    FileOpenOther_Click(window, windows);
    EXPECT_EQ(ui.messages.back().text.rfind("GetMatFromFileStr failed:\r\n", 0), 0u);
    // Four clicks have failed by now, at the chooser, at the dialog and in the parser, and none of
    // them touched the buffer.
    EXPECT_EQ(sequence::tSeq().sSeqName, (Strings{"kept"}));

    const std::string lower = folder / "four.dis";
    // A lower triangle without its diagonal: row A has no distance, B one, C two and D three, six
    // in all for four names.
    WriteWholeFile(lower, "4\nA\nB 0.1\nC 0.2 0.3\nD 0.4 0.5 0.6\n");
    ui.answerFile(lower);
    // The answer to the purpose question picks the analysis: "1" builds the tree, and "2" in the
    // next run makes the clock test.
    ui.answerInput("1");
    FileOpenOther_Click(window, windows);
    EXPECT_EQ(ui.inputs.back().prompt, DistancePurposeQuestion());
    ASSERT_EQ(windows.runs.size(), 1u);
    EXPECT_EQ(windows.runs[0].at(0).names(), (Strings{"A", "B", "C", "D"}));
    EXPECT_EQ(window.display, "the tree");
    EXPECT_EQ(sequence::tSeq().lNumSeq, 0);

    windows.kinds.push_back(std::uint8_t{2});
    ui.answerFile(lower);
    ui.answerInput("2");
    FileOpenOther_Click(window, windows);
    ASSERT_EQ(windows.runs.size(), 2u);
    EXPECT_EQ(window.display, "the clock test");
}

TEST_F(MultSetCommands, AlleleFrequenciesAndContinuousCharactersReachTheirAnalyses) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    OtherWindows windows;
    const std::string alleles = folder / "alleles.txt";
    // Three populations and two loci with two alleles each, so every row holds four frequencies.
    // Each pair sums to 1, as in 0.5 + 0.5 and 0.3 + 0.7 for A.
    const std::string allelesText = "3 2\n2 2\nA 0.5 0.5 0.3 0.7\nB 0.2 0.8 0.9 0.1\nC 0.4 0.6 0.6 0.4\n";
    WriteWholeFile(alleles, allelesText);
    const std::string continuous = folder / "cont.txt";
    WriteWholeFile(continuous, "3 2\nA 1 2\nB 3 4\nC 5 6\n");

    // The likelihood road gets the file's text; the display shows it first.
    windows.kinds = {std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{1}};
    AlleleFreqChoice ml;
    ml.bDistance = false;
    // bDistance keeps its default here, which sends this choice down the distance road, while the
    // first choice switches it off.
    AlleleFreqChoice nei;
    nei.method = 1;
    windows.alleleChoices = {ml, nei, std::nullopt};
    ui.answerFile(alleles);
    FileOpenOther_Click(window, windows);
    EXPECT_EQ(windows.lociAsked, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(window.display, allelesText);
    ASSERT_EQ(windows.likelihoodRuns.size(), 1u);
    EXPECT_EQ(windows.likelihoodRuns[0], std::make_pair(allelesText, true));

    // The distance road builds the matrices of the populations.
    ui.answerFile(alleles);
    FileOpenOther_Click(window, windows);
    ASSERT_EQ(windows.runs.size(), 1u);
    EXPECT_EQ(windows.runs[0].at(0).names(), (Strings{"A", "B", "C"}));
    EXPECT_EQ(window.display, "the tree");

    ui.answerFile(alleles);
    FileOpenOther_Click(window, windows);  // the options cancelled
    // Both counts stand where they were, so cancelled options start neither analysis.
    EXPECT_EQ(windows.runs.size(), 1u);
    EXPECT_EQ(windows.likelihoodRuns.size(), 1u);

    ui.answerFile(continuous);
    FileOpenOther_Click(window, windows);
    ASSERT_EQ(windows.likelihoodRuns.size(), 2u);
    // The same window serves both kinds of data. The flag tells them apart: true for allele
    // frequencies, false for continuous characters.
    EXPECT_EQ(windows.likelihoodRuns[1], std::make_pair(std::string("3 2\nA 1 2\nB 3 4\nC 5 6\n"), false));
}

}  // namespace
}  // namespace korvi::test
