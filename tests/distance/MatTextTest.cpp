// The distance-matrix text reader: the three layouts, several matrices,
// and files that must be refused with the line named.

#include <gtest/gtest.h>

#include "distance/mGenDistMatText.h"
#include "support/TextForms.h"

namespace korvi::distance {
namespace {

// Feeds matrix text to GetMatFromFileStr and checks the packed values, names and counts it
// returns, or the message it gives on refusal. ReadText gathers all outputs in one struct whose
// counts start at -1, so a value the reader did not set stands out. The tests go from the accepted
// layouts through ambiguous token streams to refused files and other text encodings.
struct Read {
    bool ok = false;
    std::vector<numeric::DistMatrix> matrices;
    std::int32_t count = -1, otus = -1;
    std::vector<std::string> names;
    std::string error;
};

Read ReadText(const std::string& text) {
    Read r;
    r.ok = GetMatFromFileStr(text, r.matrices, r.count, r.otus, r.names, r.error);
    return r;
}

TEST(MatText, LayoutsGiveTheSamePackedMatrix) {
    const std::vector<double> packed{0.1, 0.2, 0.3};
    // The texts are a lower triangle, an upper triangle, a full square and the lower triangle
    // again with other line ends. With three names the upper rows AB, AC, BC fall in the same
    // order as the packed BA, CA, CB; with four names the two orders would differ.
    for (const char* text : {"3 A B 0.1 C 0.2 0.3", "3 A 0.1 0.2 B 0.3 C", "3 A 0 0.1 0.2 B 0.1 0 0.3 C 0.2 0.3 0",
                             "3\r\nA\r\nB\t0.1\r\nC  0.2   0.3\r\n", "3\rA\rB 0.1\rC 0.2 0.3\r"}) {
        const Read r = ReadText(text);
        ASSERT_TRUE(r.ok) << text << r.error;
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(r.otus, 3);
        EXPECT_EQ(r.names, (std::vector<std::string>{"A", "B", "C"}));
        ASSERT_EQ(r.matrices.size(), 1u);
        EXPECT_EQ(r.matrices[0].packed(), packed) << text;
    }
}

TEST(MatText, SeveralMatricesAndTokenCounts) {
    const Read two = ReadText("3 A B 0.1 C 0.2 0.3\n3 A B 1 C 2 3\n");
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.count, 2);
    EXPECT_EQ(two.matrices[1].packed(), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(two.matrices[1].names(), two.names);
    // 91 tokens fit 7 square matrices and 13 triangular ones: square wins.
    std::string square;
    // A square of three names takes 1 + 3 + 9 = 13 tokens and a triangle 1 + 3 + 3 = 7, so 7 * 13
    // = 13 * 7 = 91 is the tie tested here.
    for (int k = 0; k < 7; ++k) square += "3 A 0 1 2 B 1 0 3 C 2 3 0\n";
    const Read seven = ReadText(square);
    ASSERT_TRUE(seven.ok);
    EXPECT_EQ(seven.count, 7);
    // 15 tokens fit no layout.
    const Read none = ReadText("3 A B 0.1 C 0.2 0.3 X Y Z W Z V U T");
    // 15 is a multiple of neither 7 nor 13, so no whole number of matrices uses up the tokens.
    EXPECT_FALSE(none.ok);
    EXPECT_NE(none.error.find("GetMatFromFileStr failed"), std::string::npos);
}

TEST(MatText, NumericNamesFollowTheLines) {
    // A lower triangle whose second name is a number stays a lower triangle.
    const Read lower = ReadText("3\nA\n1 0.1\nC 0.2 0.3\n");
    // The tokens alone would also pass as an upper triangle: A with 1 and 0.1, C with 0.2, and a
    // last name 0.3. Only the line breaks settle that 1 is a name.
    ASSERT_TRUE(lower.ok) << lower.error;
    EXPECT_EQ(lower.names, (std::vector<std::string>{"A", "1", "C"}));
    EXPECT_EQ(lower.matrices[0].packed(), (std::vector<double>{0.1, 0.2, 0.3}));
    const Read upper = ReadText("3\nA 0.1 0.2\n7 0.3\nC\n");
    ASSERT_TRUE(upper.ok) << upper.error;
    EXPECT_EQ(upper.names, (std::vector<std::string>{"A", "7", "C"}));
    EXPECT_EQ(upper.matrices[0].packed(), (std::vector<double>{0.1, 0.2, 0.3}));
}

TEST(MatText, BadFilesAreRefusedWithTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {Case{"three A B 0.1 C 0.2 0.3", "Line 1: the number of OTUs"},
                          Case{"3\nA\nB 0.1\nC x 0.3\n", "Line 4: \"x\" is not a distance"},
                          Case{"1 A", "needs from 2"},
                          Case{"", "no distance matrix"},
                          Case{"3 A B 0.1 C 0.2 0.3\n3 A C 1 B 2 3\n", "Line 2: matrix 2 names \"C\""},
                          Case{"3 A B 0.1 C 0.2 0.3\n4 A B 1 C 2 3\n", "Line 2: matrix 2 gives the count 4"},
                          Case{"3 A B nan C 0.2 0.3", "is not a distance"}}) {
        Read r;
        // The name set beforehand shows that a failed read leaves the caller's names as they were.
        r.names = {"kept"};
        r.ok = GetMatFromFileStr(c.text, r.matrices, r.count, r.otus, r.names, r.error);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.text << " -> " << r.error;
        EXPECT_EQ(r.names, std::vector<std::string>{"kept"});
    }
}

// A matrix an editor saved after a UTF-8 mark, or two or four bytes to a
// character, reads as the plain matrix; a refusal quotes decoded text.
TEST(MatText, EveryFormAnEditorSavesReadsAsPlainText) {
    const std::string plain = "    3\r\nAlpha      0.0 0.1 0.2\r\nBeta       0.1 0.0 0.3\r\nGamma      0.2 0.3 0.0\r\n";
    const Read expected = ReadText(plain);
    ASSERT_TRUE(expected.ok) << expected.error;
    for (const test::TextForm& form : test::SavedTextForms()) {
        const Read r = ReadText(test::SavedAs(plain, form));
        ASSERT_TRUE(r.ok) << form.name << ": " << r.error;
        EXPECT_EQ(r.names, expected.names) << form.name;
        ASSERT_EQ(r.matrices.size(), 1u) << form.name;
        EXPECT_EQ(r.matrices[0].packed(), expected.matrices[0].packed()) << form.name;
        const Read bad = ReadText(test::SavedAs("three A B 0.1 C 0.2 0.3", form));
        EXPECT_EQ(bad.error, "Line 1: the number of OTUs \"three\" is not a whole number.") << form.name;
    }
}

}  // namespace
}  // namespace korvi::distance
