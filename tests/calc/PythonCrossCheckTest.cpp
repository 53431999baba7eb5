// The calculator against Python's evaluation of the same expressions: 500
// random expressions of the grammar both share (numbers, + - * / ^, signs,
// brackets, comparisons, square root and three trigonometric functions),
// printed with only the brackets that conventional precedence needs, so that
// Python's parser decides every precedence question on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calc/cCalc.h"
#include "foundation/CatchError.h"
#include "foundation/DOSOutput.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace {

// Binding strength, loosest first.
enum Prec { kCompare = 1, kSum, kProduct, kSign, kPower, kAtom };

struct Expr {
    std::string text;
    Prec prec;
};

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    Expr Make(int depth) {
        if (depth == 0 || Pick(4) == 0) return Leaf();
        switch (Pick(9)) {
            case 0: return Binary(Make(depth - 1), Pick(2) ? "+" : "-", Make(depth - 1), kSum);
            case 1: return Binary(Make(depth - 1), Pick(2) ? "*" : "/", Make(depth - 1), kProduct);
            case 2: return Binary(Make(depth - 1), "+", Make(depth - 1), kSum);
            case 3: return Binary(Make(depth - 1), "*", Make(depth - 1), kProduct);
            case 4: return Sign(Make(depth - 1));
            case 5: {
                // Small whole exponents keep Python away from complex results.
                Expr exponent{std::to_string(Pick(4)), kAtom};
                if (Pick(3) == 0) exponent = Sign(exponent);
                return PowerOf(Make(depth - 1), exponent);
            }
            case 6: {
                static const char* const ops[] = {"<", "<=", ">", ">=", "==", "<>"};
                return Compare(Make(depth - 1), ops[Pick(6)], Make(depth - 1));
            }
            case 7: {
                static const char* const fns[] = {"sqrt", "sin", "cos", "atn"};
                return {std::string(fns[Pick(4)]) + "[" + Make(depth - 1).text + "]", kAtom};
            }
            default: return {"(" + Make(depth - 1).text + ")", kAtom};
        }
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    Expr Leaf() {
        std::string text = std::to_string(Pick(20));
        if (Pick(3) == 0) text += "." + std::to_string(Pick(4) * 25);
        return {text, kAtom};
    }
    static std::string Wrap(const Expr& e, bool needed) { return needed ? "(" + e.text + ")" : e.text; }
    static Expr Binary(const Expr& a, const std::string& op, const Expr& b, Prec p) {
        return {Wrap(a, a.prec < p) + op + Wrap(b, b.prec <= p), p};
    }
    static Expr Sign(const Expr& a) { return {"-" + Wrap(a, a.prec < kSign), kSign}; }
    static Expr PowerOf(const Expr& base, const Expr& exponent) {
        return {Wrap(base, base.prec <= kPower) + "^" + Wrap(exponent, exponent.prec < kSign), kPower};
    }
    // Never a chain of comparisons: Python would read it as a conjunction.
    static Expr Compare(const Expr& a, const std::string& op, const Expr& b) {
        return {Wrap(a, a.prec <= kCompare) + op + Wrap(b, b.prec <= kCompare), kCompare};
    }

    std::mt19937 rng_;
};

// The calculator's answer: the value printed after " = ", or "error".
std::string CalculatorAnswer(korvi::calc::cCalc& calc, const std::string& expr) {
    std::string out;
    if (korvi::CatchRunError([&] { out = calc.fqjVALStr(expr); })) return "error";
    const std::size_t at = out.rfind(" = ");
    return at == std::string::npos ? "error" : out.substr(at + 3, out.size() - at - 5);
}

TEST(PythonCrossCheck, FiveHundredRandomExpressionsAgreeToSinglePrecision) {
    Generator generator(20261212);
    std::vector<std::string> expressions;
    std::string file;
    for (int i = 0; i < 500; ++i) {
        expressions.push_back(generator.Make(5).text);
        file += expressions.back() + "\n";
    }
    korvi::test::TempFolder folder;
    korvi::test::WriteWholeFile(folder / "expressions.txt", file);

    korvi::DOSOutput runner;
    std::string error, output;
    ASSERT_TRUE(runner.ExecuteCommand(
        {{"python3", KORVI_SOURCE_DIR "/tests/calc/python_oracle.py", folder / "expressions.txt"}, "", {}}, error, true,
        output))
        << error;
    ASSERT_TRUE(runner.lastRun().succeeded()) << output;
    std::vector<std::string> answers = korvi::SplitAt(output, "\n");
    answers.pop_back();  // after the last line break
    ASSERT_EQ(answers.size(), expressions.size()) << output;

    // Errors inside a function's argument are also shown in a box: the
    // silent host presses OK.
    korvi::test::UseHost use(korvi::silentHost());
    int numeric = 0;
    for (std::size_t i = 0; i < expressions.size(); ++i) {
        korvi::calc::cCalc calc;
        const std::string mine = CalculatorAnswer(calc, expressions[i]);
        if (answers[i] == "error" || mine == "error") {
            EXPECT_EQ(mine, answers[i]) << expressions[i];
            continue;
        }
        ++numeric;
        const double expected = std::stod(answers[i]);
        const double got = std::stod(mine);
        EXPECT_NEAR(got, expected, 1e-6 * std::max(1.0, std::fabs(expected))) << expressions[i];
    }
    EXPECT_GT(numeric, 400) << "the comparison is about values, not only refusals";
    std::printf("%d of %zu expressions compared by value, e.g. %s\n", numeric, expressions.size(),
                std::max_element(expressions.begin(), expressions.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); })->c_str());
}

}  // namespace
