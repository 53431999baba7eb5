/*
 * Checks how numbers become text and are read back, how values and labels are fitted into
 * fixed-width fields, and how text is wrapped and split into lines. What a user typed wrongly must
 * end in a refusal, which is told apart from other errors. Line reading works through a 1-based
 * position that a call moves on and that becomes 0 when no line is found. The locale case changes
 * process-wide state and has to put it back.
 */
#include <gtest/gtest.h>

#include <locale>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ErrHandler.h"
#include "foundation/StrUtil.h"
#include "support/LocaleSwitch.h"
#include "support/RunErrorChecks.h"

using namespace korvi;

TEST(NumberText, PlainAndSignedForms) {
    struct Case { double value; const char* plain; const char* sign; };
    // Both forms keep 15 significant digits, which is why 0.1 + 0.2 gives 0.3. The signed form
    // puts a blank where a minus would stand and drops the zero before the point. 0.0001 is still
    // plain while 0.00001 and 1e15 take an exponent, and -0.0 loses its sign.
    const Case cases[] = {
        {12.5, "12.5", " 12.5"},
        {100, "100", " 100"},
        {7, "7", " 7"},
        {0.5, "0.5", " .5"},
        {-0.5, "-0.5", "-.5"},
        {-2.5, "-2.5", "-2.5"},
        {0.1234, "0.1234", " .1234"},
        {0.0001, "0.0001", " .0001"},
        {0.00012, "0.00012", " .00012"},
        {0.00001, "1E-05", " 1E-05"},
        {-1.5e-7, "-1.5E-07", "-1.5E-07"},
        {1e15, "1E+15", " 1E+15"},
        {123456789012345, "123456789012345", " 123456789012345"},
        {1234567890123456, "1.23456789012346E+15", " 1.23456789012346E+15"},
        {1e100, "1E+100", " 1E+100"},
        {0.1 + 0.2, "0.3", " .3"},
        {1.0 / 3, "0.333333333333333", " .333333333333333"},
        {0.0, "0", " 0"},
        {-0.0, "0", " 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainNumberText(c.value), c.plain) << c.value;
        EXPECT_EQ(SignedNumberText(c.value), c.sign) << c.value;
    }
}

TEST(NumberText, FiniteNumbersOnlyAreRead) {
    const std::optional<double> none;
    struct Case { const char* text; std::optional<double> whole, leading; };
    // whole needs the full text to be a number; leading takes the number at the start, so 0x10
    // gives 0. A number too small for a double becomes 0, but one too large is refused in both
    // forms. Neither skips a blank in front.
    const Case cases[] = {
        {"12.5", 12.5, 12.5}, {"+3", 3.0, 3.0}, {"-2e3", -2000.0, -2000.0}, {"1E-5", 1e-5, 1e-5},
        {"1e-400", 0.0, 0.0}, {"0", 0.0, 0.0}, {"12x", none, 12.0}, {"1,5", none, 1.0}, {"0x10", none, 0.0},
        {"1e400 apart", none, none},
        {"nan", none, none}, {"-nan", none, none}, {"NaN", none, none}, {"inf", none, none},
        {"-Infinity", none, none}, {"1e400", none, none}, {"-1e400", none, none}, {"+-1", none, none},
        {"", none, none}, {"+", none, none}, {" 1", none, none}, {"x1", none, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FiniteNumber(c.text), c.whole) << c.text;
        EXPECT_EQ(LeadingFiniteNumber(c.text), c.leading) << c.text;
    }
}

TEST(NumberText, ATypedNumberIsReadWholeOrRefusedNamingTheBox) {
    EXPECT_EQ(RequireTypedNumber(" 0.2 ", "P to enter"), 0.2);
    EXPECT_EQ(RequireTypedNumber("+.5e1", "P to enter"), 5.0);
    // Blanks around the number were accepted above, but a blank within it, as in 1 000, is not.
    for (const char* typed : {"", "0,2", "nan", "-inf", "0x1A", "1.5abc", "1 000", ".5.5"}) {
        const CaughtError error = test::Raised([&] { RequireTypedNumber(typed, "P to enter"); });
        EXPECT_TRUE(error.refusal) << typed;
        EXPECT_EQ(error.description,
                  std::string("The box \"P to enter\" holds \"") + typed + "\", which is not a number.");
    }
    EXPECT_EQ(RequireTypedNumberIn("1", "Kappa", 0, 100), 1.0);
    EXPECT_REFUSAL(RequireTypedNumberIn("-1", "Kappa", 0, 100));
    EXPECT_EQ(RequireTypedWhole(" 7", "Word size", 4, 28), 7);
    EXPECT_EQ(test::Raised([] { RequireTypedWhole("2", "Word size", 4, 28); }).description,
              "The box \"Word size\" holds \"2\", which is not a whole number from 4 to 28.");
    EXPECT_REFUSAL(RequireTypedWhole("7.5", "Word size", 4, 28));
    // A window that shows the sentence itself gets the same one.
    std::string refusal;
    // This form returns no value and fills refusal instead of raising; on success refusal stays
    // empty.
    EXPECT_EQ(TypedWhole(" 7", "Word size", 4, 28, refusal), 7);
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(TypedWhole("7abc", "Word size", 4, 28, refusal), std::nullopt);
    EXPECT_EQ(refusal, "The box \"Word size\" holds \"7abc\", which is not a whole number from 4 to 28.");
    EXPECT_EQ(test::Raised([] { RefuseTypedValue("4", "Window width", "a multiple of 3"); }).description,
              "The box \"Window width\" holds \"4\", which is not a multiple of 3.");
}

TEST(NumberText, AnotherProgramsNumberIsReadWholeOrItsOutputIsUnreadable) {
    EXPECT_EQ(RequireOutputNumber("  -43.958\t", "lnf", 3), -43.958);
    for (const char* output : {"-inf", "nan", "0x1A", "", "1.5abc"}) {
        // Bad output from a program raises an error that is not a refusal, and its context carries
        // the file name and line passed in.
        const CaughtError error = test::Raised([&] { RequireOutputNumber(output, "lnf", 7); });
        EXPECT_EQ(error.number, errnum::InputPastEnd) << output;
        EXPECT_FALSE(error.refusal) << output;
        EXPECT_EQ(error.context, "File: lnf, line 7") << output;
    }
}

TEST(FormatNumFixed, RoundsHalfAwayFromZeroOnTheDecimalText) {
    struct Case { double value; int width, decimals; const char* expected; };
    // Rounding works on the decimal text, so 2.675 gives 2.68 although the stored double is
    // smaller. It happens once: 0.45 with no decimals is 0, not 0.5 and then 1. Cutting comes
    // after it: 12345.678 becomes 12345.68 and then keeps its first 6 characters.
    const Case cases[] = {
        {3.14159, 8, 2, "    3.14"},
        {-0.5, 6, 1, "  -0.5"},
        {1234567, 10, 0, "   1234567"},
        {123456.789, 6, 2, "123456"},     // too wide: cut on the right
        {12345.678, 6, 2, "12345."},
        {2.675, 5, 2, " 2.68"},           // the double lies below 2.675
        {1.005, 4, 2, "1.01"},
        {0.125, 4, 2, "0.13"},            // printf would give 0.12
        {-0.125, 5, 2, "-0.13"},
        {2.5, 2, 0, " 3"},
        {-2.5, 2, 0, "-3"},
        {0.5, 1, 0, "1"},
        {0.45, 3, 0, "  0"},
        {9.995, 6, 2, " 10.00"},
        {999.5, 5, 0, " 1000"},
        {-0.001, 5, 2, " 0.00"},          // no minus sign on a zero
        {0.0004, 6, 3, " 0.000"},
        {0.0005, 6, 3, " 0.001"},
        {1e-20, 6, 2, "  0.00"},
        {1e20, 24, 2, "100000000000000000000.00"},
        {3, 6, 2, "  3.00"},
        {0.1, 12, 10, "0.1000000000"},
        {7, 0, 2, ""},
        {-1.25, 5, 2, "-1.25"},           // sign and digits fill the field
        {-12.25, 5, 2, "-12.2"},          // one too wide with its sign
        {-0.125, 9, 6, "-0.125000"},
        {12345.678901, 14, 6, "  12345.678901"},  // beyond 32 bits of units
        {1.5, 14, 7, "     1.5000000"},
        {-3.25, 8, 3, "  -3.250"},
        {-3.25, 9, 3, "   -3.250"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumFixed(c.value, c.width, c.decimals), c.expected) << c.value << " " << c.decimals;
        std::string line = "|";
        AppendNumFixed(line, c.value, c.width, c.decimals);
        EXPECT_EQ(line, std::string("|") + c.expected);
    }
    // More digits than a number's own text holds.
    EXPECT_EQ(FormatNumFixed(-1e70, 75, 2), "-1" + std::string(70, '0') + ".00");
}

TEST(FormatNumFixed, WidenedFieldsKeepEveryDigit) {
    struct Case {
        double value;
        int width, decimals;
        const char* atLeast;
        const char* apart;
    };
    // Both widen the field rather than cut. apart also wants a blank in front: 14.47173 fills 8
    // columns, so atLeast leaves it and apart makes 9. 1234 in 5 has its blank already, so both
    // agree.
    const Case cases[] = {
        {127025, 5, 0, "127025", " 127025"},   {12345, 5, 0, "12345", " 12345"},
        {1234, 5, 0, " 1234", " 1234"},        {14.47173, 8, 5, "14.47173", " 14.47173"},
        {-123.4567, 8, 3, "-123.457", " -123.457"}, {0.0167614, 8, 5, " 0.01676", " 0.01676"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatNumAtLeast(c.value, c.width, c.decimals), c.atLeast) << c.value;
        EXPECT_EQ(FormatNumApart(c.value, c.width, c.decimals), c.apart) << c.value;
    }
    EXPECT_EQ(FormatNumAtLeast(-1e70, 3, 2), "-1" + std::string(70, '0') + ".00");
}

TEST(FormatNumFixed, NegativeWidthIsAnInvalidCall) { EXPECT_TRUE_ERROR(FormatNumFixed(1, -1, 0), errnum::InvalidCall); }

TEST(FormatNumFixed, IgnoresACommaDecimalLocale) {
    test::LocaleSwitch comma(test::kCommaLocale, test::LocaleSwitch::Numbers::FromLocale);
    // If the comma locale could not be set, the checks below would prove nothing, so the test
    // stops here.
    ASSERT_TRUE(comma.Taken());
    // The C++ locale is global to the process, so the old one is kept for the last line. The
    // checks between are EXPECTs, which carry on after a failure, so the restore is still reached.
    const std::locale previous = std::locale::global(std::locale(test::kCommaLocale));
    EXPECT_EQ(FormatNumFixed(3.14159, 8, 2), "    3.14");
    EXPECT_EQ(FormatNumFixed(1234567.25, 12, 1), "   1234567.3");
    EXPECT_EQ(PlainNumberText(0.5), "0.5");
    EXPECT_EQ(SignedNumberText(1.5e-7), " 1.5E-07");
    std::locale::global(previous);
}

TEST(FixedFields, IntegersAndLabels) {
    EXPECT_EQ(FormatIntFixed(-42, 5), "  -42");
    // A number too wide for its field loses its last digits, as labels lose their last letters.
    EXPECT_EQ(FormatIntFixed(123456, 3), "123");
    EXPECT_EQ(PadFixed("Prop", 8, true), "Prop    ");
    EXPECT_EQ(PadFixed("Prop", 8, false), "    Prop");
    EXPECT_EQ(PadFixed("SubTotal", 4, true), "SubT");
    EXPECT_EQ(PadFixed("SubTotal", 4, false), "SubT");
    EXPECT_EQ(PadFixed("x", 0, true), "");
}

TEST(FixedFields, MaxNameLen) {
    const std::vector<std::string> names{"ab", "abcd", "abc"};
    EXPECT_EQ(MaxNameLen(names, 3), 4);
    EXPECT_EQ(MaxNameLen(names, 1), 2);
    // A count of 0 gives the same 2 as a count of 1: the first name is measured in either case.
    EXPECT_EQ(MaxNameLen(names, 0), 2);
    EXPECT_TRUE_ERROR(MaxNameLen({}, 1));
    EXPECT_TRUE_ERROR(MaxNameLen(names, 4));
}

TEST(WordWrap, BreaksAtWidthAndNeverCutsAWord) {
    std::string paragraph;
    for (int i = 0; i < 40; ++i) paragraph += "word ";
    const std::string wrapped = WordWrap(paragraph, 80);
    std::size_t from = 0, lines = 0;
    for (std::size_t at; (at = wrapped.find("\r\n", from)) != std::string::npos; from = at + 2, ++lines)
        EXPECT_LE(at - from, 80u);
    // 16 words take 16 * 5 - 1 = 79 columns and a 17th would need 84, so 40 words make lines of
    // 16, 16 and 8 with two breaks between them.
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(wrapped.substr(0, 81), paragraph.substr(0, 79) + "\r\n");  // 16 words of 4

    const std::string longWord(90, 'x');
    EXPECT_EQ(WordWrap("a " + longWord + " b", 80), "a\r\n" + longWord + "\r\nb");
    // A word over the width is followed by a break even when nothing comes after it.
    EXPECT_EQ(WordWrap(longWord, 80), longWord + "\r\n");
    EXPECT_EQ(WordWrap("  one  ", 80), "one");
    EXPECT_EQ(WordWrap("a  b", 80), "a  b");  // a run of blanks keeps its empty word
    EXPECT_EQ(WordWrap("   ", 80), "");
    // aaa bbb is exactly 7 long: a line may fill the width.
    EXPECT_EQ(WordWrap("aaa bbb ccc", 7), "aaa bbb\r\nccc");
}

TEST(LineBreaks, DetectLineBreakNormalises) {
    // The text is rewritten in place to hold one kind of break, the one returned; a CRLF becomes
    // one break, not two. Without a break the result is empty and the text stays as it was.
    std::string t = "a\r\nb\rc\nd";
    EXPECT_EQ(DetectLineBreak(t), "\n");
    EXPECT_EQ(t, "a\nb\nc\nd");
    t = "a\rb\nc";
    EXPECT_EQ(DetectLineBreak(t), "\r");
    EXPECT_EQ(t, "a\rb\rc");
    t = "a\nb";
    EXPECT_EQ(DetectLineBreak(t), "\n");
    t = "abc";
    EXPECT_EQ(DetectLineBreak(t), "");
    EXPECT_EQ(t, "abc");
}

TEST(LineBreaks, GetLine2SkipsBlankLinesAndNeedsAFinalBreak) {
    // Positions count from 1. The breaks are at 1, 2, 5 and 9; the line of two blanks is skipped
    // like the empty ones, and the position ends at 10, one past the text.
    const std::string text = "\n\n  \nabc\n";
    long pos = 1;
    EXPECT_EQ(GetLine2(text, pos, "\n", 1), "abc");
    EXPECT_EQ(pos, 10);
    EXPECT_EQ(GetLine2(text, pos, "\n", 1), "");
    EXPECT_EQ(pos, 0);
    pos = 1;
    // A last line without a break is not returned, so a caller has to end its text with one.
    EXPECT_EQ(GetLine2("abc", pos, "\n", 1), "");
    EXPECT_EQ(pos, 0);
    pos = 1;
    EXPECT_EQ(GetLine2(" x \r\ny", pos, "\r\n", 2), " x ");
    EXPECT_EQ(pos, 6);
    pos = 1;
    EXPECT_EQ(GetLine2("abc", pos, "", 0), "");  // no break text: no line, no endless loop
    EXPECT_EQ(pos, 0);
}

TEST(LineBreaks, GetLine2AtPositionZeroRaisesOrExtendsTheCurrentError) {
    long pos = 0;
    // 0 is what an earlier call leaves when it finds no line, so reading on from there is an
    // error.
    const CaughtError e = test::Raised([&] { GetLine2("a\n", pos, "\n", 1); });
    EXPECT_EQ(e.source, "GetLine2");
    EXPECT_EQ(e.description, "CurrentPos=0");
    // While another error is being handled nothing is raised: the note is added to that error's
    // description and the call returns an empty line.
    const CaughtError handled = test::WhileHandling({53, "Reader", "File not found", ""}, [&] {
        EXPECT_EQ(GetLine2("a\n", pos, "\n", 1), "");
    });
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(handled.description, "File not found, CurrentPos=0\r\n");
}
