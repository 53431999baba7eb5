// The anticodon finder: the arm rules on crafted structures, the report, odd
// input, and the anticodons of real tRNAs against aragorn's.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/structure/tRNAAnticodon.h"
#include "foundation/LineBreak.h"
#include "sequence/GenCode.h"

namespace korvi::analysis::structure {
namespace {

// Counting from 0, the anticodon GAA stands at 33 to 35. In the fold below, the anticodon stem
// opens at 26 to 30, its seven-base loop is 31 to 37, and it closes at 38 to 42.
const std::string kYeastPhe = "GCGGAUUUAGCUCAGUUGGGAGAGCGCCAGACUGAAGAUCUGGAGGUCCUGUGUUCGAUCCACAGAAUUCGCACCA";
const std::string kYeastPheFold =
    "(((((((..((((........)))).(((((.......))))).....(((((.......))))))))))))....";

// Fills the table for a translation table number and passes on the three parts the finder takes.
// The tests use 1, the standard code, and 2, the vertebrate mitochondrial one.
tRNAGenCode Code(std::int16_t id) {
    sequence::GenCodeTable table;
    sequence::ChangeGenCodeForTRNA(id, table);
    return {table.AAByCodon, table.lTransTableID, table.sGenCodeName};
}

// A structure of `length` dots with one hairpin: `stem` pairs around a loop
// of `loop` bases whose "(" side ends at h; a sequence of C with the purine
// the loop's shape asks for.
struct Arm {
    std::string structure;
    std::string seq;
};

// Positions count from 0. The loop runs from h + 1 to h + loop, and the outermost pair is h - stem
// + 1 with h + loop + stem, so both must lie within length.
Arm MakeArm(int length, int h, int loop, int stem) {
    Arm a{std::string(length, '.'), std::string(length, 'C')};
    for (int k = 0; k < stem; ++k) {
        // k counts pairs outward from the loop. The opening side keeps its C and the closing side
        // becomes G, so each pair is C-G.
        a.structure[h - k] = '(';
        a.structure[h + loop + 1 + k] = ')';
        a.seq[h + loop + 1 + k] = 'G';
    }
    // The anticodon sits in the middle of the loop, with (loop - 3) / 2 bases before it. For a
    // loop of 7 that puts it at h + 3 to h + 5 and the purine at h + 6. For a loop of 3 the purine
    // is h + 4, the first base of the closing side, which is G already.
    a.seq[h + (loop - 3) / 2 + 4] = 'G';  // the purine after the anticodon
    return a;
}

TEST(LocateAnticodonArm, TheWorkedCloverleaf) {
    ASSERT_EQ(kYeastPheFold.size(), kYeastPhe.size());
    AnticodonArm arm;
    ASSERT_TRUE(LocateAnticodonArm(kYeastPheFold, kYeastPhe, 76, arm, false, Code(1)));
    EXPECT_EQ(arm.anticodon, "GAA");
    // The codon is the reverse complement of the anticodon: GAA read backwards is AAG, which pairs
    // with UUC.
    EXPECT_EQ(arm.wcCodon, "UUC");
    EXPECT_EQ(arm.aminoAcid, "F");
    EXPECT_EQ(arm.stemLength, 5);
    // The score fits three for a G-C pair and two for an A-U pair. The five pairs C-G, C-G, A-U,
    // G-C and A-U give 3 + 3 + 2 + 3 + 2 = 13.
    EXPECT_EQ(arm.stemScore, 13);
    // The numbers around the bases count from 1, so the stem and loop at 26 to 42 are written as
    // 27 and 43.
    EXPECT_EQ(arm.stemLoop, "27CCAGACUGAAGAUCUGG43");
    // Under the vertebrate mitochondrial code UGA reads W; the codon of the
    // anticodon UCA is UGA.
    std::string seq = kYeastPhe;
    seq.replace(33, 3, "UCA");
    ASSERT_TRUE(LocateAnticodonArm(kYeastPheFold, seq, 76, arm, false, Code(2)));
    EXPECT_EQ(arm.wcCodon, "UGA");
    EXPECT_EQ(arm.aminoAcid, "W");
    // The same arm under the standard code reads UGA as a stop, written "*". Only the amino acid
    // depends on the table.
    ASSERT_TRUE(LocateAnticodonArm(kYeastPheFold, seq, 76, arm, false, Code(1)));
    EXPECT_EQ(arm.aminoAcid, "*");
}

TEST(LocateAnticodonArm, WhereAndWhichArmIsTaken) {
    // h, loop and stem shape the arm, and nine is handed to the finder to admit loops of nine
    // bases. Where nothing is found, stemLength must be 0.
    struct Case {
        const char* what;
        int h, loop, stem;
        bool nine;
        bool found;
        int stemLength;
    };
    // A shorter loop needs a longer stem: four pairs for five bases and five pairs for three. The
    // innermost "(" may stand at 21 to 38, and the rows on either side of each limit differ in h
    // alone. A stem of eight pairs is reported as six.
    const Case cases[] = {
        {"h = 20 is never taken", 20, 7, 5, false, false, 0},
        {"h = 21", 21, 7, 5, false, true, 5},
        {"h = 38", 38, 7, 5, false, true, 5},
        {"h = 39 is never taken", 39, 7, 5, false, false, 0},
        {"three pairs around five bases", 30, 5, 3, false, false, 0},
        {"four pairs around five bases", 30, 5, 4, false, true, 4},
        {"four pairs around three bases", 30, 3, 4, false, false, 0},
        {"five pairs around three bases", 30, 3, 5, false, true, 5},
        {"two pairs", 30, 7, 2, false, false, 0},
        {"six pairs at most", 30, 7, 8, false, true, 6},
        {"nine-base loop not admitted", 30, 9, 5, false, false, 0},
        {"nine-base loop admitted", 30, 9, 5, true, true, 5},
    };
    for (const Case& c : cases) {
        const Arm a = MakeArm(90, c.h, c.loop, c.stem);
        AnticodonArm arm;
        // The field starts at a value no case expects, so a search that finds nothing must write
        // the 0 itself to pass.
        arm.stemLength = 99;
        EXPECT_EQ(LocateAnticodonArm(a.structure, a.seq, 90, arm, c.nine, Code(1)), c.found) << c.what;
        EXPECT_EQ(arm.stemLength, c.stemLength) << c.what;
    }
}

TEST(LocateAnticodonArm, FirstFittingOccurrenceWinsAndBasesDecide) {
    // The first arm covers 21 to 33 and the second 35 to 47. Copying from 34 onwards adds the
    // second without touching the first.
    Arm a = MakeArm(100, 23, 7, 3);
    const Arm later = MakeArm(100, 37, 7, 3);
    for (int k = 34; k < 100; ++k) {
        a.structure[k] = later.structure[k];
        a.seq[k] = later.seq[k];
    }
    AnticodonArm arm;
    ASSERT_TRUE(LocateAnticodonArm(a.structure, a.seq, 100, arm, false, Code(1)));
    // The text begins with the stem's first position counted from 1: 22 for the arm at 21, and 36
    // for the one at 35 further down.
    EXPECT_EQ(arm.stemLoop.substr(0, 2), "22");
    // The first arm's second loop base is a purine: its shape fits, its
    // bases do not, and the search goes on to the next arm.
    a.seq[25] = 'A';
    ASSERT_TRUE(LocateAnticodonArm(a.structure, a.seq, 100, arm, false, Code(1)));
    EXPECT_EQ(arm.stemLoop.substr(0, 2), "36");
}

TEST(LocateAnticodonArm, PairsFurtherOutLengthenAShortStem) {
    // Two pairs, a gap, then two more: the stem counts four.
    Arm a = MakeArm(90, 30, 7, 2);
    // The inner pairs are 30-38 and 29-39, and 28 and 40 stay unpaired. The outer pairs 27-41 and
    // 26-42 have C on both sides, so they are counted from the brackets alone.
    a.structure[27] = '(';
    a.structure[26] = '(';
    a.structure[41] = ')';
    a.structure[42] = ')';
    AnticodonArm arm;
    ASSERT_TRUE(LocateAnticodonArm(a.structure, a.seq, 90, arm, false, Code(1)));
    EXPECT_EQ(arm.stemLength, 4);
    // Two C-G pairs at three each make 6.
    EXPECT_EQ(arm.stemScore, 6);  // only the two walked pairs score
}

std::vector<std::string> ReportLines(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = report.find(kCrLf, start)) != std::string::npos; start = at + 2)
        lines.push_back(report.substr(start, at - start));
    return lines;
}

TEST(FindtRNAAnticodon, ReportOfAKnownTRNAAndOfOddInput) {
    // The odd rows cover one base, three bases, a tRNA cut at 40, one of 76 + 44 = 120 bases,
    // ambiguity letters and a protein. None of them may stop the report or drop a row.
    const std::vector<std::string> names{"yeastPhe", "one", "three", "forty", "long120", "ambiguous", "protein"};
    std::string forty = kYeastPhe.substr(0, 40), ambiguous = kYeastPhe;
    ambiguous[10] = 'N';
    ambiguous[50] = 'R';
    const std::vector<std::string> seqs{kYeastPhe, "G", "GCA", forty, kYeastPhe + kYeastPhe.substr(0, 44), ambiguous,
                                        "MKVLAAGIVGLLLAPSHAQEEKPKYLQWDTFRLLSSPELSQNLEDHKVAG"};
    std::string report;
    FindtRNAAnticodon({0, 0, 1}, names, seqs, 7, report, nullptr, 37, Code(1));
    const auto lines = ReportLines(report);
    const std::string header =
        "tRNA           Anticodon   WC_Cod AA StemL     Anticodon_Stem-Loop  Secondary_Structure";
    ASSERT_EQ(lines.size(), 5u + 7u + 4u);
    EXPECT_EQ(lines[0], "Identify tRNA anticodon with the sAC loop.");
    EXPECT_EQ(lines[2], std::string(header.size() + 82, '='));
    EXPECT_EQ(lines[3], header);
    // The name column is 15 wide, and the columns from the anticodon to the stem and loop take 53
    // more. The comparison stops there, before the structure.
    EXPECT_EQ(lines[5].substr(0, 15 + 53), "yeastPhe       " + std::string(6, ' ') + "GAA" + std::string(6, ' ') + "UUC" +
                                                "  F" + "     5" + "    27CCAGACUGAAGAUCUGG43 ");
    // A sequence without an arm keeps its row: the 53 characters stay blank, and its structure,
    // here a single dot, still follows.
    EXPECT_EQ(lines[6], "one" + std::string(12 + 53, ' ') + ".");
    for (std::size_t row = 5; row < 12; ++row) EXPECT_EQ(lines[row].substr(0, names[row - 5].size()), names[row - 5]);
    EXPECT_EQ(lines[12], std::string(header.size() + 82, '='));
    EXPECT_EQ(lines[13], "1. WC codon: codon forming Watson-Crick pairing with the anticodon");
    EXPECT_EQ(lines[14], "2. The information on amino acids is based on translation table 1: Standard");
    EXPECT_EQ(lines[15], "");
}

// The whole header after ">" becomes the name, and sequence lines are joined. The map returns the
// entries sorted by name, not in file order. A file that cannot be opened gives an empty map.
std::map<std::string, std::string> ReadFasta(const std::string& path) {
    std::ifstream in(path);
    std::map<std::string, std::string> seqs;
    std::string line, name;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '>')
            name = line.substr(1);
        else
            seqs[name] += line;
    }
    return seqs;
}

// aragorn's anticodon of each sequence (the first gene it reports), upper
// case with U.
std::map<std::string, std::string> AragornAnticodons(const std::string& fasta) {
    // The option -gc1 selects the standard code, the same table as Code(1) in the comparison
    // below.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("aragorn -t -gc1 -w " + fasta).c_str(), "r"), pclose);
    std::map<std::string, std::string> anticodons;
    std::array<char, 4096> buffer{};
    std::string name;
    // The test of pipe comes first, so a failed popen leaves the map empty and nothing is read
    // from a null stream.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) {
        const std::string line = buffer.data();
        if (line[0] == '>') {
            // The name ends at the first blank or line end. In ">ct1 x" the blank is at 4, so 4 -
            // 1 = 3 characters are taken. ReadFasta keeps the full header, so the two agree only
            // for headers of a single word.
            name = line.substr(1, line.find_first_of(" \r\n") - 1);
            continue;
        }
        const std::size_t open = line.find('(');
        // Once a name has an anticodon, later genes of the same sequence are passed over, as are
        // lines that hold no tRNA or no bracket.
        if (open == std::string::npos || anticodons.count(name) || line.find("tRNA-") == std::string::npos) continue;
        std::string ac = line.substr(open + 1, 3);
        for (char& c : ac) c = c == 't' ? 'U' : static_cast<char>(std::toupper(c));
        anticodons[name] = ac;
    }
    return anticodons;
}

TEST(FindtRNAAnticodon, RealTRNAsAgreeWithAragorn) {
    const std::string fasta = std::string(KORVI_TEST_DATA) + "/structure/ct_trna.fasta";
    const auto seqs = ReadFasta(fasta);
    // A data file that is missing or cut short stops the test here, before an empty comparison
    // could pass.
    ASSERT_GE(seqs.size(), 20u);
    const auto expected = AragornAnticodons(fasta);
    // aragorn finds no gene in one of them.
    ASSERT_GE(expected.size(), seqs.size() - 1) << "aragorn (Debian package aragorn) must run";
    std::vector<std::string> names, bodies;
    // One loop fills both vectors, so a name and its sequence share an index, and row 5 + k of the
    // report belongs to names[k].
    for (const auto& [name, seq] : seqs) {
        names.push_back(name);
        bodies.push_back(seq);
    }
    std::string report;
    FindtRNAAnticodon({0, 0, 1}, names, bodies, static_cast<std::int32_t>(names.size()), report, nullptr, 37,
                      Code(1));
    const auto lines = ReportLines(report);
    int agree = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& row = lines[5 + k];
        // The anticodon column follows the 15 characters of the name and is 9 wide, set to the
        // right. If it is blank, the erase below removes everything, and the empty text counts as
        // a disagreement.
        std::string found = row.substr(15, 9);
        found.erase(0, found.find_first_not_of(' '));
        const auto theirs = expected.find(names[k]);
        // A sequence in which aragorn finds no gene has nothing to compare with and is left out of
        // the count.
        if (theirs == expected.end()) continue;
        if (found == theirs->second)
            ++agree;
        else
            ADD_FAILURE() << names[k] << ": " << found << " against aragorn's " << theirs->second << "\n" << row;
    }
    // The total is compared with aragorn's own, so a name that it reports but the loop never
    // matched also fails the test.
    EXPECT_EQ(agree, static_cast<int>(expected.size()));
}

}  // namespace
}  // namespace korvi::analysis::structure
