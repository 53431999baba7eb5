// The genetic codes: the 18 built-in tables, the loads that fail, the sequence
// type that selects a code, and the small tables the loads build on.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "numeric/Matrix.h"
#include "sequence/AAAlphabet.h"
#include "sequence/GenCode.h"
#include "sequence/SeqUtil.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

// Gives each test a record of its own, so that loads do not touch the current code behind
// tGenCode().
GenCodeTable Loaded(std::int16_t id) {
    GenCodeTable code;
    std::string shortName;
    GetGenCode(id, code, shortName);
    return code;
}

std::string Starts(const GenCodeTable& code) {
    std::string text;
    // A start codon is three characters with no terminator, so the length must be given.
    for (const auto& c : code.StartCodon) text += (text.empty() ? "" : " ") + std::string(c.data(), 3);
    return text;
}

// Expects at least three characters. The bases count A 0, C 1, G 2, U 3, and the index is 16 *
// first + 4 * second + third.
int Index(const char* codon) { return CodonIndex(codon[0], codon[1], codon[2]); }

TEST(GenCode, EveryCodeHasItsNamesNumberAndStartCodons) {
    struct Case {
        std::int16_t id;
        const char* shortName;
        const char* longName;
        // The published table number, which parts from the program's own id at 7: id 7 is table 9,
        // and id 15 is table 21.
        std::int32_t table;
        const char* starts;
    };
    const Case cases[] = {
        {1, "Standard", "Standard", 1, "UUG CUG AUG"},
        {2, "VertMtDNA", "Vertebrate Mitochondrial", 2, "AUU AUC AUA AUG GUG"},
        {3, "YeastMtDNA", "Yeast Mitochondrial", 3, "AUG"},
        {4, "MoldMtDNA",
         "Mold, Protozoan, and Coelenterate Mitochondrial Code and the Mycoplasma/Spiroplasma Code", 4,
         "UUA UUG CUG AUU AUC AUA AUG GUG"},
        {5, "InvMtDNA", "Invertebrate Mitochondrial", 5, "UUG AUU AUC AUA AUG GUG"},
        {6, "CiliateNuc", "Ciliate, Dasycladacean and Hexamita Nuclear", 6, "AUG"},
        {7, "EchMtDNA", "Echinoderm Mitochondrial", 9, "AUG"},
        {8, "EupotidNuc", "Euplotid Nuclear", 10, "AUG"},
        {9, "BacterialNuc", "Bacterial and Plant Plastid", 11, "UUG CUG AUU AUC AUA AUG GUG"},
        {10, "AltYeastNuc", "Alternative Yeast Nuclear", 12, "CUG AUG"},
        {11, "AscMtDNA", "Ascidian Mitochondrial", 13, "AUG"},
        {12, "FlatWormMtDNA", "Flatworm Mitochondrial", 14, "AUG"},
        {13, "BleNuc", "Blepharisma Nuclear", 15, "AUG"},
        {14, "ChlorophMT", "Chlorophycean Mitochondrial", 16, "AUG"},
        {15, "TrematodeMT", "Trematode Mitochondrial", 21, "AUG GUG"},
        {16, "ScenedesmusMT", "Scenedesmus obliquus mitochondrial", 22, "AUG"},
        {17, "ThraustochytriumMT", "Thraustochytrium Mitochondrial", 23, "AUU AUG GUG"},
        {18, "PycnococcusProvasoliiMT", "Pycnococcus provasolii Mitochondrial", 24, "AUG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        GenCodeTable code;
        std::string shortName;
        GetGenCode(c.id, code, shortName);
        EXPECT_EQ(shortName, c.shortName);
        EXPECT_EQ(GenCodeShortName(c.id), c.shortName);
        EXPECT_EQ(code.sGenCodeName, c.longName);
        EXPECT_EQ(code.lTransTableID, c.table);
        EXPECT_EQ(Starts(code), c.starts);
        EXPECT_EQ(code.lNumStartCodon, static_cast<std::int32_t>(code.StartCodon.size()));

        // The counts per amino-acid class agree with the letters and cover all 64 codons.
        const auto classOf = BuildAAIndexTable();
        // The order is that of the classes from BuildAAIndexTable, so a name's place is its class
        // number and the stop codons are class 20.
        const char* names[] = {"Ala", "Arg", "Asn", "Asp", "Cys", "Gln", "Glu", "Gly", "His", "Ile", "Leu",
                               "Lys", "Met", "Phe", "Pro", "Ser", "Thr", "Trp", "Tyr", "Val", "end"};
        std::array<int, 21> perClass{};
        for (int x = 0; x < 64; ++x) {
            // The cast keeps the letter from becoming a negative index where char is signed.
            const int k = classOf[static_cast<unsigned char>(code.AAByCodon[x])];
            // Must stop the test here, since a class of 21 or more would write past perClass
            // below.
            ASSERT_LT(k, 21) << code.SortedCodon[x];
            ++perClass[k];
            EXPECT_EQ(code.AA3ByCodon[x], names[k]);
        }
        for (int k = 0; k < 21; ++k) EXPECT_EQ(code.NumCodonPerAA[k], perClass[k]) << k;
        EXPECT_EQ(std::accumulate(code.NumCodonPerAA.begin(), code.NumCodonPerAA.end(), 0), 64);
        EXPECT_EQ(code.SortedCodon, CodonTexts());
        // A, C, G, U is also alphabetical order, so the list by codon index is sorted as text too.
        // A change to the base order would break this.
        EXPECT_TRUE(std::is_sorted(code.SortedCodon.begin(), code.SortedCodon.end()));
    }
}

TEST(GenCode, WorkedExamplesOfTheCodes) {
    const GenCodeTable standard = Loaded(1);
    EXPECT_EQ(Index("AUG"), 14);
    EXPECT_EQ(standard.AAByCodon[14], 'M');
    // UAA, UAG and UGA: 3 * 16 = 48, then 48 + 2 = 50 and 48 + 2 * 4 = 56.
    for (int stop : {48, 50, 56}) EXPECT_EQ(standard.AAByCodon[stop], '*') << stop;
    EXPECT_EQ(standard.AA3ByCodon[48], "end");
    EXPECT_EQ(standard.AA3ByCodon[14], "Met");
    EXPECT_EQ(standard.NumCodonPerAA[20], 3);
    // Class 10 is leucine, with UUA, UUG and the four CUN codons.
    EXPECT_EQ(standard.NumCodonPerAA[10], 6);

    const GenCodeTable vert = Loaded(2);
    EXPECT_EQ(vert.AAByCodon[56], 'W');
    // AGA is 2 * 4 = 8 and AGG is 10, both stops in this code, while AUA at 3 * 4 = 12 reads as
    // methionine.
    EXPECT_EQ(vert.AAByCodon[8], '*');
    EXPECT_EQ(vert.AAByCodon[10], '*');
    EXPECT_EQ(vert.AAByCodon[12], 'M');

    EXPECT_EQ(Loaded(4).lNumStartCodon, 8);
    // Code 9 translates as the standard code does. The two differ in their start codons, so equal
    // letters do not prove equal codes.
    EXPECT_EQ(Loaded(9).AAByCodon, standard.AAByCodon);

    const GenCodeTable code18 = Loaded(18);
    // UUA is 48 + 12 = 60 and UUG 62. With UAA and UAG they make the four stops counted below,
    // since UGA codes for W here.
    EXPECT_EQ(code18.AAByCodon[60], '*');
    EXPECT_EQ(code18.AAByCodon[62], '*');
    EXPECT_EQ(code18.AAByCodon[56], 'W');
    EXPECT_EQ(code18.NumCodonPerAA[20], 4);
}

TEST(GenCode, LoadingTwiceGivesTheSameRecord) {
    GenCodeTable code;
    std::string name;
    GetGenCode(4, code, name);
    // The second load goes into a filled record. Counts and start codons must be replaced, not
    // added to, or this would give 16 and 12.
    GetGenCode(4, code, name);
    EXPECT_EQ(code.lNumStartCodon, 8);
    EXPECT_EQ(code.NumCodonPerAA[10], 6);
    GetGenCode(3, code, name);  // a code with fewer start codons replaces the list
    EXPECT_EQ(code.lNumStartCodon, 1);
    EXPECT_EQ(code.NumCodonPerAA[16], 8);  // yeast mitochondrial CUN is threonine
}

TEST(GenCode, AnUnknownNumberFailsAndLeavesTheRecordWhole) {
    // The values just outside 1 to 18 and a negative one.
    for (std::int16_t id : {0, 19, -1}) {
        GenCodeTable code = Loaded(2);
        // The copy is taken before the failing load. The load must refuse the number before it
        // writes to the record or the name, so a caller can go on with the code it had.
        const GenCodeTable before = code;
        std::string name = "VertMtDNA";
        EXPECT_REFUSAL(GetGenCode(id, code, name), 9) << "code " << id << " loaded";
        EXPECT_EQ(name, "VertMtDNA");
        EXPECT_EQ(code.AAByCodon, before.AAByCodon);
        EXPECT_EQ(code.NumCodonPerAA, before.NumCodonPerAA);
        EXPECT_EQ(code.lNumStartCodon, before.lNumStartCodon);
        EXPECT_EQ(Starts(code), Starts(before));
    }
}

TEST(GenCode, TheTRNALoadNamesTheWrongNumberBeforeItFails) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    GenCodeTable code;
    // A load that works shows no message; only the refused number below does.
    ChangeGenCodeForTRNA(2, code);
    EXPECT_EQ(code.lTransTableID, 2);
    EXPECT_TRUE(ui.messages.empty());

    // The answer is queued first because the message is shown during the call, before the refusal
    // leaves it.
    ui.answerMessage(MsgResult::OK);
    EXPECT_REFUSAL(ChangeGenCodeForTRNA(25, code));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error in ChangeGenCodeForTRNA: InGenCodID = 25");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
    // The record still holds the code loaded before the refusal.
    EXPECT_EQ(code.lTransTableID, 2);
}

TEST(GenCode, TheCurrentCodeStartsAsTheStandardCode) {
    // This reads shared state, so it holds only while no earlier test in the same process has
    // loaded another code into it.
    EXPECT_EQ(tGenCode().lTransTableID, 1);
    EXPECT_EQ(tGenCode().AAByCodon, Loaded(1).AAByCodon);
}

TEST(GenCode, StopCodonsInCodonIndexOrder) {
    auto text = [](const std::vector<std::array<char, 3>>& codons) {
        std::string t;
        for (const auto& c : codons) t += std::string(c.data(), 3) + " ";
        return t;
    };
    EXPECT_EQ(text(GetStopCodons(Loaded(1))), "UAA UAG UGA ");
    // Indices 8, 10, 48 and 50: the order follows the codon index, so AGA and AGG come before the
    // UAA and UAG shared with the standard code.
    EXPECT_EQ(text(GetStopCodons(Loaded(2))), "AGA AGG UAA UAG ");
    EXPECT_EQ(text(GetStopCodons(Loaded(18))), "UAA UAG UUA UUG ");
}

// Code 18 carries the number 24 without being the published table 24.
TEST(GenCode, OnlyPublishedTablesAnswerToTheirNumber) {
    for (std::int16_t id = 1; id <= 17; ++id) {
        const GenCodeTable code = Loaded(id);
        EXPECT_EQ(PublishedTableID(code), code.lTransTableID) << id;
    }
    EXPECT_EQ(Loaded(18).lTransTableID, 24);
    // The answer is 0 although the record carries 24, so it cannot be had by returning
    // lTransTableID. Callers must treat 0 as no published table.
    EXPECT_EQ(PublishedTableID(Loaded(18)), 0);
}

TEST(SeqType, SetSeqTypeStrByTypeId) {
    GenCodeTable code = Loaded(1);
    SeqBuffer buffer;
    buffer.bIsRNA = true;
    // The code id 2 is ignored for type 1: the code stays at table 1, and the RNA flag set above
    // is cleared.
    SetSeqTypeStr(code, 1, 2, buffer);
    EXPECT_EQ(buffer.sSeqType, "AA");
    EXPECT_FALSE(buffer.bIsRNA);
    EXPECT_EQ(code.lTransTableID, 1);

    buffer.bIsRNA = true;
    SetSeqTypeStr(code, 0, 2, buffer);
    EXPECT_EQ(buffer.sSeqType, "NonProtein");
    EXPECT_TRUE(buffer.bIsRNA);
    EXPECT_EQ(code.lTransTableID, 1);

    // A type other than 0, 1 and 2, here 7, becomes Binary and clears the flag. The code is again
    // left alone.
    SetSeqTypeStr(code, 7, 2, buffer);
    EXPECT_EQ(buffer.sSeqType, "Binary");
    EXPECT_FALSE(buffer.bIsRNA);

    buffer.bIsRNA = true;
    // Type 2 is the case that uses the code id. It loads code 15, whose published table is 21, and
    // names the buffer after it.
    SetSeqTypeStr(code, 2, 15, buffer);
    EXPECT_EQ(buffer.sSeqType, "TrematodeMT");
    EXPECT_TRUE(buffer.bIsRNA);
    EXPECT_EQ(code.lTransTableID, 21);
}

// A type that names no code ("Binary", "" after a codon-position extraction)
// loads nothing instead of failing.
TEST(SeqType, ApplySeqTypeGenCodeFollowsTheBuffer) {
    struct Case {
        const char* type;
        const char* after;
        std::int32_t table;  // of the code afterwards
    };
    const Case cases[] = {
        {"EchMtDNA", "EchMtDNA", 9}, {"PycnococcusProvasoliiMT", "PycnococcusProvasoliiMT", 24},
        {"NonProtein", "NonProtein", 2}, {"AA", "AA", 2},
        {"Binary", "Binary", 2}, {"", "NonProtein", 2}, {"standard", "NonProtein", 2},
    };
    for (const Case& c : cases) {
        // Starting from code 2 makes a skipped load visible: the table stays 2, where a fall back
        // to the standard code would give 1.
        GenCodeTable code = Loaded(2);
        SeqBuffer buffer;
        buffer.sSeqType = c.type;
        ASSERT_NO_THROW(ApplySeqTypeGenCode(code, buffer)) << c.type;
        // Names match in exact case. The unknown "standard" is rewritten to NonProtein, while
        // Binary keeps its name though it loads no code either.
        EXPECT_EQ(buffer.sSeqType, c.after) << c.type;
        EXPECT_EQ(code.lTransTableID, c.table) << c.type;
    }
}

TEST(SeqType, SeqTypeToIDs) {
    struct Case {
        const char* type;
        std::int16_t typeId, codeId;
    };
    const Case cases[] = {{"NonProtein", 0, 5}, {"AA", 1, 5},           {"Standard", 2, 1},
                          {"EupotidNuc", 2, 8}, {"PycnococcusProvasoliiMT", 2, 18},
                          {"Binary", 2, 5},     {"standard", 2, 5},     {"", 2, 5}};
    for (const Case& c : cases) {
        // The 5 marks a code id that was not written. A type naming no code gives type id 2 and
        // leaves the 5, so type id 2 alone does not show that a code was found.
        std::int16_t typeId = -1, codeId = 5;
        SeqTypeToIDs(c.type, typeId, codeId);
        EXPECT_EQ(typeId, c.typeId) << c.type;
        EXPECT_EQ(codeId, c.codeId) << c.type;
    }
}

TEST(StopCodons, TextsIndicesAndLettersInCodonOrder) {
    std::int32_t n = 0;
    std::vector<std::string> texts;
    std::vector<std::array<char, 3>> letters;
    std::vector<std::uint8_t> indices;
    GetStopCodonStrings(n, texts, Loaded(1));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(texts, (std::vector<std::string>{"UAA", "UAG", "UGA"}));
    GetStopCodonIndices(n, letters, indices, Loaded(1));
    EXPECT_EQ(indices, (std::vector<std::uint8_t>{48, 50, 56}));
    // The character codes of U, G and A, the third stop codon of the list above.
    EXPECT_EQ(letters[2], (std::array<char, 3>{85, 71, 65}));
    // The same vector is filled again, so the list must be replaced: four entries here, not seven.
    GetStopCodonStrings(n, texts, Loaded(2));
    EXPECT_EQ(texts, (std::vector<std::string>{"AGA", "AGG", "UAA", "UAG"}));
    EXPECT_EQ(GetStopCodons(Loaded(2)).size(), 4u);
    // A code with one stop codon gives one entry everywhere.
    for (std::int16_t id = 1; id <= kNumGenCodes; ++id) {
        GetStopCodonIndices(n, letters, indices, Loaded(id));
        GetStopCodonStrings(n, texts, Loaded(id));
        // The sizes are asserted before the loop below indexes all the lists up to n.
        ASSERT_EQ(letters.size(), static_cast<std::size_t>(n)) << id;
        ASSERT_EQ(indices.size(), static_cast<std::size_t>(n)) << id;
        for (std::int32_t k = 0; k < n; ++k) EXPECT_EQ(Loaded(id).SortedCodon[indices[k]], texts[k]) << id;
        if (GenCodeShortName(id) == "CiliateNuc") { EXPECT_EQ(texts, std::vector<std::string>{"UGA"}); }
    }
}

TEST(CountNucByCodonPos, WholeCodonsOfACGUOnly) {
    // The 9s must be gone after the first call: false starts the counts anew, and true adds to
    // what is there.
    numeric::Matrix count(3, 6, 9);
    CountNucByCodonPos("AUGGCUUAA", count, false);
    // Rows are the codon positions and the first four columns A, C, G and U; the other two stay 0.
    // AUG, GCU and UAA have A, G and U in first place, hence 1, 0, 1, 1 in row one.
    EXPECT_EQ(count, (numeric::Matrix{{1, 0, 1, 1, 0, 0}, {1, 1, 0, 1, 0, 0}, {1, 0, 1, 1, 0, 0}}));
    CountNucByCodonPos("AUGC", count, false);
    // The C after AUG begins no whole codon and is not counted.
    EXPECT_EQ(count, (numeric::Matrix{{1, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 0}}));
    CountNucByCodonPos("ATG", count, true);  // T is not a base
    // An unknown letter drops its own position, not the codon: A and G rise to 2, and the U of the
    // call before stays 1.
    EXPECT_EQ(count, (numeric::Matrix{{2, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0}, {0, 0, 2, 0, 0, 0}}));
}

}  // namespace
}  // namespace korvi::sequence
