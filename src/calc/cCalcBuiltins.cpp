// The built-in functions and the protected symbols of the calculator engine.

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "calc/CalcMath.h"
#include "calc/cCalc.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "stats/StatDescriptive.h"

namespace korvi::calc {

namespace {

constexpr double kRoundedE = 2.718282;  // the base that COSH has always used
// atan(1) is pi/4, so this is pi/2 in full double precision.
const double kHalfPi = 2 * std::atan(1.0);

// exp leaves the double range a little above x = 709; the result passes through Checked here,
// before a formula can add or divide an infinite term.
double E(double x) { return Checked(std::exp(x)); }

using Formula = std::function<double(double)>;

// Functions of one evaluated argument, by name.
const std::map<std::string, Formula>& OneArgumentFunctions() {
    // Built once, on the first call, and then shared. Keys are upper case and matched exactly, so
    // a lookup needs the name already in upper case.
    static const std::map<std::string, Formula> table = [] {
        std::map<std::string, Formula> t;
        // Stores the same formula under each alias. A name added twice would keep the later
        // formula.
        auto add = [&t](std::initializer_list<const char*> names, const Formula& f) {
            for (const char* name : names) t[name] = f;
        };
        // Arc cosine by way of the arc tangent. For x = 0.5 it is atan(-0.5 / 0.8660) + pi/2 =
        // -0.5236 + 1.5708 = 1.0472.
        add({"ACOS", "ARCCOS"}, [](double x) { return std::atan(Divide(-x, SquareRoot(1 - x * x))) + kHalfPi; });
        add({"ACOSEC", "ARCCOSEC"},
            [](double x) { return std::atan(Divide(x, SquareRoot(x * x - 1))) + (Sign(x) - 1) * kHalfPi; });
        add({"ACOTAN", "ARCCOTAN"}, [](double x) { return std::atan(x) + kHalfPi; });
        add({"ARCSEC", "ASEC"},
            [](double x) { return std::atan(Divide(x, SquareRoot(x * x - 1))) + Sign(x - 1) * kHalfPi; });
        add({"ASIN", "ARCSIN"}, [](double x) { return std::atan(Divide(x, SquareRoot(1 - x * x))); });
        add({"ATN"}, [](double x) { return std::atan(x); });
        add({"COS"}, [](double x) { return std::cos(x); });
        add({"COSH"}, [](double x) { return (Power(kRoundedE, x) + Power(kRoundedE, -x)) / 2; });
        add({"COSEC"}, [](double x) { return Divide(1, std::sin(x)); });
        add({"COTAN"}, [](double x) { return Divide(1, std::tan(x)); });
        add({"EXP"}, [](double x) { return E(x); });
        // Cuts toward zero, while INT below rounds down: -2.5 gives -2 here and -3 with INT.
        add({"FIX"}, [](double x) { return std::trunc(x); });
        // Uses exp itself, so its results differ slightly from COSH, which raises the rounded
        // base.
        add({"HCOS"}, [](double x) { return (E(x) + E(-x)) / 2; });
        add({"HSEC"}, [](double x) { return Divide(2, E(x) + E(-x)); });
        add({"HSIN"}, [](double x) { return (E(x) - E(-x)) / 2; });
        add({"HTAN"}, [](double x) { return Divide(E(x) - E(-x), E(x) + E(-x)); });
        add({"HCOSEC"}, [](double x) { return Divide(2, E(x) - E(-x)); });
        add({"HCOTAN"}, [](double x) { return Divide(E(x) + E(-x), E(x) - E(-x)); });
        add({"HARCSIN", "ASINH"}, [](double x) { return Ln(x + SquareRoot(x * x + 1)); });
        add({"HARCCOS", "ACOSH"}, [](double x) { return Ln(x + SquareRoot(x * x - 1)); });
        add({"HARCSEC"}, [](double x) { return Ln(Divide(SquareRoot(1 - x * x) + 1, x)); });
        add({"HARCTAN", "ATANH"}, [](double x) { return Ln(Divide(x + 1, 1 - x)) / 2; });
        // The sign factor keeps the quotient positive for negative x: at -2 it is (-2.236 + 1) /
        // -2 = 0.618, whose logarithm is -0.481.
        add({"HARCCOSEC"}, [](double x) { return Ln(Divide(Sign(x) * SquareRoot(x * x + 1) + 1, x)); });
        add({"HARCCOTAN"}, [](double x) { return Ln(Divide(x + 1, x - 1)) / 2; });
        add({"INT"}, [](double x) { return std::floor(x); });
        // LOG is the natural logarithm, the same as LN. Base 10 is LG or LOG10 below, so LG of
        // 1000 is 3.
        add({"LOG", "LN"}, [](double x) { return Ln(x); });
        add({"LG", "LOG10"}, [](double x) { return Ln(x) / std::log(10.0); });
        add({"SEC"}, [](double x) { return Divide(1, std::cos(x)); });
        add({"SGN"}, [](double x) { return Sign(x); });
        add({"SIN"}, [](double x) { return std::sin(x); });
        add({"SQR", "SQRT"}, [](double x) { return SquareRoot(x); });
        add({"TAN"}, [](double x) { return std::tan(x); });
        return t;
    }();
    return table;
}

}  // namespace

void cCalc::GetPredefinedSymbols(std::vector<std::string>& functionHeads, std::vector<std::string>& functionBodies,
                                 std::vector<std::string>& variableNames, std::vector<double>& variableValues) {
    // Heads pair with bodies by position, and so do variable names with values; an insertion in
    // one list needs its partner at the same place in the other. A head may give a parameter a
    // default after a colon, as high:100 does. ";" separates the entries and so can't occur inside
    // one.
    functionHeads = SplitAt("sqrt[x];cube_root[x];rand[high:100,seed:timer];exp[x];abs[x]", ";");
    functionBodies = SplitAt("2}x;3}x;high?seed;2.7182818281828^x;x`", ";");
    variableNames = SplitAt("timer;string_mem;free_mem;stack;rnd;Pi;e", ";");
    variableValues = {0, 0, 0, 0, 0, 3.1415926535, 2.718282};
}

// Each argument of a list is an expression of its own, as the one argument
// of the other functions is.
std::vector<double> cCalc::ArgumentValues(const std::string& args) {
    std::vector<double> values;
    // An argument without a value counts as 0 instead of being dropped, so later arguments keep
    // their positions.
    for (const std::string& part : SplitAt(args, ",")) values.push_back(fqjVAL(part).value_or(0));
    return values;
}

// Returns true with value set, or false with value untouched: for a name not handled here, and for
// TDIST with a wrong number of arguments. Table functions take the whole argument text as one
// expression; AVERAGE, TDIST and CHIDIST split it at commas first.
bool cCalc::EvalBuiltinFunction(const std::string& name, const std::string& args, double& value) {
    const auto& table = OneArgumentFunctions();
    if (auto it = table.find(name); it != table.end()) {
        const double x = fqjVAL(args).value_or(0);
        value = Checked(it->second(x));
        return true;
    }
    if (name == "RND") {
        value = RandomNumber(fqjVAL(args).value_or(0));
        return true;
    }
    if (name == "AVERAGE") {
        const std::vector<double> numbers = ArgumentValues(args);
        value = stats::SimpleMean(numbers, static_cast<int>(numbers.size()));
        return true;
    }
    if (name == "TDIST") {
        const std::vector<double> n = ArgumentValues(args);
        if (n.size() != 2 && n.size() != 3) {
            host().message("The input parameters should be T, DF, and optionally a number equal to 1 or 2 "
                           "indicating one-tailed or two-tailed.");
            return false;
        }
        const double oneTail = numeric::TProbOneTail(n[0], ToInt32(n[1]));
        // Only a third argument of exactly 1 gives one tail. With two arguments, or any other
        // third one, the tail is doubled: 0.03 becomes 0.06.
        value = n.size() == 3 && n[2] == 1 ? oneTail : 2 * oneTail;
        return true;
    }
    if (name == "CHIDIST") {
        const std::vector<double> n = ArgumentValues(args);
        // An absent second argument becomes 0 degrees of freedom and so ends in the refusal below.
        // Writing the test as !(n[0] >= 0) also catches NaN, which n[0] < 0 would let through.
        const std::int32_t df = ToInt32(n.size() >= 2 ? n[1] : 0);
        if (df < 1 || !(n[0] >= 0))
            Refuse(errnum::InvalidCall, "cCalc",
                   "chidist[" + PlainNumberText(n[0]) + "," + std::to_string(df) +
                       "] has no value: it takes a chi-square of 0 or more and 1 or more degrees of freedom.");
        value = 1 - numeric::ChiSqd(df, n[0]);
        return true;
    }
    return false;
}

// Below 0 the same number for the same argument, 0 the number drawn last,
// above 0 the next number.
double cCalc::RandomNumber(double x) {
    // Before the first draw this is 0, the initial value of lastRandom_.
    if (x == 0) return lastRandom_;
    // Seeding comes before the draw, which is what makes a negative argument repeatable.
    if (x < 0) SeedRandom(x);
    return NextRandom();
}

double cCalc::NextRandom() {
    lastRandom_ = Random::global().uniform();
    return lastRandom_;
}

// Takes the double's bit pattern as the seed, so -1 and -1.5 start different sequences, which a
// conversion to an integer would not ensure. The generator is the global one that Resample in
// AlleleFreq.cpp also draws from, so seeding here changes later resampling too.
void cCalc::SeedRandom(double seed) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    Random::global().seed(bits);
}

}  // namespace korvi::calc
