// The other data files: the loci and repeat sections, and repeat sizes read
// whole.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "seqio/buffer/OtherDataFiles.h"

namespace korvi::test {
namespace {

using namespace seqio;
using Strings = std::vector<std::string>;

TEST(OtherDataFiles, LociAndRepeatSections) {
    EXPECT_EQ(LociOnFirstLine("5 3\n3 2 2\n"), 3);
    EXPECT_EQ(LociOnFirstLine("  5\t4 \nrest"), 4);
    EXPECT_EQ(LociOnFirstLine("5"), 0);
    EXPECT_EQ(LociOnFirstLine("5 3x\n"), 0);  // no leading digits: the reader names the line
    std::string text = "2 2\n2 2\nNumRepeat 12 14\n 20\nA 0.5 0.5\nB 0.1 0.9\n";
    std::vector<std::int32_t> repeats;
    ASSERT_TRUE(TakeRepeatSection(text, repeats, "ms.txt"));
    EXPECT_EQ(repeats, (std::vector<std::int32_t>{12, 14, 20}));
    EXPECT_EQ(text, "2 2\n2 2\nA 0.5 0.5\nB 0.1 0.9\n");
    std::string none = "2 2\n2 2\nA 0.5 0.5\n";
    EXPECT_FALSE(TakeRepeatSection(none, repeats, "ms.txt"));
}

// A repeat size is one whole number: "14x", a fraction or a word is refused
// naming it and the file, never read as its leading digits or as 0.
TEST(OtherDataFiles, RepeatSizesAreReadWhole) {
    for (const char* size : {"14x", "14.5", "abc", "-2", "1e99"}) {
        std::string text = std::string("2 2\n2 2\nNumRepeat 12 ") + size + "\n 20\nA 0.5 0.5\nB 0.1 0.9\n";
        std::vector<std::int32_t> repeats;
        const CaughtError error = Raised([&] { TakeRepeatSection(text, repeats, "ms.txt"); });
        EXPECT_TRUE(error.refusal) << size;
        EXPECT_EQ(error.description, "The \"NumRepeat\" section of repeat sizes holds \"" + std::string(size) +
                                         "\", which is not a whole number of 0 or more.");
        EXPECT_EQ(error.context, "ms.txt");
    }
}

}  // namespace
}  // namespace korvi::test
