// Amino-acid composition and secondary-structure counts of protein structure
// files: placement of segments on their own chain, the files refused, the
// report, and the Freq column against a shell count of the SEQRES residues.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/structure/mPDB.h"
#include "foundation/Host.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::structure {
namespace {

// Builds fixed-column structure records in memory and checks what is counted from them. Seqres,
// Dbref, Helix, Sheet and Turn each place their fields through Record; the joined text goes to
// ReadPDBFile, which adds to a PDBCounts and returns whether the file conforms. The enum values
// index the amino acids in composition and in the first dimension of inClass. The last test writes
// such texts to files, parses the report made from them and compares its frequencies with a shell
// pipeline.
enum Aa { kAla = 0, kGly = 7, kLys = 11, kMet = 12 };

// A record line with each text placed at its 1-based column.
std::string Record(const std::string& name, const std::vector<std::pair<std::size_t, std::string>>& fields) {
    std::string line = name;
    for (const auto& [column, text] : fields) {
        // The line grows with blanks until the text fits, so fields may come in any order. Column
        // 20 with a three-letter text needs a line of 22 characters.
        if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
        // Exactly as many characters are replaced as are put in, so text already placed further
        // right keeps its column.
        line.replace(column - 1, text.size(), text);
    }
    return line + "\n";
}

// The serial number is the same on every line, so the residues of a chain with several lines can
// only be joined in the order of the text.
std::string Seqres(char chain, const std::string& residues) {
    return Record("SEQRES", {{8, "  1"}, {12, std::string(1, chain)}, {20, residues}});
}
std::string Dbref(char chain, const std::string& first) {
    return Record("DBREF", {{13, std::string(1, chain)}, {15, first}});
}
// Numbers must be passed right-aligned in four characters: "   2" fills columns 22 to 25. Sheet
// and Turn have the same rule at their own columns.
std::string Helix(char chain, const std::string& from, const std::string& to) {
    return Record("HELIX", {{20, std::string(1, chain)}, {22, from}, {34, to}});
}
std::string Sheet(char chain, const std::string& from, const std::string& to) {
    return Record("SHEET", {{22, std::string(1, chain)}, {23, from}, {34, to}});
}
std::string Turn(char chain, const std::string& from, const std::string& to) {
    return Record("TURN", {{20, std::string(1, chain)}, {21, from}, {32, to}});
}

// Two chains: B of six alanines numbered from 1, C of three glycines and two
// lysines numbered from -1 (DBREF), its helix on the lysines.
const std::string kTwoChains = Dbref('C', "  -1") + Seqres('B', "ALA ALA ALA ALA ALA ALA") +
                               Seqres('C', "GLY GLY GLY LYS LYS") + Helix('C', "   2", "   3") +
                               Sheet('B', "   1", "   2") + Turn('C', "  -1", "   0");

TEST(PDBSecondaryStructure, SegmentsLandOnTheirOwnChainByItsNumbering) {
    PDBCounts counts;
    ASSERT_TRUE(ReadPDBFile(kTwoChains, counts));
    EXPECT_EQ(counts.composition[kAla], 6);
    EXPECT_EQ(counts.composition[kGly], 3);
    EXPECT_EQ(counts.composition[kLys], 2);
    // Chain C is numbered -1, 0, 1, 2, 3, so helix 2 to 3 covers its fourth and fifth residues,
    // the lysines. Counted from 1 it would fall on two glycines.
    EXPECT_EQ(counts.inClass[kLys][kHelix], 2);
    EXPECT_EQ(counts.inClass[kAla][kHelix], 0) << "chain C's helix must not fall on chain B";
    EXPECT_EQ(counts.inClass[kAla][kSheet], 2);
    EXPECT_EQ(counts.inClass[kGly][kTurn], 2) << "residues numbered -1 and 0 are ordinary residues";
}

TEST(PDBSecondaryStructure, RefusedFilesAddNothingAndOddFormsAreRead) {
    // MSE is not counted as methionine: this chain adds one to Met, which is why a conforming case
    // goes from 5 to 6 and not to 7.
    const std::string seqres = Seqres('A', "MET ALA GLY MSE");
    struct Case {
        const char* what;
        std::string text;
        bool conforms;
    };
    std::string crlf = seqres + Helix('A', "   1", "   2");
    // Stepping by 2 passes the whole CR LF pair; a smaller step would find the same LF again and
    // never end.
    for (std::size_t k = 0; (k = crlf.find('\n', k)) != std::string::npos; k += 2) crlf.replace(k, 1, "\r\n");
    const std::vector<Case> cases{
        {"no SEQRES", Helix('A', "   1", "   2"), false},
        {"empty file", "", false},
        {"helix past its chain", seqres + Helix('A', "   2", "   5"), false},
        {"helix on an absent chain", seqres + Helix('Z', "   1", "   2"), false},
        {"helix without numbers", seqres + Helix('A', "    ", "   2"), false},
        {"helix ending before it starts", seqres + Helix('A', "   3", "   1"), false},
        {"CR LF breaks", crlf, true},
        {"insertion code after the number", seqres + Record("HELIX", {{20, "A"}, {22, "   1A"}, {34, "   2"}}), true},
        {"truncated SEQRES line", Record("SEQRES", {{12, "A"}, {20, "MET AL"}}), true},
    };
    for (const Case& c : cases) {
        PDBCounts counts;
        // Starting from 5 and not from 0 tells a refused file that leaves the caller's counts
        // alone from one that clears them.
        counts.composition[kMet] = 5;
        EXPECT_EQ(ReadPDBFile(c.text, counts), c.conforms) << c.what;
        EXPECT_EQ(counts.composition[kMet], c.conforms ? 6 : 5) << c.what;
    }
}

TEST(PDBSecondaryStructure, LargeStructuresHaveNoCap) {
    std::string text;
    // Each chain gets 80 lines of 13 residues, 1,040 in all. The chain bytes run from 33 to 152,
    // so past 127, where a signed char turns negative and must still tell chains apart.
    for (int chain = 0; chain < 120; ++chain)
        for (int line = 0; line < 80; ++line)
            text += Seqres(static_cast<char>(33 + chain), "ALA GLY ALA GLY ALA GLY ALA GLY ALA GLY ALA GLY ALA");
    text += Helix(static_cast<char>(33 + 119), "1000", "1039");
    PDBCounts counts;
    ASSERT_TRUE(ReadPDBFile(text, counts));
    EXPECT_EQ(counts.composition[kAla] + counts.composition[kGly], 120 * 80 * 13);
    // Residues 1000 to 1039 are 40. Only the sum is checked, because lines begin and end with ALA
    // and the two do not simply alternate.
    EXPECT_EQ(counts.inClass[kAla][kHelix] + counts.inClass[kGly][kHelix], 40);
}

// Returns the lines of uniq -c, a count and a residue name each, or an empty text when the pipe
// cannot be opened. The paths go into the command unquoted, so they must hold no blanks.
std::string ShellCountOfSeqres(const std::string& files) {
    std::string out;
    // Columns 20 to 70 hold the thirteen names of a full line. The sort must come before uniq,
    // which merges only neighbouring equal lines.
    const std::string command =
        "cat " + files + " | grep ^SEQRES | cut -c20-70 | tr -s ' ' '\\n' | sort | uniq -c";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
        pclose(pipe);
    }
    return out;
}

TEST(PDBSecondaryStructure, ReportSumsConformingFilesListsTheOthersAndMatchesAShellCount) {
    test::TempFolder folder;
    const std::string good = folder / "two.ent", other = folder / "one.ent", dna = folder / "dna.ent",
                      bad = folder / "bad.ent";
    test::WriteWholeFile(good, kTwoChains);
    test::WriteWholeFile(other, Seqres('A', "MET LYS LYS GLY TRP HIS HIS") + Helix('A', "   2", "   3"));
    // Nucleotide names are no amino acids: this file adds nothing to the table, yet it conforms
    // and must not be listed.
    test::WriteWholeFile(dna, "HEADER    NUCLEIC ACID\n" + Seqres('A', "DA DC DG"));
    test::WriteWholeFile(bad, Seqres('A', "MET") + Helix('A', "   1", "   9"));
    test::ScriptedHost ui;
    const std::string report =
        ReadPDBSecondaryStructure({good, "", dna, other, bad}, ui.progress());
    std::istringstream in(report);
    std::map<std::string, std::vector<long>> rows;
    std::string line;
    std::getline(in, line);
    // getline removes only the LF, so the CR of the report's line end is still there.
    EXPECT_EQ(line, " AA    Freq   Helix   Sheet    Turn\r");
    for (int a = 0; a < 20 && std::getline(in, line); ++a) {
        std::istringstream fields(line);
        std::string name;
        std::vector<long> values(4);
        fields >> name >> values[0] >> values[1] >> values[2] >> values[3];
        rows[name] = values;
    }
    // Two lysines come from each of the two protein files, and all four lie in a helix.
    EXPECT_EQ(rows["Lys"], (std::vector<long>{4, 4, 0, 0}));
    EXPECT_EQ(rows["Ala"], (std::vector<long>{6, 0, 2, 0}));
    // The text is compared to the end of the report, so the empty name and the nucleic acid file
    // must not appear in the list either.
    EXPECT_EQ(report.substr(report.find("Files that")),
              "Files that do not conform to specification:\r\n" + bad + "\r\n");
    // A file that cannot be read is no file that does not conform: its error names it.
    const CaughtError missing =
        test::Raised([&] { ReadPDBSecondaryStructure({good, folder / "missing.ent"}, ui.progress()); });
    EXPECT_EQ(missing.number, errnum::FileNotFound);
    EXPECT_NE(missing.context.find(folder / "missing.ent"), std::string::npos) << missing.context;

    // The refused file is left out here because its MET is not in the report.
    std::istringstream shell(ShellCountOfSeqres(good + " " + other));
    std::map<std::string, long> expected;
    for (long n; shell >> n >> line;) expected[line] = n;
    ASSERT_FALSE(expected.empty());
    for (const auto& [name, values] : rows) {
        std::string upper = name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A residue the shell did not see is created in the map as 0, which is what its row must
        // show.
        EXPECT_EQ(values[0], expected[upper]) << name;
    }
}

}  // namespace
}  // namespace korvi::analysis::structure
