// The number readers of tree and data text.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/RunErrorChecks.h"
#include "tree/model/TreeText.h"

namespace korvi::tree {
namespace {

TEST(ReadFiniteNumber, TheWholeFieldIsOneNumberOrNothing) {
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"1.5", 1.5},     {" -2e3 ", -2000.0}, {"7\t\r\n", 7.0},     {".5", 0.5},         {"+5.", 5.0},
        {"", 0.0},        {"   ", 0.0},        {"1e-999", 0.0},     {"nan", {}},         {"-nan", {}},
        {"inf", {}},      {"-inf", {}},        {"abc", {}},         {"1e999", {}},       {"-1e999", {}},
        {std::string(400, '9'), {}},
        // A field that only starts with a number is not that number.
        {"0.25x", {}},    {"0,2", {}},         {"0x1A", {}},        {"0.2.5", {}},       {"1e", {}},
        {"1e5x", {}},     {"2 x", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadFiniteNumber(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace korvi::tree
