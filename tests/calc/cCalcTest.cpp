/*
 * Pins down the calculator engine's visible behaviour by typing lines into a fresh cCalc and
 * comparing the exact text that comes back. A line that works returns its own text, " = " and the
 * value. Failures take two routes, and the tests keep them apart: some come back as a bare message
 * in place of the output, others are raised as refusals that carry a number and a sentence.
 * Message boxes go to a scripted host, whose recorded messages show whether the engine also spoke
 * to the user. Variables, functions and history live in the cCalc object, so within one test later
 * lines often depend on earlier ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/cCalc.h"
#include "foundation/StrUtil.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

using korvi::calc::cCalc;

namespace {

// GoogleTest builds a new fixture for each test, so no variable, function or history entry passes
// from one test to another. The member order matters: ui must exist before use refers to it, and
// it is destroyed after use.
class cCalcTest : public ::testing::Test {
protected:
    korvi::test::ScriptedHost ui;
    korvi::test::UseHost use{ui};
    cCalc calc;

    // The value part of a one-statement line's output.
    std::string Value(const std::string& line) {
        // The last " = " is the one searched for, because the echoed line may hold one itself and
        // a line of several statements prints several. The 5 taken off is 3 for " = " and 2 for
        // the line break: "9*2+2 = 20\r\n" has 12 characters with the mark at 5, which leaves 12 -
        // 5 - 5 = 2, the "20".
        const std::string out = calc.fqjVALStr(line);
        const std::size_t at = out.rfind(" = ");
        // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a
        // value; without a mark the whole output is returned, so the caller's comparison shows it.
        EXPECT_NE(at, std::string::npos) << line << " gave " << out;
        EXPECT_EQ(out.substr(out.size() - 2), "\r\n") << line;
        return at == std::string::npos ? out : out.substr(at + 3, out.size() - at - 5);
    }
};

// What value holds depends on the table: the text after " = " where the test goes through Value,
// the complete output where it compares fqjVALStr directly.
struct Case {
    const char* line;
    const char* value;
};

TEST_F(cCalcTest, OperatorsFollowConventionalPrecedence) {
    const Case cases[] = {
        {"9*2+2", "20"},  {"5*(1+2)", "15"}, {"2*3^2", "18"},   {"2^3^2", "512"}, {"2*3*4", "24"},
        {"1+2<4", "1"},   {"-2^2", "-4"},    {"2^-2", "0.25"},  {"2--3", "5"},    {"2*-3", "-6"},
        {"2*+3", "6"},    {"2=3", "0"},      {"3=3", "1"},      {"--2", "2"},     {"2**3", "8"},
        {"5!", "120"},    {"0!", "1"},       {"-3!", "-6"},     {"(-3)!", "1"},   {"2^3!", "64"},
        {"(-4)`", "4"},   {"4.5#", "4"},     {"-4.5#", "-4"},   {"7\\2", "3"},    {"-7\\2", "-3"},
        {"7.5\\2", "4"},  {"5%2", "1"},      {"-5%2", "-1"},    {"5~7", "2"},     {"5&7", "5"},
        {"5|7", "7"},     {"1<<3", "6"},     {"3<<1", "8"},     {"1>>8", "4"},    {"8>>1", "0"},
        {"2}0", "0"},     {"2}4", "2"},      {"3}8", "2"},      {"1<>2", "1"},    {"5==2", "0"},
        {"1>2", "0"},     {"2>=2", "1"},     {"2=<1", "0"},     {"0|=5", "1"},    {"1|=0", "0"},
        {"1+2*3-4/2", "5"}, {"2*3<2+5", "1"}, {"1E5", "100000"}, {"1E-5", "1E-05"}, {"1E-4", "0.0001"}, {"2.5E+2", "250"},
        {".5*2", "1"},     {"2 3", "2"},      {"2)+3", "2"},    {"sin(1)", "0"},
        {"2}4    //  the square root of 4", "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(c.line), c.value) << c.line;
    EXPECT_EQ(calc.fqjVALStr("9*2+2"), "9*2+2 = 20\r\n");
    // The echo keeps the line as typed, including the part that was not evaluated.
    EXPECT_EQ(calc.fqjVALStr("2)+3"), "2)+3 = 2\r\n");
}

// A number is read whole: its leading digits are never taken for it.
TEST_F(cCalcTest, NumbersThatDoNotReadWholeAreRefusedQuotingThem) {
    // Only the faulty number is quoted, not the line around it: "1.5.5+1" names 1.5.5 and
    // "2*1E999" names 1E999.
    const std::pair<const char*, const char*> cases[] = {
        {"12ABC", "The number \"12ABC\" cannot be read."},
        {"1.5.5+1", "The number \"1.5.5\" cannot be read."},
        {"0X1A", "The number \"0X1A\" cannot be read."},
        {"2*1E999", "The number \"1E999\" is beyond the range of a double."},
    };
    for (const auto& c : cases) {
        const korvi::CaughtError error = korvi::test::Raised([&] { calc.fqjVALStr(c.first); });
        EXPECT_TRUE(error.refusal) << c.first;
        EXPECT_NE(error.description.find(c.second), std::string::npos) << error.description;
    }
    // The sign after E belongs to the number, so this is 0.0015 * 2 and not a subtraction.
    EXPECT_EQ(Value("1.5E-3*2"), "0.003");
}

TEST_F(cCalcTest, EngineErrorsEndTheLineWithTheirMessage) {
    // These errors are returned, not raised, and the message replaces everything: no echo, no " =
    // ", no line break. That is why the rows are compared with fqjVALStr and not through Value. In
    // 5\0.4 the divisor rounds to 0 before the division.
    const Case cases[] = {
        {"0}8", "Division by zero"},
        {"2/0", "Division by zero"},
        {"5\\0.4", "Division by zero"},
        {"(2+3", "Mismatched parenthesis encountered"},
        {"foo[1", "Mismatched parenthesis encountered"},
        {"2+", "General syntax error"},
        {"()", "General syntax error"},
        {"pi:=3", "Attempt to overwrite protected variable"},
        {"sqrt[x]:=x", "Attrmpt to redefine protected function"},
    };
    for (const Case& c : cases) EXPECT_EQ(calc.fqjVALStr(c.line), c.value) << c.line;
    // The next line starts without the error.
    EXPECT_EQ(calc.fqjVALStr("2/4"), "2/4 = 0.5\r\n");
    // The rejected definition above left the built-in in place; sqrt[x]:=x would have given 9.
    EXPECT_EQ(Value("sqrt[9]"), "3");
    // Statements run from left to right and are not undone: a keeps its 1 although the output
    // shows only the error of the second statement.
    EXPECT_EQ(calc.fqjVALStr("a:=1;1/0"), "Division by zero");
    EXPECT_EQ(Value("a"), "1");
}

// The faults of the arithmetic come from the line the user typed: each is a
// refusal whose sentence says what failed in it.
TEST_F(cCalcTest, ArithmeticFaultsRefuseTheLineSayingWhatFailed) {
    // In these rows number 6 goes with results out of range, 11 with division by zero and 5 with
    // arguments that have no value. The sentence is a fragment, looked for anywhere in the
    // description. 13! is the first factorial above 2147483647, as 12! is 479001600.
    const struct {
        const char* line;
        int number;
        const char* sentence;
    } cases[] = {
        {"13!", 6, "The factorial of 13 is beyond the calculator's whole numbers"},
        {"20!", 6, "The factorial of 20 is beyond"},
        {"40000!", 6, "The factorial of 40000 is beyond"},
        {"10^400", 6, "A result of the line is beyond the range of a double"},
        {"exp[800]", 6, "A result of the line is beyond the range of a double"},
        {"exp[1000]", 6, "beyond the range of a double"},
        {"1E999", 6, "The number \"1E999\" is beyond the range of a double."},
        {"3000000000&1", 6, "take values from -2147483648 to 2147483647; 3000000000 is beyond them."},
        {"0^-1", 11, "0 raised to the negative power -1 divides by zero."},
        {"(-8)^(1/3)", 5, "The negative number -8 has no real power 0.333333333333333."},
        {"cosec[0]", 11, "A built-in function of the line divides by zero"},
        {"asin[1]", 11, "divides by zero"},
        {"harctan[1]", 11, "divides by zero"},
        {"ln[0]", 5, "The logarithm of 0 is undefined: it takes numbers above 0."},
        {"sqrt[-4]", 5, "The square root of -4 is undefined: it takes numbers of 0 or more."},
        {"sqrt[-1]", 5, "The square root of -1 is undefined"},
        {"chidist[3,0]", 5, "chidist[3,0] has no value: it takes a chi-square of 0 or more and 1 or more degrees"},
        {"chidist[-1,2]", 5, "chidist[-1,2] has no value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each line runs twice on the same calculator, once for the number and once for the
        // sentence, so a fault must also be repeatable after it has been raised.
        EXPECT_REFUSAL(calc.fqjVALStr(c.line), c.number);
        const std::string said = korvi::test::Raised([&] { calc.fqjVALStr(c.line); }).description;
        EXPECT_NE(said.find(c.sentence), std::string::npos) << said;
    }
}

TEST_F(cCalcTest, VariablesAreStoredInSinglePrecision) {
    // The assignment prints the value at full precision; only reading the variable back shows the
    // 7 digits that were kept. The name is shown in capitals here, whereas the echo of a plain
    // line keeps its case.
    EXPECT_EQ(calc.fqjVALStr("a:=1/3"), "A = 0.333333333333333\r\n");
    EXPECT_EQ(calc.fqjVALStr("a"), "a = 0.3333333\r\n");
    EXPECT_EQ(calc.fqjVALStr("a:=1;b:=2;a+b"), "A = 1\r\nB = 2\r\na+b = 3\r\n");
    EXPECT_EQ(calc.fqjVALStr("x"), "x = 0\r\n");
    EXPECT_TRUE(ui.messages.empty());
    // Relies on a being 1 from the line before, and leaves it at 2 for the next check, where
    // -(2^2) is -4.
    EXPECT_EQ(Value("a:=a*2"), "2");
    EXPECT_EQ(Value("-a^2"), "-4");  // a variable's value is one operand
    const std::string longName(31, 'Q');
    // A name of 31 characters is accepted and its value printed, but reading it back finds nothing
    // and gives 0, like a variable never set.
    EXPECT_EQ(Value(longName + ":=5"), "5");
    EXPECT_EQ(Value(longName), "0");
    EXPECT_EQ(Value("pi"), "3.141593");
    EXPECT_EQ(Value("e"), "2.718282");
    EXPECT_EQ(Value("timer"), "0");
    EXPECT_EQ(Value("rnd"), "0");
}

TEST_F(cCalcTest, UserFunctionsTakeArgumentsAndDefaults) {
    EXPECT_EQ(calc.fqjVALStr("square[x]:=x^2"), "SQUARE[X] = X^2\r\n");
    EXPECT_EQ(Value("square[10]"), "100");
    // The argument is evaluated before the body uses it: pasting its text into x^2 would give
    // 1+5^2 = 26, and -3 below would give -9.
    EXPECT_EQ(Value("square[1+5]"), "36");
    EXPECT_EQ(Value("square[square[2]]"), "16");
    EXPECT_EQ(Value("square[-3]"), "9");
    // A default follows the parameter's name after a colon. It is used both when the argument is
    // left off and when its place is empty, as in area[10,], so 22/7 * 100 gives 314.2857.
    EXPECT_EQ(calc.fqjVALStr("area[radius,pi:(22/7)]:=pi*radius^2"), "AREA[RADIUS,PI:(22/7)] = PI*RADIUS^2\r\n");
    EXPECT_EQ(Value("area[10]"), "314.2857");
    EXPECT_EQ(Value("area[10,]"), "314.2857");
    EXPECT_EQ(Value("area[10,3.14159]"), "314.159");
    EXPECT_EQ(calc.fqjVALStr("area[pi:22/7,radius]:=pi*radius^2"), "AREA[PI:22/7,RADIUS] = PI*RADIUS^2\r\n");
    EXPECT_EQ(Value("area[,10]"), "314.2857");
    // Commas inside a nested call belong to that call.
    EXPECT_EQ(calc.fqjVALStr("sum2[a,b]:=a+b"), "SUM2[A,B] = A+B\r\n");
    EXPECT_EQ(Value("sum2[sum2[1,2],3]"), "6");
    EXPECT_EQ(calc.fqjVALStr("f[n]:=n!"), "F[N] = N!0\r\n");
    EXPECT_EQ(Value("f[4]"), "24");
    // Calling a function that was never defined gives 0 and no error, as an unset variable does.
    EXPECT_EQ(Value("foo[1]"), "0");
    // Parameters and variables made in a body end with the call.
    EXPECT_EQ(calc.fqjVALStr("g[x]:=y:=x*2"), "G[X] = Y:=X*2\r\n");
    EXPECT_EQ(Value("g[3]"), "6");
    EXPECT_EQ(Value("y"), "0");
    EXPECT_EQ(Value("x"), "0");
}

TEST_F(cCalcTest, BuiltInFunctionsAndProtectedFunctions) {
    // Built-in results print up to 15 digits, unlike values read from variables. int rounds down
    // while fix cuts towards zero, hence -3 and -2 for -2.5. The variable a is never set here, so
    // average[a,2] is (0 + 2) / 2 = 1.
    const Case cases[] = {
        {"sqrt[9]", "3"},      {"sqr[10]", "3.16227766016838"}, {"cube_root[27]", "3"},
        {"abs[-5]", "5"},      {"exp[1]", "2.71828182845905"},  {"cosh[0]", "1"},
        {"sec[0]", "1"},       {"int[-2.5]", "-3"},             {"fix[-2.5]", "-2"},
        {"sgn[-4]", "-1"},     {"lg[1000]", "3"},               {"average[1,2,3]", "2"},
        {"average[a,2]", "1"}, {"hsin[0]", "0"},                {"atn[1]*4", "3.14159265358979"},
        {"acos[0]", "1.5707963267949"}, {"asinh[0]", "0"},      {"log10[100]", "2"},
        {"average[1+1,3]", "2.5"},      {"average[2*a,4]", "2"},
    };
    for (const Case& c : cases) EXPECT_EQ(Value(c.line), c.value) << c.line;
    calc.fqjVALStr("sqr[x]:=x*100");
    // The definition above has no effect on the built-in; its body would have given 1000.
    EXPECT_EQ(Value("sqr[10]"), "3.16227766016838");
    // Without a third argument the result is two-tailed; 1 halves it to 0.025 and 2 is the same as
    // leaving it out.
    EXPECT_NEAR(std::stod(Value("tdist[2.228,10]")), 0.05, 1e-4);
    EXPECT_NEAR(std::stod(Value("tdist[2.228,10,1]")), 0.025, 1e-4);
    EXPECT_EQ(Value("tdist[2.228,10,2]"), Value("tdist[2.228,10]"));
    EXPECT_NEAR(std::stod(Value("chidist[3.84,1]")), 0.05, 1e-3);
    ASSERT_TRUE(ui.messages.empty());
    // The answer must be queued before the call, because the box opens during the evaluation.
    // Wrong arguments give a box and the value 0, not an error.
    ui.answerMessage(korvi::MsgResult::OK);
    EXPECT_EQ(Value("tdist[2]"), "0");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "The input parameters should be T, DF, and optionally a number equal to 1 or 2 indicating one-tailed or "
              "two-tailed.");
}

TEST_F(cCalcTest, RandomNumbersStayInTheirRanges) {
    // With no limit given the range is 100, and the upper limit itself is never drawn.
    for (const auto& [line, high] : {std::pair{"rand[]", 100.0}, {"rand[,]", 100.0}, {"rand[6]", 6.0}, {"rnd[1]", 1.0}}) {
        const double v = std::stod(Value(line));
        EXPECT_GE(v, 0) << line;
        EXPECT_LT(v, high) << line;
    }
    const std::string drawn = Value("rnd[1]");
    // An argument of 0 repeats the last number drawn, and the same negative argument gives the
    // same number each time.
    EXPECT_EQ(Value("rnd[0]"), drawn);
    EXPECT_EQ(Value("rnd[-3]"), Value("rnd[-3]"));
}

TEST_F(cCalcTest, EndlessRecursionIsRefusedOnce) {
    // One definition calls itself with an unchanged argument and the other with a growing one, so
    // the refusal can't depend on seeing the same argument again.
    for (const char* definition : {"f[x]:=f[x]", "f[x]:=f[x+1]"}) {
        calc.fqjVALStr(definition);
        const korvi::CaughtError error = korvi::test::Raised([&] { calc.fqjVALStr("f[1]"); });
        EXPECT_TRUE(error.refusal) << definition;
        EXPECT_EQ(error.description.rfind("Nested Too Deep.", 0), 0u) << error.description;
    }
    EXPECT_TRUE(ui.messages.empty());
    // The engine is usable afterwards, with no parameter left behind.
    EXPECT_EQ(Value("x"), "0");
    EXPECT_EQ(Value("1+1"), "2");
}

TEST_F(cCalcTest, NestedErrorIsShownAndReported) {
    ui.answerMessage(korvi::MsgResult::OK);
    // An error inside a function's argument is reported twice, in a box and as the line's output;
    // the same division outside brackets only gives the output.
    EXPECT_EQ(calc.fqjVALStr("sqrt[1/0]"), "Division by zero");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Division by zero");
}

TEST_F(cCalcTest, HugeAndDeepInputIsRefusedWithoutCrashing) {
    std::string sum = "1";
    while (sum.size() < 10000) sum += "+1";
    // The loop stops at 10001 characters, that is 5000 times "+1" after the first 1, so the sum is
    // 5001. A long flat chain must be worked out, while deep brackets and a long chain of powers
    // are turned down with a message.
    EXPECT_EQ(Value(sum), "5001");
    const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_EQ(calc.fqjVALStr(deep), "General syntax error");
    std::string powers = "1";
    while (powers.size() < 10000) powers += "^1";
    EXPECT_EQ(calc.fqjVALStr(powers), "General syntax error");
    EXPECT_EQ(Value(std::string(9999, '-') + "2"), "-2");
}

TEST_F(cCalcTest, HistoryStepsThroughTheLatestLines) {
    EXPECT_EQ(calc.PreviousEntry(), "");
    for (const char* line : {"L1", "L2", "L3"}) calc.fqjVALStr(line);
    std::vector<std::string> back, forth;
    for (int i = 0; i < 5; ++i) back.push_back(calc.PreviousEntry());
    for (int i = 0; i < 5; ++i) forth.push_back(calc.NextEntry());
    // Stepping back past the oldest line gives empty strings. Stepping forward is not the mirror
    // image: two empty strings come first, then L2, and the newest line repeats once it is
    // reached.
    EXPECT_EQ(back, (std::vector<std::string>{"L3", "L2", "L1", "", ""}));
    EXPECT_EQ(forth, (std::vector<std::string>{"", "", "L2", "L3", "L3"}));

    cCalc full;
    for (int i = 1; i <= 33; ++i) full.fqjVALStr(std::to_string(i));
    // An empty line prints nothing but still takes a place in the history, so it comes back first
    // and must be stepped over before the loop below, which ends at an empty entry.
    EXPECT_EQ(full.fqjVALStr(""), "");
    EXPECT_EQ(full.PreviousEntry(), "");
    EXPECT_EQ(full.PreviousEntry(), "33");
    std::string oldest;
    for (std::string e = "x"; !e.empty(); e = full.PreviousEntry()) oldest = e;
    EXPECT_EQ(oldest, "4");  // 31 lines kept: 4 .. 33 and the empty one
}

TEST_F(cCalcTest, HelpTextExamplesAreValidInput) {
    for (const std::string* text : {&calc.InitText(), &calc.MathHelpText(), &calc.AssignHelpText()}) {
        for (const std::string& line : korvi::SplitAt(*text, "\r\n")) {
            // Only lines that begin with a digit are taken as examples; the rest of the help is
            // prose. An error message holds no " = ", so a broken example fails the check.
            if (line.empty() || line.find_first_of("0123456789") != 0) continue;
            EXPECT_NE(calc.fqjVALStr(line).find(" = "), std::string::npos) << line;
        }
    }
    EXPECT_EQ(calc.InitText().substr(0, 36), "Versatile command line calculator:\r\n");
    EXPECT_NE(calc.MathHelpText().find("1<>2     // returns 1, for true\r\n"), std::string::npos);
    EXPECT_TRUE(calc.FuncHelpText().ends_with("for the missing parameter."));
    EXPECT_EQ(calc.fqjVALStr("1<>2     // returns 1, for true"), "1<>2     // returns 1, for true = 1\r\n");
    // This example begins with a bracket, so the loop above passes it by. Its own = is a
    // comparison, 4 = 4, which gives 1.
    EXPECT_EQ(Value("(-4)` = 4    // The symbol ` returns the ABSOLUTE value of x."), "1");
}

}  // namespace
