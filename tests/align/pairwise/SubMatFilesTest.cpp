/*
 * Checks the packed scoring matrices against sources read independently of them. Each record is a
 * lower triangle that is unpacked into a square table and compared cell by cell with EMBOSS text
 * files, a text matrix in the source tree, or values printed by Biopython. Nucleotide records are
 * checked against the rules behind their scores. The last test covers failures by pointing the
 * data folder, a setting shared by the whole program, at places without the files, and must reset
 * it at the end.
 */
#include "align/pairwise/SubMatFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/DOSOutput.h"
#include "foundation/DataFolder.h"
#include "sequence/GenCode.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

// The letter order of the records: a letter's position is its row and column in an unpacked table.
const std::string kAA = kAASubMatCode;

// A matrix in the EMBOSS/NCBI text layout: (row letter, column letter) -> score.
std::map<std::pair<char, char>, int> ReadTextMatrix(const std::string& path) {
    std::ifstream in(path);
    std::map<std::pair<char, char>, int> table;
    std::string header;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // The first line that is no comment names the columns. With the blanks removed, its
        // characters stand in the same order as the numbers of each row.
        if (header.empty()) {
            for (char c : line)
                if (c != ' ') header += c;
            continue;
        }
        std::istringstream fields(line);
        char row = 0;
        fields >> row;
        // Stores one number for each column letter. If the file can't be opened the map stays
        // empty, and the caller's at() then throws instead of comparing with zeros.
        for (char col : header) fields >> table[{row, col}];
    }
    return table;
}

// Asks for the code with "*", giving 24 letters and a triangle of 24 * 25 / 2 = 300 entries.
ScoreTable Record(int index) {
    std::string code;
    std::vector<std::int32_t> triangle;
    EXPECT_TRUE(GetAASubMatCol(index, true, code, triangle));
    return UnpackTriangle(triangle, 24);
}

TEST(SubMatFiles, EveryAminoAcidRecordEqualsItsSource) {
    const std::map<int, std::string> emboss{{0, "EBLOSUM30"}, {1, "EBLOSUM35"}, {2, "EBLOSUM40"}, {3, "EBLOSUM45"},
                                            {4, "EBLOSUM50"}, {5, "EBLOSUM55"}, {6, "EBLOSUM60"}, {7, "EBLOSUM62"},
                                            {8, "EBLOSUM65"}, {9, "EBLOSUM70"}, {10, "EBLOSUM75"}, {11, "EBLOSUM80"},
                                            {12, "EBLOSUM85"}, {13, "EBLOSUM90"}, {15, "EBLOSUMN"}, {16, "EPAM40"},
                                            {17, "EPAM120"}, {18, "EPAM250"}};
    std::map<int, std::string> files;
    for (const auto& [index, name] : emboss) files[index] = "/usr/share/EMBOSS/data/" + name;
    // Matrix 14 is compared with a file of the source tree instead of one from EMBOSS.
    files[14] = std::string(KORVI_SOURCE_DIR) + "/tools/matrices/BLOSUM100.txt";
    for (const auto& [index, path] : files) {
        const auto source = ReadTextMatrix(path);
        const ScoreTable table = Record(index);
        // Goes over the full square although only a triangle is stored, so the mirrored half is
        // checked too.
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < 24; ++c)
                EXPECT_EQ(table.at(r, c), source.at({kAA[r], kAA[c]})) << path << " " << kAA[r] << kAA[c];
    }
    // Biopython's real-valued matrices, scaled and rounded half away from zero.
    const std::string script =
        "from Bio.Align import substitution_matrices as s\n"
        "for name, scale in (('STR', 3), ('GONNET1992', 1), ('JONES', 10), ('JOHNSON', 100)):\n"
        "    m = s.load(name)\n"
        "    print(' '.join(str(float(m[a][b]) * scale) for a in 'ARNDCQEGHILKMFPSTWYV' for b in 'ARNDCQEGHILKMFPSTWYV'))\n";
    DOSOutput dos;
    std::string err, out;
    ASSERT_TRUE(dos.ExecuteCommand({{"/usr/bin/python3", "-c", script}}, err, true, out)) << err;
    std::istringstream lines(out);
    // The script prints one line for each matrix, so this order must match its list: STR for 21,
    // GONNET1992 for 22, JONES for 23 and JOHNSON for 24.
    for (int index : {21, 22, 23, 24}) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << out;
        std::istringstream values(line);
        std::vector<std::vector<double>> real(20, std::vector<double>(20));
        for (auto& row : real)
            for (double& v : row) values >> v;
        // Rounds the absolute value and puts the sign back, so -2.5 becomes -3 and not -2.
        const auto rounded = [](double v) { return std::copysign(std::floor(std::fabs(v) + 0.5), v); };
        // B is the mean of N and D, Z of Q and E, X of all twenty.
        const std::vector<std::vector<int>> groups{{2, 3}, {5, 6}, {}};
        // Gives the amino acids a row stands for: itself below 20, a pair for B (20) and Z (21),
        // and all twenty for X (22). The empty third group is never reached.
        const auto members = [&](int k) {
            if (k < 20) return std::vector<int>{k};
            if (k < 22) return groups[static_cast<std::size_t>(k - 20)];
            std::vector<int> all(20);
            for (int a = 0; a < 20; ++a) all[static_cast<std::size_t>(a)] = a;
            return all;
        };
        const ScoreTable table = Record(index);
        double lowest = 0;
        for (int r = 0; r < 23; ++r)
            for (int c = 0; c < 23; ++c) {
                double sum = 0;
                const auto rs = members(r), cs = members(c);
                for (int a : rs)
                    for (int b : cs) sum += real[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
                // Averages over every combination of the two groups: four cells for B against Z,
                // 400 for X against itself.
                const double mean = sum / static_cast<double>(rs.size() * cs.size());
                // Cells of B, Z or X may be off by one, because averaging before or after rounding
                // can differ: 0.5 and 0.4 average to 0.45 and round to 0, but rounded first they
                // are 1 and 0, whose mean rounds to 1.
                EXPECT_NEAR(table.at(r, c), rounded(mean), r < 20 && c < 20 ? 0 : 1) << index << " " << kAA[r] << kAA[c];
                if (r < 20 && c < 20) { EXPECT_EQ(table.at(r, c), rounded(mean)) << index << " " << kAA[r] << kAA[c]; }
                // Taken over the first 23 rows and columns only, so the "*" entries don't take
                // part in the minimum they are checked against.
                lowest = std::min(lowest, static_cast<double>(table.at(r, c)));
            }
        // "*" scores the lowest entry against everything and 1 against itself.
        for (int k = 0; k < 23; ++k) EXPECT_EQ(table.at(23, k), lowest) << index;
        EXPECT_EQ(table.at(23, 23), 1);
    }
}

TEST(SubMatFiles, NucleotideRecordsFollowTheirRules) {
    std::string code;
    std::vector<std::int32_t> triangle;
    ASSERT_TRUE(GetNucSubMatCol(0, code, triangle));
    EXPECT_EQ(code, "ACGURYMWSKDHVBN");
    // Fifteen letters make 15 * 16 / 2 = 120 entries. Unpacking relies on this size, so the test
    // stops if it is wrong.
    ASSERT_EQ(triangle.size(), 120u);
    const ScoreTable iub = UnpackTriangle(triangle, 15);
    EXPECT_EQ(iub.at(0, 0), 19);   // A A
    EXPECT_EQ(iub.at(0, 1), 0);    // A C
    // In this record two codes score 19 when they can mean a common base and 0 otherwise. R is A
    // or G and so matches A, while Y, C or U, shares nothing with R.
    EXPECT_EQ(iub.at(0, 4), 19);   // A R
    EXPECT_EQ(iub.at(5, 4), 0);    // Y R
    EXPECT_EQ(iub.at(14, 9), 19);  // N K
    ASSERT_TRUE(GetNucSubMatCol(2, code, triangle));
    // Entry 0 is A-A, entries 1 and 2 C-A and C-C.
    EXPECT_EQ(triangle[0], 30);
    // Entry r(r + 1) / 2 + c holds row r and column c, for c up to r. A against C is a
    // transversion and scores below zero.
    EXPECT_EQ(triangle[1], -15);
    EXPECT_EQ(triangle[2], 30);
    const ScoreTable bias2 = UnpackTriangle(triangle, 15);
    EXPECT_EQ(bias2.at(0, 2), 15);   // A G, a transition
    EXPECT_EQ(bias2.at(1, 3), 15);   // C U
    EXPECT_EQ(bias2.at(4, 0), 23);   // R A: (30 + 15) / 2 rounded away from zero
    ASSERT_TRUE(GetNucSubMatCol(1, code, triangle));
    EXPECT_EQ(UnpackTriangle(triangle, 15).at(0, 1), 0);
}

TEST(SubMatFiles, TheReaderHandsBackOneRecordAndRefusesWhatIsNotThere) {
    std::string code = "old";
    std::vector<std::int32_t> triangle{1};
    ASSERT_TRUE(GetAASubMatCol(7, false, code, triangle));
    EXPECT_EQ(code, "ARNDCQEGHILKMFPSTWYVBZX");
    // Leaving "*" out shortens the code to 23 letters, but the triangle still has the entries of
    // all 24.
    EXPECT_EQ(triangle.size(), 300u);
    EXPECT_EQ(triangle[1], -1);  // R A of Blosum62
    ASSERT_TRUE(GetAASubMatCol(7, true, code, triangle));
    EXPECT_EQ(code, "ARNDCQEGHILKMFPSTWYVBZX*");

    // No source of StadenPep1 ships; an index past the file; a damaged file.
    for (int index : {19, 25, -1}) {
        // Set anew for each index, to show that a failed read leaves the caller's code untouched.
        code = "old";
        const CaughtError e = test::Raised([&] { GetAASubMatCol(index, false, code, triangle); });
        EXPECT_EQ(e.number, 1) << index;
        EXPECT_EQ(e.source, "GetAASubMatCol");
        EXPECT_EQ(code, "old");
    }
    std::string why;
    // Text too short for the record gives false and a reason; this inner reader leaves raising the
    // error to its callers.
    EXPECT_FALSE(ReadSubMatRecord(std::string(1259, 'x'), 0, kAARecordSize, kAAEntries, triangle, why));
    EXPECT_NE(why.find("no matrix 0"), std::string::npos);

    test::TempFolder empty;
    SetDataFolder(empty.path());
    const CaughtError missing = test::Raised([&] { GetNucSubMatCol(0, code, triangle); });
    EXPECT_EQ(missing.number, 1);
    EXPECT_EQ(missing.source, "GetNucSubMatCol");
    EXPECT_EQ(missing.description, empty / "NucSubMat.Bin" +
                                       " not found. Someone might have accidently deleted. You need to reinstall KORVI.");
    // With no data folder at all, the message names where it was looked for.
    SetDataFolder(empty / "gone");
    EXPECT_EQ(test::Raised([&] { GetNucSubMatCol(0, code, triangle); }).description,
              "NucSubMat.Bin in " + empty / "gone" +
                  " not found. Someone might have accidently deleted. You need to reinstall KORVI.");
    // Back to the folder that exists but is empty, since the message checked below is the form
    // that names no folder.
    SetDataFolder(empty.path());
    // Inside a handler the report joins the error being handled.
    bool read = true;
    const CaughtError joined = test::WhileHandling({5, "Caller", "First", ""}, [&] {
        read = GetAASubMatCol(0, false, code, triangle);
    });
    EXPECT_FALSE(read);
    EXPECT_NE(joined.description.find("AASubMat.Bin not found"), std::string::npos) << joined.description;
    // The setting outlives this test and the temporary folder does not, so it has to be cleared.
    SetDataFolder("");
}

}  // namespace
}  // namespace korvi::align
