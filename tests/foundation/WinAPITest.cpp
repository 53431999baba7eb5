/*
 * Checks how free memory is read from meminfo text and held within a signed 32-bit count of bytes.
 */
#include "foundation/WinAPI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace korvi;

namespace {

TEST(FreeMemory, ReadsMemAvailableAndCapsIt) {
    // The text counts in kB: 2097151 * 1024 = 2147482624 still fits, one kB more makes 2147483648
    // and is capped at 2147483647; a missing figure gives 0.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:    8388608 kB\n", 2147483647},
        {"MemAvailable: 1024 kB\n", 1048576},
        {"MemAvailable: 2097151 kB\n", 2147482624},
        {"MemAvailable: 2097152 kB\n", 2147483647},
        {"MemAvailable: 99999999999999999999999 kB\n", 2147483647},
        {"MemTotal: 1 kB\nMemFree: 5 kB\n", 0},
        {"MemAvailable: kB\n", 0},
        {"", 0},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(FreeMemoryFromMeminfo(text), expected) << text;
    EXPECT_GT(GetFreeMemory(), 0);
}

}  // namespace
