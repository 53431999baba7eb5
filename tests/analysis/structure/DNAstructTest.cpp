// DNA structural property tables and their profiles: the worked values, the
// strand symmetry of every table, the profiles' steps, and stacking-energy
// and twist totals against EMBOSS btwisted.

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/structure/DNAstruct.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::analysis::structure {
namespace {

// Checks the dinucleotide and tetranucleotide tables by single values and symmetry, then the
// profiles that apply them along sequences. BaseCodeOf turns a letter into its index in ACGU, and
// that order makes Partner a plain subtraction: A (0) pairs with U (3), C (1) with G (2). Column
// lifts one sequence's values out of the profile matrix for comparison. The last test needs the
// btwisted program and gives both sides the same random sequence.
int BaseCodeOf(char c) { return std::string("ACGU").find(c); }
int Partner(int code) { return 3 - code; }

TEST(DNAstructTables, WorkedValuesCodesAndStrandSymmetry) {
    const DinucTable stacking = DinucPropTable(0);
    EXPECT_DOUBLE_EQ(stacking[BaseCodeOf('A')][BaseCodeOf('G')], -6.78);
    EXPECT_DOUBLE_EQ(stacking[BaseCodeOf('G')][BaseCodeOf('A')], -9.81);
    EXPECT_DOUBLE_EQ(stacking[BaseCodeOf('G')][BaseCodeOf('C')], -14.59);
    EXPECT_DOUBLE_EQ(stacking[BaseCodeOf('U')][BaseCodeOf('A')], -3.82);
    // Codes 0 to 2 select a dinucleotide table; 3 is the first past them and 255 the largest the
    // type holds.
    for (std::uint8_t code : {3, 4, 255}) {
        const DinucTable zeros = DinucPropTable(code);
        for (const auto& row : zeros)
            for (double v : row) EXPECT_EQ(v, 0.0);
    }
    const TetranucTable flex = TetranucPropTable(0);
    EXPECT_DOUBLE_EQ(flex[0][0][0][1], 27.2);  // AAAC
    EXPECT_DOUBLE_EQ(flex[2][3][3][3], 27.2);  // GUUU
    EXPECT_DOUBLE_EQ(flex[3][0][1][0], 1.9);   // UACA
    // An unknown code does not give zeros here, unlike the dinucleotide tables: 2 and 255 yield
    // the same values as code 1.
    for (std::uint8_t code : {1, 2, 255}) {
        const TetranucTable minE = TetranucPropTable(code);
        EXPECT_DOUBLE_EQ(minE[0][0][0][3], -178.3);  // AAAU
        EXPECT_DOUBLE_EQ(minE[0][3][3][3], -178.3);  // AUUU
        EXPECT_DOUBLE_EQ(minE[2][2][2][0], -154.5);  // GGGA
    }
    // Each step has the value of its reverse complement.
    for (std::uint8_t code = 0; code < 3; ++code) {
        const DinucTable t = DinucPropTable(code);
        // AG, t[0][2], is compared with CU, t[1][3]; a step such as AU meets itself. The cast to
        // int keeps the code from being printed as a character.
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b) EXPECT_EQ(t[a][b], t[Partner(b)][Partner(a)]) << int(code) << a << b;
    }
    for (std::uint8_t code = 0; code < 2; ++code) {
        const TetranucTable t = TetranucPropTable(code);
        // The base-4 digits of k are the four bases: k = 1 gives 0, 0, 0, 1 (AAAC), whose reverse
        // complement is 2, 3, 3, 3 (GUUU).
        for (int k = 0; k < 256; ++k) {
            const int a = k / 64, b = k / 16 % 4, c = k / 4 % 4, d = k % 4;
            EXPECT_EQ(t[a][b][c][d], t[Partner(d)][Partner(c)][Partner(b)][Partner(a)]) << int(code) << " " << k;
        }
    }
    // Every call hands out a table of its own.
    DinucTable changed = DinucPropTable(1);
    changed[0][0] = 99;
    EXPECT_DOUBLE_EQ(DinucPropTable(1)[0][0], 35.6);
}

std::vector<double> Column(const numeric::Matrix& m, std::size_t column) {
    std::vector<double> values;
    for (std::size_t r = 0; r < m.rows(); ++r) values.push_back(m(r, column));
    return values;
}

TEST(DNAstructProfiles, StepsAlongSequences) {
    numeric::Matrix prop;
    std::vector<std::int32_t> sites;
    // Four bases make three overlapping steps, AC, CG and GU, and sites number them from 1. AC and
    // GU are reverse complements, hence the equal ends.
    DinucPropProfile({"ACGU"}, 1, 0, prop, sites);
    EXPECT_EQ(Column(prop, 0), (std::vector<double>{-10.51, -9.61, -10.51}));
    EXPECT_EQ(sites, (std::vector<std::int32_t>{1, 2, 3}));
    DinucPropProfile({"GCGC"}, 1, 1, prop, sites);
    EXPECT_EQ(Column(prop, 0), (std::vector<double>{40.0, 29.8, 40.0}));
    // N counts as A, so the step NG gets the -6.78 of AG.
    DinucPropProfile({"ANGA"}, 1, 0, prop, sites);
    EXPECT_EQ(Column(prop, 0), (std::vector<double>{-5.37, -6.78, -9.81}));
    numeric::Matrix fromT;
    // With T read as U, TTTT is the reverse complement of AAAA and must share its value.
    TetranucPropProfile({"TTTT", "AAAA"}, 2, 1, fromT, sites);
    EXPECT_EQ(fromT(0, 0), fromT(0, 1));
    // The longest sequence sets the rows: five bases give four steps. GGC has only two, so its
    // column is filled up with zeros.
    DinucPropProfile({"ACGUA", "GGC"}, 2, 2, prop, sites);
    ASSERT_EQ(prop.rows(), 4u);
    EXPECT_EQ(Column(prop, 1), (std::vector<double>{10.7, 9.0, 0, 0}));
    EXPECT_EQ(sites, (std::vector<std::int32_t>{1, 2, 3, 4}));
    TetranucPropProfile({"AAAC", "GUUU"}, 2, 0, prop, sites);
    EXPECT_EQ(prop.rows(), 1u);
    EXPECT_EQ(prop(0, 0), 27.2);
    EXPECT_EQ(prop(0, 1), 27.2);
    DinucPropProfile({"ACGU"}, 1, 3, prop, sites);
    EXPECT_EQ(Column(prop, 0), (std::vector<double>{0, 0, 0}));
    // Three bases hold no tetranucleotide step, and an empty list has no sequence at all; both are
    // refused instead of giving an empty matrix.
    EXPECT_REFUSAL(TetranucPropProfile({"ACG"}, 1, 0, prop, sites), 9);
    EXPECT_REFUSAL(DinucPropProfile({}, 0, 0, prop, sites), 9);
}

// btwisted's tables differ from ours at the steps CG (energy) and AG, CT and
// AT (twist); sequences without them are compared.
std::string SequenceWithoutDifferingSteps(std::mt19937& rng, int length) {
    static const std::vector<std::string> refused{"CG", "AG", "CT", "AT"};
    std::string s(1, "ACGT"[rng() % 4]);
    while (static_cast<int>(s.size()) < length) {
        // A refused step is drawn again. The loop ends because each base has an allowed successor,
        // but A and C allow only A and C, so a sequence is a stretch of G and T followed by one of
        // A and C.
        const char next = "ACGT"[rng() % 4];
        const std::string step{s.back(), next};
        if (std::find(refused.begin(), refused.end(), step) == refused.end()) s += next;
    }
    return s;
}

TEST(DNAstructProfiles, TotalsEqualEmbossBtwisted) {
    std::mt19937 rng(109);
    test::TempFolder folder;
    for (int trial = 0; trial < 20; ++trial) {
        const std::string dna = SequenceWithoutDifferingSteps(rng, 10 + trial * 7);
        std::string rna = dna;
        for (char& c : rna)
            if (c == 'T') c = 'U';
        const std::string fasta = folder / "s.fa";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before btwisted opens it.
        std::ofstream(fasta) << ">s\n" << dna << "\n";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(
            popen(("btwisted -sequence " + fasta + " -outfile stdout -auto 2>/dev/null").c_str(), "r"), pclose);
        ASSERT_TRUE(pipe);
        double twist = 0, energy = 0;
        int found = 0;
        char line[256];
        while (fgets(line, sizeof line, pipe.get())) {
            found += std::sscanf(line, "Total twist (degrees): %lf", &twist);
            found += std::sscanf(line, "Total stacking energy : %lf", &energy);
        }
        // popen succeeds as soon as the shell starts, so a btwisted that cannot run shows up only
        // here, as totals never found.
        ASSERT_EQ(found, 2) << "btwisted (Debian package emboss) must run";
        numeric::Matrix prop;
        std::vector<std::int32_t> sites;
        double ourTwist = 0, ourEnergy = 0;
        DinucPropProfile({rna}, 1, 1, prop, sites);
        for (double v : Column(prop, 0)) ourTwist += v;
        DinucPropProfile({rna}, 1, 0, prop, sites);
        for (double v : Column(prop, 0)) ourEnergy += v;
        // The tolerances are half a unit of the last digit of totals rounded to one and two
        // decimals; 1e-9 absorbs the error of summing doubles.
        EXPECT_NEAR(ourTwist, twist, 0.05 + 1e-9) << dna;
        EXPECT_NEAR(ourEnergy, energy, 0.005 + 1e-9) << dna;
    }
}

}  // namespace
}  // namespace korvi::analysis::structure
