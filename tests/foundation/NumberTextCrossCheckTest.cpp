#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DOSOutput.h"
#include "foundation/StrUtil.h"
#include "support/TempFolder.h"

using namespace korvi;

namespace {

// The shortest digits that read back as x (Python's repr gives the same).
std::string ShortestText(double x) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr);
}

// Values whose decimal text often ends in an exact half at the rounding
// position, beside plain random ones over many magnitudes.
std::vector<double> Values() {
    std::mt19937_64 rng(1109);
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        const int digits = static_cast<int>(rng() % 7);
        const double half = (static_cast<double>(rng() % 200000) * 10 + 5) / std::pow(10.0, digits + 1);
        values.push_back(i % 2 ? -half : half);
        const double magnitude = std::pow(10.0, static_cast<int>(rng() % 30) - 12);
        values.push_back(std::uniform_real_distribution<double>(-1, 1)(rng) * magnitude);
    }
    return values;
}

}  // namespace

// Python's decimal module rounds the shortest decimal text of each double
// half away from zero (ROUND_HALF_UP), and "%.15g" is the plain number text's
// rule of at most 15 significant digits with the exponent form outside 1e-4 ..
// 1e15.
TEST(NumberTextCrossCheck, AgreesWithPythonDecimalAndFifteenDigitG) {
    test::TempFolder temp;
    const std::vector<double> values = Values();
    {
        std::ofstream cases(temp / "cases.txt");
        for (std::size_t i = 0; i < values.size(); ++i) cases << ShortestText(values[i]) << ' ' << i % 7 << '\n';
    }
    const std::string script =
        "import sys\n"
        "from decimal import Decimal, ROUND_HALF_UP\n"
        "for line in open(sys.argv[1]):\n"
        "    text, d = line.split()\n"
        "    q = Decimal(text).quantize(Decimal(1).scaleb(-int(d)), rounding=ROUND_HALF_UP)\n"
        "    if q == 0: q = abs(q)\n"
        "    print(format(q, 'f').rjust(30) + '|' + ('%.15g' % float(text)).upper())\n";
    DOSOutput python;
    std::string error, output;
    ASSERT_TRUE(python.ExecuteCommand({{"python3", "-c", script, temp / "cases.txt"}, ""}, error, true, output))
        << error;
    ASSERT_TRUE(python.lastRun().succeeded()) << output;

    std::istringstream lines(output);
    std::string expected;
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size() && std::getline(lines, expected); ++i) {
        const std::string ours = FormatNumFixed(values[i], 30, static_cast<int>(i % 7)) + "|" +
                                 PlainNumberText(values[i]);
        if (ours != expected && ++mismatches <= 5) ADD_FAILURE() << ShortestText(values[i]) << ": " << ours << " vs " << expected;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_FALSE(std::getline(lines, expected) && !expected.empty()) << "python printed more lines";
}
