// Degenerate synonymous codons: the standard code's table and the branches
// other codes take, the recoding of sequences, and every code against
// Biopython's codon tables.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "../SequenceTestSupport.h"
#include "sequence/editing/DegenerateCodons.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

int Index(const std::string& codon) {
    const std::string bases = "ACGU";
    return 16 * static_cast<int>(bases.find(codon[0])) + 4 * static_cast<int>(bases.find(codon[1])) +
           static_cast<int>(bases.find(codon[2]));
}

GenCodeTable Code(std::int16_t id) {
    GenCodeTable code;
    std::string name;
    GetGenCode(id, code, name);
    return code;
}

TEST(DegenerateCodons, StandardTableAndOtherCodes) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const auto standard = DegenerateCodonTable(Code(1));
    const std::map<std::string, std::string> expected{
        {"UAA", "UAR"}, {"UAG", "UAR"}, {"UGA", "URA"}, {"GCU", "GCN"}, {"UGU", "UGY"}, {"GAC", "GAY"},
        {"GAG", "GAR"}, {"UUC", "UUY"}, {"GGA", "GGN"}, {"CAU", "CAY"}, {"AUA", "AUH"}, {"AUU", "AUH"},
        {"AAG", "AAR"}, {"CUG", "CUN"}, {"UUA", "YUR"}, {"UUG", "YUR"}, {"AUG", "AUG"}, {"AAC", "AAY"},
        {"CCC", "CCN"}, {"CAA", "CAR"}, {"AGA", "MGR"}, {"AGG", "MGR"}, {"CGU", "CGN"}, {"AGC", "AGY"},
        {"UCG", "UCN"}, {"ACA", "ACN"}, {"GUU", "GUN"}, {"UGG", "UGG"}, {"UAC", "UAY"}};
    for (const auto& [codon, degenerate] : expected) EXPECT_EQ(standard[Index(codon)], degenerate) << codon;

    const struct {
        std::int16_t id;
        std::vector<std::pair<std::string, std::string>> codons;
    } others[] = {
        {2, {{"AGA", "AGR"}, {"AGG", "AGR"}, {"UAA", "UAR"}, {"AUA", "AUR"}, {"AUG", "AUR"}}},
        {3, {{"ACG", "ACN"}, {"CUA", "CUN"}}},
        {14, {{"CUC", "CUN"}, {"UAG", "UAG"}, {"UUA", "YUR"}, {"UUG", "YUR"}}},
        {10, {{"AGC", "AGY"}, {"CUG", "CUG"}, {"UCA", "UCN"}}},
        {5, {{"AGA", "AGN"}, {"AGC", "AGN"}, {"UCU", "UCN"}}},
        {13, {{"CAA", "CAR"}, {"CAG", "CAR"}, {"UAG", "UAG"}}},  // Gln never takes in the stop UAA
    };
    for (const auto& other : others) {
        const auto table = DegenerateCodonTable(Code(other.id));
        for (const auto& [codon, degenerate] : other.codons)
            EXPECT_EQ(table[Index(codon)], degenerate) << "code " << other.id << " " << codon;
    }
    EXPECT_TRUE(ui.messages.empty());  // no built-in code has another 7-fold family
}

// A seven-codon family other than Leu or Ser (Arg taking in UAA) gets only
// its third site degenerated; the warning tells the user what to check and
// change, never to write to anyone.
TEST(DegenerateCodons, SevenFoldFamilyWarningSaysWhatToDo) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    GenCodeTable code = Code(1);
    code.AAByCodon[Index("UAA")] = 'R';
    DegenerateCodonTable(code);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    EXPECT_NE(text.find("A 7-fold codon family:\r\nR AGA\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("email"), std::string::npos) << text;
    EXPECT_NE(text.find("Check these codons in the result against the two principles under Help"), std::string::npos)
        << text;
}

TEST(DegenerateCodons, SequencesFromSiteOne) {
    std::vector<std::string> seqs{"AUGUUACUGUAA", "UACNNNUUAG", "AUG-UUUUC"};
    DegenerateCodSeq(seqs, 3, 12, Code(1));
    EXPECT_EQ(seqs[0], "AUGYURCUNUAR");
    EXPECT_EQ(seqs[1], "UAYNNNYURG");  // a partial codon at the end stays
    EXPECT_EQ(seqs[2], "AUG-UUUUY");   // a codon with a gap stays, the next is recoded
    std::vector<std::string> ten{"UUAUUAUUAU"};
    DegenerateCodSeq(ten, 1, 10, Code(1));
    EXPECT_EQ(ten[0], "YURYURYURU");
    EXPECT_NE(DegenerateCodonsHelp().find("YTN includes both Leu and Phe codons"), std::string::npos);
}

// Every degenerate codon stands for its codon and for synonymous codons only,
// under Biopython's table of the same number, for every built-in code whose
// table is the published one.
TEST(DegenerateCodons, OnlySynonymsUnderBiopython) {
    std::string input;
    for (std::int16_t id = 1; id <= 18; ++id) {
        const GenCodeTable code = Code(id);
        const std::int32_t published = PublishedTableID(code);
        if (published == 0) continue;
        const auto table = DegenerateCodonTable(code);
        for (int x = 0; x < 64; ++x) input += std::to_string(published) + " " + code.SortedCodon[x] + " " + table[x] + "\n";
    }
    test::TempFolder folder;
    test::WriteWholeFile(folder / "in.txt", input);
    test::WriteWholeFile(folder / "check.py", R"(
import itertools, sys
from Bio.Data import CodonTable
iupac = {'A':'A','C':'C','G':'G','U':'U','M':'AC','R':'AG','W':'AU','S':'CG','Y':'CU','K':'GU',
         'V':'ACG','H':'ACU','D':'AGU','B':'CGU','N':'ACGU'}
bad = 0
lines = 0
for line in open(sys.argv[1]):
    table, codon, degenerate = line.split()
    t = CodonTable.unambiguous_rna_by_id[int(table)]
    aa = lambda c: '*' if c in t.stop_codons else t.forward_table[c]
    members = {''.join(p) for p in itertools.product(*(iupac[b] for b in degenerate))}
    lines += 1
    if codon not in members or any(aa(m) != aa(codon) for m in members):
        bad += 1
        print('table', table, codon, degenerate)
print('checked', lines, 'bad', bad)
)");
    const std::string out = testing::RunOracle({"/usr/bin/python3", folder / "check.py", folder / "in.txt"});
    EXPECT_NE(out.find(" bad 0"), std::string::npos) << out;
    EXPECT_NE(out.find("checked "), std::string::npos) << out;
}

}  // namespace
}  // namespace korvi::sequence
