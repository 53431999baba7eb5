// The roads from a sequence file to the buffer and the post-processing of
// every load, walked with a scripted user.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingBufferWindow.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/buffer/PostProcess.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqGCG.h"
#include "seqio/formats/ReadSeqMega.h"
#include "seqio/formats/ReadSeqNexus.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "seqio/formats/cSeqFmt.h"
#include "foundation/ErrHandler.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::test {
namespace {

using namespace sequence;
using seqio::InFmt;
using Strings = std::vector<std::string>;

const Strings kNames{"seq1", "seq2"};
// The input is spelled with T and the expected buffer below with U, so each case that uses this
// pair also proves the change of letters on loading.
const Strings kDNA{"ACGTACGG", "ACGAACGG"};
const Strings kRNA{"ACGUACGG", "ACGAACGG"};

struct FormatCase {
    const char* what;
    InFmt code;
    std::string text;  // empty: written by the program's own writer
    // By default a case must give both sequences of kRNA; one with other contents lists its own.
    // The test takes as many names from kNames as there are sequences, so a case that checks names
    // may hold at most two.
    Strings sequences = kRNA;
    // Turned off for the rRNA case, whose names "seq one" and "seq two" differ from kNames.
    bool checkNames = true;
};

// Several texts break a sequence over lines or blocks, such as ACGTAC and then GG, so the readers
// must join the pieces to reach the eight letters. The Fitch text has eleven groups of three,
// which gives the 33 letters expected. GCG single holds one sequence and therefore overrides the
// default pair.
std::vector<FormatCase> FormatCases() {
    return {
        {"FASTA", InFmt::FASTA, ">seq1 first\nACGTAC\nGG\n>seq2\nACGAACGG\n"},
        {"Clustal", InFmt::Clustal, "CLUSTAL W (1.83) multiple sequence alignment\n\n\nseq1   ACGTAC\nseq2   ACGAAC\n\n"
                                    "seq1   GG\nseq2   GG\n"},
        {"MEGA", InFmt::MEGA, ""},
        {"PHYLIP", InFmt::PHYLIP, ""},
        {"NEXUS", InFmt::NEXUS, ""},
        {"PAML", InFmt::PAML, ""},
        {"IntelliGenetics", InFmt::IG, ";c\nseq1\nACGTACGG1\n;c\nseq2\nACGAACGG1\n"},
        {"GCG single", InFmt::GCGSingle, "seq1 first\n    seq1  Length: 8  Check: 1  ..\n  1  ACGTAC\n  7  GG\n",
         {"ACGUACGG"}},
        {"GCG MSF", InFmt::MSF, ""},
        {"DNA Strider", InFmt::Strider,
         "; ### from DNA Strider ;-)\n; DNA sequence  seq1, 8 bases\n;\nACGTACGG\n//\n"
         "; ### from DNA Strider ;-)\n; DNA sequence  seq2, 8 bases\n;\nACGAACGG\n//\n"},
        {"Fitch", InFmt::Fitch,
         "seq1\nACG TAC GGA CGT ACG TAC GTA CGT ACG TAC GTA\nseq2\nACG AAC GGA CGT ACG TAC GTA CGT ACG TAC GTA\n",
         {"ACGUACGGACGUACGUACGUACGUACGUACGUA", "ACGAACGGACGUACGUACGUACGUACGUACGUA"}},
        {"PIR/CODATA", InFmt::CODATA,
         "\\\\\\\nENTRY           seq1 \nSEQUENCE\n 1 A C G T A C G G\n///\nENTRY           seq2 \nSEQUENCE\n"
         " 1 A C G A A C G G\n///\n"},
        {"NBRF", InFmt::NBRF, ">DL;seq1\nseq1 first, 8 bases, 31B94EAC checksum.\n ACGTACGG*\n\n>DL;seq2\nx checksum.\n"
                              " ACGAACGG*\n"},
        {"ancestral reconstruction", InFmt::RST,
         "Ancestral reconstruction by BASEML.\n\n((1, 2), 3);\n\n   3..1     3..2  \n\n"
         "List of extant and reconstructed sequences\n\n     2     8\n\nseq1    ACGT ACGG\nseq2    ACGA ACGG\n\n"
         "Overall accuracy\n"},
        {"rRNA server", InFmt::rRNA, "acc: 1\nsrc: x\nseq: seq one\nACGUACGG//\nseq: seq two\nACGAACGG//\n", kRNA,
         false},
    };
}

// Writes the case's file, with the program's writer where it has no text.
std::string WriteCase(const TempFolder& folder, const FormatCase& c) {
    // A reconstruction report named ".rst" is the marginal one.
    const std::string path = folder / (std::string("in_") + std::to_string(static_cast<int>(c.code)) +
                                       (c.code == InFmt::RST ? ".rst" : ""));
    if (!c.text.empty()) {
        WriteWholeFile(path, c.text);
        return path;
    }
    // A new case with empty text needs a branch here. Without one the default records a failure
    // and no file is written, though the path is still returned.
    switch (c.code) {
        case InFmt::MEGA: seqio::WriteMEGA(path, "title", kDNA, kNames, 2, 8); break;
        case InFmt::PHYLIP: seqio::WritePhylipInterleaved(path, kDNA, kNames, 2, 8, 10); break;
        case InFmt::NEXUS: seqio::WriteNEXUS(path, kDNA, kNames, 2, 8, 4, true, "NonProtein"); break;
        case InFmt::PAML: seqio::WritePAMLSeq(path, kDNA, kNames, 2, 8); break;
        case InFmt::MSF: seqio::WriteMSF(path, kDNA, kNames, 2, 8, "NonProtein", 4); break;
        default: ADD_FAILURE() << "no writer for " << c.what;
    }
    return path;
}

class OpenRoad : public BufferTest {};

TEST_F(OpenRoad, EveryInputFormatReachesTheBuffer) {
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.what);
        // The buffer and the other state outlive one pass of the loop, so each format starts from
        // a clean state and cannot pass on the data of the one before.
        Reset();
        NoticeHost ui;
        UseHost use(ui);
        const std::string path = WriteCase(folder, c);
        // Checked before the open, so that a wrong guess of the format is told apart from a reader
        // that fails. Apart from the .rst case the file names have no extension, which leaves the
        // contents to decide.
        ASSERT_EQ(seqio::DetectSeqFileFormat(path), static_cast<std::int16_t>(c.code));
        RecordingBufferWindow window;
        window.answerType(0);
        ASSERT_TRUE(seqio::OpenSequenceFile(window, path));
        const SeqBuffer& b = tSeq();
        EXPECT_EQ(b.sSeq, c.sequences);
        // GCG single has one expected sequence, so only "seq1" is compared; the other checked
        // cases compare both names.
        if (c.checkNames) { EXPECT_EQ(b.sSeqName, Strings(kNames.begin(), kNames.begin() + c.sequences.size())); }
        EXPECT_EQ(b.sSeqType, "NonProtein");
        EXPECT_TRUE(b.bIsRNA);
        EXPECT_TRUE(b.bAligned);
        // The temporary names are numbered from zero, in the order of the sequences.
        EXPECT_EQ(b.sSeqTmpName[0], "xzxz0");
        EXPECT_EQ(window.panels[1], path);
        EXPECT_EQ(window.panels[3], std::to_string(b.lSeqLen));
        EXPECT_EQ(window.panels[4], std::to_string(c.sequences.size()));
        // The window is new in each pass, so exactly one entry means that a load reports itself to
        // the recent files once, not once per sequence or step.
        ASSERT_EQ(window.recent.size(), 1u);
        EXPECT_EQ(window.recent[0].format, static_cast<int>(c.code));
        EXPECT_EQ(window.recent[0].seqType, "NonProtein");
        EXPECT_EQ(window.dataMenusEnabled, 1);
        EXPECT_EQ(window.captions["SeqChType"], "Change Seq. Type (Current:NonProtein)");
        EXPECT_FALSE(window.menus["SeqCodView"]);
        // The report shows T although the buffer holds U: ACGUACGG in tSeq() is displayed as
        // ACGTACGG.
        EXPECT_NE(window.display.find(" ACGTACGG"), std::string::npos) << window.display;
    }
}

// Opens FASTA text with the given type answer and returns the window.
void OpenFasta(const TempFolder& folder, RecordingBufferWindow& window, const std::string& text,
               std::int16_t type = 0, std::int16_t code = 0) {
    // Each call overwrites the same file, so a test can load several texts in turn but cannot go
    // back to an earlier one.
    const std::string path = folder / "x.fas";
    WriteWholeFile(path, text);
    window.answerType(type, code);
    // A fatal failure here leaves only this helper, not the test that called it, so the caller's
    // checks still run and report as well.
    ASSERT_TRUE(seqio::OpenSequenceFile(window, path));
}

TEST_F(OpenRoad, DotsQuestionBothWays) {
    {
        NoticeHost ui;
        UseHost use(ui);
        ui.answerMessage(MsgResult::Yes);
        RecordingBufferWindow window;
        OpenFasta(folder, window, ">a\nAC.T\n>b\nG..T\n");
        // Yes turns each dot into a gap, in both sequences: G..T becomes G--U.
        EXPECT_EQ(tSeq().sSeq, (Strings{"AC-U", "G--U"}));
        EXPECT_EQ(ui.messages[0].title, "Warning!!!");
    }
    {
        NoticeHost ui;
        UseHost use(ui);
        ui.answerMessage(MsgResult::No);  // the dots stay and take the first sequence's letter
        ui.answerInput("2");              // a dot is no resolved base: the question comes
        RecordingBufferWindow window;
        OpenFasta(folder, window, ">a\nAC.T\n>b\nG..T\n");
        // The dots of the second sequence are filled column by column from the first. In G..T the
        // first dot takes the C, while the second meets another dot and so stays, which gives
        // GC.U.
        EXPECT_EQ(tSeq().sSeq, (Strings{"AC.U", "GC.U"}));
    }
    {
        NoticeHost ui;  // no dot in the first sequence: no question, dots of the others filled
        UseHost use(ui);
        RecordingBufferWindow window;
        OpenFasta(folder, window, ">a\nACGT\n>b\nG..T\n");
        // With ACGT as the first sequence, both dots of G..T find a letter, C and G, and the
        // result is GCGU.
        EXPECT_EQ(tSeq().sSeq, (Strings{"ACGU", "GCGU"}));
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(OpenRoad, UnresolvedBasesEachAnswer) {
    // ANRTX- shows the difference between the answers: N and X become ? either way, but R becomes
    // ? only with "1" and stays R with "2". T turns into U and the gap stays. A cancelled box
    // (nullopt) and an empty answer both act like "2".
    const struct {
        std::optional<std::string> answer;
        std::string expected;
    } cases[] = {{"1", "A??U?-"}, {"2", "A?RU?-"}, {std::nullopt, "A?RU?-"}, {"", "A?RU?-"}};
    for (const auto& c : cases) {
        NoticeHost ui;
        UseHost use(ui);
        ui.answerInput(c.answer);
        RecordingBufferWindow window;
        OpenFasta(folder, window, ">a\nANRTX-\n>b\nACGTAC\n");
        EXPECT_EQ(tSeq().sSeq[0], c.expected);
        // The offered default agrees with what a cancelled or empty answer does, so these must
        // change together.
        EXPECT_EQ(ui.inputs[0].defaultText, "2");
    }
}

// Sequences of more than 16 letters are prepared 16 at a time: capitals, U
// for T and the question about an unresolved base alike wherever the letter
// stands (in the first or a later 16, or in the rest).
TEST_F(OpenRoad, LongSequencesArePreparedLikeShortOnes) {
    const std::string read = "acgtACGT-acgtACGTacgtACGTacgtACGTacgtACG";  // 2 x 16 and 8
    const std::string prepared = "ACGUACGU-ACGUACGUACGUACGUACGUACGUACGUACG";
    // The second sequence differs, so that no question about identical ones comes.
    std::string other = read, otherPrepared = prepared;
    // Position 10 holds a c, so writing an a there makes a real difference, in the read text and
    // in the expected one alike.
    other[10] = 'a', otherPrepared[10] = 'A';
    // The first value, npos, is the run without an unresolved base. Position 3 lies in the first
    // 16 letters (0 to 15), 20 in the second (16 to 31) and 37 in the remaining eight (32 to 39),
    // so each stretch is tried once.
    for (const std::size_t at : {std::string::npos, std::size_t{3}, std::size_t{20}, std::size_t{37}}) {
        NoticeHost ui;
        UseHost use(ui);
        std::string seq = read, expected = prepared;
        if (at != std::string::npos) {
            seq[at] = 'n';
            expected[at] = '?';
            // An answer is scripted only when the text holds an n, since without one the question
            // must not come.
            ui.answerInput("2");
        }
        RecordingBufferWindow window;
        OpenFasta(folder, window, ">a\n" + seq + "\n>b\n" + other + "\n");
        EXPECT_EQ(tSeq().sSeq, (Strings{expected, otherPrepared})) << at;
        // One unresolved letter brings one question wherever it stands, and a sequence without any
        // brings none.
        EXPECT_EQ(ui.inputs.size(), at == std::string::npos ? 0u : 1u) << at;
    }
}

TEST_F(OpenRoad, IdenticalSequencesEachAnswer) {
    // A, B and C are equal and D stands between them, so the search must find copies that are not
    // neighbours and a group of more than two.
    const std::string text = ">A\nACGT\n>D\nTTTT\n>B\nACGT\n>C\nACGT\n";
    {
        NoticeHost ui;
        UseHost use(ui);
        ui.answerMessage(MsgResult::Yes);
        RecordingBufferWindow window;
        OpenFasta(folder, window, text);
        // The three copies become one sequence whose name joins theirs with underscores in file
        // order, and it comes after D, which had no copy.
        EXPECT_EQ(tSeq().sSeqName, (Strings{"D", "A_B_C"}));
        EXPECT_EQ(tSeq().lNumSeq, 2);
        // The temporary names must shrink with the sequences, from four to two, or the two lists
        // would no longer run in step.
        EXPECT_EQ(tSeq().sSeqTmpName.size(), 2u);
        // The report gives the number read from the file, four, beside the two that were kept,
        // although the buffer has already been reduced.
        EXPECT_NE(window.display.find("There are 4 sequences in file: "), std::string::npos);
        EXPECT_NE(window.display.find("KORVI has kept 2 unique sequences."), std::string::npos);
    }
    {
        NoticeHost ui;
        UseHost use(ui);
        ui.answerMessage(MsgResult::No);
        RecordingBufferWindow window;
        OpenFasta(folder, window, text);
        EXPECT_EQ(tSeq().lNumSeq, 4);
        // Index 1 is the second box: index 0 is the question that was answered No. The rfind with
        // position 0 tests only how the text begins.
        EXPECT_EQ(ui.messages[1].text.rfind("Many functions in KORVI assume all sequences to be unique", 0), 0u);
        EXPECT_NE(window.display.find("The following sequence pairs are identical to each other:"),
                  std::string::npos);
    }
}

TEST_F(OpenRoad, NamesAreCleaned) {
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    OpenFasta(folder, window, ">12\nACGT\n>(a)b)\nACGA\n>a)\nACGC\n>1.5e3\nACGG\n");
    // Names that read as a number get an X, in exponent form too: 12 becomes 12X and 1.5e3 becomes
    // 1.5e3X. From "(a)b)" the parentheses go and leave "ab", while "a)", which has no opening
    // one, is kept as it is.
    EXPECT_EQ(tSeq().sSeqName, (Strings{"12X", "ab", "a)", "1.5e3X"}));
    // Two names received an X, yet the user is told once for the whole load.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The letter 'X' has been added to sequence names that are pure numbers.");
    // Repeated names are listed under the view.
    Reset();
    // The sequences differ in their last letter, so only the names are repeated and no question
    // about identical sequences arises.
    OpenFasta(folder, window, ">x\nACGT\n>x\nACGA\n");
    EXPECT_NE(window.display.find("The following sequence pairs have identical names:"), std::string::npos);
}

TEST_F(OpenRoad, TypesGiveFrameMenusAndLetters) {
    {
        NoticeHost ui;
        UseHost use(ui);
        RecordingBufferWindow window;
        // The two numbers are the type and the genetic code chosen in the type window; together
        // they must give VertMtDNA. Read from the first letter, the codons ATG AAA CCC and ATG AAG
        // CCC contain no stop, hence frame 1.
        OpenFasta(folder, window, ">a\nATGAAACCC\n>b\nATGAAGCCC\n", 2, 2);
        EXPECT_EQ(tSeq().sSeqType, "VertMtDNA");
        EXPECT_EQ(tSeq().iReadingFrame, 1);
        EXPECT_TRUE(window.menus["SeqAA"]);
        EXPECT_FALSE(window.menus["SeqRes"]);  // a fresh load has no level to restore
        EXPECT_FALSE(window.menus["SeqCod"]);
        EXPECT_TRUE(window.menus["SeqCodView1"]);
        EXPECT_EQ(window.recent[0].seqType, "VertMtDNA");
    }
    {
        NoticeHost ui;  // stop codons in every frame
        UseHost use(ui);
        RecordingBufferWindow window;
        // Sequence a has TAA in all three frames: TAA ATA from the first letter, AAA TAA from the
        // second and AAT AAA TAA from the third. No frame is free of stops, so the load warns and
        // lists a by name.
        OpenFasta(folder, window, ">a\nTAAATAAATAAACCCCCC\n>b\nATGAAACCCAAACCCAAA\n", 2, 1);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Warning!");
        EXPECT_NE(ui.messages[0].text.find(" a\r\n"), std::string::npos);
    }
    {
        NoticeHost ui;
        UseHost use(ui);
        RecordingBufferWindow window;
        OpenFasta(folder, window, ">a\nMKTU\n>b\nMKT\n", 1);
        // Protein letters are left alone: the T is not changed to U, and a U already present
        // stays.
        EXPECT_EQ(tSeq().sSeq, (Strings{"MKTU", "MKT"}));
        EXPECT_FALSE(tSeq().bIsRNA);
        // The lengths are four and three, so the sequences cannot count as aligned.
        EXPECT_FALSE(tSeq().bAligned);
        EXPECT_EQ(tSeq().iReadingFrame, 0);
        // Using at() demands that the load has set this menu entry, not merely that it is not on.
        EXPECT_FALSE(window.menus.at("SeqAA"));
    }
}

// Whatever goes wrong before the new data are in place, the user's buffer,
// undo copies and display stay as they were.
TEST_F(OpenRoad, FailuresKeepTheUsersData) {
    tSeq() = MakeBuffer({"keep"}, {"ACGU"});
    // One level is pushed first, so that the check can tell a kept undo copy from a lost one, and
    // an extra push from none.
    PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    const SeqBuffer before = tSeq();
    const SeqBuffer undoBefore = tSeqUndo1();
    // Each block below ends with this check. It compares the buffer and the newest undo copy with
    // those taken above, and the empty panels show that the window was not told of a new file.
    // Because the state is shared, a failure that did change the buffer would also show in the
    // blocks after it.
    auto unchanged = [&](const RecordingBufferWindow& window) {
        EXPECT_EQ(tSeq(), before);
        EXPECT_EQ(tSeqUndo1(), undoBefore);
        EXPECT_EQ(iNumUndo(), 1);
        EXPECT_EQ(window.display, "the user's report");
        EXPECT_TRUE(window.panels.empty());
    };
    {
        NoticeHost ui;  // the type window closed
        UseHost use(ui);
        RecordingBufferWindow window;
        WriteWholeFile(folder / "a.fas", ">a\nACGT\n");
        // The file itself is good, so the load gets as far as the question about the type; closing
        // that window must still leave everything in place.
        window.closeType();
        EXPECT_FALSE(seqio::OpenSequenceFile(window, folder / "a.fas"));
        EXPECT_EQ(ui.messages.at(0).text, "Operation cancelled.");
        unchanged(window);
    }
    {
        NoticeHost ui;  // a malformed file: the reader's error names it
        UseHost use(ui);
        RecordingBufferWindow window;
        // The header promises two sequences of 10 letters but the rows hold four, so the reader
        // runs out of data.
        WriteWholeFile(folder / "bad.phy", "2 10\nseq1 ACGT\nseq2 ACGT\n");
        const CaughtError e = test::Raised([&] { seqio::OpenSequenceFile(window, folder / "bad.phy"); });
        EXPECT_NE(e.description.find("bad.phy"), std::string::npos) << e.description;
        unchanged(window);
    }
    {
        NoticeHost ui;  // a missing file, and a folder, which cannot be read as one
        UseHost use(ui);
        RecordingBufferWindow window;
        // The two cases must raise different numbers, 53 for the missing file and 75 for the
        // folder, so that a caller can tell them apart.
        for (const auto& unreadable : {std::pair{folder / "gone.fas", 53}, std::pair{folder.path(), 75}}) {
            const std::string& path = unreadable.first;
            const CaughtError e = test::Raised([&] { seqio::OpenSequenceFile(window, path); });
            EXPECT_EQ(e.number, unreadable.second) << e.description;
            // These are errors of reading and not refusals of the contents, unlike the table of
            // files below, where the refusal flag is set.
            EXPECT_FALSE(e.refusal);
            EXPECT_EQ(e.context, "File: " + path);
        }
        // OpenSequenceFile raises the error and shows nothing itself; the box is left to the
        // command around it, as the next block shows.
        EXPECT_TRUE(ui.messages.empty());
        unchanged(window);
    }
    {
        // File > Open of a missing file: one box says so once and names the file once.
        ScriptedHost ui;
        UseHost use(ui);
        RecordingBufferWindow window;
        ui.answerFile(folder / "gone.fas");
        ui.answerMessage(MsgResult::Abort);
        // GuardCommand catches what the click raises and shows it with Abort, Retry and Ignore.
        // The scripted Abort ends the command after that one box.
        GuardCommand([&] { seqio::FileOpenSeqFile_Click(window); });
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::AbortRetryIgnore);
        EXPECT_TRUE(SaysOnce(ui.messages[0].text, "File not found")) << ui.messages[0].text;
        EXPECT_TRUE(SaysOnce(ui.messages[0].text, folder / "gone.fas")) << ui.messages[0].text;
        unchanged(window);
    }
    {
        // Files that hold no sequence text are named for what they are, not as an unknown format.
        using namespace std::string_literals;
        // The texts contain NUL bytes, so they need the s suffix: a std::string made from a plain
        // literal would end at the first NUL. The file le32.fas starts with the same two bytes, FF
        // FE, as le.fas, and only the two zeros after them mark it as UTF-32, so the longer mark
        // has to be tried before the shorter.
        const struct {
            const char* file;
            std::string bytes;
            const char* says;
        } cases[] = {
            {"empty.fas", "", "the file is empty (0 bytes): it holds no sequences."},
            {"le.fas", "\xFF\xFE>\0a\0\n\0A\0C\0\n\0"s, "the file is a UTF-16 (little-endian) text"},
            {"be.fas", "\xFE\xFF\0>\0a\0\n\0A\0C\0\n"s, "the file is a UTF-16 (big-endian) text"},
            {"le-unmarked.fas", ">\0a\0\n\0A\0C\0\n\0"s, "the file is a UTF-16 (little-endian) text"},
            {"le32.fas", "\xFF\xFE\0\0>\0\0\0a\0\0\0\n\0\0\0"s, "the file is a UTF-32 (little-endian) text"},
            {"be32.fas", "\0\0\xFE\xFF\0\0\0>\0\0\0a"s, "the file is a UTF-32 (big-endian) text"},
            {"nul.txt", "hello\0world\n"s, "the file holds binary bytes (a NUL byte)"},
        };
        for (const auto& c : cases) {
            NoticeHost ui;
            UseHost use(ui);
            RecordingBufferWindow window;
            WriteWholeFile(folder / c.file, c.bytes);
            const CaughtError e = test::Raised([&] { seqio::OpenSequenceFile(window, folder / c.file); });
            EXPECT_TRUE(e.refusal) << c.file;
            // The message must begin with the quoted path. The slash binds tighter than the plus,
            // so the path is joined before the quotes are added.
            EXPECT_EQ(e.description.rfind("\"" + folder / c.file + "\"", 0), 0u) << e.description;
            EXPECT_NE(e.description.find(c.says), std::string::npos) << e.description;
            EXPECT_TRUE(ui.messages.empty()) << "no second box: " << c.file;
            unchanged(window);
            // The batch commands' detection of the format says the same.
            if (c.bytes.empty()) continue;
            // The empty file is skipped here, so this covers the six cases that have bytes.
            const CaughtError detected = test::Raised([&] { seqio::DetectSeqFileFormat(folder / c.file); });
            EXPECT_TRUE(detected.refusal) << c.file;
            EXPECT_NE(detected.description.find(c.says), std::string::npos) << detected.description;
        }
    }
    {
        NoticeHost ui;  // not a sequence file
        UseHost use(ui);
        RecordingBufferWindow window;
        WriteWholeFile(folder / "x.txt", "hello\n");
        // Plain text of no known format is not raised as an error: the open shows its own message
        // and returns false, whereas "hello" with a NUL byte is refused above.
        EXPECT_FALSE(seqio::OpenSequenceFile(window, folder / "x.txt"));
        EXPECT_EQ(ui.messages.at(0).text.rfind("Cannot recognize your sequence format.", 0), 0u);
        unchanged(window);
    }
    {
        NoticeHost ui;  // a FASTA file whose only record is empty
        UseHost use(ui);
        RecordingBufferWindow window;
        WriteWholeFile(folder / "e.fas", ">a\n");
        // The title line is enough for the format to be recognized, so the failure comes later,
        // when the reader returns no sequence, and has its own message.
        EXPECT_FALSE(seqio::OpenSequenceFile(window, folder / "e.fas"));
        EXPECT_EQ(ui.messages.at(0).text, "Failed to read the sequences. Please check file: " + folder / "e.fas");
        unchanged(window);
    }
    {
        NoticeHost ui;  // the open dialog cancelled
        UseHost use(ui);
        RecordingBufferWindow window;
        ui.answerFile("");
        seqio::FileOpenSeqFile_Click(window);
        // The dialog offers the filter for input formats, taken from the same format table, so a
        // new format shows up without a change here.
        EXPECT_EQ(ui.fileDialogs.at(0).request.filter, seqio::SeqFmt().InFileFilterQt());
        unchanged(window);
    }
}

TEST_F(OpenRoad, OpenDialogReplacesTheBuffer) {
    tSeq() = MakeBuffer({"old"}, {"ACGU"});
    // This gives the load an undo level to clear. Without it the zero checked below would hold
    // even if the load left old levels alone.
    PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    WriteWholeFile(folder / "n.fas", ">new\nACGT\n");
    ui.answerFile(folder / "n.fas");
    window.answerType(0);
    seqio::FileOpenSeqFile_Click(window);
    EXPECT_EQ(tSeq().sSeqName, Strings{"new"});
    EXPECT_EQ(iNumUndo(), 0);
    // The path is remembered only through a load that succeeded, here the one chosen in the
    // dialog.
    EXPECT_EQ(seqio::sSeqFile(), folder / "n.fas");
}

TEST_F(OpenRoad, RecentFileReplacesOrAdds) {
    WriteWholeFile(folder / "r.fas", ">n1\nACGTAC\n>n2\nACGAAC\n");
    oIni().InsertRecentAtTop({folder / "r.fas", 0, "Standard"});
    // Each insertion goes on top, so gone.fas is entry 0 and r.fas entry 1. The clicks below rely
    // on these positions, also after the failed open and the first load.
    oIni().InsertRecentAtTop({folder / "gone.fas", 0, "NonProtein"});
    {
        NoticeHost ui;  // a vanished file: a message, the buffer stays
        UseHost use(ui);
        RecordingBufferWindow window;
        tSeq() = MakeBuffer({"old"}, {"CCGUAC"});
        seqio::mnuFileList_Click(window, 0);
        EXPECT_EQ(ui.messages.at(0).text,
                  "Cannot find the file " + folder / "gone.fas" + ". You might have moved it elsewhere.");
        EXPECT_EQ(tSeq().sSeqName, Strings{"old"});
    }
    {
        NoticeHost ui;  // No: the new sequences, then the old ones, no undo level left
        UseHost use(ui);
        RecordingBufferWindow window;
        ui.answerMessage(MsgResult::No);
        seqio::mnuFileList_Click(window, 1);
        EXPECT_EQ(ui.messages.at(0).text, "Replace File in the buffer?");
        // The "old" sequence was put in the buffer by the block before, so these blocks must run
        // in this order.
        EXPECT_EQ(tSeq().sSeqName, (Strings{"n1", "n2", "old"}));
        EXPECT_EQ(tSeq().sSeqType, "Standard");  // the stored type, not asked
        // All three sequences have six letters, so the joined set still counts as aligned.
        EXPECT_TRUE(tSeq().bAligned);
        EXPECT_EQ(iNumUndo(), 0);
        EXPECT_EQ(window.typeQuestions, 0);
        EXPECT_EQ(window.captions["SeqChType"], "Change Seq. Type (Current:Standard)");
    }
    {
        NoticeHost ui;  // Yes replaces
        UseHost use(ui);
        RecordingBufferWindow window;
        ui.answerMessage(MsgResult::Yes);
        seqio::mnuFileList_Click(window, 1);
        // The buffer held n1, n2 and old before this click; after Yes only the file's own two
        // remain.
        EXPECT_EQ(tSeq().sSeqName, (Strings{"n1", "n2"}));
        EXPECT_EQ(tSeq().sSeq[0], "ACGUAC");
    }
}

// The one-call form on the buffer in place, as the editor and other roads use it:
// the held copy in the newest undo level goes after the new sequences.
TEST_F(OpenRoad, PostProcessInPlaceAppendsTheHeldCopy) {
    tSeq() = MakeBuffer({"old"}, {"CCCT"});
    // The old data must be pushed before the new ones are put in place, since the append takes
    // them from the newest undo level.
    PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    tSeq() = MakeBuffer({"new"}, {"acgt"}, "");
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    seqio::PostProcessSwitches sw = seqio::LoadSwitches(1, true, true);
    // Set by hand after LoadSwitches, as this is what makes PostProcess fetch the held copy.
    sw.bAppend = true;
    window.answerType(0);
    EXPECT_EQ(seqio::PostProcess(window, tSeq(), sw, 0, "f.fas", "f.fas"), seqio::PostProcessResult::Done);
    EXPECT_EQ(tSeq().sSeqName, (Strings{"new", "old"}));
    // Only the new sequence is prepared, from acgt to ACGU. The T in CCCT is there to show that
    // the held copy does not go through that step again.
    EXPECT_EQ(tSeq().sSeq, (Strings{"ACGU", "CCCT"}));  // the held copy is appended as it was kept
    // The temporary names are numbered afresh over the joined list, so the old sequence gets
    // xzxz1.
    EXPECT_EQ(tSeq().sSeqTmpName, (Strings{"xzxz0", "xzxz1"}));
    // The level that held the copy is used up by the append; an undo afterwards has nothing to go
    // back to.
    EXPECT_EQ(iNumUndo(), 0);
    EXPECT_EQ(window.recent.at(0).path, "f.fas");
}

// The sequence open of a quality-score file (a title, then numbers) and of a
// FASTA file with TABs in its sequence lines, as the user meets them: the
// first refused in words naming the file, the second read without the TABs.
TEST_F(OpenRoad, QualityScoresAreRefusedAndTabsAreNoResidues) {
    tSeq() = MakeBuffer({"keep"}, {"ACGU"});
    const SeqBuffer before = tSeq();
    {
        NoticeHost ui;
        UseHost use(ui);
        RecordingBufferWindow window;
        WriteWholeFile(folder / "s.qual", ">s1\n10 20 30 40\n");
        // No answer for the type window is scripted, because the refusal has to come while the
        // file is read, before any question.
        const CaughtError e = test::Raised([&] { seqio::OpenSequenceFile(window, folder / "s.qual"); });
        EXPECT_TRUE(e.refusal);
        EXPECT_EQ(e.description, "\"" + folder / "s.qual" +
                                     "\": the record \"s1\" holds numbers where its sequence should be: this looks "
                                     "like a file of quality scores, not of sequences. Please open the sequence file "
                                     "itself.");
        EXPECT_EQ(tSeq(), before);
    }
    NoticeHost ui;
    UseHost use(ui);
    RecordingBufferWindow window;
    window.answerType(0);
    // Sequence a is cut by two TABs and followed by a line of blanks and TABs only. Both must add
    // nothing, so ACGUAC and GUACGU join to twelve letters. Sequence b has the same length and
    // differs in its last letter, which avoids the question about identical sequences.
    WriteWholeFile(folder / "tabs.fas", ">a\nACGUAC\t\tGUACGU\n \t \t\n>b\nACGUACGUACGA\n");
    EXPECT_TRUE(seqio::OpenSequenceFile(window, folder / "tabs.fas"));
    EXPECT_EQ(tSeq().sSeq, (Strings{"ACGUACGUACGU", "ACGUACGUACGA"}));
}

}  // namespace
}  // namespace korvi::test
