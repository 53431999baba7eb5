// Reading continuous characters and allele frequencies: header or table,
// mode, names, the switch record and the stored values.

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstddef>

#include "analysis/comparative/CntMLInput.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::analysis::comparative {
namespace {

// Checks how the text of a data file becomes stored values, in steps that build on each other:
// ReadCntMLText turns a header file or a table into plain lines, ReadSpeciesNames takes the names
// for a mode (0 for gene frequencies, 1 for continuous characters), and PrepareCntMLData fills the
// parameters, the matrix and the user trees. CntMLData carries the state between them.
// ReadCntMLText refuses some texts by returning false with a message; other refusals are raised as
// errors, which test::Raised hands back for comparison. ReadText covers the first step for good
// texts and uses EXPECT, since ASSERT cannot stand in a function returning a value.
CntMLData ReadText(std::string text) {
    CntMLData data;
    std::string message;
    EXPECT_TRUE(ReadCntMLText(text, data, message)) << message;
    return data;
}

TEST(CntMLInput, HeaderOrTableToTurnRound) {
    // Tabs become single blanks, the ends of lines are trimmed and the empty line is dropped, so
    // later steps can count on one species per line with no gaps.
    const CntMLData header = ReadText("3\t2\r\n\r\n  a 1 4 \r\nb 2 5\r\nc 3 6\r\n");
    EXPECT_EQ(header.lines, (std::vector<std::string>{"3 2", "a 1 4", "b 2 5", "c 3 6"}));
    EXPECT_EQ(header.species, 3);
    EXPECT_EQ(header.loci, 2);

    // The table has species in columns. Its three names and two rows of values are turned round
    // under a made-up header "3 2": column a holds 1 and 4, which gives "a 1 4". The result equals
    // the header form above.
    const CntMLData table = ReadText("a b c\n1 2 3\n4 5 6\n");
    EXPECT_EQ(table.lines, (std::vector<std::string>{"3 2", "a 1 4", "b 2 5", "c 3 6"}));
    EXPECT_FALSE(DetectGeneFrequencies(table));

    // A value longer than any fixed field stays whole.
    const std::string longValue = "1.2345678901234567890123456789012345";
    EXPECT_EQ(ReadText("a b c\n" + longValue + " 2 3\n4 5 6\n").lines[1], "a " + longValue + " 4");

    // None of these first lines is a pair of numbers, and none names three species, so the text
    // fits neither layout. The answer is false with a message, not a raised error.
    for (const char* notTwoColumns : {"a b\n1 2\n", "x 2\n", "5 x\n1 2\n", "one\n"}) {
        std::string text = notTwoColumns;
        CntMLData data;
        std::string message;
        EXPECT_FALSE(ReadCntMLText(text, data, message)) << notTwoColumns;
        EXPECT_EQ(message, "Data file should contain at least two continuous variables.");
    }
    // Three names but only two values in the last row: species c would have no second value.
    // Unlike the cases above, this one is raised as an error.
    std::string shortLine = "a b c\n1 2 3\n4 5\n";
    CntMLData data;
    std::string message;
    EXPECT_REFUSAL(ReadCntMLText(shortLine, data, message), errnum::SubscriptOutOfRange);
}

TEST(CntMLInput, ModeAndNames) {
    // The second line has two tokens, as many as there are loci, and so counts as the allele line.
    // With 2 and 3 alleles a species needs (2-1) + (3-1) = 3 values, because the last frequency of
    // a locus is left out.
    CntMLData genes = ReadText("3 2\n2 3\nAlpha 0.5 0.2 0.3\nBeta 0.1 0.5 0.4\nGammaLong 0.3 0.3 0.3\n");
    EXPECT_TRUE(DetectGeneFrequencies(genes));
    // Mode 0 skips the allele line, so the names start on the third line.
    ReadSpeciesNames(genes, 0);
    EXPECT_EQ(genes.names, (std::vector<std::string>{"Alpha", "Beta", "GammaLong"}));
    // Continuous characters read as gene frequencies: the first species is
    // taken for the allele line and the last one is missing.
    CntMLData characters = ReadText("3 2\nA 1 2\nB 3 4\nC 5 6\n");
    const CaughtError wrong = test::Raised([&] { ReadSpeciesNames(characters, 0); });
    EXPECT_EQ(wrong.source, kCntMLCaption);
    EXPECT_EQ(wrong.description,
              "Not enough species data in source file the data file , maybe you choose the wrong input format setting "
              ". Its first line gives 3 species, and 2 species lines follow.");
    EXPECT_TRUE(wrong.refusal);

    // One token more than loci on line 1: a species line.
    EXPECT_FALSE(DetectGeneFrequencies(ReadText("3 2\nA 1 2\nB 3 4\nC 5 6\n")));
}

// One species line without its name, and what must come of it. When error is set, stored stays
// empty and must not be indexed.
struct FrequencyCase {
    const char* values;
    std::vector<double> stored;
    const char* error;  // a piece of the message, or nothing
};

TEST(CntMLInput, StoredFrequencies) {
    // Frequencies are stored as square roots, and the last allele gets what is left of 1: 0.3 and
    // 0.5 leave 0.2. A sum slightly above 1 is scaled back: 0.6 + 0.41 = 1.01, so both are divided
    // by 1.01 before the root and the last allele is 0. A sum of 1.05 is refused. The tiny
    // 0.0000005 is stored as it stands; its root would be about 0.0007, far outside the tolerance
    // of the comparison.
    const std::vector<FrequencyCase> cases = {
        {"0.3 0.5", {std::sqrt(0.3), std::sqrt(0.5), std::sqrt(0.2)}, nullptr},
        {"0.6 0.41", {std::sqrt(0.6) / std::sqrt(1.01), std::sqrt(0.41) / std::sqrt(1.01), 0}, nullptr},
        {"0.7 0.35", {}, " error in species : 1."},
        {"0.0000005 0", {0.0000005, 0, std::sqrt(1 - 0.0000005)}, nullptr},
        {"0.2 -0.1", {}, "Allele Frequency 2 is negative in species : 1"},
        {"0.2", {}, "Not enough allele data for species Sp (species line 2): it gives 1 value of the 2 needed for 1 locus."},
        {"0.2 0x1A", {}, "The value \"0x1A\" of species Sp (species line 2) is not a finite number."},
        {"nan 0.2", {}, "The value \"nan\" of species Sp (species line 2) is not a finite number."},
        {"0.2x 0.3", {}, "The value \"0.2x\" of species Sp (species line 2) is not a finite number."},
    };
    for (const FrequencyCase& c : cases) {
        // One locus with three alleles: two values are read from the line and the third column is
        // derived, hence 2 free columns of 3.
        ContMLParam param;
        param.lNumLoci = 1;
        param.lNumTotalCol = 3;
        param.lNumFreeCol = 2;
        numeric::Matrix matrix(2, 3);
        const CaughtError error =
            test::Raised([&] { ReadaSpeciesFrequency(std::string("Sp ") + c.values, 1, matrix, param, {3}); });
        if (c.error) {
            EXPECT_EQ(error.source, "ReadaSpeciesFrequency") << c.values;
            EXPECT_NE(error.description.find(c.error), std::string::npos) << error.description;
            continue;
        }
        // A number of 0 means that nothing was raised, so the row may be compared.
        EXPECT_EQ(error.number, 0) << c.values << ": " << error.description;
        for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(matrix(1, j), c.stored[j], 1e-12) << c.values << " " << j;
    }
    // Continuous values are stored as read, negative ones included.
    ContMLParam continuous;
    continuous.iContChar = 1;
    // Continuous characters have no derived last column, so the free and the total columns are
    // equal in number.
    continuous.lNumLoci = continuous.lNumTotalCol = continuous.lNumFreeCol = 2;
    numeric::Matrix matrix(1, 2);
    // Two columns take two values; the third token, "extra", is ignored and does not cause a
    // refusal.
    ReadaSpeciesFrequency("Sp -1.5 2e3 extra", 0, matrix, continuous, {0, 0});
    EXPECT_EQ(matrix(0, 0), -1.5);
    EXPECT_EQ(matrix(0, 1), 2000);
}

TEST(CntMLInput, PreparedDataSet) {
    CntMLData data = ReadText("3 2\n2 3\nAlpha 0.5 0.2 0.3\nBeta 0.1 0.5 0.4\nGammaLong 0.3 0.3 0.3\n");
    ReadSpeciesNames(data, 0);
    ContMLParam param;
    PrepareCntMLData(data, param);
    // The width is that of the longest name, GammaLong with 9 letters. The columns add up to 2 + 3
    // = 5, of which 1 + 2 = 3 are free.
    EXPECT_EQ(param.lNameWidth, 9);
    EXPECT_EQ(param.lNumSpecies, 3);
    EXPECT_EQ(param.lNumLoci, 2);
    EXPECT_EQ(param.lNumTotalCol, 5);
    EXPECT_EQ(param.lNumFreeCol, 3);
    EXPECT_EQ(data.names, (std::vector<std::string>{"Alpha", "Beta", "GammaLong"}));
    EXPECT_EQ(data.alleleCounts, (std::vector<std::int16_t>{2, 3}));
    // Columns 0 and 1 belong to the first locus and 2 to 4 to the second. Both values checked here
    // are derived ones: 1 - 0.5 = 0.5 for Alpha, and 1 - 0.3 - 0.3 = 0.4 for GammaLong.
    EXPECT_NEAR(data.matrix(0, 1), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(data.matrix(2, 4), std::sqrt(0.4), 1e-12);
    // Without user trees the text is a single zero byte, not an empty string.
    EXPECT_EQ(data.userTrees, std::string(1, '\0'));

    // The width counts bytes, also for names of several-byte characters.
    CntMLData accented = ReadText("4 1\nA\xc3\xa9 1\nB 2\nC 3\nD 4\n");
    ReadSpeciesNames(accented, 1);
    ContMLParam characters;
    characters.iContChar = 1;
    PrepareCntMLData(accented, characters);
    EXPECT_EQ(characters.lNameWidth, 3);

    // User trees: the count line after the species, then the trees.
    CntMLData trees = ReadText("3 1\nA 1\nB 2\nC 3\n2\n(A,B,C);\n((A,B),C);\n");
    ReadSpeciesNames(trees, 1);
    ContMLParam user;
    user.iContChar = 1;
    user.iUserTree = 1;
    PrepareCntMLData(trees, user);
    EXPECT_EQ(user.lNumUserTree, 2);
    EXPECT_EQ(trees.userTrees, "(A,B,C);\n((A,B),C);\n");

    // A text whose tree part is incomplete, with the exact message it must give.
    struct Refusal {
        const char* text;
        const char* message;
    };
    // The first text ends after its species; the second announces three trees and brings two.
    for (const Refusal& r : {Refusal{"3 1\nA 1\nB 2\nC 3\n", "No usertree data."},
                             Refusal{"3 1\nA 1\nB 2\nC 3\n3\n(A,B,C);\n((A,B),C);\n", "Not enough usertree data."}}) {
        CntMLData d = ReadText(r.text);
        ReadSpeciesNames(d, 1);
        const CaughtError error = test::Raised([&] { PrepareCntMLData(d, user); });
        EXPECT_EQ(error.source, kCntMLCaption);
        EXPECT_EQ(error.description, r.message);
    }
    // The header gives 3 loci but the allele line has two counts. The names are set by hand, so
    // the refusal tested is that of PrepareCntMLData alone.
    CntMLData fewLoci = ReadText("3 3\n2 2\nA 0.5 0.5\nB 0.5 0.5\nC 0.5 0.5\n");
    fewLoci.names = {"A", "B", "C"};
    ContMLParam genes;
    EXPECT_EQ(test::Raised([&] { PrepareCntMLData(fewLoci, genes); }).description,
              "Not enough loci provided in source file.");
    // A header promising far more characters than the lines hold is refused
    // before any matrix is sized for it.
    CntMLData huge = ReadText("3 2000000000\nA 1\nB 2\nC 3\n");
    ReadSpeciesNames(huge, 1);
    ContMLParam wide;
    wide.iContChar = 1;
    EXPECT_EQ(test::Raised([&] { PrepareCntMLData(huge, wide); }).source, "ReadaSpeciesFrequency");
    // ... also when only a later species line falls short.
    CntMLData lastShort = ReadText("3 2\nA 1 2\nB 3 4\nC 5\n");
    ReadSpeciesNames(lastShort, 1);
    EXPECT_EQ(test::Raised([&] { PrepareCntMLData(lastShort, wide); }).description,
              "Not enough values for species C (line 4 of the data file): it gives 1 value of the 2 needed for 2 "
              "characters. Please complete the line or correct the header.");
    EXPECT_EQ(lastShort.matrix.rows(), 0u);
}

// What the preparation of a file's text refuses, read as the window reads
// it (the file named) in the given mode.
CaughtError PreparationRefusal(std::string text, const std::string& file, std::int16_t mode) {
    return test::Raised([&] {
        CntMLData data;
        std::string message;
        ASSERT_TRUE(ReadCntMLText(text, data, message, file)) << message;
        ReadSpeciesNames(data, mode);
        ContMLParam param;
        param.iContChar = mode;
        PrepareCntMLData(data, param);
    });
}

std::string DataFile(const std::string& name) { return std::string(KORVI_TEST_DATA) + "/" + name; }

TEST(CntMLInput, AValueIsReadWholeInEveryLayout) {
    // Species Aa's second character under a header.
    const struct {
        const char* file;
        const char* value;
    } files[] = {{"nonfinite/cntml-08-comma.txt", "0,2"},
                 {"nonfinite/cntml-09-trail.txt", "0.2x"},
                 {"nonfinite/cntml-10-hex.txt", "0x1A"},
                 {"nonfinite/cntml-11-twodots.txt", "0.2.5"}};
    for (const auto& f : files) {
        const std::string path = DataFile(f.file);
        // The path is passed on as the name of the file, because the message has to quote it.
        const CaughtError e = PreparationRefusal(test::ReadWholeFile(path), path, 1);
        EXPECT_EQ(e.description, "Line 2 of " + path + ": the value \"" + f.value +
                                     "\" of species Aa is not a finite number.");
        EXPECT_EQ(e.number, errnum::TypeMismatch);
        EXPECT_TRUE(e.refusal);
    }
    // The same fields as allele frequencies, as a table of species in
    // columns, and as a number of alleles.
    for (const std::string value : {"0,2", "0.2x", "0x1A", "0.2.5"}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(PreparationRefusal("3 1\n2\nAa " + value + "\nBb 0.5\nCc 0.5\n", "genes.txt", 0).description,
                  "Line 3 of genes.txt: the value \"" + value + "\" of species Aa is not a finite number.");
        std::string table = "Aa Bb Cc\n1 2 3\n" + value + " 4 5\n";
        CntMLData data;
        std::string message;
        EXPECT_EQ(test::Raised([&] { ReadCntMLText(table, data, message, "table.txt"); }).description,
                  "Line 3 of table.txt: the value \"" + value + "\" of species Aa is not a finite number.");
        EXPECT_EQ(PreparationRefusal("3 1\n" + value + "\nAa 0.5\nBb 0.5\nCc 0.5\n", "genes.txt", 0).description,
                  "Line 2 of genes.txt: the number of alleles of locus 1, \"" + value +
                      "\", must be a whole number from 1 on.");
    }
    // The same layout with sound values raises nothing, so the refusals above are due to the value
    // and not to the layout.
    EXPECT_EQ(PreparationRefusal("3 1\n2\nAa 0.5\nBb 0.5\nCc 0.5\n", "genes.txt", 0).number, 0);
}

TEST(CntMLInput, AMissingValueOrSpeciesLineNamesTheFile) {
    const std::string empty = DataFile("nonfinite/cntml-06-empty.txt");
    const std::string huge = DataFile("hostile/contml-1-huge-header.txt");  // 2147483647 species over two lines
    const struct {
        std::string file;
        std::string sentence;
    } files[] = {
        {empty, "Not enough values for species Aa (line 2 of " + empty +
                    "): it gives 1 value of the 2 needed for 2 characters. Please complete the line or correct the "
                    "header."},
        {huge, "Not enough species data in source file " + huge +
                   " , maybe you choose the wrong input format setting . Its first line gives 2147483647 species, "
                   "and 2 species lines follow."},
    };
    // Both files are read as continuous characters. In the second, the count of species lines is
    // compared with the header, so the message can give both numbers.
    for (const auto& f : files) {
        const CaughtError e = PreparationRefusal(test::ReadWholeFile(f.file), f.file, 1);
        EXPECT_EQ(e.description, f.sentence);
        EXPECT_TRUE(e.refusal);
    }
    // Two loci with two alleles need one value each, so Aa falls one short. In this mode the
    // message speaks of allele data and loci instead of values and characters.
    EXPECT_EQ(PreparationRefusal("3 2\n2 2\nAa 0.5\nBb 0.5 0.5\nCc 0.5 0.5\n", "genes.txt", 0).description,
              "Not enough allele data for species Aa (line 3 of genes.txt): it gives 1 value of the 2 needed for 2 "
              "loci. Please complete the line or correct the header.");
}

// Bytes the heap holds for the program now.
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST(CntMLInput, OneLongNameAmongThousandsCostsItsOwnLength) {
    // 3,000 species, the first named by 2,000,000 letters: names padded to
    // the longest would take 6 GB.
    std::string text = "3000 1\n" + std::string(2'000'000, 'X') + " 1.0\n";
    // The names run from s0 to s2998, which with the long one makes 3,000 species.
    for (int i = 0; i < 2999; ++i) text += "s" + std::to_string(i) + " " + std::to_string(i) + ".5\n";
    const std::size_t fileBytes = text.size();
    // Measured once the text exists, so that the text itself is not counted as growth.
    const std::size_t before = HeapInUse();
    CntMLData data;
    std::string message;
    ASSERT_TRUE(ReadCntMLText(text, data, message, "long.txt")) << message;
    ReadSpeciesNames(data, 1);
    ContMLParam param;
    param.iContChar = 1;
    PrepareCntMLData(data, param);
    // The smaller of the two readings is subtracted because the sizes are unsigned: if the heap
    // had shrunk, a plain difference would wrap to a huge number. The file is about 2 MB, which
    // sets the limit near 16 MB. The data are still alive here and therefore counted.
    EXPECT_LT(HeapInUse() - std::min(before, HeapInUse()), 8 * fileBytes);
    EXPECT_EQ(param.lNameWidth, 2'000'000);
    EXPECT_EQ(param.lNumSpecies, 3000);
    EXPECT_EQ(data.names.front(), std::string(2'000'000, 'X'));
    EXPECT_EQ(data.names.back(), "s2998");
    // The last row belongs to s2998, whose value 2998.5 has an exact binary form and can be
    // compared without a tolerance.
    EXPECT_EQ(data.matrix(2999, 0), 2998.5);
}

TEST(CntMLInput, NoSpeciesIsRefusedBeforeAnythingIsSized) {
    // The large number of loci is there to make any sizing done before the species check costly.
    std::string zero = "0 950999999\nx\n";
    CntMLData data;
    std::string message;
    EXPECT_FALSE(ReadCntMLText(zero, data, message));
    EXPECT_EQ(message, "The data file holds no species: its first line gives 0 species.");

    // Species lines without a name before a blank give no species either.
    for (const std::int16_t mode : {0, 1}) {
        CntMLData nameless = ReadText("2 950999999\n1\nx\ny\n");
        ReadSpeciesNames(nameless, mode);
        ContMLParam param;
        param.iContChar = mode;
        const CaughtError error = test::Raised([&] { PrepareCntMLData(nameless, param); });
        EXPECT_EQ(error.source, kCntMLCaption);
        EXPECT_EQ(error.description, "No species line of the data file starts with a name and a blank.");
        EXPECT_TRUE(nameless.alleleCounts.empty());
    }
}

}  // namespace
}  // namespace korvi::analysis::comparative
