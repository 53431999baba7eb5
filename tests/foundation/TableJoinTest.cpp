/*
 * Tests the joining of two tables on a key column, with the tables read either from marked text or
 * from two files. Both readers fill a ColumnJoinTables and describe unfit input in a problem
 * string, and JoinTables then turns the filled tables into the joined text, so each successful
 * case reads first and joins second. Marked text goes through the helper Joined, while the file
 * cases write their tables into a temporary folder of their own. The refusal cases check the
 * returned false together with the message.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/RaiseError.h"
#include "foundation/TableJoin.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

// Reads marked text and joins it for the caller to compare. The checks are EXPECT because an
// ASSERT returns without a value, which a function returning a string cannot do; a failed step is
// reported with its problem and the next one still runs.
std::string Joined(const std::string& display) {
    ColumnJoinTables tables;
    std::string problem;
    EXPECT_TRUE(HoldsMarkedTables(display));
    EXPECT_TRUE(TablesFromMarkedText(display, tables, problem)) << problem;
    std::string joined;
    EXPECT_TRUE(JoinTables(tables, joined, problem)) << problem;
    return joined;
}

TEST(TableJoin, MarkedDisplayJoinsOnTheGivenColumns) {
    const std::string display =
        "AlignColumn 2 1\n"
        "x1   geneA  10\n"
        "x2   geneB  20\n"
        "x3   geneC  30\n"
        "AlignColumn\n"
        "geneC\t-3.5\n"
        "geneA\t-1.2\n"
        "\n  \n";
    // Rows follow table 1's order: x1 finds geneA in column 1 of the second table, x2 is dropped
    // because geneB is not there, and x3 finds geneC. The blank lines at the end of the second
    // table add no row.
    EXPECT_EQ(Joined(display), "x1\tgeneA\t10\tgeneA\t-1.2\r\nx3\tgeneC\t30\tgeneC\t-3.5\r\n");
    // CR LF breaks read the same.
    std::string crlf;
    for (char c : display) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(Joined(crlf), Joined(display));
}

TEST(TableJoin, UniqueListsTheUnmatchedLinesOfBothTables) {
    const std::string display =
        "AlignColumn 1 1 Unique\n"
        "a 1\nb 2\nc 3\n"
        "AlignColumn\n"
        "b 9\nd 8\n";
    // With Unique the text ends right after the last listed line, whereas the plain join above
    // ends its last row with a line break.
    EXPECT_EQ(Joined(display), "Unique in List1\r\na\t1\r\nc\t3\r\n\r\nUnique in List2\r\nd\t8");
}

TEST(TableJoin, FilesJoinOnTheirKeyColumns) {
    test::TempFolder folder;
    test::WriteWholeFile(folder / "one.txt", "g1\t100\t0.5\r\ng2\t200\t0.6\r\ng3\t300\t0.7\r\n\r\n");
    test::WriteWholeFile(folder / "two.txt", "-5\tg3\n-9\tg1\n");
    ColumnJoinTables tables;
    std::string problem;
    ASSERT_TRUE(TablesFromFiles(folder / "one.txt", folder / "two.txt", 1, 2, tables, problem)) << problem;
    // Lines of three fields give 2, so last1 is the index of the last field counted from 0, while
    // the key columns 1 and 2 passed above are counted from 1.
    EXPECT_EQ(tables.last1, 2);
    std::string joined;
    ASSERT_TRUE(JoinTables(tables, joined, problem)) << problem;
    EXPECT_EQ(joined, "g1\t100\t0.5\t-9\tg1\r\ng3\t300\t0.7\t-5\tg3\r\n");
}

// Refusal: tables that share no key give no joined line, and the reason
// names both tables; with Unique the same tables list every line.
TEST(TableJoin, TablesSharingNoKeyAreRefusedNamingBoth) {
    test::TempFolder folder;
    test::WriteWholeFile(folder / "one.txt", "g1\t100\ng2\t200\n");
    test::WriteWholeFile(folder / "two.txt", "h1\t-5\nh2\t-9\n");
    ColumnJoinTables tables;
    std::string problem, joined = "kept";
    ASSERT_TRUE(TablesFromFiles(folder / "one.txt", folder / "two.txt", 1, 1, tables, problem)) << problem;
    EXPECT_FALSE(JoinTables(tables, joined, problem));
    EXPECT_EQ(problem, "File1 (" + (folder / "one.txt") + ") and File2 (" + (folder / "two.txt") +
                           ") share no key: no value in column 1 of the first is in column 1 of the second. Please "
                           "give the key columns that hold the same names in both tables, or choose tables that "
                           "share keys.");
    EXPECT_EQ(Joined("AlignColumn 1 1 Unique\na 1\nAlignColumn\nb 2\n"),
              "Unique in List1\r\na\t1\r\n\r\nUnique in List2\r\nb\t2");
}

TEST(TableJoin, UnfitInputIsDescribedInsteadOfJoined) {
    test::TempFolder folder;
    test::WriteWholeFile(folder / "one.txt", "a\tb\n");
    test::WriteWholeFile(folder / "empty.txt", "\n\n");
    struct Case {
        const char* name;
        std::string display;
        const char* problem;
    };
    const Case marked[] = {
        {"no second marker", "AlignColumn 1 1\na\tb\n", "no second \"AlignColumn\""},
        {"one key column", "AlignColumn 1\na\nAlignColumn\nb\n", "key columns of both tables"},
        {"key zero", "AlignColumn 0 1\na\nAlignColumn\nb\n", "numbered from 1"},
        {"short line", "AlignColumn 3 1\na b c\nd e\nAlignColumn\nb\n", "Line 2 of table 1 has no field 3"},
        {"empty table", "AlignColumn 1 1\nAlignColumn\nb\n", "Table 1 has no lines"},
        {"marker not first", "x\nAlignColumn 1 1\na\nAlignColumn\nb\n", "must begin with"},
    };
    // Each case gets its own tables and problem, so a message left by an earlier case cannot
    // satisfy the search.
    for (const Case& c : marked) {
        ColumnJoinTables tables;
        std::string problem;
        EXPECT_FALSE(TablesFromMarkedText(c.display, tables, problem)) << c.name;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
    }
    ColumnJoinTables tables;
    std::string problem;
    EXPECT_FALSE(TablesFromFiles("", folder / "one.txt", 1, 1, tables, problem));
    EXPECT_EQ(problem, "No file is given as File1. Please choose the file of that table.");
    // A file the system cannot read is no fault of the tables: its error travels to the box with Retry.
    EXPECT_TRUE_ERROR(TablesFromFiles(folder / "one.txt", folder / "missing.txt", 1, 1, tables, problem),
                      errnum::FileNotFound);
    EXPECT_FALSE(TablesFromFiles(folder / "one.txt", folder / "empty.txt", 1, 1, tables, problem));
    EXPECT_EQ(problem, "Table 2 has no lines.");
}

TEST(TableJoin, LeadingWholeNumber) {
    // " 2.6x" gives 3: the leading blank and the trailing letter are passed over and the number is
    // rounded, not cut. Text with no number in front gives 0.
    const std::pair<const char*, int> cases[] = {{"3", 3}, {" 2.6x", 3}, {"-1", -1}, {"abc", 0}, {"", 0}, {"+4", 4}};
    for (const auto& [text, value] : cases) EXPECT_EQ(LeadingWholeNumber(text), value) << text;
}

}  // namespace
}  // namespace korvi
