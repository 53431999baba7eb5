/*
 * Pins down the layout that the matrix and count-table formatters return: column widths, rounding,
 * margins and CRLF line ends. Most cases compare the full text, so a single blank more or less
 * fails them. Packed triangles go in row by row; distances leave the diagonal out, while the
 * character triangle holds it. The case with names beyond ASCII measures columns instead, because
 * bytes and shown characters differ there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FormatMatrix.h"
#include "foundation/StrUtil.h"
#include "support/RunErrorChecks.h"

using namespace korvi;
using numeric::Matrix;

namespace {

// The square matrix of a packed lower triangle (upper part left at -1 so a
// stray read would show).
Matrix Square(const std::vector<double>& packed, int n) {
    Matrix m(n, n, -1);
    for (int i = 0; i < n; ++i) m(i, i) = 0;
    // k is set up outside the inner loop so that it runs on from row to row: {0.1, 0.25, 0.3}
    // lands in (1,0), (2,0) and (2,1). The vector must hold n(n-1)/2 values.
    for (int i = 1, k = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) m(i, j) = packed[k++];
    return m;
}

}  // namespace

TEST(FormatDistMatrix, ThreeNamesFromPackedOrSquare) {
    const std::vector<double> packed{0.1, 0.25, 0.3};
    const std::vector<std::string> names{"a", "b", "c"};
    // The first row has nothing to its left, so it is the bare name without padding. In the others
    // the name fills 10 columns and each value 8.
    const std::string expected =
        "\r\n3\r\na\r\n"
        "b           0.1000\r\n"
        "c           0.2500  0.3000\r\n";
    EXPECT_EQ(FormatDistMatrix(packed, 3, names, 4), expected);
    EXPECT_EQ(FormatDistMatrix(Square(packed, 3), 3, names, 4), expected);
}

TEST(FormatDistMatrix, OneNameHasNoValues) {
    EXPECT_EQ(FormatDistMatrix(std::vector<double>{}, 1, {"only"}, 5), "\r\n1\r\nonly\r\n");
    EXPECT_EQ(FormatDistMatrix(Matrix(1, 1, 0), 1, {"only"}, 5), "\r\n1\r\nonly\r\n");
    EXPECT_EQ(FormatDistMatrix(std::vector<double>{}, 0, {}, 5), "\r\n0\r\n");
}

TEST(FormatDistMatrix, WidthsFollowTheLongestNameAndTheLargestValue) {
    // A 14-character name widens the name column; 100 with 5 decimals gives 10.
    const std::vector<double> packed{100, 2.5, 0.125};
    const std::vector<std::string> names{"fourteen_chars", "b", "c"};
    // The first name sets the column to 14 although its own row shows no value. b gets 13 blanks,
    // then 100.00000 with one blank in front fills its 10.
    EXPECT_EQ(FormatDistMatrix(packed, 3, names, 5),
              "\r\n3\r\nfourteen_chars\r\n"
              "b              100.00000\r\n"
              "c                2.50000   0.12500\r\n");
    // Names up to 10 characters leave the column at 10; 12.5 gives p = 3.
    EXPECT_EQ(FormatDistMatrix(std::vector<double>{12.5}, 2, {"ten_chars_", "x"}, 1),
              "\r\n2\r\nten_chars_\r\nx           12.5\r\n");
}

TEST(FormatDistMatrix, ShortVectorOrMissingNameIsASubscriptError) {
    EXPECT_TRUE_ERROR(FormatDistMatrix(std::vector<double>{0.1}, 3, {"a", "b", "c"}, 4), errnum::SubscriptOutOfRange);
    EXPECT_TRUE_ERROR(FormatDistMatrix(std::vector<double>{0.1}, 2, {"a"}, 4));
}

TEST(FormatSymMatrix, DiagonalIncludedInColumnsOneWiderThanTheNames) {
    // The 99 above the diagonal must not appear, as only the lower triangle is printed. Names of
    // up to 10 characters make value fields of 11, hence the eight blanks before 3.0.
    const Matrix m{{1, 99}, {2, 3}};
    EXPECT_EQ(FormatSymMatrix(m, 2, {"x", "y"}, 1),
              "\r\n2\r\n"
              "x                  1.0\r\n"
              "y                  2.0        3.0\r\n");
    EXPECT_EQ(FormatSymMatrix(Matrix{{5}}, 1, {"fourteen_chars"}),
              "\r\n1\r\nfourteen_chars               5\r\n");
}

TEST(FormatCharLowerTriangle, WidthFromTheLargestValue) {
    // Ten values, 4 * 5 / 2, because the diagonal is packed too: 5, then 1 4, then 2 3 5, then 0 1
    // 2 3. The field is no plain digit count: a largest value of 5 gives 4 columns, 2 gives 3 and
    // 32 gives 5.
    const std::vector<double> packed{5, 1, 4, 2, 3, 5, 0, 1, 2, 3};
    EXPECT_EQ(FormatCharLowerTriangle("ACGT", 4, packed, 0),
              "A   5\r\nC   1   4\r\nG   2   3   5\r\nT   0   1   2   3\r\n");
    EXPECT_EQ(FormatCharLowerTriangle("AB", 2, {2, 0, 1}, 0), "A  2\r\nB  0  1\r\n");
    EXPECT_EQ(FormatCharLowerTriangle("A", 1, {32}, 0), "A   32\r\n");
    EXPECT_EQ(FormatCharLowerTriangle("AB", 2, {-1, -2, -3}, 1), "A-1.0\r\nB-2.0-3.0\r\n");
}

TEST(FormatCountTable, ColumnWidthFromTheLargestCount) {
    const Matrix counts{{1, 1234, 7}, {0, 12, 300}};
    EXPECT_EQ(FormatCountTable({"r1", "r2"}, {"A", "B", "C"}, 2, 3, counts, {}, 0),
              "         A      B      C\r\n"
              "r1       1   1234      7\r\n"
              "r2       0     12    300\r\n");
}

TEST(FormatCountTable, NegativeValuesKeepTheirDigitsAndAGap) {
    // The width has to follow -188.812, not 0.25, which is the largest by sign. Fields of 10 leave
    // two blanks before the longest number.
    EXPECT_EQ(FormatCountTable({"B", "G"}, {"A", "C"}, 2, 2, Matrix{{-188.81197762, -3.4}, {-2.5, 0.25}}, {}, 3),
              "           A         C\r\n"
              "B   -188.812    -3.400\r\n"
              "G     -2.500     0.250\r\n");
}

TEST(FormatCountTable, MarginsAddSubtotalColumnsAndRows) {
    CountTableMargins margins;
    margins.rowSubtotals = {{3, 7}};
    margins.rowProportions = {{0.3, 0.7}};
    margins.colSubtotals = {{4, 6}};
    margins.colProportions = {{0.4, 0.6}};
    // Column proportions follow the table's decimals, here 0, so 0.4 and 0.6 show as 0 and 1. Row
    // proportions keep three.
    EXPECT_EQ(FormatCountTable({"a", "b"}, {"X", "Y"}, 2, 2, Matrix{{1, 2}, {3, 4}}, margins, 0),
              "            X   YSubTotal Prop    \r\n"
              "a           1   2         3   0.300\r\n"
              "b           3   4         7   0.700\r\n"
              "Subtotal    4   6\r\n"
              "Prop        0   1\r\n");
}

TEST(FormatCountTableNuc, OneLetterNamesWithAllMargins) {
    CountTableMargins margins;
    margins.rowSubtotals = {{3.5, 15.5}};
    margins.rowProportions = {{0.184, 0.816}};
    margins.colSubtotals = {{4.5, 14.5}};
    margins.colProportions = {{0.24, 0.76}};
    margins.grandTotal = 19;
    // Subtotals are whole numbers even with one decimal asked for: 4.5 and 14.5 become 5 and 15,
    // where rounding to even would give 4 and 14.
    EXPECT_EQ(FormatCountTableNuc({"A", "C"}, 2, Matrix{{1.5, 2}, {3, 12.5}}, margins, 1),
              "          A       C       SubTotal Prop    \r\n"
              "A       1.5     2.0         4   0.184\r\n"
              "C       3.0    12.5        16   0.816\r\n"
              "\r\n"
              "S         5      15        19\r\n"
              "P      0.24    0.76\r\n");
}

TEST(FormatCountTableAA, ExpectedLineUnderEveryRow) {
    const Matrix counts{{10, 2}, {3, 40}};
    const Matrix expected{{8.5, 3.5}, {4.5, 38.5}};
    EXPECT_EQ(FormatCountTableAA({"Ala", "Arg"}, 2, counts, expected, {}, 0),
              "     Ala Arg\r\n"
              "Ala   10   2\r\n"
              "Exp    9   4\r\n"
              "Arg    3  40\r\n"
              "Exp    5  39\r\n");
    EXPECT_EQ(FormatCountTableAA({"Ala", "Arg"}, 2, counts, expected, {}, 1).substr(0, 18),
              "       Ala   Arg\r\n");
}

// Names are padded by the characters the display shows, not by bytes: the
// numbers of every row start in the same column, whatever letters the names
// hold ("Åsa" is 4 bytes, "Jürgen_Ölçer" 15), and a name cut short is cut
// between characters. A name that is not UTF-8 counts its bytes.
TEST(FormatDistMatrix, NamesBeyondAsciiLineUpByCharacters) {
    // The literal is split before "er" because a hex escape takes in every hex digit that follows,
    // and e is one.
    const std::vector<std::string> names = {"face01", "\xC3\x85sa", "J\xC3\xBCrgen_\xC3\x96l\xC3\xA7" "er",
                                            "Latin1_\xE9"};
    const std::vector<double> packed = {0.5, 0.25, 0.125, 1, 2, 3};
    const std::string text = FormatDistMatrix(packed, 4, names, 3);
    std::vector<std::size_t> firstNumber;
    for (std::size_t start = text.find("\r\n4\r\n") + 5, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        const std::string line = text.substr(start, end - start);
        // The first name's row has no value and so no point, which leaves three rows of four. The
        // first numbers all have one digit before the point, so equal widths up to it mean equal
        // columns.
        if (line.find('.') != std::string::npos) firstNumber.push_back(TextWidth(line.substr(0, line.find('.'))));
    }
    ASSERT_EQ(firstNumber.size(), 3u) << text;
    EXPECT_EQ(firstNumber[0], firstNumber[1]) << text;
    EXPECT_EQ(firstNumber[0], firstNumber[2]) << text;

    EXPECT_EQ(PadFixed("J\xC3\xBCrgen", 3, true), "J\xC3\xBCr");
    EXPECT_EQ(PadFixed("\xC3\x85sa", 5, false), "  \xC3\x85sa");
    EXPECT_EQ(PadFixed("\xE9t\xE9", 4, true), "\xE9t\xE9 ");
}
