/*
 * Tests the splitters, trimmers, tab table helpers and other small string functions. Several of
 * them work on the caller's string or fill its count and parts, so the checks cover what is left
 * in those arguments as well as the result. The three splitters differ in how they count, in
 * whether they keep empty parts at the edges and in what they do to the text, and the expected
 * values show these differences. Input that a function refuses is expected to raise an error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StrUtil.h"
#include "support/RunErrorChecks.h"

using namespace korvi;
using Parts = std::vector<std::string>;

TEST(Splitters, SplitByCharTrimsAndCountsRunsAsOne) {
    std::string text = "  a,,b, ";
    long count = -1;
    // The three parts need the three places given here, and count comes out as 2, the index of the
    // last part; SplitRuns below gives the number of parts instead.
    Parts parts{"old", "old", "old"};
    SplitByChar(text, count, parts, ',');
    EXPECT_EQ(count, 2);
    EXPECT_EQ(parts, (Parts{"a", "b", ""}));
    EXPECT_EQ(text, "a,,b,");

    std::string three = "x y z";
    Parts small(2);
    EXPECT_TRUE_ERROR(SplitByChar(three, count, small, ' '));
}

TEST(Splitters, SplitRuns) {
    long count = -1;
    Parts parts{"kept"};
    SplitRuns(",a,,b,", count, parts, ",");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(parts, (Parts{"a", "b"}));

    parts = {"kept"};
    SplitRuns(",,,", count, parts, ",");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(parts, Parts{"kept"});
    SplitRuns("", count, parts, ",");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(parts, Parts{"kept"});

    SplitRuns("abc", count, parts, ",");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(parts, Parts{"abc"});
    SplitRuns(" a  b x", count, parts, " x");  // only the first character splits
    EXPECT_EQ(parts, (Parts{"a", "b", "x"}));
}

TEST(Splitters, SplitCollapsedKeepsEdgeEmptyParts) {
    std::string text = ",,a,,b,";
    long count = 0;
    Parts parts;
    SplitCollapsed(text, ",", count, parts);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(parts, (Parts{"", "a", "b", ""}));
    EXPECT_EQ(text, ",a,b,");

    text = " ,a,,,b ";
    SplitCollapsed(text, ",", count, parts);
    // The single leading comma gives no empty part here, although the two leading commas above
    // left one.
    EXPECT_EQ(parts, (Parts{"a", "b"}));
    text = "   ";
    SplitCollapsed(text, ",", count, parts);
    EXPECT_EQ(count, 0);
}

TEST(SmallTools, BeforeAfterUpToRemove) {
    EXPECT_EQ(TextAfterLast("dir\\file.ext", "."), "ext");
    EXPECT_EQ(TextAfterLast("noext", "."), "");
    // The result starts one character past the place where the mark is found, not past the whole
    // mark, so one "-" remains.
    EXPECT_EQ(TextAfterLast("a--b", "--"), "-b");
    EXPECT_EQ(TextBefore("seq1 desc", " "), "seq1");
    EXPECT_EQ(TextBefore(".x", "."), "");
    EXPECT_EQ(TextBefore("abc", "."), "");
    // Positions count from 1: the fifth character is the v, and the text ends before the
    // semicolon.
    EXPECT_EQ(TextUpTo("key=value;rest", 5, ";"), "value");
    EXPECT_TRUE_ERROR(TextUpTo("abc", 1, ";"));
    EXPECT_TRUE_ERROR(TextUpTo("abc", 0, "b"));
    EXPECT_EQ(RemoveString("a--b--c", "--"), "abc");
    EXPECT_EQ(RemoveString("aaa", "aa"), "a");
    EXPECT_EQ(RemoveString("abc", ""), "abc");
}

TEST(SmallTools, TrimWhiteSpaceAndTrimBlanks) {
    EXPECT_EQ(TrimWhiteSpace(" \t\r\n\v\fa b\t \r\n"), "a b");
    EXPECT_EQ(TrimWhiteSpace(" \t\r\n"), "");
    EXPECT_EQ(TrimWhiteSpace(""), "");
    EXPECT_EQ(TrimBlanks(" \ta b\t "), "\ta b\t");  // blanks only
}

TEST(SmallTools, CollapseRunsAndSpacesToTab) {
    std::string text = "a" + std::string(1000, ' ') + "b  c ";
    CollapseRuns(text, ' ');
    EXPECT_EQ(text, "a b c ");
    text = "xx--y";
    CollapseRuns(text, 'x');
    EXPECT_EQ(text, "x--y");
    EXPECT_EQ(SpacesToTab("a  b\t c"), "a\tb\tc");
    EXPECT_EQ(SpacesToTab("  a\r\n b"), "\ta\r\n\tb");
    EXPECT_EQ(SpacesToTab(""), "");
}

TEST(TabTables, KeepLastTabFields) {
    std::string text = "x\ty\tz\tw";
    // Two fields are kept: the last tab stays and the earlier tabs become blanks. The source
    // string is used up.
    EXPECT_EQ(KeepLastTabFields(text, 2), "x y z\tw");
    EXPECT_EQ(text, "");
    text = " a\tb\tc \r\nd\te\r\nf";
    EXPECT_EQ(KeepLastTabFields(text, 2), "a b\tc\nd\te\nf");
    text = "a\tb\tc";
    EXPECT_EQ(KeepLastTabFields(text, 1), "a\tb\tc");
}

TEST(TabTables, TransposeTabTable) {
    std::string text = "a\tb\tc\r\n1\t2\t3\r\n";
    // Each field is followed by a tab, so every output row ends in one before its line break.
    EXPECT_EQ(TransposeTabTable(text, "\r\n"), "a\t1\t\r\nb\t2\t\r\nc\t3\t\r\n");
    EXPECT_EQ(text, "a\t1\t\r\nb\t2\t\r\nc\t3\t\r\n");
    std::string ragged = "a\tb\r\n1\r\n";
    EXPECT_TRUE_ERROR(TransposeTabTable(ragged, "\r\n"));
    std::string empty;
    EXPECT_EQ(TransposeTabTable(empty, "\n"), "");
}

TEST(SmallTools, ToStringExpression) {
    EXPECT_EQ(ToStringExpression(""), "\"\"");
    EXPECT_EQ(ToStringExpression("a\r\nb"), "\"a\" & vbCrLf & \"b\"");
    EXPECT_EQ(ToStringExpression("1.0"), "\"1.0\"");
    EXPECT_EQ(ToStringExpression("say \"hi\""), "\"say \"\"hi\"\"\"");
    // The NUL is added as a counted string because a plain literal would end at it.
    EXPECT_EQ(ToStringExpression(std::string("\t\x01", 2) + std::string(1, '\0')),
              "vbTab & Chr$(1) & vbNullChar");
    EXPECT_EQ(ToStringExpression("\r"), "vbCr");
}

TEST(SmallTools, Str2SortedSymbolCountsBytesInCodeOrder) {
    std::vector<std::int32_t> counts{99};
    std::int32_t number = -1;
    std::string symbols = "old";
    EXPECT_TRUE(Str2SortedSymbol("NBNGBBBBBN", counts, number, symbols));
    EXPECT_EQ(symbols, "BGN");
    EXPECT_EQ(number, 3);
    EXPECT_EQ(counts, (std::vector<std::int32_t>{6, 1, 3}));

    // Bytes above 127 sort after the letters, lower case after upper case.
    EXPECT_TRUE(Str2SortedSymbol("b\xE9" "aB", counts, number, symbols));
    // The input literal above is split after \xE9 because the hexadecimal escape would otherwise
    // take in the "a" and "B" that follow.
    EXPECT_EQ(symbols, "Bab\xE9");

    EXPECT_TRUE_ERROR(Str2SortedSymbol("", counts, number, symbols), errnum::SubscriptOutOfRange);
}
