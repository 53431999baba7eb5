// The GenBank, UniGene and GenBank-database roads into the buffer: the buffer
// changes only once a file was chosen and read, the index is cached and
// reused, and each extraction choice ends as the user expects.

#include <gtest/gtest.h>

#include "RecordingBufferWindow.h"
#include "foundation/WinAPI.h"
#include "seqio/buffer/BufferFileCommands.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/GenBankDatabase.h"
#include "seqio/buffer/GenBankRoad.h"
#include "seqio/databases/GBIndexCache.h"
#include "seqio/formats/cSeqFmt.h"

using namespace korvi;
using namespace korvi::seqio;
using namespace korvi::test;

namespace {

// Answers the GenBank windows from queues.
class GenBankWindow : public RecordingBufferWindow {
public:
    // An empty optional plays the user cancelling the choice window.
    std::deque<std::optional<GBChoice>> choices;
    // Keeps the flags passed at each call, so a test can check which features the index reported.
    std::vector<GBIndex> flagsSeen;
    std::deque<std::function<bool(sequence::SeqBuffer&)>> splicings;
    // While unset, the retrieval window counts as cancelled. It is not used up by a call, so later
    // retrievals return the same text.
    std::optional<std::pair<bool, std::string>> retrieved;

    // A leftover choice means the code under test ended before it opened the choice window.
    ~GenBankWindow() override { EXPECT_TRUE(choices.empty()) << "a choice was not asked for"; }
    bool getWhat2X(const GBIndex& flags, GBChoice& choice) override {
        flagsSeen.push_back(flags);
        // A call with no answer queued is recorded as a failure and treated as a cancel, because
        // front() must not be called on an empty deque.
        if (choices.empty()) {
            ADD_FAILURE() << "unexpected choice window";
            return false;
        }
        const std::optional<GBChoice> answer = choices.front();
        choices.pop_front();
        // On a cancel the caller's choice stays as it was.
        if (answer) choice = *answer;
        return answer.has_value();
    }
    bool customSplicing(sequence::SeqBuffer& loci) override {
        // Moved out before the pop, which destroys the queued element. A test that leads here must
        // have queued a splicing first.
        auto answer = std::move(splicings.front());
        splicings.pop_front();
        return answer(loci);
    }
    bool retrieveFromEntrez(bool& bIsFASTA, std::string& sText) override {
        if (!retrieved) return false;
        bIsFASTA = retrieved->first;
        sText = retrieved->second;
        return true;
    }
};

GBChoice Choose(std::int32_t code) {
    GBChoice c;
    c.What2X = code;
    return c;
}

// A 60-base locus with two genes. g1 spans 1 to 29 with a gap at 10 to 20, and g2 spans 31 to 59
// on the other strand, so only bases 30 and 60 lie outside both. The expected names and sequences
// below follow from these positions.
const char* const kRecord =
    "LOCUS       L1                        60 bp    DNA     linear\n"
    "  ORGANISM  Homo sapiens\n"
    "FEATURES             Location/Qualifiers\n"
    "     CDS             join(1..9,21..29)\n"
    "                     /gene=\"g1\"\n"
    "     CDS             complement(join(31..39,51..59))\n"
    "                     /gene=\"g2\"\n"
    "ORIGIN\n"
    "        1 atggcgtaac ccgggtttaa acgtacgtat gcatgcatgc aaaacccggg ttttaaaccc\n"
    "//\n";

class GenBankRoad : public BufferTest {
protected:
    void SetUp() override {
        BufferTest::SetUp();
        // The old value is copied into a string, because the pointer from getenv may no longer
        // hold it after setenv.
        if (const char* old = std::getenv("XDG_CACHE_HOME")) savedCache_ = old;
        // Sends the index cache into the test's own folder, so tests neither find nor leave index
        // files in the user's cache.
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        gb = folder / "two.gb";
        WriteWholeFile(gb, kRecord);
    }
    void TearDown() override {
        // If the variable was not set before, it is removed again, since an empty value is not the
        // same as none.
        savedCache_ ? setenv("XDG_CACHE_HOME", savedCache_->c_str(), 1) : unsetenv("XDG_CACHE_HOME");
        BufferTest::TearDown();
    }
    std::string gb;
    NoticeHost ui;
    UseHost use{ui};

private:
    std::optional<std::string> savedCache_;
};

bool HasMessage(const ScriptedHost& ui, const std::string& start) {
    for (const auto& m : ui.messages)
        if (m.text.rfind(start, 0) == 0) return true;
    return false;
}

TEST_F(GenBankRoad, CancelsLeaveTheBufferAsItWas) {
    const sequence::SeqBuffer held = MakeBuffer({"a", "b"}, {"ACGU", "ACGA"});
    sequence::tSeq() = held;
    GenBankWindow window;
    // The three attempts stop one step later each time: at the question about the held sequences,
    // at the file dialog and at the choice window.
    ui.answerMessage(MsgResult::No);  // keep the buffer
    EXPECT_FALSE(ReadGenBankFile(window, gb));
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile("");  // then cancel the file dialog
    EXPECT_FALSE(ReadGenBankFile(window, ""));
    EXPECT_EQ(ui.fileDialogs.at(0).request.title, "Open huge GenBank file");
    ui.answerMessage(MsgResult::Yes);
    window.choices.push_back(std::nullopt);  // cancel the choice window
    EXPECT_FALSE(ReadGenBankFile(window, gb));
    // Checked once after all three, so a change made by any of them would show.
    EXPECT_EQ(sequence::tSeq(), held);
    EXPECT_TRUE(std::filesystem::exists(GBIndexCachePath(gb)));  // the index stays cached
}

TEST_F(GenBankRoad, SecondOpeningUsesTheCache) {
    GenBankWindow window;
    // Code 1 extracts the coding sequences.
    window.choices.push_back(Choose(1));
    window.answerType(0);
    ASSERT_EQ(ReadGenBankFile(window, gb), gb);
    EXPECT_TRUE(window.flagsSeen.at(0).bHasCDS);
    // The record has CDS features but no mRNA feature.
    EXPECT_FALSE(window.flagsSeen.at(0).bHasmRNA);
    EXPECT_TRUE(HasMessage(ui, "A temporary file: " + GBIndexCachePath(gb)));
    EXPECT_EQ(sequence::tSeq().sSeqName, (std::vector<std::string>{"g1", "g2"}));
    // Bases 1 to 9 and 21 to 29 joined, with U for T: AUGGCGUAA and ACGUACGUA.
    EXPECT_EQ(sequence::tSeq().sSeq[0], "AUGGCGUAAACGUACGUA");
    EXPECT_EQ(window.recent.at(0).format, 1);

    // Messages and panels of the first opening are dropped, since the checks below ask what the
    // second one did not say.
    ui.messages.clear();
    window.panels.clear();
    ui.answerMessage(MsgResult::Yes);  // the buffer now holds sequences
    window.choices.push_back(Choose(0));
    window.answerType(0);
    ASSERT_TRUE(ReadGenBankFile(window, gb));
    // No notice of a temporary index file means that the cached one was used again.
    EXPECT_FALSE(HasMessage(ui, "A temporary file: "));
    EXPECT_NE(window.panels[3], "Please wait ...");
    // Code 0 takes the whole locus, so there is one sequence under the locus name.
    EXPECT_EQ(sequence::tSeq().sSeqName, std::vector<std::string>{"L1"});
}

TEST_F(GenBankRoad, BetweenAsksForTheMinimumLength) {
    GenBankWindow window;
    GBChoice between = Choose(1);
    // With this flag the same code yields the stretches between the coding regions in place of the
    // regions themselves.
    between.bBetween = true;
    window.choices.push_back(between);
    ui.answerInput("0");  // 0 means 99: no piece of this short record is that long
    EXPECT_FALSE(ReadGenBankFile(window, gb));
    EXPECT_EQ(ui.inputs.at(0).defaultText, "300");
    EXPECT_TRUE(HasMessage(ui, "No sequnece extracted. Please check file: " + gb));
    window.choices.push_back(between);
    ui.answerInput("1");
    window.answerType(0);
    ASSERT_TRUE(ReadGenBankFile(window, gb));
    // Names are locus, start and end. Bases 30 and 60 are pieces of length 1, which a minimum of 1
    // just lets through; the gap inside g1 at 10 to 20 is not counted as between.
    EXPECT_EQ(sequence::tSeq().sSeqName, (std::vector<std::string>{"L1_30_30", "L1_60_60"}));
}

TEST_F(GenBankRoad, ExonSetsAreOfferedAsFiles) {
    GenBankWindow window;
    // Code 10 offers two files, first exons and then last exons, so two file names are queued in
    // that order.
    window.choices.push_back(Choose(10));
    ui.answerFile(folder / "first.fas");
    ui.answerFile(folder / "last.fas");
    // The returned name is a fixed one and not the name under which the user saved the file.
    EXPECT_EQ(ReadGenBankFile(window, gb), "FirstExon.fas");
    EXPECT_EQ(ui.fileDialogs.at(0).request.title, "Save 1st exons");
    EXPECT_EQ(ui.fileDialogs.at(1).request.title, "Save last exons");
    EXPECT_EQ(ReadWholeFile(folder / "first.fas").substr(0, 4), ">g1 ");
    // One first exon for each of the two genes.
    EXPECT_EQ(sequence::tSeq().lNumSeq, 2);
    EXPECT_EQ(sequence::tSeqUndo1().lNumSeq, 0);
}

TEST_F(GenBankRoad, SpliceSitesAreSavedAndCustomSplicingReplacesTheLoci) {
    GenBankWindow window;
    GBChoice junctions = Choose(12);
    junctions.NumNuc = 2;
    junctions.NumNuc2 = 3;
    window.choices.push_back(junctions);
    window.answerType(0);
    ui.answerMessage(MsgResult::No);  // keep the identical windows
    ui.answerFile(folder / "three.fas");
    ASSERT_TRUE(ReadGenBankFile(window, gb));
    EXPECT_TRUE(sequence::tSeq().bAligned);
    EXPECT_NE(ReadWholeFile(folder / "three.fas").find(">g1"), std::string::npos);

    ui.answerMessage(MsgResult::Yes);
    // Code 34 hands the extracted loci to the custom splicing window, and whatever that leaves in
    // them goes into the buffer.
    window.choices.push_back(Choose(34));
    window.splicings.push_back([](sequence::SeqBuffer& loci) {
        loci.sSeq = {loci.sSeq[0].substr(0, 3)};
        loci.sSeqName = {"piece"};
        // The count is kept by hand beside the two lists and has to agree with their new length.
        loci.lNumSeq = 1;
        return true;
    });
    window.answerType(0);
    ASSERT_TRUE(ReadGenBankFile(window, gb));
    EXPECT_EQ(sequence::tSeq().sSeqName, std::vector<std::string>{"piece"});
    // The first three bases of the locus are atg, and the buffer holds U for T.
    EXPECT_EQ(sequence::tSeq().sSeq[0], "AUG");
}

TEST_F(GenBankRoad, FailedIndexAndUniGene) {
    GenBankWindow window;
    // A LOCUS line alone, with no sequence and no closing "//", cannot be indexed.
    WriteWholeFile(folder / "bad.gb", "LOCUS  x\n");
    EXPECT_FALSE(ReadGenBankFile(window, folder / "bad.gb"));
    EXPECT_TRUE(HasMessage(ui, "GenBank parsing error."));

    WriteWholeFile(folder / "u.all", ">gnl|UG|Hs#S1 /cds=p(3,5) /gb=X\nAATGCC\n");
    ui.answerInput("1");
    window.answerType(0);
    EXPECT_TRUE(ReadUniGeneFile(window, folder / "u.all"));
    // The header puts the coding part at 3 to 5, so AATGCC gives TGC, held as UGC.
    EXPECT_EQ(sequence::tSeq().sSeq, std::vector<std::string>{"UGC"});
    ui.answerMessage(MsgResult::Yes);
    // An empty answer cancels the input box. The user had already agreed to clear the buffer, yet
    // the old sequence must still be there.
    ui.answerInput(std::nullopt);
    EXPECT_FALSE(ReadUniGeneFile(window, folder / "u.all"));
    EXPECT_EQ(sequence::tSeq().sSeq, std::vector<std::string>{"UGC"});
}

// A copy fetched from a server goes down its format's road, shows where it
// came from and stays off the recent-file list and out of the index cache (it
// is removed once read).
TEST_F(GenBankRoad, FetchedCopiesShowTheServerAndStayOffTheRecentList) {
    GenBankWindow window;
    window.choices.push_back(Choose(1));
    window.answerType(0);
    // Shown as the source in place of the local path, which means nothing to the user once the
    // copy is gone.
    const std::string server = "ftp.example.org/pub/two.gb";
    ASSERT_TRUE(OpenFetchedFile(window, gb, server, static_cast<std::int16_t>(InFmt::GenBank), false));
    EXPECT_EQ(sequence::tSeq().sSeqName, (std::vector<std::string>{"g1", "g2"}));
    EXPECT_EQ(window.panels[1], server);
    EXPECT_EQ(sSeqFile(), server);
    EXPECT_FALSE(std::filesystem::exists(GBIndexCachePath(gb)));

    // UniGene, chosen as FASTA and added to the held sequences: its content
    // decides the road, and nothing asks to clear the buffer.
    WriteWholeFile(folder / "u.all", ">gnl|UG|Hs#S1 /cds=p(3,5) /gb=X\nAATGCC\n");
    ui.answerInput("1");
    window.answerType(0);
    ASSERT_TRUE(OpenFetchedFile(window, folder / "u.all", "ftp.example.org/pub/u.all",
                                static_cast<std::int16_t>(InFmt::FASTA), true));
    // Two genes from the first file plus one UniGene sequence, because the last argument asks to
    // add and not to replace.
    EXPECT_EQ(sequence::tSeq().lNumSeq, 3);
    EXPECT_EQ(window.panels[1], "ftp.example.org/pub/u.all");
    EXPECT_TRUE(window.recent.empty());
}

TEST_F(GenBankRoad, DatabaseCommandSavesWhatWasFetched) {
    GenBankWindow window;
    // The result depends on the machine running the test: without a network only the refusal can
    // be checked.
    if (!NetworkPresent()) {
        FileGB_Click(window);
        EXPECT_TRUE(HasMessage(ui, "Your computer is not networked"));
        return;
    }
    // Nothing is set in `retrieved` yet, so the retrieval window counts as cancelled.
    FileGB_Click(window);
    EXPECT_TRUE(HasMessage(ui, "Operation cancelled."));
    // False marks the text as not FASTA, so once saved it is read as a GenBank record.
    window.retrieved = {false, kRecord};
    ui.answerFile("");
    // Confirms that the fetched text may be thrown away after the save dialog was cancelled.
    ui.answerMessage(MsgResult::Yes);
    FileGB_Click(window);
    EXPECT_TRUE(HasMessage(ui, "File operation cancelled, and retrieved sequences discarded."));
    // With a file name given, the text is saved first and the file is then opened like any GenBank
    // file, which is why a choice and a type are queued as well.
    ui.answerFile(folder / "fetched.gb");
    window.choices.push_back(Choose(1));
    window.answerType(0);
    FileGB_Click(window);
    EXPECT_EQ(sSeqFile(), folder / "fetched.gb");
    EXPECT_EQ(sequence::tSeq().sSeqName, (std::vector<std::string>{"g1", "g2"}));
}

}  // namespace
