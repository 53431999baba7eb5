/*
 * Checks the text helpers on small inputs whose results can be worked out by hand: byte filters,
 * bracket removal, a checksum, byte counts, and joins and duplicate lists over rows. Many of them
 * change their arguments in place or take a count or last index beside the container, so the tests
 * look at the arguments after the call as well as at the result. The checksum is also compared
 * with Python's, run through the console runner.
 */
#include <gtest/gtest.h>

#include <random>

#include "foundation/CharFilters.h"
#include "foundation/DOSOutput.h"

using namespace korvi;

TEST(CharFilters, SequenceTextFilters) {
    // The space and the digits vanish, the asterisk becomes a question mark, and gap and dot stay.
    EXPECT_EQ(CleanSeqText("AC GT-12.*n"), "ACGT-.?n");
    EXPECT_EQ(CleanSeqText("a\tc\r\ng:;<=>@[\\]^_`{|}~\xe9"), "acg:;<=>@[\\]^_`{|}~\xe9");
    EXPECT_EQ(CleanSeqText("0123 !\"#$%&'(),/"), "");

    std::string bytes = "  1 acgt acgt";
    size_t count = 99;
    // The 99 passed in is overwritten with the number of bytes kept.
    KeepLetterBytes(bytes, count);
    EXPECT_EQ(bytes, "acgtacgt");
    EXPECT_EQ(count, 8u);
    bytes = "-.*9 ";
    KeepLetterBytes(bytes, count);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(count, 0u);

    EXPECT_EQ(KeepCharsInSet("A-C?GN", "N?-"), "-?N");
    EXPECT_EQ(KeepCharsInSet("a1b11c", "1"), "111");
    EXPECT_EQ(KeepCharsInSet("xyz", ""), "");
    EXPECT_EQ(KeepCharsInSortedSet("ACGTUNacgu", "ACGU"), "ACGU");
    EXPECT_EQ(KeepCharsInSortedSet("MKX*BWY", "ACDEFGHIKLMNPQRSTVWY"), "MKWY");

    bytes = "ACGTNACGUXX";
    // T and N drop out of the first nine bytes and both X lie beyond them, so count goes in as 9
    // and comes back as 7.
    count = 9;  // only the first nine bytes count
    EXPECT_EQ(KeepBytesInSortedSet(bytes, count, "ACGU"), "ACGACGU");
    EXPECT_EQ(bytes, "ACGACGU");
    EXPECT_EQ(count, 7u);
}

TEST(CharFilters, ParenthesesInNamesAreReplaced) {
    std::vector<std::string> names = {"a(b)", "(c)", "keep(me)"};
    // The 2 is a number of names, not a last index: the third name keeps its parentheses.
    ReplaceParens(names, 2, '_');
    EXPECT_EQ(names, (std::vector<std::string>{"a_b_", "_c_", "keep(me)"}));
}

TEST(CharFilters, RemoveBracketed) {
    struct Case {
        std::string text;
        std::ptrdiff_t limit;  // -1: the text's length
        bool skipMore;
        // Bytes also dropped after a closing byte when skipMore is set: 2 takes the line break in
        // "ab[c]\r\ncd", and 5 simply runs out at the end of "ab[c]d".
        int further;
        std::string expected;
    } cases[] = {
        {"ab[comment]cd", -1, false, 0, "abcd"},
        {"ab[cd", -1, false, 0, "abcd"},
        {"[x]a[y]b[z]", -1, false, 0, "ab"},
        {"ab[c]\r\ncd", -1, true, 2, "abcd"},
        {"ab[c]d", -1, true, 5, "ab"},
        {"ab[cd]ef", 5, false, 0, "abcd]ef"},  // the closing byte lies beyond the limit
        {"", -1, false, 0, ""},
    };
    // An opening byte without a partner inside the limit is removed alone, and the text behind it
    // stays.
    for (auto& c : cases) {
        std::string text = c.text;
        RemoveBracketed(text, c.limit < 0 ? std::ptrdiff_t(text.size()) : c.limit, '[', ']', c.skipMore, c.further);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

TEST(StrCRC16, CheckValues) {
    // These are values of the CRC with polynomial 0x1021 and start value 0, for which 0x31C3 is
    // the published check value.
    EXPECT_EQ(StrCRC16(""), 0);
    EXPECT_EQ(StrCRC16("123456789"), 0x31C3);
    EXPECT_EQ(StrCRC16("abc"), 0x9DD6);
    EXPECT_EQ(StrCRC16("A"), 0x58E5);
}

// Python's binascii.crc_hqx with start value 0 is the same check value.
TEST(StrCRC16, AgreesWithPythonOnRandomTexts) {
    std::mt19937 rng(7);
    ConsoleCommand command{{"python3", "-c",
                            "import binascii,sys\n"
                            "for a in sys.argv[1:]: print(binascii.crc_hqx(a.encode('latin-1'),0))"},
                           ""};
    std::string expected;
    for (int k = 0; k < 40; ++k) {
        std::string text(1 + rng() % 300, ' ');
        // Bytes below 128 also survive Python's decoding of its arguments and the encoding back to
        // latin-1.
        for (auto& c : text) c = static_cast<char>(1 + rng() % 127);  // no zero byte on a command line
        command.arguments.push_back(text);
        expected += std::to_string(StrCRC16(text)) + "\n";
    }
    DOSOutput python;
    std::string error, output;
    ASSERT_TRUE(python.ExecuteCommand(command, error, true, output)) << error;
    // ExecuteCommand is true for a program that ran to its own end, even with a failing exit code,
    // so a Python error shows only here.
    ASSERT_TRUE(python.lastRun().succeeded()) << output;
    EXPECT_EQ(output, expected);
}

TEST(CharFrequencies, DistinctBytesInCodeOrder) {
    std::vector<long> counts{9, 9, 9};
    int distinct = -1;
    std::string chars;
    // The byte 0xff sorts behind the letters, so bytes are ordered as unsigned values; the three
    // old counts are replaced, not added to.
    EXPECT_TRUE(CharFrequencies("banana\xff", counts, distinct, chars));
    EXPECT_EQ(chars, "abn\xff");
    EXPECT_EQ(counts, (std::vector<long>{3, 1, 2, 1}));
    EXPECT_EQ(distinct, 4);
    EXPECT_TRUE(CharFrequencies("", counts, distinct, chars));
    EXPECT_EQ(distinct, 0);
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(chars, "");
}

TEST(JoinListsByKey, JoinsOnTrimmedKeys) {
    std::vector<std::string> list1 = {"k2\tone", "k9\ttwo", "k1\tthree"};
    std::vector<std::string> list2 = {"x\t k1 ", "y\tk2", "z\tk3"};
    // The numbers are the last row index of each list, then the key's field in each, counted from
    // 1. Output follows the first list's order, k9 has no partner and is left out, and rows are
    // written untrimmed.
    std::string joined = JoinListsByKey(list1, list2, 2, 2, 1, 2, false);
    EXPECT_EQ(joined, "k2\tone\ty\tk2\r\nk1\tthree\tx\t k1 \r\n");
    EXPECT_EQ(list2, (std::vector<std::string>{"x\t k1 ", "y\tk2", "z\tk3"}));  // sorted by key

    std::vector<std::string> bad = {"only-one-field"};
    EXPECT_THROW(JoinListsByKey(bad, list2, 0, 2, 2, 2, false), std::out_of_range);
}

TEST(JoinListsByKey, UniqueRowsOfEachList) {
    std::vector<std::string> list1 = {"c\t1", "a\t2", "q\t3"};
    std::vector<std::string> list2 = {"b\tx", "a\ty", "d\tz"};
    // In this mode both lists are sorted in place, and the second also loses its matched rows: "a"
    // is gone from list2 but still in list1.
    EXPECT_EQ(JoinListsByKey(list1, list2, 2, 2, 1, 1, true),
              "Unique in List1\r\nc\t1\r\nq\t3\r\n\r\nUnique in List2\r\nb\tx\r\nd\tz");
    EXPECT_EQ(list1, (std::vector<std::string>{"a\t2", "c\t1", "q\t3"}));
    EXPECT_EQ(list2, (std::vector<std::string>{"b\tx", "d\tz"}));

    std::vector<std::string> covered = {"a", "b"};
    std::vector<std::string> wider = {"b", "c", "a"};
    // Every row of the first list has a partner, so its heading is left out too.
    EXPECT_EQ(JoinListsByKey(covered, wider, 1, 2, 1, 1, true), "Unique in List2\r\nc");
    std::vector<std::string> same = {"a", "b"};
    std::vector<std::string> same2 = {"b", "a"};
    EXPECT_EQ(JoinListsByKey(same, same2, 1, 1, 1, 1, true), "");
}

// Equal keys come out in the order of the program's keyed quicksort, not of a
// stable sort, and a repeated key is matched where the bisection meets it.
TEST(JoinListsByKey, OrderOfEqualKeysFollowsTheKeyedQuicksort) {
    std::vector<std::string> few = {"k\t1", "k\t2", "k\t3"};
    std::vector<std::string> probe = {"k"};
    EXPECT_EQ(JoinListsByKey(probe, few, 0, 2, 1, 1, false), "k\tk\t2\r\n");  // the middle of the run

    // 22 rows partition once: the last "a" becomes the pivot and moves to the front.
    std::vector<std::string> many = {"b\t0"};
    for (int r = 1; r <= 21; ++r) many.push_back("a\t" + std::to_string(r));
    std::vector<std::string> expected = {"a\t21"};
    for (int r = 1; r <= 20; ++r) expected.push_back("a\t" + std::to_string(r));
    expected.push_back("b\t0");
    std::vector<std::string> none;
    std::vector<std::string> list2 = many;
    std::string listed;
    for (const auto& row : expected) listed += "\r\n" + row;
    // A last index of -1 marks an empty list.
    EXPECT_EQ(JoinListsByKey(none, list2, -1, 21, 1, 1, true), "Unique in List2" + listed);
    EXPECT_EQ(list2, expected);

    // The call before sorted list2 in place, so the unsorted rows are put back first.
    list2 = many;
    probe = {"a"};
    // Bisection of rows 0 to 21 looks at row 10 first, which holds "a 10" because "a 21" moved to
    // row 0.
    EXPECT_EQ(JoinListsByKey(probe, list2, 0, 21, 1, 1, false), "a\ta\t10\r\n");
    EXPECT_EQ(list2, expected);
}

TEST(ListIdenticalSeqs, PairsWithTheEarlierSequenceFirst) {
    std::string result;
    EXPECT_TRUE(ListIdenticalSeqs({"ACGT", "ACGT", "ACGT"}, {"x", "y", "z"}, 3, result));
    EXPECT_EQ(result, "x..y\r\nx..z\r\ny..z\r\n");
    EXPECT_TRUE(ListIdenticalSeqs({"AC", "GG", "AC", "GG"}, {"a", "b", "c", "d"}, 4, result));
    EXPECT_EQ(result, "a..c\r\nb..d\r\n");
    // Letter case counts in the comparison, and false means that no pair was found.
    EXPECT_FALSE(ListIdenticalSeqs({"AC", "ac"}, {"a", "b"}, 2, result));
}

TEST(ListDuplicateNames, LaterItemFirstAndAtMost21Lines) {
    std::string text = "header\r\n";
    EXPECT_TRUE(ListDuplicateNames({"a", "b", "a"}, 3, text));
    EXPECT_EQ(text, "header\r\nItem 3 : Item 1\r\n");

    std::string many;
    // Thirty equal names form 435 pairs, so the list has to be cut.
    EXPECT_TRUE(ListDuplicateNames(std::vector<std::string>(30, "n"), 30, many));
    EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 21);
    EXPECT_EQ(many.substr(0, 49), "Item 2 : Item 1\r\nItem 3 : Item 1\r\nItem 3 : Item 2");

    std::string none;
    EXPECT_FALSE(ListDuplicateNames({"a", "b"}, 2, none));
    EXPECT_EQ(none, "");
}
