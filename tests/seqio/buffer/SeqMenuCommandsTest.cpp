// The Sequences-menu commands over the buffer: retyping, translation and
// back, codon-position data sets, deleting and de-duplicating, restoring, and
// the plain and triplet views, with the menu states each one leaves.

#include <gtest/gtest.h>

#include "RecordingBufferWindow.h"
#include "foundation/CancelRequest.h"
#include "seqio/buffer/SeqMenuCommands.h"
#include "seqio/buffer/SubsetChoice.h"
#include "sequence/GenCode.h"
#include "support/RunErrorChecks.h"

namespace korvi::test {
namespace {

using namespace sequence;
using Strings = std::vector<std::string>;

const Strings kCodonItems{"SeqAA", "SeqCodPos1", "SeqCodPos2", "SeqCodPos3", "SeqCodPos12", "SeqCodView", "SeqCodView1"};

class SeqMenu : public BufferTest {
protected:
    void SetUp() override {
        BufferTest::SetUp();
        std::string name;
        GetGenCode(1, tGenCode(), name);
    }

    // Loads a coding buffer in frame 1.
    static void Load(SeqBuffer b, std::int16_t frame = 1) {
        b.iReadingFrame = frame;
        b.bIsRNA = true;
        tSeq() = std::move(b);
    }

    // The states of the type-dependent items, as one text ("1" on, "0" off, "-" never set).
    std::string Menus() const {
        std::string states;
        for (const char* item : {"SeqAA", "SeqCod", "SeqCodPos1", "SeqCodPos2", "SeqCodPos3", "SeqCodPos12", "SeqRes",
                                 "SeqCodView", "SeqCodView1"}) {
            auto it = window.menus.find(item);
            states += it == window.menus.end() ? '-' : (it->second ? '1' : '0');
        }
        return states;
    }

    NoticeHost ui;
    UseHost use{ui};
    RecordingBufferWindow window;
};

//                                      AA Cod 1 2 3 12 Res views
constexpr const char* kCodingNoLevel = "1" "0" "1111" "0" "11";
constexpr const char* kCodingLevel = "1" "0" "1111" "1" "11";
constexpr const char* kTranslated = "0" "1" "0000" "0" "00";
constexpr const char* kNonCodingLevel = "0" "0" "0000" "1" "00";
constexpr const char* kNonCodingNoLevel = "0" "0" "0000" "0" "00";

// Aligned coding data: c and f have stop codons in all three frames.
SeqBuffer StopBuffer() {
    return MakeBuffer({"a", "b", "c", "d", "e", "f"},
                      {"AUGAAACCCGGGUUUAAA", "AUGAAACCCGGGUUUAAG", "UAACUAACUAACCCCCCC", "AUGAAGCCCGGGUUUAAA",
                       "AUGAAACCUGGGUUUAAA", "UGACUGACUGACCCCCCC"},
                      "Standard");
}

TEST_F(SeqMenu, TypeChangeRecodesAndSetsFrameMenusAndCaption) {
    // Amino acids declared non-protein: threonine's T becomes U, the frame goes.
    tSeq() = MakeBuffer({"p", "q"}, {"MKTT", "MKTA"}, "AA");
    tSeq().iReadingFrame = 2;
    window.answerType(0);
    SeqChType_Click(window);
    EXPECT_EQ(tSeq().sSeq, (Strings{"MKUU", "MKUA"}));
    EXPECT_EQ(tSeq().sSeqType, "NonProtein");
    EXPECT_EQ(tSeq().iReadingFrame, 0);
    EXPECT_EQ(Menus(), kNonCodingNoLevel);
    EXPECT_EQ(window.captions["SeqChType"], "Change Seq. Type (Current:NonProtein)");

    // Nucleotides with U declared amino acids: U becomes T, the RNA flag goes.
    tSeq().bIsRNA = true;
    window.answerType(1);
    SeqChType_Click(window);
    EXPECT_EQ(tSeq().sSeq, (Strings{"MKTT", "MKTA"}));
    EXPECT_FALSE(tSeq().bIsRNA);
    EXPECT_EQ(tSeq().sSeqType, "AA");
    EXPECT_EQ(window.captions["SeqChType"], "Change Seq. Type (Current: AA)");

    // "AA" again changes no letter; the command never redraws.
    window.answerType(1);
    SeqChType_Click(window);
    EXPECT_EQ(tSeq().sSeq, (Strings{"MKTT", "MKTA"}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(window.display, "the user's report");
}

TEST_F(SeqMenu, ClosingTheTypeWindowChangesNothing) {
    tSeq() = MakeBuffer({"p", "q"}, {"MKTT", "MKTA"}, "AA");
    const SeqBuffer before = tSeq();
    window.closeType();
    SeqChType_Click(window);
    EXPECT_EQ(tSeq(), before);
    EXPECT_EQ(window.captions["SeqChType"], "Change Seq. Type");
}

TEST_F(SeqMenu, CodingTypeFindsTheFrameAndListsSequencesWithStopsInEveryFrame) {
    tSeq() = StopBuffer();
    tSeq().sSeqType = "NonProtein";
    window.answerType(2, 1);
    SeqChType_Click(window);
    EXPECT_EQ(tSeq().sSeqType, "Standard");
    EXPECT_EQ(tSeq().iReadingFrame, 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "Sequences with embedded stop codons:\r\nThe following sequences have embedded stop codons:\r\n"
              "2 c\r\n5 f\r\n");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(Menus(), kCodingNoLevel);

    // Unaligned data get no frame and no list; binary data count as coding.
    ui.messages.clear();
    tSeq().bAligned = false;
    window.answerType(2, 2);
    SeqChType_Click(window);
    EXPECT_EQ(tSeq().sSeqType, "VertMtDNA");
    EXPECT_EQ(tSeq().iReadingFrame, 0);
    EXPECT_TRUE(ui.messages.empty());
    tSeq() = MakeBuffer({"x", "y"}, {"0101", "0111"});
    tSeq().bIsRNA = true;
    window.answerType(3);
    SeqChType_Click(window);
    EXPECT_EQ(tSeq().sSeqType, "Binary");
    EXPECT_FALSE(tSeq().bIsRNA);
    EXPECT_EQ(tSeq().iReadingFrame, 1);
    EXPECT_EQ(Menus(), kCodingNoLevel);
}

TEST_F(SeqMenu, TypeChangeIsRecordedWithTheRecentFile) {
    seqio::sSeqFile() = "/data/a.fas";
    oIni().InsertRecentAtTop({"/data/b.fas", 1, "NonProtein"});
    oIni().InsertRecentAtTop({"/data/a.fas", 1, "NonProtein"});
    tSeq() = MakeBuffer({"x"}, {"ACGU"});
    window.answerType(2, 2);
    SeqChType_Click(window);
    EXPECT_EQ(oIni().RecentSeqType(0), "VertMtDNA");
    EXPECT_EQ(oIni().RecentSeqType(1), "NonProtein");
}

TEST_F(SeqMenu, AlignedTranslationAndTheWayBack) {
    Load(StopBuffer());
    const SeqBuffer coding = tSeq();
    SeqAA_Click(window);
    const SeqBuffer& b = tSeq();
    EXPECT_EQ(b.sSeq, (Strings{"MKPGFK", "MKPGFK", "*LTNPP", "MKPGFK", "MKPGFK", "*LTDPP"}));
    EXPECT_EQ(b.lSeqLen, 6);
    EXPECT_EQ(b.sSeqType, "AA");
    EXPECT_FALSE(b.bIsRNA);
    EXPECT_EQ(b.sSeqName, coding.sSeqName);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Info");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui.messages[0].text, "The following sequences have embedded stop codons:\r\n2 c\r\n5 f\r\n");
    EXPECT_EQ(Menus(), kTranslated);
    EXPECT_EQ(window.captions["SeqChType"], "Change Seq. Type (Current: AA)");
    EXPECT_NE(window.display.find("a MKPGFK"), std::string::npos) << window.display;
    EXPECT_EQ(window.panels[3], "6");
    EXPECT_EQ(tSeqUndo1(), coding);

    SeqCod_Click(window);
    EXPECT_EQ(tSeq(), coding);
    EXPECT_EQ(iNumUndo(), 0);
    EXPECT_EQ(Menus(), kCodingNoLevel);
    EXPECT_EQ(window.captions["SeqChType"], "Change Seq. Type (Current: Standard)");
    EXPECT_EQ(window.panels[3], "18");
    // Nothing saved: the way back does nothing.
    SeqCod_Click(window);
    EXPECT_EQ(tSeq(), coding);
}

TEST_F(SeqMenu, UnalignedTranslationFromTheFirstSiteOrInTheBestFrame) {
    const SeqBuffer coding = MakeBuffer({"s", "t"}, {"AUGAAAUAA", "UAAAUGAAACC"}, "Standard");
    Load(coding, 0);
    ui.answerMessage(MsgResult::Yes);
    SeqAA_Click(window);
    EXPECT_EQ(tSeq().sSeq, (Strings{"MK*", "*MK"}));
    EXPECT_EQ(ui.messages.size(), 1u);  // the question alone
    EXPECT_EQ(ui.messages[0].text, "Do all sequences start with a complete start codon?");
    EXPECT_EQ(tSeq().lSeqLen, 3);

    SeqCod_Click(window);
    ui.messages.clear();
    ui.answerMessage(MsgResult::No);
    SeqAA_Click(window);
    EXPECT_EQ(tSeq().sSeq, (Strings{"MK*", "NET"}));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].title, "Warning!");
    EXPECT_EQ(ui.messages[1].text.rfind("KORVI has translated each sequence in three frames", 0), 0u);
}

TEST_F(SeqMenu, TranslationLeavesTheBufferAsItWasWhenItFailsOrIsStopped) {
    const SeqBuffer coding = MakeBuffer({"s", "t", "u"}, {"AUGAAAUAA", "AUGAAACCC", "AU"}, "Standard");
    Load(coding, 0);
    const SeqBuffer before = tSeq();
    ui.answerMessage(MsgResult::Yes);
    EXPECT_REFUSAL(SeqAA_Click(window));
    EXPECT_EQ(tSeq(), before);
    EXPECT_EQ(iNumUndo(), 0);

    tSeq().sSeq[2] = "AUGCCC";
    const SeqBuffer whole = tSeq();
    ui.answerMessage(MsgResult::Yes);
    ui.requestCancelAfter(1);
    EXPECT_FALSE(RunUnlessCancelled([&] { SeqAA_Click(window); }));
    EXPECT_EQ(tSeq(), whole);
    EXPECT_EQ(iNumUndo(), 0);
}

TEST_F(SeqMenu, OnlyCodonDataAreTranslatedOrCutIntoCodonPositions) {
    for (const char* type : {"AA", "NonProtein", "Binary", ""}) {
        tSeq() = MakeBuffer({"x", "y"}, {"ACGUAC", "ACGUAA"}, type);
        const SeqBuffer before = tSeq();
        ui.messages.clear();
        SeqAA_Click(window);
        SeqCodPos_Click(window, 1);
        ASSERT_EQ(ui.messages.size(), 2u) << type;
        EXPECT_EQ(ui.messages[0].text, "The sequences are not codon sequences.");
        EXPECT_EQ(ui.messages[1].text, "The sequences are not codon sequences.");
        EXPECT_EQ(tSeq(), before);
        EXPECT_EQ(iNumUndo(), 0);
    }
    ui.messages.clear();
    Load(MakeBuffer({"x", "y"}, {"ACGUAC", "ACGUA"}, "Standard"), 0);
    SeqCodPos_Click(window, 3);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please align the sequences first.");
    EXPECT_EQ(iNumUndo(), 0);
}

TEST_F(SeqMenu, CodonPositionSitesByFrame) {
    struct Case {
        std::string sequence;
        std::int16_t frame, positions;
        std::string kept;
    };
    const Case cases[] = {
        {"abcdefghij", 1, 1, "adgj"},      {"abcdefghij", 1, 3, "cfi"},  {"abcdefghij", 1, 12, "abdeghj"},
        {"abcdefghijkl", 1, 12, "abdeghjk"}, {"abcdefghij", 3, 2, "adgj"}, {"abcdefghij", 3, 12, "acdfgij"},
        {"abcdefghij", 2, 3, "adgj"},      {"abcdefghij", 2, 1, "beh"},
    };
    for (const Case& c : cases) {
        BufferTest::Reset();
        window.captions["SeqChType"] = "Change Seq. Type";
        Load(MakeBuffer({"x", "y"}, {c.sequence, c.sequence}, "VertMtDNA"), c.frame);
        const SeqBuffer coding = tSeq();
        SeqCodPos_Click(window, c.positions);
        const std::string label = c.sequence + " frame " + std::to_string(c.frame) + " " + std::to_string(c.positions);
        EXPECT_EQ(tSeq().sSeq, (Strings{c.kept, c.kept})) << label;
        EXPECT_EQ(tSeq().lSeqLen, static_cast<std::int32_t>(c.kept.size())) << label;
        EXPECT_EQ(tSeq().sSeqType, "NonProtein");
        EXPECT_EQ(tSeq().iReadingFrame, 0);
        EXPECT_EQ(Menus(), kNonCodingLevel) << label;
        EXPECT_EQ(window.captions["SeqChType"], "Change Seq. Type (Current:NonProtein)");
        EXPECT_EQ(window.panels[3], std::to_string(c.kept.size()));
        // "Restore Sequences" brings back the coding buffer and its code.
        SeqRes_Click(window);
        EXPECT_EQ(tSeq(), coding) << label;
        EXPECT_EQ(tGenCode().lTransTableID, 2);
        EXPECT_EQ(Menus(), kCodingNoLevel);
    }
    // Aligned coding data without a frame take their common frame.
    Load(MakeBuffer({"x"}, {"UAAUGAAACCCG"}, "Standard"), 0);
    SeqCodPos_Click(window, 1);
    EXPECT_EQ(tSeq().sSeq[0], "AGAC");  // frame 2, the only one without a stop
}

TEST_F(SeqMenu, ThreeLevelsDeepAndBack) {
    Load(MakeBuffer({"x", "y"}, {"AUGAAACCCGGGUUU", "AUGAAGCCCGGAUUU"}, "Standard"));
    const SeqBuffer s0 = tSeq();
    SeqCodPos_Click(window, 12);  // level 1: s0
    window.answerType(2, 1);
    SeqChType_Click(window);
    const SeqBuffer s1coding = tSeq();
    SeqAA_Click(window);  // level 2: s1 as codons
    EXPECT_EQ(Menus(), kTranslated);
    window.answerType(2, 1);  // amino acids retyped as coding (T and U recoded)
    SeqChType_Click(window);
    EXPECT_EQ(Menus(), kCodingLevel);
    SeqCodPos_Click(window, 3);  // level 3
    EXPECT_EQ(iNumUndo(), 3);

    SeqRes_Click(window);
    EXPECT_EQ(tSeq().sSeqType, "Standard");
    EXPECT_EQ(Menus(), kCodingLevel);
    SeqRes_Click(window);
    EXPECT_EQ(tSeq(), s1coding);
    EXPECT_EQ(Menus(), kCodingLevel);
    SeqRes_Click(window);
    EXPECT_EQ(tSeq(), s0);
    EXPECT_EQ(Menus(), kCodingNoLevel);
    EXPECT_EQ(window.captions["SeqChType"], "Change Seq. Type (Current: Standard)");
    SeqRes_Click(window);  // nothing left to restore
    EXPECT_EQ(tSeq(), s0);
}

TEST_F(SeqMenu, DeletingChosenSequencesKeepsTheRestAndMayEmptyTheBuffer) {
    tSeq() = MakeBuffer({"a", "b", "c"}, {"ACGU", "ACG", "AC"});
    tSeq().bAligned = false;
    PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    window.subsetAnswers.push_back([](SeqBuffer& b) {
        seqio::ApplySubsetChoice(b, {0}, true);
        return true;
    });
    SeqDelete_Click(window);
    EXPECT_EQ(tSeq().sSeqName, (Strings{"b", "c"}));
    EXPECT_EQ(tSeq().lSeqLen, 3);
    EXPECT_EQ(iNumUndo(), 1);  // deleting saves no level and drops none
    EXPECT_EQ(window.panels[4], "2");

    window.display = "kept";
    window.subsetAnswers.push_back([](SeqBuffer&) { return false; });  // Cancel
    SeqDelete_Click(window);
    EXPECT_EQ(tSeq().lNumSeq, 2);
    EXPECT_EQ(window.display, "kept");

    window.subsetAnswers.push_back([](SeqBuffer& b) {
        seqio::ApplySubsetChoice(b, {0, 1}, true);
        return true;
    });
    SeqDelete_Click(window);
    EXPECT_EQ(tSeq().lNumSeq, 0);
    EXPECT_EQ(tSeq().lSeqLen, 0);
    EXPECT_TRUE(tSeq().sSeq.empty());
    EXPECT_EQ(window.display, "No sequence in memory.");
    EXPECT_EQ(window.panels[3], "0");
    EXPECT_EQ(window.panels[4], "0");
}

TEST_F(SeqMenu, LargeBuffersLoseTheSequencesWhoseNamesHoldTheText) {
    Strings names, seqs;
    for (int i = 0; i < 40000; ++i) {
        names.push_back("s" + std::to_string(i) + (i % 4000 == 7 ? "abc" : i % 4000 == 9 ? "ABC" : ""));
        seqs.push_back(std::string(1 + i % 3, 'A'));
    }
    tSeq() = MakeBuffer(names, seqs);
    ui.answerInput("abc");
    SeqDelete_Click(window);
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt, "Enter a string that matches partially or wholly the name of the sequences to be deleted");
    EXPECT_EQ(ui.inputs[0].title, "Input");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Kept 39990 sequences out of 40000");
    EXPECT_EQ(ui.messages[0].title, "Done");
    EXPECT_EQ(tSeq().lNumSeq, 39990);
    EXPECT_EQ(tSeq().sSeqName.size(), 39990u);
    EXPECT_EQ(tSeq().sSeqName[7], "s8");
    EXPECT_EQ(tSeq().sSeq[7], seqs[8]);
    EXPECT_EQ(window.panels[4], "39990");

    // Blanks alone delete nothing; a text every name holds empties the buffer.
    ui.answerInput("  ");
    SeqDelete_Click(window);
    EXPECT_EQ(tSeq().lNumSeq, 39990);
    EXPECT_EQ(ui.messages.size(), 1u);
    ui.answerInput("s");
    SeqDelete_Click(window);
    EXPECT_EQ(tSeq().lNumSeq, 0);
    EXPECT_EQ(tSeq().lSeqLen, 0);
    EXPECT_EQ(ui.messages.back().text, "Kept 0 sequences out of 39990");
    EXPECT_EQ(window.display, "No sequence in memory.");
}

TEST_F(SeqMenu, DuplicatesBecomeTheLastCopyUnderAllTheirNames) {
    struct Case {
        Strings names, seqs, keptNames, keptSeqs;
    };
    const Case cases[] = {
        {{"A", "B", "C", "D"}, {"ACGU", "ACGU", "ACGU", "AAAA"}, {"A_B_C", "D"}, {"ACGU", "AAAA"}},
        {{"X1", "Y1", "X2", "Y2"}, {"AC", "GU", "AC", "GU"}, {"X1_X2", "Y1_Y2"}, {"AC", "GU"}},
        {{"D", "A", "B", "C"}, {"AAAA", "ACGU", "ACGU", "ACGU"}, {"D", "A_B_C"}, {"AAAA", "ACGU"}},
        {{"g1", "g2", "c1", "c2"}, {"AC-U", "ACU-", "acgu", "ACGU"}, {"g1", "g2", "c1", "c2"}, {"AC-U", "ACU-", "acgu", "ACGU"}},
    };
    for (const Case& c : cases) {
        tSeq() = MakeBuffer(c.names, c.seqs);
        ui.messages.clear();
        SeqDelDup_Click(window);
        EXPECT_EQ(tSeq().sSeqName, c.keptNames);
        EXPECT_EQ(tSeq().sSeq, c.keptSeqs);
        EXPECT_EQ(tSeq().lNumSeq, static_cast<std::int32_t>(c.keptSeqs.size()));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_NE(window.display.find("\r\n\r\nThere are originally " + std::to_string(c.seqs.size()) +
                                      " sequences.\r\n\r\nKORVI has kept " + std::to_string(c.keptSeqs.size()) +
                                      " unique sequences."),
                  std::string::npos);
    }
    // A long name is reported even when nothing was merged.
    tSeq() = MakeBuffer({"a_name_of_twenty_chr", "b"}, {"AC", "GU"});
    SeqDelDup_Click(window);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("Some sequence names have become too long", 0), 0u);
    EXPECT_NE(window.display.find("There are originally 2 sequences.\r\n\r\nKORVI has kept 2 unique"), std::string::npos);
}

TEST_F(SeqMenu, PlainViewKeepsToTheSettingsLimits) {
    tSeq() = MakeBuffer(Strings(600, "n"), Strings(600, "ACGU"));
    tSeq().bIsRNA = true;
    SeqViewPlain_Click(window);
    EXPECT_EQ(window.display.rfind("There are 600 sequences in KORVI's buffer. Only the first 500 sequences are "
                                   "displayed below.",
                                   0),
              0u);
    EXPECT_NE(window.display.find("n ACGT"), std::string::npos);
    tSeq() = MakeBuffer({"long"}, {std::string(5000, 'A')});
    SeqViewPlain_Click(window);
    EXPECT_EQ(window.display.rfind("The longest sequence length = 5000.\r\nOnly the first 3000 bp are shown.", 0), 0u);
    EXPECT_NE(window.display.find("long " + std::string(3000, 'A') + "\r\n"), std::string::npos);
    BufferTest::Reset();
    SeqViewPlain_Click(window);
    EXPECT_EQ(window.display, "No sequence in memory.");
}

TEST_F(SeqMenu, TripletViewsInTypedLinesOfCodons) {
    std::string sequence = "G";
    for (int k = 0; k < 23; ++k) sequence += "AUGGCU";
    Load(MakeBuffer({"one", "two"}, {sequence, sequence}, "Standard"), 2);
    ui.answerInput("20");
    SeqCodView_Click(window, true);
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].prompt, "How many codons per line? ");
    EXPECT_EQ(ui.inputs[0].title, "Sequence formating...");
    EXPECT_EQ(ui.inputs[0].defaultText, "20");
    std::string firstLine = "one G ";
    for (int k = 0; k < 10; ++k) firstLine += "AUG GCU ";
    EXPECT_NE(window.display.find(firstLine + "\r\n      Met Ala "), std::string::npos) << window.display;
    // The second block starts at site 62.
    EXPECT_NE(window.display.find("\r\none " + sequence.substr(61, 3) + " "), std::string::npos);

    ui.answerInput("20");
    SeqCodView_Click(window, false);
    EXPECT_NE(window.display.find("\r\n       M   A  "), std::string::npos) << window.display;

    // Cancel, text that is no number, 0 or less: the display stays.
    for (std::optional<std::string> answer : {std::optional<std::string>(), std::optional<std::string>("abc"),
                                              std::optional<std::string>("0"), std::optional<std::string>("-4")}) {
        window.display = "kept";
        ui.answerInput(answer);
        SeqCodView_Click(window, true);
        EXPECT_EQ(window.display, "kept");
    }
    // Unaligned data: each sequence from its first site.
    tSeq().sSeq[1] = "AUGAAA";
    tSeq().bAligned = false;
    ui.answerInput("2.6");
    SeqCodView_Click(window, true);
    EXPECT_NE(window.display.find("two  AUG AAA \r\n     Met Lys "), std::string::npos) << window.display;

    BufferTest::Reset();
    SeqCodView_Click(window, true);  // nothing to show: no question
    EXPECT_EQ(window.display, "No sequence in memory.");
    EXPECT_EQ(ui.inputs.size(), 7u);
}

}  // namespace
}  // namespace korvi::test
