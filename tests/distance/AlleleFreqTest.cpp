// Allele-frequency distances: the worked example in both layouts, PHYLIP
// gendist on simulated populations, resampling, and files that are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "DistanceTestSupport.h"
#include "distance/AlleleFreq.h"
#include "foundation/Random.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::distance {
namespace {

// Everything one call hands back: columns has one matrix per replicate, or a single one without
// resampling, and error is meant to be read when ok is false.
struct Result {
    bool ok = false;
    std::vector<numeric::DistMatrix> columns;
    std::int32_t otus = 0;
    std::vector<std::string> names;
    std::string out, error;
};

// Sample sizes matter only to the test that passes them; the rest leave the list empty. Bad text
// comes back as ok false, while data that cannot give the chosen distance raise a refusal through
// this function.
Result Compute(const std::string& text, AlleleModel model, std::int32_t resample = 0, std::int16_t boot = 1,
           const std::vector<std::int32_t>& sizes = {}) {
    Result r;
    r.ok = AlleleFreqDist(text, model, resample, boot, r.columns, r.otus, r.names, r.out, sizes, r.error);
    return r;
}

TEST(AlleleFreq, WorkedExampleInBothLayouts) {
    // The first text leaves out the last allele, whose frequency is what remains to 1: 0.6 implies
    // 0.4 and 0.2 implies 0.8. The second writes all of them, with tabs, blank lines and a
    // carriage return, and must give the same distances.
    for (const char* text : {"2 1\n2\nPop1 0.6\nPop2 0.2\n", "\n2\t1\n\n2\nPop1 0.6 0.4\r\nPop2\t0.2 0.8\n\n"}) {
        const Result chord = Compute(text, AlleleModel::CavalliSforza), nei = Compute(text, AlleleModel::Nei),
                     reynolds = Compute(text, AlleleModel::Reynolds);
        ASSERT_TRUE(chord.ok && nei.ok && reynolds.ok) << chord.error;
        // Worked from 0.6, 0.4 against 0.2, 0.8. Chord: 4 * (1 - (sqrt(0.12) + sqrt(0.32))) =
        // 0.3516. Nei: the shared sum is 0.12 + 0.32 = 0.44, and -ln(0.44 / sqrt(0.52 * 0.68)) =
        // 0.3012. Reynolds: (0.16 + 0.16) / (2 * (1 - 0.44)) = 0.2857.
        EXPECT_NEAR(chord.columns[0].packed()[0], 0.351618, 1e-6);
        EXPECT_NEAR(nei.columns[0].packed()[0], 0.301186, 1e-6);
        EXPECT_NEAR(reynolds.columns[0].packed()[0], 0.285714, 1e-6);
        EXPECT_EQ(nei.names, (std::vector<std::string>{"Pop1", "Pop2"}));
        EXPECT_NE(nei.out.find("Pop2"), std::string::npos);
    }
}

TEST(AlleleFreq, UnsharedAllelesIdenticalPopulationsAndSizes) {
    // Populations 0 and 1 share nothing: no Nei distance of their own, twice
    // the largest other one instead, never a negative value.
    const Result nei = Compute("3 1\n3\nA 1 0 0\nB 0 1 0\nC 0.5 0.5 0\n", AlleleModel::Nei);
    ASSERT_TRUE(nei.ok) << nei.error;
    // Entries 1 and 2 are C against A and C against B. Both are -ln(0.5 / sqrt(0.5)), about 0.347,
    // so A against B is set to about 0.693 in place of the logarithm of 0.
    const double other = std::max(nei.columns[0].packed()[1], nei.columns[0].packed()[2]);
    EXPECT_GT(other, 0);
    EXPECT_DOUBLE_EQ(nei.columns[0].packed()[0], 2 * other);
    // Identical populations fixed for one allele at every locus: 0, not 0/0.
    const Result fixed = Compute("2 2\n2 2\nA 1 1\nB 1 1\n", AlleleModel::Reynolds);
    ASSERT_TRUE(fixed.ok);
    EXPECT_EQ(fixed.columns[0].packed()[0], 0.0);
    // Exactly 0 is asked for, not a tiny value of either sign left over from rounding.
    for (AlleleModel m : {AlleleModel::CavalliSforza, AlleleModel::Nei})
        EXPECT_EQ(Compute("2 1\n2\nA 0.3\nB 0.3\n", m).columns[0].packed()[0], 0.0);
    const Result dsmm = Compute("2 1\n2\nA 0.3\nB 0.3\n", AlleleModel::Dsmm, 0, 1, {10, 12});
    ASSERT_TRUE(dsmm.ok);
    // This model does not give 0 for identical populations: with frequencies 0.3 and 0.7 the
    // expected value is 4 * 0.42 = 1.68.
    EXPECT_NEAR(dsmm.columns[0].packed()[0], 4 * (0.3 * 0.7 + 0.7 * 0.3), 1e-12);
}

TEST(AlleleFreq, ResamplingOverLoci) {
    // The replicates draw from the global generator, so it is seeded to make each run of the test
    // see the same ones.
    Random::global().seed(7);
    // Loci of 2, 3 and 2 alleles with the last of each left out give 1 + 2 + 1 = 4 numbers a line.
    const std::string text = "3 3\n2 3 2\nA 0.6 0.2 0.5 0.1\nB 0.2 0.1 0.1 0.9\nC 0.4 0.3 0.3 0.5\n";
    const Result boot = Compute(text, AlleleModel::Nei, 100, 1);
    ASSERT_TRUE(boot.ok);
    ASSERT_EQ(boot.columns.size(), 100u);
    bool differs = false;
    for (const auto& c : boot.columns) differs = differs || c.packed() != boot.columns[0].packed();
    EXPECT_TRUE(differs);
    // With 2 as the last argument the five matrices must agree to rounding, unlike the replicates
    // above, of which at least one has to differ from the first.
    const Result jack = Compute(text, AlleleModel::Nei, 5, 2);
    for (const auto& c : jack.columns)
        for (std::size_t k = 0; k < c.packed().size(); ++k) EXPECT_NEAR(c.packed()[k], jack.columns[0].packed()[k], 1e-12);
    EXPECT_EQ(Compute(text, AlleleModel::Nei, 0).columns.size(), 1u);
}

TEST(AlleleFreq, BadFilesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{"2 1\n2\nA 0.6 0.6\nB 0.2 0.8\n", "Line 3: the frequencies of locus 1 sum to"},
                          Case{"2 1\n2\nA 1.6\nB 0.2\n", "Line 3: \"1.6\" is not a frequency"},
                          Case{"2 2\n2\nA 0.6\nB 0.2\n", "Line 2: gives the alleles of 1 loci"},
                          Case{"3 1\n2\nA 0.6\nB 0.2\n", "lists 2 populations, not 3"},
                          Case{"2 1\n2\nA x\nB 0.2\n", "\"x\" is not a frequency"},
                          Case{"2 1\n2\nA 0.6 0.4 0.1\nB 0.2\n", "Line 3: holds 3 frequencies"},
                          Case{"two 1\n2\nA 0.6\nB 0.2\n", "Line 1:"}}) {
        const Result r = Compute(c.text, AlleleModel::Nei);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.text << " -> " << r.error;
    }
    // A token of any length is quoted cut to a few dozen characters.
    const std::string token(1'000'000, '7');
    const std::string cut = "\"" + std::string(24, '7') + "...\" (1000000 characters)";
    // The long token is tried as an allele count and then as a frequency. The two messages differ
    // in their ending, so only the part they share is looked for.
    for (const std::string& text : {"2 1\n" + token + "\nA 0.6\nB 0.2\n", "2 1\n2\nA " + token + "\nB 0.2\n"}) {
        const Result r = Compute(text, AlleleModel::Nei);
        EXPECT_NE(r.error.find(cut + " is not a"), std::string::npos) << r.error.substr(0, 300);
        EXPECT_LT(r.error.size(), 200u);
    }
    // Data that cannot give the distance asked for are refused, not an error of the program.
    EXPECT_TRUE(test::Raised([] { Compute("2 2\n1 1\nA 1 1\nB 1 1\n", AlleleModel::CavalliSforza); }).refusal);
}

// gendist's outfile: the square matrix after the count line.
std::vector<std::vector<double>> ReadGendist(const std::string& text) {
    std::istringstream in(text);
    // Stays 0 if the output is empty, which gives an empty matrix that the caller's size check
    // then reports.
    int n = 0;
    in >> n;
    std::vector<std::vector<double>> m(n, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
        std::string name;
        in >> name;
        for (int j = 0; j < n; ++j) in >> m[i][j];
    }
    return m;
}

TEST(AlleleFreq, NeiAndChordEqualPhylipGendist) {
    std::mt19937 rng(93);
    std::uniform_real_distribution<double> unit(0.05, 1.0);
    const int P = 7;
    const std::vector<int> alleles{2, 3, 4, 2, 5};
    std::ostringstream file;
    file << P << " " << alleles.size() << "\n";
    for (int a : alleles) file << a << " ";
    file << "\n";
    for (int p = 0; p < P; ++p) {
        std::string name = "Pop" + std::to_string(p);
        // PHYLIP reads the first ten characters of a line as the name, so "Pop0" is filled up with
        // six blanks.
        file << name << std::string(10 - name.size(), ' ');
        for (int a : alleles) {
            std::vector<double> f(a);
            double sum = 0;
            // Draws start at 0.05 so that no allele is absent, and are divided by their sum to
            // make frequencies.
            for (double& x : f) sum += (x = unit(rng));
            // The last allele is left out, as gendist expects by default. Both programs read the
            // same text, so rounding to six decimals affects them alike.
            for (int k = 0; k + 1 < a; ++k) file << " " << std::to_string(f[k] / sum);
        }
        file << "\n";
    }
    // gendist starts with Nei's distance selected, so Y alone accepts it; C switches to the chord
    // distance first.
    for (auto [model, keys] : {std::pair{AlleleModel::Nei, "Y\n"}, std::pair{AlleleModel::CavalliSforza, "C\nY\n"}}) {
        test::TempFolder folder;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before gendist looks for "infile" in its working folder.
        std::ofstream(folder / "infile") << file.str();
        testing::RunProgram({"/bin/sh", "-c", std::string("printf '") + keys + "' | /usr/lib/phylip/bin/gendist"},
                            folder.path());
        const auto phylip = ReadGendist(test::ReadWholeFile(folder / "outfile"));
        const Result ours = Compute(file.str(), model);
        ASSERT_TRUE(ours.ok) << ours.error;
        ASSERT_EQ(phylip.size(), static_cast<std::size_t>(P));
        std::size_t k = 0;
        // k walks the packed triangle row by row in step with i and j. The tolerance leaves room
        // for the rounded decimals that gendist prints.
        for (int i = 1; i < P; ++i)
            for (int j = 0; j < i; ++j, ++k) EXPECT_NEAR(ours.columns[0].packed()[k], phylip[i][j], 1.5e-6) << i << "," << j;
    }
}

}  // namespace
}  // namespace korvi::distance
